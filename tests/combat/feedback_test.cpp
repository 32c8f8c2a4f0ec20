/*
 * Checks the combat feedback parts (floating texts, health bar, particle effects, followers,
 * scrolling, tweens and lines) by running small worlds by hand. Each test builds its own world,
 * adds a component to an object, steps time frame by frame and compares positions, sizes, colours
 * or lifetimes with worked values. Objects that may vanish during a test are held through a
 * Handle, which turns false once its object is gone, while raw pointers are used for those that
 * stay. The two controllers publish themselves through a static instance, so a test relies on the
 * world before it having released that instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "combat/feedback/auto_scroll_uv.h"
#include "combat/feedback/demo_move.h"
#include "combat/feedback/floating_hp_bar.h"
#include "combat/feedback/floating_text.h"
#include "combat/feedback/floating_text_controller.h"
#include "combat/feedback/follow_transform.h"
#include "combat/feedback/line_show.h"
#include "combat/feedback/particles_controller.h"
#include "combat/feedback/wing_animation.h"
#include "platform/core/event.h"
#include "platform/core/world.h"

using namespace nk;
using namespace nockout;

namespace {

// A hundred frames make one second of game time, so a time limit in these tests is exact to about
// one frame.
constexpr float kFrame = 0.01f;

// Runs frames until `seconds` of game time have passed since the world began.
void RunUntil(World& w, double seconds) {
    while (w.Time().time < seconds - 1e-6) w.Step(kFrame);
}

// Sets the physics step to the frame length before any object exists, so one Step(kFrame) also
// covers one physics step. Tests that call Step once and then look at the result count on this.
struct Scene {
    World w;
    Scene() { w.Time().fixedDeltaTime = kFrame; }
};

}  // namespace

// Two durations show that the lifetime scales: the text must be gone at 1.25 s for a duration of 1
// and at 2.5 s for a duration of 2. Each pass has a fresh world, so it also shows that a new
// controller can take the static instance after the old world has gone.
TEST(FloatingText, JumpsUpSidewaysFadesAndIsGoneAfterAQuarterMoreThanItsDuration) {
    for (float duration : {1.0f, 2.0f}) {
        Scene s;
        auto* ctl = s.w.Create("FloatingTexts")->Add<FloatingTextController>();
        ASSERT_EQ(FloatingTextController::instance.get(), ctl);
        const Vec2 at{3, 1};
        // Kept as a handle because the text removes itself; the handle is what shows the removal
        // at the end.
        Handle<Object> text = ctl->ShowFloatingText("42", kTextFire, duration, at);
        ASSERT_TRUE(text);
        auto* label = text->Get<TextMesh>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, "42");
        EXPECT_EQ(label->sortingLayer, "Upper");
        EXPECT_EQ(label->sortingOrder, 10);
        EXPECT_EQ(text->Position(), at);
        EXPECT_FLOAT_EQ(text->Get<RigidBody>()->GravityScale(), 2.5f);

        RunUntil(s.w, 0.25);
        ASSERT_TRUE(text);
        Vec2 early = text->Position();
        EXPECT_GT(early.y, at.y + 2) << "thrown upwards";
        EXPECT_GT(std::fabs(early.x - at.x), 0.5f) << "and sideways";
        EXPECT_NEAR(label->color.a, 1, 1e-3) << "not yet fading";
        EXPECT_NEAR(label->color.r, kTextFire.r, 1e-4);
        EXPECT_NEAR(label->color.g, kTextFire.g, 1e-4);

        // Follows the highest point reached, so the later check can tell falling from merely
        // rising slowly. The loop ends 0.03 s before the due time, at about 1.22 s for a duration
        // of 1, and the text must still exist at each frame until then.
        float peak = early.y;
        double end = duration * 1.25;
        while (s.w.Time().time < end - 0.03) {
            s.w.Step(kFrame);
            ASSERT_TRUE(text) << "removed early at " << s.w.Time().time;
            peak = std::max(peak, text->Position().y);
        }
        EXPECT_LT(text->Position().y, peak) << "it falls again";
        EXPECT_LT(label->color.a, 0.1f) << "almost faded out";
        // Together with the loop above this pins the removal to a window of about 0.05 s. The
        // label pointer must not be read after this point, because it belongs to the removed
        // object.
        RunUntil(s.w, end + 0.02);
        EXPECT_FALSE(text) << duration;
    }
}

// The first controller to arrive wins: a second one takes itself off its object and leaves the
// instance alone. When the winner is destroyed the instance becomes empty, and the next controller
// added may claim it.
TEST(FloatingText, TheFirstControllerStaysTheOnlyOne) {
    Scene s;
    auto* first = s.w.Create("a")->Add<FloatingTextController>();
    Handle<FloatingTextController> second = s.w.Create("b")->Add<FloatingTextController>();
    // The extra component is looked for after a frame has passed, so its removal has had time to
    // take effect.
    s.w.Step(kFrame);
    EXPECT_EQ(FloatingTextController::instance.get(), first);
    EXPECT_FALSE(second);
    EXPECT_NE(s.w.FindByName("b"), nullptr) << "only the extra component goes, not its object";

    // Shown through the instance, and quietly nothing once there is none.
    FloatingTextController::Show("Dodge", kTextWhite, 1, {0, 0});
    // The text is an ordinary object of the world, found here by the name the controller gives it.
    EXPECT_NE(s.w.FindByName("FloatingText"), nullptr);
    first->GetObject().Destroy();
    s.w.Step(kFrame);
    EXPECT_FALSE(FloatingTextController::instance);
    FloatingTextController::Show("Dodge", kTextWhite, 1, {0, 0});

    // A later scene's controller takes over once the first is gone.
    auto* next = s.w.Create("c")->Add<FloatingTextController>();
    EXPECT_EQ(FloatingTextController::instance.get(), next);
}

// The width is the ratio, clamped to 0..1, times kFullWidth: 1.2 gives the full width, 0.25 a
// quarter and -0.5 nothing. The height must stay the same throughout.
TEST(FloatingHPBar, WidthFollowsTheClampedRatio) {
    struct Row {
        float ratio, width;
    };
    const float full = FloatingHPBar::kFullWidth;
    // The last row is what 0 divided by 0 yields. NaN fails every ordered comparison, so a plain
    // std::clamp would hand it back unchanged; the bar has to turn it into 0 itself.
    const Row rows[] = {{1.0f, full},        {1.2f, full},  {0.5f, full / 2}, {0.0f, 0},
                        {-0.5f, 0},          {0.25f, full / 4},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};  // a fighter with no maximum
    Scene s;
    FloatingHPBar* bar = BuildFloatingHPBar(s.w);
    // The bar is driven through an event, the way health changes reach it, rather than called
    // directly. The callback holds a raw pointer, so the bar has to outlive the event.
    Event<float> onHealthChange;
    onHealthChange += [bar](float v) { bar->ShowHP(v); };
    for (const Row& r : rows) {
        onHealthChange(r.ratio);
        EXPECT_NEAR(bar->sprRend->size.x, r.width, 1e-5) << r.ratio;
        EXPECT_FLOAT_EQ(bar->sprRend->size.y, FloatingHPBar::kHeight);
    }
    EXPECT_EQ(bar->sprRend->drawMode, DrawMode::Sliced);

    // Without its sprite the bar does nothing.
    auto* bare = s.w.Create("bare")->Add<FloatingHPBar>();
    EXPECT_FALSE(bare->sprRend);
    bare->ShowHP(0.3f);
}

TEST(ParticlesController, HoldsTheFifteenNamedTemplates) {
    Scene s;
    auto* pc = s.w.Create("Particles")->Add<ParticlesController>();
    const char* names[] = {"Creep_Appear", "Boss_Appear", "Hit_Blood", "Tear_Blood", "Fire_Burn",
                           "Poison_Toxic", "Headshot",    "Heal",      "Freeze",     "Shield",
                           "Mana",         "Flash_Out",   "Flash_In",  "Respawn",    "Shield_Break"};
    // Collects addresses, not names, so two names that lead to the same template would leave fewer
    // than 15 entries.
    std::set<const ParticleEffect*> seen;
    for (const char* n : names) {
        ParticleEffect* p = pc->Find(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(p->name, n);
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 15u);
    EXPECT_EQ(pc->All().size(), 15u);
    EXPECT_EQ(pc->Find("Nope"), nullptr);
    // The public member and the lookup by name give the same object, so a change made through one
    // is seen through the other.
    EXPECT_EQ(&pc->Hit_Blood, pc->Find("Hit_Blood"));
    // Burning and poison run until their damage over time removes them.
    EXPECT_TRUE(pc->Fire_Burn.look.loop);
    EXPECT_TRUE(pc->Poison_Toxic.look.loop);
    // A lifetime of 0 means no timer: played with a destroy time of 0, this effect is still there
    // after ten seconds in the next test.
    EXPECT_EQ(pc->Fire_Burn.lifetime, 0);

    Handle<ParticlesController> later = s.w.Create("More")->Add<ParticlesController>();
    s.w.Step(kFrame);
    EXPECT_FALSE(later);
    EXPECT_EQ(ParticlesController::instance.get(), pc);
}

// The destroy time has three cases. A positive value is the lifetime in seconds, 0 falls back to
// the template's own lifetime, and a negative value means no timer at all. So Tear_Blood with 0
// lasts 3 s, and Mana with -1 stays.
TEST(ParticlesController, EffectsPlayWhereAskedAndGoAfterTheirTime) {
    struct Row {
        const char* name;
        float destroyTime;
        double gone;  // seconds after playing; 0 = still there at the end
    };
    const Row rows[] = {
        {"Hit_Blood", 8, 8},      {"Heal", 3, 3},        {"Headshot", 5, 5},  {"Creep_Appear", 5, 5},
        {"Tear_Blood", 0, 3},     {"Freeze", 0, 3},      {"Respawn", 0, 3},   // by the template
        {"Fire_Burn", 0, 0},      {"Shield", 0, 0},      {"Mana", -1, 0},     // never by a timer
    };
    Scene s;
    auto* pc = s.w.Create("Particles")->Add<ParticlesController>();
    Object* tilted = s.w.Create("tilted");
    tilted->SetLocalRotation(40);
    // Pairs an effect with its expected row. The pointer refers into the rows array, which lives
    // as long as the list does.
    struct Played {
        const Row* row;
        Handle<Object> o;
    };
    std::vector<Played> played;
    for (const Row& r : rows) {
        Object* o = pc->PlayParticle(*pc->Find(r.name), {2, -1}, r.destroyTime);
        ASSERT_NE(o, nullptr);
        // An effect played this way stands alone at the given world position, with no parent and
        // no rotation.
        EXPECT_EQ(o->Position(), Vec2(2, -1));
        EXPECT_EQ(o->Rotation(), 0);
        EXPECT_EQ(o->Parent(), nullptr);
        EXPECT_TRUE(o->Get<ParticleSystem>()->IsPlaying()) << r.name;
        played.push_back({&r, o});
    }
    // Looks every half second, 0.02 s after the mark, so an effect due exactly then is already
    // gone. Heal, with 3 s, must be there at 2.5 and missing at 3.0, hence the strict comparison
    // below.
    for (double t = 0.5; t <= 10.0; t += 0.5) {
        RunUntil(s.w, t + 0.02);
        for (const Played& p : played) {
            bool shouldBeThere = p.row->gone == 0 || t < p.row->gone;
            EXPECT_EQ(static_cast<bool>(p.o), shouldBeThere) << p.row->name << " at " << t;
        }
    }
}

// The position given is a world position, and the effect keeps its offset from the parent from
// then on. The last argument decides whether a timer removes the effect or it stays until its
// parent goes.
TEST(ParticlesController, FollowingEffectsMoveWithTheirParentAndGoWithIt) {
    Scene s;
    auto* pc = s.w.Create("Particles")->Add<ParticlesController>();
    Object* platform = s.w.Create("platform");
    platform->SetPosition({-4, -2});
    Handle<Object> burn = pc->PlayParticleAndFollow(pc->Fire_Burn, platform, {-4, -2}, false);
    // Starts two units above the platform, so when the platform moves to (1, 1) the flash must be
    // at (1, 3).
    Handle<Object> flash = pc->PlayParticleAndFollow(pc->Flash_Out, platform, {-4, 0}, true);
    ASSERT_TRUE(burn && flash);
    EXPECT_EQ(burn->Parent(), platform);
    EXPECT_EQ(flash->Position(), Vec2(-4, 0));
    EXPECT_TRUE(burn->Get<ParticleSystem>()->IsPlaying());

    platform->SetPosition({1, 1});
    EXPECT_EQ(burn->Position(), Vec2(1, 1));
    EXPECT_EQ(flash->Position(), Vec2(1, 3));
    // No frame has run before the effects were played, so world time equals their age and the
    // checks at 4.9 and 5.05 s enclose the five seconds.
    RunUntil(s.w, 4.9);
    EXPECT_TRUE(flash);
    RunUntil(s.w, 5.05);
    EXPECT_FALSE(flash) << "autoDestroy removes it after 5 s";
    EXPECT_TRUE(burn);
    platform->Destroy();
    s.w.Step(kFrame);
    EXPECT_FALSE(burn) << "and the rest go with their parent";

    // A parent already gone leaves the effect standing on its own.
    Object* loose = pc->PlayParticleAndFollow(pc->Heal, nullptr, {7, 7}, false);
    // With no parent the position is simply where the effect stands in the world.
    EXPECT_EQ(loose->Position(), Vec2(7, 7));
}

// Covers what a copy takes from its template and what is applied while it is being made: the
// shield's child collider, the blood scale and the callbacks in decorate.
TEST(ParticlesController, CopiesCarryTheShieldColliderTheBloodSettingAndExtraParts) {
    Scene s;
    auto* pc = s.w.Create("Particles")->Add<ParticlesController>();
    Object* hips = s.w.Create("hips");
    Object* shield = pc->PlayParticleAndFollow(pc->Shield, hips, hips->Position(), false);
    Object* c = shield->Find(kShieldColliderName);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Parent(), shield);
    ASSERT_NE(c->Get<Collider>(), nullptr);
    EXPECT_EQ(c->Get<Collider>()->Tag(), "Shield");
    EXPECT_TRUE(c->Get<Collider>()->IsTrigger()) << "a teammate's arrows pass through it";
    // Each shield is its own copy.
    Object* second = pc->PlayParticleAndFollow(pc->Shield, hips, hips->Position(), false);
    // Were the collider shared, removing one shield would also take the other one's protection.
    EXPECT_NE(second->Find(kShieldColliderName), c);
    // The blood setting thins out the blood only.
    pc->bloodScale = 0.3f;
    // The scale is read when a copy is made, and both ways of playing must apply it: the two blood
    // effects get 0.3, while Heal keeps 1.
    EXPECT_FLOAT_EQ(pc->PlayParticle(pc->Hit_Blood, {0, 0}, 1)->Get<ParticleSystem>()->scale, 0.3f);
    EXPECT_FLOAT_EQ(pc->PlayParticleAndFollow(pc->Tear_Blood, hips, {0, 0}, true)->Get<ParticleSystem>()->scale, 0.3f);
    EXPECT_FLOAT_EQ(pc->PlayParticle(pc->Heal, {0, 0}, 1)->Get<ParticleSystem>()->scale, 1.0f);
    // Extra parts a caller adds reach every later copy.
    int decorated = 0;
    // Runs once for a copy, so one play counts 1. The callback refers to a local counter, which
    // means Fire_Burn must not be played after this scope ends.
    pc->Fire_Burn.decorate.emplace_back([&](Object&) { ++decorated; });
    pc->PlayParticle(pc->Fire_Burn, {0, 0}, 0);
    EXPECT_EQ(decorated, 1);
}

// The followed point hangs on a mirrored fighter: with the fighter at x = 5 and scaled by -1, the
// local offset (1, 2) lands at 5 - 1 = 4 and 0 + 2 = 2 in the world.
TEST(FollowTransform, CopiesWorldPositionAndRotationEveryPhysicsStep) {
    Scene s;
    Object* fighter = s.w.Create("fighter");
    fighter->SetLocalScale({-1, 1});
    fighter->SetPosition({5, 0});
    Object* hold = s.w.Create("weaponHold", fighter);
    hold->SetLocalPosition({1, 2});
    hold->SetLocalRotation(30);

    Object* bow = s.w.Create("bow", fighter);
    auto* bowFollow = bow->Add<FollowTransform>();
    bowFollow->SetFollow(hold, true, true);
    Object* platform = s.w.Create("platform");
    platform->SetLocalRotation(7);
    auto* platformFollow = platform->Add<FollowTransform>();
    // The two flags pick position and rotation separately; with the second one off, the platform
    // keeps its own 7 degrees.
    platformFollow->SetFollow(hold, true, false);
    Object* idle = s.w.Create("idle");
    idle->SetPosition({9, 9});
    idle->Add<FollowTransform>();  // no target: stays put

    s.w.Step(kFrame);
    EXPECT_NEAR(bow->Position().x, 4, 1e-4);
    EXPECT_NEAR(bow->Position().y, 2, 1e-4);
    EXPECT_NEAR(bow->Rotation(), hold->Rotation(), 1e-4);
    // The bow sits under the same mirrored parent as its target, so the angle actually seen is
    // compared as well as the plain rotation.
    EXPECT_NEAR(bow->VisualAngle(), hold->VisualAngle(), 1e-3) << "seen the same, mirrored";
    EXPECT_NEAR(platform->Position().x, 4, 1e-4);
    EXPECT_FLOAT_EQ(platform->Rotation(), 7) << "position only";
    EXPECT_EQ(idle->Position(), Vec2(9, 9));

    // The same sum with the new position: -3 - 1 = -4 and 1 + 2 = 3. The position is taken anew at
    // each step, not just once.
    fighter->SetPosition({-3, 1});
    s.w.Step(kFrame);
    EXPECT_NEAR(platform->Position().x, -4, 1e-4);
    EXPECT_NEAR(platform->Position().y, 3, 1e-4);
    // After the target is destroyed the follower stays at the last place it copied, without
    // jumping to the origin.
    hold->Destroy();
    s.w.Step(kFrame);
    s.w.Step(kFrame);  // a target that is gone is simply not followed
    EXPECT_NEAR(platform->Position().x, -4, 1e-4);
}

// A physics step adds speed times 0.02 to the offset, and reaching one resets it to exactly 0,
// dropping the remainder. At 0.3 a step is 0.006, so 166 steps give 0.996 and the next one, at
// 1.002, gives 0 and not 0.002.
TEST(AutoScrollUV, ScrollsByWholeStepsAndStartsAgainAtOne) {
    Scene s;
    // Replaces the step length set by Scene, because the numbers below are worked out for 0.02 s.
    s.w.Time().fixedDeltaTime = 0.02f;
    Object* o = s.w.Create("clouds");
    auto* sprite = o->Add<Sprite>();
    auto* scroll = o->Add<AutoScrollUV>();
    EXPECT_EQ(scroll->quadRenderer.get(), sprite);
    scroll->speedX = 0.3f;
    scroll->speedY = -0.3f;  // backwards: each step moves by 0.994 of a width
    // Advances by physics steps, not frames: frames of 0.005 s are run until the step counter
    // changes, so none of them can hold two steps.
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            long before = s.w.Time().stepCount;
            while (s.w.Time().stepCount == before) s.w.Step(0.005f);
        }
    };
    step(1);
    EXPECT_NEAR(scroll->offset.y, 0.994f, 1e-5);
    // 0.994 + 0.994 is past one, so the backwards direction starts again at 0 too.
    step(1);
    EXPECT_FLOAT_EQ(scroll->offset.y, 0.0f);
    // With the two steps before, this makes 166, the last one before x starts again.
    step(164);
    EXPECT_NEAR(scroll->offset.x, 0.996f, 1e-4);
    EXPECT_EQ(sprite->uvOffset, scroll->offset);
    step(1);
    EXPECT_FLOAT_EQ(scroll->offset.x, 0.0f);
}

// At speed 300 a frame covers 3 units, more than the longest leg of about 1.41, so the walker has
// to stop at its target. Without that limit the first step would land at x = 3 and fail the bounds
// below.
TEST(DemoMove, WalksTheLoopOfPointsInOrderWithoutOvershooting) {
    for (float speed : {1.0f, 300.0f}) {  // the fast one covers a whole leg in one step
        Scene s;
        Object* o = s.w.Create("walker");
        auto* m = o->Add<DemoMove>();
        m->positions = {{1, 0}, {1, 1}, {0, 1}};
        m->speed = speed;
        // Records the index being left whenever it changes, so the list is the order in which the
        // points were reached.
        std::vector<int> order;
        // The cap of 2000 frames, 20 s, ends the loop if the walker gets stuck; five legs at speed
        // 1 need less than 6 s.
        for (int i = 0; i < 2000 && order.size() < 5; ++i) {
            int before = m->currentPosID;
            s.w.Step(kFrame);
            if (m->currentPosID != before) order.push_back(before);
            ASSERT_LE(o->Position().x, 1.0f + 1e-4f);
            ASSERT_LE(o->Position().y, 1.0f + 1e-4f);
        }
        EXPECT_TRUE(m->moving);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1})) << speed;
        EXPECT_EQ(m->targetPos, m->positions[static_cast<size_t>(m->currentPosID)]);
    }
    // At speed 1 a leg of length 1 takes about 0.9 s (it counts as reached 0.1 early).
    Scene s;
    // The speed is left at its default here, and the times below hold when that is 1.
    Object* o = s.w.Create("walker");
    auto* m = o->Add<DemoMove>();
    m->positions = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    RunUntil(s.w, 0.85);
    EXPECT_EQ(m->currentPosID, 0);
    EXPECT_NEAR(o->Position().x, 0.84f, 0.02f);
    RunUntil(s.w, 0.95);
    EXPECT_EQ(m->currentPosID, 1);
}

// The ranges are checked rather than exact values, because the component draws its targets and
// durations at random.
TEST(WingAnimation, BreathesWithItsOwnRandomPingPong) {
    Scene s;
    Object* wing = s.w.Create("wing");
    wing->SetLocalPosition({2, 3});
    wing->Add<WingAnimation>();
    s.w.Step(kFrame);
    Tween *scale = nullptr, *pos = nullptr;
    // Finds the two tweens among the wing's components by the property they drive; whatever does
    // not drive the scale is taken as the position one.
    for (auto& c : wing->Components())
        if (auto* t = dynamic_cast<Tween*>(c.get()))
            (t->property == TweenProperty::Scale ? scale : pos) = t;
    ASSERT_TRUE(scale && pos);
    for (Tween* t : {scale, pos}) {
        EXPECT_EQ(t->style, TweenStyle::PingPong);
        EXPECT_EQ(t->curve, TweenCurve::EaseInOut);
        EXPECT_GE(t->duration, 1.2f);
        EXPECT_LE(t->duration, 2.5f);
        EXPECT_TRUE(t->Playing());
    }
    for (float v : {scale->toVec.x, scale->toVec.y}) {
        EXPECT_GE(v, 0.95f);
        EXPECT_LE(v, 0.98f);
    }
    // The target is an absolute local position, so the start (2, 3) is subtracted to get the
    // drift. It may go either way, but by no less than 0.1 on each axis.
    for (float d : {pos->toVec.x - 2, pos->toVec.y - 3}) {
        EXPECT_GE(std::fabs(d), 0.1f);
        EXPECT_LE(std::fabs(d), 0.25f);
    }
    // The shortest duration is 1.2 s, so at 1.0 s the wing is still on its way to the smaller
    // size. It must have shrunk, but not below the lowest target of 0.95.
    RunUntil(s.w, 1.0);
    EXPECT_LT(wing->LocalScale().x, 1.0f);
    EXPECT_GT(wing->LocalScale().x, 0.94f);
}

// The line takes one point per listed object, in list order, and refreshes them as frames pass:
// moving an object after the first frame must show after the second.
TEST(LineShow, DrawsThroughItsObjectsEveryFrame) {
    Scene s;
    Object* a = s.w.Create("a");
    Object* b = s.w.Create("b");
    b->SetPosition({3, 4});
    Object* line = s.w.Create("line");
    line->Add<LineRenderer>();
    auto* show = line->Add<LineShow>();
    show->tfToShow = {a, b};
    s.w.Step(kFrame);
    ASSERT_EQ(show->lr->points.size(), 2u);
    EXPECT_EQ(show->lr->points[1], Vec2(3, 4));
    a->SetPosition({-1, 2});
    s.w.Step(kFrame);
    EXPECT_EQ(show->lr->points[0], Vec2(-1, 2));
}
