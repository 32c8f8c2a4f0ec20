#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace nk {

namespace {

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

// An object's body frame: its world position and the visual angle of its y axis. The world
// matrix comes along so callers need not walk the parent chain twice.
struct Frame {
    Vec2 pos;
    float deg = 0;
    Affine world;
};

Frame FrameOf(const Object& o) {
    Frame f;
    f.world = o.WorldMatrix();
    f.pos = f.world.t;
    // Same reading as Object::VisualAngle, from the matrix already at hand.
    float sy = o.LocalScale().y < 0 ? -1.0f : 1.0f;
    f.deg = std::atan2(-f.world.c * sy, f.world.d * sy) * kRad2Deg;
    return f;
}

// The object matrix expressed in the body frame (pos, deg).
Affine RelativeTo(const Affine& world, Vec2 pos, float deg) {
    return Affine::TRS(pos, deg, {1, 1}).Inverse() * world;
}

bool Near(const Affine& x, const Affine& y, float eps = 1e-4f) {
    return std::fabs(x.a - y.a) < eps && std::fabs(x.b - y.b) < eps && std::fabs(x.c - y.c) < eps &&
           std::fabs(x.d - y.d) < eps && std::fabs(x.t.x - y.t.x) < eps && std::fabs(x.t.y - y.t.y) < eps;
}

// A box that Box2D can take: axes too short to make a polygon are stretched to the slop size
// (b2PolygonShape::Set quietly turns a degenerate polygon into a 2x2 box otherwise).
void MakeBox(const Affine& s, Vec2 size, Vec2 offset, b2PolygonShape& out) {
    constexpr float kMin = 2.0f * b2_linearSlop;
    Vec2 c = s.Apply(offset);
    Vec2 u = s.ApplyVector({std::fabs(size.x) * 0.5f, 0});
    Vec2 v = s.ApplyVector({0, std::fabs(size.y) * 0.5f});
    if (u.Length() < kMin) {
        Vec2 dir = v.Length() > 1e-6f ? Vec2{v.y, -v.x}.Normalized() : Vec2{1, 0};
        u = dir * kMin;
    }
    if (v.Length() < kMin) {
        Vec2 dir = Vec2{-u.y, u.x}.Normalized();
        v = dir * kMin;
    }
    // A sheared frame can squash the parallelogram flat even when both axes are long.
    float cross = u.x * v.y - u.y * v.x;
    if (std::fabs(cross) < kMin * kMin) {
        Vec2 n = Vec2{-u.y, u.x}.Normalized();
        v = n * kMin;
    }
    b2Vec2 pts[4] = {ToB2(c - u - v), ToB2(c + u - v), ToB2(c + u + v), ToB2(c - u + v)};
    out.Set(pts, 4);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared state and the Box2D callbacks.

struct Physics::Impl : b2ContactListener, b2ContactFilter, b2DestructionListener {
    explicit Impl(Physics& p) : phys(p) {}

    struct Pair {
        Handle<Collider> a, b;
        Vec2 point{};
        bool trigger = false;
    };
    struct Key {
        const Collider* a;
        const Collider* b;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(const Collider* x, const Collider* y) {
        return std::less<const Collider*>{}(x, y) ? Key{x, y} : Key{y, x};
    }

    Physics& phys;
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
    std::vector<HingeJoint*> joints;
    std::vector<Pair> pending, delivering;
    std::vector<Handle<Behaviour>> targets;
    std::vector<std::vector<RigidBody*>> byDepth;
    std::vector<RigidBody*> turning;  // spun this step to reach a MovePose angle
    long stepNumber = 0;
    // Touching pairs whose contact Box2D threw away when a body changed type; their re-discovery
    // on the next step is not a new contact.
    std::vector<Key> suppressed;
    bool collectEnds = false;
    bool rebindColliders = false;
    bool rebuildJoints = false;
    b2Body* ground = nullptr;

    b2Body* Ground() {
        if (!ground) {
            b2BodyDef def;
            ground = phys.B2().CreateBody(&def);
        }
        return ground;
    }

    // --- b2ContactListener ---
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider* a = ColliderOf(fa);
        Collider* b = ColliderOf(fb);
        if (!a || !b) return;
        if (!suppressed.empty()) {
            auto it = std::find(suppressed.begin(), suppressed.end(), KeyOf(a, b));
            if (it != suppressed.end()) {
                *it = suppressed.back();
                suppressed.pop_back();
                return;
            }
        }
        // Time-of-impact sub-steps can begin, end and begin a pair again within one step.
        for (const Pair& q : pending)
            if ((q.a.get() == a && q.b.get() == b) || (q.a.get() == b && q.b.get() == a)) return;
        Pair p;
        p.a = a;
        p.b = b;
        p.trigger = fa->IsSensor() || fb->IsSensor();
        if (!p.trigger && contact->GetManifold()->pointCount > 0) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            int n = contact->GetManifold()->pointCount;
            b2Vec2 sum = wm.points[0];
            if (n > 1) sum = 0.5f * (wm.points[0] + wm.points[1]);
            p.point = FromB2(sum);
        } else {
            // Sensors carry no manifold: take the middle of where the two boxes' bounds overlap.
            b2AABB ba, bb;
            fa->GetShape()->ComputeAABB(&ba, fa->GetBody()->GetTransform(), contact->GetChildIndexA());
            fb->GetShape()->ComputeAABB(&bb, fb->GetBody()->GetTransform(), contact->GetChildIndexB());
            b2Vec2 lo = b2Max(ba.lowerBound, bb.lowerBound), hi = b2Min(ba.upperBound, bb.upperBound);
            p.point = FromB2(0.5f * (lo + hi));
        }
        pending.push_back(std::move(p));
    }

    void EndContact(b2Contact* contact) override {
        if (!collectEnds) return;
        Collider* a = ColliderOf(contact->GetFixtureA());
        Collider* b = ColliderOf(contact->GetFixtureB());
        if (a && b) suppressed.push_back(KeyOf(a, b));
    }

    // --- b2ContactFilter ---
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const Collider* a = ColliderOf(fa);
        const Collider* b = ColliderOf(fb);
        if (!a || !b) return true;
        return phys.LayersCollide(a->layer_, b->layer_);
    }

    // --- b2DestructionListener: Box2D destroys joints and fixtures along with their body ---
    void SayGoodbye(b2Joint* joint) override {
        if (auto* h = reinterpret_cast<HingeJoint*>(joint->GetUserData().pointer)) {
            h->ForgetJoint();
            h->dirty_ = true;
            rebuildJoints = true;
        }
    }
    void SayGoodbye(b2Fixture* fixture) override {
        if (Collider* c = ColliderOf(fixture); c && c->fixture_ == fixture) {
            c->fixture_ = nullptr;
            rebindColliders = true;
        }
    }

    // Changes a body's type without the re-found contacts counting as new ones.
    void SetType(b2Body* b, b2BodyType type) {
        collectEnds = true;
        b->SetType(type);
        collectEnds = false;
        // SetType only touches the proxies; a transform change makes the next step look for the
        // lost contacts at its start, so they are found (and swallowed) within that one step.
        b->SetTransform(b->GetPosition(), b->GetAngle());
    }

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        if (item->slot_ >= 0) return;
        item->slot_ = static_cast<int>(list.size());
        list.push_back(item);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        int i = item->slot_;
        if (i < 0 || i >= static_cast<int>(list.size()) || list[i] != item) return;
        list[i] = list.back();
        list[i]->slot_ = i;
        list.pop_back();
        item->slot_ = -1;
    }

    // Whether a kinematic body has something dynamic resting on it or hanging from it.
    static bool Carries(b2Body* b) {
        for (b2ContactEdge* e = b->GetContactList(); e; e = e->next)
            if (e->contact->IsTouching() && !e->contact->GetFixtureA()->IsSensor() &&
                !e->contact->GetFixtureB()->IsSensor() && e->other->GetType() == b2_dynamicBody) return true;
        for (b2JointEdge* e = b->GetJointList(); e; e = e->next)
            if (e->other->GetType() == b2_dynamicBody) return true;
        return false;
    }

    // Marks the joints of a body for making again before the next step.
    void RefreshJoints(const RigidBody* rb) {
        for (HingeJoint* j : joints)
            if (j->body_ == rb || j->connected_.get() == rb) {
                j->dirty_ = true;
                rebuildJoints = true;
            }
    }
    void RebuildJoints() {
        if (!rebuildJoints) return;
        rebuildJoints = false;
        for (size_t i = 0; i < joints.size(); ++i)
            if (joints[i]->dirty_) joints[i]->Rebuild();
    }

    // The bits of a float (std::bit_cast is missing from the browser build's library).
    static uint32_t BitsOf(float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    }

    // A body's frame, its angle remembered from the last reading of the same matrix column.
    static Frame BodyFrameOf(RigidBody& rb) {
        const Object& o = rb.GetObject();
        Frame f;
        f.world = o.WorldMatrix();
        f.pos = f.world.t;
        const float sy = o.LocalScale().y < 0 ? -1.0f : 1.0f;
        const uint32_t key[3] = {BitsOf(f.world.c), BitsOf(f.world.d), BitsOf(sy)};
        if (!rb.angleKnown_ || key[0] != rb.angleKey_[0] || key[1] != rb.angleKey_[1] || key[2] != rb.angleKey_[2]) {
            rb.angleDeg_ = std::atan2(-f.world.c * sy, f.world.d * sy) * kRad2Deg;
            std::copy(key, key + 3, rb.angleKey_);
            rb.angleKnown_ = true;
        }
        f.deg = rb.angleDeg_;
        return f;
    }

    void Prepare();
    void SyncPosed(float dt);
    void WriteBack();
    void Deliver(const Pair& p, bool aSide);
    static bool StillTouching(const Pair& p);
};

// ---------------------------------------------------------------------------------------------
// Physics

Physics::Physics(World& world)
    : world_(world), b2_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))), impl_(std::make_unique<Impl>(*this)) {
    std::fill(std::begin(layerMask_), std::end(layerMask_), ~uint32_t{0});
    b2_->SetContactListener(impl_.get());
    b2_->SetContactFilter(impl_.get());
    b2_->SetDestructionListener(impl_.get());
}

Physics::~Physics() {
    // The world has destroyed every object by now; nothing registered is touched again.
    b2_->SetContactListener(nullptr);
    b2_->SetContactFilter(nullptr);
    b2_->SetDestructionListener(nullptr);
    b2_.reset();
    impl_.reset();
}

bool Physics::Renew() {
    if (!impl_->bodies.empty() || !impl_->colliders.empty() || !impl_->joints.empty()) return false;
    const b2Vec2 gravity = b2_->GetGravity();
    const bool continuous = b2_->GetContinuousPhysics();
    b2_->SetContactListener(nullptr);
    b2_->SetContactFilter(nullptr);
    b2_->SetDestructionListener(nullptr);
    b2_ = std::make_unique<b2World>(gravity);
    impl_ = std::make_unique<Impl>(*this);
    b2_->SetContinuousPhysics(continuous);
    b2_->SetContactListener(impl_.get());
    b2_->SetContactFilter(impl_.get());
    b2_->SetDestructionListener(impl_.get());
    return true;
}

Vec2 Physics::Gravity() const { return FromB2(b2_->GetGravity()); }

void Physics::SetGravity(Vec2 g) {
    b2_->SetGravity(ToB2(g));
    // Sleeping bodies would not notice a new gravity.
    for (RigidBody* b : impl_->bodies)
        if (b->body_ && !b->kinematic_) b->body_->SetAwake(true);
}

void Physics::SetLayerCollision(int a, int b, bool collide) {
    assert(a >= 0 && a < kLayers && b >= 0 && b < kLayers);
    if (a < 0 || a >= kLayers || b < 0 || b >= kLayers) {
        log_warning("physics: layer out of range in SetLayerCollision");
        return;
    }
    if (collide) {
        layerMask_[a] |= 1u << b;
        layerMask_[b] |= 1u << a;
    } else {
        layerMask_[a] &= ~(1u << b);
        layerMask_[b] &= ~(1u << a);
    }
    for (Collider* c : impl_->colliders)
        if (c->fixture_ && (c->layer_ == a || c->layer_ == b)) c->fixture_->Refilter();
}

bool Physics::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayers || b < 0 || b >= kLayers) return true;
    return (layerMask_[a] >> b) & 1u;
}

void Physics::SetContinuous(bool on) { b2_->SetContinuousPhysics(on); }

void Physics::SetIterations(int velocity, int position) {
    velocityIterations_ = std::max(1, velocity);
    positionIterations_ = std::max(1, position);
}

void Physics::Register(RigidBody* b) { Impl::Add(impl_->bodies, b); }
void Physics::Unregister(RigidBody* b) { Impl::Remove(impl_->bodies, b); }
void Physics::Register(Collider* c) { Impl::Add(impl_->colliders, c); }
void Physics::Unregister(Collider* c) {
    Impl::Remove(impl_->colliders, c);
    std::erase_if(impl_->suppressed, [c](const Impl::Key& k) { return k.a == c || k.b == c; });
}
void Physics::Register(HingeJoint* j) { Impl::Add(impl_->joints, j); }
void Physics::Unregister(HingeJoint* j) { Impl::Remove(impl_->joints, j); }

// Step contract:
//   In:     transforms as behaviours left them; the step length.
//   Before: colliders orphaned by a removed body or moved to another parent find their body,
//           changed object layers are re-filtered, kinematic and static bodies are aimed at
//           their transforms, dynamic bodies moved by code are teleported, pending MovePose turns
//           become one step of spin; then hinges that waited for their bodies, or whose bodies
//           changed type or mirroring, are made from the transforms of that moment.
//   State:  the begun pairs of this step, the pairs to swallow once after a type switch.
//   Out:    Box2D advanced by dt; spins lent for turning given back; dynamic bodies' transforms
//           written, parents before children; begun contacts queued for DeliverContacts.
void Physics::Step(float dt) {
    if (!(dt > 0)) return;
    impl_->Prepare();
    impl_->SyncPosed(dt);
    impl_->RebuildJoints();
    b2_->Step(dt, velocityIterations_, positionIterations_);
    // Anything not re-found in this step really did separate.
    impl_->suppressed.clear();
    for (RigidBody* rb : impl_->turning)
        if (rb->body_) rb->body_->SetAngularVelocity(rb->spinBeforeTurn_);
    impl_->turning.clear();
    impl_->WriteBack();
}

void Physics::Impl::Prepare() {
    if (rebindColliders) {
        rebindColliders = false;
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider* c = colliders[i];
            if (!c->fixture_ && c->IsActiveAndEnabled()) c->Rebuild();
        }
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
        Collider* c = colliders[i];
        if (!c->fixture_) continue;
        const Object& o = c->GetObject();
        // Re-parented: a box on another object's body may belong to a different body now.
        const Object* bodyObject = c->body_ ? &c->body_->GetObject() : nullptr;
        if (bodyObject != &o && (o.Parent() != c->parentSeen_ || (bodyObject && !o.IsChildOf(bodyObject)))) {
            c->parentSeen_ = o.Parent();
            RigidBody* nearest = o.GetInParent<RigidBody>();
            if (nearest != c->body_) {
                c->Rebuild();
                if (!c->fixture_) continue;
            } else if (bodyObject) {
                Frame f = FrameOf(*bodyObject);
                c->reshape(RelativeTo(o.WorldMatrix(), f.pos, f.deg));
            }
        }
        int layer = o.layer;
        if (layer != c->layer_) {
            c->layer_ = layer;
            c->fixture_->Refilter();
        }
    }
}

void Physics::Impl::SyncPosed(float dt) {
    const float teleportDist2 = kTeleportDistance * kTeleportDistance;
    for (RigidBody* rb : bodies) {
        b2Body* b = rb->body_;
        if (!b || !b->IsEnabled()) continue;
        if (!rb->kinematic_) {
            if (rb->transformMovedByCode()) {
                rb->turnPending_ = false;
                Frame f = FrameOf(rb->GetObject());
                b->SetTransform(ToB2(f.pos), f.deg * kDeg2Rad);
                b->SetAwake(true);
                rb->rememberTransform();
            } else if (rb->turnPending_) {
                rb->turnPending_ = false;
                float da = WrapAngle(rb->turnTo_ - b->GetAngle() * kRad2Deg) * kDeg2Rad;
                if (std::fabs(da) > 45.0f * kDeg2Rad) {
                    b->SetTransform(b->GetPosition(), rb->turnTo_ * kDeg2Rad);
                    continue;
                }
                // Box2D damps the spin before it turns the body by it.
                float w = b->GetAngularVelocity();
                rb->spinBeforeTurn_ = w;
                b->SetAngularVelocity((da / dt + w) * (1.0f + dt * b->GetAngularDamping()));
                b->SetAwake(true);
                turning.push_back(rb);
            }
            continue;
        }
        // A posed body standing still whose transform (and every ancestor's) has not moved
        // since the last step is where it was left: nothing to do.
        const Object& ro = rb->GetObject();
        if (rb->posedStill_ && ro.PoseVersion() == rb->posedSeen_) {
            bool own = true;
            for (b2Fixture* fx = b->GetFixtureList(); fx && own; fx = fx->GetNext())
                if (Collider* c = ColliderOf(fx); c && &c->GetObject() != &ro) own = false;
            if (own) continue;
        }
        Frame f = BodyFrameOf(*rb);
        rb->posedSeen_ = ro.PoseVersion();
        rb->posedStill_ = false;
        if (bool mirrored = f.world.Det() < 0; mirrored != rb->mirrored_) {
            // Joint anchors live in unmirrored body frames: make them again from the new pose.
            rb->mirrored_ = mirrored;
            if (b->GetJointList()) RefreshJoints(rb);
        }
        // Boxes follow a change of scale or mirroring of a posed figure. A box on the body's own
        // object changes only with the lengths, angle and handedness of the matrix's axes, which
        // a turn or a move leaves alone.
        const float shape[4] = {f.world.a * f.world.a + f.world.b * f.world.b, f.world.c * f.world.c + f.world.d * f.world.d,
                                f.world.a * f.world.c + f.world.b * f.world.d, f.world.Det()};
        const bool sameShape = std::fabs(shape[0] - rb->shape_[0]) < 1e-6f && std::fabs(shape[1] - rb->shape_[1]) < 1e-6f &&
                               std::fabs(shape[2] - rb->shape_[2]) < 1e-6f && std::fabs(shape[3] - rb->shape_[3]) < 1e-6f;
        std::copy(shape, shape + 4, rb->shape_);
        for (b2Fixture* fx = b->GetFixtureList(); fx; fx = fx->GetNext()) {
            Collider* c = ColliderOf(fx);
            if (!c) continue;
            const bool own = &c->GetObject() == &ro;
            if (own && sameShape && c->shapeFor_ == b) continue;
            const Affine& m = own ? f.world : c->GetObject().WorldMatrix();
            Affine s = RelativeTo(m, f.pos, f.deg);
            if (!Near(s, c->shape_)) c->reshape(s);
            c->shapeFor_ = own ? b : nullptr;
        }
        b2Vec2 cur = b->GetPosition();
        Vec2 d = f.pos - FromB2(cur);
        float da = WrapAngle(f.deg - b->GetAngle() * kRad2Deg);
        rb->followVelocity_ = d * (1.0f / dt);
        rb->followSpin_ = da / dt;
        bool jump = d.SqrLength() > teleportDist2 || std::fabs(da) > kTeleportDegrees;
        const bool still = d.SqrLength() <= 1e-12f && std::fabs(da) <= 1e-6f;
        if (!jump && Carries(b)) {
            // Arrive exactly at the transform's pose at the end of the step, pushing and
            // carrying what it touches.
            b->SetLinearVelocity(ToB2(rb->followVelocity_));
            b->SetAngularVelocity(da * kDeg2Rad / dt);
            rb->posedStill_ = still;
            continue;
        }
        rb->posedStill_ = still || jump;
        // Nothing rests on it: place it and let it sleep, so it costs no island and its joints
        // to other posed parts are not solved. Awake arrows still find it.
        if (!still) b->SetTransform(ToB2(f.pos), f.deg * kDeg2Rad);
        if (b->IsAwake()) b->SetAwake(false);
        if (jump) {
            rb->followVelocity_ = {};
            rb->followSpin_ = 0;
        }
    }
    for (Collider* c : colliders) {
        b2Body* b = c->ownStatic_;
        if (!b || !c->fixture_) continue;
        if (c->GetObject().PoseVersion() == c->staticSeen_) continue;  // not moved since the last step
        c->staticSeen_ = c->GetObject().PoseVersion();
        Frame f = FrameOf(c->GetObject());
        Affine s = RelativeTo(f.world, f.pos, f.deg);
        if (!Near(s, c->shape_)) c->reshape(s);
        b2Vec2 cur = b->GetPosition();
        if (std::fabs(cur.x - f.pos.x) < 1e-6f && std::fabs(cur.y - f.pos.y) < 1e-6f &&
            std::fabs(WrapAngle(f.deg - b->GetAngle() * kRad2Deg)) < 1e-4f)
            continue;
        b->SetTransform(ToB2(f.pos), f.deg * kDeg2Rad);
        // A moved static body does not wake what rests on it by itself.
        for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) e->other->SetAwake(true);
    }
}

void Physics::Impl::WriteBack() {
    ++stepNumber;
    for (auto& bucket : byDepth) bucket.clear();
    for (RigidBody* rb : bodies) {
        b2Body* b = rb->body_;
        if (!b || rb->kinematic_ || !b->IsEnabled()) continue;
        const Object& o = rb->GetObject();
        // A sleeping root body cannot have moved; a nested one may need its local pose
        // re-expressed under a parent that did.
        if (!b->IsAwake() && !o.Parent()) continue;
        size_t depth = 0;
        for (const Object* p = o.Parent(); p; p = p->Parent()) ++depth;
        if (depth >= byDepth.size()) byDepth.resize(depth + 1);
        byDepth[depth].push_back(rb);
    }
    for (size_t depth = 0; depth < byDepth.size(); ++depth) {
        for (RigidBody* rb : byDepth[depth]) {
            b2Body* b = rb->body_;
            Object& o = rb->GetObject();
            if (!b->IsAwake() && depth > 0) {
                // Asleep, and neither it nor anything above it moved since it was last written:
                // its local pose still says where it is.
                if (o.Parent()->PoseVersion() == rb->writtenParentPose_ && o.PoseVersion() == rb->writtenPose_) continue;
                // Asleep under a dynamic body that did not move either: nothing changed.
                if (rb->parentLooked_ != o.Parent() || !rb->parentBody_) {
                    rb->parentLooked_ = o.Parent();
                    rb->parentBody_ = o.Parent()->Get<RigidBody>();
                }
                const RigidBody* pb = rb->parentBody_.get();
                if (pb && !pb->kinematic_ && pb->body_ && pb->body_->IsEnabled() && pb->writtenStep_ != stepNumber)
                    continue;
            }
            Vec2 pos = FromB2(b->GetPosition());
            float deg = b->GetAngle() * kRad2Deg;
            if (depth == 0 && o.LocalScale().y > 0) {
                // A root's local pose is its world pose (a mirror in x leaves the y axis alone).
                o.SetLocalPosition(pos);
                o.SetLocalRotation(WrapAngle(deg));
            } else {
                o.SetWorldPose(pos, deg);
            }
            rb->rememberTransform();
            rb->writtenStep_ = stepNumber;
            if (o.Parent()) {
                rb->writtenParentPose_ = o.Parent()->PoseVersion();
                rb->writtenPose_ = o.PoseVersion();
            }
        }
    }
}

bool Physics::Impl::StillTouching(const Pair& p) {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    return a && b && a->IsActiveAndEnabled() && b->IsActiveAndEnabled();
}

void Physics::Impl::Deliver(const Pair& p, bool aSide) {
    if (!StillTouching(p)) return;
    const Handle<Collider>& self = aSide ? p.a : p.b;
    const Handle<Collider>& other = aSide ? p.b : p.a;
    Object& selfObject = self->GetObject();
    Object* bodyObject = self->body_ ? &self->body_->GetObject() : nullptr;
    targets.clear();
    auto collect = [this](Object& o) {
        for (auto& comp : o.Components())
            if (auto* beh = dynamic_cast<Behaviour*>(comp.get())) targets.emplace_back(beh);
    };
    collect(selfObject);
    if (bodyObject && bodyObject != &selfObject) collect(*bodyObject);
    Contact contact;
    contact.self = self;
    contact.other = other;
    contact.otherObject = Handle<Object>(&other->GetObject());
    contact.point = p.point;
    contact.trigger = p.trigger;
    // A handler may destroy, disable or add anything: the list was taken first, and every call
    // is checked again.
    size_t n = targets.size();
    for (size_t i = 0; i < n; ++i) {
        Handle<Behaviour> h = targets[i];
        if (!StillTouching(p)) return;
        Behaviour* beh = h.get();
        if (!beh || !beh->IsActiveAndEnabled()) continue;
        beh->OnContactBegin(contact);
    }
}

// Delivery contract: see the top of physics.h.
void Physics::DeliverContacts() {
    if (impl_->pending.empty()) return;
    std::swap(impl_->pending, impl_->delivering);
    impl_->pending.clear();
    for (const Impl::Pair& p : impl_->delivering) {
        impl_->Deliver(p, true);
        impl_->Deliver(p, false);
    }
    impl_->delivering.clear();
    impl_->targets.clear();
}

// ---------------------------------------------------------------------------------------------
// RigidBody

// A component whose object is destroyed while its own removal is still pending is freed without
// OnDetach; letting go here keeps the physics world from holding on to it.
RigidBody::~RigidBody() {
    if (slot_ >= 0) OnDetach();
}

void RigidBody::OnAttach() {
    Physics& ph = GetWorld().GetPhysics();
    Frame f = FrameOf(GetObject());
    b2BodyDef def;
    def.type = kinematic_ ? b2_kinematicBody : b2_dynamicBody;
    def.position = ToB2(f.pos);
    def.angle = f.deg * kDeg2Rad;
    def.gravityScale = gravityScale_;
    def.enabled = IsActiveAndEnabled();
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = ph.B2().CreateBody(&def);
    posedStill_ = false;
    mirrored_ = f.world.Det() < 0;
    rememberTransform();
    ph.Register(this);
    // Colliders below that settled for an ancestor's body or one of their own now belong here.
    std::vector<Collider*> below;
    GetObject().GetAllInChildren(below, true);
    for (Collider* c : below)
        if (c->IsActiveAndEnabled() && c->GetObject().GetInParent<RigidBody>() == this) c->Rebuild();
    ph.Internals().rebuildJoints = true;
    for (HingeJoint* j : GetObject().GetAllInChildren<HingeJoint>(true)) j->dirty_ = true;
}

void RigidBody::OnActivityChanged(bool active) {
    if (!body_) return;
    if (active) {
        // It may have been moved while switched off.
        Frame f = FrameOf(GetObject());
        body_->SetTransform(ToB2(f.pos), f.deg * kDeg2Rad);
        rememberTransform();
    }
    body_->SetEnabled(active);
}

void RigidBody::OnDetach() {
    Physics& ph = GetWorld().GetPhysics();
    if (body_) {
        // The colliders on this body look for another one before the next step.
        for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
            if (Collider* c = ColliderOf(f)) {
                c->fixture_ = nullptr;
                c->body_ = nullptr;
            }
        }
        ph.Internals().rebindColliders = true;
        ph.B2().DestroyBody(body_);  // joints say goodbye through the destruction listener
        body_ = nullptr;
    }

    for (HingeJoint* j : ph.Internals().joints)
        if (j->body_ == this) {
            j->body_ = nullptr;
            j->dirty_ = true;
            ph.Internals().rebuildJoints = true;
        }
    ph.Unregister(this);
}

void RigidBody::rememberTransform() noexcept {
    lastLocalPos_ = GetObject().LocalPosition();
    lastLocalRot_ = GetObject().LocalRotation();
}

bool RigidBody::transformMovedByCode() const noexcept {
    return GetObject().LocalPosition() != lastLocalPos_ || GetObject().LocalRotation() != lastLocalRot_;
}

void RigidBody::applyMass() {
    if (!body_ || kinematic_ || mass_ <= 0) return;
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    float scale = md.mass > 0 ? mass_ / md.mass : 1.0f;
    md.mass = mass_;
    md.I *= scale;
    body_->SetMassData(&md);
}

void RigidBody::SetKinematic(bool k) {
    if (k == kinematic_) return;
    kinematic_ = k;
    posedStill_ = false;
    if (!body_) return;
    Physics::Impl& impl = GetWorld().GetPhysics().Internals();
    if (turnPending_) {
        turnPending_ = false;
        body_->SetTransform(body_->GetPosition(), turnTo_ * kDeg2Rad);
    }
    impl.SetType(body_, k ? b2_kinematicBody : b2_dynamicBody);
    impl.RefreshJoints(this);
    followVelocity_ = {};
    followSpin_ = 0;
    body_->SetLinearVelocity(b2Vec2_zero);
    body_->SetAngularVelocity(0);
    if (!k) {
        // Start from where the figure is drawn, at rest.
        Frame f = FrameOf(GetObject());
        body_->SetTransform(ToB2(f.pos), f.deg * kDeg2Rad);
        body_->SetAwake(true);
        rememberTransform();
        applyMass();
    }
}

Vec2 RigidBody::Velocity() const {
    if (kinematic_) return followVelocity_;
    return body_ ? FromB2(body_->GetLinearVelocity()) : Vec2{};
}

void RigidBody::SetVelocity(Vec2 v) {
    if (body_) body_->SetLinearVelocity(ToB2(v));
}

float RigidBody::AngularVelocity() const {
    if (kinematic_) return followSpin_;
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : 0.0f;
}

void RigidBody::SetAngularVelocity(float degPerSec) {
    if (body_) body_->SetAngularVelocity(degPerSec * kDeg2Rad);
}

void RigidBody::AddImpulse(Vec2 impulse) {
    if (body_) body_->ApplyLinearImpulseToCenter(ToB2(impulse), true);
}

void RigidBody::AddImpulseAt(Vec2 impulse, Vec2 worldPoint) {
    if (body_) body_->ApplyLinearImpulse(ToB2(impulse), ToB2(worldPoint), true);
}

void RigidBody::SetGravityScale(float g) {
    gravityScale_ = g;
    if (body_) {
        body_->SetGravityScale(g);
        body_->SetAwake(true);
    }
}

void RigidBody::SetMass(float kg) {
    assert(kg >= 0);
    mass_ = std::max(0.0f, kg);
    if (mass_ > 0) applyMass();
    else if (body_) body_->ResetMassData();
}

void RigidBody::SetLinearDamping(float d) {
    if (body_) body_->SetLinearDamping(std::max(0.0f, d));
}

void RigidBody::SetAngularDamping(float d) {
    if (body_) body_->SetAngularDamping(std::max(0.0f, d));
}

void RigidBody::SetFixedRotation(bool f) {
    if (body_) body_->SetFixedRotation(f);
}

Vec2 RigidBody::Position() const { return body_ ? FromB2(body_->GetPosition()) : GetObject().Position(); }

float RigidBody::Angle() const {
    if (turnPending_) return turnTo_;
    return body_ ? body_->GetAngle() * kRad2Deg : GetObject().VisualAngle();
}

void RigidBody::MovePose(Vec2 pos, float visualDeg) {
    GetObject().SetWorldPose(pos, visualDeg);
    rememberTransform();
    turnPending_ = false;
    if (!body_) return;
    if (!kinematic_ && body_->IsEnabled() && !body_->GetJointList() && Vec2::Distance(FromB2(body_->GetPosition()), pos) < 1e-5f) {
        // A teleport re-inserts the body's boxes in the broad-phase twice per step. When nothing
        // solid is attached, spinning it to the new angle during the step is the same to everyone.
        bool triggersOnly = body_->GetFixtureList() != nullptr;
        for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) triggersOnly = triggersOnly && f->IsSensor();
        if (triggersOnly) {
            turnPending_ = true;
            turnTo_ = visualDeg;
            return;
        }
    }
    body_->SetTransform(ToB2(pos), visualDeg * kDeg2Rad);
    body_->SetAwake(true);
}

bool RigidBody::IsAwake() const { return body_ && body_->IsAwake(); }

void RigidBody::SetBullet(bool b) {
    if (body_) body_->SetBullet(b);
}

// ---------------------------------------------------------------------------------------------
// Collider

Collider::~Collider() {
    if (slot_ >= 0) OnDetach();
}

b2Body* Collider::host() const noexcept { return body_ ? body_->body_ : ownStatic_; }

const std::string& Collider::Tag() const { return tag_.empty() ? GetObject().tag : tag_; }

void Collider::OnAttach() {
    GetWorld().GetPhysics().Register(this);
    Rebuild();
}

void Collider::OnActivityChanged(bool active) {
    if (active) Rebuild();
    else destroyFixture();
}

void Collider::OnDetach() {
    Physics& ph = GetWorld().GetPhysics();
    destroyFixture();
    if (ownStatic_) {
        ph.B2().DestroyBody(ownStatic_);
        ownStatic_ = nullptr;
    }
    body_ = nullptr;
    ph.Unregister(this);
}

void Collider::destroyFixture() {
    if (!fixture_) return;
    b2Body* b = fixture_->GetBody();
    b->DestroyFixture(fixture_);
    fixture_ = nullptr;
    // A switched-off box belongs to no body; it looks for the nearest one when it comes back.
    if (body_) body_->applyMass();
    body_ = nullptr;
}

void Collider::Rebuild() {
    shapeFor_ = nullptr;
    Physics& ph = GetWorld().GetPhysics();
    destroyFixture();
    if (!IsActiveAndEnabled()) return;
    Object& o = GetObject();
    RigidBody* rb = o.GetInParent<RigidBody>();
    if (rb && !rb->body_) rb = nullptr;
    body_ = rb;
    Frame frame;
    Affine world;
    b2Body* b = nullptr;
    if (rb) {
        if (ownStatic_) {
            ph.B2().DestroyBody(ownStatic_);
            ownStatic_ = nullptr;
        }
        frame = FrameOf(rb->GetObject());
        world = &rb->GetObject() == &o ? frame.world : o.WorldMatrix();
        b = rb->body_;
    } else {
        frame = FrameOf(o);
        world = frame.world;
        if (!ownStatic_) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = ToB2(frame.pos);
            def.angle = frame.deg * kDeg2Rad;
            ownStatic_ = ph.B2().CreateBody(&def);
            staticSeen_ = ~0u;
        } else {
            ownStatic_->SetTransform(ToB2(frame.pos), frame.deg * kDeg2Rad);
        }
        b = ownStatic_;
    }
    shape_ = RelativeTo(world, frame.pos, frame.deg);
    b2PolygonShape poly;
    MakeBox(shape_, size_, offset_, poly);
    b2FixtureDef def;
    def.shape = &poly;
    def.density = density_;
    def.friction = friction_;
    def.restitution = restitution_;
    def.isSensor = trigger_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    layer_ = o.layer;
    parentSeen_ = o.Parent();
    fixture_ = b->CreateFixture(&def);
    if (rb) rb->applyMass();
}

void Collider::reshape(const Affine& s) {
    shape_ = s;
    if (!fixture_) return;
    // Changing the polygon in place keeps the contacts (and so reports no new ones).
    auto* poly = static_cast<b2PolygonShape*>(fixture_->GetShape());
    MakeBox(s, size_, offset_, *poly);
    b2Body* b = fixture_->GetBody();
    b->ResetMassData();
    if (body_) body_->applyMass();
    b2Vec2 v = b->GetLinearVelocity();
    float w = b->GetAngularVelocity();
    b->SetTransform(b->GetPosition(), b->GetAngle());  // refreshes the broad-phase bounds
    b->SetLinearVelocity(v);
    b->SetAngularVelocity(w);
}

void Collider::SetSize(Vec2 s) {
    size_ = {std::fabs(s.x), std::fabs(s.y)};
    if (fixture_) reshape(shape_);
}

void Collider::SetOffset(Vec2 o) {
    offset_ = o;
    if (fixture_) reshape(shape_);
}

void Collider::SetTrigger(bool t) {
    trigger_ = t;
    if (fixture_) fixture_->SetSensor(t);
}

void Collider::SetFriction(float f) {
    friction_ = std::max(0.0f, f);
    if (fixture_) fixture_->SetFriction(friction_);
}

void Collider::SetRestitution(float r) {
    restitution_ = std::max(0.0f, r);
    if (fixture_) fixture_->SetRestitution(restitution_);
}

void Collider::SetDensity(float d) {
    density_ = std::max(0.0f, d);
    if (!fixture_) return;
    fixture_->SetDensity(density_);
    fixture_->GetBody()->ResetMassData();
    if (body_) body_->applyMass();
}

std::vector<Vec2> Collider::WorldCorners() const {
    std::vector<Vec2> out;
    if (fixture_) {
        const auto* poly = static_cast<const b2PolygonShape*>(fixture_->GetShape());
        const b2Transform& xf = fixture_->GetBody()->GetTransform();
        for (int i = 0; i < poly->m_count; ++i) out.push_back(FromB2(b2Mul(xf, poly->m_vertices[i])));
        return out;
    }
    Affine m = GetObject().WorldMatrix();
    Vec2 h = size_ * 0.5f;
    for (Vec2 c : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}}) out.push_back(m.Apply(offset_ + c));
    return out;
}

bool Collider::OverlapsPoint(Vec2 world) const {
    return fixture_ && fixture_->GetBody()->IsEnabled() && fixture_->TestPoint(ToB2(world));
}

// ---------------------------------------------------------------------------------------------
// HingeJoint

HingeJoint::~HingeJoint() {
    if (slot_ >= 0) OnDetach();
}

void HingeJoint::OnAttach() { GetWorld().GetPhysics().Register(this); }

void HingeJoint::OnActivityChanged(bool active) {
    if (active) Rebuild();
    else destroyJoint();
}

void HingeJoint::OnDetach() {
    destroyJoint();
    GetWorld().GetPhysics().Unregister(this);
}

void HingeJoint::destroyJoint() {
    if (!joint_) return;
    GetWorld().GetPhysics().B2().DestroyJoint(joint_);
    joint_ = nullptr;
}

void HingeJoint::Connect(RigidBody* other) {
    connected_ = other;
    connectCalled_ = true;
    toWorld_ = other == nullptr;
    hasReference_ = false;
    Rebuild();
}

void HingeJoint::SetAnchor(Vec2 localAnchor) {
    anchor_ = localAnchor;
    if (joint_) Rebuild();
}

void HingeJoint::SetLimits(float minDeg, float maxDeg) {
    assert(minDeg <= maxDeg);
    if (minDeg > maxDeg) std::swap(minDeg, maxDeg);
    lower_ = minDeg;
    upper_ = maxDeg;
    if (joint_) static_cast<b2RevoluteJoint*>(joint_)->SetLimits(lower_ * kDeg2Rad, upper_ * kDeg2Rad);
}

void HingeJoint::SetUseLimits(bool use) {
    useLimits_ = use;
    if (joint_) static_cast<b2RevoluteJoint*>(joint_)->EnableLimit(use);
}

float HingeJoint::JointAngle() const {
    if (joint_) return static_cast<const b2RevoluteJoint*>(joint_)->GetJointAngle() * kRad2Deg;
    if (!dormant_ || !body_ || !body_->body_) return 0.0f;
    // Posed: read it from the bodies as the joint would.
    RigidBody* other = connected_.get();
    if (!toWorld_ && !(other && other->body_)) return 0.0f;
    float a = body_->body_->GetAngle(), b = other ? other->body_->GetAngle() : 0.0f;
    float ref = body_->mirrored_ == referenceMirrored_ ? reference_ : -reference_;
    return WrapAngle((b - a - ref) * kRad2Deg);
}

void HingeJoint::Break() {
    broken_ = true;
    dirty_ = false;
    dormant_ = false;
    destroyJoint();
}

void HingeJoint::Rebuild() {
    destroyJoint();
    dirty_ = false;
    dormant_ = false;
    if (broken_ || !connectCalled_ || !IsActiveAndEnabled()) return;
    Physics& ph = GetWorld().GetPhysics();
    Object& o = GetObject();
    RigidBody* self = o.GetInParent<RigidBody>();
    body_ = self;
    RigidBody* other = connected_.get();
    if (!toWorld_ && !other) return;  // the connected body is gone, and the joint with it
    if (!self || !self->body_ || (other && !other->body_)) {
        dirty_ = true;  // try again once the bodies exist
        ph.Internals().rebuildJoints = true;
        return;
    }
    if (other == self) {
        log_warning("physics: hinge joint on '" + o.name + "' connects a body to itself");
        return;
    }
    // Anchors come from the transforms: a kinematic body may still be on its way to its pose.
    Frame fa = FrameOf(self->GetObject());
    Frame fb;
    if (other) fb = FrameOf(other->GetObject());
    const bool mirrored = fa.world.Det() < 0;
    if (!hasReference_) {
        reference_ = WrapAngle(fb.deg - fa.deg) * kDeg2Rad;
        referenceMirrored_ = mirrored;
        hasReference_ = true;
    }
    if (self->kinematic_ && (!other || other->kinematic_)) {
        dormant_ = true;
        return;
    }
    Vec2 anchor = o.TransformPoint(anchor_);
    b2RevoluteJointDef def;
    def.bodyA = self->body_;
    def.bodyB = other ? other->body_ : ph.Internals().Ground();
    def.localAnchorA = ToB2(Affine::TRS(fa.pos, fa.deg, {1, 1}).Inverse().Apply(anchor));
    def.localAnchorB = other ? ToB2(Affine::TRS(fb.pos, fb.deg, {1, 1}).Inverse().Apply(anchor)) : ToB2(anchor);
    def.referenceAngle = mirrored == referenceMirrored_ ? reference_ : -reference_;
    def.enableLimit = useLimits_;
    def.lowerAngle = lower_ * kDeg2Rad;
    def.upperAngle = upper_ * kDeg2Rad;
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    joint_ = ph.B2().CreateJoint(&def);
}

}  // namespace nk
