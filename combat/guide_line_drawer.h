#pragma once
// One dotted guide line of a bow: where the start of an arrow's flight would go. The bow hands it
// the launch point, direction, speed and draw strength; how the dots are laid out and drawn is the
// aiming code's business, which overrides Draw and Hide.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace nockout {

class GuideLineDrawer : public nk::Behaviour {
public:
    // Show the line for an arrow leaving `start` along `dir` at maxVelocity × multiplier.
    virtual void Draw(nk::Vec2 dir, nk::Vec2 start, float maxVelocity, float multiplier, int aimRange) {
        lastDir = dir;
        lastStart = start;
        lastVelocity = maxVelocity;
        lastMultiplier = multiplier;
        lastAimRange = aimRange;
        shown = true;
        drawCount++;
    }
    virtual void Hide() { shown = false; }

    // What the line shows now (read by the drawing and by tests).
    bool shown = false;
    nk::Vec2 lastDir{}, lastStart{};
    float lastVelocity = 0, lastMultiplier = 0;
    int lastAimRange = 0;
    int drawCount = 0;
};

}  // namespace nockout
