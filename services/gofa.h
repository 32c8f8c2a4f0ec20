#pragma once
// The one remote-settings object of the run: checks the service, logs the application-open
// event, fetches the remote values and applies them to the advertising spacing, the rating
// prompt and the energy cap. Everything it does with an answer happens on the game thread.
#include <memory>

#include "platform/core/behaviour.h"
#include "services/remote_settings.h"

namespace nk {
class World;
}

namespace nockout {

class GOFA : public nk::Behaviour {
public:
    static inline thread_local GOFA* instance = nullptr;
    static inline const char* kTimeShowAdKey = "game_time_show_ad";
    static inline const char* kRateGameKey = "user_rate_gameplay";
    static inline const char* kMaxEnergyKey = "game_max_energy";
    // The ranges a remote value must fall in; one outside is refused like one that does not read.
    // Advert spacing in seconds: 0 (after every match) up to a day.
    static constexpr int64_t kMaxAdSpacingSeconds = 86'400;
    // The rating prompt's kinds: plain, with the coin reward, never shown.
    static constexpr int32_t kRateKindPlain = 0;
    static constexpr int32_t kRateKindNever = 2;
    // The energy cap: PlayerData::IsMaxEnergyInRange (1..PlayerData::kMaxEnergyLimit).

    explicit GOFA(std::unique_ptr<RemoteSettingsService> service) : service_(std::move(service)) {}

    int dependencyStatus = kDependencyUnavailableOther;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Applies the activated values in order; a value that does not read as an integer, or falls
    // outside its range, is refused with a warning naming its key and stops the rest. Returns how
    // many were applied.
    int ApplyValues();
    [[nodiscard]] RemoteSettingsService* Service() const noexcept { return service_.get(); }

private:
    void fetch();
    void fetch_ended(FetchEnd end);
    std::unique_ptr<RemoteSettingsService> service_;
    bool duplicate_ = false;
};

// The remote-settings object for `url` (empty: the service is unavailable), kept across scenes.
// Values are fetched with a timeout of `timeoutSeconds`.
GOFA* MakeRemoteSettings(nk::World& world, const std::string& url, double timeoutSeconds = 4.0);

}  // namespace nockout
