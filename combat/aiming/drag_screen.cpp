/*
 * Turns the pointer events of one finger into a drag: a press inside the area claims the finger,
 * its moves update the end point, and its release or cancel ends the drag. The surface receives
 * input only between OnEnable and OnDisable.
 */
#include "combat/aiming/drag_screen.h"

#include "platform/core/world.h"

namespace nockout {

void DragScreen::SetArea(float left, float top, float right, float bottom) noexcept {
    areaLeft = left;
    areaTop = top;
    areaRight = right;
    areaBottom = bottom;
}

// Before the screen size is known nothing is inside. On a 1000 by 500 screen, (250, 400) becomes
// (0.25, 0.8); points on an edge count.
bool DragScreen::Contains(nk::Vec2 screen) const {
    const nk::Vec2 size = GetWorld().GetInput().screenSize;
    if (size.x <= 0 || size.y <= 0) return false;
    const float fx = screen.x / size.x, fy = screen.y / size.y;
    return fx >= areaLeft && fx <= areaRight && fy >= areaTop && fy <= areaBottom;
}

bool DragScreen::OnPointerPress(int pointer, nk::Vec2 screen) {
    if (!IsActiveAndEnabled() || !Contains(screen)) return false;
    // A second finger cannot start another drag on this surface.
    if (dragging) return false;
    dragging = true;
    pointer_ = pointer;
    startDrag = {screen.x, screen.y, 0};
    endDrag = startDrag;
    onDragStart.Invoke(startDrag);
    return true;
}

void DragScreen::OnPointerMove(int pointer, nk::Vec2 screen) {
    if (!dragging || pointer != pointer_) return;
    endDrag = {screen.x, screen.y, 0};
    onDragging.Invoke(endDrag);
}

void DragScreen::OnPointerRelease(int pointer, nk::Vec2 /*screen*/) {
    if (!dragging || pointer != pointer_) return;
    dragging = false;
    pointer_ = -1;
    onDragEnd.Invoke();
}

void DragScreen::OnPointerCancel(int pointer) {
    // A drag that loses its finger ends as a release would, so no aim is left hanging.
    OnPointerRelease(pointer, {});
}

void DragScreen::OnEnable() { GetWorld().GetInput().AddReceiver(this); }

// A drag cut off here is dropped without invoking onDragEnd.
void DragScreen::OnDisable() {
    GetWorld().GetInput().RemoveReceiver(this);
    dragging = false;
    pointer_ = -1;
}

void DragScreen::OnDestroy() { GetWorld().GetInput().RemoveReceiver(this); }

}  // namespace nockout
