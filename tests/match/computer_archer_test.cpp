// The computer archer: its tempo and accuracy by level, the terms of its aim angle, lost shots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "match_fixture.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

// Two fighters of the duel turned into a computer archer and its target at chosen chest points.
struct Pair {
    Stickman* archer;
    Stickman* target;
    StickmanAI* ai;
};

Pair Place(TwoPlayersMode& m, nk::Vec2 archerAt, nk::Vec2 targetAt, bool archerFacesRight = true) {
    Stickman* a = m.SpawnStickman("AI", {archerAt.x, archerAt.y, 0}, archerFacesRight ? Player_Side::Left : Player_Side::Right,
                                  1, 0, 0, 0, 0, 0, 0, 0, false);
    Stickman* t = m.SpawnStickman("Target", {targetAt.x, targetAt.y, 0}, archerFacesRight ? Player_Side::Right : Player_Side::Left,
                                  0, 0, 0, 0, 0, 0, 0, 0, false);
    auto* ai = a->GetObject().Get<StickmanAI>();
    ai->archer = a;
    ai->SetTarget(t);
    return {a, t, ai};
}

// The elevation of the straight line from the archer's chest to a point, positive upwards.
float LineAngle(const Stickman& a, nk::Vec2 p) {
    const nk::Vec2 d = p - a.chest->Position();
    return std::atan2(d.y, std::fabs(d.x)) * nk::kRad2Deg;
}

}  // namespace

TEST_F(MatchTest, ComputerTempoAndAccuracyFollowTheLevel) {
    Duel();
    auto* ai = W().Create("ai")->Add<StickmanAI>();
    ai->rnd = 1;
    struct Case { int level; float delay; float chance; };
    const Case cases[] = {
        {0, 2.0f, 0.001f}, {10, 2.0f, 0.00995f}, {45, 1.5f, 0.04399f}, {80, 1.0f, 0.07688f},
        {100, 1.0f, 0.09521f}, {200, 1.0f, 0.18143f}, {357, 1.0f, 0.3f}, {1000, 1.0f, 0.3f},
    };
    for (const Case& c : cases) {
        ai->SetLevel(c.level);
        EXPECT_NEAR(ai->DelayAttack(), c.delay, 1e-5f) << c.level;
        EXPECT_NEAR(ai->ChanceToHit(), c.chance, 2e-4f) << c.level;
    }
    ai->rnd = 1.15f;
    ai->SetLevel(0);
    EXPECT_NEAR(ai->DelayAttack(), 2.3f, 1e-5f);
}

TEST_F(MatchTest, AimAngleAddsHeightAndDistanceTerms) {
    TwoPlayersMode& m = Duel();
    struct Case { nk::Vec2 archer, target; bool facesRight; float lo, hi; };
    // Chest heights differ by the fighters' placement: 10 higher, 10 lower, level; 80 and 100 apart.
    const Case cases[] = {
        {{-40, 0}, {40, 0}, true, 14.0f, 14.5f},
        {{-50, 0}, {50, 0}, true, 18.0f, 18.5f},      // 100 apart: +4
        {{-40, -5}, {40, 5}, true, 16.0f, 17.0f},     // target 10 higher
        {{-40, 5}, {40, -5}, true, 14.0f, 14.5f},     // target 10 lower: as level
        {{40, 0}, {-40, 0}, false, 14.0f, 14.5f},     // facing left: the same rule, mirrored
        {{30, -5}, {-30, 5}, false, 12.0f, 13.0f},    // 60 apart: -4, 10 higher
    };
    for (const Case& c : cases) {
        Pair p = Place(m, c.archer, c.target, c.facesRight);
        const nk::Vec2 aimAt = p.target->chest->Position();
        for (int i = 0; i < 20; ++i) {
            const float extra = p.ai->AimingAngleFor(aimAt) - LineAngle(*p.archer, aimAt);
            EXPECT_GE(extra, c.lo - 1e-3f) << c.archer.x << "," << c.archer.y;
            EXPECT_LE(extra, c.hi + 1e-3f) << c.archer.x << "," << c.archer.y;
        }
        p.archer->GetObject().Destroy();
        p.target->GetObject().Destroy();
        m.sticks.clear();
        Step(1);
    }
}

TEST_F(MatchTest, TargetPointErrsVerticallyByAccuracy) {
    TwoPlayersMode& m = Duel();
    Pair p = Place(m, {-40, 0}, {40, 0});
    const nk::Vec2 spine = p.target->spine->Position();
    struct Case { int level; float farShare; };
    for (const Case c : {Case{0, 0.999f}, Case{400, 0.7f}}) {
        p.ai->SetLevel(c.level);
        int close = 0, far = 0;
        for (int i = 0; i < 2000; ++i) {
            const nk::Vec2 t = p.ai->GetPositionToAttack();
            EXPECT_FLOAT_EQ(t.x, spine.x);
            const float off = std::fabs(t.y - spine.y);
            if (off <= 6.5f) ++close;
            else if (off >= 9.0f && off <= 30.0f) ++far;
            else ADD_FAILURE() << "offset " << off;
        }
        EXPECT_NEAR(far / 2000.0f, c.farShare, 0.03f) << c.level;
    }
}

TEST_F(MatchTest, ComputerShootsEveryDelayAndAFreezeLosesTheShot) {
    TwoPlayersMode& m = Duel();
    Pair p = Place(m, {-40, 0}, {40, 0});
    p.ai->SetLevel(80);
    p.ai->SetEnabled(true);
    Step(1);
    p.ai->rnd = 1;
    std::vector<double> starts;
    int seen = p.ai->shotsStarted;
    for (int f = 0; f < 60 * 6; ++f) {
        Step(1);
        if (p.ai->shotsStarted != seen) {
            seen = p.ai->shotsStarted;
            starts.push_back(W().Time().time);
        }
    }
    ASSERT_GE(starts.size(), 4u);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 1.0 - 1e-6);
        EXPECT_LE(starts[i] - starts[i - 1], 1.0 + kFrame + 1e-3);
    }
    // Every shot started 0.4 s before it was fired, at full strength.
    const int fired = p.archer->arrows;
    EXPECT_GE(fired, static_cast<int>(starts.size()) - 1);

    // A freeze during the 0.4 s wait: the shot is lost; while frozen no new shot starts.
    while (p.ai->shotsStarted == seen) Step(1);
    const int before = p.archer->arrows;
    p.archer->isFreeze = true;
    Seconds(0.5f);
    EXPECT_EQ(p.archer->arrows, before);
    const int started = p.ai->shotsStarted;
    Seconds(3);
    EXPECT_EQ(p.ai->shotsStarted, started);
    EXPECT_EQ(p.archer->arrows, before);
    // Thawed, it shoots again; a dead target stops it.
    p.archer->isFreeze = false;
    Seconds(1.5f);
    EXPECT_GT(p.ai->shotsStarted, started);
    p.target->TakeDamageFromOtherResources(100000, p.archer, 0);
    const int atDeath = p.ai->shotsStarted;
    Seconds(3);
    EXPECT_EQ(p.ai->shotsStarted, atDeath);
}
