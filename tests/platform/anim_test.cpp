#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/world.h"

using namespace nk;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A two-joint arm: root > upper > lower, animated from the root.
struct Arm {
    World w;
    Object* root = w.Create("root");
    Object* upper = w.Create("upper", root);
    Object* lower = w.Create("lower", upper);
    Animator* anim = root->Add<Animator>();
};

AnimationClip Swing(float speed = 1, bool loop = false) {
    AnimationClip c;
    c.name = "Swing";
    c.length = 2;
    c.speed = speed;
    c.loop = loop;
    c.Key("upper", 0, 0, {0, 0}).Key("upper", 1, 40, {2, 0}).Key("upper", 2, 20, {2, 2});
    c.Key("upper/lower", 0, -10).Key("upper/lower", 2, 10);
    return c;
}

}  // namespace

TEST(Animator, SamplesInterpolateBetweenKeysAndHoldOutsideThem) {
    struct Row {
        float normalized;
        float upper, lower;
        Vec2 upperPos;
    };
    // Normalised time 0.25 of a 2 s clip is 0.5 s: half-way from the first key to the second.
    const Row rows[] = {
        {0.0f, 0, -10, {0, 0}},   {0.25f, 20, -5, {1, 0}}, {0.5f, 40, 0, {2, 0}},
        {0.75f, 30, 5, {2, 1}},   {1.0f, 20, 10, {2, 2}},  {1.5f, 20, 10, {2, 2}},  // clamped
        {-1.0f, 0, -10, {0, 0}},
    };
    Arm a;
    a.anim->AddState(Swing());
    for (const Row& r : rows) {
        a.anim->Sample("Swing", r.normalized);
        EXPECT_NEAR(a.upper->LocalRotation(), r.upper, 1e-4) << r.normalized;
        EXPECT_NEAR(a.lower->LocalRotation(), r.lower, 1e-4) << r.normalized;
        EXPECT_NEAR(a.upper->LocalPosition().x, r.upperPos.x, 1e-4) << r.normalized;
        EXPECT_NEAR(a.upper->LocalPosition().y, r.upperPos.y, 1e-4) << r.normalized;
    }
    // A track without position keys leaves the position alone.
    a.lower->SetLocalPosition({5, 5});
    a.anim->Sample("Swing", 0.5f);
    EXPECT_EQ(a.lower->LocalPosition(), Vec2(5, 5));
}

TEST(Animator, PlayStartsAtTheNormalisedTimeAndAdvancesAtTheClipsSpeed) {
    Arm a;
    a.anim->AddState(Swing());
    AnimationClip held = Swing(0);
    held.name = "Held";
    a.anim->AddState(held);
    AnimationClip looped = Swing(1, true);
    looped.name = "Looped";
    a.anim->AddState(looped);
    a.w.Step(kFrame);  // started

    // Applied at once, before any frame.
    a.anim->Play("Held", 0, 0.5f);
    EXPECT_NEAR(a.upper->LocalRotation(), 40, 1e-4);
    for (int i = 0; i < 30; ++i) a.w.Step(kFrame);
    EXPECT_NEAR(a.upper->LocalRotation(), 40, 1e-4);  // speed 0 holds the scrubbed pose
    EXPECT_EQ(a.anim->CurrentState(), "Held");

    a.anim->Play("Swing", 0, 0.0f);
    for (int i = 0; i < 30; ++i) a.w.Step(kFrame);  // 0.5 s of a 2 s clip
    EXPECT_NEAR(a.anim->NormalizedTime(), 0.25f, 1e-3);
    EXPECT_NEAR(a.upper->LocalRotation(), 20, 0.1);
    for (int i = 0; i < 120; ++i) a.w.Step(kFrame);
    EXPECT_FLOAT_EQ(a.anim->NormalizedTime(), 1.0f);  // a clip that does not loop holds its end
    EXPECT_NEAR(a.upper->LocalRotation(), 20, 1e-4);

    a.anim->speed = 2;
    a.anim->Play("Looped", 0, 0.9f);
    for (int i = 0; i < 12; ++i) a.w.Step(kFrame);  // 0.2 s at double speed = 0.2 of the clip
    EXPECT_NEAR(a.anim->NormalizedTime(), 0.1f, 2e-3);  // wrapped past the end

    // Unknown states change nothing.
    a.anim->Play("Nope");
    EXPECT_EQ(a.anim->CurrentState(), "Looped");
}

TEST(Animator, CrossFadeBlendsFromTheCurrentPoseTheShortWayRound) {
    Arm a;
    AnimationClip rest;
    rest.name = "Rest";
    rest.speed = 0;
    rest.Key("upper", 0, 170);
    a.anim->AddState(rest);
    AnimationClip up;
    up.name = "Up";
    up.speed = 0;
    up.Key("upper", 0, -170);
    a.anim->AddState(up);
    a.w.Step(kFrame);
    a.anim->Play("Rest");
    a.anim->CrossFade("Up", 0.5f);
    EXPECT_TRUE(a.anim->IsInTransition());
    for (int i = 0; i < 15; ++i) a.w.Step(kFrame);
    // Half-way from 170 to -170 across 180, not through 0.
    EXPECT_NEAR(std::fabs(a.upper->LocalRotation()), 180, 0.5);
    for (int i = 0; i < 15; ++i) a.w.Step(kFrame);
    EXPECT_FALSE(a.anim->IsInTransition());
    EXPECT_NEAR(a.upper->LocalRotation(), -170, 1e-3);
}

TEST(Animator, LayersOverrideOnlyWhatTheyKeyAndADisabledAnimatorFreezes) {
    Arm a;
    a.anim->AddState(Swing(0));
    AnimationClip bend;
    bend.name = "Bend";
    bend.speed = 0;
    bend.Key("upper/lower", 0, 75);
    a.anim->AddState(bend);
    a.w.Step(kFrame);
    a.anim->Play("Swing", 0, 0.5f);
    a.anim->Play("Bend", 1);
    EXPECT_NEAR(a.upper->LocalRotation(), 40, 1e-4);
    EXPECT_NEAR(a.lower->LocalRotation(), 75, 1e-4);

    a.anim->SetEnabled(false);
    a.upper->SetLocalRotation(-5);
    a.anim->Play("Swing", 0, 1.0f);  // not running: nothing is posed
    a.w.Step(kFrame);
    EXPECT_FLOAT_EQ(a.upper->LocalRotation(), -5);
    a.anim->SetEnabled(true);
    a.w.Step(kFrame);
    EXPECT_NEAR(a.upper->LocalRotation(), 20, 1e-4);

    // A target destroyed under the animator is skipped, not touched.
    a.lower->Destroy();
    a.w.Step(kFrame);
    a.anim->Sample("Bend", 0);
    a.w.Step(kFrame);
    EXPECT_EQ(a.upper->Find("lower"), nullptr);
}
