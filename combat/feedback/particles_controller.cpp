/*
 * Holds the templates of the fight's particle effects and plays copies of them. Awake claims the
 * singleton slot and fills each template from one table, taking the painted look where there is
 * one. Both play methods go through ParticleEffect::Instantiate, which builds the object, runs its
 * decorators and sets its own removal timer, and then place the copy and start its particle
 * systems. The table in Awake and the list in All must name the same effects.
 */
#include "combat/feedback/particles_controller.h"

#include <typeindex>

#include "platform/core/world.h"
#include "platform/physics/physics.h"

#if __has_include("combat/art/particle_templates.h")
#include "combat/art/particle_templates.h"
// Defined only when the header exists, so the code also builds without the painted looks.
#define NOCKOUT_HAS_PARTICLE_ART 1
#endif

namespace nockout {

namespace {

// A plain look per effect for scenes without the painted ones: colour, count and whether it
// keeps running until its owner removes it.
nk::ParticleConfig plain_look(nk::Color c, int burst, bool loop, float rate = 0) {
    nk::ParticleConfig p;
    p.colorStart = c;
    // Same colour with zero alpha, so the particles fade out without changing hue.
    p.colorEnd = {c.r, c.g, c.b, 0};
    p.burst = burst;
    p.loop = loop;
    p.rate = rate;
    return p;
}

struct Entry {
    // Points at the controller member this row fills, so one loop can write all the templates.
    ParticleEffect ParticlesController::*field;
    const char* name;
    nk::ParticleConfig look;
    float lifetime;  // removal the callers leave to the effect itself
};

// The shield stands in front of its fighter; an arrow meets its collider one level below the
// effect's root and destroys that root.
void add_shield_collider(nk::Object& root) {
    nk::Object* c = root.GetWorld().Create(kShieldColliderName, &root);
    c->tag = "Shield";
    // Local to the effect's root, so under a mirrored fighter the wall moves to the mirrored side
    // as well.
    c->SetLocalPosition({1.6f, 0.4f});
    auto* body = c->Add<nk::RigidBody>();
    body->SetKinematic(true);
    auto* box = c->Add<nk::BoxCollider>();
    box->SetSize({0.5f, 4.5f});
    box->SetTrigger(true);
    box->SetTag("Shield");
}

}  // namespace

nk::Object* ParticleEffect::Instantiate(nk::World& world, nk::Object* parent) const {
    nk::Object* o = world.Create(name.empty() ? "Particle" : name, parent);
    auto* ps = o->Add<nk::ParticleSystem>();
    ps->config = look;
    // Runs after the particle system has its look, so a decorator can change it or add parts;
    // empty functions are skipped.
    for (const auto& d : decorate)
        if (d) d(*o);
    if (lifetime > 0) o->Destroy(lifetime);
    return o;
}

void ParticlesController::Awake() {
    if (!GetWorld().ClaimSingleton(std::type_index(typeid(ParticlesController)), this)) {
        // A duplicate leaves before it fills any template or replaces the instance.
        GetObject().RemoveComponent(this);
        return;
    }
    instance = this;

    const nk::Color blood = nk::Color::Bytes(170, 10, 20);
    const Entry entries[] = {
        {&ParticlesController::Creep_Appear, "Creep_Appear", plain_look(nk::Color::Bytes(200, 200, 255), 30, false), 0},
        {&ParticlesController::Boss_Appear, "Boss_Appear", plain_look(nk::Color::Bytes(255, 80, 40), 60, false), 0},
        {&ParticlesController::Hit_Blood, "Hit_Blood", plain_look(blood, 14, false), 0},
        {&ParticlesController::Tear_Blood, "Tear_Blood", plain_look(blood, 10, false, 40), 3},
        {&ParticlesController::Fire_Burn, "Fire_Burn", plain_look(nk::Color::Bytes(255, 127, 39), 0, true, 30), 0},
        {&ParticlesController::Poison_Toxic, "Poison_Toxic", plain_look(nk::Color::Bytes(90, 220, 60), 0, true, 20), 0},
        {&ParticlesController::Headshot, "Headshot", plain_look(nk::Color::Bytes(255, 220, 60), 20, false), 0},
        {&ParticlesController::Heal, "Heal", plain_look(nk::Color::Bytes(90, 255, 120), 25, false), 0},
        {&ParticlesController::Freeze, "Freeze", plain_look(nk::Color::Bytes(150, 220, 255), 0, true, 15), 3},
        {&ParticlesController::Shield, "Shield", plain_look(nk::Color::Bytes(120, 200, 255), 0, true, 10), 0},
        {&ParticlesController::Mana, "Mana", plain_look(nk::Color::Bytes(80, 140, 255), 25, false), 0},
        {&ParticlesController::Flash_Out, "Flash_Out", plain_look(nk::Color::Bytes(230, 230, 255), 40, false), 0},
        {&ParticlesController::Flash_In, "Flash_In", plain_look(nk::Color::Bytes(230, 230, 255), 40, false), 0},
        {&ParticlesController::Respawn, "Respawn", plain_look(nk::Color::Bytes(255, 240, 150), 40, false), 3},
        {&ParticlesController::Shield_Break, "Shield_Break", plain_look(nk::Color::Bytes(120, 200, 255), 25, false), 0},
    };
    for (const Entry& e : entries) {
        ParticleEffect& p = this->*e.field;
        p.name = e.name;
        p.look = e.look;
#ifdef NOCKOUT_HAS_PARTICLE_ART
        // Painted art replaces only the look; the lifetime and the blood flag still come from the
        // lines below.
        if (const nk::ParticleConfig* art = ParticleTemplate(e.name)) p.look = *art;
#endif
        p.lifetime = e.lifetime;
        p.blood = p.name == "Hit_Blood" || p.name == "Tear_Blood";
    }
    // Appended, so decorators already on the shield stay and run before this one.
    Shield.decorate.emplace_back(add_shield_collider);
}

void ParticlesController::OnDestroy() {
    // A destroyed duplicate must not clear the handle of the live controller.
    if (instance.get() == this) instance.reset();
}

std::vector<ParticleEffect*> ParticlesController::All() {
    // A new effect needs an entry here as well as in Awake's table, or Find cannot return it.
    return {&Creep_Appear, &Boss_Appear, &Hit_Blood, &Tear_Blood, &Fire_Burn, &Poison_Toxic, &Headshot, &Heal,
            &Freeze,       &Shield,      &Mana,      &Flash_Out,  &Flash_In,  &Respawn,      &Shield_Break};
}

ParticleEffect* ParticlesController::Find(const std::string& name) {
    // The names are written in Awake, so looking up an effect before that finds nothing.
    for (ParticleEffect* p : All())
        if (p->name == name) return p;
    return nullptr;
}

namespace {
void play_all(nk::Object& o, float scale) {
    // Reaches the systems below the root too, so those added by a decorator play at the same
    // scale.
    for (auto* ps : o.GetAllInChildren<nk::ParticleSystem>()) {
        ps->scale = scale;
        ps->Play();
    }
}
}  // namespace

nk::Object* ParticlesController::PlayParticle(const ParticleEffect& ps, nk::Vec2 position, float destroyTime) {
    nk::Object* o = ps.Instantiate(GetWorld());
    o->SetPosition(position);
    o->SetRotation(0);
    play_all(*o, ps.blood ? bloodScale : 1.0f);
    // With a destroyTime of 0 the copy stays until its owner removes it, unless the template has
    // its own lifetime.
    if (destroyTime > 0) o->Destroy(destroyTime);
    return o;
}

nk::Object* ParticlesController::PlayParticleAndFollow(const ParticleEffect& ps, nk::Transform* parent,
                                                       nk::Vec2 position, bool autoDestroy) {
    // Unlike PlayParticle, this leaves the rotation alone, so the copy turns with its parent.
    nk::Object* o = ps.Instantiate(GetWorld(), parent);
    o->SetPosition(position);
    play_all(*o, ps.blood ? bloodScale : 1.0f);
    if (autoDestroy) o->Destroy(kFollowLifetime);
    return o;
}

}  // namespace nockout
