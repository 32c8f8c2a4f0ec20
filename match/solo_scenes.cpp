/*
 * Builds the campaign and survival battle worlds and puts a match into words. Both scenes take the
 * same path: build_field lays out the battle, the mode and the drag controls, the mode's own
 * screens are built on top, and finish_field adds the banners and, when the launch asks for them,
 * the screen opener and the autopilot. The mode has to exist first, because everything added later
 * is linked to it. The SoloRecord in the world's context is shared by the registration, the
 * autopilot and PlayedSoloMatches.
 */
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
#include "match/solo_ui.h"
#include "match/victory_spin_ui.h"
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

// Opens a solo match on one of its screens, for a look at it from the command line: the player
// cannot fall unless the screen asks for it, and the enemies fall on cue.
class SoloScreenOpener : public nk::Behaviour {
public:
    nk::Handle<SoloMode> mode;
    std::string screen;

    void Start() override {
        // Without a screen, or with "pregame", StartGame is not called here and the match stays
        // where its own start leaves it.
        if (screen.empty() || screen == "pregame") return;
        StartRoutine(open());
    }

private:
    // Current and maximum health are raised together, so their ratio stays 1. A fallen fighter is
    // left alone.
    void toughen() {
        if (Stickman* p = mode.get() ? mode->Player() : nullptr; p && p->IsAlive())
            p->PlayerCurrentHealth = p->PlayerMaxHealth = 1e9f;
    }
    void fell_enemies() {
        SoloMode* m = mode.get();
        if (!m) return;
        // A death can change the mode's list of fighters, through removal and replacement, so the
        // targets are gathered before the first hit instead of being struck while looping over the
        // list.
        std::vector<Stickman*> standing;
        for (const auto& h : m->sticks)
            if (Stickman* s = h.get(); s && s != m->Player() && s->IsAlive()) standing.push_back(s);
        // One point more than the health left: a fighter with 250 takes 251. The player is named
        // as the attacker.
        for (Stickman* s : standing) s->TakeDamageFromOtherResources(s->PlayerCurrentHealth + 1, m->Player(), 0);
    }
    nk::Routine open() {
        SoloMode* m = mode.get();
        if (!m) co_return;
        m->StartGame();
        co_await nk::next_frame();
        // This comes after StartGame because it needs a living player fighter and does nothing
        // without one.
        toughen();
        if (screen == "pause") {
            co_await nk::wait(0.5);
            m->PauseGame();
        } else if (screen == "revive" || screen == "lose") {
            // toughen has just given the fighter a billion health, so it is set back to 100 here;
            // otherwise the hit of 101 would not fell it.
            if (Stickman* p = m->Player()) {
                // A hit from nowhere: the player's own statistics stay those of a player who
                // shot nothing (with itself as the attacker it counted its own fall as a kill).
                p->PlayerCurrentHealth = p->PlayerMaxHealth = 100;
                p->TakeDamageFromOtherResources(101, nullptr, 0);
            }
            // NoThanks answers only while the revive panel counts down, so it has to come after
            // the panel has opened. For "revive" the routine ends here with the offer left
            // running.
            co_await nk::wait(0.8);
            if (screen == "lose")
                if (SoloIngameUI* ui = m->ingame.get()) ui->NoThanks();
        } else if (screen == "win" || screen == "wheel") {
            // Every enemy falls as it comes until the level is won.
            for (int i = 0; i < 200 && m->GameState() != Gameplay_State::PostGame; ++i) {
                // Repeated each round, since enemies may have hit the player in between. At a
                // quarter of a second a round, 200 rounds give up after about 50 seconds if the
                // match never reaches its end.
                toughen();
                fell_enemies();
                co_await nk::wait(0.25);
            }
            VictorySpinUI* wheel = nullptr;
            // The wheel may not exist yet when the match ends, so it is looked up anew each frame,
            // for at most 600 frames.
            for (int i = 0; i < 600; ++i) {
                wheel = VictorySpinUI::instance.get();
                if (wheel && wheel->ContinueShown()) break;
                co_await nk::next_frame();
            }
            // "wheel" leaves the wheel on show; "win" closes it to get to what follows. The checks
            // repeat because the loop above may have run out without finding it ready.
            if (screen == "win" && wheel && wheel->ContinueShown()) wheel->CloseSpin();
        }
    }
};

// Builds what the two modes have in common and returns the concrete mode type, which the caller
// needs for that mode's own screens. The mode is linked to the tables and the scene before the
// controls are attached to it.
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

// Runs after the screens, as the banners hang under their canvas. With a null canvas no banners
// are made and the mode's three banner handles stay empty.
template <class Mode>
void finish_field(nk::World& w, const MatchLaunch& launch, Mode& mode, nk::Object* canvas) {
    if (canvas) {
        mode.winEffect = make_banner(w, canvas, "winEffect", "VICTORY!", nk::Color::Bytes(255, 214, 90));
        mode.loseEffect = make_banner(w, canvas, "loseEffect", "DEFEATED", nk::Color::Bytes(255, 120, 110));
        mode.bossFight = make_banner(w, canvas, "bossFight", "BOSS FIGHT!", nk::Color::Bytes(255, 90, 60));
    }
    if (!launch.screen.empty()) {
        auto* opener = w.Create("ScreenOpener")->Add<SoloScreenOpener>();
        opener->mode = &mode;
        opener->screen = launch.screen;
    }
    if (launch.autoplay) {
        auto* pilot = w.Create("Autopilot")->Add<SoloAutopilot>();
        pilot->mode = &mode;
        // The pilot gets the record from the world's context, the same object PlayedSoloMatches
        // returns.
        pilot->record = &w.Context<SoloRecord>();
        pilot->matches = launch.matches;
        pilot->seed = launch.seed;
        pilot->watchdog.bound = launch.hangSeconds;
        pilot->progress = launch.progress;
        // A run of a set number of matches drops both delays and quits the engine with exit code 0
        // when it is done. With 0 matches the pilot keeps its own delays and nothing here ends the
        // program.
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

const SoloRecord& PlayedSoloMatches(nk::World& world) { return world.Context<SoloRecord>(); }

void BuildCampaignScene(nk::World& w, const MatchLaunch& launch) {
    auto* mode = build_field<CampaignMode>(w, launch, "CampaignMode");
    // The screens are built while the arguments are evaluated, so they are complete before
    // finish_field hangs the banners on the canvas they return.
    finish_field(w, launch, *mode, BuildCampaignScreens(w, *mode));
}

void BuildSurvivalScene(nk::World& w, const MatchLaunch& launch) {
    auto* mode = build_field<SurvivalMode>(w, launch, "SurvivalMode");
    finish_field(w, launch, *mode, BuildSurvivalScreens(w, *mode));
}

void RegisterSoloScenes(nk::World& world, const MatchLaunch& launch) {
    // The profile lives on its own clock from before the first screen reads the date.
    if (launch.autoplay && launch.progress) {
        SoloRecord& record = world.Context<SoloRecord>();
        // The flag keeps a second registration in the same world from starting the clock again.
        if (!record.clockStarted) {
            record.clock.Start();
            record.clockStarted = true;
        }
    }
    // The launch options are captured by value: the builders run later, when the caller's object
    // may be gone, and a reload of the scene gets the same options.
    world.RegisterScene(kCampaignScene, [launch](nk::World& w) { BuildCampaignScene(w, launch); });
    world.RegisterScene(kSurvivalScene, [launch](nk::World& w) { BuildSurvivalScene(w, launch); });
}

// Levels are stored from 0 and named from 1, so survival level 4 reads "survival level 5". For a
// campaign the object only tells the kind of match; world and level come from CampaignMode's
// static state.
std::string SoloMatchName(const SoloMode& mode) {
    if (const auto* sm = dynamic_cast<const SurvivalMode*>(&mode))
        return std::string(sm->IsTryMatch() ? "today's try survival" : "survival") + " level " + std::to_string(sm->currentLevel + 1);
    return "campaign level " + std::to_string(CampaignMode::PlayingWorld() + 1) + "-" +
           std::to_string(CampaignMode::PlayingLevelIndex() + 1);
}

// The kind of post-game screen picks the wording, and the rewards are read from that screen's
// totals. With neither kind attached, the text is just ", +0 coins, +0 diamonds".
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
        // Survival's coin total is cut to whole coins: 60.7 is reported as 60.
        gold = static_cast<int>(spost->totalGoldWin);
        diamonds = spost->totalDiamondWin;
    }
    return s + ", +" + std::to_string(gold) + " coins, +" + std::to_string(diamonds) + " diamonds";
}

}  // namespace nockout
