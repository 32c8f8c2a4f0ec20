#pragma once
// Behaviours: components with hooks the world calls, and owners of routines.
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace nk {

class Collider;

// A contact that began during the last physics step, delivered after the step.
struct Contact {
    Handle<Collider> self;   // the collider of this object (or of its body) that was touched
    Handle<Collider> other;  // the collider it touched
    Handle<Object> otherObject;
    Vec2 point{};            // an approximate world point of the contact
    bool trigger = false;    // either collider is a trigger
};

class Behaviour : public Component {
public:
    // Hooks, in the order the world calls them for one behaviour:
    virtual void Awake() {}        // once, when attached
    virtual void Start() {}        // once, before its first Update or FixedUpdate
    virtual void FixedUpdate() {}  // every physics step, before the physics world steps
    virtual void Update() {}       // every frame
    virtual void LateUpdate() {}   // every frame, after every Update and routine
    virtual void OnContactBegin(const Contact&) {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}    // once, before the behaviour goes away

    // Starts a routine owned by this behaviour; it runs at once until its first wait.
    RoutineId StartRoutine(Routine r);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    [[nodiscard]] bool IsRoutineRunning(RoutineId id) const;

protected:
    void OnAttach() override;
    void OnActivityChanged(bool active) override;
    void OnDetach() override;

private:
    friend class World;
    bool started_ = false;
};

}  // namespace nk
