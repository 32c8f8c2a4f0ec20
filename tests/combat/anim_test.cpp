/*
 * Checks the archer's pose animation through joint angles, clip progress, idle sway and callbacks,
 * counted in physics steps. The first tests pose a bare stick figure; the last ones use fighters
 * from the combat scene and measure where the bow and the hands end up. Both rest on the same
 * arithmetic: an aim angle is split evenly between spine and chest, while the way back and the
 * recoil change that bend once at the call and then at physics steps. A body has to be stepped
 * once before it is aimed, so that the animation has started.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/stickman_anim.h"
#include "combat_scene.h"
#include "platform/core/world.h"

using namespace nk;
using nockout::StickmanAnim;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const Vec2 kUp30{std::cos(30 * kDeg2Rad), std::sin(30 * kDeg2Rad)};

// A stick figure with the fighter's piece names, built facing right with limbs hanging down.
struct Figure {
    World w;
    Object* root = w.Create("Fighter");
    Object* hips = w.Create("hips", root);
    Object* spine = w.Create("spine", hips);
    Object* chest = w.Create("chest", spine);
    Object* head = w.Create("head", chest);
    Object* rightArm = w.Create("RightArm", chest);
    Object* rightHand = w.Create("RightHand", rightArm);
    Object* leftArm = w.Create("LeftArm", chest);
    Object* leftHand = w.Create("LeftHand", leftArm);
    StickmanAnim* anim = nullptr;

    // The remaining limbs are made here because nothing needs to keep a pointer to them. The whole
    // body exists and is mirrored, when side is -1, before the animation is added and started.
    explicit Figure(float side = 1) {
        w.Time().fixedDeltaTime = kFrame;
        w.Create("RightHolder", rightHand);
        w.Create("RightKnee", w.Create("RightLeg", hips));
        w.Create("LeftKnee", w.Create("LeftLeg", hips));
        root->SetLocalScale({side, 1});
        anim = root->Add<StickmanAnim>();
        w.Step(kFrame);  // started: bound to the body, swaying
    }
    // Runs frames until exactly one more physics step has happened.
    void PhysicsStep() {
        // Advances in quarter frames, so the loop can stop right after the step count changes. A
        // larger stride could run two physics steps at once, which the assertion would report.
        long before = w.Time().stepCount;
        while (w.Time().stepCount == before) w.Step(kFrame / 4);
        ASSERT_EQ(w.Time().stepCount, before + 1);
    }
    // True only when there are sway tweens and all of them are enabled. A false result therefore
    // means that at least one is missing or off, not that all have stopped.
    [[nodiscard]] bool Swaying() const {
        for (auto& t : anim->rotAnims)
            if (!t || !t->Enabled()) return false;
        return !anim->rotAnims.empty();
    }
};

// Takes the bend of one joint, which is half the aim: an aim of 40 degrees is checked as 20.
void ExpectBend(const Figure& f, float each, const char* when) {
    EXPECT_NEAR(f.spine->LocalRotation(), each, 1e-4) << when;
    EXPECT_NEAR(f.chest->LocalRotation(), each, 1e-4) << when;
}

}  // namespace

TEST(StickmanAnim, HumanAimBendsSpineAndChestByHalfTheUpwardAngleForEitherFacing) {
    struct Row {
        float side;
        Vec2 direction;
        float each;
    };
    // Angles are measured from the way the figure faces, so 30 degrees up gives 15 per joint on
    // both sides. Length does not matter: the row scaled by 4 still gives -15, and (0, 2) is 90
    // degrees, so 45 each.
    const Row rows[] = {
        {+1, {1, 0}, 0},                     // straight forward
        {+1, {kUp30.x, kUp30.y}, 15},        // 30 up, facing right
        {-1, {-kUp30.x, kUp30.y}, 15},       // 30 up, facing left
        {+1, {kUp30.x, -kUp30.y}, -15},      // 30 down
        {-1, {-kUp30.x * 4, -kUp30.y * 4}, -15},  // not normalised
        {+1, {0, 2}, 45},                    // straight up
        {+1, {0, 0}, 0},                     // no direction at all
    };
    for (const Row& r : rows) {
        Figure f(r.side);
        f.anim->PlayAim(r.direction, 0.6f);
        ExpectBend(f, r.each, "aim");
        // The stored angle is the whole aim, spine and chest together.
        EXPECT_NEAR(f.anim->aimingAngle, r.each * 2, 1e-3);
        EXPECT_EQ(f.anim->ArcherAnim->CurrentState(), "ArcherAim");
        EXPECT_FLOAT_EQ(f.anim->ArcherAnim->NormalizedTime(), 0.6f);
        EXPECT_FALSE(f.Swaying());
        // The bend holds while the drag holds: nothing eases it away between moves.
        for (int i = 0; i < 10; ++i) f.w.Step(kFrame);
        ExpectBend(f, r.each, "held");
    }
}

TEST(StickmanAnim, MirroredFigureAimsUpAndAwayFromItsBack) {
    Figure f(-1);
    f.anim->PlayAim(Vec2{-kUp30.x, kUp30.y}, 1);
    // The chest's forward axis, seen in the world, points 30 degrees up to the left.
    Vec2 forward = (f.chest->TransformPoint({1, 0}) - f.chest->Position()).Normalized();
    // Both joints turn by +15 in local space, as they do when facing right. The negative x scale
    // of the root is what turns the sum towards the left, and without it the figure would aim over
    // its own back.
    EXPECT_NEAR(forward.x, -kUp30.x, 1e-4);
    EXPECT_NEAR(forward.y, kUp30.y, 1e-4);
}

TEST(StickmanAnim, DrawIsScrubbedByStrengthAndHeldThere) {
    Figure f;
    std::vector<float> handAngles;
    for (float strength : {0.0f, 0.25f, 0.5f, 1.0f}) {
        f.anim->PlayAim(Vec2{1, 0}, strength);
        // Twenty frames would carry a playing clip onwards; the progress must still equal the
        // strength afterwards.
        for (int i = 0; i < 20; ++i) f.w.Step(kFrame);
        EXPECT_FLOAT_EQ(f.anim->ArcherAnim->NormalizedTime(), strength);
        handAngles.push_back(f.rightHand->LocalRotation());
    }
    // The string hand folds back steadily with the strength, and the full draw really is deeper.
    EXPECT_GT(handAngles.back() - handAngles.front(), 90);
    for (size_t i = 1; i < handAngles.size(); ++i) EXPECT_GT(handAngles[i], handAngles[i - 1]);
    // Index 2 is strength 0.5, so it has to lie midway between no draw and full draw: the hand's
    // angle is linear in the strength.
    EXPECT_NEAR(handAngles[2], (handAngles[0] + handAngles[3]) / 2, 1e-3);
    // Over-long drags stop at the full draw.
    f.anim->PlayDrawAnimation(1.7f);
    EXPECT_FLOAT_EQ(f.anim->ArcherAnim->NormalizedTime(), 1.0f);
}

TEST(StickmanAnim, AfterAShotTheBendGoesBackInFourStepsThenTheCallbackAndTheSway) {
    Figure f;
    // With false the bend is there at once; the computer's aim passes true and eases in.
    f.anim->PlayAim(40, false, 1);
    ExpectBend(f, 20, "aimed");
    int called = 0;
    f.anim->PlayIdleAnim([&] {
        ++called;
        EXPECT_NEAR(f.spine->LocalRotation(), 0, 1e-4);  // the bend is gone before the callback
    });
    EXPECT_FALSE(f.anim->callingAim);
    EXPECT_EQ(f.anim->ArcherAnim->CurrentState(), "ArcherIdle");
    EXPECT_NE(f.anim->toIdleRoutine, 0u);
    // The call itself takes off the first 4 degrees, so 20 is already 16 here. Four physics steps
    // then lead over 12, 8 and 4 to 0.
    const float expected[] = {16, 12, 8, 4};
    for (int step = 0; step < 4; ++step) {
        ExpectBend(f, expected[step], "on the way back");
        EXPECT_EQ(called, 0);
        EXPECT_FALSE(f.Swaying());
        f.PhysicsStep();
    }
    ExpectBend(f, 0, "at rest");
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(f.Swaying());
    // The routine id is nonzero while the way back runs and 0 once it has ended.
    EXPECT_EQ(f.anim->toIdleRoutine, 0u);
    for (int i = 0; i < 5; ++i) f.PhysicsStep();
    EXPECT_EQ(called, 1);
}

TEST(StickmanAnim, ANewAimStopsTheWayBackAndItsCallback) {
    Figure f;
    f.anim->PlayAim(40, false, 1);
    int called = 0;
    f.anim->PlayIdleAnim([&] { ++called; });
    f.PhysicsStep();
    ExpectBend(f, 12, "one step back");
    // Aiming during the way back replaces the bend at once and drops the waiting callback instead
    // of calling it early.
    f.anim->PlayAim(Vec2{1, 0}, 0.5f);
    ExpectBend(f, 0, "aimed ahead");
    for (int i = 0; i < 6; ++i) f.PhysicsStep();
    ExpectBend(f, 0, "still aimed");
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(f.Swaying());
    // A second way back replaces the first: one callback, and rest after its own four steps.
    f.anim->PlayAim(40, false, 1);
    f.anim->PlayIdleAnim([&] { ++called; });
    f.PhysicsStep();
    f.anim->PlayIdleAnim([&] { ++called; });
    // The second call takes another 4 degrees off 12. A fifth of what was left would have given
    // 9.6 instead. Its callback still waits for four physics steps of its own.
    ExpectBend(f, 8, "second way back, from where the first left off");
    for (int i = 0; i < 3; ++i) f.PhysicsStep();
    EXPECT_EQ(called, 0);
    f.PhysicsStep();
    ExpectBend(f, 0, "rest");
    EXPECT_EQ(called, 1);
}

TEST(StickmanAnim, ComputerAimEasesInOverOneStep) {
    Figure f;
    // The easing starts from the current pose, so a leaning back would shift the half-way value
    // away from 10.
    f.spine->SetLocalRotation(0);  // at rest, between two breaths
    f.anim->PlayAim(40, true, 0);
    // Half of the way from 0 to 20 is covered in the call and the rest at the next physics step.
    ExpectBend(f, 10, "half-way at once");
    EXPECT_FLOAT_EQ(f.anim->ArcherAnim->NormalizedTime(), 0.0f);
    f.PhysicsStep();
    ExpectBend(f, 20, "one step later");
    f.PhysicsStep();
    ExpectBend(f, 20, "held");
}

TEST(StickmanAnim, RecoilIsSevenDegreesUpAndBackOverFourteenSteps) {
    Figure f;
    ASSERT_TRUE(f.Swaying());
    // The recoil adds to wherever the breathing had leaned the back.
    float lean = f.spine->LocalRotation();
    f.anim->HitAnim();
    EXPECT_FALSE(f.Swaying());
    // The call already adds the first degree, before any physics step.
    EXPECT_NEAR(f.spine->LocalRotation(), lean + 1, 1e-4);
    EXPECT_NEAR(f.chest->LocalRotation(), 1, 1e-4);
    for (int step = 1; step <= 13; ++step) {
        f.PhysicsStep();
        // Step 6 reaches the peak of 7, step 7 is back at 6 and step 13 at 0. The sway is still
        // off at step 13 and returns with the fourteenth.
        float each = step <= 6 ? step + 1.0f : 13.0f - step;
        EXPECT_NEAR(f.spine->LocalRotation(), lean + each, 1e-4) << step;
        EXPECT_NEAR(f.chest->LocalRotation(), each, 1e-4) << step;
        EXPECT_FALSE(f.Swaying()) << step;
    }
    f.PhysicsStep();
    // The end puts both joints at 0, without the lean that the earlier steps carried along.
    ExpectBend(f, 0, "after fourteen steps");
    EXPECT_TRUE(f.Swaying());
}

TEST(StickmanAnim, RecoilDoesNotStopTheWayBackAndBothBendTheSameJoints) {
    Figure f;
    f.anim->PlayAim(40, false, 1);
    int called = 0;
    f.anim->PlayIdleAnim([&] { ++called; });  // 16
    f.anim->HitAnim();                        // +1
    // The two routines add up on the same joints: 16 from the way back and 1 from the recoil. Each
    // must therefore change the angle by steps rather than write its own total.
    ExpectBend(f, 17, "both at once");
    for (int i = 0; i < 4; ++i) f.PhysicsStep();
    EXPECT_EQ(called, 1);
    for (int i = 0; i < 10; ++i) f.PhysicsStep();
    ExpectBend(f, 0, "the recoil finishes last");
}

TEST(StickmanAnim, DeathFreezesThePoseAndIgnoresEveryRequest) {
    Figure f;
    // A tween on the root that the animation did not create, to show that death also stops
    // movement of the whole body.
    Tween* walk = TweenPosition(*f.root, {0, 0}, {5, 0}, 10, TweenStyle::PingPong);
    f.w.Step(kFrame);
    f.anim->PlayAim(40, false, 1);
    int called = 0;
    f.anim->PlayIdleAnim([&] { ++called; });
    // Death comes in the middle of the way back, so a frozen 12 can be told from a pose that was
    // reset to 0 or went on easing.
    f.PhysicsStep();
    ExpectBend(f, 12, "one step back");
    float hand = f.rightHand->LocalRotation();

    f.anim->StopAllAnimators();
    EXPECT_TRUE(f.anim->isDie);
    EXPECT_FALSE(f.anim->ArcherAnim->Enabled());
    EXPECT_FALSE(f.anim->LegAnim->Enabled());
    EXPECT_FALSE(walk->Enabled());
    EXPECT_FALSE(f.Swaying());

    f.anim->HitAnim();
    f.anim->PlayAim(Vec2{0, 1}, 0.1f);
    f.anim->PlayAim(-30, true, 0.1f);
    f.anim->PlayDrawAnimation(0.2f);
    f.anim->PlayIdleAnim([&] { ++called; });
    for (int i = 0; i < 20; ++i) f.PhysicsStep();
    ExpectBend(f, 12, "frozen");
    EXPECT_FLOAT_EQ(f.rightHand->LocalRotation(), hand);
    EXPECT_FLOAT_EQ(f.anim->aimingAngle, 40);
    // The callback of the interrupted way back is lost, and so is the one requested after death.
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(f.Swaying());
}

TEST(StickmanAnim, IdleSwayAndStanceMoveTheBodyButNotTheBend) {
    Figure f;
    float head = f.head->LocalRotation();
    float knee = f.w.FindByName("RightKnee")->LocalRotation();
    for (int i = 0; i < 40; ++i) f.w.Step(kFrame);
    EXPECT_NE(f.head->LocalRotation(), head);
    EXPECT_NE(f.w.FindByName("RightKnee")->LocalRotation(), knee);
    EXPECT_EQ(f.anim->LegAnim->CurrentState(), "Stand");
    EXPECT_EQ(f.anim->ArcherAnim->CurrentState(), "ArcherIdle");
    // Idle breathing leans the back by less than two degrees.
    EXPECT_LT(std::fabs(f.spine->LocalRotation()), 2);
    // The sway leaves the chest at exactly 0. That is why the recoil test adds the lean to the
    // spine alone.
    EXPECT_EQ(f.chest->LocalRotation(), 0);
}

// The real fighter: the pose decides where its bow points, so the arrows fly where it is bent.
class FighterPose : public combat_test::CombatScene {
protected:
    void PhysicsStep() {
        long before = world.Time().stepCount;
        while (world.Time().stepCount == before) world.Step(kStep / 4);
    }
    // Runs from the bow's shooting origin to its first arrow position, as a unit vector. The
    // fighter must already hold a bow with at least one such position.
    static Vec2 BowDirection(nockout::Stickman* s) {
        nockout::Bow* b = s->holdingWeapon.get();
        return (b->shootPositions[0]->Position() - b->GetBowPositionWhenShoot()).Normalized();
    }
};

TEST_F(FighterPose, TheBowPointsAlongTheDragForEitherFacing) {
    nockout::Stickman* blue = Spawn(true, {-8, 0});
    nockout::Stickman* red = Spawn(false, {8, 0});
    world.Step(kStep);
    for (float deg : {0.0f, 30.0f, -20.0f, 60.0f}) {
        for (nockout::Stickman* s : {blue, red}) {
            Vec2 ahead = Vec2::FromAngleDeg(deg);
            // Red faces left, so its drag is the mirror image of blue's, while the local bend
            // expected below is the same for both.
            Vec2 drag = s == blue ? ahead : Vec2{-ahead.x, ahead.y};
            s->Aim(drag, 0.8f);
            EXPECT_NEAR(s->spine->LocalRotation(), deg / 2, 1e-3);
            PhysicsStep();  // the bow follows the hand at the step
            Vec2 d = BowDirection(s);
            EXPECT_NEAR(d.x, drag.x, 2e-3) << deg << (s == blue ? " blue" : " red");
            EXPECT_NEAR(d.y, drag.y, 2e-3) << deg << (s == blue ? " blue" : " red");
        }
    }
}

TEST_F(FighterPose, AFullDrawPullsTheStringHandBackAlongTheArrow) {
    nockout::Stickman* red = Spawn(false, {8, 0});
    world.Step(kStep);
    Vec2 drag = Vec2{-1, 0.5f}.Normalized();
    float drawn[2];
    for (int i = 0; i < 2; ++i) {
        red->Aim(drag, i == 0 ? 0.0f : 1.0f);
        PhysicsStep();
        Vec2 grip = red->weaponHold->Position();
        Vec2 back = red->RightHolder()->Position() - grip;
        // The sign is turned so that a hand behind the grip gives a positive distance.
        drawn[i] = -Vec2::Dot(back, drag);  // how far behind the grip along the shot
        // The drag has length 1, so the size of this cross product is the hand's distance from the
        // line of the shot.
        float aside = std::fabs(back.x * drag.y - back.y * drag.x);
        EXPECT_LT(aside, 0.25f) << "the string hand stays on the line of the arrow";
    }
    EXPECT_LT(drawn[0], 0.2f) << "undrawn: the hand is at the grip";
    EXPECT_GT(drawn[1], 1.0f) << "full draw";
}

TEST_F(FighterPose, AShotHitAndDeathDriveTheRealBody) {
    nockout::Stickman* blue = Spawn(true, {-8, 0});
    nockout::Stickman* red = Spawn(false, {8, 0});
    world.Step(kStep);
    StickmanAnim* anim = blue->anima.get();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->Bound());
    // The animation must bend the fighter's own spine object, or the bow would not follow the
    // pose.
    EXPECT_EQ(anim->Spine.get(), blue->spine.get());
    EXPECT_FALSE(anim->rotAnims.empty());

    blue->Aim(Vec2::FromAngleDeg(40), 1);
    blue->Attack(1);
    // The shot starts the way back, whose first 4 degrees are gone at once: 40 / 2 - 4 = 16.
    EXPECT_NEAR(blue->spine->LocalRotation(), 16, 1e-3);
    for (int i = 0; i < 4; ++i) PhysicsStep();
    EXPECT_NEAR(blue->spine->LocalRotation(), 0, 1e-3);
    EXPECT_NEAR(blue->chest->LocalRotation(), 0, 1e-3);

    // The way back is over by now, so the 1 degree on the chest comes from the recoil alone. The
    // damage is small enough to leave the fighter alive.
    Hit(blue, "Chest", 1, red);
    ASSERT_TRUE(blue->IsAlive());
    EXPECT_NEAR(blue->chest->LocalRotation(), 1, 1e-3) << "recoil";

    Hit(blue, "Head", 10000, red);
    ASSERT_FALSE(blue->IsAlive());
    EXPECT_TRUE(anim->isDie);
    EXPECT_FALSE(anim->Enabled());
    EXPECT_FALSE(anim->ArcherAnim->Enabled());
    EXPECT_FALSE(anim->LegAnim->Enabled());
    // The ragdoll falls on its own: nothing poses it back.
    Vec2 head = blue->GetObject().Find("Head")->Position();
    // In one second the head has to drop by more than half a unit, which it could not do if
    // something still held the pose.
    Run(1.0f);
    EXPECT_LT(blue->GetObject().Find("Head")->Position().y, head.y - 0.5f);
}
