/*
 * Copies a target's position, rotation or both onto its own object. SetFollow picks the target and
 * what to copy; Follow does it, each physics step or on a direct call.
 */
#include "combat/feedback/follow_transform.h"

namespace nockout {

void FollowTransform::SetFollow(nk::Transform* t, bool allowPosition, bool allowRotation) {
    transformToFollow = t;
    followPosition = allowPosition;
    followRotation = allowRotation;
}

void FollowTransform::Follow() {
    nk::Transform* t = transformToFollow.get();
    if (!t) return;
    nk::Object& o = GetObject();
    if (followPosition) o.SetPosition(t->Position());
    if (followRotation) o.SetRotation(t->Rotation());
}

void FollowTransform::FixedUpdate() { Follow(); }

}  // namespace nockout
