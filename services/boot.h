#pragma once
// The first scene: the game-data object and the scene loader, both kept for the whole run, and
// the loading panel shown while a scene loads (a bar, the percentage and a tip).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/ui/widget.h"
#include "services/ad_service.h"

namespace nk {
class World;
struct SceneLoad;
}

namespace nockout {

class GameData;

// The scene object that carries the game's tables. The first one runs the start-up steps and is
// kept; a later copy destroys itself and changes nothing.
class GameDataHolder : public nk::Behaviour {
public:
    static inline thread_local GameDataHolder* instance = nullptr;

    // `data` is the table object to carry (already loaded by the caller) or none to load the
    // authored content here. Either way it becomes GameData::instance.
    explicit GameDataHolder(GameData* data = nullptr) : data_(data) {}

    nk::Handle<nk::AudioSource> SourceButtonClick, SourceAudioFX;

    [[nodiscard]] GameData& Data() const { return *data_; }
    // How many times this run's start-up steps ran (once).
    static inline thread_local int startUps = 0;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    GameData* data_;
    std::unique_ptr<GameData> owned_;
    bool duplicate_ = false;
};

// Chooses the loading tip: entry 0 for players who have reached the sixth level of the first
// world while their survival level is still 4 or lower, else a random one of the others. Empty
// when the pool is too small to choose from.
[[nodiscard]] std::string ChooseTip(const std::vector<std::string>& pool);
// The percentage under the bar, "00.00%" (0.456 shows 45.60%).
[[nodiscard]] std::string LoadPercentText(float progress);

class GameLoader : public nk::Behaviour {
public:
    static inline thread_local GameLoader* instance = nullptr;
    static constexpr float kBarWidth = 1585;

    nk::Handle<nk::UiSprite> sprLoad;
    nk::Handle<nk::Label> lbLoad, lbTip;
    nk::Handle<nk::Object> LoadPanel;
    std::vector<std::string> tipPool;
    // The scene the loader opens when it starts.
    std::string firstScene = "menu";
    // Work outside the scene load that the first panel waits for (pictures painted in the
    // background, say): 0 to 1. While it reads below 1 the panel stays and shows the smaller of it
    // and the scene's progress.
    std::function<float()> workProgress;

    void LoadScene(const std::string& sceneName);
    nk::Routine LoadYourAsyncScene(std::string sceneName);
    [[nodiscard]] bool Loading() const;
    // Shows the panel held at `progress` with a tip, as it stands between two scenes, until the
    // next load takes it over (for a look at it: nothing loads).
    void Hold(float progress);
    // The bar's full width: the window's shape decides it (narrower on a window held upright).
    void SetBarWidth(float width);
    [[nodiscard]] float BarWidth() const noexcept { return barWidth_; }
    // The progress the panel shows now (0 to 1).
    [[nodiscard]] float ShownProgress() const { return shown_; }

    void Start() override;
    void OnDestroy() override;

private:
    void show_progress(float p);
    void show_tip();
    nk::Routine hold(float progress);
    bool duplicate_ = false;
    nk::RoutineId routine_ = 0;
    float shown_ = 0;
    float barWidth_ = kBarWidth;
};

// The loading panel's pieces, as BuildLoadingPanel makes them.
struct LoadingPanel {
    // The bar's full width on a window held upright.
    static constexpr float kUprightBarWidth = 900;
    nk::Object* panel = nullptr;
    nk::UiSprite* bar = nullptr;
    nk::Label* percent = nullptr;
    nk::Label* tip = nullptr;  // empty until a tip is chosen
};
// Builds the loading panel (flat colour and text only, so it can be drawn before the game's
// pictures) on a canvas under `parent`, shown; `also` runs when the window turns, after the parts
// have moved and the bar has taken the left end of its frame.
LoadingPanel BuildLoadingPanel(nk::World& w, nk::Object& parent, std::function<void(bool portrait)> also = {});

// What the first scene is built with.
struct BootSettings {
    GameData* data = nullptr;        // the tables, or none to load them in the scene
    std::string firstScene;          // empty: the menu
    AdsMode ads = AdsMode::Normal;
    std::string remoteConfigUrl;     // empty: remote settings unavailable
    std::function<float()> workProgress;  // the loader's: the start-up pictures, say
};

inline constexpr const char* kBootScene = "boot";

// Builds the loader, its panel and the game-data object (and the service objects) under a camera.
void BuildBootScene(nk::World& w, const BootSettings& settings);
void RegisterBootScene(nk::World& world, BootSettings settings);

}  // namespace nockout
