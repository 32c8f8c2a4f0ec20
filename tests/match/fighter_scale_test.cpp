// The battlefield builds its fighters at its own size: no part of a fighter, its platform, its
// bow or its arrows is a rescaled copy, and what is placed by the figure's own units follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "combat/arrow.h"
#include "combat/feedback/floating_hp_bar.h"
#include "combat/stickman_part.h"
#include "match_fixture.h"
#include "platform/render/components.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

void ExpectUnscaled(nk::Object& o, const std::string& what) {
    // The health bar is drawn 3.5 times its own size: a bar, not a part of the figure.
    if (o.Get<FloatingHPBar>()) return;
    const nk::Vec2 s = o.LocalScale();
    EXPECT_FLOAT_EQ(std::fabs(s.x), 1.0f) << what << " " << o.name;
    EXPECT_FLOAT_EQ(std::fabs(s.y), 1.0f) << what << " " << o.name;
    for (auto& c : o.Children()) ExpectUnscaled(*c, what);
}

}  // namespace

TEST_F(MatchTest, DuelFightersAreBuiltAtTheBattlefieldsSize) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    for (Stickman* s : {m.LeftFighter(), m.RightFighter()}) {
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->bodySize, kFighterScale);
        ExpectUnscaled(s->GetObject(), "fighter");
        ExpectUnscaled(*s->GroundTF(), "platform");
        // Feet to the top of the head: the figure's 4.9 units at the battlefield's size.
        float top = -1e9f, bottom = 1e9f;
        for (nk::Sprite* sp : s->GetObject().GetAllInChildren<nk::Sprite>()) {
            if (!sp->GetObject().Get<StickmanPart>()) continue;
            const nk::Vec2 c = sp->GetObject().TransformPoint(sp->offset);
            top = std::max(top, c.y + sp->size.y * 0.5f);
            bottom = std::min(bottom, c.y - sp->size.y * 0.5f);
        }
        EXPECT_NEAR(top - bottom, 4.9f * kFighterScale, 0.1f * 4.9f * kFighterScale);
        // The bow's launch point is as far out as the figure is large.
        Bow& bow = *s->holdingWeapon;
        EXPECT_NEAR(nk::Vec2::Distance(bow.GetCurrenShootPositions()[0], bow.GetBowPositionWhenShoot()),
                    0.9f * kFighterScale, 1e-3f);
    }
    const float ppu = PixelsPerUnit();
    DragTo(1, {400, 500}, {400 - 10 * ppu, 500});
    Release(1, {400 - 10 * ppu, 500});
    Arrow* a = m.LeftFighter()->holdingWeapon->lastVolley.at(0).get();
    ASSERT_NE(a, nullptr);
    ExpectUnscaled(a->GetObject(), "arrow");
    EXPECT_NEAR(a->sprite->size.x, 1.3f * kFighterScale, 1e-4f);
}

TEST_F(MatchTest, AKillingHeadshotShowsItsEffectHalfAFigureAboveTheHead) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    Stickman* victim = m.RightFighter();
    Stickman* killer = m.LeftFighter();
    StickmanPart* head = nullptr;
    for (auto& p : victim->parts)
        if (p && p->head) head = p.get();
    ASSERT_NE(head, nullptr);
    const nk::Vec2 at = head->GetObject().Position();
    victim->OnHit(head, 100000.0f, 1, 1, {1, 0}, true, killer, false);
    ASSERT_FALSE(victim->IsAlive());
    nk::Object* effect = W().FindByName("Headshot");
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->Position().x, at.x, 1e-3f);
    EXPECT_NEAR(effect->Position().y - at.y, 2.5f * kFighterScale, 1e-3f);
}
