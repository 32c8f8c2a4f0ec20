#include "match/scenes.h"

#include <cstdio>

#include "combat/aiming/drag_screen.h"
#include "combat/aiming/guide_line_dots.h"
#include "combat/aiming/player_controller.h"
#include "combat/feedback/floating_hp_bar.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "platform/audio/audio.h"
#include "platform/ui/button.h"
#include "data/sound/sound_bank.h"
#include "match/art/backdrop_art.h"
#include "match/animated_background_controller.h"
#include "match/aiming_pictures.h"
#include "match/battle_scene.h"
#include "match/battle_templates.h"
#include "match/game_bounder.h"
#include "match/match_autopilot.h"
#include "match/plain_backdrop.h"
#include "match/solo_scenes.h"
#include "match/spawn_grid.h"
#include "match/two_players_mode.h"
#include "match/two_players_ui.h"
#include "platform/app/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/atlas.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"

namespace nockout {

namespace {


// A person's drag surface over a part of the screen, its controller and drag line.
PlayerController* make_player(nk::World& w, const char* name, float left, float right) {
    nk::Object* o = w.Create(name);
    auto* drag = o->Add<DragScreen>();
    drag->SetArea(left, 0, right, 1);
    auto* pc = o->Add<PlayerController>();
    pc->dragger = drag;
    BuildDragLine(w, *pc, o);
    return pc;
}

// Opens the duel on one of its screens, for a look at it from the command line.
class DuelScreenOpener : public nk::Behaviour {
public:
    nk::Handle<TwoPlayersMode> mode;
    std::string screen;

    void Start() override {
        TwoPlayersMode* m = mode.get();
        if (!m || screen.empty() || screen == "pregame" || screen.rfind("online", 0) == 0) return;
        m->StartGame();
        if (screen == "pause") m->PauseGame();
        if (screen == "postgame") {
            // Sample results with two-digit counts; the clock runs out in a second.
            m->leftKill = 14;
            m->leftHeadshot = 12;
            m->rightKill = 9;
            m->rightHeadshot = 3;
            m->playTime = 1;
        }
    }
};

}  // namespace

const MatchRecord& PlayedMatches(nk::World& world) { return world.Context<MatchRecord>(); }

OnlineEntry& OnlineEntryOf(nk::World& world) { return world.Context<OnlineEntry>(); }

std::vector<std::string> MatchScreens(const std::string& scene) {
    // The online lobby's screens open over the pre-game, with sample players where a room would have them.
    if (scene == kTwoPlayersScene)
        return {"pregame", "ingame", "pause", "postgame", "online", "online-no-server", "online-join", "online-room", "online-lobby"};
    if (scene == "gameplay-campaign" || scene == "gameplay-survival")
        return {"pregame", "ingame", "pause", "revive", "win", "lose", "wheel"};
    return {};
}

uint64_t MatchSeed(uint64_t first, int index) noexcept {
    return first + static_cast<uint64_t>(index) * 0x9E3779B97F4A7C15ull;
}

void BuildTwoPlayersScene(nk::World& w, const MatchLaunch& launch, int matchIndex) {
    GameData& data = BattleTables();
    // The duel draws from its own stream from here on, whatever ran before it in this process.
    if (launch.seed) nk::rng().Seed(MatchSeed(*launch.seed, matchIndex));
    const BattleScene scene = SetUpBattleScene(w, data);

    nk::Object* modeObj = w.Create("TwoPlayersMode");
    auto* mode = modeObj->Add<TwoPlayersMode>();
    SetUpBattleController(*mode, data, scene);
    mode->computerLeft = launch.autoplay;
    mode->computerRight = launch.autoplay || launch.versusComputer;
    mode->computerLevel = launch.computerLevel;
    if (launch.seed) mode->matchSeed = MatchSeed(*launch.seed, matchIndex);
    mode->SetLoadouts(launch.left, launch.right);
    if (launch.world >= 0) mode->currentWorld = launch.world;
    mode->onRematch = launch.onRematch;
    mode->onLeave = launch.onLeave;

    // One drag surface per person: each half of the screen, or all of it for one person.
    const bool onePerson = !launch.autoplay && launch.versusComputer;
    mode->controllerLeft = make_player(w, "PlayerLeft", 0.0f, onePerson ? 1.0f : 0.5f);
    if (!onePerson) mode->controllerRight = make_player(w, "PlayerRight", 0.5f, 1.0f);

    BuildTwoPlayersScreens(w, *mode);
    if (!launch.screen.empty()) {
        auto* opener = w.Create("DuelScreenOpener")->Add<DuelScreenOpener>();
        opener->mode = mode;
        opener->screen = launch.screen;
    }

    if (launch.autoplay) {
        auto* pilot = w.Create("Autopilot")->Add<MatchAutopilot>();
        pilot->mode = mode;
        pilot->record = &w.Context<MatchRecord>();
        pilot->matches = launch.matches;
        pilot->seed = launch.seed;
        pilot->watchdog.bound = launch.hangSeconds;
        if (launch.matches > 0) {
            pilot->startDelay = 0;
            pilot->resultDelay = 0;
            pilot->onDone = [] {
                if (nk::Engine* e = nk::Engine::Current()) e->Quit(0);
            };
        }
    }
}

void RegisterMatchScenes(nk::World& world, const MatchLaunch& launch) {
    GameData& data = BattleTables();
    BackdropHooks& backdrop = BackdropOf(world);
    if (!backdrop.backdropBuilder) {
        backdrop.backdropBuilder = [](nk::World& w, int id, nk::Object* parent) {
            return BuildWorldBackdrop(w, id, parent, 2 * kBattleCameraSize);
        };
    }
    if (!nk::ButtonSoundsOf(world).click) {
        // The interface's clicks follow the player's sound setting.
        nk::ButtonSoundsOf(world).click = [] {
            if (PlayerData::Sound() == 1) nk::audio().Play(EffectClip(0), 1.0f, false);
        };
    }
    if (!launch.headless && !backdrop.musicClip) {
        // The music is made on a worker while the menus and the first match run; a backdrop
        // starts its tracks as soon as they are ready.
        // Once the first frame is on screen, so the loading panel is not slowed by it.
        if (nk::Engine* e = nk::Engine::Current())
            e->AfterFirstFrame([] { PrepareMusic(AnimatedBackgroundController::kDefaultWorldCount); });
        else
            PrepareMusic(AnimatedBackgroundController::kDefaultWorldCount);
        backdrop.musicClip = [](int id, bool second) { return ReadyMusicClip(id, second ? 1 : 0); };
    }
    if (GameDataHooks& hooks = HooksOf(world); !hooks.loadScene) {
        nk::World* w = &world;
        hooks.loadScene = [w](const std::string& scene) { w->LoadSceneAsync(scene); };
    }
    if (data.worldHooks.expired()) data.UseHooksOf(world);
    auto played = std::make_shared<int>(0);
    world.RegisterScene(kTwoPlayersScene, [launch, played](nk::World& w) { BuildTwoPlayersScene(w, launch, (*played)++); });
    RegisterSoloScenes(world, launch);
}

GameData& BattleTables() {
    if (!GameData::instance) {
        thread_local GameData data = GameData::LoadContent(GameData::DefaultContentDir());
        GameData::instance = &data;
    }
    return *GameData::instance;
}

}  // namespace nockout
