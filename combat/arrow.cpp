#include "combat/arrow.h"

#include <cmath>

#include "combat/combat_fx.h"
#include "combat/combat_hooks.h"
#include "combat/stickman.h"
#include "combat/stickman_part.h"
#include "data/player_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace nockout {

void Arrow::Shoot(nk::Vec2 position, nk::Vec2 direction, float maxVelocity, float multiplier, float dmg,
                  nk::Color colour, Stickman* by) {
    shooter = by;
    hasShooterTeam = by != nullptr;
    shooterTeam = by ? by->teamID : 0;
    shooterSide = by ? by->Side() : 1.0f;
    if (auto* t = trail.get()) {
        t->startColor = {colour.r, colour.g, colour.b, 0.85f};
        t->endColor = {colour.r, colour.g, colour.b, 0.2f};
    }
    if (auto* s = sprite.get()) s->sortingOrder = -100;
    const nk::Vec2 dir = direction.Normalized();
    damage = dmg;
    nk::Object& o = GetObject();
    o.SetPosition(position);
    o.SetRotation(dir.AngleDeg());
    if (auto* b = body.get()) {
        b->SetKinematic(false);
        b->MovePose(position, dir.AngleDeg());
        b->SetVelocity(dir * maxVelocity * multiplier);
    }
    field_ = GetScreenWorldSize(GetWorld());
    flying = true;
    PlaySound(Clip::ArrowRelease);
}

void Arrow::SetArrowSkin(int id) {
    if (id >= 0 && static_cast<size_t>(id) < skins.size() && !skins[static_cast<size_t>(id)].empty())
        if (auto* s = sprite.get()) s->picture = skins[static_cast<size_t>(id)];
    if (id >= 0 && static_cast<size_t>(id) < particles.size())
        if (auto* ps = particles[static_cast<size_t>(id)].get()) {
            ps->GetObject().SetActive(true);
            ps->Play();
        }
}

void Arrow::PlaySound(int clip) {
    nk::AudioSource* src = source.get();
    nk::ClipRef c = CombatClip(GetWorld(), clip);
    if (!src || !c) return;
    if (PlayerData::Sound() != 1) return;
    src->PlayOneShot(c, 0.75f);
}

void Arrow::FixedUpdate() {
    aliveTime += GetWorld().Time().fixedDeltaTime;
    if (!flying) return;
    nk::RigidBody* b = body.get();
    const nk::Vec2 p = b ? b->Position() : GetObject().Position();
    // No upper bound: an arrow may leave the top of the view and fall back in.
    const bool outside = std::fabs(p.x) > 1.5f * field_.x || p.y < -1.5f * field_.y;
    if (outside && aliveTime > 1.0f) {
        flying = false;
        GetObject().Destroy();
        return;
    }
    if (!b) return;
    const nk::Vec2 v = b->Velocity();
    if (v.x == 0 && v.y == 0) return;
    // Turning the body by spin rather than by moving it keeps the broad phase out of every step:
    // the arrow faces its velocity at the end of the step.
    const float turn = nk::WrapAngle(std::atan2(v.y, v.x) * 57.29578f - b->Angle());
    b->SetAngularVelocity(turn / GetWorld().Time().fixedDeltaTime);
}

void Arrow::Stick(nk::Object& into) {
    flying = false;
    if (auto* b = body.get()) {
        b->SetVelocity({0, 0});
        b->SetAngularVelocity(0);
        b->SetKinematic(true);
    }
    if (auto* c = collider.get()) c->SetEnabled(false);
    // The arrow stays where it struck, as large as it flew and pointing the way it flew, even in
    // a mirrored or scaled body: its own scale undoes the new parent's.
    nk::Object& self = GetObject();
    const nk::Vec2 at = self.Position();
    const float angle = self.VisualAngle();
    const nk::Vec2 size = self.LossyScale();
    self.SetParent(&into, false);
    const nk::Vec2 parentScale = into.LossyScale();
    if (parentScale.x != 0 && parentScale.y != 0)
        self.SetLocalScale({std::fabs(size.x) / parentScale.x, std::fabs(size.y) / parentScale.y});
    self.SetWorldPose(at, angle);
    if (auto* t = trail.get()) {
        t->emitting = false;
        t->Clear();
        t->SetEnabled(false);
    }
}

void Arrow::OnContactBegin(const nk::Contact& c) {
    // Once the arrow has stuck or broken, later contacts of the same step do nothing.
    if (!flying) return;
    nk::Collider* other = c.other.get();
    if (!other) return;
    nk::Object& target = other->GetObject();
    nk::World& world = GetWorld();

    if (auto* part = target.Get<StickmanPart>()) {
        Stickman* owner = part->MainStick();
        Stickman* by = shooter.get();
        // Arrows pass through the bodies of the shooter's team.
        if (owner && hasShooterTeam && owner->teamID == shooterTeam) return;
        // The way the arrow flew, read before it joins a body that may be mirrored.
        const nk::Vec2 facing = nk::Vec2::FromAngleDeg(GetObject().VisualAngle());
        Stick(target);
        const bool headHit = part->TakeDamage(damage, facing, by, fromSkill);
        PlaySound(headHit ? Clip::HeadHit : Clip::BodyHit);
        nk::log_debug(std::string("arrow: hits team ") + std::to_string(owner ? owner->teamID : -1) +
                      (headHit ? " in the head" : " in the body"));
        fx::Particle(world, "Hit_Blood", target.Position(), 8.0f);
        GetObject().Destroy(5.0f);
        return;
    }
    if (other->Tag() == "Ground") {
        Stick(target);
        GetObject().Destroy(5.0f);
        PlaySound(Clip::GroundHit);
        return;
    }
    if (other->Tag() == "Shield") {
        // A shield blocks arrows shot towards its half of the field, whoever raised it.
        if (shooterSide * target.Position().x >= 0) {
            const nk::Vec2 at = GetObject().Position();
            fx::Particle(world, "Shield_Break", at, 5.0f);
            fx::Text(world, "Blocked", nk::kWhite, at);
            flying = false;
            GetObject().Destroy();
            if (nk::Object* root = target.Parent()) root->Destroy();
            else target.Destroy();
        }
    }
}

}  // namespace nockout
