#pragma once
// Scene objects: a tree with transforms, names, tags, layers, active flags and components.
//
// Transform conventions: world y points up and angles are degrees counter-clockwise. The world
// matrix is the product of every ancestor's translate-rotate-scale, so a negative x scale mirrors
// a whole figure. The world rotation reads as the sum of the local rotations along the chain
// (as a mirrored figure's animation data expects); SetRotation is its exact inverse.
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace nk {

class World;
class Component;
class Behaviour;

class Object {
public:
    Object(World& world, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    // --- Transform: local ---
    [[nodiscard]] Vec2 LocalPosition() const noexcept { return local_pos_; }
    [[nodiscard]] float LocalZ() const noexcept { return local_z_; }
    [[nodiscard]] float LocalRotation() const noexcept { return local_rot_; }
    [[nodiscard]] Vec2 LocalScale() const noexcept { return local_scale_; }
    void SetLocalPosition(Vec2 p) noexcept {
        local_pos_ = p;
        moved();
    }
    void SetLocalZ(float z) noexcept { local_z_ = z; }
    void SetLocalRotation(float deg) noexcept {
        local_rot_ = deg;
        moved();
    }
    void SetLocalScale(Vec2 s) noexcept {
        local_scale_ = s;
        moved();
    }

    // --- Transform: world ---
    // Kept from the last call until this object or an ancestor moves (a changed flag runs down
    // the subtree; a subtree already flagged is not walked again).
    [[nodiscard]] Affine WorldMatrix() const noexcept {
        if (world_stale_) refresh_world();
        return world_matrix_;
    }
    // Grows each time the world matrix goes stale: two equal readings mean the object has not
    // moved in the world in between (physics leaves unmoved posed bodies alone by it). Reading
    // it brings the world matrix up to date, so the next move counts.
    [[nodiscard]] uint32_t PoseVersion() const noexcept {
        if (world_stale_) refresh_world();
        return pose_version_;
    }
    [[nodiscard]] Vec2 Position() const noexcept { return WorldMatrix().t; }
    void SetPosition(Vec2 p) noexcept;
    [[nodiscard]] float Rotation() const noexcept;  // sum of local rotations up the chain
    void SetRotation(float deg) noexcept;
    [[nodiscard]] Vec2 LossyScale() const noexcept;  // product of local scales up the chain
    // The angle the object's y axis makes with world +y: what a player sees, mirrored or not.
    [[nodiscard]] float VisualAngle() const noexcept;
    // Place the object so its world position is pos and its visual angle is deg, keeping its scale.
    void SetWorldPose(Vec2 pos, float visual_deg) noexcept;
    [[nodiscard]] Vec2 TransformPoint(Vec2 local) const noexcept { return WorldMatrix().Apply(local); }
    [[nodiscard]] Vec2 InverseTransformPoint(Vec2 world) const noexcept {
        return WorldMatrix().Inverse().Apply(world);
    }
    [[nodiscard]] Vec2 Right() const noexcept { return Vec2::FromAngleDeg(Rotation()); }

    // --- Hierarchy ---
    [[nodiscard]] Object* Parent() const noexcept { return parent_; }
    [[nodiscard]] const std::vector<std::unique_ptr<Object>>& Children() const noexcept { return children_; }
    // Reparent; with keepWorld the object stays where it is on screen (position, angle, size and
    // mirroring), its local pose and scale absorbing the new parent's.
    void SetParent(Object* parent, bool keepWorld = true);
    // First descendant with this name (depth first), or a "a/b/c" path of child names.
    [[nodiscard]] Object* Find(const std::string& nameOrPath) const;
    [[nodiscard]] Object* Root() noexcept;
    [[nodiscard]] bool IsChildOf(const Object* ancestor) const noexcept;

    // --- Activity ---
    [[nodiscard]] bool ActiveSelf() const noexcept { return active_; }
    // Kept up to date by SetActive and SetParent, like the world matrix: no walk up the chain.
    [[nodiscard]] bool ActiveInHierarchy() const noexcept { return active_in_hierarchy_; }
    void SetActive(bool active);

    // --- Components ---
    template <class T, class... A>
    T* Add(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    [[nodiscard]] T* Get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !component_dead(*c)) return t;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] T* GetInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = Get<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] T* GetInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->Get<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !component_dead(*c)) out.push_back(t);
        for (auto& ch : children_) ch->GetAllInChildren(out, includeInactive);
    }
    template <class T>
    [[nodiscard]] std::vector<T*> GetAllInChildren(bool includeInactive = true) const {
        std::vector<T*> out;
        GetAllInChildren(out, includeInactive);
        return out;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const noexcept { return components_; }
    // Removes a component at the end of the frame.
    void RemoveComponent(Component* c);

    // --- Lifetime ---
    // Destroy at the end of this frame, or after `delay` seconds of game time.
    void Destroy(float delay = 0.0f);
    [[nodiscard]] bool PendingDestroy() const noexcept { return pending_destroy_; }
    // Keep this root object (and its subtree) when another scene loads.
    void DontDestroyOnLoad();
    [[nodiscard]] bool KeptAcrossLoads() const noexcept { return persistent_; }

    [[nodiscard]] World& GetWorld() const noexcept { return *world_; }
    [[nodiscard]] const Life& life_token() const noexcept { return life_; }

private:
    friend class World;
    void attach(std::unique_ptr<Component> c);
    static bool component_dead(const Component& c) noexcept;
    void set_active_recursive_notify(bool wasActive);
    void refresh_active() noexcept;
    void keep_world_matrix(const Affine& world) noexcept;
    void moved() noexcept {
        if (!world_stale_) mark_stale();
    }
    void mark_stale() noexcept;
    void refresh_world() const noexcept;

    World* world_;
    Life life_ = std::make_shared<LifeToken>();
    Vec2 local_pos_{};
    float local_z_ = 0;
    float local_rot_ = 0;
    Vec2 local_scale_{1, 1};
    // Invariant: a stale object has only stale descendants (a fresh one, only fresh ancestors).
    mutable Affine world_matrix_{};
    mutable bool world_stale_ = true;
    uint32_t pose_version_ = 0;
    bool active_ = true;
    bool active_in_hierarchy_ = true;  // active_ here and on every ancestor
    bool pending_destroy_ = false;
    bool persistent_ = false;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// A transform is an object: the bow follows its holder's "weaponHold" object.
using Transform = Object;

// Base of everything attached to an object.
class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    [[nodiscard]] Object& GetObject() const noexcept { return *object_; }
    [[nodiscard]] World& GetWorld() const noexcept { return object_->GetWorld(); }
    [[nodiscard]] const Life& life_token() const noexcept { return life_; }
    [[nodiscard]] bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool e);
    // Enabled and on an object active in the hierarchy.
    [[nodiscard]] bool IsActiveAndEnabled() const noexcept {
        return enabled_ && !removed_ && object_ && object_->ActiveInHierarchy() && !object_->PendingDestroy();
    }

protected:
    // Called once when attached to its object (the object is fully usable).
    virtual void OnAttach() {}
    // Called when the component's effective activity changes.
    virtual void OnActivityChanged(bool /*active*/) {}
    // Called once before destruction while the object still exists.
    virtual void OnDetach() {}

private:
    friend class Object;
    friend class World;
    Object* object_ = nullptr;
    Life life_ = std::make_shared<LifeToken>();
    bool enabled_ = true;
    bool removed_ = false;   // no longer counts as attached (removed or its object is going)
    bool detached_ = false;  // OnDetach has run
};

}  // namespace nk
