/*
 * Runs the main menu: what opens by itself on arrival, which badges are lit, and where each button
 * leads. On arrival the daily reward record and the GameData flags are turned into one action,
 * which then goes through the same methods as the buttons. Badges are worked out afresh whenever
 * the menu is enabled, partly from saved data and partly through hooks that may be empty. Screens
 * open through the panels handle, matches through GameData.
 */
#include "menus/out_menu_ui.h"

#include <exception>
#include <string>

#include "data/game_data.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "menus/panels_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace nockout {

namespace {

void set_shown(const nk::Handle<nk::Object>& badge, bool on) {
    if (nk::Object* o = badge.get()) o->SetActive(on);
}

// Each missing hook is reported once per run, not on every refresh.
void warn_missing(const char* what) {
    // Kept per thread and never cleared, so a name is logged once however often the badges
    // refresh.
    thread_local std::vector<std::string> told;
    for (const auto& t : told)
        if (t == what) return;
    told.emplace_back(what);
    nk::log_warning(std::string("menu: ") + what + " is not part of this build; its badge stays hidden");
}

}  // namespace

// Picks at most one action; the order of the tests is the priority. With the last reward on the
// 4th and today the 5th, the daily reward wins even if a free trial or the armory is waiting.
ArrivalAction TakeArrivalStep(nk::LocalDate today, nk::LocalDate lastReward, GameData& g) {
    ArrivalAction action = ArrivalAction::None;
    if (today > lastReward) {
        action = ArrivalAction::DailyReward;
    } else if (g.IsFreeTrial) {
        // Cleared only when this branch wins, so a trial passed over for the daily reward is still
        // there at the next arrival.
        g.IsFreeTrial = false;
        action = ArrivalAction::TodayTry;
    } else if (g.toArmory) {
        action = ArrivalAction::Armory;
    } else if (g.toCampaign) {
        action = ArrivalAction::Campaign;
    } else if (!g.promotionShow) {
        action = ArrivalAction::Promotions;
    }
    // These are cleared whichever action won: a request for the armory or the campaign that lost
    // to the daily reward is dropped, not kept for later.
    g.fromGameplay = false;
    g.toArmory = false;
    g.toCampaign = false;
    return action;
}

void OutMenuUI::ArriveInMenu() {
    if (arrived_) return;
    // Set before anything can fail, so an arrival skipped below is not tried again by this menu.
    arrived_ = true;
    GameData* g = GameData::instance;
    if (!g) {
        nk::log_warning("menu: no game data; the arrival step is skipped");
        return;
    }
    DailyRewardRecord rec;
    try {
        rec = PlayerData::GetDailyRewardRecord();
    } catch (const std::exception& e) {
        nk::log_warning(std::string("menu: the daily reward record does not read (") + e.what() +
                        "); the arrival step is skipped");
        // Leaves before TakeArrivalStep, so the flags in GameData keep their values.
        return;
    }
    // Comes before the switch so that the reward's position is already set when its panel opens.
    if (hooks.setDailyRewardOrder) hooks.setDailyRewardOrder(rec.nextIndex);
    switch (TakeArrivalStep(nk::LocalClock::Today(), rec.date, *g)) {
        case ArrivalAction::DailyReward: ShowDailyReward(); break;
        case ArrivalAction::TodayTry: ShowTodayTry(); break;
        case ArrivalAction::Armory: ShowArmory(); break;
        case ArrivalAction::Campaign: PlayCampaign(); break;
        case ArrivalAction::Promotions: ShowPromotions(); break;
        case ArrivalAction::None: break;
    }
}

void OutMenuUI::Start() {}

// Enabling refreshes the badges, so what was claimed or collected in another panel shows on
// return.
void OutMenuUI::OnEnable() { RefreshBadges(); }

void OutMenuUI::RefreshBadges() {
    // Runs before isDealPurchased is asked below, so the deal's badge reflects whatever this call
    // loaded.
    if (hooks.checkToLoadNewDeal) hooks.checkToLoadNewDeal();
    else warn_missing("today's deal");
    // The try badge stays until today's try was made and its chest claimed.
    try {
        TodayTry t = GameData::GetTodayTry();
        // One try with its chest unclaimed (1, 0) keeps the badge lit; only when both values are
        // non-zero does it go dark.
        set_shown(TryFreeAlert, t.tryCount == 0 || t.claim == 0);
    } catch (const std::exception& e) {
        // An unreadable record hides this badge only; the ones below are still refreshed.
        set_shown(TryFreeAlert, false);
        nk::log_warning(std::string("menu: today's try record does not read: ") + e.what());
    }
    if (hooks.isDealPurchased) set_shown(DailyDealAlert, !hooks.isDealPurchased());
    else set_shown(DailyDealAlert, false);
    if (hooks.hasMissionDoneButNotCollect) set_shown(missionIconAlert, hooks.hasMissionDoneButNotCollect());
    else {
        set_shown(missionIconAlert, false);
        warn_missing("the daily missions");
    }
    CheckArmory();
    CheckShopIcon();
}

void OutMenuUI::CheckArmory() {
    // Lit when the inventory has grown past the count last seen: 5 seen and 7 held lights it, 7
    // and 7 does not.
    set_shown(ArmoryIconAlert, PlayerData::LastSeenArmoryCount() < InventorySystem::GetInventorySize());
}

void OutMenuUI::CheckShopIcon() {
    if (hooks.anyFreeChestReady) set_shown(ShopIconAlert, hooks.anyFreeChestReady());
    else {
        set_shown(ShopIconAlert, false);
        warn_missing("the free chests");
    }
}

void OutMenuUI::PlayCampaign() {
    if (PanelsController* p = panels.get()) p->ShowPanel(PanelsController::kCampaign);
}

void OutMenuUI::PlaySurvival() {
    if (GameData::instance) GameData::instance->LoadGame(1, 0, 0);
}

void OutMenuUI::PlayTwoPlayers() {
    if (GameData::instance) GameData::instance->LoadGame(2, 0, 0);
}

void OutMenuUI::ShowArmory() {
    if (PanelsController* p = panels.get()) {
        // The loadout and the forge share the armory panel, so the panel is shown first and its
        // view chosen after.
        p->ShowPanel(PanelsController::kArmory);
        p->ShowLoadout();
    }
}

void OutMenuUI::ShowCraft() {
    if (PanelsController* p = panels.get()) {
        p->ShowPanel(PanelsController::kArmory);
        p->ShowCraft();
    }
}

void OutMenuUI::ShowDailyMissions() {
    if (PanelsController* p = panels.get()) p->ShowPanel(PanelsController::kDailyMissions);
}

void OutMenuUI::ShowDailyReward() {
    if (PanelsController* p = panels.get()) p->ShowPanel(PanelsController::kDailyReward);
}

void OutMenuUI::ShowSetting() {
    if (PanelsController* p = panels.get()) p->ShowPanel(PanelsController::kSettings);
}

void OutMenuUI::ShowShop() {
    if (PanelsController* p = panels.get()) p->OpenOverlay("shop");
}

void OutMenuUI::ShowTodayDeal() {
    if (PanelsController* p = panels.get()) p->OpenOverlay("today-deal");
}

void OutMenuUI::ShowTodayTry() {
    if (PanelsController* p = panels.get()) p->OpenOverlay("today-try");
}

void OutMenuUI::ShowLeaderboards() {
    if (showLeaderboards) showLeaderboards();
    else nk::log_warning("menu: no leaderboard screen in this build");
}

void OutMenuUI::ShowPromotions() {
    // Set before the checks below, so the promotion counts as shown even when the deal is already
    // bought or its hook is empty. TakeArrivalStep will not choose it again while the flag stands.
    if (GameData::instance) GameData::instance->promotionShow = true;
    if (!hooks.isDealPurchased) {
        warn_missing("today's deal");
        return;
    }
    if (!hooks.isDealPurchased()) ShowTodayDeal();
}

}  // namespace nockout
