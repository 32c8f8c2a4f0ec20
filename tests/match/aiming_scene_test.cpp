// A person aiming in the duel: drags in screen pixels turn, draw and shoot the fighter of that
// half of the screen; the guide dots lie on the arrow's real path.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/aiming/guide_line_dots.h"
#include "combat/aiming/trajectory_predictor.h"
#include "combat/arrow.h"
#include "match_fixture.h"
#include "platform/physics/physics.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

int DotsShown(Stickman& s) {
    int n = 0;
    for (auto& d : s.holdingWeapon->drawer)
        if (auto* g = dynamic_cast<GuideLineDots*>(d.get()))
            for (auto& dot : g->dots) n += dot && dot->ActiveSelf() ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(MatchTest, DragLengthSetsStrengthAndDirectionSetsFacing) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    Stickman& left = *m.LeftFighter();
    PlayerController& pc = *m.controllerLeft;
    const float ppu = PixelsPerUnit();
    struct Case { float units; float dx; float strength; float side; };
    const Case cases[] = {
        {6.25f, +1, 0.5f, -1},  // pulled to the right: the shot goes left
        {6.25f, -1, 0.5f, +1},  // pulled to the left: the shot goes right
        {20.0f, -1, 1.0f, +1},  // past a full draw
        {2.5f, -1, 0.2f, +1},
    };
    int pointer = 1;
    for (const Case& c : cases) {
        const nk::Vec2 from{400, 540};
        DragTo(pointer, from, from + nk::Vec2{c.dx * c.units * ppu, 0});
        EXPECT_NEAR(pc.DraggingForce(), c.strength, 1e-3f) << c.units;
        EXPECT_EQ(left.Side(), c.side) << c.units;
        ASSERT_EQ(pc.line->points.size(), 2u);
        EXPECT_NEAR(nk::Vec2::Distance(pc.startCircle->Position(), pc.endCircle->Position()), c.units, 1e-3f);
        EXPECT_TRUE(pc.line->GetObject().ActiveSelf());
        // Cancel this drag without a shot: the next case starts fresh.
        W().GetInput().Move(pointer, from);
        Step(1);
        pc.line->points.resize(1);
        Release(pointer, from);
        EXPECT_FALSE(pc.line->GetObject().ActiveSelf());
        ++pointer;
    }
    EXPECT_EQ(left.arrows, 0);
}

TEST_F(MatchTest, ReleaseShootsAtTheDrawnStrength) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    Stickman& left = *m.LeftFighter();
    const float ppu = PixelsPerUnit();
    const nk::Vec2 from{500, 500};
    const nk::Vec2 to = from + nk::Vec2{-6.25f * ppu, 0};
    DragTo(1, from, to);
    EXPECT_TRUE(left.aimingYa);
    // The string is pulled back from the middle of the bow while aiming.
    Bow& bow = *left.holdingWeapon;
    const nk::Vec2 rest = (bow.stringStartPos->LocalPosition() + bow.stringEndPos->LocalPosition()) * 0.5f;
    EXPECT_GT(nk::Vec2::Distance(bow.stringMidPos->LocalPosition(), rest), 0.05f);
    EXPECT_GT(DotsShown(left), 0);
    Release(1, to);
    EXPECT_EQ(left.arrows, 1);
    EXPECT_EQ(m.controllerLeft->shotsRequested, 1);
    ASSERT_FALSE(bow.lastVolley.empty());
    Arrow* a = bow.lastVolley[0].get();
    ASSERT_NE(a, nullptr);
    // Half a draw launches at half the bow's speed.
    const float speed = a->body->Velocity().Length();
    EXPECT_NEAR(speed, 0.5f * bow.bowMaxVelocity, 0.05f * bow.bowMaxVelocity);
    EXPECT_GT(a->body->Velocity().x, 0);
}

TEST_F(MatchTest, PressAndReleaseWithoutMoveShootsNothing) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    Stickman& left = *m.LeftFighter();
    const size_t sounds = nk::audio().History().size();
    W().GetInput().Press(1, {300, 500});
    Step(2);
    EXPECT_EQ(m.controllerLeft->line->points.size(), 1u);
    Release(1, {300, 500});
    Step(2);
    EXPECT_EQ(left.arrows, 0);
    EXPECT_FALSE(left.aimingYa);
    EXPECT_EQ(nk::audio().History().size(), sounds);
    EXPECT_TRUE(left.holdingWeapon->lastVolley.empty());
}

TEST_F(MatchTest, ASecondFingerDoesNotRestartADragButTheOtherHalfAimsAtOnce) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    DragScreen& leftSurface = *m.controllerLeft->dragger;
    const float ppu = PixelsPerUnit();
    DragTo(1, {300, 400}, {300 - 8 * ppu, 400});
    // A second finger on the same half: not taken, the drag keeps its start and its length.
    W().GetInput().Press(2, {600, 700});
    W().GetInput().Move(2, {650, 650});
    Step(1);
    EXPECT_EQ(leftSurface.startDrag, (nk::Vec3{300, 400, 0}));
    EXPECT_EQ(leftSurface.DragPointer(), 1);
    EXPECT_NEAR(m.controllerLeft->DraggingForce(), 8 / 12.5f, 1e-3f);
    Release(2, {650, 650});
    // A finger on the right half drives the right archer while the left one still aims.
    DragTo(3, {1500, 500}, {1500 + 10 * ppu, 500 + 3 * ppu});
    EXPECT_TRUE(leftSurface.dragging);
    EXPECT_TRUE(m.controllerRight->dragger->dragging);
    EXPECT_EQ(m.RightFighter()->Side(), -1.0f);
    EXPECT_EQ(m.LeftFighter()->Side(), 1.0f);
    W().GetInput().Release(1, {300 - 8 * ppu, 400});
    W().GetInput().Release(3, {1500 + 10 * ppu, 500 + 3 * ppu});
    Step(1);
    EXPECT_EQ(m.LeftFighter()->arrows, 1);
    EXPECT_EQ(m.RightFighter()->arrows, 1);
}

TEST_F(MatchTest, GuideDotsLieOnTheArrowsPath) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    Stickman& left = *m.LeftFighter();
    const float ppu = PixelsPerUnit();
    // A full draw pulled down and back: the shot rises to the right.
    const nk::Vec2 from{500, 500};
    const nk::Vec2 to = from + nk::Vec2{-12 * ppu, 6 * ppu};
    DragTo(1, from, to);
    auto* line = dynamic_cast<GuideLineDots*>(left.holdingWeapon->drawer[0].get());
    ASSERT_NE(line, nullptr);
    const Bow& bow = *left.holdingWeapon;
    ASSERT_TRUE(line->dots[1]->ActiveSelf());
    const nk::Vec2 g = W().GetPhysics().Gravity();
    // The dots are the ballistic formula of the drawn launch.
    const nk::Vec2 v = line->lastDir.Normalized() * bow.bowMaxVelocity * line->lastMultiplier;
    for (int i = 0; i < bow.aimRange; ++i) {
        const float t = 0.02f * static_cast<float>(i);
        const nk::Vec2 expect = line->lastStart + v * t + g * (0.5f * 2.5f * t * t);
        const nk::Vec2 dot = line->dots[static_cast<size_t>(i)]->Position();
        EXPECT_NEAR(dot.x, expect.x, 1e-3f);
        EXPECT_NEAR(dot.y, expect.y, 1e-3f);
    }
    Release(1, to);
    Arrow* a = left.holdingWeapon->lastVolley.at(0).get();
    ASSERT_NE(a, nullptr);
    // Follow the real arrow for half a second: it stays on the predicted path.
    const nk::Vec2 p0 = a->GetObject().Position();
    const nk::Vec2 v0 = a->body->Velocity();
    EXPECT_NEAR(v0.Normalized().x, v.Normalized().x, 0.02f);
    EXPECT_NEAR(v0.Normalized().y, v.Normalized().y, 0.02f);
    const long startStep = W().Time().stepCount;
    for (int f = 0; f < 30 && a->flying; ++f) Step(1);
    ASSERT_TRUE(a->flying);
    const float t = static_cast<float>(W().Time().stepCount - startStep) * W().Time().fixedDeltaTime;
    const nk::Vec2 predicted = TrajectoryPredictor::CalculatePosition(t, v0, p0, g);
    EXPECT_LT(nk::Vec2::Distance(a->GetObject().Position(), predicted), 0.25f);
}

TEST_F(MatchTest, TheOnePersonDragsAnywhereAgainstTheComputer) {
    MatchLaunch launch;
    launch.versusComputer = true;
    TwoPlayersMode& m = Duel(launch);
    m.StartGame();
    Step(2);
    EXPECT_FALSE(m.controllerRight);
    EXPECT_TRUE(m.RightFighter()->GetObject().Get<StickmanAI>()->Enabled());
    EXPECT_FALSE(m.LeftFighter()->GetObject().Get<StickmanAI>()->Enabled());
    const float ppu = PixelsPerUnit();
    DragTo(1, {1500, 500}, {1500 - 8 * ppu, 500});
    Release(1, {1500 - 8 * ppu, 500});
    EXPECT_EQ(m.LeftFighter()->arrows, 1);
}

TEST_F(MatchTest, ManaPotionIsPaidByPotionThenCoinsElseNothing) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    Stickman& s = *m.LeftFighter();
    PlayerController& pc = *m.controllerLeft;
    int used = 0;
    pc.OnUseMana.Subscribe([&] { ++used; });
    struct Case { int64_t potions, coins; int64_t potionsAfter, coinsAfter; bool refills; };
    const Case cases[] = {
        {1, 0, 0, 0, true},
        {0, 299, 0, 299, false},   // only flashes the coin counter
        {0, 300, 0, 0, true},
        {2, 500, 1, 500, true},
    };
    int expectUsed = 0;
    for (const Case& c : cases) {
        PlayerData::SetManaPotion(c.potions);
        PlayerData::SetCoin(c.coins);
        s.PlayerCurrentMana = 1;
        pc.RestoreMana();
        EXPECT_EQ(PlayerData::ManaPotion(), c.potionsAfter);
        EXPECT_EQ(PlayerData::Coin(), c.coinsAfter);
        EXPECT_EQ(s.PlayerCurrentMana == s.PlayerMaxMana, c.refills);
        expectUsed += c.refills ? 1 : 0;
        EXPECT_EQ(used, expectUsed);
    }
    // Spent even when the mana is already full.
    PlayerData::SetManaPotion(1);
    pc.RestoreMana();
    EXPECT_EQ(PlayerData::ManaPotion(), 0);
}

// A person who aims well, against the computer: drags solved for the arrow's real ballistics.
TEST_F(MatchTest, WellAimedDragsWinAgainstTheComputer) {
    MatchLaunch launch;
    launch.versusComputer = true;
    TwoPlayersMode& m = Duel(launch);
    m.StartGame();
    Step(2);
    const float ppu = PixelsPerUnit();
    const float g = -2.5f * W().GetPhysics().Gravity().y;
    int drags = 0;
    float worstHealth = 1;
    while (m.GameState() == Gameplay_State::Ingame) {
        Stickman* me = m.LeftFighter();
        Stickman* foe = m.RightFighter();
        if (me && foe && me->IsAlive() && foe->IsAlive() && !me->shootingarrow) {
            const Bow& bow = *me->holdingWeapon;
            const nk::Vec2 from = bow.GetBowPositionWhenShoot();
            const nk::Vec2 to = foe->chest->Position();
            const float dx = to.x - from.x, dy = to.y - from.y, v = bow.bowMaxVelocity;
            const float disc = v * v * v * v - g * (g * dx * dx + 2 * dy * v * v);
            if (disc > 0) {
                const float theta = std::atan((v * v - std::sqrt(disc)) / (g * dx));
                const nk::Vec2 shot{std::cos(theta), std::sin(theta)};
                // Pull back a full draw opposite the shot; the screen's y points down.
                const nk::Vec2 start{300, 540};
                const nk::Vec2 end = start + nk::Vec2{-shot.x, shot.y} * (13.0f * ppu);
                DragTo(1, start, end, 2);
                Release(1, end);
                ++drags;
            }
        }
        Seconds(1.25f);
        if (Stickman* f = m.RightFighter()) worstHealth = std::min(worstHealth, f->PlayerCurrentHealth / f->PlayerMaxHealth);
    }
    EXPECT_GT(drags, 30);
    EXPECT_GE(m.leftKill, 2) << "left " << m.leftKill << " right " << m.rightKill;
    EXPECT_GT(m.leftKill, m.rightKill);
    EXPECT_EQ(m.winSide, 1);
}

// One quick move, then the finger stays still: the dots drawn in the frame of that move must
// already start where the arrow will leave and point the way it will fly.
TEST_F(MatchTest, GuideDotsOfOneMoveMatchTheArrowLaunchedAfterAHold) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    Stickman& left = *m.LeftFighter();
    const float ppu = PixelsPerUnit();
    struct Case { nk::Vec2 pull; };  // in world units, screen y down
    const Case cases[] = {{{-12, 6}}, {{-9, -7}}, {{-13, 0}}};
    int pointer = 1;
    for (const Case& c : cases) {
        const nk::Vec2 from{500, 540};
        const nk::Vec2 to = from + c.pull * ppu;
        W().GetInput().Press(pointer, from);
        Step(1);
        W().GetInput().Move(pointer, to);
        Step(1);
        auto* line = dynamic_cast<GuideLineDots*>(left.holdingWeapon->drawer[0].get());
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(line->dots[1]->ActiveSelf());
        const nk::Vec2 dot0 = line->dots[0]->Position();
        const nk::Vec2 dot1 = line->dots[1]->Position();
        Seconds(0.5f);  // the finger holds still: no new drag event
        Release(pointer, to);
        Arrow* a = left.holdingWeapon->lastVolley.at(0).get();
        ASSERT_NE(a, nullptr);
        // Where it left: back along its flight by the time it has flown.
        const nk::Vec2 launched = a->GetObject().Position() - a->body->Velocity() * a->aliveTime;
        EXPECT_LT(nk::Vec2::Distance(dot0, launched), 0.05f) << c.pull.x << "," << c.pull.y;
        const float dotAngle = (dot1 - dot0).AngleDeg();
        const float arrowAngle = a->body->Velocity().AngleDeg();
        EXPECT_NEAR(dotAngle, arrowAngle, 1.0f) << c.pull.x << "," << c.pull.y;
        Seconds(1.5f);  // back to rest before the next pull
        ++pointer;
    }
}

TEST_F(MatchTest, ADragReleasedDuringThePauseShootsNothing) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    Stickman& left = *m.LeftFighter();
    const float ppu = PixelsPerUnit();
    const nk::Vec2 from{500, 500};
    const nk::Vec2 to = from + nk::Vec2{-8 * ppu, 2 * ppu};
    DragTo(1, from, to);
    m.PauseGame();
    W().GetInput().Move(1, to + nk::Vec2{-ppu, 0});
    Step(1);
    Release(1, to);
    Step(2);
    EXPECT_EQ(left.arrows, 0);
    EXPECT_TRUE(left.holdingWeapon->lastVolley.empty());
    EXPECT_FALSE(m.controllerLeft->line->GetObject().ActiveSelf());
    // After the pause the next drag shoots as usual.
    m.ResumeGame();
    DragTo(2, from, to);
    Release(2, to);
    EXPECT_EQ(left.arrows, 1);
}
