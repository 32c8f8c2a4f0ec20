#pragma once
// The fighter, bow and jewel templates of the battle scenes, fed by the game tables and shown at
// the battlefield's scale.
#include "match/game.h"

namespace nockout {

class GameData;

// Templates that read `data` (which must outlive them) and scale fighters and arrows by `scale`.
[[nodiscard]] FighterTemplates MakeBattleTemplates(const GameData& data, float scale);
// Grows a freshly built fighter, its detached platform and its joints by a factor.
void ScaleFighter(Stickman& s, float k);

}  // namespace nockout
