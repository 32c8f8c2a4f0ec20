/*
 * Connects the main menu and the progression layer with callbacks, in both directions. The menu
 * asks its questions through its hooks, while chests and deals report back through links kept by
 * the world. Attaching again simply assigns the callbacks anew.
 */
#include "menus/menu_link.h"

#include "menus/out_menu_ui.h"
#include "menus/panels_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "progression/chest_panel.h"
#include "progression/chests.h"
#include "progression/daily_mission.h"
#include "progression/daily_screens.h"
#include "progression/progression_links.h"
#include "progression/shop_ui.h"
#include "progression/today_offers.h"

namespace nockout {

void AttachProgressionToMenu(nk::World& world, OutMenuUI& menu, PanelsController& panels) {
    ShopUI::Ensure(world);
    MenuProgressionHooks& h = menu.hooks;
    h.isDealPurchased = [] { return TodayDealUI::IsDealPurchased(); };
    h.checkToLoadNewDeal = [] { TodayDealUI::CheckToLoadNewDeal(); };
    h.hasMissionDoneButNotCollect = [] {
        DailyMissionController* c = MissionController();
        // Without a mission controller the answer is false, so the badge stays dark.
        return c && c->HasMissionDoneButNotCollect();
    };
    h.anyFreeChestReady = [] {
        for (int32_t k : {kCommonChest, kRareChest, kEpicChest})
            if (FreeOpenChestCounter::GetTimeLeftChest(k) <= 0) return true;
        return false;
    };
    h.setDailyRewardOrder = [](int next) { DailyRewardUI::checkOrder = next; };
    // The links belong to the world, not to the menu, so they hold a handle and test it before
    // each use.
    nk::Handle<OutMenuUI> hm(&menu);
    ProgressionLinks& links = LinksOf(world);
    links.checkArmory = [hm] {
        // A hidden menu is skipped; it counts the armory again when it is next enabled.
        if (hm && hm->GetObject().ActiveInHierarchy()) hm->CheckArmory();
    };
    links.dailyDealAlert = [hm](bool shown) {
        if (hm && hm->DailyDealAlert) hm->DailyDealAlert->SetActive(shown);
    };
    panels.showCurrency = [] {
        if (ShopUI::instance) ShopUI::instance->ShowCurrenncy(true);
    };
}

}  // namespace nockout
