/*
 * Brings settings from a remote service into the game's stored ones, in a chain that Awake starts:
 * check the service, log the opening, fetch, activate, apply. Each step starts from the answer to
 * the one before, while Update polls the service every frame. A failed check ends the chain with
 * the settings as they were. ApplyValues writes through static setters, so it needs no advertising
 * or shop object to exist.
 */
#include "services/gofa.h"

#include "data/player_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/store/settings_store.h"
#include "services/goad.h"
#include "services/keep_across_scenes.h"
#include "services/shop_link.h"

namespace nockout {

void GOFA::Awake() {
    // A duplicate stops before its service is used; Update and OnDestroy test duplicate_ too, so
    // the copy neither polls nor cancels anything.
    if (!ClaimSingleInstance(this, instance)) {
        duplicate_ = true;
        return;
    }
    if (!service_) return;
    service_->CheckAndFixDependencies([this](int status) {
        dependencyStatus = status;
        if (status == kDependencyAvailable) {
            service_->LogAppOpen();
            fetch();
        } else {
            const char* why = status == kDependencyMissing   ? "no address is set"
                              : status == kDependencyInvalid ? "the address is not an http:// or https:// one"
                                                             : "the service cannot be reached";
            nk::log_error("Remote settings unavailable, status " + std::to_string(status) + " (" + why +
                          "); the stored values stay in force");
        }
    });
}

void GOFA::OnDestroy() {
    if (duplicate_) return;
    // The game is closing with a fetch still out: it ends as cancelled, and says so.
    if (service_) service_->CancelFetch();
    ReleaseSingleInstance(this, instance);
}

void GOFA::Update() {
    if (service_ && !duplicate_) service_->Poll();
}

void GOFA::fetch() {
    nk::log_debug("Fetching data...");
    // A cache lifetime of zero: the values are fetched anew at every start.
    service_->Fetch(0.0, [this](FetchEnd end) { fetch_ended(end); });
}

void GOFA::fetch_ended(FetchEnd end) {
    if (end.cancelled) nk::log_debug("Fetch canceled.");
    else if (end.faulted) nk::log_debug("Fetch encountered an error.");
    else nk::log_debug("Fetch completed successfully!");
    // The log above tells how this call ended, but the service's last status alone picks the
    // branch, so `end` has no say in whether values are applied.
    switch (service_->LastStatus()) {
        case LastFetchStatus::Success:
            // Has to come before ApplyValues, which reads the activated values.
            service_->ActivateFetched();
            ApplyValues();
            break;
        case LastFetchStatus::Failure:
            if (service_->LastFailure() == FetchFailureReason::Throttled)
                nk::log_debug("Fetch throttled until " + service_->ThrottledEndTime());
            else
                nk::log_debug("Fetch failed for unknown reason");
            break;
        case LastFetchStatus::Pending:
            nk::log_debug("Latest Fetch call still pending.");
            break;
    }
}

namespace {

// Gives a line such as: remote settings: "user_rate_gameplay" is not an integer; the rest is not
// applied.
void refuse(const char* key, const std::string& why, const char* rest) {
    nk::log_warning(std::string("remote settings: \"") + key + "\" " + why + "; " + rest);
}

std::string range_text(int64_t lo, int64_t hi) {
    return "is outside " + std::to_string(lo) + ".." + std::to_string(hi);
}

}  // namespace

// Nothing is rolled back on a refusal. With a spacing of 90 and a rate of "5", the spacing is
// already stored when the rate is refused, the energy cap is not read and the result is 1.
int GOFA::ApplyValues() {
    if (!service_) return 0;
    const std::optional<int64_t> spacing = service_->GetLong(kTimeShowAdKey);
    if (!spacing) {
        refuse(kTimeShowAdKey, "is not an integer", "nothing applied");
        return 0;
    }
    // Tested as a 64-bit number before the cast to float. Both ends count: 0 and 86400 pass, 86401
    // is refused.
    if (*spacing < 0 || *spacing > kMaxAdSpacingSeconds) {
        refuse(kTimeShowAdKey, range_text(0, kMaxAdSpacingSeconds), "nothing applied");
        return 0;
    }
    // ShowInterstial reads the stored spacing at each call, so the new value also governs the wait
    // after an advert already shown.
    GOAD::SetTimeShowAds(static_cast<float>(*spacing));

    const std::optional<std::string> rateText = service_->GetString(kRateGameKey);
    // An absent text and one that does not parse both end as nullopt and get the same warning.
    const std::optional<int32_t> rate = rateText ? ParseRemoteInt32(*rateText) : std::nullopt;
    if (!rate) {
        refuse(kRateGameKey, "is not an integer", "the rest is not applied");
        return 1;
    }
    if (*rate < kRateKindPlain || *rate > kRateKindNever) {
        refuse(kRateGameKey, "is not a known kind (0 plain, 1 with a reward, 2 never)", "the rest is not applied");
        return 1;
    }
    ShopLink::SetRateGameType(*rate);

    const std::optional<std::string> energyText = service_->GetString(kMaxEnergyKey);
    const std::optional<int32_t> energy = energyText ? ParseRemoteInt32(*energyText) : std::nullopt;
    if (!energy) {
        refuse(kMaxEnergyKey, "is not an integer", "not applied");
        return 2;
    }
    // The cap may go down, but never the energy the player holds.
    if (!PlayerData::SetMaxEnergy(*energy)) {
        refuse(kMaxEnergyKey, range_text(1, PlayerData::kMaxEnergyLimit), "not applied");
        return 2;
    }
    return 3;
}

// While a GOFA lives, `url` and `timeoutSeconds` are ignored and its service stays as it was.
GOFA* MakeRemoteSettings(nk::World& world, const std::string& url, double timeoutSeconds) {
    if (GOFA::instance) return GOFA::instance;
    nk::Object* o = world.Create("GOFA");
    return o->Add<GOFA>(std::make_unique<HttpRemoteSettings>(url, timeoutSeconds,
                                                             (nk::data_dir() / "analytics.jsonl").string()));
}

}  // namespace nockout
