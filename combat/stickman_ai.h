#pragma once
// The computer archer's control of a fighter. Every fighter carries one; it is enabled only for
// computer fighters, and the damage rules read that flag (their arrows deal 70 %).
//
// At intervals set by its level it picks a point near the target's spine, sets an aim angle by
// a rule of thumb (no ballistic solution), draws over a few frames, waits 0.4 s and shoots at full
// strength. Its accuracy is how far from the target point it aims; the spread shrinks slowly
// with the level.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace nockout {

class Stickman;

class StickmanAI : public nk::Behaviour {
public:
    StickmanAI() { SetEnabled(false); }

    nk::Handle<Stickman> archer;  // its own fighter
    nk::Handle<Stickman> enemy;   // the target
    float lastTimeAttack = 0;
    float fixedXAngle = 0.2f;     // degrees per unit of horizontal distance beyond 80
    int Level = 0;
    bool boss = false;
    float rnd = 1.0f;             // personal tempo, drawn once in [0.85, 1.15]

    // Seconds between shot decisions: 2 at level 10 or below, 1 at 80 and above (times rnd).
    [[nodiscard]] float DelayAttack() const;
    // The chance of aiming close to the target: 1 - 0.999^Level within [0.001, 0.3].
    [[nodiscard]] float ChanceToHit() const;

    void SetLevel(int level) { Level = level; }
    void SetTarget(Stickman* s);
    // The target's spine moved up or down by a random error.
    [[nodiscard]] nk::Vec2 GetPositionToAttack() const;
    // The aim angle for a target point: the direction's elevation plus the height and distance
    // terms. Positive is upwards, whichever way the archer faces.
    [[nodiscard]] float AimingAngleFor(nk::Vec2 target) const;
    // Aims, waits 0.4 s and shoots at full strength.
    nk::Routine AimThenShoot();

    void Start() override;
    void Update() override;

    // Shots started (a frozen or dead archer may still lose one); tests and the soak read it.
    int shotsStarted = 0;
};

}  // namespace nockout
