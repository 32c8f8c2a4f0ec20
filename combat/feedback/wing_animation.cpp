/*
 * Gives an object a slow, endless sway by running its local scale and position back and forth
 * between their values at Start and random targets. tween_of finds or adds the tween for a
 * property, Start fills it in, and restart sets the style and plays it.
 */
#include "combat/feedback/wing_animation.h"

#include "platform/core/random.h"
#include "platform/core/tween.h"

namespace nockout {

namespace {

// Reuses a tween already on the object, so that two do not compete for one property.
nk::Tween* tween_of(nk::Object& o, nk::TweenProperty p) {
    for (auto& c : o.Components())
        if (auto* t = dynamic_cast<nk::Tween*>(c.get()); t && t->property == p) return t;
    nk::Tween* t = o.Add<nk::Tween>();
    t->property = p;
    return t;
}

void restart(nk::Tween& t) {
    t.style = nk::TweenStyle::PingPong;
    t.curve = nk::TweenCurve::EaseInOut;
    t.PlayForward();
    t.ResetToBeginning();
}

}  // namespace

void WingAnimation::Start() {
    nk::Object& o = GetObject();
    nk::Random& r = nk::rng();
    nk::Vec2 scale = o.LocalScale();
    nk::Vec2 pos = o.LocalPosition();

    nk::Tween* s = tween_of(o, nk::TweenProperty::Scale);
    s->duration = r.Range(1.2f, 2.5f);
    float sx = r.Range(0.95f, 0.98f);
    float sy = r.Range(0.95f, 0.98f);
    s->fromVec = scale;
    s->toVec = {sx, sy};
    restart(*s);

    nk::Tween* p = tween_of(o, nk::TweenProperty::Position);
    p->duration = r.Range(1.2f, 2.5f);
    // Separate signs allow four diagonals: signs -1 and 1 with 0.2 and 0.1 give a shift of (-0.2,
    // 0.1).
    float signX = static_cast<float>(r.Sign());
    float dx = r.Range(0.1f, 0.25f);
    float signY = static_cast<float>(r.Sign());
    float dy = r.Range(0.1f, 0.25f);
    p->fromVec = pos;
    p->toVec = pos + nk::Vec2{signX * dx, signY * dy};
    restart(*p);
}

}  // namespace nockout
