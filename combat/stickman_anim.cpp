#include "combat/stickman_anim.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/core/world.h"

namespace nockout {

namespace {

// The pose of the draw and of the rest, as turns from the joints' built pose in degrees. The
// body is built facing right (+x) with the limbs hanging down, so a turn of +90 lifts an arm
// straight forward: held out with the chest's bend, the bow arm points along the aim. At full
// draw the string hand is back at the chin with the elbow dropped, which is where "RightHolder"
// takes the string. Mirrored fighters mirror all of it with their root.
struct ArmPose {
    float bowArm, bowHand;    // the arm that holds the bow out
    float drawArm, drawHand;  // the arm that pulls the string
};
constexpr ArmPose kUndrawn{90, 0, 90, 0};      // both hands at the grip
constexpr ArmPose kFullDraw{90, 0, 43, 167};
constexpr ArmPose kRestLow{35, 10, 25, 35};    // bow lowered, breathing
constexpr ArmPose kRestHigh{40, 8, 28, 40};

// Object names the fighter template gives its pieces, most likely first.
const std::initializer_list<const char*> kSpineNames{"spine", "Spine"};
const std::initializer_list<const char*> kChestNames{"chest", "Chest"};
const std::initializer_list<const char*> kHeadNames{"head", "Head", "neck", "Neck"};

nk::Object* find_any(const nk::Object& root, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (nk::Object* o = root.Find(n)) return o;
    return nullptr;
}

// The path of `o` below `root` ("a/b/c"), so a clip keys exactly that object.
std::string path_below(const nk::Object& root, const nk::Object* o) {
    std::string path;
    for (; o && o != &root; o = o->Parent()) path = path.empty() ? o->name : o->name + "/" + path;
    return path;
}

}  // namespace

float StickmanAnim::Side() const { return GetObject().LocalScale().x < 0 ? -1.0f : 1.0f; }

void StickmanAnim::Start() {
    if (!bound_) BindBody();
}

void StickmanAnim::BindBody() {
    nk::Object& root = GetObject();
    bound_ = true;
    if (!Spine) Spine = find_any(root, kSpineNames);
    if (!Chest) Chest = find_any(root, kChestNames);

    if (!ArcherAnim) ArcherAnim = root.Add<nk::Animator>();
    if (!LegAnim) LegAnim = root.Add<nk::Animator>();

    // The bow is held out by the left arm; the right hand draws the string to "RightHolder".
    nk::Object* bowArm = root.Find("LeftArm");
    nk::Object* bowHand = root.Find("LeftHand");
    nk::Object* drawArm = root.Find("RightArm");
    nk::Object* drawHand = root.Find("RightHand");
    auto key = [&](nk::AnimationClip& c, nk::Object* o, float t, float turn) {
        if (o) c.Key(path_below(root, o), t, o->LocalRotation() + turn);
    };
    auto arms = [&](nk::AnimationClip& c, float t, const ArmPose& p) {
        key(c, bowArm, t, p.bowArm);
        key(c, bowHand, t, p.bowHand);
        key(c, drawArm, t, p.drawArm);
        key(c, drawHand, t, p.drawHand);
    };

    if (!ArcherAnim->HasState("ArcherAim")) {
        // Scrubbed by the draw strength, never played on its own.
        nk::AnimationClip aim;
        aim.name = "ArcherAim";
        aim.length = 1;
        aim.speed = 0;
        arms(aim, 0, kUndrawn);
        arms(aim, 1, kFullDraw);
        ArcherAnim->AddState(std::move(aim));
    }
    if (!ArcherAnim->HasState("ArcherIdle")) {
        nk::AnimationClip idle;
        idle.name = "ArcherIdle";
        idle.length = 2;
        idle.loop = true;
        arms(idle, 0, kRestLow);
        arms(idle, 1, kRestHigh);
        arms(idle, 2, kRestLow);
        ArcherAnim->AddState(std::move(idle));
    }
    if (!LegAnim->HasState("Stand")) {
        // A wide archer's stance with a slow give in the knees.
        nk::AnimationClip stand;
        stand.name = "Stand";
        stand.length = 2;
        stand.loop = true;
        struct LegKey { const char* name; float t0, t1; };
        const LegKey legs[] = {{"RightLeg", 12, 14}, {"LeftLeg", -12, -14}, {"RightKnee", 4, 8}, {"LeftKnee", 4, 8}};
        for (const LegKey& l : legs) {
            nk::Object* o = root.Find(l.name);
            key(stand, o, 0, l.t0);
            key(stand, o, 1, l.t1);
            key(stand, o, 2, l.t0);
        }
        LegAnim->AddState(std::move(stand));
    }
    ArcherAnim->Play("ArcherIdle");
    LegAnim->Play("Stand");

    if (rotAnims.empty()) {
        // Breathing: the back leans a little and the head nods, each on its own period.
        if (Spine) {
            nk::Tween* t = nk::TweenRotation(*Spine, 0, 1.5f, 1.8f, nk::TweenStyle::PingPong);
            t->curve = nk::TweenCurve::EaseInOut;
            rotAnims.emplace_back(t);
        }
        if (nk::Object* head = find_any(root, kHeadNames)) {
            float rest = head->LocalRotation();
            nk::Tween* t = nk::TweenRotation(*head, rest - 2, rest + 2, 1.3f, nk::TweenStyle::PingPong);
            t->curve = nk::TweenCurve::EaseInOut;
            rotAnims.emplace_back(t);
        }
    }
}

void StickmanAnim::set_bend(float each) {
    if (Spine) Spine->SetLocalRotation(each);
    if (Chest) Chest->SetLocalRotation(each);
}

void StickmanAnim::add_bend(float delta) {
    if (Spine) Spine->SetLocalRotation(Spine->LocalRotation() + delta);
    if (Chest) Chest->SetLocalRotation(Chest->LocalRotation() + delta);
}

void StickmanAnim::stop_sway() {
    for (auto& t : rotAnims)
        if (t) t->SetEnabled(false);
}

void StickmanAnim::restart_sway() {
    for (auto& t : rotAnims) {
        if (!t) continue;
        t->PlayForward();  // forward first, so the beginning is the start of the forward run
        t->ResetToBeginning();
    }
}

void StickmanAnim::PlayAim(nk::Vec2 direction, float force) {
    if (isDie) return;
    nk::Vec2 d = direction.Normalized();
    float side = Side();
    // The unsigned angle to straight ahead, signed by which side of ahead the drag points to:
    // the z of (side, 0, 0) x d is side * d.y.
    float angle = 0;
    if (d.SqrLength() > 0) angle = std::acos(std::clamp(nk::Vec2::Dot(d, {side, 0}), -1.0f, 1.0f)) * nk::kRad2Deg;
    float s = side * d.y >= 0 ? 1.0f : -1.0f;
    PlayAim(angle * s * side, false, force);
}

void StickmanAnim::PlayAim(float euler, bool AI, float aimStrength) {
    if (isDie) return;
    if (!bound_) BindBody();
    stop_sway();
    aimingAngle = euler;
    callingAim = true;
    if (toIdleRoutine) {
        StopRoutine(toIdleRoutine);
        toIdleRoutine = 0;
    }
    PlayDrawAnimation(aimStrength);
    if (!AI) {
        set_bend(euler * 0.5f);
        return;
    }
    StartRoutine(SmoothAim());
}

void StickmanAnim::PlayDrawAnimation(float value) {
    if (isDie) return;
    if (!bound_) BindBody();
    if (ArcherAnim) ArcherAnim->Play("ArcherAim", 0, value);
}

nk::Routine StickmanAnim::SmoothAim() {
    if (isDie) co_return;
    add_bend(aimingAngle * 0.5f / 2);
    co_await nk::next_physics_step();
    set_bend(aimingAngle * 0.5f);
}

void StickmanAnim::PlayIdleAnim(std::function<void()> onComplete) {
    if (isDie) return;
    if (!bound_) BindBody();
    // Two swings back at once would bend past rest; the later one carries the same callback.
    if (toIdleRoutine) StopRoutine(toIdleRoutine);
    toIdleRoutine = 0;
    toIdleRoutine = StartRoutine(ToIdle(std::move(onComplete)));
}

nk::Routine StickmanAnim::ToIdle(std::function<void()> onComplete) {
    if (isDie) co_return;
    callingAim = false;
    if (ArcherAnim) ArcherAnim->Play("ArcherIdle");
    // Four fifths of the bend go back over four steps; the last fifth snaps.
    float delta = aimingAngle * 0.5f / 5;
    for (int i = 0; i < 4; ++i) {
        add_bend(-delta);
        co_await nk::next_physics_step();
    }
    set_bend(0);
    toIdleRoutine = 0;
    if (onComplete) onComplete();
    restart_sway();
}

void StickmanAnim::HitAnim() {
    if (isDie) return;
    if (!bound_) BindBody();
    stop_sway();
    StartRoutine(Hit());
}

nk::Routine StickmanAnim::Hit() {
    if (isDie) co_return;
    for (int i = 0; i < 7; ++i) {
        add_bend(1);
        co_await nk::next_physics_step();
    }
    for (int i = 0; i < 7; ++i) {
        add_bend(-1);
        co_await nk::next_physics_step();
    }
    set_bend(0);
    restart_sway();
}

void StickmanAnim::StopAllAnimators() {
    isDie = true;
    StopAllRoutines();
    toIdleRoutine = 0;
    // A moving fighter stops where it fell.
    for (auto& c : GetObject().Components())
        if (auto* t = dynamic_cast<nk::Tween*>(c.get()); t && t->property == nk::TweenProperty::Position)
            t->SetEnabled(false);
    stop_sway();
    if (ArcherAnim) ArcherAnim->SetEnabled(false);
    if (LegAnim) LegAnim->SetEnabled(false);
}

}  // namespace nockout
