#pragma once
// The animated world backdrops behind the battles and the campaign map, the two layered music
// tracks of each backdrop, and the small camera jolt of a killing headshot. One instance lives
// for the whole run; later copies destroy themselves.
#include <functional>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/core/tween.h"

namespace nockout {

// What a world's backdrop is built from: the painted backdrop of a campaign world (a plain one
// without), and the music of a world, which answers at once: null for a track still being made
// (no music without one).
struct BackdropHooks {
    std::function<nk::Object*(nk::World&, int world, nk::Object* parent)> backdropBuilder;
    std::function<nk::ClipRef(int world, bool second)> musicClip;
};
[[nodiscard]] BackdropHooks& BackdropOf(nk::World& world);

class AnimatedBackgroundController : public nk::Behaviour {
public:
    static inline thread_local AnimatedBackgroundController* instance = nullptr;

    // Where the painted backdrops and the synthesised music come from: the art and sound of each
    // world. A backdrop is built under `parent` and covers a 16:9 view of the battle camera.
    // A device that plays nothing: no track is ever waited for.
    static inline thread_local bool musicSilent = false;
    // The number of worlds the controller builds backdrops for.
    static constexpr int kDefaultWorldCount = 6;

    std::vector<nk::Handle<nk::Object>> BackgroundToShow;
    std::vector<nk::ClipRef> MainBGAudio, SubBGAudio;
    nk::Handle<nk::AudioSource> mainBG, subBG;
    nk::Handle<nk::Tween> camToShake;
    int showingBG = -1;

    void ShowBackground(int bgID);
    void MuteAudioWhenPlayAds(bool flag);
    // A jolt of the battle camera 0.12 units towards `dir` (from the victim to the attacker).
    void ShakeCamera(nk::Vec3 dir);
    void Slam() {}

    // The backdrop scale for a screen: wider than 16:9 grows it, narrower keeps 1.
    [[nodiscard]] static float ScaleForScreen(nk::Vec2 screen);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ApplyMusic(bool on);
    void FitScreen();
    nk::Vec2 fitted_{-1, -1};  // the screen the backdrop's scale was made for
    bool musicPending_ = false;  // the showing world's tracks were not made yet: start them when they are
    bool musicOn_ = false;       // the player's music setting, as last shown or announced
    nk::Tween* CameraTween();
    bool duplicate_ = false;
    nk::Subscription musicSub_ = 0, adSub_ = 0;
};

// The backdrops of the battles, made once and kept across scene loads.
AnimatedBackgroundController* EnsureBackgroundController(nk::World& world, int worldCount);

}  // namespace nockout
