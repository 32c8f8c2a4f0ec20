#pragma once
// The missions screen (three rows, the set's chest, a new set for diamonds or a video) and the
// daily reward (seven days in a cycle, plain or doubled claim).
#include <memory>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/ui_arrange.h"
#include "platform/core/behaviour.h"
#include "progression/chests.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"

namespace nockout {

class DailyMission;
class DailyMissionController;
class DailyMissionUI;

class DailyMissionItem : public nk::Behaviour {
public:
    nk::Handle<nk::Label> lbDesc, lbReward, lbProgress;
    nk::Handle<nk::UiSprite> sprIcon, sprReward, sprClaim;
    nk::Handle<DailyMissionUI> controller;
    int32_t id = 0;
    std::shared_ptr<nk::UiArrangement> upright;  // its two lines on a window taller than wide

    void SetItem(const DailyMission& dm, DailyMissionUI& controller);
    void CollectPrize();

    static DailyMissionItem* Build(nk::World& w, nk::Object* parent, nk::Vec2 at);
};

class DailyMissionUI : public nk::Behaviour {
public:
    static constexpr int64_t kNewSetDiamonds = 20;
    // Back to the main menu (set by the menu); without it the panel just closes.
    std::function<void()> onBack;
    DailyMissionController* dmController = nullptr;
    std::vector<nk::Handle<DailyMissionItem>> dmItem;
    nk::Handle<nk::Object> GroupMission, GroupLoadNew;
    nk::Handle<nk::UiSprite> sprClaimAll;
    nk::Handle<nk::Label> lbClaimAll;

    void OnEnable() override;
    void ShowList();
    void ClaimOneReward(int32_t id);
    void ClaimAllDoneReward();
    void PurchaseWithDiamond();
    void PurchaseWithVideo();
    void BackToMenu();
    // The set's chest: rare for players past survival level 20 with campaign level 11 open.
    [[nodiscard]] static int32_t SetChestKind();

    static DailyMissionUI* Build(nk::World& w, nk::Object* parent);
};

class DailyRewardUI : public nk::Behaviour {
public:
    static constexpr int32_t kDays = 7;
    // The 0-based day the next claim pays (set by the menu's arrival step).
    static inline thread_local int32_t checkOrder = 0;
    std::function<void()> onBack;
    std::vector<nk::Handle<nk::UiSprite>> sprBGItem, sprFGItem;
    std::vector<nk::Handle<nk::Label>> lbPrize;
    std::vector<nk::Handle<nk::UiSprite>> sprPrizeIcon;
    std::vector<int32_t> prize;   // > 0 coins, < 0 diamonds, 0 a chest
    std::string day7Label;
    nk::Handle<nk::Button> btnClaim, btnClaimX2;
    nk::Handle<nk::Label> lbNote;
    float noteWidth = 1400;  // the note breaks into lines inside the window it is shown in

    void OnEnable() override;
    void LayOut();
    void Claim();
    void ClaimX2();
    // Whether today's reward is still to be claimed (today later than the last claim's day).
    [[nodiscard]] static bool Claimable();

    // Pays today's prize of the cycle (day `checkOrder`), doubled or not, and moves the cycle on:
    // coins or diamonds, or a chest opened through `openChest` (rare, epic when doubled) that
    // settles the claim with its rewards; energy full and the shop's videos back to five. False,
    // paying nothing, when today is claimed or the claim could not be saved.
    static bool PayToday(const std::vector<int32_t>& prize, bool doubled,
                         const std::function<bool(int32_t kind, const ChestPayment& claim)>& openChest);
    // The seven prizes and the last day's label from content/daily_reward.json (ContentError).
    static void LoadPrizes(std::vector<int32_t>& prize, std::string& day7Label);
    static DailyRewardUI* Build(nk::World& w, nk::Object* parent);

private:
    void pay(bool doubled);
};

}  // namespace nockout
