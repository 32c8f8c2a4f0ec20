/*
 * Shows an arrow's predicted flight as a row of dots. MakeGuideLineDrawer builds the dots once,
 * hidden; Draw then places and shows them and Hide switches them off, so aiming creates no
 * objects.
 */
#include "combat/aiming/guide_line_dots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/aiming/trajectory_predictor.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"

namespace nockout {

void GuideLineDots::ShowShootLine(nk::Vec2 dir, nk::Vec2 start, float maxVelocity, float multiplier, int length) {
    // Only the direction of `dir` matters; its length is normalised away.
    const nk::Vec2 v = dir.Normalized() * maxVelocity * multiplier;
    const nk::Vec2 gravity = GetWorld().GetPhysics().Gravity();
    // Limits `length` to the dots that exist; zero or less shows none.
    const int n = std::min<int>(length, static_cast<int>(dots.size()));
    // Dots keep their own size whatever the scale of the fighter that carries the line.
    const nk::Vec2 ls = GetObject().LossyScale();
    // A carrier scaled by 2 gives 0.5, and a mirrored one still gives a positive value. A scale
    // near zero falls back to 1 to avoid the division.
    const nk::Vec2 keep{std::fabs(ls.x) > 1e-4f ? 1.0f / std::fabs(ls.x) : 1.0f,
                        std::fabs(ls.y) > 1e-4f ? 1.0f / std::fabs(ls.y) : 1.0f};
    for (int i = 0; i < n; ++i) {
        nk::Transform* dot = dots[static_cast<size_t>(i)].get();
        if (!dot) continue;
        dot->SetActive(true);
        dot->SetLocalScale(keep);
        // Dot 0 sits on `start` itself and dot 19 at 0.38 seconds of flight.
        dot->SetPosition(TrajectoryPredictor::CalculatePosition(static_cast<float>(i) * kDotStep, v, start, gravity));
    }
}

void GuideLineDots::HideShootLine() {
    const size_t n = std::min<size_t>(kDotCount, dots.size());
    for (size_t i = 0; i < n; ++i)
        if (nk::Transform* dot = dots[i].get()) dot->SetActive(false);
}

void GuideLineDots::Draw(nk::Vec2 dir, nk::Vec2 start, float maxVelocity, float multiplier, int aimRange) {
    GuideLineDrawer::Draw(dir, start, maxVelocity, multiplier, aimRange);
    ShowShootLine(dir, start, maxVelocity, multiplier, aimRange);
}

void GuideLineDots::Hide() {
    GuideLineDrawer::Hide();
    HideShootLine();
}

void GuideLineDots::Start() { HideShootLine(); }

GuideLineDots* MakeGuideLineDrawer(nk::World& world, nk::Object* parent) {
    nk::Object* root = world.Create("GuideLine", parent);
    auto* drawer = root->Add<GuideLineDots>();
    for (int i = 0; i < GuideLineDots::kDotCount; ++i) {
        nk::Object* dot = world.Create("dot" + std::to_string(i), root);
        auto* s = dot->Add<nk::Sprite>();
        s->picture = "guide_dot";
        // Later dots shrink and fade a little, so the line reads as a direction.
        const float k = 1.0f - 0.5f * static_cast<float>(i) / GuideLineDots::kDotCount;
        s->size = {0.55f * k, 0.55f * k};
        s->color = nk::Color{1, 1, 1, 0.55f + 0.4f * k};
        s->sortingLayer = "Upper";
        s->sortingOrder = 300;
        dot->SetActive(false);
        drawer->dots.emplace_back(dot);
    }
    return drawer;
}

}  // namespace nockout
