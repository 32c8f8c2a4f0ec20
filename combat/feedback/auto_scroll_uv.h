#pragma once
// Scrolls its sprite's texture by a speed in texture widths per second (clouds, water).
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace nockout {

class AutoScrollUV : public nk::Behaviour {
public:
    float speedX = 0, speedY = 0;
    nk::Handle<nk::Sprite> quadRenderer;
    nk::Vec2 offset{0, 0};

    void Awake() override;  // quadRenderer = the sprite of its own object
    void FixedUpdate() override;
};

}  // namespace nockout
