/*
 * Each update turns elapsed time into a linear factor between 0 and 1, then writes the value for
 * that factor to the object. Easing is applied only when writing, so looping, bouncing and
 * reversing work on the plain factor. The world calls Start before the first Update, which is
 * where an unset delay is filled in. The helpers at the end add the component, set its end points
 * and show the start value at once.
 */
#include "platform/core/tween.h"

#include <cmath>

#include "platform/core/world.h"

namespace nk {

void Tween::Start() {
    // A negative delayLeft_ means not set yet, so a delay assigned after a helper returns still
    // counts, and one already set by ResetToBeginning is kept.
    if (delayLeft_ < 0) delayLeft_ = delay;
}

void Tween::ResetToBeginning() {
    factor_ = direction_ > 0 ? 0.0f : 1.0f;
    delayLeft_ = delay;
    apply();
}

void Tween::PlayForward() {
    // The factor is kept, so turning round halfway runs on from there. Enabling is needed because
    // a finished Once tween disables itself.
    direction_ = 1;
    playing_ = true;
    SetEnabled(true);
}

void Tween::PlayReverse() {
    direction_ = -1;
    playing_ = true;
    SetEnabled(true);
}

void Tween::Sample(float f) {
    factor_ = Clamp01(f);
    apply();
}

float Tween::eased(float t) const {
    switch (curve) {
        case TweenCurve::Linear: return t;
        case TweenCurve::EaseIn: return t * t;
        case TweenCurve::EaseOut: return 1 - (1 - t) * (1 - t);
        case TweenCurve::EaseInOut: return t * t * (3 - 2 * t);
    }
    return t;
}

void Tween::apply() {
    Object& o = GetObject();
    float t = eased(factor_);
    switch (property) {
        case TweenProperty::Position: o.SetLocalPosition(fromVec + (toVec - fromVec) * t); break;
        case TweenProperty::Scale: o.SetLocalScale(fromVec + (toVec - fromVec) * t); break;
        case TweenProperty::Rotation: o.SetLocalRotation(Lerp(fromValue, toValue, t)); break;
        case TweenProperty::Alpha:
            if (auto* tint = o.Get<Tintable>()) {
                Color c = tint->GetTint();
                c.a = Lerp(fromValue, toValue, t);
                tint->SetTint(c);
            }
            break;
        case TweenProperty::Colour:
            if (auto* tint = o.Get<Tintable>()) tint->SetTint(Color::Lerp(fromColor, toColor, t));
            break;
    }
}

void Tween::Update() {
    if (!playing_) return;
    const Clock& c = GetWorld().Time();
    float dt = ignoreTimeScale ? c.unscaledDeltaTime : c.deltaTime;
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // Time beyond the delay counts as motion: 0.010 s left and a frame of 0.016 s give a first
        // step of 0.006 s.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    float step = duration > 0 ? dt / duration : 1.0f;
    factor_ += step * static_cast<float>(direction_);
    bool finished = false;
    if (style == TweenStyle::Once) {
        if (factor_ >= 1 || factor_ <= 0) {
            factor_ = Clamp01(factor_);
            finished = true;
        }
    } else if (style == TweenStyle::Loop) {
        // 2.3 becomes 0.3 and, in reverse, -0.3 becomes 0.7; exactly 1 stays, so the end value can
        // show.
        if (factor_ > 1) factor_ -= std::floor(factor_);
        if (factor_ < 0) factor_ += std::ceil(-factor_);
    } else {  // ping-pong bounces back and forth forever
        // A long frame may fold more than once: 2.5 becomes -0.5, then 0.5, with the direction
        // flipped twice and so unchanged.
        while (factor_ > 1 || factor_ < 0) {
            if (factor_ > 1) { factor_ = 2 - factor_; direction_ = -direction_; }
            if (factor_ < 0) { factor_ = -factor_; direction_ = -direction_; }
        }
    }
    apply();
    if (finished) {
        // The state settles before the callback runs, so a callback that plays the tween again is
        // not undone afterwards.
        playing_ = false;
        SetEnabled(false);
        if (onFinished) {
            auto cb = onFinished;  // the callback may replace or destroy this tween
            cb();
        }
    }
}

namespace {
Tween* make(Object& o, TweenProperty p, float duration, TweenStyle style) {
    Tween* t = o.Add<Tween>();
    t->property = p;
    t->duration = duration;
    t->style = style;
    return t;
}
}  // namespace

Tween* TweenPosition(Object& o, Vec2 from, Vec2 to, float d, TweenStyle s) {
    Tween* t = make(o, TweenProperty::Position, d, s);
    t->fromVec = from; t->toVec = to; t->Sample(0);
    return t;
}
Tween* TweenScale(Object& o, Vec2 from, Vec2 to, float d, TweenStyle s) {
    Tween* t = make(o, TweenProperty::Scale, d, s);
    t->fromVec = from; t->toVec = to; t->Sample(0);
    return t;
}
Tween* TweenRotation(Object& o, float from, float to, float d, TweenStyle s) {
    Tween* t = make(o, TweenProperty::Rotation, d, s);
    t->fromValue = from; t->toValue = to; t->Sample(0);
    return t;
}
Tween* TweenAlpha(Object& o, float from, float to, float d, TweenStyle s) {
    Tween* t = make(o, TweenProperty::Alpha, d, s);
    t->fromValue = from; t->toValue = to; t->Sample(0);
    return t;
}
Tween* TweenColour(Object& o, Color from, Color to, float d, TweenStyle s) {
    Tween* t = make(o, TweenProperty::Colour, d, s);
    t->fromColor = from; t->toColor = to; t->Sample(0);
    return t;
}

}  // namespace nk
