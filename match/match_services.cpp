/*
 * Passes a match's requests on to the advertising, mission and shop singletons. Each is looked up
 * at the moment of the call, so a scene may lack any of them; the call then reports failure, does
 * nothing, logs, or, for chests, settles the gift directly.
 */
#include "match/match_services.h"

#include <string>

#include "data/game_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "progression/chests.h"
#include "progression/daily_mission.h"
#include "progression/shop_ui.h"
#include "services/goad.h"

namespace nockout {

MatchServices& ServicesOf(nk::World& world) {
    // The game's own services keep no state: one serves every world.
    static MatchServices kept;
    // Services placed in the world's context win over the shared ones. The context holds a plain
    // pointer, so whoever sets it must keep the object alive while the world uses it.
    MatchServices* s = world.Context<MatchContext>().services;
    return s ? *s : kept;
}

// With no advertising object the result is false and both actions are dropped unrun.
bool MatchServices::ShowRewarded(Action onCompleted, Action onFailed) {
    GOAD* ads = GOAD::Find();
    return ads && ads->ShowRewarded(std::move(onCompleted), std::move(onFailed));
}

void MatchServices::AddMissionProgress(DailyMissionType type, float amount) {
    if (DailyMissionController* c = MissionController()) c->AddMissionProgress(type, amount);
}

bool MatchServices::OpenChest(int kind, const Payment& pay) {
    if (ShopUI* shop = ShopUI::instance) return shop->OpenChest(kind, pay);
    const GameData* gd = GameData::instance;
    if (!gd) {
        nk::log_warning("match: no game tables; the gift chest cannot be drawn");
        return false;
    }
    // The draw comes first because payment and rewards are handed to SettleChest together. If it
    // refuses, this returns false and nothing is logged as granted. Missing game tables end the
    // call earlier, before pay is passed on.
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
    if (ShopUI* shop = ShopUI::instance) {
        shop->OpenShopChest();
        return;
    }
    nk::log_warning("match: no shop in this scene; the chest shop cannot open");
}

void MatchServices::ShowCurrency(bool show) {
    if (ShopUI* shop = ShopUI::instance) {
        shop->ShowCurrenncy(show);
        return;
    }
    nk::log_debug(show ? "shop: the currency header would show" : "shop: the currency header would hide");
}

void MatchServices::OpenRateGame() {
    if (ShopUI* shop = ShopUI::instance) {
        shop->OpenRateGame();
        return;
    }
    nk::log_debug("shop: the match would be counted for the rating prompt");
}

}  // namespace nockout
