#pragma once
// A damage number or word that jumps up and sideways from a hit, falls and fades.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/tween.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"

namespace nockout {

class FloatingText : public nk::Behaviour {
public:
    nk::Handle<nk::Tween> tAlpha;      // the fade
    nk::Handle<nk::TextMesh> text;
    nk::Handle<nk::RigidBody> rb2d;    // thrown by an impulse, falls at 2.5 times gravity

    // Moves to the position, shows the content in the colour and throws it; the fade runs over
    // the last four fifths of duration x 1.25, the time the controller keeps a text alive.
    void ShowText(const std::string& content, nk::Color color, float duration, nk::Vec2 position);

    void Awake() override;  // picks up the text, tween and body of its own object when not set
};

// The height of a floating text in battlefield units: a fifth of a standing fighter, so a damage
// number reads at a glance on a phone without covering the fighter it came from.
inline constexpr float kFloatingTextHeight = 2.4f;

// The floating-text template: an object with outlined text, an alpha tween and a body without
// colliders (it never touches anything).
nk::Object* BuildFloatingText(nk::World& world);

}  // namespace nockout
