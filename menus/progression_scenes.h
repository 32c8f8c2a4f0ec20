#pragma once
// A plain scene per progression screen ("progression-NAME"), showing it over a battle backdrop:
// for a look at one screen from the command line.
namespace nk {
class World;
}

namespace nockout {

// Registers "progression-NAME" for every panel of ProgressionPanels().
void RegisterProgressionScenes(nk::World& world);

}  // namespace nockout
