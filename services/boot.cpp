/*
 * Builds the first scene and runs the loading screen that leads to the others.
 * GameDataHolder::Awake finds or loads the game data, connects its sound and scene hooks to this
 * world and brings the player's state up to date. GameLoader::Start then asks for the first scene,
 * and LoadYourAsyncScene keeps the panel up until both the scene and any outside work are done.
 * The loader takes its tips from GameData::instance, so BuildBootScene creates the holder first.
 * Both objects claim a single instance, and a duplicate leaves the shared state alone.
 */
#include "services/boot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/game_data.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "data/scene_names.h"
#include "data/sound/sound_bank.h"
#include "platform/app/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_arrange.h"
#include "services/goad.h"
#include "services/gofa.h"
#include "services/rava.h"
#include "services/save_notice.h"
#include "services/keep_across_scenes.h"

namespace nockout {

// --- the game-data object ---

void GameDataHolder::Awake() {
    if (!ClaimSingleInstance(this, instance)) {
        // Remembered so that OnDestroy of a duplicate does not clear the hooks of the holder in
        // use.
        duplicate_ = true;
        return;
    }
    // 1. The campaign table and the templates.
    if (!data_) data_ = GameData::instance;
    // Data handed to the holder comes first, then an instance already set; content is loaded from
    // disk only when there is neither, and only then does the holder own it.
    if (!data_) {
        owned_ = std::make_unique<GameData>(GameData::LoadContent(GameData::DefaultContentDir()));
        data_ = owned_.get();
    }
    GameData::instance = data_;

    // Clicks and effects get a source each, so the hooks can pick one by kind while setVolume
    // changes both.
    auto* click = GetObject().Add<nk::AudioSource>();
    click->volume = 0.5f;
    SourceButtonClick = click;
    auto* fx = GetObject().Add<nk::AudioSource>();
    fx->volume = 0.5f;
    SourceAudioFX = fx;
    GameDataHooks& hooks = HooksOf(GetWorld());
    hooks.playSound = [this](int clip, bool isClick) {
        nk::AudioSource* s = isClick ? SourceButtonClick.get() : SourceAudioFX.get();
        if (nk::ClipRef c = EffectClip(clip); s && c) s->PlayOneShot(c);
    };
    hooks.setVolume = [this](float v) {
        if (SourceButtonClick) SourceButtonClick->SetVolume(v);
        if (SourceAudioFX) SourceAudioFX->SetVolume(v);
    };
    nk::World* w = &GetWorld();
    // Goes through the loader when there is one, so that the loading panel covers the change;
    // otherwise the world loads the scene directly.
    hooks.loadScene = [w](const std::string& scene) {
        if (GameLoader::instance) GameLoader::instance->LoadScene(scene);
        else w->LoadSceneAsync(scene);
    };
    data_->UseHooksOf(GetWorld());
    // Looks the instance up at each click instead of capturing this, so a click after the holder
    // is gone does nothing.
    nk::ButtonSoundsOf(GetWorld()).click = [] {
        if (GameData::instance) GameData::instance->PlayClickButtonSound();
    };

    // 2. The inventory (the default loadout on the first start).
    InventorySystem::Load();
    // 3. Sixty frames a second.
    if (nk::Engine* e = nk::Engine::Current()) e->SetTargetFps(60);
    // 4. Energy regained while the game was closed.
    PlayerData::CheckRestoreEnergyOffline();
    // 5. A new try offer on a new day.
    data_->CheckAndSetupNewTodayTry();
    ++startUps;
}

void GameDataHolder::Update() {
    if (!PlayerData::DevelopmentShortcuts) return;
    // The key is tested first, so Reset runs only on the press.
    if (GetWorld().GetInput().KeyDown(nk::Key::Space) && PlayerData::Reset())
        nk::log_info("development: the profile and the inventory were reset");
}

void GameDataHolder::OnDestroy() {
    if (duplicate_) return;
    if (data_) {
        // These hooks captured this holder or its world, so they must not stay behind when it
        // goes.
        GameDataHooks& hooks = HooksOf(GetWorld());
        hooks.playSound = nullptr;
        hooks.setVolume = nullptr;
        hooks.loadScene = nullptr;
    }
    // Only data loaded here dies with the holder; data that came from elsewhere stays installed.
    if (owned_ && GameData::instance == owned_.get()) GameData::instance = nullptr;
    ReleaseSingleInstance(this, instance);
}

// --- the loader ---

std::string ChooseTip(const std::vector<std::string>& pool) {
    if (pool.empty()) {
        nk::log_warning("GameLoader: the tip pool is empty; no tip to show");
        return {};
    }
    // The first tip is set apart for players at survival level 4 or below who have this campaign
    // entry unlocked; the draw below starts at index 1.
    if (PlayerData::LevelSurvival() <= 4 && PlayerData::IsCampaignUnlocked(0, 5)) return pool[0];
    if (pool.size() < 2) {
        nk::log_warning("GameLoader: the tip pool holds one entry; no tip to draw");
        return {};
    }
    // Five tips give Range(1, 5), which is a valid index as long as Range leaves out its upper
    // bound.
    return pool[static_cast<size_t>(nk::rng().Range(1, static_cast<int>(pool.size())))];
}

std::string LoadPercentText(float progress) {
    char buf[32];
    // At least five characters with zeros in front, so the text keeps its width below 100: 0 gives
    // 00.00%, 0.075 gives 07.50%, 1 gives 100.00%.
    std::snprintf(buf, sizeof buf, "%05.2f%%", static_cast<double>(progress) * 100.0);
    return buf;
}

void GameLoader::Start() {
    if (!ClaimSingleInstance(this, instance)) {
        duplicate_ = true;
        return;
    }
    LoadScene(firstScene);
}

void GameLoader::OnDestroy() {
    if (!duplicate_) ReleaseSingleInstance(this, instance);
}

void GameLoader::LoadScene(const std::string& sceneName) {
    std::string name = sceneName;
    if (name == "menu" && !GetWorld().HasScene("menu")) {
        // The menu is not part of this build yet: matches lead back to the duel.
        nk::log_info("GameLoader: no menu scene yet; loading the two-players duel instead");
        name = kTwoPlayersScene;
    }
    // A newer request takes over: the old routine is stopped so that two of them do not drive the
    // panel, one hiding it while the other still loads.
    if (routine_ && IsRoutineRunning(routine_)) StopRoutine(routine_);
    routine_ = StartRoutine(LoadYourAsyncScene(name));
}

bool GameLoader::Loading() const { return routine_ && IsRoutineRunning(routine_); }

void GameLoader::show_progress(float p) {
    // Kept so that SetBarWidth can redraw the same progress at a new width.
    shown_ = p;
    if (sprLoad) sprLoad->size.x = std::nearbyint(p * barWidth_);
    if (lbLoad) lbLoad->SetText(LoadPercentText(p));
}

void GameLoader::SetBarWidth(float width) {
    barWidth_ = width;
    // The bar grows to the right from its left end, so half the width is its start: a bar 1000
    // wide starts at -500 and at half progress is 500 long.
    if (sprLoad) sprLoad->GetObject().SetLocalPosition({-width / 2, sprLoad->GetObject().LocalPosition().y});
    show_progress(shown_);
}

void GameLoader::show_tip() {
    const std::string tip = ChooseTip(tipPool);
    if (lbTip) lbTip->SetText(tip.empty() ? std::string() : "TIP: " + tip);
}

// The routine is not stored in routine_: hold() waits for Loading() to turn false and would
// otherwise wait for itself.
void GameLoader::Hold(float progress) { StartRoutine(hold(std::clamp(progress, 0.0f, 1.0f))); }

nk::Routine GameLoader::hold(float progress) {
    // The load that brought the present scene finishes first (it hides the panel as it ends).
    while (Loading()) co_await nk::next_frame();
    if (LoadPanel) LoadPanel->SetActive(true);
    show_tip();
    show_progress(progress);
}

// The name is taken by value because the routine outlives the call in LoadScene, whose local
// string is gone after the first wait.
nk::Routine GameLoader::LoadYourAsyncScene(std::string sceneName) {
    if (LoadPanel) LoadPanel->SetActive(true);
    show_progress(0);
    std::shared_ptr<nk::SceneLoad> load = GetWorld().LoadSceneAsync(sceneName);
    show_tip();
    for (;;) {
        // Without a workProgress function the outside work counts as done.
        const float work = workProgress ? std::clamp(workProgress(), 0.0f, 1.0f) : 1.0f;
        if (load->done && work >= 1.0f) {
            if (LoadPanel) LoadPanel->SetActive(false);
            co_return;
        }
        // The slower of the two sets the bar: a scene at 0.9 with work at 0.4 shows 40.00%.
        show_progress(std::min(load->progress, work));
        co_await nk::next_frame();
    }
}

// --- the first scene ---

namespace {

nk::UiSprite* flat(nk::World& w, nk::Object* parent, const char* name, nk::Vec2 pos, nk::Vec2 size, nk::Color c,
                   int depth) {
    nk::Object* o = w.Create(name, parent);
    o->SetLocalPosition(pos);
    auto* s = o->Add<nk::UiSprite>();
    s->picture = "white";
    s->size = size;
    s->color = c;
    s->depth = depth;
    return s;
}

nk::Label* text(nk::World& w, nk::Object* parent, const char* name, const std::string& t, nk::Vec2 pos, float size,
                nk::Color c, int depth) {
    nk::Object* o = w.Create(name, parent);
    o->SetLocalPosition(pos);
    auto* l = o->Add<nk::Label>();
    l->text = t;
    l->fontSize = size;
    l->color = c;
    l->outline = true;
    l->depth = depth;
    return l;
}

void build_panel(nk::World& w, GameLoader& loader) {
    // The callback keeps a handle, not a pointer, and checks it, since the window may change shape
    // after the loader is gone.
    const LoadingPanel p = BuildLoadingPanel(w, loader.GetObject(), [hl = nk::Handle<GameLoader>(&loader)](bool portrait) {
        if (GameLoader* l = hl.get()) l->SetBarWidth(portrait ? LoadingPanel::kUprightBarWidth : GameLoader::kBarWidth);
    });
    loader.sprLoad = p.bar;
    loader.lbLoad = p.percent;
    loader.lbTip = p.tip;
    // Hidden until LoadYourAsyncScene or hold() turns it on.
    p.panel->SetActive(false);
    loader.LoadPanel = p.panel;
}

}  // namespace

// The loading panel: flat colour and text only, so it can be drawn before the game's pictures.
LoadingPanel BuildLoadingPanel(nk::World& w, nk::Object& parent, std::function<void(bool portrait)> also) {
    nk::Object* canvasObj = w.Create("LoadCanvas", &parent);
    auto* canvas = canvasObj->Add<nk::UiCanvas>();
    canvas->priority = 250;
    canvas->sortingOrder = 800;
    nk::Object* panel = w.Create("LoadPanel", canvasObj);
    nk::FitToWindow(*panel, {1700, 1000});
    // Upright the bar and the tip take the window's width.
    constexpr float kUprightBar = LoadingPanel::kUprightBarWidth;
    auto upright = std::make_shared<nk::UiArrangement>();
    flat(w, panel, "Back", {0, 0}, {12000, 12000}, nk::Color::Bytes(22, 28, 48), 0)->blocksPointer = true;
    // The ground starts under the tip and runs past the bottom of any window, however tall.
    flat(w, panel, "Ground", {0, -390}, {12000, 12000}, nk::Color::Bytes(34, 44, 70), 1)->pivot = {0.5f, 1};
    text(w, panel, "Title", "NOCKOUT", {0, 230}, 170, nk::Color::Bytes(255, 214, 92), 2);
    text(w, panel, "Subtitle", "ARCHERY DUEL", {0, 100}, 56, nk::Color::Bytes(210, 222, 255), 2);
    const float barY = -170;
    // The frame is 24 wider and 22 taller than the bar's back, which leaves a rim of 12 at the
    // sides and 11 above and below. The upright widths keep the same 24.
    upright->Add(&flat(w, panel, "BarFrame", {0, barY}, {GameLoader::kBarWidth + 24, 62}, nk::Color::Bytes(8, 10, 20), 2)->GetObject(),
                 {{0, barY}, std::nullopt, 1, nk::Vec2{kUprightBar + 24, 62}});
    upright->Add(&flat(w, panel, "BarBack", {0, barY}, {GameLoader::kBarWidth, 40}, nk::Color::Bytes(48, 56, 84), 3)->GetObject(),
                 {{0, barY}, std::nullopt, 1, nk::Vec2{kUprightBar, 40}});
    LoadingPanel out;
    out.panel = panel;
    out.bar = flat(w, panel, "sprLoad", {-GameLoader::kBarWidth / 2, barY}, {0, 40}, nk::Color::Bytes(250, 196, 64), 4);
    // The pivot at the left edge makes a change of size.x move the right end alone. The bar starts
    // with no width.
    out.bar->pivot = {0, 0.5f};
    out.percent = text(w, panel, "lbLoad", LoadPercentText(0), {0, barY + 76}, 46, nk::kWhite, 5);
    out.tip = text(w, panel, "lbTip", "", {0, barY - 150}, 40, nk::Color::Bytes(230, 236, 250), 5);
    out.tip->wrap = true;
    // The width at which the tip wraps; the upright arrangement narrows it to 900.
    out.tip->size = {1500, 0};
    upright->Add(&out.tip->GetObject(), {{0, barY - 150}, std::nullopt, 1, nk::Vec2{900, 0}});
    // The bar is not in the arrangement because its width belongs to the progress. The callback
    // moves its left end, then calls also, through which GameLoader rescales the width.
    nk::ArrangeForPortrait(*panel, {1000, 1000}, upright,
                           [hb = nk::Handle<nk::Object>(&out.bar->GetObject()), also = std::move(also)](bool portrait) {
                               // The bar starts at the left end of the frame, whichever width it has.
                               if (nk::Object* o = hb.get())
                                   o->SetLocalPosition({-(portrait ? kUprightBar : GameLoader::kBarWidth) / 2,
                                                        o->LocalPosition().y});
                               if (also) also(portrait);
                           });
    return out;
}

void BuildBootScene(nk::World& w, const BootSettings& settings) {
    nk::Object* camObj = w.Create("Main Camera");
    camObj->Add<nk::Camera>()->background = nk::Color::Bytes(22, 28, 48);

    w.Create("GameData")->Add<GameDataHolder>(settings.data);
    MakeAdvertising(w, settings.ads);
    MakeRemoteSettings(w, settings.remoteConfigUrl);
    MakeSharing(w);
    MakeSaveFailureNotice(w);

    nk::Object* loaderObj = w.Create("GameLoader");
    auto* loader = loaderObj->Add<GameLoader>();
    if (GameData::instance) loader->tipPool = GameData::instance->tipPool;
    // An empty name keeps the loader's own default. This has to be set before Start, which loads
    // firstScene.
    if (!settings.firstScene.empty()) loader->firstScene = settings.firstScene;
    if (settings.workProgress) loader->workProgress = settings.workProgress;
    build_panel(w, *loader);
}

void RegisterBootScene(nk::World& world, BootSettings settings) {
    // The settings are captured by value because the scene is built later, when the caller's copy
    // may be gone.
    world.RegisterScene(kBootScene, [settings](nk::World& w) { BuildBootScene(w, settings); });
}

}  // namespace nockout
