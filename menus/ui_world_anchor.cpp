#include "menus/ui_world_anchor.h"

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_canvas.h"

namespace nockout {

void UiWorldAnchor::Apply() {
    nk::Object* t = target.get();
    auto* canvas = GetObject().GetInParent<nk::UiCanvas>();
    nk::Camera* cam = nk::Camera::Main(GetWorld());
    if (!t || !canvas || !cam) return;
    const nk::Vec2 ui = canvas->UiMatrix(GetObject()).Apply({0, 0});
    const nk::Vec2 screen = canvas->UiToScreen(ui);
    t->SetPosition(cam->ScreenToWorld(screen));
    const float k = pixelsPerUnit * canvas->Scaler().Scale() * cam->UnitsPerPixel();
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
