#pragma once
// The orthographic camera: the object's position is the centre of the view; `size` is half the
// view's height in world units, and the width follows the screen's aspect ratio.
#include "platform/core/behaviour.h"

namespace nk {

class Camera : public Behaviour {
public:
    float size = 5.0f;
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
};

}  // namespace nk
