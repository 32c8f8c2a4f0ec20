#pragma once
// The main menu panel: the way to every mode and screen, the badges that point at something to
// collect, and the one automatic step taken on arrival in the menu.
#include <functional>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/local_clock.h"

namespace nockout {

class GameData;
class PanelsController;

// What the arrival step opens.
enum class ArrivalAction { None, DailyReward, TodayTry, Armory, Campaign, Promotions };

// The arrival step's choice for a day. Consumes the flags it acts on: the try flag when it shows
// the try, and always fromGameplay, toArmory and toCampaign. `lastReward` is the date of the last
// daily-reward claim. The daily reward of a new day wins over everything else.
ArrivalAction TakeArrivalStep(nk::LocalDate today, nk::LocalDate lastReward, GameData& flags);

// What the menu asks of the progression screens. An empty entry is a screen this build lacks:
// its badge stays hidden and the menu says so once in the log.
struct MenuProgressionHooks {
    std::function<bool()> isDealPurchased;
    std::function<void()> checkToLoadNewDeal;
    std::function<bool()> hasMissionDoneButNotCollect;
    std::function<bool()> anyFreeChestReady;            // a free chest's time left is below zero
    std::function<void(int nextIndex)> setDailyRewardOrder;
};

class OutMenuUI : public nk::Behaviour {
public:
    nk::Handle<PanelsController> panels;
    nk::Handle<nk::Object> missionIconAlert, ArmoryIconAlert, ShopIconAlert, TryFreeAlert, DailyDealAlert;
    MenuProgressionHooks hooks;
    // The platform's leaderboard screen; the menu builds a local one.
    std::function<void()> showLeaderboards;
    bool runArrivalStep = true;

    void PlayCampaign();
    void PlaySurvival();
    void PlayTwoPlayers();
    void ShowArmory();
    void ShowCraft();
    void ShowDailyMissions();
    void ShowDailyReward();
    void ShowSetting();
    void ShowShop();
    void ShowTodayDeal();
    void ShowTodayTry();
    void ShowLeaderboards();
    void ShowPromotions();
    void CheckArmory();
    void CheckShopIcon();
    // All badges, as when the panel is shown.
    void RefreshBadges();
    // The arrival step (once per menu scene).
    void ArriveInMenu();

    void OnEnable() override;
    void Start() override;

private:
    bool arrived_ = false;
};

}  // namespace nockout
