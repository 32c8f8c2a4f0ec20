/*
 * Passes the fight's feedback calls on to the scene's shared controllers, looked up anew on each
 * call. Both particle calls go through Template, which finds the named effect or warns and gives
 * nullptr, and that nullptr is what the caller gets back. Follow and SetFollowing need no
 * controller: they work on a FollowTransform component of the object itself.
 */
#include "combat/combat_fx.h"

#include "combat/feedback/floating_text_controller.h"
#include "combat/feedback/follow_transform.h"
#include "combat/feedback/particles_controller.h"
#include "combat/scene_needs.h"
#include "platform/core/world.h"

namespace nockout::fx {

namespace {

// The particles holder of the scene, or a warning (once) that the fight's effects are missing.
ParticleEffect* Template(nk::World& world, const std::string& name) {
    ParticlesController* pc = ParticlesController::instance.get();
    if (!pc) {
        WarnSceneLacks(world, "ParticlesController",
                       "blood, burn, poison, freeze, heal, shield and headshot effects are not shown");
        return nullptr;
    }
    ParticleEffect* t = pc->Find(name);
    if (!t) WarnSceneLacks(world, "particle template \"" + name + "\"", "that effect is not shown");
    return t;
}

}  // namespace

void Text(nk::World& world, const std::string& content, nk::Color color, nk::Vec2 position) {
    // Raised before the controller check, so listeners hear every text even in a scene that shows
    // none.
    OnText(content, color, position);
    if (!FloatingTextController::instance) {
        WarnSceneLacks(world, "FloatingTextController", "damage numbers and combat words are not shown");
        return;
    }
    FloatingTextController::Show(content, color, 1.0f, position);
}

nk::Object* Particle(nk::World& world, const std::string& name, nk::Vec2 position, float destroyTime) {
    ParticleEffect* t = Template(world, name);
    // A non-null template means Template has just found the controller, so instance needs no
    // second check.
    return t ? ParticlesController::instance->PlayParticle(*t, position, destroyTime) : nullptr;
}

nk::Object* ParticleFollow(nk::World& world, const std::string& name, nk::Object* parent, nk::Vec2 position,
                           bool autoDestroy) {
    ParticleEffect* t = Template(world, name);
    return t ? ParticlesController::instance->PlayParticleAndFollow(*t, parent, position, autoDestroy) : nullptr;
}

void Follow(nk::Object& follower, nk::Object* target, bool position, bool rotation) {
    auto* f = follower.Get<FollowTransform>();
    // An existing component is reused, so repeated calls retarget it instead of stacking
    // followers.
    if (!f) f = follower.Add<FollowTransform>();
    // SetFollowing may have switched it off earlier.
    f->SetEnabled(true);
    f->SetFollow(target, position, rotation);
}

void SetFollowing(nk::Object& follower, bool on) {
    // Without an earlier Follow there is no component, and nothing happens.
    if (auto* f = follower.Get<FollowTransform>()) f->SetEnabled(on);
}

}  // namespace nockout::fx
