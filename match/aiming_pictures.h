#pragma once
// The pictures of aiming: the guide dots and the drag markers, painted once when first needed.

namespace nockout {

void RegisterAimingPictures();

}  // namespace nockout
