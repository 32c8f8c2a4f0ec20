/*
 * Places a world object under an interface spot by carrying the spot's origin through canvas,
 * screen and main camera, then sizes it to match. The target is switched on and off with this
 * component.
 */
#include "menus/ui_world_anchor.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_canvas.h"

namespace nockout {

void UiWorldAnchor::Apply() {
    nk::Object* t = target.get();
    auto* canvas = GetObject().GetInParent<nk::UiCanvas>();
    nk::Camera* cam = nk::Camera::Main(GetWorld());
    if (!t || !canvas || !cam) return;
    const nk::Affine m = canvas->UiMatrix(GetObject());
    const nk::Vec2 ui = m.Apply({0, 0});
    const nk::Vec2 screen = canvas->UiToScreen(ui);
    t->SetPosition(cam->ScreenToWorld(screen));
    // The spot's own scale counts: a screen shrunk to fit the window shrinks its figure too.
    const float k = pixelsPerUnit * std::sqrt(std::fabs(m.Det())) * canvas->Scaler().Scale() * cam->UnitsPerPixel();
    // With pixelsPerUnit 100, a spot shrunk to half on both axes (Det 0.25, root 0.5), canvas
    // scale 2 and 0.01 units per pixel, k is 1.
    t->SetLocalScale({k, k});
}

void UiWorldAnchor::OnEnable() {
    if (nk::Object* t = target.get()) t->SetActive(true);
    Apply();
}

void UiWorldAnchor::OnDisable() {
    if (nk::Object* t = target.get()) t->SetActive(false);
}

}  // namespace nockout
