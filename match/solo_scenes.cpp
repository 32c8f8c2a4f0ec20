#include "match/solo_scenes.h"

#include "combat/aiming/drag_screen.h"
#include "combat/aiming/guide_line_dots.h"
#include "combat/aiming/player_controller.h"
#include "combat/feedback/floating_hp_bar.h"
#include "combat/stickman.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "match/aiming_pictures.h"
#include "match/animated_background_controller.h"
#include "match/battle_scene.h"
#include "match/campaign_mode.h"
#include "match/campaign_ui.h"
#include "match/game_bounder.h"
#include "match/plain_backdrop.h"
#include "match/solo_autopilot.h"
#include "match/spawn_grid.h"
#include "match/survival_mode.h"
#include "match/survival_ui.h"
#include "platform/app/engine.h"
#include "progression/shop_ui.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "match/scenes.h"
#include "platform/physics/physics.h"
#include "platform/render/atlas.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"

namespace nockout {

namespace {

SoloRecord g_solo;

// A banner of the match's big moments (the win, the loss, the boss's entrance), hidden.
nk::Object* make_banner(nk::World& w, nk::Object* canvas, const char* name, const char* text, nk::Color c) {
    nk::Object* o = w.Create(name, canvas);
    auto* l = o->Add<nk::Label>();
    l->text = text;
    l->fontSize = 120;
    l->color = c;
    l->outline = true;
    l->depth = 45;
    o->SetLocalPosition({0, 120});
    o->SetActive(false);
    return o;
}

template <class Mode>
Mode* build_field(nk::World& w, const MatchLaunch& launch, const char* modeName) {
    GameData& data = BattleTables();
    const BattleScene scene = SetUpBattleScene(w, data);
    // The shop of the run (its currency header, chest panel and shop) is here even when the run
    // starts in this scene.
    ShopUI::Ensure(w);
    auto* mode = w.Create(modeName)->Add<Mode>();
    SetUpBattleController(*mode, data, scene);

    // The person drags anywhere on the screen.
    nk::Object* po = w.Create("Player");
    auto* drag = po->Add<DragScreen>();
    drag->SetArea(0, 0, 1, 1);
    auto* pc = po->Add<PlayerController>();
    pc->dragger = drag;
    BuildDragLine(w, *pc, po);
    mode->controller = pc;
    mode->computerPlayer = launch.autoplay;
    return mode;
}

template <class Mode>
void finish_field(nk::World& w, const MatchLaunch& launch, Mode& mode, nk::Object* canvas) {
    if (canvas) {
        mode.winEffect = make_banner(w, canvas, "winEffect", "VICTORY!", nk::Color::Bytes(255, 214, 90));
        mode.loseEffect = make_banner(w, canvas, "loseEffect", "DEFEATED", nk::Color::Bytes(255, 120, 110));
        mode.bossFight = make_banner(w, canvas, "bossFight", "BOSS FIGHT!", nk::Color::Bytes(255, 90, 60));
    }
    if (launch.autoplay) {
        auto* pilot = w.Create("Autopilot")->Add<SoloAutopilot>();
        pilot->mode = &mode;
        pilot->record = &g_solo;
        pilot->matches = launch.matches;
        if (launch.matches > 0) {
            pilot->startDelay = 0;
            pilot->resultDelay = 0;
            pilot->onDone = [] {
                if (nk::Engine* e = nk::Engine::Current()) e->Quit(0);
            };
        }
    }
}

}  // namespace

const SoloRecord& PlayedSoloMatches() { return g_solo; }

void BuildCampaignScene(nk::World& w, const MatchLaunch& launch) {
    auto* mode = build_field<CampaignMode>(w, launch, "CampaignMode");
    finish_field(w, launch, *mode, BuildCampaignScreens(w, *mode));
}

void BuildSurvivalScene(nk::World& w, const MatchLaunch& launch) {
    auto* mode = build_field<SurvivalMode>(w, launch, "SurvivalMode");
    finish_field(w, launch, *mode, BuildSurvivalScreens(w, *mode));
}

void RegisterSoloScenes(nk::World& world, const MatchLaunch& launch) {
    world.RegisterScene(kCampaignScene, [launch](nk::World& w) { BuildCampaignScene(w, launch); });
    world.RegisterScene(kSurvivalScene, [launch](nk::World& w) { BuildSurvivalScene(w, launch); });
}

std::string SoloSummary(const SoloMode& mode) {
    std::string s;
    int gold = 0, diamonds = 0;
    if (auto* post = dynamic_cast<const CampaignPostGameUI*>(mode.postgame.get())) {
        s = "campaign " + std::to_string(CampaignMode::PlayingWorld() + 1) + "-" +
            std::to_string(CampaignMode::PlayingLevelIndex() + 1) + ": " + (mode.IsGameWin ? "win" : "loss") + ", " +
            std::to_string(post->starCount) + " stars";
        gold = post->totalGoldWin;
        diamonds = post->totalDiamondWin;
    } else if (auto* spost = dynamic_cast<const SurvivalPostGameUI*>(mode.postgame.get())) {
        const auto* sm = dynamic_cast<const SurvivalMode*>(&mode);
        s = "survival " + std::to_string((sm ? sm->currentLevel : 0) + 1) + ": " + (mode.IsGameWin ? "win" : "loss") +
            ", no stars";
        gold = static_cast<int>(spost->totalGoldWin);
        diamonds = spost->totalDiamondWin;
    }
    return s + ", +" + std::to_string(gold) + " coins, +" + std::to_string(diamonds) + " diamonds";
}

}  // namespace nockout
