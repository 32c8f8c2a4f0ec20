#pragma once
// The menu scene in a fresh world: a memory store, the authored tables with their inventory, the
// clock frozen on a fixed day and a 1920x1080 screen.
#include <gtest/gtest.h>

#include <memory>

#include "data/game_data.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "match/animated_background_controller.h"
#include "match/scenes.h"
#include "menus/menu_scene.h"
#include "menus/panels_controller.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/panel_registry.h"
#include "platform/ui/widget.h"

namespace nockout::testing {

inline constexpr float kMenuFrame = 1.0f / 60.0f;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = nk::make_memory_store();
        nk::set_store(store_.get());
        nk::rng().Seed(77);
        nk::set_log_quiet(true);
        nk::LocalClock::SetNowForTesting(nk::LocalClock::ToTicks({2026, 3, 14, 12, 0, 0}));
        InventorySystem::DeleteInventory();
        InventorySystem::NextUniqueID = 0;
        GameData::instance = &Tables();
        Tables().fromGameplay = Tables().toArmory = Tables().toCampaign = false;
        Tables().promotionShow = Tables().IsFreeTrial = false;
        InventorySystem::Load();
        world_ = std::make_unique<nk::World>();
        world_->GetInput().screenSize = {1920, 1080};
        loaded_.clear();
        Tables().UseHooksOf(*world_);
        HooksOf(*world_).loadScene = [this](const std::string& s) { loaded_.push_back(s); };
        (void)nk::take_log_lines();
    }

    void TearDown() override {
        world_.reset();
        AnimatedBackgroundController::instance = nullptr;
        Tables().worldHooks.reset();
        InventorySystem::DeleteInventory();
        PlayerData::OnMusicChange.Clear();
        nk::LocalClock::SetNowForTesting(std::nullopt);
        nk::set_store(nullptr);
    }

    static GameData& Tables() {
        static GameData data = GameData::LoadContent(GameData::DefaultContentDir());
        return data;
    }

    nk::World& W() { return *world_; }

    // Builds the menu and runs its first frame (the arrival step).
    PanelsController& Menu() {
        W().RegisterScene(kMenuScene, [](nk::World& w) { BuildMenuScene(w); });
        W().LoadScene(kMenuScene);
        Step(1);
        pc_ = W().FindObjectOfType<PanelsController>();
        EXPECT_NE(pc_, nullptr);
        return *pc_;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) W().Step(kMenuFrame);
    }
    // A menu of its own (a fresh world and store after the first) on a window of this size, with
    // the panel of this name opened and settled.
    void OpenAfresh(const char* panel, nk::Vec2 window) {
        if (opened_) {
            TearDown();
            SetUp();
        }
        opened_ = true;
        W().GetInput().screenSize = window;
        Menu();
        const nk::PanelEntry* e = MenuPanels().Find(panel);
        ASSERT_NE(e, nullptr) << panel;
        e->open(W());
        Step(120);
    }
    void Key(nk::Key k) {
        W().GetInput().KeyPress(k);
        Step(1);
    }
    // The active button whose caption or name is `name`, under `root` (the whole scene if null).
    nk::Button* FindButton(const std::string& name, nk::Object* root = nullptr) {
        for (nk::Button* b : W().FindObjectsOfType<nk::Button>()) {
            if (root && !b->GetObject().IsChildOf(root) && &b->GetObject() != root) continue;
            if (b->GetObject().name == name) return b;
        }
        return nullptr;
    }
    void Click(const std::string& name, nk::Object* root = nullptr) {
        nk::Button* b = FindButton(name, root);
        ASSERT_NE(b, nullptr) << name;
        b->Click();
        Step(1);
    }

    std::unique_ptr<nk::SettingsStore> store_;
    std::unique_ptr<nk::World> world_;
    bool opened_ = false;
    PanelsController* pc_ = nullptr;
    std::vector<std::string> loaded_;
};

}  // namespace nockout::testing
