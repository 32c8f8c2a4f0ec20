#pragma once
// The fighter, bow and jewel templates of the battle scenes, fed by the game tables and built at
// the battlefield's size.
#include "match/game.h"

namespace nockout {

class GameData;

// Templates that read `data` (which must outlive them) and build fighters, bows and arrows at
// `scale` times their own size.
[[nodiscard]] FighterTemplates MakeBattleTemplates(const GameData& data, float scale);

}  // namespace nockout
