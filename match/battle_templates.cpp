/*
 * Wraps the game tables in three builder callbacks; each looks up an id when it is called and
 * builds the object from the row found, or gives null when there is none.
 */
#include "match/battle_templates.h"

#include <cmath>

#include "combat/arrow.h"
#include "combat/bow.h"
#include "combat/feedback/follow_transform.h"
#include "combat/jewel.h"
#include "combat/stickman.h"
#include "combat/stickman_template.h"
#include "data/game_data.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"

namespace nockout {

FighterTemplates MakeBattleTemplates(const GameData& data, float scale) {
    // The callbacks copy this pointer, not the tables, so a lookup reads whatever the tables hold
    // at that moment.
    const GameData* gd = &data;
    FighterTemplates t;
    t.stickman = [gd, scale](nk::World& w, int outfitId, bool blue) -> Stickman* {
        const OutfitTemplate* o = gd->GetStickmanTemplate(outfitId, blue);
        return o ? BuildStickman(w, *o, blue, nullptr, scale) : nullptr;
    };
    // The bow and its arrows are built at the fighter's size.
    t.bow = [gd, scale](nk::World& w, int bowId, nk::Object* parent) -> Bow* {
        const BowTemplateData* b = gd->GetBowTemplate(bowId);
        return b ? BuildBow(w, *b, parent, scale) : nullptr;
    };
    // No scale is captured: BuildJewel takes none.
    t.jewel = [gd](nk::World& w, int jewelId, nk::Object* parent) -> Jewel* {
        const JewelTemplateData* j = gd->GetJewelTemplate(jewelId);
        return j ? BuildJewel(w, *j, parent) : nullptr;
    };
    return t;
}

}  // namespace nockout
