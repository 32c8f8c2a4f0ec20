// The nockout executable: reads the command line, opens the player's store and the back ends,
// registers the scenes and runs the first one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <utility>

#include "platform/app/browser.h"
#endif

#include "app/first_look.h"
#include "app/icon.h"
#include "app/options.h"
#include "app/start_sounds.h"
#include "balance/simulate_command.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "menus/layout_check.h"
#include "menus/art/game_art.h"
#include "menus/menu_scene.h"
#include "menus/progression_scenes.h"
#include "data/game_utils.h"
#include "menus/showcase.h"
#include "platform/ui/panel_registry.h"
#include "data/sound/sound_export.h"
#include "match/scenes.h"
#include "progression/daily_mission.h"
#include "progression/progression_panels.h"
#include "replay/tape_deck.h"
#include "app/online_run.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/app/demo_scene.h"
#include "platform/app/desktop.h"
#include "platform/app/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/render/atlas.h"
#include "platform/store/settings_store.h"
#include "services/boot.h"
#include "services/service_panels.h"

namespace nockout {

const char* kUsage =
    "usage: nockout [options]\n"
    "  --headless            run without a window or sound, as fast as the CPU allows\n"
    "  --verbose             print the debug and info lines of the log too (warnings and errors always show)\n"
    "  --export-icon FILE    write the game's icon as a PNG and exit\n"
    "  --export-pages DIR    paint the pages of every picture into DIR as the game keeps them, and exit\n"
    "  --pages-build ID      with --export-pages: the pages are for the build ID (the browser build's)\n"
    "  --frames N            stop after N frames of the game (0: after the first frame shown)\n"
    "  --seed S              seed the random source (a seeded headless run replays exactly)\n"
    "  --scene NAME          start in this scene\n"
    "  --data-dir DIR        keep the player's data in DIR\n"
    "  --screenshot FILE     render --frames N frames in a window, write FILE (PNG) and exit\n"
    "  --size WxH            window size (default 1280x720)\n"
    "  --autoplay            both sides under computer control\n"
    "  --autoplay-progress   autoplay in campaign or survival that spends between matches as a player\n"
    "                        would (claims, chests, equips, upgrades, forges, videos), an hour a day\n"
    "  --versus-computer     the right side under computer control\n"
    "  --matches N           with --headless --autoplay: play N matches back to back\n"
    "  --hang-after S        with --autoplay: a match still going after S seconds of game time stops\n"
    "                        the run with an error line and exit code 3 (default 10800)\n"
    "  --level W-L           with --scene gameplay-campaign: level L of world W (from 1)\n"
    "  --debug-view          draw colliders and joints over the picture\n"
    "  --dev-shortcuts       development keys: Space wipes the profile and the inventory\n"
    "  --remote-config URL   fetch the remote settings from URL (else $NOCKOUT_REMOTE_CONFIG)\n"
    "  --ads MODE            adverts: normal (watched in the window), instant (earned at once), off\n"
    "  --export-sounds DIR   write every effect and music track as WAV files into DIR, print their levels\n"
    "  --record FILE         record the first duel into FILE\n"
    "  --replay FILE         play a recorded duel back (in a window, or with --headless)\n"
    "  --online create|CODE  duel online: create a room (prints room: CODE) or join one by its code\n"
    "  --relay URL           the online relay, ws://host:port (else $NOCKOUT_RELAY)\n"
    "  --simulate N          play N computer duels at equal power on every core\n"
    "  --csv FILE            with --simulate: one row per duel into FILE\n"
    "  --ranks LIST          with --simulate: item ranks to draw from, e.g. 1,3,5 (default 1-5)\n"
    "  --levels LIST         with --simulate: item levels to draw from, e.g. 0,10 (default 0)\n"
    "  --workers N           with --simulate: threads to use (default every core)\n"
    "  --panel NAME          with --scene menu: open this panel or overlay (names below)\n"
    "  --match-screen NAME   with a match scene: open it on this screen; gameplay-2players has pregame,\n"
    "                        ingame, pause and postgame; gameplay-campaign and gameplay-survival have\n"
    "                        pregame, ingame, pause, revive, win, lose and wheel\n"
    "  --duel-screen NAME    the same, for gameplay-2players\n"
    "  --layout-check        let the first screen settle, then print every layout problem it shows (text\n"
    "                        leaving its frame, crossing text, a button or a border; buttons crossing;\n"
    "                        anything outside the window; text under 1/60 of the shorter side) and exit\n"
    "                        1 if there is any; with --screenshot the checked frame is saved too\n"
    "  --frame-stats FILE    one CSV line per frame: update, draw and present times (F3 shows them)\n";

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& o) {
    auto need = [&](size_t& i, const std::string& flag) -> std::optional<std::string> {
        if (i + 1 >= args.size()) return std::nullopt;
        (void)flag;
        return args[++i];
    };
    auto number = [](const std::string& s, long& out) {
        try {
            size_t used = 0;
            long v = std::stol(s, &used);
            if (used != s.size()) return false;
            out = v;
            return true;
        } catch (...) {
            return false;
        }
    };
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") { o.headless = true; continue; }
        if (a == "--verbose") { o.verbose = true; continue; }
        if (a == "--export-icon") {
            if (i + 1 >= args.size()) return a + " needs a file";
            o.exportIcon = args[++i];
            continue;
        }
        if (a == "--export-pages" || a == "--pages-build") {
            if (i + 1 >= args.size()) return a + (a == "--export-pages" ? " needs a folder" : " needs a build id");
            (a == "--export-pages" ? o.exportPages : o.pagesBuild) = args[++i];
            continue;
        }
        if (a == "--autoplay") { o.autoplay = true; continue; }
        if (a == "--autoplay-progress") { o.autoplay = true; o.autoplayProgress = true; continue; }
        if (a == "--versus-computer") { o.versusComputer = true; continue; }
        if (a == "--debug-view") { o.debugView = true; continue; }
        if (a == "--dev-shortcuts") { o.devShortcuts = true; continue; }
        if (a == "--layout-check") { o.layoutCheck = true; continue; }
        if (a == "--help" || a == "-h") { o.help = true; continue; }
        if (a == "--export-sounds") {
            auto v = need(i, a);
            if (!v) return a + " needs a folder";
            o.exportSounds = *v;
            continue;
        }
        if (a == "--frames" || a == "--seed" || a == "--matches" || a == "--scene" || a == "--data-dir" ||
            a == "--screenshot" || a == "--size" || a == "--ads" || a == "--panel" || a == "--level" ||
            a == "--record" || a == "--replay" || a == "--simulate" || a == "--csv" || a == "--ranks" ||
            a == "--levels" || a == "--workers" || a == "--hang-after" || a == "--remote-config" || a == "--duel-screen" ||
            a == "--match-screen" || a == "--online" || a == "--relay" || a == "--frame-stats") {
            auto v = need(i, a);
            if (!v) return a + " needs a value";
            long n = 0;
            if (a == "--frames") { if (!number(*v, n) || n < 0) return "--frames needs a whole number"; o.frames = n; }
            else if (a == "--seed") { if (!number(*v, n)) return "--seed needs a whole number"; o.seed = static_cast<uint64_t>(n); o.seedGiven = true; }
            else if (a == "--hang-after") { if (!number(*v, n) || n < 1) return "--hang-after needs a positive number of seconds"; o.hangSeconds = static_cast<double>(n); }
            else if (a == "--matches") { if (!number(*v, n) || n < 1) return "--matches needs a positive number"; o.matches = static_cast<int>(n); }
            else if (a == "--simulate") { if (!number(*v, n) || n < 1 || n > 100000000) return "--simulate needs a positive number"; o.simulate = static_cast<int>(n); }
            else if (a == "--workers") { if (!number(*v, n) || n < 1 || n > 1024) return "--workers needs a positive number"; o.workers = static_cast<int>(n); }
            else if (a == "--record") o.record = *v;
            else if (a == "--replay") o.replay = *v;
            else if (a == "--online") o.online = *v;
            else if (a == "--relay") o.relay = *v;
            else if (a == "--csv") o.csv = *v;
            else if (a == "--ranks") o.ranks = *v;
            else if (a == "--levels") o.levels = *v;
            else if (a == "--scene") o.scene = *v;
            else if (a == "--data-dir") o.dataDir = *v;
            else if (a == "--panel") o.panel = *v;
            else if (a == "--duel-screen") {
                if (*v != "pregame" && *v != "ingame" && *v != "pause" && *v != "postgame")
                    return "--duel-screen needs pregame, ingame, pause or postgame";
                o.matchScreen = *v;
                if (o.scene.empty()) o.scene = kTwoPlayersScene;
            }
            else if (a == "--match-screen") o.matchScreen = *v;
            else if (a == "--screenshot") o.screenshot = *v;
            else if (a == "--frame-stats") o.frameStats = *v;
            else if (a == "--remote-config") o.remoteConfig = *v;
            else if (a == "--ads") { AdsMode m; if (!ParseAdsMode(*v, m)) return "--ads needs normal, instant or off"; o.ads = *v; }
            else if (a == "--level") {
                int lw = 0, ll = 0;
                char tail = 0;
                if (std::sscanf(v->c_str(), "%d-%d%c", &lw, &ll, &tail) != 2 || lw < 1 || ll < 1)
                    return "--level needs W-L with both from 1, e.g. 2-5";
                o.levelWorld = lw;
                o.levelIndex = ll;
            }
            else {
                int w = 0, h = 0;
                if (std::sscanf(v->c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) return "--size needs WxH, e.g. 1920x1080";
                o.width = w;
                o.height = h;
            }
            continue;
        }
        return "unknown option " + a;
    }
    if (o.levelWorld > 0 && o.scene != "gameplay-campaign") return "--level needs --scene gameplay-campaign";
    if (!o.matchScreen.empty()) {
        const std::vector<std::string> screens = MatchScreens(o.scene);
        if (screens.empty()) return "--match-screen needs a match scene: gameplay-campaign, gameplay-survival or gameplay-2players";
        if (std::find(screens.begin(), screens.end(), o.matchScreen) == screens.end()) {
            std::string list;
            for (const std::string& s : screens) list += (list.empty() ? "" : ", ") + s;
            return o.scene + " has no screen \"" + o.matchScreen + "\"; it has " + list;
        }
    }
    if (!o.pagesBuild.empty() && o.exportPages.empty()) return "--pages-build goes with --export-pages";
    if (o.layoutCheck && o.screenshot.empty()) o.headless = true;  // a check needs no window
    if (!o.screenshot.empty() && o.headless) return "--screenshot needs a window; drop --headless";
    if (!o.screenshot.empty() && o.frames < 0) o.frames = 30;
    if (!o.record.empty() && !o.replay.empty()) return "--record and --replay do not go together";
    if (o.simulate == 0 && (!o.csv.empty() || !o.ranks.empty() || !o.levels.empty()))
        return "--csv, --ranks and --levels go with --simulate";
    return std::nullopt;
}

// The balance simulator runs without a window, a store file or the boot scene.
int RunSimulation(const Options& o) {
    SimulateSettings s;
    s.duels = o.simulate;
    s.csv = o.csv;
    s.ranks = o.ranks;
    s.levels = o.levels;
    s.workers = o.workers;
    s.seed = o.seedGiven ? o.seed : (static_cast<uint64_t>(std::random_device{}()) << 32 | std::random_device{}());
    return RunBalanceSimulation(s);
}

// The pages of every picture of the game, painted here and written as the atlas keeps them, for
// a build that would otherwise paint them itself at its start (a browser page paints slowly):
// that build reads them as long as its pictures, their sizes and its build id are these.
int ExportPages(const Options& o) {
    nk::Atlas& a = nk::atlas();
    a.cacheDir = o.exportPages;
    a.programBuild = o.pagesBuild;
    GameData& tables = BattleTables();
    RegisterGameArt(&tables.catalogue, std::max(1, tables.GetWorldCount()));
    std::error_code ec;
    std::filesystem::create_directories(a.cacheDir, ec);
    a.Build();
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(a.cacheDir, ec))
        files += e.path().filename().string().rfind("atlas-", 0) == 0;
    if (ec || files < a.LastBuild().pages) {
        std::fprintf(stderr, "nockout: cannot write the pages into %s\n", o.exportPages.c_str());
        return 1;
    }
    std::printf("%d pages of %zu pictures in %s\n", a.LastBuild().pages, a.Names().size(), o.exportPages.c_str());
    return 0;
}

// Everything a running game holds. It lives on the heap: a browser page runs the frames after
// main has returned. Members are made in this order and go in the reverse one.
struct Session {
    std::unique_ptr<nk::SettingsStore> store;
    struct StopSounds {
        ~StopSounds() { nk::StopClipWorkers(); }  // however the run ends, no sound is half made
    } stopSounds;
    nk::Engine engine;
    // The online lobby and duels; its hooks are the engine's, its screens the world's.
    std::unique_ptr<OnlineSession> online;
    std::optional<ReplayFile> recording;  // the duel to replay
    std::optional<GameData> gameData;
    bool artRegistered = false;
    // The loading panel shown before the world is built (a browser page's start).
    std::optional<nk::World> firstLook;
    std::optional<nk::World> world;
    std::optional<bool> audible;  // what the sound device said when it opened
    std::optional<TapeDeck> tapes;
    std::string first;  // the scene the boot scene opens
    ~Session() {
        GameData::instance = nullptr;
        nk::set_store(nullptr);
    }
};

// The steps of a run's start. A desktop takes them in one go (StartSession); a browser page
// opens its window and shows the loading panel while it still reads the player's store from
// the browser's storage, and takes the rest in a later frame. Each step that can fail prints
// why and sets `code`; a store that cannot be read throws StoreError.

// The recording to replay: its screen is the window's.
bool PrepareSession(Session& s, Options& opt, int& code) {
    if (!opt.replay.empty()) {
        std::string why;
        s.recording = LoadRecording(opt.replay, why);
        if (!s.recording) {
            std::fprintf(stderr, "nockout: %s\n", why.c_str());
            code = 2;
            return false;
        }
        opt.width = s.recording->screenWidth;
        opt.height = s.recording->screenHeight;
    }
    return true;
}

// The player's store. Nothing may write it before this.
void OpenStore(Session& s, const Options& opt) {
    nk::set_data_dir(opt.dataDir.empty() ? nk::default_data_dir() : std::filesystem::path(opt.dataDir));
    s.store = nk::open_sqlite_store(nk::data_dir() / "settings.sqlite");
    nk::set_store(s.store.get());
    nk::rng().Seed(opt.seedGiven ? opt.seed : static_cast<uint64_t>(std::random_device{}()));
}

// The command line's online duel goes through the two-player pre-game's lobby, as a player's
// would; without a relay there is nothing to join.
bool CheckOnline(const Options& opt, int& code) {
    if (opt.online.empty()) return true;
    if (!opt.replay.empty()) {
        std::fprintf(stderr, "nockout: --online and --replay do not go together\n");
        code = 2;
        return false;
    }
    if (RelayAddress(opt.relay).empty()) {
        std::fprintf(stderr, "nockout: online: no online server is set: give --relay URL or set NOCKOUT_RELAY\n");
        code = 2;
        return false;
    }
    return true;
}

// A recording or a replay needs the same frames every time, so its world waits behind the
// engine's own bar while the pictures are painted; other runs show the boot scene's panel.
bool Taped(const Session& s, const Options& opt) { return s.recording || (!opt.record.empty() && opt.online.empty()); }

// The window, the sound device and the renderer.
bool OpenEngine(Session& s, const Options& opt, int& code) {
    nk::EngineConfig cfg;
    // The device opens with the engine, before the world exists: the sounds start once it does.
    cfg.onAudioOpen = [session = &s](bool audible) {
        session->audible = audible;
        if (session->world) nockout::StartSounds(audible, session->engine, *session->world);
    };
    cfg.headless = opt.headless;
    cfg.frames = opt.frames;
    cfg.screenshot = opt.screenshot;
    if (opt.layoutCheck) {
        // The check ends the run itself (and takes the screenshot of the frame it checked);
        // the frame limit only stops a screen that never comes.
        cfg.screenshot.clear();
        cfg.frames = 60 * 120;
    }
    cfg.frameStats = opt.frameStats;
    cfg.window.width = opt.width;
    cfg.window.height = opt.height;
    nk::Engine& engine = s.engine;
    std::string error;
    if (!engine.Open(cfg, error)) {
        if (engine.FrameStatsFailed()) {
            std::fprintf(stderr, "nockout: %s\n", error.c_str());
            code = 2;
            return false;
        }
        std::fprintf(stderr, "nockout: cannot open a window (%s); use --headless to run without a display\n",
                     error.c_str());
        code = 3;
        return false;
    }
    engine.GetRenderer().debugView = opt.debugView;
    const bool taped = Taped(s, opt);
    engine.holdWorldWhileLoading = taped;
    engine.GetRenderer().startupBar = taped;
    return true;
}

// The tables. A broken content file stops here with one message.
void ReadTables(Session& s) {
    nockout::GameData& gameData = s.gameData.emplace(nockout::GameData::LoadContent(nockout::GameData::DefaultContentDir()));
    nockout::GameData::instance = &gameData;
}

// Every picture of the game, painted into the atlas once (from the engine's Begin on).
void RegisterArt(Session& s) {
    if (s.artRegistered) return;
    s.artRegistered = true;
    nockout::GameData& tables = nockout::BattleTables();
    nockout::RegisterGameArt(&tables.catalogue, std::max(1, tables.GetWorldCount()));
}

// The player's saved state, the world, its scenes and the boot scene that opens the first one.
bool BuildWorld(Session& s, Options& opt, int& code) {
    auto fail = [&code](int c) {
        code = c;
        return false;
    };
    std::optional<ReplayFile>& recording = s.recording;
    const bool online = !opt.online.empty();
    nk::Engine& engine = s.engine;
    nockout::GameData& gameData = *s.gameData;
    // The player's saved state is read before anything is shown: a stored text that no longer
    // reads stops here with one message.
    nockout::StartDailyMissions(gameData);
    if (opt.levelWorld > 0) {
        const nockout::World* cw = gameData.GetWorld(opt.levelWorld - 1);
        if (!cw || opt.levelIndex > cw->LevelCount()) {
            std::fprintf(stderr, "nockout: the campaign has no level %d-%d\n", opt.levelWorld, opt.levelIndex);
            return fail(2);
        }
        nockout::PlayerData::SetLastPlayedCampaign(nockout::GameUtils::GetCampaignID(opt.levelWorld - 1, opt.levelIndex - 1));
    }

    nk::World& world = s.world.emplace();
    if (s.audible) nockout::StartSounds(*s.audible, engine, world);
    TapeDeck& tapes = s.tapes.emplace();
    nockout::HooksOf(world).loadScene = [&world](const std::string& scene) { world.LoadSceneAsync(scene); };
    gameData.UseHooksOf(world);
    nk::RegisterDemoScene(world);
    nockout::RegisterShowcaseScene(world);
    std::string first = opt.scene.empty() ? "demo" : opt.scene;
    // --- game scenes: registered here; they may pick the first scene ---
    {
        // Scenes measure the view when they are built: give them the real drawable size.
        world.GetInput().screenSize = engine.GetRenderer().DrawableSize();
        if (recording)
            world.GetInput().screenSize = {float(recording->screenWidth), float(recording->screenHeight)};
        nockout::MatchLaunch launch;
        launch.autoplay = opt.autoplay;
        launch.progress = opt.autoplayProgress;
        launch.versusComputer = opt.versusComputer;
        // A recording holds one duel, so an autoplayed recording ends after it; a headless autoplay
        // without --matches plays one match and ends. Windowed autoplay without them is the attract
        // mode and plays on.
        int matches = opt.matches;
        if (opt.autoplay && matches == 0 && (opt.headless || !opt.record.empty())) matches = 1;
        launch.matches = opt.autoplay ? matches : 0;
        launch.hangSeconds = opt.hangSeconds;
        launch.headless = opt.headless;
        launch.screen = opt.matchScreen;
        // Every duel draws from its own stream, seeded from the run's seed.
        launch.seed = opt.seedGiven ? opt.seed : static_cast<uint64_t>(std::random_device{}()) << 32 | std::random_device{}();
        if (recording) ApplyRecording(*recording, launch);
        if (online) {
            // The computer plays the online duels (from the lobby), not a duel of this device.
            launch.autoplay = false;
            launch.matches = 0;
            launch.screen.clear();
        }
        else if (recording) tapes.Play(engine, *recording);
        else if (!opt.record.empty()) tapes.Record(engine, RecordingSetup(launch, int(world.GetInput().screenSize.x), int(world.GetInput().screenSize.y)), opt.record);
        // ONLINE on the two-player pre-game, and the command line's room.
        if (!recording) {
            s.online = MakeOnlineSession(opt);
            s.online->Attach(world);
            s.online->Hook(engine);
            // A look at the lobby's screens, over the pre-game.
            if (s.online->Preview(opt.matchScreen)) launch.screen.clear();
        }
        RegisterArt(s);
        nockout::RegisterMatchScenes(world, launch);
        nockout::RegisterMenuScene(world);
        nockout::SetMenuStartPanel(world, opt.panel);
        // Attract mode and the soak play duels straight away; a person starts in the menu.
        if (opt.scene.empty()) first = opt.autoplay ? nockout::kTwoPlayersScene : nockout::kMenuScene;
        nockout::RegisterProgressionScenes(world);
        // A recording holds one duel from the first frame on.
        if (recording || !opt.record.empty() || online) first = nockout::kTwoPlayersScene;
    }
    // --- end of game scenes ---
    if (!world.HasScene(first)) {
        std::fprintf(stderr, "nockout: no scene named \"%s\"\n", first.c_str());
        return fail(2);
    }
    // The first scene runs the start-up steps and opens `first` behind the loading panel.
    BootSettings boot;
    boot.data = &gameData;
    boot.firstScene = first;
    (void)ParseAdsMode(opt.ads, boot.ads);
    PlayerData::DevelopmentShortcuts = opt.devShortcuts;
    if (const char* url = std::getenv("NOCKOUT_REMOTE_CONFIG"); url && opt.remoteConfig.empty()) opt.remoteConfig = url;
    boot.remoteConfigUrl = opt.remoteConfig;
    boot.workProgress = [&engine] { return engine.StartupProgress(); };
    RegisterBootScene(world, boot);
    world.LoadScene(kBootScene);
    s.first = first;
    return true;
}

// Opens the store and the back ends, reads the tables and registers the scenes; the session
// then only needs its frames run. Null with `code` set when the run cannot start (the reason
// printed already); a store that cannot be read throws StoreError.
std::unique_ptr<Session> StartSession(Options& opt, int& code) {
    auto s = std::make_unique<Session>();
    if (!PrepareSession(*s, opt, code)) return nullptr;
    OpenStore(*s, opt);
    if (!CheckOnline(opt, code) || !OpenEngine(*s, opt, code)) return nullptr;
    ReadTables(*s);
    if (!BuildWorld(*s, opt, code)) return nullptr;
    return s;
}

#ifdef __EMSCRIPTEN__
// In a browser the page calls back once per frame; main has returned long before.
Session* g_session = nullptr;

void StopInBrowser(const std::string& message) {
    emscripten_cancel_main_loop();
    if (!message.empty()) nk::browser::ShowMessage(message);
    delete std::exchange(g_session, nullptr);
}

// What the browser's storage said once it was read: nothing yet, an empty text when the folder
// is there, else why not.
std::optional<std::string> g_storage;
Options g_options;

const char* kUnreadStore = "Your saved progress could not be read, so the game stopped to keep it safe. Nothing was changed. ";

// The rest of the start, once the storage is read and the loading panel is on screen: the
// store, the world and its scenes. False when the game stopped (the player is told why).
bool FinishStartInBrowser(Session& s) {
    if (!g_storage->empty()) {
        StopInBrowser(kUnreadStore + ("(" + *g_storage + ")"));
        return false;
    }
    try {
        int code = 0;
        OpenStore(s, g_options);
        if (!BuildWorld(s, g_options, code)) {
            StopInBrowser("The game could not start (code " + std::to_string(code) + ").");
            return false;
        }
    } catch (const nk::StoreError& e) {
        // Never a blank page and never a fresh profile over the saved one: the player is told.
        StopInBrowser(kUnreadStore + std::string(e.what()));
        return false;
    } catch (const std::exception& e) {
        StopInBrowser(std::string("The game could not start: ") + e.what());
        return false;
    }
    s.firstLook.reset();
    return true;
}

void BrowserFrame() {
    if (!g_session) return;
    Session& s = *g_session;
    if (!s.world && g_storage && s.engine.FirstFrameShown() && !FinishStartInBrowser(s)) return;
    try {
        if (!s.engine.Step(s.world ? *s.world : *s.firstLook)) {
            if (s.tapes) (void)s.tapes->Finish(s.engine.Finish());
            else (void)s.engine.Finish();
            StopInBrowser("The game has ended. Reload the page to play again.");
            return;
        }
        s.engine.Pace(false);
    } catch (const nk::StoreError& e) {
        StopInBrowser(std::string("Your progress could not be saved, so the game stopped to keep what is saved safe. ") + e.what());
    } catch (const std::exception& e) {
        StopInBrowser(std::string("The game stopped: ") + e.what());
    }
}

// A page's start: the browser's storage is read while the window opens (making the WebGL
// context takes a while), and the loading panel is shown before the player's store, the world
// and its scenes are made; those come once the storage is read, then one frame per call.
void StartInBrowser(Options opt) {
    g_options = opt;
    auto s = std::make_unique<Session>();
    try {
        int code = 0;
        if (!PrepareSession(*s, g_options, code) || !CheckOnline(g_options, code)) {
            nk::browser::ShowMessage("The game could not start (code " + std::to_string(code) + ").");
            return;
        }
        nk::browser::MountStorage([](const std::string& error) { g_storage = error; });
        if (!OpenEngine(*s, g_options, code)) {
            nk::browser::ShowMessage("The game could not start (code " + std::to_string(code) + ").");
            return;
        }
        // The pictures are known before the first frame, so the atlas is built once.
        ReadTables(*s);
        RegisterArt(*s);
        s->engine.Begin();
        nk::World& look = s->firstLook.emplace();
        look.GetInput().screenSize = s->engine.GetRenderer().DrawableSize();
        BuildFirstLook(look);
    } catch (const std::exception& e) {
        nk::browser::ShowMessage(std::string("The game could not start: ") + e.what());
        return;
    }
    g_session = s.release();
    // Hidden, the page stops its frames and its sound; shown again, the game goes on from
    // where it was, without catching up the time it was away.
    nk::browser::WatchPage([](bool hidden) {
        if (!g_session) return;
        if (hidden) emscripten_pause_main_loop();
        else {
            g_session->engine.Resume();
            emscripten_resume_main_loop();
        }
    });
    emscripten_set_main_loop(BrowserFrame, 0, false);
}
#endif

}  // namespace nockout

int main(int argc, char** argv) {
    using namespace nockout;
    Options opt;
    std::vector<std::string> args(argv, argv + argc);
    if (auto err = ParseOptions(args, opt)) {
        std::fprintf(stderr, "nockout: %s\n%s", err->c_str(), kUsage);
        return 2;
    }
    nockout::RegisterServicePanels(nockout::MenuPanels());
    if (opt.help) {
        std::fputs(kUsage, stdout);
        std::printf("\npanels and overlays for --scene menu --panel NAME:\n%s", nockout::MenuPanels().HelpText().c_str());
        return 0;
    }
    // A player's terminal shows warnings and errors only; --verbose shows the rest.
    nk::set_log_quiet(!opt.verbose);
    if (!opt.exportIcon.empty()) {
        std::string why;
        if (!nockout::ExportIcon(opt.exportIcon, why)) {
            std::fprintf(stderr, "nockout: cannot write the icon: %s\n", why.c_str());
            return 1;
        }
        return 0;
    }
    if (!opt.exportPages.empty()) return nockout::ExportPages(opt);
    // A run that fetches remote settings shows its whole log, so the outcome can be read.
    if (!opt.remoteConfig.empty()) nk::set_log_quiet(false);
    if (!opt.exportSounds.empty()) {
        std::string report;
        const bool ok = nockout::ExportSounds(opt.exportSounds, 6, report);
        std::fputs((ok ? report : "nockout: " + report + "\n").c_str(), ok ? stdout : stderr);
        return ok ? 0 : 1;
    }
    if (!opt.panel.empty()) {
        if (opt.scene.empty()) opt.scene = nockout::kMenuScene;
        if (opt.scene != nockout::kMenuScene) {
            std::fprintf(stderr, "nockout: --panel opens screens of the menu scene; use --scene menu\n");
            return 2;
        }
        if (!nockout::MenuPanels().Find(opt.panel)) {
            std::fprintf(stderr, "nockout: no panel named \"%s\"; these exist:\n%s", opt.panel.c_str(),
                         nockout::MenuPanels().HelpText().c_str());
            return 2;
        }
    }
    if (opt.simulate > 0) return RunSimulation(opt);
    // A game that cannot start says why on the terminal and, unless headless, in a window too.
    auto cannot_start = [&opt](const std::string& why, const char* advice) {
        std::fprintf(stderr, "nockout: %s\n", why.c_str());
        if (!opt.headless) (void)nk::show_error_window("Nockout cannot start", why + "\n\n" + advice);
        return 1;
    };
#ifdef __EMSCRIPTEN__
    // A headless run (a replay under node, say) runs through at once, as on a desktop.
    if (!opt.headless) {
        StartInBrowser(opt);
        return 0;
    }
#endif
    try {
        int code = 0;
        auto session = StartSession(opt, code);
        if (!session) return code;
        std::optional<nockout::LayoutWatch> watch;
        if (opt.layoutCheck) {
            const nockout::CheckedScreen screen{session->first, opt.panel, opt.matchScreen};
            watch.emplace(session->first, nockout::SettleFrames(screen));
            const std::string name = screen.Name();
            const bool shot = !opt.screenshot.empty();
            nk::Engine& engine = session->engine;
            engine.onFrame = [&watch, &engine, name, shot, file = opt.screenshot, before = engine.onFrame](nk::World& w) {
                if (before) before(w);
                if (!watch->Frame(w)) return;
                for (const std::string& p : watch->Problems()) std::printf("layout: %s\n", p.c_str());
                std::printf("layout: %s at %dx%d: %zu problem%s\n", name.c_str(), int(w.GetInput().screenSize.x),
                            int(w.GetInput().screenSize.y), watch->Problems().size(), watch->Problems().size() == 1 ? "" : "s");
                std::fflush(stdout);
                const int result = watch->Problems().empty() ? 0 : 1;
                if (shot) engine.CaptureAfterDraw(file, false, [&engine, result](bool ok) { engine.Quit(ok ? result : 3); });
                else engine.Quit(result);
            };
        }
        const int ran = session->engine.Run(*session->world);
        code = session->tapes->Finish(ran);
        if (session->online) code = session->online->Finish(code);
        if (watch && !watch->Done()) {
            std::fprintf(stderr, "nockout: the screen never settled for the layout check\n");
            code = 3;
        }
        return code;
    } catch (const nk::StoreError& e) {
        return cannot_start(e.what(),
                            "Your saved game has not been changed. If the disk is full, free some space; if the "
                            "folder or file cannot be written, make it writable or start the game with --data-dir "
                            "and another folder. A damaged file can be moved aside to start a new profile.");
    } catch (const std::exception& e) {
        return cannot_start(e.what(), "Your saved game has not been changed.");
    }
}
