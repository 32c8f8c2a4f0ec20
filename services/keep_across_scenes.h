#pragma once
// Objects that exist once for the whole run. The first one met becomes `instance` and its object
// is kept when scenes change; a later copy (a scene loaded again brings one along) destroys its
// object at once and does nothing more.
#include "platform/core/behaviour.h"

namespace nockout {

// True when `self` became the instance; false when another lives and `self` is going away.
template <class T>
bool ClaimSingleInstance(T* self, T*& instance) {
    if (instance && instance != self) {
        self->GetObject().Destroy();
        return false;
    }
    instance = self;
    self->GetObject().DontDestroyOnLoad();
    return true;
}

template <class T>
void ReleaseSingleInstance(T* self, T*& instance) {
    if (instance == self) instance = nullptr;
}

class KeepAcrossScenes : public nk::Behaviour {
public:
    static inline thread_local KeepAcrossScenes* instance = nullptr;
    void Awake() override { ClaimSingleInstance(this, instance); }
    void OnDestroy() override { ReleaseSingleInstance(this, instance); }
};

}  // namespace nockout
