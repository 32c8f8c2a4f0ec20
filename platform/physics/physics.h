#pragma once
// 2D physics on Box2D 2.4, behind small components.
//
// Contact delivery contract:
//   In:    Box2D's begin-contact callbacks during World step.
//   State: a list of (collider A, collider B, point) pairs collected inside the callback only;
//          nothing is changed in the physics world from inside Box2D.
//   Out:   after the step, for each pair in the order Box2D reported them, OnContactBegin on every
//          behaviour of A's object (and of A's body object when that differs), then the same for B.
//          A pair whose collider or object has been destroyed or marked for destruction meanwhile
//          is skipped, so a handler may destroy either object safely.
//
// Bodies: a RigidBody on an object makes a Box2D body at the object's world pose. Colliders
// attach to the nearest RigidBody on their object or its ancestors; a collider with none gets a
// static body of its own that follows its transform. Kinematic bodies (and static ones) take the
// pose of their transforms before every step, mirrored figures included; dynamic bodies write
// their pose back to their transforms after the step. Units are world units; angles degrees.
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
    explicit Physics(World& world);
    ~Physics();

    Vec2 Gravity() const;
    void SetGravity(Vec2 g);
    // Whether objects on these two object layers collide (all pairs do by default).
    void SetLayerCollision(int layerA, int layerB, bool collide);
    [[nodiscard]] bool LayersCollide(int layerA, int layerB) const;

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

private:
    World& world_;
    std::unique_ptr<b2World> b2_;
    std::unique_ptr<Impl> impl_;
};

class RigidBody : public Component {
public:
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
    void MovePose(Vec2 pos, float visualDeg);      // teleport the body and its transform
    void SetBullet(bool b);                        // continuous collision for fast projectiles

    [[nodiscard]] b2Body* B2() const noexcept { return body_; }

protected:
    void OnAttach() override;
    void OnActivityChanged(bool active) override;
    void OnDetach() override;

private:
    friend class Physics;
    friend class Collider;
    b2Body* body_ = nullptr;
    bool kinematic_ = false;
    float gravityScale_ = 1;
};

class Collider : public Component {
public:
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
    [[nodiscard]] RigidBody* AttachedBody() const noexcept { return body_; }
    // The world-space corners of the box (for debug drawing).
    [[nodiscard]] std::vector<Vec2> WorldCorners() const;
    [[nodiscard]] bool OverlapsPoint(Vec2 world) const;

    // Internal.
    void Rebuild();

protected:
    void OnAttach() override;
    void OnActivityChanged(bool active) override;
    void OnDetach() override;

private:
    friend class Physics;
    friend class RigidBody;
    Vec2 size_{1, 1};
    Vec2 offset_{};
    bool trigger_ = false;
    float friction_ = 0.4f, restitution_ = 0.0f, density_ = 1.0f;
    std::string tag_;
    RigidBody* body_ = nullptr;
    b2Body* ownStatic_ = nullptr;
    b2Fixture* fixture_ = nullptr;
};

using BoxCollider = Collider;

// A hinge between this object's body and a connected body, anchored at this object's position
// plus `anchor` (local). Limits are degrees of the connected body relative to this one.
class HingeJoint : public Component {
public:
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
    Handle<RigidBody> connected_;
    Vec2 anchor_{};
    float lower_ = 0, upper_ = 0;
    bool useLimits_ = true;
    bool broken_ = false;
    b2Joint* joint_ = nullptr;
};

}  // namespace nk
