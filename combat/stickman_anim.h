#pragma once
// The fighter's pose driver: bends spine and chest by the aim angle (each takes half), scrubs the
// draw by the draw strength, swings back to rest after a shot, recoils when hit and freezes the
// pose on death. Sits on the fighter's root object; the body's joints are plain child objects.
//
// Bend and recoil are counted in physics steps: back to rest takes four, a recoil fourteen.
// After death every request is ignored.
#include <functional>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/tween.h"

namespace nockout {

class StickmanAnim : public nk::Behaviour {
public:
    nk::Handle<nk::Animator> ArcherAnim;  // upper body: "ArcherAim" (the draw) and "ArcherIdle"
    nk::Handle<nk::Animator> LegAnim;     // legs: the stance
    nk::Handle<nk::Transform> Spine, Chest;
    float aimingAngle = 0;                // degrees, positive = upwards for either facing
    nk::RoutineId toIdleRoutine = 0;      // the running back-to-rest routine, 0 when none
    bool callingAim = false;              // set by an aim, cleared on the way back to rest
    std::vector<nk::Handle<nk::Tween>> rotAnims;  // the idle sway of body pieces
    bool isDie = false;

    // +1 when the fighter faces right, -1 when it faces left (the sign of the root's x scale).
    [[nodiscard]] float Side() const;

    // Human aim: the drag direction and the draw strength 0..1.
    void PlayAim(nk::Vec2 direction, float force);
    // Aim by angle; the computer's bend eases in over one physics step.
    void PlayAim(float euler, bool AI, float aimStrength);
    // Shows the draw at a point from 0 (undrawn) to 1 (full draw).
    void PlayDrawAnimation(float value);
    // Back to rest, then the callback (may be empty).
    void PlayIdleAnim(std::function<void()> onComplete);
    // Recoil of a hit.
    void HitAnim();
    // Freezes the pose for death.
    void StopAllAnimators();

    // Finds spine, chest and limbs below the root by name, makes both animators with their
    // states and the idle sway. Called by Start when not called before; safe to call again.
    void BindBody();
    [[nodiscard]] bool Bound() const noexcept { return bound_; }

    void Start() override;

private:
    nk::Routine SmoothAim();
    nk::Routine ToIdle(std::function<void()> onComplete);
    nk::Routine Hit();
    void set_bend(float each);
    void add_bend(float delta);
    void stop_sway();
    void restart_sway();
    bool bound_ = false;
};

}  // namespace nockout
