#include "match/match_services.h"

#include <string>

#include "data/game_data.h"
#include "platform/core/log.h"
#include "progression/chests.h"
#include "progression/daily_mission.h"
#include "progression/shop_ui.h"
#include "services/goad.h"

namespace nockout {

bool MatchServices::ShowRewarded(Action onCompleted, Action onFailed) {
    if (showRewarded) return showRewarded(std::move(onCompleted), std::move(onFailed));
    GOAD* ads = GOAD::Find();
    return ads && ads->ShowRewarded(std::move(onCompleted), std::move(onFailed));
}

void MatchServices::AddMissionProgress(DailyMissionType type, float amount) {
    if (addMissionProgress) {
        addMissionProgress(type, amount);
        return;
    }
    if (DailyMissionController* c = MissionController()) c->AddMissionProgress(type, amount);
}

bool MatchServices::OpenChest(int kind, const Payment& pay) {
    if (openChest) return openChest(kind, pay);
    if (ShopUI* shop = ShopUI::instance) return shop->OpenChest(kind, pay);
    const GameData* gd = GameData::instance;
    if (!gd) {
        nk::log_warning("match: no game tables; the gift chest cannot be drawn");
        return false;
    }
    const std::vector<ChestReward> rewards = DrawChest(kind, SetupChestRate(), *gd);
    int granted = 0;
    if (!SettleChest(rewards, pay, &granted)) return false;
    std::string list;
    for (const ChestReward& r : rewards)
        list += " " + std::to_string(static_cast<int>(r.type)) + ":" + std::to_string(r.id) + "x" + std::to_string(r.amount);
    nk::log_warning("match: no shop in this scene; the " +
                    std::string(kind == 1 ? "rare" : kind == 2 ? "epic" : "common") + " gift chest is granted at once (" +
                    std::to_string(granted) + " rewards, type:id x amount" + list + ")");
    return true;
}

void MatchServices::OpenShopChest() {
    if (openShopChest) {
        openShopChest();
        return;
    }
    if (ShopUI* shop = ShopUI::instance) {
        shop->OpenShopChest();
        return;
    }
    nk::log_warning("match: no shop in this scene; the chest shop cannot open");
}

void MatchServices::Reset() {
    showRewarded = nullptr;
    addMissionProgress = nullptr;
    openChest = nullptr;
    openShopChest = nullptr;
}

}  // namespace nockout
