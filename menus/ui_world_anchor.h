#pragma once
// Keeps an object of the world (a fighter drawn by the battle camera) standing under a spot of
// the interface, sized in interface pixels, and shown only while that spot is shown.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace nockout {

class UiWorldAnchor : public nk::Behaviour {
public:
    nk::Handle<nk::Object> target;  // a root object of the world
    // Interface pixels per unit of the target's local space.
    float pixelsPerUnit = 1;

    void Apply();
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { Apply(); }
};

}  // namespace nockout
