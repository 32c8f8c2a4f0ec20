#pragma once
// A battle scene in a fresh world: a memory store, the authored tables, a fixed seed, a
// 1920x1080 screen, and helpers to step the clock and drag with screen pixels.
#include <gtest/gtest.h>

#include <memory>

#include "combat/aiming/drag_screen.h"
#include "combat/aiming/player_controller.h"
#include "combat/combat_hooks.h"
#include "combat/stickman.h"
#include "combat/stickman_ai.h"
#include "combat/bow.h"
#include "combat/jewel.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "match/animated_background_controller.h"
#include "match/scenes.h"
#include "match/two_players_mode.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"
#include "services/shop_link.h"

namespace nockout::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = nk::make_memory_store();
        nk::set_store(store_.get());
        nk::rng().Seed(20261222);
        nk::set_log_quiet(true);
        if (!GameData::instance) GameData::instance = &Tables();
        world_ = std::make_unique<nk::World>();
        world_->GetInput().screenSize = {1920, 1080};
        (void)nk::take_log_lines();
    }

    void TearDown() override {
        world_.reset();
        AnimatedBackgroundController::instance = nullptr;
        ShopLink::Reset();
        PlayerData::OnMusicChange.Clear();
        nk::set_store(nullptr);
    }

    static GameData& Tables() {
        static GameData data = GameData::LoadContent(GameData::DefaultContentDir());
        return data;
    }

    nk::World& W() { return *world_; }

    // Builds the duel and runs its first frame (the mode enters Pregame).
    TwoPlayersMode& Duel(MatchLaunch launch = {}) {
        W().RegisterScene(kTwoPlayersScene, [launch](nk::World& w) { BuildTwoPlayersScene(w, launch); });
        W().LoadScene(kTwoPlayersScene);
        Step(1);
        mode_ = W().FindObjectOfType<TwoPlayersMode>();
        EXPECT_NE(mode_, nullptr);
        return *mode_;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) W().Step(kFrame);
    }
    void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }

    // Screen pixels of a world point, through the battle camera.
    nk::Vec2 ScreenOf(nk::Vec2 world) { return nk::Camera::Main(W())->WorldToScreen(world); }
    float PixelsPerUnit() { return 1.0f / nk::Camera::Main(W())->UnitsPerPixel(); }

    // Press, move in a few steps to `to`, one frame each; no release.
    void DragTo(int pointer, nk::Vec2 from, nk::Vec2 to, int moves = 3) {
        W().GetInput().Press(pointer, from);
        Step(1);
        for (int i = 1; i <= moves; ++i) {
            W().GetInput().Move(pointer, from + (to - from) * (static_cast<float>(i) / moves));
            Step(1);
        }
    }
    void Release(int pointer, nk::Vec2 at) {
        W().GetInput().Release(pointer, at);
        Step(1);
    }

    std::unique_ptr<nk::SettingsStore> store_;
    std::unique_ptr<nk::World> world_;
    TwoPlayersMode* mode_ = nullptr;
};

}  // namespace nockout::testing
