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

void ScaleFighter(Stickman& s, float k) {
    nk::Object& root = s.GetObject();
    const nk::Vec2 sc = root.LocalScale();
    root.SetLocalScale({sc.x * k, sc.y * k});
    // The platform left the fighter's tree when it was made; it grows on its own.
    if (nk::Object* platform = s.GroundTF()) {
        const nk::Vec2 ps = platform->LocalScale();
        platform->SetLocalScale({ps.x * k, ps.y * k});
        if (auto* follow = platform->Get<FollowTransform>()) follow->Follow();
    }
    // Hinges take their anchors from the transforms when built: build them again at the new size.
    for (nk::HingeJoint* j : root.GetAllInChildren<nk::HingeJoint>()) j->SetAnchor({0, 0});
}

FighterTemplates MakeBattleTemplates(const GameData& data, float scale) {
    const GameData* gd = &data;
    FighterTemplates t;
    t.stickman = [gd, scale](nk::World& w, int outfitId, bool blue) -> Stickman* {
        const OutfitTemplate* o = gd->GetStickmanTemplate(outfitId, blue);
        if (!o) return nullptr;
        Stickman* s = BuildStickman(w, *o, blue);
        if (s && scale != 1.0f) ScaleFighter(*s, scale);
        return s;
    };
    t.bow = [gd, scale](nk::World& w, int bowId, nk::Object* parent) -> Bow* {
        const BowTemplateData* b = gd->GetBowTemplate(bowId);
        if (!b) return nullptr;
        Bow* bow = BuildBow(w, *b, parent);
        if (bow && scale != 1.0f && bow->arrowTemplate) {
            // Arrows are roots of their own: they take the battlefield's scale when made.
            bow->arrowTemplate = [inner = bow->arrowTemplate, scale](nk::World& world) -> Arrow* {
                Arrow* a = inner(world);
                if (!a) return a;
                a->GetObject().SetLocalScale({scale, scale});
                if (nk::Collider* c = a->collider.get()) c->Rebuild();
                if (nk::TrailRenderer* tr = a->trail.get()) {
                    tr->startWidth *= scale;
                    tr->endWidth *= scale;
                }
                return a;
            };
        }
        return bow;
    };
    t.jewel = [gd](nk::World& w, int jewelId, nk::Object* parent) -> Jewel* {
        const JewelTemplateData* j = gd->GetJewelTemplate(jewelId);
        return j ? BuildJewel(w, *j, parent) : nullptr;
    };
    return t;
}

}  // namespace nockout
