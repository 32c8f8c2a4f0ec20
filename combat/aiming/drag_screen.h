#pragma once
// A drag surface: one area of the screen where a person aims. One finger drives it at a time; a
// second finger pressing while a drag runs is not taken, so it can drive another surface.
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/input/input.h"

namespace nockout {

class DragScreen : public nk::Behaviour, public nk::PointerReceiver {
public:
    nk::Vec3 startDrag{};
    nk::Vec3 endDrag{};
    bool dragging = false;
    nk::Event<nk::Vec3> onDragStart;
    nk::Event<nk::Vec3> onDragging;
    nk::Event<> onDragEnd;

    // The surface's area as fractions of the screen: x from left to right, y from top to bottom.
    float areaLeft = 0, areaTop = 0, areaRight = 1, areaBottom = 1;
    void SetArea(float left, float top, float right, float bottom) noexcept;
    [[nodiscard]] bool Contains(nk::Vec2 screen) const;
    // The finger that drives the current drag, -1 when none.
    [[nodiscard]] int DragPointer() const noexcept { return pointer_; }

    // Under the interface's buttons, which take their presses first.
    [[nodiscard]] int PointerPriority() const override { return -100; }
    bool OnPointerPress(int pointer, nk::Vec2 screen) override;
    void OnPointerMove(int pointer, nk::Vec2 screen) override;
    void OnPointerRelease(int pointer, nk::Vec2 screen) override;
    void OnPointerCancel(int pointer) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    int pointer_ = -1;
};

}  // namespace nockout
