#pragma once
// A button: the widget on its object (or touchSize) is the touch area; pressing shrinks it a
// little, releasing over it clicks, and a click plays the click sound.
#include <functional>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"

namespace nk {

// How the buttons of a world click: the game installs its own player (which knows the sound
// setting), carried by the world (`ButtonSoundsOf(world)`).
struct ButtonSounds {
    std::function<void()> click;
};
[[nodiscard]] ButtonSounds& ButtonSoundsOf(World& world);

class Button : public Behaviour {
public:
    bool touchEnabled = true;   // the touch area; off, the button ignores presses and lets them through
    Vec2 touchSize{0, 0};       // virtual pixels; zero uses the widget's size
    float pressedScale = 0.92f;
    bool silent = false;        // no click sound
    bool onEdge = false;        // sits across its window's edge on purpose (a close button on a corner)
    Event<> onClick;

    // Without a click player in the world's ButtonSounds, defaultClickSound plays on the device.
    static inline ClipRef defaultClickSound;

    void SetTouchEnabled(bool on);
    [[nodiscard]] bool Pressed() const noexcept { return pressed_; }
    [[nodiscard]] bool Touchable() const;  // enabled, active and with its touch area on
    // Whether the interface point (already in the button's canvas space) is on the touch area.
    [[nodiscard]] bool HitTest(Vec2 uiPoint) const;
    // Raises the click as a tap would (with its sound).
    void Click();

    // Called by the canvas.
    void SetPressed(bool p) noexcept { pressed_ = p; }

private:
    bool pressed_ = false;
};

}  // namespace nk
