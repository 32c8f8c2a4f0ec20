#pragma once
// What a battle scene must hold for the fight to show and play in full. When a piece is missing
// the fight says so once per scene, with a warning in the log, and goes on without that piece.
#include <string>

namespace nk {
class World;
}

namespace nockout {

// Logs "<scene>: no <piece>: <consequence>" as a warning, the first time only for this scene.
// Returns true when the warning was written now.
bool WarnSceneLacks(nk::World& world, const std::string& piece, const std::string& consequence);

}  // namespace nockout
