#pragma once
// The orthographic camera: the object's position is the centre of the view; `size` is half the
// view's height in world units, and the width follows the screen's aspect ratio (down to
// minAspect; narrower screens see more above and below instead).
#include "platform/core/behaviour.h"

namespace nk {

class Camera : public Behaviour {
public:
    float size = 5.0f;
    // On screens narrower than this (4:3 tablets) the view grows taller instead of losing its
    // sides, so what fits a 16:9 screen always shows. 0 keeps the height fixed everywhere.
    float minAspect = 16.0f / 9.0f;
    Color background{0.1f, 0.1f, 0.12f, 1};

    [[nodiscard]] static Camera* Main(World& w);
    void Awake() override;

    // Screen pixels (origin top-left, y down) to world units (y up), and back.
    [[nodiscard]] Vec2 ScreenToWorld(Vec2 screen) const;
    [[nodiscard]] Vec2 WorldToScreen(Vec2 world) const;
    // Half the width and height of the view in world units.
    [[nodiscard]] Vec2 HalfSize() const;
    [[nodiscard]] Vec2 ScreenSize() const;
    // World units per pixel.
    [[nodiscard]] float UnitsPerPixel() const;
    // Half the height of the view in world units: size, or more on narrow screens.
    [[nodiscard]] float HalfHeight() const;
};

}  // namespace nk
