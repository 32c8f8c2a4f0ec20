#pragma once
// 2D physics on Box2D 2.4, behind small components.
//
// Contact delivery contract:
//   In:    Box2D's begin-contact callbacks during World step.
//   State: a list of (collider A, collider B, point) pairs collected inside the callback only;
//          nothing is changed in the physics world from inside Box2D.
//   Out:   after the step, for each pair in the order Box2D reported them, OnContactBegin on every
//          behaviour of A's object (and of A's body object when that differs), then the same for B.
//          A pair whose collider or object has been destroyed, marked for destruction, disabled or
//          deactivated meanwhile is skipped (checked again before every call), so a handler may
//          destroy either object safely. Disabled behaviours are not called.
//   A pair that was touching when its body switched between kinematic and dynamic is not
//   reported a second time when Box2D finds it again on the next step.
//
// Bodies: a RigidBody on an object makes a Box2D body at the object's world pose. Colliders
// attach to the nearest RigidBody on their object or its ancestors; a collider with none gets a
// static body of its own that follows its transform. Kinematic bodies (and static ones) take the
// pose of their transforms before every step, mirrored figures included; dynamic bodies write
// their pose back to their transforms after the step, parents before children. Units are world
// units; angles degrees, counter-clockwise as seen on screen, mirrored or not.
//
// A body's frame is its object's world position and visual angle; a collider's box is computed
// from its object's world matrix relative to that frame, so scale and mirroring are baked into
// the polygon. Kinematic bodies and collider-only static bodies notice when their transform's
// scale or mirroring changes and reshape their boxes; dynamic bodies keep their boxes until the
// collider is changed.
//
// A kinematic body that carries something (a dynamic body resting on it or jointed to it) moves
// by velocity so it arrives at its transform's pose at the end of the step, pushing and carrying
// what it touches; one that carries nothing, or jumps more than kTeleportDistance or
// kTeleportDegrees in one step, is placed there and left asleep (awake bodies such as arrows
// still meet it). Either way Velocity() reads how fast it followed its transform.
//
// A dynamic body whose own local transform was changed by code since the last step is teleported
// to it, keeping its velocity; moving a parent without a body does not move it (it writes its
// pose back under the moved parent).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Joint;

namespace nk {

class RigidBody;
class Collider;
class HingeJoint;

class Physics {
public:
    static constexpr float kTeleportDistance = 0.5f;  // world units per step
    static constexpr float kTeleportDegrees = 30.0f;  // per step
    static constexpr int kLayers = 32;

    explicit Physics(World& world);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    Vec2 Gravity() const;
    void SetGravity(Vec2 g);
    // Whether objects on these two object layers collide (all pairs do by default).
    // Layers outside 0..kLayers-1 always collide and cannot be switched off.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    [[nodiscard]] bool LayersCollide(int layerA, int layerB) const;
    void SetIterations(int velocity, int position);
    // Continuous collision (on by default) stops fast solid bodies tunnelling through static ones.
    // A battlefield whose only fast bodies are trigger arrows can switch it off: triggers never
    // use it, and the solver's time-of-impact pass is then skipped.
    void SetContinuous(bool on);

    // Starts again with a Box2D world just made (its settings kept), so that what ran before
    // leaves no trace in the order bodies meet; false, and nothing changed, while any body,
    // collider or joint is still registered.
    bool Renew();

    // Called by the world once per physics step.
    void Step(float dt);
    void DeliverContacts();

    // Internal.
    [[nodiscard]] b2World& B2() noexcept { return *b2_; }
    void Register(RigidBody* b);
    void Unregister(RigidBody* b);
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(HingeJoint* j);
    void Unregister(HingeJoint* j);
    struct Impl;

    [[nodiscard]] Impl& Internals() noexcept { return *impl_; }

private:
    World& world_;
    std::unique_ptr<b2World> b2_;
    std::unique_ptr<Impl> impl_;
    uint32_t layerMask_[kLayers];
    int velocityIterations_ = 8, positionIterations_ = 3;
};

class RigidBody : public Component {
public:
    RigidBody() = default;
    ~RigidBody() override;
    [[nodiscard]] bool IsKinematic() const noexcept { return kinematic_; }
    void SetKinematic(bool k);
    [[nodiscard]] Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    [[nodiscard]] float AngularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degPerSec);
    void AddImpulse(Vec2 impulse);                 // instantaneous, at the centre of mass
    void AddImpulseAt(Vec2 impulse, Vec2 worldPoint);
    [[nodiscard]] float GravityScale() const noexcept { return gravityScale_; }
    void SetGravityScale(float g);
    void SetMass(float kg);
    void SetLinearDamping(float d);
    void SetAngularDamping(float d);
    void SetFixedRotation(bool f);
    [[nodiscard]] Vec2 Position() const;           // the body's world position
    [[nodiscard]] float Angle() const;             // the body's visible angle in degrees
    // Teleport the body and its transform. A trigger-only body turned on the spot (an arrow
    // facing its flight) is turned during the next step instead, which spares the broad-phase;
    // Angle() reads the new angle at once.
    void MovePose(Vec2 pos, float visualDeg);
    // Continuous collision for fast projectiles against solid boxes. Box2D sweeps no triggers:
    // a trigger finds what it overlaps at the end of each step, so it must not travel more than
    // its own length plus the thinnest target per step (an arrow of 1.3 at 30 per second moves
    // 0.5 in a 1/60 s step).
    void SetBullet(bool b);
    // False once the body has come to rest and Box2D stopped simulating it.
    [[nodiscard]] bool IsAwake() const;

    [[nodiscard]] b2Body* B2() const noexcept { return body_; }

protected:
    void OnAttach() override;
    void OnActivityChanged(bool active) override;
    void OnDetach() override;

private:
    friend class Physics;
    friend class Collider;
    friend class HingeJoint;
    friend struct Physics::Impl;
    void applyMass();
    void rememberTransform() noexcept;
    [[nodiscard]] bool transformMovedByCode() const noexcept;
    b2Body* body_ = nullptr;
    bool kinematic_ = false;
    float gravityScale_ = 1;
    float mass_ = 0;  // 0: from the colliders' densities
    int slot_ = -1;
    bool mirrored_ = false;  // handedness of the transform when last looked at
    Vec2 lastLocalPos_{};
    float lastLocalRot_ = 0;
    Vec2 followVelocity_{};  // a kinematic body's speed along its transform in the last step
    float followSpin_ = 0;   // degrees per second
    // The body on the parent object, as last looked up (for skipping sleeping nested bodies).
    const Object* parentLooked_ = nullptr;
    Handle<RigidBody> parentBody_;
    long writtenStep_ = -1;
    bool turnPending_ = false;  // MovePose asked for turnTo_ without a teleport
    float turnTo_ = 0;          // degrees
    float spinBeforeTurn_ = 0;  // radians per second, given back after the turning step
    // A posed body left standing at its transform's pose of this PoseVersion: it is skipped
    // until the transform moves.
    uint32_t posedSeen_ = ~0u;
    bool posedStill_ = false;
    float shape_[4] = {-1, -1, -1, -1};  // lengths, angle and handedness of its axes, last step
    // The visual angle of the last world matrix it was read from (the matrix's y column and the
    // sign of the local y scale, bit for bit): a figure standing still is not measured again.
    uint32_t angleKey_[3] = {0, 0, 0};
    float angleDeg_ = 0;
    bool angleKnown_ = false;
    // PoseVersions of its parent and itself when its pose was last written back.
    uint32_t writtenParentPose_ = ~0u, writtenPose_ = ~0u;
};

class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;
    [[nodiscard]] Vec2 Size() const noexcept { return size_; }
    void SetSize(Vec2 s);
    [[nodiscard]] Vec2 Offset() const noexcept { return offset_; }
    void SetOffset(Vec2 o);
    [[nodiscard]] bool IsTrigger() const noexcept { return trigger_; }
    void SetTrigger(bool t);
    void SetFriction(float f);
    void SetRestitution(float r);
    void SetDensity(float d);
    // The tag rules read ("Ground", "Shield"): the object's tag unless set here.
    [[nodiscard]] const std::string& Tag() const;
    void SetTag(std::string t) { tag_ = std::move(t); }
    // The body the box is on; nullptr while switched off or on a static body of its own.
    [[nodiscard]] RigidBody* AttachedBody() const noexcept { return body_; }
    // The world-space corners of the box (for debug drawing): where physics has it while the
    // collider is live, where its transform puts it otherwise.
    [[nodiscard]] std::vector<Vec2> WorldCorners() const;
    // False for a collider that is disabled or on an inactive object.
    [[nodiscard]] bool OverlapsPoint(Vec2 world) const;
    // Whether a Box2D fixture exists for this collider (enabled, active, attached).
    [[nodiscard]] bool IsLive() const noexcept { return fixture_ != nullptr; }

    // Internal.
    void Rebuild();

protected:
    void OnAttach() override;
    void OnActivityChanged(bool active) override;
    void OnDetach() override;

private:
    friend class Physics;
    friend class RigidBody;
    friend struct Physics::Impl;
    void destroyFixture();
    void reshape(const Affine& shapeMatrix);
    [[nodiscard]] b2Body* host() const noexcept;
    Vec2 size_{1, 1};
    Vec2 offset_{};
    bool trigger_ = false;
    float friction_ = 0.4f, restitution_ = 0.0f, density_ = 1.0f;
    std::string tag_;
    RigidBody* body_ = nullptr;
    b2Body* ownStatic_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    int slot_ = -1;
    int layer_ = 0;          // the object layer the fixture was filtered with
    const Object* parentSeen_ = nullptr;  // the object's parent when it was attached
    Affine shape_{};         // object matrix relative to the body frame the box was built with
    uint32_t staticSeen_ = ~0u;  // PoseVersion its own static body was last placed at
    const b2Body* shapeFor_ = nullptr;  // the posed body whose axes it was last shaped for
};

using BoxCollider = Collider;

// A hinge between this object's body (its own RigidBody, else the nearest one above it) and a
// connected body, anchored at this object's position plus `anchor` (local).
//
// The angle convention, for limits and JointAngle alike: the angle of the CONNECTED body
// relative to THIS object's body, in degrees counter-clockwise as seen on screen, measured from
// their relative angle when the joint was first made. A limb's hinge sits on the child and
// connects its parent, so the angle is the parent's turn relative to the child: a child turning
// clockwise against its parent reads positive. A knee of a figure facing right with limits
// [0, 90] therefore folds the shin backwards, an elbow with [-60, 0] folds the forearm forwards.
// The angle is read on screen, so a mirrored figure sees every angle negated: its limits are
// given negated and swapped ([lo, hi] becomes [-hi, -lo]). No joint exists until Connect is
// called; Connect(nullptr) pins to the world. If the connected body is destroyed the joint goes
// with it. While neither body is dynamic the hinge can do nothing, so its Box2D joint is made
// only when one of them turns dynamic, from the transforms of that moment: a posed figure
// mirrored or re-posed after building goes limp exactly as drawn.
class HingeJoint : public Component {
public:
    HingeJoint() = default;
    ~HingeJoint() override;
    void Connect(RigidBody* other);
    [[nodiscard]] RigidBody* ConnectedBody() const { return connected_.get(); }
    void SetAnchor(Vec2 localAnchor);
    void SetLimits(float minDeg, float maxDeg);
    [[nodiscard]] float LowerLimit() const noexcept { return lower_; }
    [[nodiscard]] float UpperLimit() const noexcept { return upper_; }
    void SetUseLimits(bool use);
    [[nodiscard]] float JointAngle() const;  // degrees, connected relative to this body
    // Breaks the joint; it never comes back.
    void Break();
    [[nodiscard]] bool Broken() const noexcept { return broken_; }

    // Internal.
    void Rebuild();
    void ForgetJoint() noexcept { joint_ = nullptr; }

protected:
    void OnAttach() override;
    void OnActivityChanged(bool active) override;
    void OnDetach() override;

private:
    friend class Physics;
    friend class RigidBody;
    friend struct Physics::Impl;
    void destroyJoint();
    Handle<RigidBody> connected_;
    Vec2 anchor_{};
    float lower_ = 0, upper_ = 0;
    bool useLimits_ = true;
    bool broken_ = false;
    bool connectCalled_ = false;
    bool toWorld_ = false;
    bool hasReference_ = false;
    bool referenceMirrored_ = false;  // handedness of this object when the reference was taken
    bool dirty_ = false;     // wants its Box2D joint made again
    bool dormant_ = false;   // both bodies posed: no Box2D joint until one goes dynamic
    float reference_ = 0;    // radians, connected relative to this at first creation
    RigidBody* body_ = nullptr;  // this object's body as last found
    int slot_ = -1;
    b2Joint* joint_ = nullptr;
};

}  // namespace nk
