#pragma once
// The menu scene: the panel switcher with its six panels, the overlays of the menu, and the
// registry of every screen a person can open by name (`--scene menu --panel NAME`).
#include <string>

namespace nk {
class World;
class Object;
class PanelRegistry;
}

namespace nockout {

class PanelsController;

inline constexpr const char* kMenuScene = "menu";

// Every panel and overlay of the menu by name, with the other layers' screens added. Filled on
// first use, so `--help` can list it before any scene exists.
[[nodiscard]] nk::PanelRegistry& MenuPanels();

// The next menu scene opens this screen instead of taking its arrival step (once).
void SetMenuStartPanel(nk::World& world, const std::string& name);

// Registers "menu". The match scenes register first (they paint the art and the backdrops).
void RegisterMenuScene(nk::World& world);
// Builds the menu into the world as it stands (tests call it directly).
PanelsController* BuildMenuScene(nk::World& world);

}  // namespace nockout
