/*
 * Draws a health ratio as a sliced sprite whose width changes while its left end stays put.
 * BuildFloatingHPBar creates a framed root with a fill child and gives that fill to the bar, and
 * ShowHP then only resizes it. Awake is the fallback for a bar whose sprite was not set.
 */
#include "combat/feedback/floating_hp_bar.h"

#include <cmath>

#include "platform/core/world.h"

namespace nockout {

void FloatingHPBar::Awake() {
    if (!sprRend) sprRend = GetObject().GetInChildren<nk::Sprite>(true);
}

void FloatingHPBar::ShowHP(float value) {
    if (!sprRend) return;
    // A fighter with no maximum gives no ratio at all; show it empty.
    float v = std::isnan(value) ? 0.0f : nk::Clamp01(value);
    // A ratio of 0.5 gives a width of 0.6695.
    sprRend->size = {v * kFullWidth, kHeight};
}

FloatingHPBar* BuildFloatingHPBar(nk::World& world, nk::Object* parent) {
    nk::Object* root = world.Create("HPBar", parent);
    auto* frame = root->Add<nk::Sprite>();
    frame->picture = "hpbar_frame";
    frame->drawMode = nk::DrawMode::Sliced;
    frame->size = {FloatingHPBar::kFullWidth + 0.06f, FloatingHPBar::kHeight + 0.06f};
    frame->color = {0.08f, 0.08f, 0.1f, 0.85f};
    frame->sortingOrder = 20;

    nk::Object* fillObject = world.Create("Fill", root);
    auto* fill = fillObject->Add<nk::Sprite>();
    fill->picture = "hpbar_fill";
    fill->drawMode = nk::DrawMode::Sliced;
    fill->pivot = {0, 0.5f};  // shrinks towards the left end
    // Half a width to the left centres the full bar on the root, from -0.6695 to 0.6695.
    fill->offset = {-FloatingHPBar::kFullWidth * 0.5f, 0};
    fill->size = {FloatingHPBar::kFullWidth, FloatingHPBar::kHeight};
    fill->color = nk::Color::Bytes(220, 40, 40);
    fill->sortingOrder = 21;

    auto* bar = root->Add<FloatingHPBar>();
    // Set explicitly, since a search from the root could pick the frame's sprite.
    bar->sprRend = fill;
    return bar;
}

}  // namespace nockout
