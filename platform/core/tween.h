#pragma once
// Tweens: a behaviour that moves one property of its object from a start to an end value.
// Position, rotation and scale act on the local transform; alpha and colour act on the first
// Tintable component of the object (a sprite, a label, a widget).
#include <functional>

#include "platform/core/behaviour.h"

namespace nk {

class Tintable {
public:
    virtual ~Tintable() = default;
    [[nodiscard]] virtual Color GetTint() const = 0;
    virtual void SetTint(Color c) = 0;
};

enum class TweenProperty { Position, Rotation, Scale, Alpha, Colour };
enum class TweenStyle { Once, Loop, PingPong };
enum class TweenCurve { Linear, EaseInOut, EaseIn, EaseOut };

class Tween : public Behaviour {
public:
    TweenProperty property = TweenProperty::Position;
    TweenStyle style = TweenStyle::Once;
    TweenCurve curve = TweenCurve::Linear;
    float duration = 1.0f;
    float delay = 0.0f;
    bool ignoreTimeScale = false;  // menus keep animating while the game is paused
    Vec2 fromVec{}, toVec{};       // position and scale
    float fromValue = 0, toValue = 0;  // rotation (degrees) and alpha
    Color fromColor{}, toColor{};
    std::function<void()> onFinished;

    // Back to the beginning of the current direction (factor 0 forward, 1 reverse) and applied.
    void ResetToBeginning();
    void PlayForward();
    void PlayReverse();
    // Sets the factor (0..1) and applies it at once.
    void Sample(float factor);
    [[nodiscard]] float Factor() const noexcept { return factor_; }
    [[nodiscard]] bool Playing() const noexcept { return playing_; }
    [[nodiscard]] int Direction() const noexcept { return direction_; }

    void Update() override;
    void Start() override;

private:
    void apply();
    [[nodiscard]] float eased(float t) const;
    float factor_ = 0;
    float delayLeft_ = -1;
    int direction_ = 1;
    bool playing_ = true;
};

// Helpers that add and start a tween on an object.
Tween* TweenPosition(Object& o, Vec2 from, Vec2 to, float duration, TweenStyle style = TweenStyle::Once);
Tween* TweenScale(Object& o, Vec2 from, Vec2 to, float duration, TweenStyle style = TweenStyle::Once);
Tween* TweenRotation(Object& o, float fromDeg, float toDeg, float duration, TweenStyle style = TweenStyle::Once);
Tween* TweenAlpha(Object& o, float from, float to, float duration, TweenStyle style = TweenStyle::Once);
Tween* TweenColour(Object& o, Color from, Color to, float duration, TweenStyle style = TweenStyle::Once);

}  // namespace nk
