#pragma once
// The advertising network the game talks to: a banner, interstitials and rewarded videos. On a
// phone this is the network's SDK; on the desktop LocalAdService shows its adverts in the window.
// Notifications may come at any time; whoever receives them only sets flags.
#include <functional>
#include <string>

namespace nockout {

class AdService {
public:
    virtual ~AdService() = default;
    virtual void Initialize(const std::string& appId) = 0;
    // A standard-size banner at the top of the screen.
    virtual void LoadBanner(const std::string& unitId) = 0;
    virtual void HideBanner() = 0;
    // A new interstitial replaces the old one; `onClosed` is told when the player closes it.
    virtual void LoadInterstitial(const std::string& unitId, std::function<void()> onClosed) = 0;
    [[nodiscard]] virtual bool IsInterstitialLoaded() const = 0;
    virtual void ShowInterstitial() = 0;
    // The single rewarded-video object: `onRewarded` when the video was watched to the end,
    // `onClosed` when it went away (earned or not).
    virtual void SetRewardedHandlers(std::function<void()> onRewarded, std::function<void()> onClosed) = 0;
    virtual void LoadRewarded(const std::string& unitId) = 0;
    [[nodiscard]] virtual bool IsRewardedLoaded() const = 0;
    virtual void ShowRewarded() = 0;
};

// How the local service behaves: `Normal` shows a card with a countdown that the player watches
// or closes; `Instant` earns every video at once (tests, autoplay); `Off` never has an advert.
enum class AdsMode { Normal, Instant, Off };

// "normal", "instant" or "off"; false for anything else.
bool ParseAdsMode(const std::string& text, AdsMode& out);

}  // namespace nockout
