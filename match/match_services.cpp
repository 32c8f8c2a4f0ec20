#include "match/match_services.h"

#include <string>

#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace nockout {

bool MatchServices::ShowRewarded(Action onCompleted, Action onFailed) {
    if (showRewarded) return showRewarded(std::move(onCompleted), std::move(onFailed));
    nk::log_info("advertising: no advert network here; the rewarded video counts as watched");
    pending_.push_back(std::move(onCompleted));
    return true;
}

void MatchServices::AddMissionProgress(DailyMissionType type, float amount) {
    if (addMissionProgress) {
        addMissionProgress(type, amount);
        return;
    }
    nk::SettingsStore& s = nk::store();
    for (int place = 0; place < 3; ++place) {
        const std::string n = std::to_string(place);
        if (s.GetInt("DailyMissionType" + n, 0) != static_cast<int>(type)) continue;
        const float progress = s.GetFloat("DailyMissionProgress" + n, 0);
        const float target = s.GetFloat("DailyMissionAmount" + n, 0);
        if (progress >= target) continue;
        s.SetFloat("DailyMissionProgress" + n, progress + amount);
        return;
    }
}

void MatchServices::OpenChest(int kind) {
    if (openChest) {
        openChest(kind);
        return;
    }
    nk::log_warning("match: no chest screen in this build; the " +
                    std::string(kind == 1 ? "rare" : kind == 2 ? "epic" : "common") + " gift chest cannot open");
}

void MatchServices::OpenShopChest() {
    if (openShopChest) {
        openShopChest();
        return;
    }
    nk::log_warning("match: no shop in this build; the chest shop cannot open");
}

void MatchServices::DeliverPending() {
    if (pending_.empty()) return;
    std::vector<Action> run;
    run.swap(pending_);
    for (Action& a : run)
        if (a) a();
}

void MatchServices::Reset() {
    showRewarded = nullptr;
    addMissionProgress = nullptr;
    openChest = nullptr;
    openShopChest = nullptr;
    pending_.clear();
}

}  // namespace nockout
