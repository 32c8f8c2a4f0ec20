#pragma once
// One hit zone of a fighter's body: its own rigid body and collider, a damage and a force
// multiplier, and whether it is a head. It hands every arrow hit to its fighter. A plain
// component: it needs none of the per-step hooks, and a fighter has sixteen of them.
#include <vector>

#include "platform/core/object.h"
#include "platform/core/handle.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"

namespace nockout {

class Stickman;

class StickmanPart : public nk::Component {
public:
    std::vector<nk::Handle<nk::Sprite>> sprites;
    nk::Handle<Stickman> s;
    float partDamageMultiplier = 1.0f;
    float partForceMultiplier = 1.0f;
    bool head = false;
    nk::Handle<nk::RigidBody> Rig2D;
    nk::Handle<nk::Collider> Col2D;

    [[nodiscard]] Stickman* MainStick() const { return s.get(); }
    // Forwards the hit to the fighter; returns whether this zone is a head.
    bool TakeDamage(float damage, nk::Vec2 dir, Stickman* attacker, bool fromSkill);
};

}  // namespace nockout
