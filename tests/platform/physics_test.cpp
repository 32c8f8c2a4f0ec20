#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/physics.h"

using namespace nk;

namespace {

constexpr float kStep = 1.0f / 60.0f;

void ExpectNear(Vec2 a, Vec2 b, float eps, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
}

// Every corner of one box has a partner in the other (order and winding may differ).
void ExpectSameCorners(const std::vector<Vec2>& got, const std::vector<Vec2>& want, float eps) {
    ASSERT_EQ(got.size(), want.size());
    for (Vec2 w : want) {
        float best = 1e9f;
        for (Vec2 g : got) best = std::min(best, Vec2::Distance(g, w));
        EXPECT_LT(best, eps) << "no corner near (" << w.x << ", " << w.y << ")";
    }
}

std::vector<Vec2> TransformCorners(const Object& o, Vec2 size, Vec2 offset) {
    Vec2 h = size * 0.5f;
    std::vector<Vec2> out;
    for (Vec2 c : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}})
        out.push_back(o.TransformPoint(offset + c));
    return out;
}

class ContactLog : public Behaviour {
public:
    std::vector<Contact> seen;
    std::function<void(const Contact&)> then;
    void OnContactBegin(const Contact& c) override {
        seen.push_back(c);
        if (then) then(c);
    }
};

enum class Kind { None, Static, Kinematic, Dynamic };

struct Box {
    Object* obj = nullptr;
    RigidBody* rb = nullptr;
    Collider* col = nullptr;
};

Box MakeBox(World& w, const char* name, Vec2 pos, Vec2 size, Kind kind, Object* parent = nullptr) {
    Box b;
    b.obj = w.Create(name, parent);
    if (parent) b.obj->SetLocalPosition(pos);
    else b.obj->SetPosition(pos);
    if (kind == Kind::Kinematic || kind == Kind::Dynamic) {
        b.rb = b.obj->Add<RigidBody>();
        b.rb->SetKinematic(kind == Kind::Kinematic);
    }
    if (kind != Kind::None) {
        b.col = b.obj->Add<Collider>();
        b.col->SetSize(size);
    }
    return b;
}

// A weightless trigger dart, as the game's arrows are triggers.
Box MakeDart(World& w, const char* name, Vec2 pos, Vec2 velocity) {
    Box d = MakeBox(w, name, pos, {0.6f, 0.1f}, Kind::Dynamic);
    d.col->SetTrigger(true);
    d.rb->SetGravityScale(0);
    d.rb->SetVelocity(velocity);
    return d;
}

void Steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(kStep);
}

}  // namespace

// --- Flight ---------------------------------------------------------------------------------

TEST(PhysicsFlight, ProjectileFollowsBallisticPath) {
    struct Case { float gravityScale; Vec2 g; Vec2 p0; Vec2 v; };
    const Case cases[] = {
        {1.0f, {0, -9.81f}, {0, 0}, {5, 8}},
        {2.5f, {0, -9.81f}, {-8, 2}, {20, 10}},
        {2.5f, {0, -9.81f}, {8, 3}, {-30, 0}},
        {0.0f, {0, -9.81f}, {1, 1}, {10, -3}},
        {2.5f, {0, -20.0f}, {0, 5}, {3, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gravity scale " << c.gravityScale << ", v (" << c.v.x << ", " << c.v.y << ")");
        World w;
        w.GetPhysics().SetGravity(c.g);
        Box a = MakeBox(w, "arrow", c.p0, {0.6f, 0.1f}, Kind::Dynamic);
        a.col->SetTrigger(true);
        a.rb->SetBullet(true);
        a.rb->SetGravityScale(c.gravityScale);
        a.rb->SetVelocity(c.v);
        const Vec2 g = c.g * c.gravityScale;
        for (int n = 1; n <= 60; ++n) {
            w.Step(kStep);
            const float t = n * kStep;
            const Vec2 continuous = c.p0 + c.v * t + g * (0.5f * t * t);
            // The integrator adds velocity before position, so each step lands half a step's
            // fall below the parabola: exactly this, and never further.
            const Vec2 discrete = c.p0 + c.v * t + g * (kStep * kStep * n * (n + 1) * 0.5f);
            ExpectNear(a.rb->Position(), discrete, 2e-3f, "discrete");
            EXPECT_LE(Vec2::Distance(a.rb->Position(), continuous), 0.5f * g.Length() * kStep * t + 2e-3f);
            ExpectNear(a.obj->Position(), a.rb->Position(), 1e-4f, "transform");
        }
        ExpectNear(a.rb->Velocity(), c.v + g * 1.0f, 1e-3f, "velocity");
    }
}

// As the arrow does every physics step: turn to face the flight.
class FaceFlight : public Behaviour {
public:
    RigidBody* rb = nullptr;
    float asked = 0;
    void FixedUpdate() override {
        const Vec2 v = rb->Velocity();
        asked = v.AngleDeg();
        rb->MovePose(GetObject().Position(), asked);
        EXPECT_NEAR(rb->Angle(), asked, 1e-4f);  // reads back at once
    }
};

TEST(PhysicsFlight, ArrowTurningToFaceItsFlightKeepsPathSpinAndContacts) {
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger ? "trigger arrow" : "solid arrow");
        World w;
        Box target = MakeBox(w, "target", {6, -2}, {1, 8}, Kind::Kinematic);
        auto* hits = target.obj->Add<ContactLog>();
        const Vec2 p0{0, 0}, v0{12, 6};
        Box a = MakeBox(w, "arrow", p0, {1.3f, 0.12f}, Kind::Dynamic);
        a.col->SetTrigger(trigger);
        a.rb->SetGravityScale(2.5f);
        a.rb->SetVelocity(v0);
        auto* face = a.obj->Add<FaceFlight>();
        face->rb = a.rb;
        const Vec2 g = w.GetPhysics().Gravity() * 2.5f;
        for (int n = 1; n <= 20; ++n) {
            w.Step(kStep);
            const float t = n * kStep;
            ExpectNear(a.rb->Position(), p0 + v0 * t + g * (kStep * kStep * n * (n + 1) * 0.5f), 2e-3f, "path");
            EXPECT_NEAR(WrapAngle(a.rb->Angle() - face->asked), 0, 1e-3f);
            EXPECT_NEAR(WrapAngle(a.obj->VisualAngle() - face->asked), 0, 1e-3f);
            EXPECT_NEAR(a.rb->AngularVelocity(), 0, 1e-4f);
        }
        if (trigger) {
            Steps(w, 40);
            EXPECT_EQ(hits->seen.size(), 1u);
        }
    }
}

// A fast solid bullet meets a thin loose plank once and does not pass through it.
TEST(PhysicsFlight, FastSolidBulletStopsAtAThinPlankAndReportsOnce) {
    World w;
    w.GetPhysics().SetGravity({0, 0});
    Box plank = MakeBox(w, "plank", {5, 0}, {0.1f, 3}, Kind::Dynamic);
    plank.rb->SetMass(50);
    auto* plankLog = plank.obj->Add<ContactLog>();
    Box shot = MakeBox(w, "shot", {0, 0}, {0.2f, 0.2f}, Kind::Dynamic);
    shot.rb->SetBullet(true);
    shot.rb->SetVelocity({110, 0});  // 1.8 per step: far more than the plank is thick
    auto* shotLog = shot.obj->Add<ContactLog>();
    Steps(w, 30);
    EXPECT_LT(shot.obj->Position().x, plank.obj->Position().x);
    EXPECT_EQ(plankLog->seen.size(), 1u);
    EXPECT_EQ(shotLog->seen.size(), 1u);
}

// --- Hinges ---------------------------------------------------------------------------------

// A bar hangs from the right end of a fixed bar; gravity swings it down as far as the limits
// allow. Under a mirrored parent the bar hangs on the other side and swings the other way.
TEST(PhysicsHinge, RespectsLimitsMirroredOrNot) {
    struct Case { bool mirrored; float lo, hi, expect; };
    const Case cases[] = {
        {false, -30, 30, -30}, {false, 10, 60, 10}, {false, -120, 0, -90},
        {true, -30, 30, 30},   {true, -60, -10, -10}, {true, 0, 120, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mirrored ? "mirrored " : "") << c.lo << ".." << c.hi);
        World w;
        Object* root = w.Create("figure");
        root->SetPosition({3, 4});
        if (c.mirrored) root->SetLocalScale({-1, 1});
        Box a = MakeBox(w, "upper", {0, 0}, {1, 0.2f}, Kind::Kinematic, root);
        Box b = MakeBox(w, "lower", {1, 0}, {1, 0.2f}, Kind::Dynamic, root);
        b.rb->SetAngularDamping(8);
        b.rb->SetLinearDamping(2);
        auto* hinge = a.obj->Add<HingeJoint>();
        hinge->SetAnchor({0.5f, 0});
        hinge->SetLimits(c.lo, c.hi);
        hinge->Connect(b.rb);
        const Vec2 pivot = a.obj->TransformPoint({0.5f, 0});
        Steps(w, 600);
        EXPECT_NEAR(hinge->JointAngle(), c.expect, 2.5f);
        // The dynamic bar's transform shows what the body does, and it still hangs on the pivot.
        EXPECT_NEAR(WrapAngle(b.obj->VisualAngle() - b.rb->Angle()), 0, 1e-2f);
        EXPECT_NEAR(WrapAngle(b.obj->VisualAngle()), c.expect, 2.5f);
        ExpectNear(b.obj->TransformPoint({-0.5f, 0}), pivot, 0.05f, "pivot");
    }
}

// A posed body left alone while its transform stands still follows again as soon as anything up
// its chain moves, and one that carried something by velocity comes to rest when its pose stops.
TEST(PhysicsPosed, StillBodiesFollowAgainWhenAnAncestorMoves) {
    World w;
    Object* figure = w.Create("figure");
    Box arm = MakeBox(w, "arm", {1, 0}, {1, 0.2f}, Kind::Kinematic, figure);
    Box crate = MakeBox(w, "crate", {1, 0.2f}, {0.3f, 0.3f}, Kind::Dynamic);  // resting on the arm
    Steps(w, 30);
    figure->SetLocalPosition({0.2f, 0});
    Steps(w, 1);
    ExpectNear(arm.rb->Position(), {1.2f, 0}, 1e-3f, "moved by its parent");
    Steps(w, 1);
    EXPECT_NEAR(arm.rb->Velocity().x, 0, 1e-4f);
    Steps(w, 20);
    ExpectNear(arm.rb->Position(), {1.2f, 0}, 1e-3f, "standing still");
    figure->SetLocalRotation(90);
    Steps(w, 1);
    ExpectNear(arm.rb->Position(), {0.2f, 1}, 1e-3f, "turned by its parent");
    EXPECT_NEAR(WrapAngle(arm.rb->Angle()), 90, 0.1f);
    (void)crate;
}

// The convention as the fighters use it: the hinge sits on the limb and connects its parent, and
// the limits are the parent's turn relative to the limb. A knee of [0, 90] facing right folds the
// shin backwards only; turned round, [-90, 0] folds it backwards too, which is +x on screen.
TEST(PhysicsHinge, AKneeOnTheShinFoldsBackwardsOnly) {
    struct Case { bool mirrored; float pull, lo, hi, expect; };
    const Case cases[] = {
        {false, -10, 0, 90, -90}, {false, 10, 0, 90, 0},  // facing right: back is -x
        {true, 10, -90, 0, 90},   {true, -10, -90, 0, 0},  // facing left: back is +x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mirrored ? "facing left, " : "facing right, ") << "pulled " << c.pull);
        World w;
        w.GetPhysics().SetGravity({c.pull, 0});
        Object* root = w.Create("figure");
        if (c.mirrored) root->SetLocalScale({-1, 1});
        Box thigh = MakeBox(w, "thigh", {0, 0}, {0.2f, 1}, Kind::Kinematic, root);
        Box shin = MakeBox(w, "shin", {0, -1}, {0.2f, 1}, Kind::Dynamic, thigh.obj);
        shin.col->SetOffset({0, -0.5f});
        shin.rb->SetAngularDamping(8);
        auto* knee = shin.obj->Add<HingeJoint>();
        knee->SetLimits(c.lo, c.hi);
        knee->Connect(thigh.rb);
        Steps(w, 600);
        EXPECT_NEAR(WrapAngle(shin.obj->VisualAngle()), c.expect, 3.0f);
        EXPECT_NEAR(knee->JointAngle(), -c.expect, 3.0f);  // the parent turned against the shin
    }
}

// The spawner builds a figure facing right and turns it round afterwards; when it goes limp its
// limbs must stay hinged where they are drawn, at their drawn angles.
TEST(PhysicsHinge, FigureMirroredAfterBuildingGoesLimpAsDrawn) {
    struct Case { const char* name; bool mirrorBefore, mirrorAfter; };
    const Case cases[] = {
        {"mirrored after building", false, true},
        {"mirrored before building", true, true},
        {"mirrored and turned back", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.GetPhysics().SetGravity({0, 0});
        Object* root = w.Create("figure");
        root->SetPosition({2, 5});
        if (c.mirrorBefore) root->SetLocalScale({-1, 1});
        Box chest = MakeBox(w, "chest", {0, 0}, {0.5f, 1}, Kind::Kinematic, root);
        Box arm = MakeBox(w, "arm", {0.4f, 0.3f}, {0.15f, 0.6f}, Kind::Kinematic, chest.obj);
        arm.obj->SetLocalRotation(20);  // a bent rest pose: the hinge's zero
        arm.col->SetOffset({0, -0.3f});
        auto* shoulder = arm.obj->Add<HingeJoint>();
        shoulder->Connect(chest.rb);
        shoulder->SetLimits(-10, 10);
        Steps(w, 2);
        root->SetLocalScale({c.mirrorAfter ? -1.0f : 1.0f, 1});
        Steps(w, 2);
        EXPECT_NEAR(shoulder->JointAngle(), 0, 1e-2f);
        const Vec2 armAt = arm.obj->Position();
        const float armDeg = arm.obj->VisualAngle();
        chest.rb->SetKinematic(false);
        arm.rb->SetKinematic(false);
        Steps(w, 10);
        ExpectNear(arm.obj->Position(), armAt, 0.01f, "arm position");
        EXPECT_NEAR(WrapAngle(arm.obj->VisualAngle() - armDeg), 0, 0.5f);
        EXPECT_NEAR(shoulder->JointAngle(), 0, 0.5f);
        // And it is a real hinge: a push on the arm's end turns it, but no further than allowed.
        arm.rb->AddImpulseAt({c.mirrorAfter ? -1.0f : 1.0f, 0}, arm.obj->TransformPoint({0, -0.6f}));
        Steps(w, 30);
        EXPECT_LE(std::fabs(shoulder->JointAngle()), 12.5f);
        EXPECT_GT(std::fabs(shoulder->JointAngle()), 5.0f);
        ExpectNear(arm.obj->Position(), chest.obj->TransformPoint({0.4f, 0.3f}), 0.02f, "still on the shoulder");
    }
}

TEST(PhysicsHinge, BreakingLetsGoForGood) {
    World w;
    Box a = MakeBox(w, "body", {0, 0}, {1, 1}, Kind::Kinematic);
    Box head = MakeBox(w, "head", {0, 1}, {0.5f, 0.5f}, Kind::Dynamic);
    auto* neck = head.obj->Add<HingeJoint>();
    neck->SetAnchor({0, -0.5f});
    neck->SetLimits(-10, 10);
    neck->Connect(a.rb);
    Steps(w, 30);
    EXPECT_GT(head.rb->Position().y, 0.9f);  // held up by the neck
    neck->Break();
    EXPECT_TRUE(neck->Broken());
    EXPECT_EQ(neck->JointAngle(), 0.0f);
    neck->SetLimits(-5, 5);
    neck->Connect(a.rb);  // does not come back
    head.rb->AddImpulse({1.5f, 0});  // knocked off the shoulders
    Steps(w, 60);
    EXPECT_LT(head.rb->Position().y, -1.0f);
    EXPECT_LT(head.obj->Position().y, -1.0f);
}

// Destroying either body takes the joint with it inside Box2D; nothing may dangle afterwards.
TEST(PhysicsHinge, SurvivesEitherBodyBeingDestroyed) {
    for (bool destroyConnected : {true, false}) {
        SCOPED_TRACE(destroyConnected ? "connected body destroyed" : "joint's own body removed");
        World w;
        Box a = MakeBox(w, "upper", {0, 0}, {1, 1}, Kind::Kinematic);
        Box b = MakeBox(w, "lower", {0, -1.2f}, {0.5f, 1}, Kind::Dynamic);
        auto* joint = b.obj->Add<HingeJoint>();
        joint->SetAnchor({0, 0.6f});
        joint->SetLimits(-45, 45);
        joint->Connect(a.rb);
        Steps(w, 10);
        if (destroyConnected) {
            a.obj->Destroy();
        } else {
            b.obj->RemoveComponent(b.rb);
        }
        Steps(w, 30);
        EXPECT_EQ(joint->JointAngle(), 0.0f);
        joint->SetLimits(-10, 10);
        joint->SetAnchor({0, 0.5f});
        joint->Break();
        if (destroyConnected) {
            EXPECT_LT(b.rb->Position().y, -2.0f);  // falls free
        }
        b.obj->Destroy();
        Steps(w, 2);
    }
}

// --- Contacts -------------------------------------------------------------------------------

TEST(PhysicsContacts, TriggerContactReachesBothSidesExactlyOnce) {
    World w;
    Box target = MakeBox(w, "target", {0, 0}, {1, 1}, Kind::Kinematic);
    auto* targetLog = target.obj->Add<ContactLog>();
    auto* muted = target.obj->Add<ContactLog>();
    muted->SetEnabled(false);
    Box dart = MakeDart(w, "dart", {-3, 0.2f}, {10, 0});
    auto* dartLog = dart.obj->Add<ContactLog>();
    // Long enough to fly in, through and out again.
    Steps(w, 60);
    ASSERT_EQ(targetLog->seen.size(), 1u);
    ASSERT_EQ(dartLog->seen.size(), 1u);
    EXPECT_TRUE(muted->seen.empty());
    const Contact& t = targetLog->seen[0];
    EXPECT_EQ(t.self.get(), target.col);
    EXPECT_EQ(t.other.get(), dart.col);
    EXPECT_EQ(t.otherObject.get(), dart.obj);
    EXPECT_TRUE(t.trigger);
    EXPECT_NEAR(t.point.x, -0.5f, 0.4f);  // about where the dart went in
    EXPECT_NEAR(t.point.y, 0.2f, 0.1f);
    const Contact& d = dartLog->seen[0];
    EXPECT_EQ(d.self.get(), dart.col);
    EXPECT_EQ(d.other.get(), target.col);
    EXPECT_EQ(d.otherObject.get(), target.obj);
}

TEST(PhysicsContacts, SolidContactIsReportedOnceWithItsPoint) {
    World w;
    Box ground = MakeBox(w, "ground", {0, -0.5f}, {20, 1}, Kind::Static);
    ground.obj->tag = "Ground";
    auto* groundLog = ground.obj->Add<ContactLog>();
    Box crate = MakeBox(w, "crate", {2, 2}, {1, 1}, Kind::Dynamic);
    auto* crateLog = crate.obj->Add<ContactLog>();
    Steps(w, 120);  // falls, lands, rests
    ASSERT_EQ(groundLog->seen.size(), 1u);
    ASSERT_EQ(crateLog->seen.size(), 1u);
    const Contact& c = crateLog->seen[0];
    EXPECT_FALSE(c.trigger);
    EXPECT_EQ(c.other->Tag(), "Ground");
    EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
    EXPECT_NEAR(c.point.x, 2.0f, 0.6f);
    EXPECT_NEAR(crate.obj->Position().y, 0.5f, 0.03f);
}

// A collider on a child without a body of its own reports to the child and to the body's object.
TEST(PhysicsContacts, ChildColliderReportsToItsBodyObjectToo) {
    World w;
    Object* torso = w.Create("torso");
    torso->Add<RigidBody>()->SetKinematic(true);
    auto* torsoLog = torso->Add<ContactLog>();
    Box head = MakeBox(w, "head", {0, 2}, {1, 1}, Kind::None, torso);
    head.col = head.obj->Add<Collider>();
    auto* headLog = head.obj->Add<ContactLog>();
    EXPECT_EQ(head.col->AttachedBody(), torso->Get<RigidBody>());
    Box dart = MakeDart(w, "dart", {-3, 2}, {10, 0});
    Steps(w, 60);
    ASSERT_EQ(headLog->seen.size(), 1u);
    ASSERT_EQ(torsoLog->seen.size(), 1u);
    EXPECT_EQ(torsoLog->seen[0].self.get(), head.col);
    EXPECT_EQ(torsoLog->seen[0].otherObject.get(), dart.obj);
}

// A posed figure going limp while an arrow sits in it must not be hit a second time by the
// same arrow when Box2D re-finds the overlap.
TEST(PhysicsContacts, SwitchingToDynamicDoesNotRepeatAContact) {
    World w;
    w.GetPhysics().SetGravity({0, 0});
    Box part = MakeBox(w, "part", {0, 0}, {1, 1}, Kind::Kinematic);
    auto* partLog = part.obj->Add<ContactLog>();
    MakeDart(w, "dart", {0, 0.1f}, {0, 0});
    Steps(w, 5);
    ASSERT_EQ(partLog->seen.size(), 1u);
    part.rb->SetKinematic(false);
    Steps(w, 10);
    EXPECT_EQ(partLog->seen.size(), 1u);
    part.rb->SetKinematic(true);
    Steps(w, 10);
    EXPECT_EQ(partLog->seen.size(), 1u);
    // Switching a collider off and on again is a new touch.
    part.col->SetEnabled(false);
    Steps(w, 2);
    part.col->SetEnabled(true);
    Steps(w, 2);
    EXPECT_EQ(partLog->seen.size(), 2u);
}

TEST(PhysicsContacts, SwitchedOffCollidersDoNotTouch) {
    struct Case { const char* name; std::function<void(Box&)> off; std::function<void(Box&)> on; };
    const Case cases[] = {
        {"collider disabled", [](Box& b) { b.col->SetEnabled(false); }, [](Box& b) { b.col->SetEnabled(true); }},
        {"object inactive", [](Box& b) { b.obj->SetActive(false); }, [](Box& b) { b.obj->SetActive(true); }},
        {"parent inactive", [](Box& b) { b.obj->Parent()->SetActive(false); }, [](Box& b) { b.obj->Parent()->SetActive(true); }},
        {"body disabled", [](Box& b) { b.rb->SetEnabled(false); }, [](Box& b) { b.rb->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.GetPhysics().SetGravity({0, 0});
        Object* holder = w.Create("holder");
        Box target = MakeBox(w, "target", {0, 0}, {1, 1}, Kind::Kinematic, holder);
        auto* log = target.obj->Add<ContactLog>();
        c.off(target);
        EXPECT_FALSE(target.col->OverlapsPoint({0, 0}));
        MakeDart(w, "dart", {0, 0}, {0, 0});
        Steps(w, 5);
        EXPECT_TRUE(log->seen.empty());
        c.on(target);
        Steps(w, 5);
        EXPECT_EQ(log->seen.size(), 1u);
        EXPECT_TRUE(target.col->OverlapsPoint({0.4f, -0.4f}));
    }
}

TEST(PhysicsContacts, LayerMatrixFiltersPairsAndFollowsLayerChanges) {
    World w;
    Physics& ph = w.GetPhysics();
    ph.SetGravity({0, 0});
    ph.SetLayerCollision(1, 2, false);
    EXPECT_FALSE(ph.LayersCollide(2, 1));
    EXPECT_TRUE(ph.LayersCollide(1, 1));
    EXPECT_TRUE(ph.LayersCollide(2, 3));
    Box target = MakeBox(w, "target", {0, 0}, {1, 1}, Kind::Kinematic);
    target.obj->layer = 2;
    auto* log = target.obj->Add<ContactLog>();
    Box dart = MakeDart(w, "dart", {0, 0}, {0, 0});
    dart.obj->layer = 1;
    Steps(w, 5);
    EXPECT_TRUE(log->seen.empty());
    dart.obj->layer = 3;  // as a figure moved to a display layer at run time
    Steps(w, 5);
    EXPECT_EQ(log->seen.size(), 1u);
    // Switching the pair on again through the matrix also takes effect on live fixtures.
    Box second = MakeDart(w, "second", {0.2f, 0}, {0, 0});
    second.obj->layer = 1;
    Steps(w, 3);
    EXPECT_EQ(log->seen.size(), 1u);
    ph.SetLayerCollision(2, 1, true);
    Steps(w, 3);
    EXPECT_EQ(log->seen.size(), 2u);
}

// Handlers may destroy the objects of the pair, at the end of the frame or at once; later
// calls and later pairs about them are dropped.
TEST(PhysicsContacts, HandlerDestroyingBothObjectsIsSafe) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "destroyed at once" : "destroyed at end of frame");
        World w;
        w.GetPhysics().SetGravity({0, 0});
        int calls = 0;
        auto killBoth = [&w, &calls, immediate](const Contact& c) {
            ++calls;
            Object* self = &c.self->GetObject();
            Object* other = c.otherObject.get();
            if (immediate) {
                w.DestroyImmediate(other);
                w.DestroyImmediate(self);
            } else {
                other->Destroy();
                self->Destroy();
            }
        };
        Box t1 = MakeBox(w, "t1", {0, 0}, {1, 1}, Kind::Kinematic);
        Box t2 = MakeBox(w, "t2", {0.6f, 0}, {1, 1}, Kind::Kinematic);
        Box dart = MakeDart(w, "dart", {0.3f, 0}, {0, 0});  // inside both at once
        Handle<Object> h1(t1.obj), h2(t2.obj), hd(dart.obj);
        for (Object* o : {t1.obj, t2.obj, dart.obj}) {
            o->Add<ContactLog>()->then = killBoth;
            o->Add<ContactLog>()->then = [&calls](const Contact&) { ++calls; };
        }
        Steps(w, 3);
        // The first handler ends the dart and one target: the second pair has lost its dart.
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(hd);
        EXPECT_TRUE(!h1 || !h2);
        EXPECT_TRUE(h1 || h2);
    }
}

// --- Poses ----------------------------------------------------------------------------------

// A posed part under a mirrored, moving, turning parent keeps its box where the sprite is.
TEST(PhysicsPose, KinematicBoxFollowsMirroredTransform) {
    World w;
    Object* root = w.Create("figure");
    root->SetPosition({10, 2});
    root->SetLocalScale({-1, 1});
    Object* part = w.Create("forearm", root);
    part->SetLocalPosition({2, 1});
    part->SetLocalRotation(30);
    auto* rb = part->Add<RigidBody>();
    rb->SetKinematic(true);
    const Vec2 size{2, 1}, offset{1, 0.5f};
    auto* col = part->Add<Collider>();
    col->SetSize(size);
    col->SetOffset(offset);

    struct Pose { Vec2 pos; float rot; Vec2 scale; };
    const Pose poses[] = {
        {{10, 2}, 0, {-1, 1}},    // as built
        {{10.2f, 2.1f}, 5, {-1, 1}},  // small moves are followed by velocity
        {{14, 0}, 40, {-1, 1}},   // a jump is a teleport
        {{14, 0}, 40, {1, 1}},    // turned to face the other way
        {{14, 0}, 40, {-1.5f, 1.5f}},
    };
    for (const Pose& p : poses) {
        SCOPED_TRACE(testing::Message() << "root at (" << p.pos.x << ", " << p.pos.y << ") rot " << p.rot << " scale " << p.scale.x);
        root->SetPosition(p.pos);
        root->SetLocalRotation(p.rot);
        root->SetLocalScale(p.scale);
        w.Step(kStep);
        ExpectNear(rb->Position(), part->Position(), 1e-3f, "body position");
        EXPECT_NEAR(WrapAngle(rb->Angle() - part->VisualAngle()), 0, 1e-2f);
        ExpectSameCorners(col->WorldCorners(), TransformCorners(*part, size, offset), 0.03f);
        // Inside near the far end of the offset box; the mirror image of that point is outside.
        EXPECT_TRUE(col->OverlapsPoint(part->TransformPoint({1.8f, 0.8f})));
        EXPECT_FALSE(col->OverlapsPoint(part->TransformPoint({-1.8f, 0.8f})));
    }
}

// An arrow reaches a mirrored figure's box where the figure is drawn, not where it would be
// unmirrored.
TEST(PhysicsPose, DartHitsMirroredBoxWhereItIsDrawn) {
    for (bool atDrawnSide : {true, false}) {
        SCOPED_TRACE(atDrawnSide ? "shot where the arm is drawn" : "shot where it would be unmirrored");
        World w;
        w.GetPhysics().SetGravity({0, 0});
        Object* root = w.Create("figure");
        root->SetLocalScale({-1, 1});
        Object* arm = w.Create("arm", root);
        arm->SetLocalRotation(30);
        arm->Add<RigidBody>()->SetKinematic(true);
        auto* col = arm->Add<Collider>();
        col->SetSize({1.5f, 0.3f});
        col->SetOffset({0.75f, 0});
        auto* log = arm->Add<ContactLog>();
        const Vec2 end = arm->TransformPoint({1.2f, 0});
        ASSERT_LT(end.x, -1.0f);  // the mirrored arm reaches to the left
        const float x = atDrawnSide ? end.x : -end.x;
        MakeDart(w, "dart", {x, 3}, {0, -12});
        Steps(w, 40);
        EXPECT_EQ(log->seen.size(), atDrawnSide ? 1u : 0u);
    }
}

// Dynamic bodies write their pose back, parents before children, whatever order they were
// made in, under a turned, mirrored root.
TEST(PhysicsPose, NestedDynamicBodiesDriveTheirTransforms) {
    World w;
    w.GetPhysics().SetGravity({0, 0});
    Object* root = w.Create("figure");
    root->SetPosition({0, 5});
    root->SetLocalRotation(15);
    root->SetLocalScale({-1, 1});
    Object* hips = w.Create("hips", root);
    Object* leg = w.Create("leg", hips);
    leg->SetLocalPosition({0.5f, -1});
    leg->SetLocalRotation(10);
    Object* foot = w.Create("foot", leg);
    foot->SetLocalPosition({0, -1});
    struct Part { Object* obj; Vec2 v; float spin; RigidBody* rb = nullptr; Vec2 p0{}; float a0 = 0; };
    Part parts[] = {{foot, {-1, 1}, 90}, {leg, {0, 2}, -45}, {hips, {1, 0}, 30}};  // children first
    for (Part& p : parts) {
        p.p0 = p.obj->Position();
        p.a0 = p.obj->VisualAngle();
        p.rb = p.obj->Add<RigidBody>();
        p.rb->SetVelocity(p.v);
        p.rb->SetAngularVelocity(p.spin);
    }
    Steps(w, 30);
    const float t = 30 * kStep;
    for (const Part& p : parts) {
        SCOPED_TRACE(p.obj->name);
        ExpectNear(p.rb->Position(), p.p0 + p.v * t, 1e-3f, "body");
        ExpectNear(p.obj->Position(), p.p0 + p.v * t, 1e-3f, "transform");
        EXPECT_NEAR(WrapAngle(p.obj->VisualAngle() - (p.a0 + p.spin * t)), 0, 1e-2f);
        EXPECT_NEAR(p.obj->LossyScale().x, -1, 1e-5f);  // still mirrored
    }
}

// A body asleep under another body keeps its world pose when the one above it is knocked away.
TEST(PhysicsPose, SleepingChildStaysPutWhenItsParentMoves) {
    World w;
    MakeBox(w, "ground", {0, -0.5f}, {40, 1}, Kind::Static);
    Box parent = MakeBox(w, "parent", {0, 0.5f}, {1, 1}, Kind::Dynamic);
    Box child = MakeBox(w, "child", {3, 0}, {1, 1}, Kind::Dynamic, parent.obj);  // beside it, not joined
    Steps(w, 180);
    ASSERT_FALSE(child.rb->IsAwake());
    ASSERT_FALSE(parent.rb->IsAwake());
    const Vec2 childAt = child.obj->Position();
    parent.rb->AddImpulse({-6, 3});
    Steps(w, 20);
    EXPECT_LT(parent.obj->Position().x, -0.5f);
    EXPECT_FALSE(child.rb->IsAwake());
    ExpectNear(child.obj->Position(), childAt, 1e-3f, "child");
    ExpectNear(child.rb->Position(), childAt, 1e-3f, "child body");
}

TEST(PhysicsPose, GoingLimpKeepsTheDrawnPoseAtRest) {
    World w;
    w.GetPhysics().SetGravity({0, 0});
    Box part = MakeBox(w, "part", {0, 0}, {1, 1}, Kind::Kinematic);
    for (int i = 1; i <= 10; ++i) {
        part.obj->SetPosition({0.1f * i, 0});
        part.obj->SetRotation(2.0f * i);
        w.Step(kStep);
    }
    ExpectNear(part.rb->Velocity(), {0.1f / kStep, 0}, 1e-2f, "follow velocity");
    EXPECT_NEAR(part.rb->AngularVelocity(), 2.0f / kStep, 0.1f);
    // Moved again since the last step, then let go: it starts from the new pose at rest.
    part.obj->SetPosition({1.3f, 0.2f});
    part.obj->SetRotation(25);
    part.rb->SetKinematic(false);
    ExpectNear(part.rb->Position(), {1.3f, 0.2f}, 1e-5f, "pose");
    EXPECT_NEAR(part.rb->Angle(), 25, 1e-3f);
    ExpectNear(part.rb->Velocity(), {0, 0}, 1e-6f, "velocity");
    EXPECT_EQ(part.rb->AngularVelocity(), 0.0f);
    Steps(w, 10);
    ExpectNear(part.obj->Position(), {1.3f, 0.2f}, 1e-4f, "at rest");
}

// A posed platform carries what rests on it; one that carries nothing is just placed, and both
// report how fast they follow their transforms.
TEST(PhysicsPose, MovingPlatformCarriesWhatRestsOnIt) {
    World w;
    Box platform = MakeBox(w, "platform", {0, 0}, {6, 0.5f}, Kind::Kinematic);
    Box empty = MakeBox(w, "empty", {0, 10}, {6, 0.5f}, Kind::Kinematic);
    Box crate = MakeBox(w, "crate", {0, 0.75f}, {1, 1}, Kind::Dynamic);
    crate.col->SetFriction(1);
    Steps(w, 30);  // settle
    const float crateX = crate.obj->Position().x;
    for (int i = 1; i <= 60; ++i) {
        platform.obj->SetPosition({0.03f * i, 0});
        empty.obj->SetPosition({0.03f * i, 10});
        w.Step(kStep);
        ExpectNear(platform.rb->Position(), platform.obj->Position(), 1e-4f, "platform");
        ExpectNear(empty.rb->Position(), empty.obj->Position(), 1e-4f, "empty");
    }
    // It slips while the platform sets off, then rides along at the platform's speed.
    EXPECT_GT(crate.obj->Position().x - crateX, 1.4f);
    EXPECT_LT(crate.obj->Position().x - crateX, 1.85f);
    EXPECT_NEAR(crate.rb->Velocity().x, 0.03f / kStep, 0.05f);
    EXPECT_NEAR(crate.obj->Position().y, 0.75f, 0.05f);
    ExpectNear(platform.rb->Velocity(), {0.03f / kStep, 0}, 1e-2f, "platform velocity");
    ExpectNear(empty.rb->Velocity(), {0.03f / kStep, 0}, 1e-2f, "empty velocity");
}

TEST(PhysicsPose, CodeMovingADynamicBodyTeleportsIt) {
    World w;
    w.GetPhysics().SetGravity({0, 0});
    Box b = MakeBox(w, "b", {0, 0}, {1, 1}, Kind::Dynamic);
    b.rb->SetVelocity({3, 0});
    Steps(w, 10);
    b.obj->SetPosition({5, 5});
    w.Step(kStep);
    ExpectNear(b.obj->Position(), {5 + 3 * kStep, 5}, 1e-4f, "moved");
    ExpectNear(b.rb->Velocity(), {3, 0}, 1e-4f, "velocity kept");
    b.rb->MovePose({-2, 1}, 90);
    ExpectNear(b.obj->Position(), {-2, 1}, 1e-5f, "MovePose transform");
    EXPECT_NEAR(b.obj->VisualAngle(), 90, 1e-3f);
    w.Step(kStep);
    ExpectNear(b.rb->Position(), {-2 + 3 * kStep, 1}, 1e-4f, "MovePose body");
}

// --- Attachment -----------------------------------------------------------------------------

TEST(PhysicsAttach, CollidersFindTheNearestBodyAsBodiesComeAndGo) {
    World w;
    w.GetPhysics().SetGravity({0, 0});
    Object* arm = w.Create("arm");
    Object* hand = w.Create("hand", arm);
    hand->SetLocalPosition({1, 0});
    auto* col = hand->Add<Collider>();
    EXPECT_EQ(col->AttachedBody(), nullptr);  // a static body of its own
    EXPECT_TRUE(col->IsLive());
    auto* armBody = arm->Add<RigidBody>();
    EXPECT_EQ(col->AttachedBody(), armBody);
    auto* handBody = hand->Add<RigidBody>();
    EXPECT_EQ(col->AttachedBody(), handBody);
    handBody->SetVelocity({1, 0});
    Steps(w, 10);
    hand->RemoveComponent(handBody);
    Steps(w, 2);
    EXPECT_EQ(col->AttachedBody(), armBody);
    EXPECT_TRUE(col->IsLive());
    arm->RemoveComponent(armBody);
    Steps(w, 2);
    EXPECT_EQ(col->AttachedBody(), nullptr);
    ASSERT_TRUE(col->IsLive());
    // Its own static body follows the transform.
    arm->SetPosition({4, 4});
    w.Step(kStep);
    ExpectSameCorners(col->WorldCorners(), TransformCorners(*hand, {1, 1}, {0, 0}), 1e-3f);
}

// A box on a child without a body goes with the child when it is moved to another body.
TEST(PhysicsAttach, ReparentedBoxMovesToItsNewBody) {
    World w;
    w.GetPhysics().SetGravity({0, 0});
    Box left = MakeBox(w, "left", {-5, 0}, {1, 1}, Kind::Dynamic);
    Box right = MakeBox(w, "right", {5, 0}, {1, 1}, Kind::Dynamic);
    Object* patch = w.Create("patch", left.obj);
    patch->SetLocalPosition({0, 2});
    auto* col = patch->Add<Collider>();
    col->SetSize({0.5f, 0.5f});
    EXPECT_EQ(col->AttachedBody(), left.rb);
    patch->SetParent(right.obj, false);  // now at (5, 2)
    w.Step(kStep);
    EXPECT_EQ(col->AttachedBody(), right.rb);
    right.rb->SetVelocity({0, 3});
    Steps(w, 10);
    ExpectSameCorners(col->WorldCorners(), TransformCorners(*patch, {0.5f, 0.5f}, {0, 0}), 1e-3f);
    EXPECT_NEAR(patch->Position().y, 2 + 3 * 10 * kStep, 1e-3f);
    EXPECT_TRUE(col->OverlapsPoint(patch->Position()));
}

TEST(PhysicsAttach, MassAndDensityShapeTheResponseToAnImpulse) {
    World w;
    w.GetPhysics().SetGravity({0, 0});
    Box light = MakeBox(w, "light", {0, 0}, {1, 1}, Kind::Dynamic);
    Box heavy = MakeBox(w, "heavy", {0, 5}, {1, 1}, Kind::Dynamic);
    heavy.rb->SetMass(4);
    Box dense = MakeBox(w, "dense", {0, 10}, {1, 1}, Kind::Dynamic);
    dense.col->SetDensity(2);
    for (Box* b : {&light, &heavy, &dense}) b->rb->AddImpulse({4, 0});
    EXPECT_NEAR(light.rb->Velocity().x, 4, 1e-4f);  // 1 x 1 at density 1: 1 kg
    EXPECT_NEAR(heavy.rb->Velocity().x, 1, 1e-4f);
    EXPECT_NEAR(dense.rb->Velocity().x, 2, 1e-4f);
    // A set mass survives the collider being switched off and on.
    heavy.col->SetEnabled(false);
    heavy.col->SetEnabled(true);
    heavy.rb->SetVelocity({0, 0});
    heavy.rb->AddImpulse({4, 0});
    EXPECT_NEAR(heavy.rb->Velocity().x, 1, 1e-4f);
}

// --- Lifetime soak ----------------------------------------------------------------------------

// Bodies, boxes and hinges made, switched, re-parented and destroyed at random (also from inside
// contact handlers, at once or at the end of the frame): nothing may dangle, and a box that is
// switched off never touches anything.
TEST(PhysicsSoak, RandomLifetimesLeaveNothingDangling) {
  for (uint32_t start : {2024u, 7u, 99u, 12345u, 31337u, 4242u}) {
    SCOPED_TRACE(testing::Message() << "seed " << start);
    World w;
    uint32_t seed = start;
    auto roll = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    std::vector<Handle<Object>> objects;
    auto pick = [&]() -> Object* {
        std::erase_if(objects, [](const Handle<Object>& h) { return !h; });
        return objects.empty() ? nullptr : objects[roll(static_cast<int>(objects.size()))].get();
    };
    MakeBox(w, "ground", {0, -1}, {40, 1}, Kind::Static);
    int contacts = 0;
    for (int step = 0; step < 600; ++step) {
        for (int op = 0; op < 3; ++op) {
            Object* o = pick();
            switch (roll(16)) {
                case 0:
                case 1:
                case 2:
                case 3:
                case 4: {
                    if (objects.size() >= 60) break;
                    Object* parent = roll(3) == 0 ? o : nullptr;
                    const Kind kinds[] = {Kind::None, Kind::Static, Kind::Kinematic, Kind::Dynamic, Kind::Dynamic};
                    Box b = MakeBox(w, "box", {static_cast<float>(roll(20) - 10), static_cast<float>(roll(8))},
                                    {0.2f + roll(10) * 0.1f, 0.2f + roll(10) * 0.1f}, kinds[roll(5)], parent);
                    if (b.col && roll(2)) b.col->SetTrigger(true);
                    if (roll(3) == 0) b.obj->SetLocalScale({-1, 1});
                    auto* log = b.obj->Add<ContactLog>();
                    const int mode = roll(6);
                    log->then = [&w, &contacts, mode](const Contact& c) {
                        // Destroying the other object may destroy this handler too (it may sit
                        // below it): read the captures first and touch nothing afterwards.
                        World& world = w;
                        const int m = mode;
                        ++contacts;
                        Object* other = c.otherObject.get();
                        if (!other || other->name == "ground") return;
                        if (m == 0) other->Destroy();
                        else if (m == 1) world.DestroyImmediate(other);
                        else if (m == 2 && c.other) c.other->SetEnabled(false);
                        else if (m == 3 && other->Get<RigidBody>()) other->Get<RigidBody>()->SetKinematic(true);
                    };
                    objects.emplace_back(b.obj);
                    break;
                }
                case 5:
                    if (o) o->Destroy();
                    break;
                case 6:
                    if (o) w.DestroyImmediate(o);
                    break;
                case 7:
                    if (o) o->SetActive(!o->ActiveSelf());
                    break;
                case 8:
                    if (o && o->Get<Collider>()) o->Get<Collider>()->SetEnabled(roll(2) == 0);
                    break;
                case 9:
                    if (o && o->Get<RigidBody>()) o->Get<RigidBody>()->SetKinematic(roll(2) == 0);
                    break;
                case 10:
                    if (Object* other = pick(); o && other) o->SetParent(roll(2) ? other : nullptr, true);
                    break;
                case 11: {
                    Object* other = pick();
                    auto* rb = other ? other->Get<RigidBody>() : nullptr;
                    if (o && rb) {
                        auto* j = o->Add<HingeJoint>();
                        j->SetLimits(-30, 30);
                        j->Connect(roll(4) ? rb : nullptr);
                    }
                    break;
                }
                case 12:
                    if (o && o->Get<HingeJoint>()) o->Get<HingeJoint>()->Break();
                    break;
                case 13:
                    if (o) {
                        if (auto* rb = o->Get<RigidBody>(); rb && roll(2)) o->RemoveComponent(rb);
                        else if (auto* c = o->Get<Collider>()) o->RemoveComponent(c);
                    }
                    break;
                case 14:
                    if (o) o->SetLocalScale({o->LocalScale().x * -1, 1});
                    break;
                case 15:
                    if (o && o->Get<RigidBody>()) o->Get<RigidBody>()->MovePose({static_cast<float>(roll(20) - 10), 3}, static_cast<float>(roll(360)));
                    break;
            }
        }
        w.Step(kStep);
        for (Collider* c : w.FindObjectsOfType<Collider>(true)) {
            ASSERT_TRUE(!c->IsLive() || c->IsActiveAndEnabled()) << "a switched-off box is still in the world";
            if (RigidBody* rb = c->AttachedBody()) {
                ASSERT_TRUE(&rb->GetObject() == &c->GetObject() || c->GetObject().IsChildOf(&rb->GetObject()));
            }
        }
        for (HingeJoint* j : w.FindObjectsOfType<HingeJoint>(true)) (void)j->JointAngle();
    }
    EXPECT_GT(contacts, 0);  // the soak did exercise delivery
  }
}

// --- A fresh physics world -----------------------------------------------------------------

TEST(PhysicsWorld, RenewsOnlyWithNoBodyLeftAndKeepsItsSettings) {
    World w;
    w.GetPhysics().SetGravity({0, -4});
    Box first = MakeBox(w, "first", {0, 0}, {1, 1}, Kind::Dynamic);
    EXPECT_FALSE(w.GetPhysics().Renew());  // a body still in the world
    Steps(w, 30);
    w.DestroyImmediate(first.obj);
    ASSERT_TRUE(w.GetPhysics().Renew());
    EXPECT_FLOAT_EQ(w.GetPhysics().Gravity().y, -4.0f);
    // A body of the new world falls under the kept gravity: v = g t after half a second.
    Box second = MakeBox(w, "second", {0, 0}, {1, 1}, Kind::Dynamic);
    Steps(w, 30);
    EXPECT_NEAR(second.rb->Velocity().y, -4.0f * 30 * kStep, 0.05f);
}
