/*
 * Maps between screen pixels and world units around the position of the camera's object, working
 * everything out afresh from the current screen size on each call.
 */
#include "platform/render/camera.h"

#include "platform/core/world.h"
#include "platform/input/input.h"

namespace nk {

Camera* Camera::Main(World& w) { return w.FindObjectOfType<Camera>(); }

void Camera::Awake() {}

Vec2 Camera::ScreenSize() const {
    Vec2 s = const_cast<World&>(GetWorld()).GetInput().screenSize;
    // Keeps the divisions by height and aspect finite when the screen size is zero.
    if (s.x < 1) s.x = 1;
    if (s.y < 1) s.y = 1;
    return s;
}

float Camera::HalfHeight() const {
    Vec2 s = ScreenSize();
    float aspect = s.x / s.y;
    // With size 5 and minAspect 16/9, a 4:3 screen gives about 6.67, so the half width stays 8.89.
    return minAspect > 0 && aspect < minAspect ? size * minAspect / aspect : size;
}

Vec2 Camera::HalfSize() const {
    Vec2 s = ScreenSize();
    float h = HalfHeight();
    return {h * s.x / s.y, h};
}

float Camera::UnitsPerPixel() const { return 2.0f * HalfHeight() / ScreenSize().y; }

Vec2 Camera::ScreenToWorld(Vec2 screen) const {
    Vec2 s = ScreenSize();
    float upp = UnitsPerPixel();
    Vec2 c = GetObject().Position();
    return {c.x + (screen.x - s.x * 0.5f) * upp, c.y - (screen.y - s.y * 0.5f) * upp};
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
    Vec2 s = ScreenSize();
    float upp = UnitsPerPixel();
    Vec2 c = GetObject().Position();
    // Undoes ScreenToWorld; a size of zero would divide by zero here.
    return {s.x * 0.5f + (world.x - c.x) / upp, s.y * 0.5f - (world.y - c.y) / upp};
}

}  // namespace nk
