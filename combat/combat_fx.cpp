#include "combat/combat_fx.h"

#include "combat/feedback/floating_text_controller.h"
#include "combat/feedback/follow_transform.h"
#include "combat/feedback/particles_controller.h"
#include "platform/core/world.h"

namespace nockout::fx {

namespace {

// Effects the fight leaves to their template to end: a bare stand-in ends on its own as well.
float StandInLifetime(const std::string& name) {
    if (name == "Tear_Blood" || name == "Respawn") return 2.0f;
    if (name == "Freeze") return 3.0f;
    return 0.0f;
}

ParticleEffect* Template(const std::string& name) {
    ParticlesController* pc = ParticlesController::instance.get();
    return pc ? pc->Find(name) : nullptr;
}

}  // namespace

void Text(nk::World& /*world*/, const std::string& content, nk::Color color, nk::Vec2 position) {
    OnText(content, color, position);
    FloatingTextController::Show(content, color, 1.0f, position);
}

nk::Object* Particle(nk::World& world, const std::string& name, nk::Vec2 position, float destroyTime) {
    if (ParticleEffect* t = Template(name)) return ParticlesController::instance->PlayParticle(*t, position, destroyTime);
    nk::Object* o = world.Create(name);
    o->SetPosition(position);
    if (destroyTime > 0) o->Destroy(destroyTime);
    else if (float life = StandInLifetime(name); life > 0) o->Destroy(life);
    return o;
}

nk::Object* ParticleFollow(nk::World& world, const std::string& name, nk::Object* parent, nk::Vec2 position,
                           bool autoDestroy) {
    if (ParticleEffect* t = Template(name))
        return ParticlesController::instance->PlayParticleAndFollow(*t, parent, position, autoDestroy);
    nk::Object* o = world.Create(name, parent);
    o->SetPosition(position);
    if (autoDestroy) o->Destroy(ParticlesController::kFollowLifetime);
    else if (float life = StandInLifetime(name); life > 0) o->Destroy(life);
    return o;
}

void Follow(nk::Object& follower, nk::Object* target, bool position, bool rotation) {
    auto* f = follower.Get<FollowTransform>();
    if (!f) f = follower.Add<FollowTransform>();
    f->SetEnabled(true);
    f->SetFollow(target, position, rotation);
}

void SetFollowing(nk::Object& follower, bool on) {
    if (auto* f = follower.Get<FollowTransform>()) f->SetEnabled(on);
}

}  // namespace nockout::fx
