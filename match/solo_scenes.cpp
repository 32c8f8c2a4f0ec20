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
#include "match/battle_templates.h"
#include "match/campaign_mode.h"
#include "match/campaign_ui.h"
#include "match/game_bounder.h"
#include "match/plain_backdrop.h"
#include "match/solo_autopilot.h"
#include "match/spawn_grid.h"
#include "match/survival_mode.h"
#include "match/survival_ui.h"
#include "platform/app/engine.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/atlas.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"

namespace nockout {

namespace {

SoloRecord g_solo;

GameData& tables() {
    if (!GameData::instance) {
        static GameData data = GameData::LoadContent(GameData::DefaultContentDir());
        GameData::instance = &data;
    }
    return *GameData::instance;
}

// The moving bar of the middle strip, hidden until the match decides to show it.
void make_bar(nk::World& w, Game& game, float bestY) {
    nk::Object* holder = w.Create("LenXuong");
    nk::Object* bar = w.Create("ThanhLenXuong", holder);
    auto* s = bar->Add<nk::Sprite>();
    s->picture = "white";
    s->size = {1.6f, 0.5f * bestY + 6.0f};
    s->color = nk::Color::Bytes(110, 85, 60);
    auto* rb = bar->Add<nk::RigidBody>();
    rb->SetKinematic(true);
    auto* col = bar->Add<nk::Collider>();
    col->SetSize(s->size);
    col->SetTag("Ground");
    auto* move = bar->Add<nk::Tween>();
    move->property = nk::TweenProperty::Position;
    move->style = nk::TweenStyle::PingPong;
    move->SetEnabled(false);
    auto* turn = bar->Add<nk::Tween>();
    turn->property = nk::TweenProperty::Rotation;
    turn->style = nk::TweenStyle::Loop;
    turn->fromValue = 0;
    turn->toValue = 360;
    turn->SetEnabled(false);
    game.ThanhLenXuong = move;
    game.lenXuongRotation = turn;
    bar->SetActive(false);
}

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
    GameData& data = tables();
    RegisterAimingPictures();
    w.GetPhysics().SetGravity({0, kBattleGravity});
    w.GetPhysics().SetContinuous(false);
    w.Time().timeScale = 1;
    w.Time().fixedDeltaTime = 1.0f / 60.0f;

    nk::Object* camObj = w.Create("Main Camera");
    auto* cam = camObj->Add<nk::Camera>();
    cam->size = kBattleCameraSize;
    cam->background = nk::Color::Bytes(40, 48, 64);
    EnsureBackgroundController(w, std::max(1, data.GetWorldCount()));

    auto* grid = w.Create("SpawnGrid")->Add<SpawnGrid>();
    w.Create("GameBounder")->Add<GameBounder>();

    auto* mode = w.Create(modeName)->Add<Mode>();
    mode->spwnGrid = grid;
    mode->templates = MakeBattleTemplates(data, kFighterScale);
    mode->lineDrawerTemplate = [](nk::World& world, nk::Object* parent) -> GuideLineDrawer* {
        return MakeGuideLineDrawer(world, parent);
    };
    mode->hpBar = [](nk::World& world, nk::Object* parent) { return BuildFloatingHPBar(world, parent); };
    for (int i = 0; i < std::max(1, data.GetWorldCount()); ++i) {
        const std::string sky = "bg" + std::to_string(i) + "_sky";
        mode->worldSprs.push_back(nk::atlas().Registered(sky) ? sky : PlainBackdropPicture(i));
    }
    make_bar(w, *mode, grid->bestY);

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
