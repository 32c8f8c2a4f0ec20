#include "combat/stickman_ai.h"

#include <algorithm>
#include <cmath>

#include "combat/stickman.h"
#include "platform/core/random.h"
#include "platform/core/world.h"

namespace nockout {

float StickmanAI::DelayAttack() const {
    const float base = std::clamp((1.0f + static_cast<float>(Level - 10) / -140.0f) * 2.0f, 1.0f, 2.0f);
    return base * rnd;
}

float StickmanAI::ChanceToHit() const {
    return std::clamp(1.0f - static_cast<float>(std::pow(0.999, Level)), 0.001f, 0.3f);
}

void StickmanAI::SetTarget(Stickman* s) { enemy = s; }

void StickmanAI::Start() {
    if (!archer) archer = GetObject().GetInParent<Stickman>();
    lastTimeAttack = static_cast<float>(GetWorld().Time().time);
    rnd = nk::rng().Range(0.85f, 1.15f);
}

void StickmanAI::Update() {
    Stickman* self = archer.get();
    Stickman* target = enemy.get();
    if (!self || !target) return;
    if (!self->IsAlive() || self->shifting || self->isFreeze || !target->IsAlive()) return;
    const float now = static_cast<float>(GetWorld().Time().time);
    if (now - lastTimeAttack > DelayAttack()) {
        lastTimeAttack = now;
        StartRoutine(AimThenShoot());
    }
}

nk::Vec2 StickmanAI::GetPositionToAttack() const {
    Stickman* target = enemy.get();
    if (!target) return {};
    const nk::Vec2 p = target->spine ? target->spine->Position() : target->GetObject().Position();
    const float r = nk::rng().Range(0.0f, 1.0f);
    float offset = r < ChanceToHit() ? nk::rng().Range(0.0f, 6.5f) : nk::rng().Range(9.0f, 30.0f);
    offset *= static_cast<float>(nk::rng().Sign());
    return {p.x, p.y + offset};
}

float StickmanAI::AimingAngleFor(nk::Vec2 target) const {
    Stickman* self = archer.get();
    Stickman* foe = enemy.get();
    if (!self) return 0;
    const nk::Vec2 chest = self->chest ? self->chest->Position() : self->GetObject().Position();
    const nk::Vec2 dir = (target - chest).Normalized();
    const float side = self->Side();
    const nk::Vec2 facing{side, 0};
    const float angle = std::acos(std::clamp(nk::Vec2::Dot(dir, facing.Normalized()), -1.0f, 1.0f)) * nk::kRad2Deg;
    // z of cross((side, 0, 0), dir): whether the target lies above the facing axis.
    const float crossZ = side * dir.y;
    const float s = crossZ >= 0 ? 1.0f : -1.0f;
    float aimingAngle = s * side * angle;

    const nk::Vec2 foeChest = foe ? (foe->chest ? foe->chest->Position() : foe->GetObject().Position()) : target;
    const float dy = foeChest.y - chest.y;
    // A higher target takes more lift. A lower one takes the same lift as a level one: its
    // platform juts out in front of its feet, and with less lift the shots that would have
    // caught its legs all stick in the platform's edge, so it could never be hit from above.
    if (dy > 5)
        aimingAngle += nk::rng().Range(16.0f, 17.0f);
    else
        aimingAngle += nk::rng().Range(14.0f, 14.5f);
    const float xDistance = std::fabs(foeChest.x - chest.x);
    aimingAngle += (xDistance - 80.0f) * fixedXAngle;
    return aimingAngle;
}

nk::Routine StickmanAI::AimThenShoot() {
    Stickman* self = archer.get();
    if (!self || !enemy) co_return;
    ++shotsStarted;
    const float aimingAngle = AimingAngleFor(GetPositionToAttack());
    self->Aim(aimingAngle, 0.0f);
    co_await nk::wait(0.4);
    // The fighter refuses the shot if it was frozen, shifted or killed meanwhile: the shot is lost.
    if (Stickman* still = archer.get()) still->Attack(1.0f);
}

}  // namespace nockout
