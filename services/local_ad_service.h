#pragma once
// The desktop's advertising network: a full-screen advert card with a countdown and a close
// button, and a banner strip at the top, drawn on a canvas of their own above every screen.
// The card counts real seconds, so an advert runs on while the game is paused.
#include <functional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"
#include "services/ad_service.h"

namespace nockout {

class LocalAdService : public nk::Behaviour, public AdService {
public:
    explicit LocalAdService(AdsMode mode = AdsMode::Normal) : mode_(mode) {}

    // Lengths of the adverts in real seconds.
    float rewardedSeconds = 5.0f;
    float interstitialSeconds = 4.0f;
    // A watched video stays up this long showing the reward before it closes by itself.
    float afterRewardSeconds = 1.0f;

    void Initialize(const std::string& appId) override;
    void LoadBanner(const std::string& unitId) override;
    void HideBanner() override;
    void LoadInterstitial(const std::string& unitId, std::function<void()> onClosed) override;
    [[nodiscard]] bool IsInterstitialLoaded() const override;
    void ShowInterstitial() override;
    void SetRewardedHandlers(std::function<void()> onRewarded, std::function<void()> onClosed) override;
    void LoadRewarded(const std::string& unitId) override;
    [[nodiscard]] bool IsRewardedLoaded() const override;
    void ShowRewarded() override;

    [[nodiscard]] AdsMode Mode() const noexcept { return mode_; }
    // What is on screen now (tests and screenshots).
    [[nodiscard]] bool CardShowing() const noexcept { return showing_ != Showing::None; }
    [[nodiscard]] bool RewardedShowing() const noexcept { return showing_ == Showing::Rewarded; }
    [[nodiscard]] bool BannerShowing() const;
    [[nodiscard]] float SecondsLeft() const noexcept { return left_; }
    [[nodiscard]] int InterstitialsShown() const noexcept { return interShown_; }
    [[nodiscard]] int RewardedShown() const noexcept { return rewardedShown_; }
    // The player's close button (the card's X).
    void CloseCard();
    [[nodiscard]] nk::Button* CloseButton() const { return closeButton_.get(); }

    void Awake() override;
    void Update() override;

private:
    enum class Showing { None, Interstitial, Rewarded };
    void build();
    void open_card(Showing what);
    void finish_card();
    void refresh_card();

    AdsMode mode_;
    std::string appId_, interUnit_, rewardedUnit_;
    std::function<void()> interClosed_, rewarded_, rewardedClosed_;
    bool interLoaded_ = false, rewardedLoaded_ = false;
    Showing showing_ = Showing::None;
    bool earned_ = false;
    float left_ = 0;
    int interShown_ = 0, rewardedShown_ = 0;

    nk::Handle<nk::Object> card_, banner_;
    nk::Handle<nk::Label> title_, countdown_, bannerText_;
    nk::Handle<nk::Bar> progress_;
    nk::Handle<nk::Button> closeButton_;
};

}  // namespace nockout
