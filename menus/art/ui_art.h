#pragma once
// The interface pictures: rank frames, buttons, panels, bars, currency and skill icons, stars,
// chests, the campaign map, daily reward and shop tab pictures, daily mission icons.
#include <string>
#include <vector>

namespace nockout {

void RegisterMenuArt();
// The names this file paints, for galleries and tests.
[[nodiscard]] const std::vector<std::string>& MenuPictureNames();

}  // namespace nockout
