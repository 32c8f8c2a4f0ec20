#include "progression/progression_panels.h"

#include "data/game_data.h"
#include "match/art/backdrop_art.h"
#include "match/plain_backdrop.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/panel_registry.h"
#include "platform/ui/ui_canvas.h"
#include "progression/shop_ui.h"

namespace nockout {

namespace {

// Widens the backdrop on screens wider than 16:9.
class CoverScreen : public nk::Behaviour {
public:
    void LateUpdate() override {
        nk::Vec2 sz = GetWorld().GetInput().screenSize;
        float k = sz.y > 0 ? std::max(1.0f, (sz.x / sz.y) / (16.0f / 9.0f)) : 1.0f;
        GetObject().SetLocalScale({k, k});
    }
};

void add(nk::PanelRegistry& r, const char* name, const char* help, std::function<void(nk::World&)> open) {
    r.Add({name, help, std::move(open)});
}

}  // namespace

void RegisterProgressionPanels(nk::PanelRegistry& r) {
    add(r, "chests", "the shop on its chest tab (buy or open free chests)", [](nk::World& w) { ShopUI::Ensure(w).OpenShopChest(); });
    add(r, "shop", "the shop panel (same as chests)", [](nk::World& w) { ShopUI::Ensure(w).OpenShopChest(); });
    add(r, "free-rewards", "the shop on its free-rewards tab (videos for coins and diamonds)",
        [](nk::World& w) { ShopUI::Ensure(w).OpenShopFree(); });
    add(r, "energy", "the energy panel", [](nk::World& w) { ShopUI::Ensure(w).OpenShopEnergy(nullptr); });
    add(r, "chest-common", "a common chest opening (granted on Continue)", [](nk::World& w) { ShopUI::Ensure(w).OpenChest(0); });
    add(r, "chest-rare", "a rare chest opening (granted on Continue)", [](nk::World& w) { ShopUI::Ensure(w).OpenChest(1); });
    add(r, "chest-epic", "an epic chest opening (granted on Continue)", [](nk::World& w) { ShopUI::Ensure(w).OpenChest(2); });
}

const nk::PanelRegistry& ProgressionPanels() {
    static nk::PanelRegistry r = [] {
        nk::PanelRegistry reg;
        RegisterProgressionPanels(reg);
        return reg;
    }();
    return r;
}

void RegisterProgressionScenes(nk::World& world) {
    for (const nk::PanelEntry& e : ProgressionPanels().Entries()) {
        const std::string name = e.name;
        world.RegisterScene("progression-" + name, [name](nk::World& w) {
            nk::Object* cam = w.Create("Main Camera");
            auto* c = cam->Add<nk::Camera>();
            c->size = kBattleCameraSize;
            c->background = nk::Color::Bytes(40, 48, 64);
            BuildWorldBackdrop(w, 0, nullptr, 2 * kBattleCameraSize)->Add<CoverScreen>();
            if (const nk::PanelEntry* p = ProgressionPanels().Find(name)) p->open(w);
        });
    }
}

}  // namespace nockout
