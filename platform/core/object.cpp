/*
 * Keeps a tree of named objects in which a parent owns its children and the world owns the roots.
 * The local pose is what is stored; the world matrix is a cache that a change marks stale down the
 * subtree. Whether an object is active in the tree is cached too: it is refreshed for the whole
 * subtree first, and only then are components told. Destroying an object or removing a component
 * is handed to the world.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/behaviour.h"
#include "platform/core/world.h"

namespace nk {

Object::Object(World& world, std::string n) : name(std::move(n)), world_(&world) {}

// Handles share this token, so clearing it makes those that outlive the object read as empty.
Object::~Object() { life_->alive = false; }

void Object::refresh_world() const noexcept {
    const Affine local = Affine::TRS(local_pos_, local_rot_, local_scale_);
    // The parent's matrix stands on the left, so the local pose is applied first and the parent's
    // after it.
    world_matrix_ = parent_ ? parent_->WorldMatrix() * local : local;
    world_stale_ = false;
}

void Object::mark_stale() noexcept {
    world_stale_ = true;
    // A child that is already stale is skipped below, so a parent's move does not raise its
    // version again until its matrix has been rebuilt.
    ++pose_version_;
    for (auto& ch : children_)
        if (!ch->world_stale_) ch->mark_stale();  // a stale child's subtree is flagged already
}

void Object::SetPosition(Vec2 p) noexcept {
    // Under a parent scaled flat, Inverse gives the identity and p is stored as if it were local.
    local_pos_ = parent_ ? parent_->WorldMatrix().Inverse().Apply(p) : p;
    moved();
}

// Adds up the stored angles without wrapping and without regard to mirrors: 200 under 200 gives
// 400. VisualAngle gives the angle as seen.
float Object::Rotation() const noexcept {
    float r = local_rot_;
    for (const Object* p = parent_; p; p = p->parent_) r += p->local_rot_;
    return r;
}

void Object::SetRotation(float deg) noexcept {
    local_rot_ = parent_ ? deg - parent_->Rotation() : deg;
    moved();
}

// Multiplies axis by axis and ignores the rotations between. A child turned 90 degrees under a
// parent scaled (2, 1) reports (2, 1), though its own x axis is stretched by 1.
Vec2 Object::LossyScale() const noexcept {
    Vec2 s = local_scale_;
    for (const Object* p = parent_; p; p = p->parent_) s = {s.x * p->local_scale_.x, s.y * p->local_scale_.y};
    return s;
}

float Object::VisualAngle() const noexcept {
    Affine m = WorldMatrix();
    // The y column is untouched by a mirror in x, so its direction gives the visible angle.
    float sy = local_scale_.y < 0 ? -1.0f : 1.0f;
    // The y column is (-sin, cos) times the y scale, so atan2(-c, d) recovers the angle; sy
    // cancels the object's own flip in y.
    return std::atan2(-m.c * sy, m.d * sy) * kRad2Deg;
}

void Object::SetWorldPose(Vec2 pos, float visualDeg) noexcept {
    Affine parentM = parent_ ? parent_->WorldMatrix() : Affine{};
    Affine target = Affine::TRS(pos, visualDeg, {1, 1});
    // Keep the handedness of the current chain: a mirrored figure stays mirrored.
    float det = parentM.Det() * local_scale_.x * local_scale_.y;
    // Multiplying on the right mirrors x in the object's own axes and leaves the y column, and so
    // the visible angle, alone.
    if (det < 0) target = target * Affine::TRS({0, 0}, 0, {-1, 1});
    Affine local = parentM.Inverse() * target;
    local_pos_ = local.t;
    // local = R(theta) * diag(sign) up to scale; recover theta from the y column.
    float sx = local_scale_.x < 0 ? -1.0f : 1.0f, sy = local_scale_.y < 0 ? -1.0f : 1.0f;
    float yx = local.c * sy, yy = local.d * sy;
    (void)sx;
    // Only position and angle are taken from the solved matrix; the local scale stays as it was.
    local_rot_ = std::atan2(-yx, yy) * kRad2Deg;
    moved();
}

void Object::SetParent(Object* parent, bool keepWorld) {
    // A null parent makes the object a root. Hanging an object under itself or a descendant would
    // close a loop that no root owns, so such requests are ignored.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    bool wasActive = ActiveInHierarchy();
    Affine before = WorldMatrix();
    std::unique_ptr<Object> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [this](auto& c) { return c.get() == this; });
        // self holds the object while it changes owner; erasing the slot without it would destroy
        // the object in the middle of this call.
        self = std::move(*it);
        sib.erase(it);
    } else {
        self = world_->TakeRoot(this);
    }
    parent_ = parent;
    mark_stale();
    refresh_active();
    if (parent) parent->children_.push_back(std::move(self));
    else world_->OnRootAdded(std::move(self));
    // Must follow the change of parent_, because the local pose is solved against the new parent.
    if (keepWorld) keep_world_matrix(before);
    // Components are told last, when links, pose and active state are all settled, since their
    // hooks may read them.
    set_active_recursive_notify(wasActive);
}

void Object::keep_world_matrix(const Affine& world) noexcept {
    // Solve for the local pose that reproduces what was on screen, mirroring included: a child
    // taken out of a mirrored figure keeps its look by taking the mirror into its own scale.
    Affine local = parent_ ? parent_->WorldMatrix().Inverse() * world : world;
    float sySign = local_scale_.y < 0 ? -1.0f : 1.0f;
    float syMag = std::hypot(local.c, local.d);
    float theta = std::atan2(-local.c * sySign, local.d * sySign);
    // Measures the x column along the turned x axis, keeping its sign: a mirror comes out as a
    // negative x scale, while y keeps its old sign. For the matrix columns (-1, 0) and (0, 1) with
    // a positive y scale, theta is 0 and the scale becomes (-1, 1).
    float sx = local.a * std::cos(theta) + local.b * std::sin(theta);
    local_pos_ = local.t;
    local_rot_ = theta * kRad2Deg;
    local_scale_ = {sx, sySign * syMag};
    moved();
}

// A plain name is searched through the whole subtree, each child before its descendants. A path
// with a slash is followed from the direct children, one level per part, taking the first child
// that matches and never going back to a later one of the same name.
Object* Object::Find(const std::string& path) const {
    auto slash = path.find('/');
    if (slash != std::string::npos) {
        const Object* cur = this;
        size_t start = 0;
        while (cur && start <= path.size()) {
            size_t end = path.find('/', start);
            std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const Object* next = nullptr;
            for (auto& c : cur->children_)
                if (c->name == part) { next = c.get(); break; }
            cur = next;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return const_cast<Object*>(cur);
    }
    for (auto& c : children_) {
        if (c->name == path) return c.get();
        if (auto* f = c->Find(path)) return f;
    }
    return nullptr;
}

Object* Object::Root() noexcept {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

bool Object::IsChildOf(const Object* ancestor) const noexcept {
    for (const Object* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

void Object::refresh_active() noexcept {
    // Reads the parent's cached state, so the parent must be refreshed first; the recursion runs
    // from the top down for that reason.
    const bool now = active_ && (!parent_ || parent_->active_in_hierarchy_);
    if (now == active_in_hierarchy_) return;  // then the subtree below agrees already
    active_in_hierarchy_ = now;
    for (auto& ch : children_) ch->refresh_active();
}

void Object::SetActive(bool active) {
    if (active == active_) return;
    // Under an inactive parent only the object's own flag changes; the state in the tree stays the
    // same and no hook runs.
    bool was = ActiveInHierarchy();
    active_ = active;
    refresh_active();
    set_active_recursive_notify(was);
}

void Object::set_active_recursive_notify(bool wasActive) {
    bool now = ActiveInHierarchy();
    if (now == wasActive) return;
    // Notify this subtree, skipping children whose own flag keeps them inactive either way.
    std::vector<Object*> stack{this};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o != this && !o->active_) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->enabled_ && !c->removed_) c->OnActivityChanged(now);
        }
        for (auto& ch : o->children_) stack.push_back(ch.get());
    }
}

// The component is linked and stored before OnAttach, so its first hooks can already reach their
// object. The world hears of it only after those hooks have run.
void Object::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    raw->OnAttach();
    world_->OnComponentAttached(raw);
}

bool Object::component_dead(const Component& c) noexcept { return c.removed_; }

void Object::RemoveComponent(Component* c) {
    // Null or an already removed component is ignored, so asking twice is allowed.
    if (!c || c->removed_) return;
    world_->MarkComponentRemoved(c);
}

void Object::Destroy(float delay) { world_->MarkDestroy(this, delay); }

void Object::DontDestroyOnLoad() {
    // The mark goes on the root, whichever object in the tree this is called on.
    Object* r = Root();
    r->persistent_ = true;
}

Component::~Component() { life_->alive = false; }

void Component::SetEnabled(bool e) {
    if (e == enabled_) return;
    bool activeBefore = IsActiveAndEnabled();
    enabled_ = e;
    bool activeAfter = IsActiveAndEnabled();
    // On an inactive object both states are false, so the flag changes without a hook; SetActive
    // will later notify the component if it is enabled.
    if (activeBefore != activeAfter && !removed_) OnActivityChanged(activeAfter);
}

}  // namespace nk
