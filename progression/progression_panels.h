#pragma once
// The progression screens by name, for the menu and the command line, and a plain scene per
// screen ("progression-NAME") that shows it over a backdrop.
namespace nk {
class PanelRegistry;
class World;
}  // namespace nk

namespace nockout {

// "daily-missions", "chests", "free-rewards", "shop", "energy", "today-deal", "today-try",
// "daily-reward", "chest-common", "chest-rare", "chest-epic".
void RegisterProgressionPanels(nk::PanelRegistry& registry);
// The registry above, filled once.
[[nodiscard]] const nk::PanelRegistry& ProgressionPanels();
// Registers "progression-NAME" for every panel.
void RegisterProgressionScenes(nk::World& world);

}  // namespace nockout
