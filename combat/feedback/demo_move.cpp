/*
 * Moves its object round a list of points at a steady speed, returning to the first after the
 * last; with no points it stays put.
 */
#include "combat/feedback/demo_move.h"

#include "platform/core/world.h"

namespace nockout {

void DemoMove::Start() {
    currentPosID = 0;
    targetPos = positions.empty() ? GetObject().Position() : positions[0];
    moving = !positions.empty();
}

void DemoMove::FixedUpdate() {
    if (!moving || positions.empty()) return;
    nk::Object& o = GetObject();
    nk::Vec2 pos = o.Position();
    nk::Vec2 to = targetPos - pos;
    float stepLength = speed * GetWorld().Time().fixedDeltaTime;
    // Never past the point: a fast mover would otherwise swing round it for ever.
    float dist = to.Length();
    // At speed 2 and a 0.02 s step the reach is 0.04, so a point 0.03 away is landed on exactly.
    pos += dist <= stepLength ? to : to.Normalized() * stepLength;
    o.SetPosition(pos);
    if (nk::Vec2::Distance(pos, targetPos) < kArriveDistance) {
        // With three points, index 2 wraps to 0.
        currentPosID = (currentPosID + 1) % static_cast<int>(positions.size());
        targetPos = positions[static_cast<size_t>(currentPosID)];
    }
}

}  // namespace nockout
