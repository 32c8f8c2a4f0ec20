#include "platform/core/behaviour.h"

#include "platform/core/world.h"

namespace nk {

RoutineId Behaviour::StartRoutine(Routine r) {
    // A routine cannot start on a behaviour that is not running, as on an inactive object.
    if (!IsActiveAndEnabled()) return 0;
    return GetWorld().Routines().Start(*this, std::move(r));
}

void Behaviour::StopRoutine(RoutineId id) { GetWorld().Routines().Stop(id); }

void Behaviour::StopAllRoutines() { GetWorld().Routines().StopAll(*this); }

bool Behaviour::IsRoutineRunning(RoutineId id) const { return GetWorld().Routines().IsRunning(id); }

void Behaviour::OnAttach() {
    Awake();
    if (IsActiveAndEnabled()) OnEnable();
}

void Behaviour::OnActivityChanged(bool active) {
    if (active) {
        OnEnable();
    } else {
        // Timed sequences end when their object is switched off; disabling only the behaviour
        // leaves them running.
        if (!GetObject().ActiveInHierarchy()) StopAllRoutines();
        OnDisable();
    }
}

void Behaviour::OnDetach() {
    StopAllRoutines();
    OnDestroy();
}

}  // namespace nk
