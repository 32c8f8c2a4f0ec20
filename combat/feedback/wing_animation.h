#pragma once
// A random, slow breathing sway: the object's scale and position tweens ping-pong with settings
// drawn when it starts, so a flock of wings never moves in step.
#include "platform/core/behaviour.h"

namespace nockout {

class WingAnimation : public nk::Behaviour {
public:
    // Sets up the object's scale and position tweens (adding them when missing) and plays them.
    void Start() override;
};

}  // namespace nockout
