/*
 * Decides when an advert may show and hands its outcome back to the game. Awake gives the network
 * callbacks that do no more than set flags; the show methods quiet the audio and start the advert,
 * and FixedUpdate turns the flags into restored audio and the stored callbacks. The on/off switch
 * and the spacing live in the settings store, so they can be changed without a GOAD object.
 */
#include "services/goad.h"

#include "data/game_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/store/settings_store.h"
#include "services/keep_across_scenes.h"
#include "services/local_ad_service.h"

namespace nockout {

int32_t GOAD::CanShowAd() { return nk::store().GetInt(kCanShowAdKey, 1); }
void GOAD::SetCanShowAd(int32_t v) { nk::store().SetInt(kCanShowAdKey, v); }
float GOAD::TimeShowAds() { return nk::store().GetFloat(kTimeShowAdsKey, 60.0f); }
void GOAD::SetTimeShowAds(float v) { nk::store().SetFloat(kTimeShowAdsKey, v); }

GOAD* GOAD::Find() {
    if (!instance) nk::log_warning("GOAD: no advertising object in this run");
    return instance;
}

void GOAD::Awake() {
    if (!ClaimSingleInstance(this, instance)) {
        duplicate_ = true;
        return;
    }
    if (!service_) {
        nk::log_warning("GOAD: no advertising network; no advert will ever be ready");
        return;
    }
    service_->Initialize(appId);
    service_->LoadBanner(bannerID);
    create_interstitial();
    service_->SetRewardedHandlers([this] { rewardDone = true; }, [this] { rewardClose = true; });
    service_->LoadRewarded(rewardedID);
}

void GOAD::OnDestroy() {
    if (!duplicate_) ReleaseSingleInstance(this, instance);
}

void GOAD::create_interstitial() {
    if (service_) service_->LoadInterstitial(interstitialID, [this] { interClose = true; });
}

void GOAD::mute(bool flag) {
    if (GameData::instance) GameData::instance->MuteAudioWhenPlayAds(flag);
    OnMuteForAdvert(flag);
}

void GOAD::ShowInterstial() {
    if (duplicate_) return;
    // Cleared before the show: in Instant mode the network reports the close inside
    // ShowInterstitial, and a later reset would lose it.
    interClose = false;
    if (CanShowAd() == 0) return;
    const auto now = static_cast<float>(GetWorld().Time().time);
    // With the default 60 seconds and an advert shown at 100, a call at 159 stops here and one at
    // 160 goes on. lastTimeShowAd moves only when an advert shows, so a call that finds none
    // loaded uses up no waiting time.
    if (now - lastTimeShowAd < TimeShowAds()) return;
    if (service_ && service_->IsInterstitialLoaded()) {
        mute(true);
        lastTimeShowAd = now;
        service_->ShowInterstitial();
    }
    create_interstitial();
}

bool GOAD::ShowRewarded(std::function<void()> onCompleted, std::function<void()> onFailed) {
    if (duplicate_ || rewardPending_) return false;
    bool shown = false;
    if (service_ && service_->IsRewardedLoaded()) {
        rewardClose = false;
        rewardDone = false;
        onRewardCompleted = std::move(onCompleted);
        onRewardFailed = std::move(onFailed);
        // Set before the show and held until FixedUpdate has seen the close, so a second request
        // cannot overwrite the callbacks stored above.
        rewardPending_ = true;
        mute(true);
        service_->ShowRewarded();
        shown = true;
    }
    if (service_) service_->LoadRewarded(rewardedID);
    return shown;
}

bool GOAD::IsRewardedReady() const { return !rewardPending_ && service_ && service_->IsRewardedLoaded(); }

void GOAD::InitHideBanner() {
    if (service_) service_->HideBanner();
}

void GOAD::FixedUpdate() {
    if (rewardClose) {
        rewardClose = false;
        rewardPending_ = false;
        mute(false);
        // Taken out first: a callback may ask for the next video, which sets new ones.
        auto completed = onRewardCompleted;
        auto failed = onRewardFailed;
        // Copied and cleared before the callbacks run: one that starts another video in Instant
        // mode sets rewardDone again at once, and a later reset would lose that reward.
        const bool earned = rewardDone;
        rewardDone = false;
        if (earned) {
            if (completed) completed();
        } else {
            nk::log_debug("failed!");
            if (failed) failed();
        }
    }
    if (interClose) {
        interClose = false;
        mute(false);
        if (onInterClose) onInterClose();
    }
}

GOAD* MakeAdvertising(nk::World& world, AdsMode mode) {
    if (GOAD::instance) return GOAD::instance;
    // Both components share one object, so keeping GOAD across scenes also keeps the network it
    // points to.
    nk::Object* o = world.Create("GOAD");
    auto* network = o->Add<LocalAdService>(mode);
    return o->Add<GOAD>(network);
}

}  // namespace nockout
