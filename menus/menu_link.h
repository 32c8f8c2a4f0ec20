#pragma once
// What the menu scene gets from the progression layer: the shop of the run, the badges' questions,
// the daily reward's next day and the armory badge after chests.
namespace nk {
class World;
}

namespace nockout {

class OutMenuUI;
class PanelsController;

// Makes sure the shop exists and fills the main menu's progression hooks.
void AttachProgressionToMenu(nk::World& world, OutMenuUI& menu, PanelsController& panels);

}  // namespace nockout
