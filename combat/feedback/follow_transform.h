#pragma once
// Copies another object's world position and/or rotation every physics step (the bow follows the
// fighter's hand, the platform follows the fighter's anchor).
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace nockout {

class FollowTransform : public nk::Behaviour {
public:
    nk::Handle<nk::Transform> transformToFollow;
    bool followPosition = true;
    bool followRotation = true;

    void SetFollow(nk::Transform* t, bool allowPosition, bool allowRotation);
    // Snaps to the target now (the step does the same); nothing without a target.
    void Follow();

    void FixedUpdate() override;
};

}  // namespace nockout
