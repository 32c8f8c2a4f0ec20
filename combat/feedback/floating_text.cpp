/*
 * Throws a short label from a point and fades it while physics carries it. BuildFloatingText
 * assembles a label, a kinematic body and a disabled alpha tween; ShowText then fills in the
 * label, restarts the fade and releases the body. ShowText skips whichever of the three parts is
 * absent.
 */
#include "combat/feedback/floating_text.h"

#include "platform/core/random.h"
#include "platform/core/world.h"

namespace nockout {

void FloatingText::Awake() {
    nk::Object& o = GetObject();
    if (!text) text = o.Get<nk::TextMesh>();
    if (!rb2d) rb2d = o.Get<nk::RigidBody>();
    // The object may carry tweens for other properties, so the first one driving alpha is taken.
    if (!tAlpha)
        for (auto& c : o.Components())
            if (auto* t = dynamic_cast<nk::Tween*>(c.get()); t && t->property == nk::TweenProperty::Alpha) {
                tAlpha = t;
                break;
            }
}

void FloatingText::ShowText(const std::string& content, nk::Color color, float duration, nk::Vec2 position) {
    nk::Object& o = GetObject();
    o.SetPosition(position);
    if (text) {
        text->text = content;
        text->color = color;
        text->sortingLayer = "Upper";
        text->sortingOrder = 10;
    }
    if (tAlpha) {
        // Fully gone when the controller removes the text at duration x 1.25.
        tAlpha->delay = duration * 0.25f;
        // With a duration of 2 the fade waits 0.5 s and runs 2 s, ending at 2.5 s.
        tAlpha->duration = duration;
        tAlpha->PlayForward();
        tAlpha->ResetToBeginning();
    }
    if (rb2d) {
        rb2d->MovePose(position, 0);
        rb2d->SetKinematic(false);
        rb2d->SetGravityScale(2.5f);
        nk::Random& r = nk::rng();
        float sign = static_cast<float>(r.Sign());
        float x = r.Range(5.0f, 8.0f);
        float y = r.Range(15.0f, 20.0f);
        // At the template's mass of 1 the impulse equals the change in velocity: 5 to 8 sideways
        // and 15 to 20 up.
        rb2d->AddImpulse({sign * x, y});
    }
}

nk::Object* BuildFloatingText(nk::World& world) {
    nk::Object* o = world.Create("FloatingText");
    auto* label = o->Add<nk::TextMesh>();
    label->height = kFloatingTextHeight;
    label->outline = true;
    label->outlineColor = {0, 0, 0, 0.85f};
    label->sortingLayer = "Upper";
    label->sortingOrder = 10;
    auto* body = o->Add<nk::RigidBody>();
    // Kinematic until ShowText, so a copy not yet shown does not fall.
    body->SetKinematic(true);
    body->SetFixedRotation(true);
    // Box2D gives a body without colliders no mass, and then no impulse or gravity moves it.
    body->SetMass(1);
    nk::Tween* fade = nk::TweenAlpha(*o, 1, 0, 1);
    fade->SetEnabled(false);  // ShowText starts it
    o->Add<FloatingText>();
    return o;
}

}  // namespace nockout
