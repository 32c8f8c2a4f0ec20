/*
 * Maps a canvas point back into the button's own space to test touches, and plays a click sound,
 * if any, before raising the event. Turning touch off also drops a press in progress.
 */
#include "platform/ui/button.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

namespace nk {

void Button::SetTouchEnabled(bool on) {
    touchEnabled = on;
    if (!on) pressed_ = false;
}

bool Button::Touchable() const { return touchEnabled && IsActiveAndEnabled(); }

bool Button::HitTest(Vec2 ui) const {
    const Object& o = GetObject();
    auto* canvas = o.GetInParent<UiCanvas>();
    Affine m = canvas ? canvas->UiMatrix(o) : o.WorldMatrix();
    Vec2 local = m.Inverse().Apply(ui);
    auto* w = o.Get<Widget>();
    UiRect r = w ? w->LocalRect() : UiRect{-touchSize * 0.5f, touchSize * 0.5f};
    // touchSize counts when both sides are positive and keeps the widget's centre: centred at (10,
    // 0), 40 by 40 covers (-10, -20) to (30, 20).
    if (touchSize.x > 0 && touchSize.y > 0) {
        Vec2 c = r.Center();
        r = {c - touchSize * 0.5f, c + touchSize * 0.5f};
    }
    return r.Contains(local);
}

ButtonSounds& ButtonSoundsOf(World& world) { return world.Context<ButtonSounds>(); }

void Button::Click() {
    if (!silent) {
        if (const auto& click = ButtonSoundsOf(GetWorld()).click) click();
        else if (defaultClickSound) audio().Play(defaultClickSound, 1.0f, false);
    }
    onClick.Invoke();
}

}  // namespace nk
