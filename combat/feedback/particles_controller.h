#pragma once
// The single holder of the fight's one-shot particle effects. Every effect played is a fresh copy
// of a named template, placed at a point or under a parent and removed by a timer.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/particles.h"

namespace nockout {

// A particle template: its name, its look and what else each copy carries.
struct ParticleEffect {
    std::string name;
    nk::ParticleConfig look;
    // Seconds after which a copy removes itself whatever the caller asked (0 = never): the
    // effects the fight leaves to "the template" (torn head, freeze, revive).
    float lifetime = 0;
    // Called on every new copy before it plays: extra parts of the template (the shield's
    // collider, the damage-over-time behaviour of burn and poison).
    std::vector<std::function<void(nk::Object&)>> decorate;
    // Blood: its particle count follows the player's blood setting.
    bool blood = false;

    // A fresh copy: an object named after the template with a ParticleSystem, not yet playing.
    nk::Object* Instantiate(nk::World& world, nk::Object* parent = nullptr) const;
};

class ParticlesController : public nk::Behaviour {
public:
    ParticleEffect Creep_Appear, Boss_Appear, Hit_Blood, Tear_Blood, Fire_Burn, Poison_Toxic, Headshot,
        Heal, Freeze, Shield, Mana, Flash_Out, Flash_In, Respawn, Shield_Break;
    // The first live controller; a later one removes itself.
    static inline thread_local nk::Handle<ParticlesController> instance;

    static constexpr float kFollowLifetime = 5.0f;  // autoDestroy of PlayParticleAndFollow
    // Share of the blood particles shown (ParticleSystem::scale); the battle scene sets it from
    // the profile's Blood setting with BloodParticleScale.
    float bloodScale = 1.0f;

    // A copy at the position, unrotated, playing; removed after destroyTime seconds when > 0.
    nk::Object* PlayParticle(const ParticleEffect& ps, nk::Vec2 position, float destroyTime);
    // A copy as a child of parent, moved to the (world) position, playing; removed after 5 s with
    // autoDestroy. Without a parent the copy stands alone at the position.
    nk::Object* PlayParticleAndFollow(const ParticleEffect& ps, nk::Transform* parent, nk::Vec2 position,
                                      bool autoDestroy);

    // The template of a name ("Hit_Blood"), or nullptr.
    [[nodiscard]] ParticleEffect* Find(const std::string& name);
    // All fifteen, in declared order.
    [[nodiscard]] std::vector<ParticleEffect*> All();

    void Awake() override;  // fills the templates
    void OnDestroy() override;
};

// The shield template's collider: one level below the effect's root, tagged "Shield".
inline constexpr const char* kShieldColliderName = "ShieldCollider";

}  // namespace nockout
