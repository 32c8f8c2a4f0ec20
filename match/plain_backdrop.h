#pragma once
// A quiet painted backdrop per world (sky, far hills, near hills), used until a world has its
// animated art. It covers a 16:9 view of the battle camera at scale 1.
#include <string>

#include "platform/core/object.h"

namespace nockout {

// Half the height of the battle camera's view, in world units.
inline constexpr float kBattleCameraSize = 32.0f;

nk::Object* BuildPlainBackdrop(nk::World& world, int worldId, nk::Object* parent);
// The picture of a world's plain backdrop (painted on first use), for the world cards.
[[nodiscard]] std::string PlainBackdropPicture(int worldId);

}  // namespace nockout
