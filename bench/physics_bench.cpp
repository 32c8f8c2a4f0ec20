// One physics step of a battle at its busiest: 20 fighters of 11 boxes joined by 10 hinges each,
// and 300 arrows in flight (dynamic triggers, bullets, 2.5 times gravity).
//
// The arrows turn to face their velocity before every step, as the arrow behaviour does.
//
//   Posed:   the fighters alive, kinematic, swaying every step (their boxes follow transforms).
//   Ragdoll: the fighters dead and dynamic, collapsing onto the ground, stood up again every
//            `resetEvery` steps so the measurement is not of sleeping bodies.
//
// The *AgainstBox2D benchmarks step the engine and a raw Box2D copy of the same world (its
// floor) turn about, step by step, and report both times, their ratio and Box2D's counters of
// bodies, joints and contacts in each world.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/box2d_twin.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

using namespace nk;

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kArrowLayer = 8;
constexpr int kBodyLayer = 9;
constexpr int kFighters = 20;

struct PartSpec {
    const char* name;
    int parent;  // index in the table, -1 for the figure root
    Vec2 local;
    Vec2 size;
    Vec2 offset;
    float lo, hi;
};

// Joints sit at each part's origin; limbs hang from it. Limits are in the hinge's convention
// (the parent's turn relative to the part, counter-clockwise on screen) for a figure facing
// right: elbows fold the forearm forwards, hips swing the leg forwards far and backwards a
// little, knees fold the shin backwards. A mirrored figure gets them negated and swapped.
const PartSpec kParts[] = {
    {"hips", -1, {0, 1.9f}, {0.5f, 0.4f}, {0, 0}, 0, 0},
    {"chest", 0, {0, 0.25f}, {0.5f, 0.7f}, {0, 0.35f}, -20, 20},
    {"head", 1, {0, 0.75f}, {0.45f, 0.45f}, {0, 0.25f}, -30, 30},
    {"upperArmR", 1, {0.3f, 0.6f}, {0.15f, 0.5f}, {0, -0.25f}, -90, 90},
    {"foreArmR", 3, {0, -0.5f}, {0.13f, 0.45f}, {0, -0.22f}, -60, 0},
    {"upperArmL", 1, {-0.3f, 0.6f}, {0.15f, 0.5f}, {0, -0.25f}, -90, 90},
    {"foreArmL", 5, {0, -0.5f}, {0.13f, 0.45f}, {0, -0.22f}, -60, 0},
    {"thighR", 0, {0.15f, -0.15f}, {0.18f, 0.6f}, {0, -0.3f}, -90, 20},
    {"shinR", 7, {0, -0.6f}, {0.16f, 0.6f}, {0, -0.3f}, 0, 90},
    {"thighL", 0, {-0.15f, -0.15f}, {0.18f, 0.6f}, {0, -0.3f}, -90, 20},
    {"shinL", 9, {0, -0.6f}, {0.16f, 0.6f}, {0, -0.3f}, 0, 90},
};
constexpr int kPartCount = sizeof(kParts) / sizeof(kParts[0]);

struct Fighter {
    Object* root = nullptr;
    Object* parts[kPartCount] = {};
    RigidBody* bodies[kPartCount] = {};
    Vec2 restPos[kPartCount];
    float restDeg[kPartCount];
};

struct Battle {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::vector<Fighter> fighters;
    std::vector<RigidBody*> arrows;
    uint32_t seed = 12345;
    int contacts = 0;

    float Random(float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
};

class HitCounter : public Behaviour {
public:
    int* count = nullptr;
    void OnContactBegin(const Contact&) override { ++*count; }
};

void BuildFighter(Battle& b, Vec2 at, bool mirrored, bool posed, float damping) {
    World& w = *b.world;
    Fighter f;
    f.root = w.Create("fighter");
    f.root->SetPosition(at);
    if (mirrored) f.root->SetLocalScale({-1, 1});
    for (int i = 0; i < kPartCount; ++i) {
        const PartSpec& s = kParts[i];
        Object* o = w.Create(s.name, s.parent < 0 ? f.root : f.parts[s.parent]);
        o->SetLocalPosition(s.local);
        o->layer = kBodyLayer;
        f.parts[i] = o;
        f.bodies[i] = o->Add<RigidBody>();
        f.bodies[i]->SetKinematic(posed);
        f.bodies[i]->SetAngularDamping(damping);
        auto* c = o->Add<Collider>();
        c->SetSize(s.size);
        c->SetOffset(s.offset);
        if (s.parent >= 0) {
            auto* j = o->Add<HingeJoint>();
            j->SetLimits(mirrored ? -s.hi : s.lo, mirrored ? -s.lo : s.hi);
            j->Connect(f.bodies[s.parent]);
        }
        f.restPos[i] = o->Position();
        f.restDeg[i] = o->VisualAngle();
    }
    b.fighters.push_back(f);
}

void LaunchArrow(Battle& b, RigidBody* rb) {
    Vec2 p{b.Random(-25, 25), b.Random(2, 12)};
    Vec2 v{b.Random(-18, 18), b.Random(0, 12)};
    rb->MovePose(p, v.AngleDeg());
    rb->SetVelocity(v);
}

std::unique_ptr<Battle> BuildBattle(bool posed, int arrows, bool arrowsTouchArrows = false, float damping = 0) {
    auto b = std::make_unique<Battle>();
    World& w = *b->world;
    // As the game sets it up: arrows only care about bodies, the ground and shields, and body
    // parts do not push each other.
    w.GetPhysics().SetLayerCollision(kArrowLayer, kArrowLayer, arrowsTouchArrows);
    w.GetPhysics().SetLayerCollision(kBodyLayer, kBodyLayer, false);
    Object* ground = w.Create("ground");
    ground->tag = "Ground";
    ground->SetPosition({0, -0.5f});
    ground->Add<Collider>()->SetSize({80, 1});
    for (int i = 0; i < kFighters; ++i) BuildFighter(*b, {-24.0f + 2.5f * i, 0}, i >= kFighters / 2, posed, damping);
    for (int i = 0; i < arrows; ++i) {
        Object* a = w.Create("arrow");
        a->layer = kArrowLayer;
        auto* rb = a->Add<RigidBody>();
        rb->SetGravityScale(2.5f);
        rb->SetBullet(true);
        auto* c = a->Add<Collider>();
        c->SetSize({0.6f, 0.08f});
        c->SetTrigger(true);
        a->Add<HitCounter>()->count = &b->contacts;
        b->arrows.push_back(rb);
        LaunchArrow(*b, rb);
    }
    return b;
}

void RecycleArrows(Battle& b) {
    for (RigidBody* rb : b.arrows)
        if (rb->Position().y < -3 || std::fabs(rb->Position().x) > 30) LaunchArrow(b, rb);
}

// What the arrow behaviour does every physics step: turn to face its velocity.
void FaceVelocity(Battle& b) {
    for (RigidBody* rb : b.arrows) {
        Vec2 v = rb->Velocity();
        if (v.x != 0 || v.y != 0) rb->MovePose(rb->Position(), std::atan2(v.y, v.x) * kRad2Deg);
    }
}

void StandUp(Battle& b) {
    for (Fighter& f : b.fighters)
        for (int i = 0; i < kPartCount; ++i) {
            f.bodies[i]->MovePose(f.restPos[i], f.restDeg[i]);
            f.bodies[i]->SetVelocity({0, 0});
            f.bodies[i]->SetAngularVelocity(0);
        }
}

void Sway(Battle& b, float t) {
    for (size_t k = 0; k < b.fighters.size(); ++k) {
        Fighter& f = b.fighters[k];
        f.parts[1]->SetLocalRotation(6 * std::sin(2 * t + k));
        f.parts[3]->SetLocalRotation(-70 + 20 * std::sin(3 * t + k));
        f.parts[5]->SetLocalRotation(60 + 15 * std::sin(3 * t + k));
        f.parts[4]->SetLocalRotation(-30 + 10 * std::sin(4 * t + k));
    }
}

// Arguments: arrows in flight; whether arrows also touch each other (their layer collides with
// itself).
void BM_PhysicsStepPosed(benchmark::State& state) {
    auto b = BuildBattle(true, static_cast<int>(state.range(0)), state.range(1) != 0);
    Physics& ph = b->world->GetPhysics();
    float t = 0;
    int n = 0;
    for (auto _ : state) {
        t += kStep;
        Sway(*b, t);
        FaceVelocity(*b);
        ph.Step(kStep);
        ph.DeliverContacts();
        if (++n % 30 == 0) {
            state.PauseTiming();
            RecycleArrows(*b);
            state.ResumeTiming();
        }
    }
    state.counters["contacts/step"] = benchmark::Counter(static_cast<double>(b->contacts) / n);
}

// Arguments: arrows in flight; steps between standing the fallen figures up again.
void BM_PhysicsStepRagdoll(benchmark::State& state) {
    const int resetEvery = static_cast<int>(state.range(1));
    auto b = BuildBattle(false, static_cast<int>(state.range(0)));
    Physics& ph = b->world->GetPhysics();
    int n = 0;
    for (auto _ : state) {
        FaceVelocity(*b);
        ph.Step(kStep);
        ph.DeliverContacts();
        ++n;
        if (n % 30 == 0 || n % resetEvery == 0) {
            state.PauseTiming();
            RecycleArrows(*b);
            if (n % resetEvery == 0) StandUp(*b);
            state.ResumeTiming();
        }
    }
    state.counters["contacts/step"] = benchmark::Counter(static_cast<double>(b->contacts) / n);
}

// Twenty dead figures at rest and nothing else: the floor of a quiet battlefield. Without
// damping a hanging arm swings for ever, so the parts get some here.
void BM_PhysicsStepSettled(benchmark::State& state) {
    auto b = BuildBattle(false, 0, false, 2.0f);
    Physics& ph = b->world->GetPhysics();
    for (int i = 0; i < 600; ++i) ph.Step(kStep);
    int awake = 0;
    for (Fighter& f : b->fighters)
        for (RigidBody* rb : f.bodies) awake += rb->IsAwake();
    for (auto _ : state) {
        ph.Step(kStep);
        ph.DeliverContacts();
    }
    state.counters["awake bodies"] = awake;
}

// The whole fixed step as the world runs it, behaviours and routines included.
void BM_WorldStepPosed(benchmark::State& state) {
    auto b = BuildBattle(true, static_cast<int>(state.range(0)));
    float t = 0;
    int n = 0;
    for (auto _ : state) {
        t += kStep;
        Sway(*b, t);
        FaceVelocity(*b);
        b->world->Step(kStep);
        if (++n % 30 == 0) {
            state.PauseTiming();
            RecycleArrows(*b);
            state.ResumeTiming();
        }
    }
}

// --- against the floor: the same world in raw Box2D, stepped turn about with the engine ---

// What the twin does for the arrows that the engine's arrow behaviour does: face the flight
// by spinning within the step (no teleport), and fly again from the same random places.
struct TwinBattle {
    twin::Box2DTwin t;
    std::vector<b2Body*> arrows;
    std::vector<b2Body*> parts;
    std::vector<b2Transform> rest;
    uint32_t seed = 12345;
    explicit TwinBattle(Battle& b) : t(b.world->GetPhysics()) {
        for (RigidBody* rb : b.arrows) arrows.push_back(t.Of(rb));
        for (Fighter& f : b.fighters)
            for (RigidBody* rb : f.bodies) {
                parts.push_back(t.Of(rb));
                rest.push_back(parts.back()->GetTransform());
            }
        // The engine launched its arrows from this seed before the copy: draw the same numbers.
        for (size_t i = 0; i < arrows.size(); ++i) Launch(nullptr);
    }
    float Random(float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
    void Launch(b2Body* a) {
        b2Vec2 p{Random(-25, 25), Random(2, 12)};
        b2Vec2 v{Random(-18, 18), Random(0, 12)};
        if (!a) return;
        a->SetTransform(p, std::atan2(v.y, v.x));
        a->SetLinearVelocity(v);
        a->SetAwake(true);
    }
    void Face() {
        for (b2Body* a : arrows) {
            b2Vec2 v = a->GetLinearVelocity();
            if (v.x == 0 && v.y == 0) continue;
            float da = std::remainder(std::atan2(v.y, v.x) - a->GetAngle(), 2 * b2_pi);
            a->SetAngularVelocity(da / kStep);
        }
    }
    void Recycle() {
        for (b2Body* a : arrows)
            if (a->GetPosition().y < -3 || std::fabs(a->GetPosition().x) > 30) Launch(a);
    }
    void StandUp() {
        for (size_t i = 0; i < parts.size(); ++i) {
            parts[i]->SetTransform(rest[i].p, rest[i].q.GetAngle());
            parts[i]->SetLinearVelocity({0, 0});
            parts[i]->SetAngularVelocity(0);
            parts[i]->SetAwake(true);
        }
    }
};

void Report(benchmark::State& state, double engine, double floor, long steps, twin::Counts& ec, twin::Counts& tc) {
    state.counters["engine_us"] = engine * 1e6 / static_cast<double>(steps);
    state.counters["box2d_us"] = floor * 1e6 / static_cast<double>(steps);
    state.counters["ratio"] = floor > 0 ? engine / floor : 0;
    state.counters["bodies"] = ec.Per(ec.bodies);
    state.counters["bodies_b2"] = tc.Per(tc.bodies);
    state.counters["awake"] = ec.Per(ec.awake);
    state.counters["awake_b2"] = tc.Per(tc.awake);
    state.counters["joints"] = ec.Per(ec.joints);
    state.counters["joints_b2"] = tc.Per(tc.joints);
    state.counters["contacts"] = ec.Per(ec.contacts);
    state.counters["contacts_b2"] = tc.Per(tc.contacts);
}

// Arguments: arrows in flight; steps between standing the fallen figures up again.
void BM_RagdollAgainstBox2D(benchmark::State& state) {
    const int resetEvery = static_cast<int>(state.range(1));
    auto b = BuildBattle(false, static_cast<int>(state.range(0)));
    Physics& ph = b->world->GetPhysics();
    TwinBattle tw(*b);
    double engine = 0, floor = 0;
    twin::Counts ec, tc;
    long n = 0;
    for (auto _ : state) {
        twin::Timed(engine, [&] {
            FaceVelocity(*b);
            ph.Step(kStep);
            ph.DeliverContacts();
        });
        twin::Timed(floor, [&] {
            tw.Face();
            tw.t.Step(kStep);
        });
        ++n;
        state.PauseTiming();
        if (n % 16 == 0) {
            ec.Add(ph.B2());
            tc.Add(tw.t.World());
        }
        if (n % 30 == 0 || n % resetEvery == 0) {
            RecycleArrows(*b);
            tw.Recycle();
            if (n % resetEvery == 0) {
                StandUp(*b);
                tw.StandUp();
            }
        }
        state.ResumeTiming();
    }
    Report(state, engine, floor, n, ec, tc);
}

// The posed figures: the twin places each part where its swaying pose puts it, as anyone
// stepping Box2D by hand would, and leaves it asleep.
void BM_PosedAgainstBox2D(benchmark::State& state) {
    auto b = BuildBattle(true, static_cast<int>(state.range(0)));
    Physics& ph = b->world->GetPhysics();
    ph.Step(kStep);  // the figures take their poses once, in both worlds alike
    TwinBattle tw(*b);
    // The local poses of every part, to put the sway together without the engine's objects.
    struct Local {
        int parent;
        Vec2 pos;
        float rot;
    };
    std::vector<Local> locals;
    for (Fighter& f : b->fighters)
        for (int i = 0; i < kPartCount; ++i) locals.push_back({kParts[i].parent, f.parts[i]->LocalPosition(), f.parts[i]->LocalRotation()});
    std::vector<Affine> world(kPartCount);
    double engine = 0, floor = 0;
    twin::Counts ec, tc;
    float t = 0;
    long n = 0;
    for (auto _ : state) {
        t += kStep;
        twin::Timed(engine, [&] {
            Sway(*b, t);
            FaceVelocity(*b);
            ph.Step(kStep);
            ph.DeliverContacts();
        });
        twin::Timed(floor, [&] {
            for (size_t k = 0; k < b->fighters.size(); ++k) {
                const Affine rootM = Affine::TRS(b->fighters[k].root->LocalPosition(), 0, b->fighters[k].root->LocalScale());
                Local* l = &locals[k * kPartCount];
                l[1].rot = 6 * std::sin(2 * t + k);
                l[3].rot = -70 + 20 * std::sin(3 * t + k);
                l[5].rot = 60 + 15 * std::sin(3 * t + k);
                l[4].rot = -30 + 10 * std::sin(4 * t + k);
                for (int i = 0; i < kPartCount; ++i) {
                    const Affine m = Affine::TRS(l[i].pos, l[i].rot, {1, 1});
                    world[i] = (l[i].parent < 0 ? rootM : world[l[i].parent]) * m;
                    const float deg = std::atan2(-world[i].c, world[i].d);
                    b2Body* body = tw.parts[k * kPartCount + i];
                    if (body->GetPosition() == b2Vec2{world[i].t.x, world[i].t.y} && body->GetAngle() == deg) continue;
                    body->SetTransform({world[i].t.x, world[i].t.y}, deg);
                    if (body->IsAwake()) body->SetAwake(false);
                }
            }
            tw.Face();
            tw.t.Step(kStep);
        });
        ++n;
        state.PauseTiming();
        if (n % 16 == 0) {
            ec.Add(ph.B2());
            tc.Add(tw.t.World());
        }
        if (n % 30 == 0) {
            RecycleArrows(*b);
            tw.Recycle();
        }
        state.ResumeTiming();
    }
    Report(state, engine, floor, n, ec, tc);
}

// The quiet battlefield: twenty figures at rest, in both worlds.
void BM_SettledAgainstBox2D(benchmark::State& state) {
    auto b = BuildBattle(false, 0, false, 2.0f);
    Physics& ph = b->world->GetPhysics();
    for (int i = 0; i < 600; ++i) ph.Step(kStep);
    TwinBattle tw(*b);
    double engine = 0, floor = 0;
    twin::Counts ec, tc;
    long n = 0;
    for (auto _ : state) {
        twin::Timed(engine, [&] {
            ph.Step(kStep);
            ph.DeliverContacts();
        });
        twin::Timed(floor, [&] { tw.t.Step(kStep); });
        ++n;
        if (n % 16 == 0) {
            state.PauseTiming();
            ec.Add(ph.B2());
            tc.Add(tw.t.World());
            state.ResumeTiming();
        }
    }
    Report(state, engine, floor, n, ec, tc);
}

}  // namespace

BENCHMARK(BM_PhysicsStepPosed)->Args({300, 0})->Args({300, 1})->Args({30, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepRagdoll)->Args({300, 60})->Args({300, 240})->Args({30, 240})->Args({0, 1000000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepSettled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldStepPosed)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RagdollAgainstBox2D)->Args({300, 240})->Args({30, 240})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PosedAgainstBox2D)->Arg(300)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettledAgainstBox2D)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
