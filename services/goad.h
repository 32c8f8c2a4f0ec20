#pragma once
// The one advertising object of the run: the banner, interstitials between matches with a
// minimum spacing on the game clock, and rewarded videos whose outcome runs the asking screen's
// callbacks. The network only raises flags; the callbacks run in the next physics step, on the
// game thread, after the game's audio is back.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "services/ad_service.h"

namespace nk {
class World;
}

namespace nockout {

class GOAD : public nk::Behaviour {
public:
    // Raised with true when an advert starts and false when it ends: the battle's music goes quiet.
    static inline thread_local nk::Event<bool> OnMuteForAdvert;
    static inline thread_local GOAD* instance = nullptr;

    static inline const std::string kCanShowAdKey = "CanShowAd";
    static inline const std::string kTimeShowAdsKey = "TimeShowAds";

    // `service` is the network to talk to (kept by the caller, usually a component of the same
    // object); none means no advert is ever ready.
    explicit GOAD(AdService* service = nullptr) : service_(service) {}

    float lastTimeShowAd = 0;
    std::function<void()> onRewardCompleted, onRewardFailed;
    std::function<void()> onInterClose;
    bool rewardDone = false;
    bool rewardClose = false;
    bool interClose = false;
    std::string appId = "nockout-desktop";
    std::string bannerID;
    std::string interstitialID = "nockout-interstitial";
    std::string rewardedID = "nockout-rewarded";

    // Interstitials show only while this is non-zero.
    [[nodiscard]] static int32_t CanShowAd();
    static void SetCanShowAd(int32_t v);
    // Least game-clock seconds between two interstitials.
    [[nodiscard]] static float TimeShowAds();
    static void SetTimeShowAds(float v);

    // True when a video was ready and now shows; then exactly one of the callbacks runs once it
    // closes (either may be empty). False runs nothing and changes nothing: also while another
    // video shows or its outcome is still to run, so every asker gets its own outcome.
    bool ShowRewarded(std::function<void()> onCompleted, std::function<void()> onFailed);
    // An interstitial at a match end, when the spacing allows and one is loaded.
    void ShowInterstial();
    [[nodiscard]] bool IsRewardedReady() const;
    void InitHideBanner();

    // The advertising object of the run; logs a warning and returns nullptr when there is none.
    [[nodiscard]] static GOAD* Find();
    [[nodiscard]] AdService* Service() const noexcept { return service_; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void create_interstitial();
    static void mute(bool flag);
    AdService* service_;
    bool duplicate_ = false;
    // A video shows, or closed and its outcome waits for the physics step.
    bool rewardPending_ = false;
};

// The advertising object with the desktop network, kept across scenes. A second call while one
// lives returns the living one.
GOAD* MakeAdvertising(nk::World& world, AdsMode mode);

}  // namespace nockout
