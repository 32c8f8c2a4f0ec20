#include "match/animated_background_controller.h"

#include <string>

#include "combat/combat_hooks.h"
#include "data/player_data.h"
#include "match/plain_backdrop.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "services/goad.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace nockout {

float AnimatedBackgroundController::ScaleForScreen(nk::Vec2 screen) {
    if (screen.y <= 0) return 1.0f;
    const float w = screen.x * 1080.0f / screen.y;
    return w > 1920.0f ? w / 1920.0f : 1.0f;
}

BackdropHooks& BackdropOf(nk::World& world) { return world.Context<BackdropHooks>(); }

void AnimatedBackgroundController::Awake() {
    if (instance && instance != this) {
        duplicate_ = true;
        GetObject().Destroy();
        return;
    }
    instance = this;
    GetObject().DontDestroyOnLoad();
    adSub_ = GOAD::OnMuteForAdvert.Subscribe([this](bool mute) { MuteAudioWhenPlayAds(mute); });
}

void AnimatedBackgroundController::Start() {
    if (duplicate_) return;
    FitScreen();
    if (!BackgroundToShow.empty()) ShowBackground(nk::rng().Range(0, static_cast<int>(BackgroundToShow.size())));
    musicSub_ = PlayerData::OnMusicChange.Subscribe([this](bool on) { ApplyMusic(on); });
    nk::Handle<AnimatedBackgroundController> self(this);
    FightOf(GetWorld()).shakeCamera = [self](nk::Vec2 dir) {
        if (auto* c = self.get()) c->ShakeCamera({dir.x, dir.y, 0});
    };
}

void AnimatedBackgroundController::OnDestroy() {
    if (duplicate_) return;
    PlayerData::OnMusicChange.Unsubscribe(musicSub_);
    GOAD::OnMuteForAdvert.Unsubscribe(adSub_);
    if (instance == this) {
        instance = nullptr;
        FightOf(GetWorld()).shakeCamera = nullptr;
    }
}

void AnimatedBackgroundController::ShowBackground(int bgID) {
    if (bgID == showingBG) return;
    if (bgID < 0 || bgID >= static_cast<int>(BackgroundToShow.size())) bgID = 0;
    showingBG = bgID;
    for (auto& bg : BackgroundToShow)
        if (nk::Object* o = bg.get()) o->SetActive(false);
    if (!BackgroundToShow.empty())
        if (nk::Object* o = BackgroundToShow[static_cast<size_t>(bgID)].get()) o->SetActive(true);
    ApplyMusic(PlayerData::Music() == 1);
}

void AnimatedBackgroundController::ApplyMusic(bool on) {
    musicOn_ = on;
    nk::AudioSource* a = mainBG.get();
    nk::AudioSource* b = subBG.get();
    if (!a || !b) return;
    if (!on) {
        a->Stop();
        b->Stop();
        return;
    }
    if (showingBG < 0) return;
    const auto i = static_cast<size_t>(showingBG);
    const auto& musicClip = BackdropOf(GetWorld()).musicClip;
    if (i < MainBGAudio.size() && (!MainBGAudio[i] || !SubBGAudio[i]) && musicClip) {
        MainBGAudio[i] = musicClip(showingBG, false);
        SubBGAudio[i] = musicClip(showingBG, true);
    }
    a->clip = i < MainBGAudio.size() ? MainBGAudio[i] : nullptr;
    b->clip = i < SubBGAudio.size() ? SubBGAudio[i] : nullptr;
    a->Stop();
    b->Stop();
    // The two layers start together or not at all, so they stay in step.
    musicPending_ = !a->clip || !b->clip;
    if (musicPending_) {
        // Without a music source (headless runs make none) or a device to play it there is
        // nothing to wait for.
        if (!musicClip || musicSilent) musicPending_ = false;
        nk::log_debug("backdrop: world " + std::to_string(showingBG) + (musicClip ? " music still being made" : " has no music"));
        return;
    }
    a->Play();
    b->Play();
}

void AnimatedBackgroundController::FitScreen() {
    const nk::Vec2 screen = GetWorld().GetInput().screenSize;
    if (screen == fitted_) return;
    fitted_ = screen;
    const float k = ScaleForScreen(screen);
    GetObject().SetLocalScale({k, k});
}

void AnimatedBackgroundController::Update() {
    if (duplicate_) return;
    FitScreen();  // a window made wider or narrower is covered again
    if (!musicPending_) return;
    // Looked for once a frame until the worker has made this world's tracks; the setting comes
    // from the music-change event, never from the store in a frame.
    if (!musicOn_ || showingBG < 0) return;
    const auto& musicClip = BackdropOf(GetWorld()).musicClip;
    if (musicClip && musicClip(showingBG, false)) ApplyMusic(true);
}

void AnimatedBackgroundController::MuteAudioWhenPlayAds(bool flag) {
    if (nk::AudioSource* a = mainBG.get()) a->SetVolume(flag ? 0.0f : 0.4f);
    if (nk::AudioSource* b = subBG.get()) b->SetVolume(flag ? 0.0f : 0.3f);
}

nk::Tween* AnimatedBackgroundController::CameraTween() {
    if (nk::Tween* t = camToShake.get()) return t;
    // The battle camera comes with each scene; the jolt is set up on the one in view.
    nk::Camera* cam = nk::Camera::Main(GetWorld());
    if (!cam) return nullptr;
    nk::Object& co = cam->GetObject();
    nk::Tween* t = co.Add<nk::Tween>();
    t->property = nk::TweenProperty::Position;
    t->style = nk::TweenStyle::Once;
    t->curve = nk::TweenCurve::EaseOut;
    t->duration = 0.07f;
    t->fromVec = co.LocalPosition();
    t->toVec = t->fromVec;
    nk::Tween* raw = t;
    // Out to the end point, then back where the camera stood.
    t->onFinished = [raw] {
        if (raw->Direction() > 0) raw->PlayReverse();
    };
    t->SetEnabled(false);
    camToShake = t;
    return t;
}

void AnimatedBackgroundController::ShakeCamera(nk::Vec3 dir) {
    nk::Tween* t = CameraTween();
    if (!t) return;
    const nk::Vec2 d = nk::Vec2{dir.x, dir.y}.Normalized() * 0.12f;
    // (0, 0, -10) is where the battle camera stands; z has no part in a 2D view.
    t->toVec = d;
    t->ResetToBeginning();
    t->PlayForward();
}

AnimatedBackgroundController* EnsureBackgroundController(nk::World& world, int worldCount) {
    if (AnimatedBackgroundController::instance) return AnimatedBackgroundController::instance;
    nk::Object* root = world.Create("AnimatedBackground");
    // The sources and backdrops exist before the controller first runs.
    auto* main = root->Add<nk::AudioSource>();
    main->loop = true;
    main->volume = 0.4f;
    auto* sub = root->Add<nk::AudioSource>();
    sub->loop = true;
    sub->volume = 0.3f;
    std::vector<nk::Handle<nk::Object>> backdrops;
    std::vector<nk::ClipRef> mains, subs;
    const BackdropHooks& hooks = BackdropOf(world);
    for (int i = 0; i < worldCount; ++i) {
        nk::Object* bg = hooks.backdropBuilder ? hooks.backdropBuilder(world, i, root) : BuildPlainBackdrop(world, i, root);
        if (bg) bg->SetActive(false);
        backdrops.emplace_back(bg);
        mains.push_back(hooks.musicClip ? hooks.musicClip(i, false) : nullptr);
        subs.push_back(hooks.musicClip ? hooks.musicClip(i, true) : nullptr);
    }
    auto* c = root->Add<AnimatedBackgroundController>();
    c->BackgroundToShow = std::move(backdrops);
    c->MainBGAudio = std::move(mains);
    c->SubBGAudio = std::move(subs);
    c->mainBG = main;
    c->subBG = sub;
    return c;
}

}  // namespace nockout
