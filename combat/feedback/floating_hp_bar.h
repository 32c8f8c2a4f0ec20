#pragma once
// The health bar under a fighter: its width follows the health ratio.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace nockout {

class FloatingHPBar : public nk::Behaviour {
public:
    static constexpr float kFullWidth = 1.339f;
    static constexpr float kHeight = 0.13f;

    nk::Handle<nk::Sprite> sprRend;  // drawn sliced, anchored at its left end

    // Width = clamp01(value) x full width; nothing happens without the sprite.
    void ShowHP(float value);

    void Awake() override;  // takes the first sprite of its object or its children when not set
};

// The bar template: the root carries the FloatingHPBar and a dark frame; the fill child in front
// of it is the bar's sprite, anchored at the left end of the frame.
FloatingHPBar* BuildFloatingHPBar(nk::World& world, nk::Object* parent = nullptr);

}  // namespace nockout
