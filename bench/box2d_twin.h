#pragma once
// The floor of the physics benchmarks: a raw Box2D copy of an engine world's physics (every
// body, box and hinge with the same settings and the same object-layer filter) that a benchmark
// steps interleaved with the engine, counting bodies, joints and contacts with Box2D's own
// counters so the two can be seen to match.
#include <box2d/box2d.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace twin {

// Box2D's own counters, summed over the steps they were read after.
struct Counts {
    double bodies = 0, awake = 0, joints = 0, contacts = 0, touching = 0;
    long steps = 0;
    void Add(b2World& w) {
        bodies += w.GetBodyCount();
        joints += w.GetJointCount();
        contacts += w.GetContactCount();
        for (b2Body* b = w.GetBodyList(); b; b = b->GetNext()) awake += b->IsAwake();
        for (b2Contact* c = w.GetContactList(); c; c = c->GetNext()) touching += c->IsTouching();
        ++steps;
    }
    [[nodiscard]] double Per(double v) const { return steps ? v / static_cast<double>(steps) : 0; }
};

class Box2DTwin final : public b2ContactFilter, public b2ContactListener {
public:
    explicit Box2DTwin(nk::Physics& ph) : ph_(ph), w_(std::make_unique<b2World>(ph.B2().GetGravity())) {
        b2World& src = ph.B2();
        w_->SetContinuousPhysics(src.GetContinuousPhysics());
        w_->SetContactFilter(this);
        w_->SetContactListener(this);
        for (b2Body* b = src.GetBodyList(); b; b = b->GetNext()) {
            b2BodyDef d;
            d.type = b->GetType();
            d.position = b->GetPosition();
            d.angle = b->GetAngle();
            d.linearVelocity = b->GetLinearVelocity();
            d.angularVelocity = b->GetAngularVelocity();
            d.linearDamping = b->GetLinearDamping();
            d.angularDamping = b->GetAngularDamping();
            d.allowSleep = b->IsSleepingAllowed();
            d.awake = b->IsAwake();
            d.fixedRotation = b->IsFixedRotation();
            d.bullet = b->IsBullet();
            d.enabled = b->IsEnabled();
            d.gravityScale = b->GetGravityScale();
            b2Body* t = w_->CreateBody(&d);
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                b2FixtureDef fd;
                fd.shape = f->GetShape();
                fd.friction = f->GetFriction();
                fd.restitution = f->GetRestitution();
                fd.restitutionThreshold = f->GetRestitutionThreshold();
                fd.density = f->GetDensity();
                fd.isSensor = f->IsSensor();
                fd.filter = f->GetFilterData();
                // The engine keeps its collider there; the twin keeps the object layer, plus one.
                const auto* c = reinterpret_cast<const nk::Collider*>(f->GetUserData().pointer);
                fd.userData.pointer = c ? static_cast<uintptr_t>(c->GetObject().layer + 1) : 0;
                t->CreateFixture(&fd);
            }
            if (b->GetType() == b2_dynamicBody) {
                b2MassData md;
                b->GetMassData(&md);
                t->SetMassData(&md);
            }
            map[b] = t;
        }
        for (b2Joint* j = src.GetJointList(); j; j = j->GetNext()) {
            if (j->GetType() != e_revoluteJoint) continue;
            auto* r = static_cast<b2RevoluteJoint*>(j);
            b2RevoluteJointDef d;
            d.bodyA = map[r->GetBodyA()];
            d.bodyB = map[r->GetBodyB()];
            d.localAnchorA = r->GetLocalAnchorA();
            d.localAnchorB = r->GetLocalAnchorB();
            d.referenceAngle = r->GetReferenceAngle();
            d.enableLimit = r->IsLimitEnabled();
            d.lowerAngle = r->GetLowerLimit();
            d.upperAngle = r->GetUpperLimit();
            d.collideConnected = r->GetCollideConnected();
            w_->CreateJoint(&d);
        }
    }
    ~Box2DTwin() override {
        w_->SetContactFilter(nullptr);
        w_->SetContactListener(nullptr);
    }

    [[nodiscard]] b2World& World() noexcept { return *w_; }
    [[nodiscard]] b2Body* Of(const nk::RigidBody* rb) { return rb && rb->B2() ? map[rb->B2()] : nullptr; }
    void Step(float dt, int velocityIterations = 8, int positionIterations = 3) {
        w_->Step(dt, velocityIterations, positionIterations);
    }

    long begun = 0;  // contacts begun, as the engine collects them for delivery
    std::unordered_map<const b2Body*, b2Body*> map;  // the engine's body -> the twin's

private:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        const uintptr_t la = a->GetUserData().pointer, lb = b->GetUserData().pointer;
        if (!la || !lb) return true;
        return ph_.LayersCollide(static_cast<int>(la) - 1, static_cast<int>(lb) - 1);
    }
    void BeginContact(b2Contact*) override { ++begun; }

    nk::Physics& ph_;
    std::unique_ptr<b2World> w_;
};

// Wall time of a piece of work, added to a total.
template <class F>
void Timed(double& total, F&& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace twin
