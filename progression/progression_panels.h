#pragma once
// The progression screens by name, for the menu and the command line (menus/progression_scenes.h
// makes a plain scene of each).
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

}  // namespace nockout
