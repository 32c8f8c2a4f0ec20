#pragma once
// Where an arrow is after some time of flight. Arrows fall with 2.5 times the world's gravity,
// so the guide dots and the real flight agree.
#include "platform/core/math.h"

namespace nockout {

class TrajectoryPredictor {
public:
    static constexpr float kArrowGravityScale = 2.5f;

    // 0.5 × (2.5 × gravity) × t² + v × t + p0.
    [[nodiscard]] static nk::Vec2 CalculatePosition(float elapsedTime, nk::Vec2 launchVelocity,
                                                    nk::Vec2 initalPosition, nk::Vec2 worldGravity) noexcept {
        const float t = elapsedTime;
        return worldGravity * (0.5f * kArrowGravityScale * t * t) + launchVelocity * t + initalPosition;
    }
};

}  // namespace nockout
