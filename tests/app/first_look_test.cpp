// The loading panel a browser page shows before the player's store and the world exist: the
// same panel the boot scene then shows, piece for piece, so the change is never seen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/first_look.h"
#include "data/game_data.h"
#include "data/inventory_system.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"
#include "platform/ui/widget.h"
#include "services/boot.h"

using namespace nockout;

namespace {

// What the player sees of one piece of the panel.
std::string Describe(const nk::Object& o) {
    char line[512];
    const nk::Affine m = o.WorldMatrix();
    std::snprintf(line, sizeof line, "%s shown=%d at (%.2f, %.2f) scale (%.4f, %.4f)", o.name.c_str(),
                  o.ActiveInHierarchy() ? 1 : 0, m.t.x, m.t.y, o.LocalScale().x, o.LocalScale().y);
    std::string d = line;
    if (const auto* w = o.Get<nk::Widget>()) {
        std::snprintf(line, sizeof line, " size (%.2f, %.2f) pivot (%.2f, %.2f) colour (%.3f %.3f %.3f %.3f) depth %d",
                      w->size.x, w->size.y, w->pivot.x, w->pivot.y, w->color.r, w->color.g, w->color.b, w->color.a,
                      w->depth);
        d += line;
    }
    if (const auto* s = o.Get<nk::UiSprite>()) d += " picture " + s->picture;
    if (const auto* l = o.Get<nk::Label>()) {
        std::snprintf(line, sizeof line, " font %.1f outline %d", l->fontSize, l->outline ? 1 : 0);
        d += " text \"" + l->text + "\"" + line;
    }
    return d;
}

// Every piece under the panel, in tree order; the tip is left out (it needs the store).
std::vector<std::string> Pieces(const nk::Object& panel) {
    std::vector<std::string> out;
    std::function<void(const nk::Object&)> walk = [&](const nk::Object& o) {
        if (o.name == "lbTip") return;
        out.push_back(Describe(o));
        for (const auto& c : o.Children()) walk(*c);
    };
    walk(panel);
    return out;
}

}  // namespace

TEST(FirstLook, IsTheBootScenesLoadingPanelAtEveryWindowShape) {
    nk::set_log_quiet(true);
    const auto store = nk::make_memory_store();
    nk::set_store(store.get());
    nk::rng().Seed(5);
    InventorySystem::DeleteInventory();
    GameData data = GameData::LoadContent(GameData::DefaultContentDir());
    // A landscape phone, a tablet, a phone held upright, a desktop window.
    for (const nk::Vec2 screen : {nk::Vec2{2340, 1080}, nk::Vec2{2048, 1536}, nk::Vec2{1080, 2340}, nk::Vec2{1280, 720}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        nk::World look;
        look.GetInput().screenSize = screen;
        BuildFirstLook(look);
        look.Step(1.0f / 60.0f);

        nk::World game;
        game.GetInput().screenSize = screen;
        game.RegisterScene("menu", [](nk::World& w) { w.Create("menu"); });
        BootSettings boot;
        boot.data = &data;
        boot.ads = AdsMode::Instant;
        boot.workProgress = [] { return 0.0f; };  // the pictures are still being painted
        RegisterBootScene(game, boot);
        game.LoadScene(kBootScene);
        game.Step(1.0f / 60.0f);

        const nk::Object* shown = look.FindByName("LoadPanel");
        const nk::Object* booted = game.FindByName("LoadPanel");
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(booted, nullptr);
        ASSERT_TRUE(booted->ActiveInHierarchy()) << "the boot scene shows its panel from its first frame";
        EXPECT_EQ(Pieces(*shown), Pieces(*booted));
        const nk::Camera* a = nk::Camera::Main(look);
        const nk::Camera* b = nk::Camera::Main(game);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->background, b->background);
        EXPECT_EQ(a->size, b->size);
    }
    InventorySystem::DeleteInventory();
    GameData::instance = nullptr;
    nk::set_store(nullptr);
}
