#pragma once
// The offered loadout shown large in a panel: the outfit's painted figure with the offered bow
// beside it. Fighters are world objects and draw under the interface, so an overlay panel shows
// their pictures instead.
#include <cstdint>

#include "platform/core/handle.h"

namespace nk {
class Object;
class UiSprite;
}  // namespace nk

namespace nockout {

class PreviewFighter {
public:
    nk::Handle<nk::UiSprite> figure, bow;
    int32_t outfitID = -1, bowID = -1;
    // Builds the pictures under `dummy` once and points them at the loadout; false (with a
    // warning) when the tables lack either id.
    bool Show(nk::Object& dummy, int32_t outfit, int32_t bow);
};

}  // namespace nockout
