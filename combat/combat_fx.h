#pragma once
// The fight's calls into the feedback objects (floating texts, particle effects, following), in
// one place. A scene without the floating-text or particles holder shows nothing of the kind and
// says so once in the log.
#include <string>

#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace nockout::fx {

// Every floating word or number the fight shows: (content, colour, position). Tests and the
// statistics overlay listen here.
inline thread_local nk::Event<const std::string&, nk::Color, nk::Vec2> OnText;

// A floating text of duration 1.
void Text(nk::World& world, const std::string& content, nk::Color color, nk::Vec2 position);
// A named particle effect at a point, destroyed after destroyTime seconds when that is > 0;
// nullptr when the scene has no particles holder.
nk::Object* Particle(nk::World& world, const std::string& name, nk::Vec2 position, float destroyTime);
// A named particle effect under a parent, at a point; destroyed after 5 s with autoDestroy.
nk::Object* ParticleFollow(nk::World& world, const std::string& name, nk::Object* parent, nk::Vec2 position,
                           bool autoDestroy);
// Makes `follower` copy the target's world position and/or rotation every physics step.
void Follow(nk::Object& follower, nk::Object* target, bool position, bool rotation);
// Switches that following off or on again.
void SetFollowing(nk::Object& follower, bool on);

inline const nk::Color kFireColor = nk::Color::Bytes(255, 127, 39, 255);

}  // namespace nockout::fx
