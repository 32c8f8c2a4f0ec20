#include "combat/feedback/auto_scroll_uv.h"

#include <cmath>

#include "platform/core/world.h"

namespace nockout {

namespace {
float wrap01(float v) {
    v -= std::floor(v);
    return v >= 1.0f ? 0.0f : v;
}
// A component that reaches 1 starts again from 0 (it is not reduced by 1).
float advance(float offset, float delta) {
    offset += wrap01(delta);
    return offset >= 1.0f ? 0.0f : offset;
}
}  // namespace

void AutoScrollUV::Awake() {
    if (!quadRenderer) quadRenderer = GetObject().Get<nk::Sprite>();
}

void AutoScrollUV::FixedUpdate() {
    float step = GetWorld().Time().fixedDeltaTime;
    offset.x = advance(offset.x, step * speedX);
    offset.y = advance(offset.y, step * speedY);
    if (quadRenderer) quadRenderer->uvOffset = offset;
}

}  // namespace nockout
