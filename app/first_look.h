#pragma once
// The loading panel as the boot scene opens it (backdrop, ground, title, bar at 0%), in a world
// of its own: a browser page shows it while it reads the player's store from the browser's
// storage and builds the game's world, which then shows the same panel with its tip.
namespace nk {
class World;
}

namespace nockout {

void BuildFirstLook(nk::World& world);

}  // namespace nockout
