/*
 * Registers one scene per progression panel, whose builder sets up a camera and a battle backdrop
 * and then opens the panel over them.
 */
#include "menus/progression_scenes.h"

#include <algorithm>
#include <string>

#include "match/art/backdrop_art.h"
#include "match/plain_backdrop.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/panel_registry.h"
#include "progression/progression_panels.h"

namespace nockout {

namespace {

// Widens the backdrop on screens wider than 16:9.
class CoverScreen : public nk::Behaviour {
public:
    void LateUpdate() override {
        nk::Vec2 sz = GetWorld().GetInput().screenSize;
        // At 21:9 this is 2.333 / 1.778, about 1.31; at 16:9 or narrower it stays 1. A height of
        // zero gives 1 too, which avoids the division.
        float k = sz.y > 0 ? std::max(1.0f, (sz.x / sz.y) / (16.0f / 9.0f)) : 1.0f;
        GetObject().SetLocalScale({k, k});
    }
};

}  // namespace

void RegisterProgressionScenes(nk::World& world) {
    for (const nk::PanelEntry& e : ProgressionPanels().Entries()) {
        const std::string name = e.name;
        world.RegisterScene("progression-" + name, [name](nk::World& w) {
            nk::Object* cam = w.Create("Main Camera");
            auto* c = cam->Add<nk::Camera>();
            c->size = kBattleCameraSize;
            c->background = nk::Color::Bytes(40, 48, 64);
            BuildWorldBackdrop(w, 0, nullptr, 2 * kBattleCameraSize)->Add<CoverScreen>();
            // Looked up again when the scene is built, since the lambda keeps the name and no
            // pointer to the entry.
            if (const nk::PanelEntry* p = ProgressionPanels().Find(name)) p->open(w);
        });
    }
}

}  // namespace nockout
