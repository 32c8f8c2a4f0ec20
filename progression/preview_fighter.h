#pragma once
// The offered loadout shown large in a panel: the outfit's painted figure holding the offered bow.
// Fighters are world objects and draw under the interface, so an overlay panel shows their
// pictures instead: the figure's pose without a bow, and the bow's own picture in its hand.
#include <cstdint>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace nk {
class Object;
class UiSprite;
}  // namespace nk

namespace nockout {

class PreviewFighter {
public:
    // Where the figure and its bow stand under the dummy, in interface pixels.
    static constexpr nk::Vec2 kFigureAt{0, 40}, kFigureSize{370, 430};
    static constexpr nk::Vec2 kHeldBowAt{99.6f, 51.1f}, kHeldBowSize{75.1f, 200.3f};
    nk::Handle<nk::UiSprite> figure, bow;
    int32_t outfitID = -1, bowID = -1;
    // Builds the pictures under `dummy` once and points them at the loadout; false (with a
    // warning) when the tables lack either id.
    bool Show(nk::Object& dummy, int32_t outfit, int32_t bow);
};

}  // namespace nockout
