/*
 * Builds a small physics playground under the scene name "demo". The solid things all come from
 * box(), which gives a sprite and a collider of one size; those meant to move get a RigidBody from
 * their caller, and the ground gets none. The scene function places the fixed objects and a first
 * ragdoll, then a Launcher whose routine goes on adding boxes and further ragdolls.
 */
#include "platform/app/demo_scene.h"

#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"

namespace nk {
namespace {

Object* box(World& w, const char* name, Vec2 pos, Vec2 size, Color color, Object* parent = nullptr) {
    Object* o = w.Create(name, parent);
    o->SetPosition(pos);
    auto* s = o->Add<Sprite>();
    s->picture = "white";
    s->size = size;
    s->color = color;
    o->Add<Collider>()->SetSize(size);
    return o;
}

// A ragdoll of eleven boxes: head, chest, hips, two-piece arms and legs, and a neck.
void spawn_ragdoll(World& w, Vec2 at, Color color) {
    // pos and anchor are both offsets from the figure's origin, not from the parent; parent is a
    // row number in the table, -1 for the root. For armL2, parent 4 is armL1, and the anchor's x
    // of -0.75 is the edge where the two boxes meet.
    struct Piece { const char* name; Vec2 pos, size; int parent; Vec2 anchor; float lo, hi; };
    const Piece pieces[] = {
        {"hips", {0, 0}, {0.6f, 0.4f}, -1, {}, 0, 0},
        {"chest", {0, 0.8f}, {0.6f, 1.0f}, 0, {0, 0.3f}, -20, 20},
        {"neck", {0, 1.45f}, {0.2f, 0.3f}, 1, {0, 1.3f}, -30, 30},
        {"head", {0, 1.85f}, {0.5f, 0.5f}, 2, {0, 1.6f}, -30, 30},
        {"armL1", {-0.5f, 1.0f}, {0.5f, 0.18f}, 1, {-0.3f, 1.1f}, -90, 90},
        {"armL2", {-1.0f, 1.0f}, {0.5f, 0.16f}, 4, {-0.75f, 1.0f}, -120, 0},
        {"armR1", {0.5f, 1.0f}, {0.5f, 0.18f}, 1, {0.3f, 1.1f}, -90, 90},
        {"armR2", {1.0f, 1.0f}, {0.5f, 0.16f}, 6, {0.75f, 1.0f}, 0, 120},
        {"legL1", {-0.15f, -0.55f}, {0.2f, 0.7f}, 0, {-0.15f, -0.2f}, -60, 60},
        {"legL2", {-0.15f, -1.25f}, {0.18f, 0.7f}, 8, {-0.15f, -0.9f}, 0, 120},
        {"legR1", {0.15f, -0.55f}, {0.2f, 0.7f}, 0, {0.15f, -0.2f}, -60, 60},
    };
    // Filled in table order, so made[i] belongs to pieces[i]. A row inserted in the middle shifts
    // the parent numbers after it.
    std::vector<Object*> made;
    for (const Piece& p : pieces) {
        Object* o = box(w, p.name, at + p.pos, p.size, color);
        o->Add<RigidBody>();
        made.push_back(o);
    }
    for (size_t i = 0; i < std::size(pieces); ++i) {
        const Piece& p = pieces[i];
        if (p.parent < 0) continue;
        Object* parent = made[static_cast<size_t>(p.parent)];
        auto* j = parent->Add<HingeJoint>();
        // The joint sits on the parent, so its anchor is turned into the parent's own space: the
        // neck's 1.3 on a chest at 0.8 becomes 0.5, the chest's top edge.
        j->SetAnchor(parent->InverseTransformPoint(at + p.anchor));
        j->SetLimits(p.lo, p.hi);
        j->Connect(made[i]->Get<RigidBody>());
    }
    made[0]->Get<RigidBody>()->SetAngularVelocity(rng().Range(-90.0f, 90.0f));
}

class Launcher : public Behaviour {
public:
    void Start() override { StartRoutine(Run()); }

private:
    // The loop has no end; the wait hands control back each round, and without it the frame would
    // never finish.
    Routine Run() {
        for (int n = 0;; ++n) {
            co_await wait(0.6);
            World& w = GetWorld();
            Vec2 from{-9.0f, rng().Range(-1.0f, 3.0f)};
            Object* p = box(w, "projectile", from, {0.5f, 0.12f}, Color::Bytes(255, 200, 60));
            auto* rb = p->Add<RigidBody>();
            rb->SetBullet(true);
            rb->SetVelocity({rng().Range(10.0f, 16.0f), rng().Range(2.0f, 7.0f)});
            p->Destroy(6.0f);
            // True for n = 7, 15, 23 and so on: a new ragdoll with every eighth box, the first
            // after about 4.8 seconds.
            if (n % 8 == 7) spawn_ragdoll(w, {rng().Range(-3.0f, 3.0f), 6}, Color::Bytes(120, 200, 255));
        }
    }
};

}  // namespace

void RegisterDemoScene(World& world) {
    world.RegisterScene("demo", [](World& w) {
        Object* cam = w.Create("Main Camera");
        cam->Add<Camera>()->size = 6;
        cam->SetPosition({0, 1});
        // One unit high and centred at -4.5, so its surface is at -4. The first ragdoll's lowest
        // point is 3 - 1.25 - 0.35 = 1.4, which leaves it 5.4 units to fall.
        Object* ground = box(w, "ground", {0, -4.5f}, {30, 1}, Color::Bytes(90, 140, 80));
        ground->tag = "Ground";
        spawn_ragdoll(w, {0, 3}, Color::Bytes(255, 120, 120));
        Object* label = w.Create("title");
        label->SetPosition({0, 5.5f});
        auto* t = label->Add<TextMesh>();
        t->text = "[FFD040FF]Nockout[-] physics demo";
        t->height = 0.6f;
        w.Create("launcher")->Add<Launcher>();
    });
}

}  // namespace nk
