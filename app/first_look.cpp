#include "app/first_look.h"

#include "data/game_data.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "services/boot.h"

namespace nockout {

// The boot scene's panel, built by the same code, shown at once and with its tip left empty:
// choosing one needs the player's store.
void BuildFirstLook(nk::World& w) {
    w.Create("Main Camera")->Add<nk::Camera>()->background = nk::Color::Bytes(22, 28, 48);
    BuildLoadingPanel(w, *w.Create("GameLoader"));
}

}  // namespace nockout
