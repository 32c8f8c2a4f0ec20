// The spawn grid: its construction from the view, the clear and crowded choice, the player box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/game.h"
#include "match/game_bounder.h"
#include "match/spawn_grid.h"
#include "match_fixture.h"
#include "platform/physics/physics.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

SpawnGrid& Grid(nk::World& w, nk::Vec2 half) {
    auto* g = w.Create("grid")->Add<SpawnGrid>();
    g->ScreenSize = half;
    g->bestY = 0;
    g->CreateSpawnPositions();
    return *g;
}

bool Has(const std::vector<nk::Vec3>& v, nk::Vec3 p) {
    return std::any_of(v.begin(), v.end(), [&](nk::Vec3 q) { return std::fabs(q.x - p.x) < 1e-4f && std::fabs(q.y - p.y) < 1e-4f; });
}

}  // namespace

TEST_F(MatchTest, GridIsBuiltFromTheView) {
    struct Case { nk::Vec2 half; size_t perSide; float bestY; };
    const Case cases[] = {
        {{56.9f, 32}, 25, 21},   // 16:9 at the battle camera: columns 21..49, rows 0, ±7, ±14
        {{69.3f, 32}, 30, 21},   // 2340x1080: one more column
        {{28.0f, 32}, 5, 21},    // the narrowest view with a column (W = 4 cells)
        {{27.9f, 32}, 0, 0},     // too narrow: no candidates, and no row is walked
        {{56.9f, 16}, 5, 7},     // too low for any row but the middle one
    };
    for (const Case& c : cases) {
        SpawnGrid& g = Grid(W(), c.half);
        EXPECT_TRUE(g.gridCreated);
        EXPECT_EQ(g.LeftSpawn.size(), c.perSide) << c.half.x << "x" << c.half.y;
        EXPECT_EQ(g.RightSpawn.size(), c.perSide);
        EXPECT_FLOAT_EQ(g.bestY, c.bestY);
        for (size_t i = 0; i < g.LeftSpawn.size(); ++i) {
            // Mirror images, in the same order, three cells from the middle at least.
            EXPECT_FLOAT_EQ(g.LeftSpawn[i].x, -g.RightSpawn[i].x);
            EXPECT_FLOAT_EQ(g.LeftSpawn[i].y, g.RightSpawn[i].y);
            EXPECT_GE(g.RightSpawn[i].x, 21.0f);
        }
    }
    SpawnGrid& g = Grid(W(), {56.9f, 32});
    EXPECT_TRUE(Has(g.RightSpawn, {21, 0}));
    EXPECT_TRUE(Has(g.RightSpawn, {49, -14}));
    EXPECT_FALSE(Has(g.RightSpawn, {56, 0}));
    EXPECT_FALSE(Has(g.RightSpawn, {21, 21}));  // two cells from the top
    EXPECT_TRUE(Has(g.LeftSpawn, {-35, 7}));
}

TEST_F(MatchTest, PickingPrefersClearPointsThenUncrowdedOnes) {
    SpawnGrid& g = Grid(W(), {56.9f, 32});
    const float jitter = 7.0f / 25.0f + 1e-4f;
    // Nobody on the half: every point of the box is clear.
    for (int i = 0; i < 50; ++i) {
        const nk::Vec3 p = g.GetNextSpawnPoint({}, true, {40, 10});
        EXPECT_LE(std::fabs(p.x), 40 + jitter);
        EXPECT_LE(std::fabs(p.y), 10 + jitter);
        EXPECT_LT(p.x, 0);
    }
    // One fighter at (21, 0): the clear points of the box are two cells away in another
    // column, which leaves only the column at 35.
    const std::vector<nk::Vec3> one{{21, 0, 0}};
    for (int i = 0; i < 50; ++i) {
        const nk::Vec3 p = g.GetNextSpawnPoint(one, false, {40, 10});
        EXPECT_NEAR(p.x, 35, jitter);
        EXPECT_GE(std::hypot(p.x - 21, p.y), 14 - jitter);
    }
    // Fighters in every column of the box: nothing is clear, so the pick falls back to a point
    // that is not crowded, which may lie outside the box. Crowding is judged against all three,
    // so no pick lands on the last of them.
    const std::vector<nk::Vec3> full{{21, 0, 0}, {28, 0, 0}, {35, 0, 0}};
    bool outside = false;
    for (int i = 0; i < 200; ++i) {
        const nk::Vec3 p = g.GetNextSpawnPoint(full, false, {40, 10});
        for (const nk::Vec3& e : full) EXPECT_GE(std::hypot(p.x - e.x, p.y - e.y), 7 - 2 * jitter);
        outside = outside || std::fabs(p.x) > 40 || std::fabs(p.y) > 10;
    }
    EXPECT_TRUE(outside);
    // Without a box, the whole half is open.
    bool far = false;
    for (int i = 0; i < 200; ++i) far = far || g.GetNextSpawnPoint({}, false, {0, 0}).x > 45;
    EXPECT_TRUE(far);
}

TEST_F(MatchTest, AnEmptyGridIsReportedNotCrashed) {
    SpawnGrid& g = Grid(W(), {20, 32});
    const nk::Vec3 p = g.GetNextSpawnPoint({}, true, {0, 0});
    EXPECT_EQ(p, (nk::Vec3{0, 0, 0}));
    bool logged = false;
    for (const auto& l : nk::take_log_lines()) logged = logged || l.find("no spawn point") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(MatchTest, ADeadFighterStillHoldsItsSpot) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    // The player box at 1920x1080 has columns 21, 28 and 35 and rows 0 and ±7.
    const nk::Vec2 box = m.PlayerSpawnBox();
    EXPECT_NEAR(box.x, 40.0f, 0.05f);
    EXPECT_NEAR(box.y, 10.0f, 0.01f);
    for (int round = 0; round < 8; ++round) {
        Stickman* old = m.RightFighter();
        const nk::Vec2 was = old->GetObject().Position();
        old->TakeDamageFromOtherResources(100000, m.LeftFighter(), 0);
        Stickman* now = m.RightFighter();
        ASSERT_NE(now, old);
        const nk::Vec2 at = now->GetObject().Position();
        // Spawned while the fallen one was still in the list: never on top of its spot.
        EXPECT_GE(nk::Vec2::Distance(at, was), 7 - 0.6f) << "round " << round;
        EXPECT_GT(at.x, 0);
        Step(1);
    }
}

TEST_F(MatchTest, WallsStandJustOutsideTheScreen) {
    Duel();
    auto* b = W().FindObjectOfType<GameBounder>();
    ASSERT_NE(b, nullptr);
    const float W_ = b->screenSize.x, H = b->screenSize.y;
    EXPECT_NEAR(H, 32.0f, 1e-3f);
    EXPECT_NEAR(W_, 32.0f * 16 / 9, 1e-3f);
    EXPECT_NEAR(b->rightCollider->Position().x, W_ + 2, 1e-3f);
    EXPECT_NEAR(b->leftCollider->Position().x, -W_ - 2, 1e-3f);
    EXPECT_NEAR(b->topCollider->Position().y, H + 2, 1e-3f);
    EXPECT_NEAR(b->bottomCollider->Position().y, -H - 2, 1e-3f);
    EXPECT_NEAR(b->topCollider->Get<nk::Collider>()->Size().x, 2 * W_, 1e-3f);
    EXPECT_NEAR(b->leftCollider->Get<nk::Collider>()->Size().y, 2 * H, 1e-3f);
    EXPECT_NEAR(b->leftCollider->Get<nk::Collider>()->Size().x, 4, 1e-3f);
}

TEST_F(MatchTest, SpawnedFighterIsBuiltInOrder) {
    TwoPlayersMode& m = Duel();
    Stickman* s = m.SpawnStickman("Archer", {-28, 7, 0}, Player_Side::Right, 3, 5, 0, 2, 0, 4, 0, 1, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetObject().name, "Archer");
    EXPECT_EQ(s->teamID, 3);
    EXPECT_EQ(s->PlayerLevel, 5);
    EXPECT_EQ(s->Level, 2);
    EXPECT_EQ(s->Side(), -1.0f);
    ASSERT_TRUE(s->holdingWeapon);
    EXPECT_EQ(s->holdingWeapon->Level, 4);
    EXPECT_EQ(s->usingJewel->Level, 1);
    EXPECT_EQ(static_cast<int>(s->holdingWeapon->drawer.size()), s->holdingWeapon->numArrow);
    EXPECT_EQ(m.sticks.back().get(), s);
    EXPECT_NEAR(s->GetObject().Position().x, -28, 1e-4f);
    // A moving fighter glides between ±r·bestY with r in [0.55, 0.75], keeping its column.
    Stickman* mover = m.SpawnStickman("Mover", {-35, 0, 0}, Player_Side::Left, 0, 0, 0, 0, 0, 0, 0, 0, true);
    auto* t = mover->GetObject().Get<nk::Tween>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->style, nk::TweenStyle::PingPong);
    EXPECT_FLOAT_EQ(t->fromVec.x, -35);
    EXPECT_FLOAT_EQ(t->fromVec.y, -t->toVec.y);
    const float r = std::fabs(t->fromVec.y) / m.spwnGrid->bestY;
    EXPECT_GE(r, 0.55f);
    EXPECT_LE(r, 0.75f);
    EXPECT_GE(t->duration, 1.8f);
    EXPECT_LE(t->duration, 2.4f);
    // The duel itself never moves its fighters nor shows the bar.
    m.StartGame();
    EXPECT_EQ(m.LeftFighter()->GetObject().Get<nk::Tween>(), nullptr);
    EXPECT_FALSE(m.ThanhLenXuong->GetObject().ActiveSelf());
}

TEST_F(MatchTest, MovingBarTravelsThroughTheGridHeight) {
    TwoPlayersMode& m = Duel();
    m.SetupLenXuong(false);
    EXPECT_FALSE(m.ThanhLenXuong->GetObject().ActiveSelf());
    int turned = 0;
    for (int i = 0; i < 40; ++i) {
        m.lenXuongRotation->SetEnabled(false);
        m.SetupLenXuong(true);
        nk::Tween* t = m.ThanhLenXuong.get();
        EXPECT_TRUE(t->GetObject().ActiveSelf());
        const float r = std::fabs(t->fromVec.y) / m.spwnGrid->bestY;
        EXPECT_GE(r, 0.7f);
        EXPECT_LE(r, 0.9f);
        EXPECT_FLOAT_EQ(t->fromVec.x, 0);
        if (m.lenXuongRotation->Enabled()) {
            ++turned;
            EXPECT_GE(m.lenXuongRotation->duration, 1.0f);
            EXPECT_LE(m.lenXuongRotation->duration, 1.5f);
        }
    }
    // About half of the bars also turn.
    EXPECT_GT(turned, 8);
    EXPECT_LT(turned, 32);
}

TEST_F(MatchTest, GetSpawnPositionCountsTheDeadOfThatHalfOnly) {
    TwoPlayersMode& duel = Duel();
    // A bare controller: its fighters stay in the list when they die.
    auto* g = W().Create("Game")->Add<Game>();
    g->spwnGrid = duel.spwnGrid;
    g->templates = duel.templates;
    Stickman* dead = g->SpawnStickman("Dead", {28, 0, 0}, Player_Side::Right, 1, 0, 0, 0, 0, 0, 0, 0, false);
    g->SpawnStickman("Other half", {-28, 0, 0}, Player_Side::Left, 0, 0, 0, 0, 0, 0, 0, 0, false);
    dead->TakeDamageFromOtherResources(100000, nullptr, 0);
    ASSERT_FALSE(dead->IsAlive());
    ASSERT_EQ(g->sticks.size(), 2u);
    bool sameRowLeft = false;
    for (int i = 0; i < 100; ++i) {
        const nk::Vec3 p = g->GetSpawnPosition(false, g->PlayerSpawnBox());
        EXPECT_GE(std::hypot(p.x - 28, p.y), 7 - 0.3f);
        const nk::Vec3 q = g->GetSpawnPosition(true, g->PlayerSpawnBox());
        // The left half's fighter keeps (-28, 0) from being clear, not the dead one on the right.
        EXPECT_GE(std::hypot(q.x + 28, q.y), 7 - 0.3f);
        sameRowLeft = sameRowLeft || std::fabs(q.y) < 0.3f;
    }
    EXPECT_TRUE(sameRowLeft);
}

TEST_F(MatchTest, PhaseShiftLandsOnTheControllersSpawnPoints) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    ASSERT_TRUE(FightOf(W()).getSpawnPosition);
    for (int i = 0; i < 20; ++i) {
        const nk::Vec2 l = FightOf(W()).getSpawnPosition(true, {40, 10});
        const nk::Vec2 r = FightOf(W()).getSpawnPosition(false, {40, 10});
        EXPECT_LE(l.x, -21 + 0.3f);
        EXPECT_GE(r.x, 21 - 0.3f);
        // Away from the fighter already standing on that half.
        EXPECT_GE(nk::Vec2::Distance(r, m.RightFighter()->GetObject().Position()), 7 - 0.6f);
    }
    // The hook goes with the controller, and the next scene's controller lends its own.
    W().LoadScene(kTwoPlayersScene);
    auto* next = W().FindObjectOfType<TwoPlayersMode>();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(FightOf(W()).getSpawnPosition);
    W().DestroyImmediate(&next->GetObject());
    EXPECT_FALSE(FightOf(W()).getSpawnPosition);
}

TEST_F(MatchTest, PlatformStandsUnderANewFighterAtOnce) {
    TwoPlayersMode& m = Duel();
    Stickman* s = m.SpawnStickman("A", {-35, 7, 0}, Player_Side::Left, 0, 0, 0, 0, 0, 0, 0, 0, false);
    ASSERT_NE(s->GroundTF(), nullptr);
    // No physics step has run since the spawn: the platform is already in place.
    EXPECT_NEAR(s->GroundTF()->Position().x, -35, 0.01f);
    EXPECT_LT(s->GroundTF()->Position().y, 7);
    EXPECT_GT(s->GroundTF()->Position().y, 7 - 2 * kFighterScale);
}
