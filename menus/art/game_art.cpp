#include "menus/art/game_art.h"

#include <algorithm>

#include "combat/art/combat_art.h"
#include "match/art/backdrop_art.h"
#include "menus/art/ui_art.h"

namespace nockout {

void RegisterGameArt(const ItemCatalogue* items, int worldCount) {
    if (items) RegisterCombatArt(*items);
    else RegisterCombatArt();
    RegisterBackdropArt(std::max(1, worldCount));
    RegisterMenuArt();
}

}  // namespace nockout
