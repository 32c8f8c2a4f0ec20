#pragma once
// The looks of the fifteen combat effects, by template name ("Hit_Blood", "Fire_Burn", ...).
#include <string>
#include <vector>

#include "platform/render/particles.h"

namespace nockout {

// The look of a named effect, or nullptr for a name that has none.
[[nodiscard]] const nk::ParticleConfig* ParticleTemplate(const std::string& name);
// Every template name, in the order the effects are listed for the particles object.
[[nodiscard]] const std::vector<std::string>& ParticleTemplateNames();
// How much blood the profile's Blood setting (0 low, 1 medium, 2 high) lets through, as the
// ParticleSystem::scale of the blood effects.
[[nodiscard]] float BloodParticleScale(int bloodSetting);
// The pictures the templates use; painted with the rest of the combat art.
void RegisterParticlePictures();

}  // namespace nockout
