// Today's deal, today's try, the daily reward and the missions screen, with the clock set here.
#include <gtest/gtest.h>

#include "data/format_error.h"
#include "platform/store/settings_store.h"
#include "progression/daily_mission.h"
#include "progression/daily_screens.h"
#include "progression/today_offers.h"
#include "progression_fixture.h"

namespace nockout {
namespace {

// Drives the daily screens the way a player would and checks three things after each press: the
// saved records, the player's balances and what the widgets show. The deal, the try and the daily
// reward each keep a dated record, so moving the clock past midnight is what renews them. The
// missions screen instead shows the state of the controller held by GameData. Scene loads and the
// deal badge are caught by hooks, and videos are answered by the fixture's videoWatched flag.
class OffersTest : public testing::ProgressionTest {
protected:
    // Shop() runs first because the tests reach the chest panel and the coin flash through
    // ShopUI::instance.
    template <class T>
    T& Build() {
        Shop();
        nk::Object* canvas = W().Create("Screens");
        T* t = T::Build(W(), canvas);
        return *t;
    }
    // Correct only while the clock still stands at noon; a later call in the same test would land
    // at another hour.
    void ToMidnightPlus(int64_t seconds) {  // the fixture's clock stands at noon
        Advance(12 * 3600 + seconds);
    }
};

TEST_F(OffersTest, TheFirstDealIsMadeAtOnceItsPriceHoldsAndBuyingChangesExactlyItsKeys) {
    TodayDealUI& deal = Build<TodayDealUI>();
    TodayDealUI::CheckToLoadNewDeal();  // the default record is from 2017
    const DealRecord d = TodayDealUI::GetDeal();
    EXPECT_EQ(d.date, (nk::LocalDate{2026, 3, 14}));
    EXPECT_EQ(d.bought, 0);
    // The player owns rank-1 items only: the deal is of rank 1 or 2.
    EXPECT_LE(Content().GetBowTemplate(d.bow)->equipment.Rank, 2);
    EXPECT_LE(Content().GetStickmanTemplate(d.outfit, true)->equipment.Rank, 2);
    deal.ShowDealPanel();
    // The price is five times the two base prices added together. It is worked out here from the
    // templates, so a changed factor shows up as a failure.
    const int32_t price = 5 * (Content().GetStickmanTemplate(d.outfit, true)->equipment.BasePrice() +
                               Content().GetBowTemplate(d.bow)->equipment.BasePrice());
    EXPECT_EQ(deal.price, price);
    deal.Close();
    deal.ShowDealPanel();
    EXPECT_EQ(deal.price, price);
    // From noon to midnight is exactly twelve hours; the offer ends with the calendar day, not a
    // day after it was made.
    EXPECT_EQ(deal.lbBuy->text, "Limited-Time offer! Grab it before it expires: 12:00:00");

    PlayerData::SetCoin(price - 1);
    (void)Writes();
    deal.BuyDeal();
    // Writes() counts since its previous call, which is why the count is discarded just before the
    // press. One coin short must leave the store untouched.
    EXPECT_EQ(Writes(), 0);
    EXPECT_TRUE(ShopUI::instance->coinFlash->Playing());

    // The 7 coins on top show that exactly the price is taken.
    PlayerData::SetCoin(price + 7);
    const int items = InventorySystem::GetInventorySize();
    (void)Writes();
    bool badge = true;
    // The hook holds a reference to the local badge, so it is cleared again before the test ends.
    LinksOf(W()).dailyDealAlert = [&](bool on) { badge = on; };
    deal.BuyDeal();
    deal.BuyDeal();  // bought: a second press changes nothing
    LinksOf(W()).dailyDealAlert = nullptr;
    EXPECT_EQ(Writes(), 4);  // Coin, the inventory twice, LastDealDate
    EXPECT_EQ(PlayerData::Coin(), 7);
    EXPECT_EQ(InventorySystem::GetInventorySize(), items + 2);
    // New items go to the end, so the old size is the order of the first one bought.
    EXPECT_EQ(InventorySystem::GetInventoryItemByOrder(items)->level, 0);
    // The record reads year, month, day, bow, outfit and the bought flag, without zero padding.
    EXPECT_EQ(TodayDealUI::LastDealDate(), "2026:3:14:" + std::to_string(d.bow) + ":" + std::to_string(d.outfit) + ":1");
    EXPECT_FALSE(badge);
    EXPECT_EQ(deal.lbBuy->text, TodayDealUI::kBoughtText);
    EXPECT_FALSE(deal.sprBuy->touchEnabled);
}

TEST_F(OffersTest, TheDealRenewsAfterMidnightOnTheMenuAndInTheOpenPanel) {
    TodayDealUI& deal = Build<TodayDealUI>();
    TodayDealUI::SetLastDealDate("2026:3:14:0:0:1");  // bought today
    TodayDealUI::CheckToLoadNewDeal();
    // A deal already bought is kept for the rest of its day; renewing it at once would sell a
    // second deal on the same date.
    EXPECT_EQ(TodayDealUI::LastDealDate(), "2026:3:14:0:0:1");
    ToMidnightPlus(1);
    TodayDealUI::CheckToLoadNewDeal();
    EXPECT_EQ(TodayDealUI::GetDeal().date, (nk::LocalDate{2026, 3, 15}));
    EXPECT_FALSE(TodayDealUI::IsDealPurchased());

    // Left open over midnight, the countdown makes the next deal itself.
    deal.ShowDealPanel();
    Step(2);
    EXPECT_EQ(deal.lbBuy->text, "Limited-Time offer! Grab it before it expires: 23:59:59");
    // Nothing calls CheckToLoadNewDeal from here on, so the open panel has to notice the new date
    // itself.
    Advance(24 * 3600);
    Step(70);
    EXPECT_EQ(TodayDealUI::GetDeal().date, (nk::LocalDate{2026, 3, 16}));
    // Searching from position 0 and expecting 0 means "starts with"; the seconds are left open
    // because frames have run since the jump.
    EXPECT_EQ(deal.lbBuy->text.rfind("Limited-Time offer! Grab it before it expires: 23:59:", 0), 0u);

    TodayDealUI::SetLastDealDate("2026:3:broken");
    EXPECT_THROW(TodayDealUI::CheckToLoadNewDeal(), StoredDataError);
}

// The deal's and the try's previews show the figure in the offered outfit, the offered bow in its
// front hand (on the figure's right, within its height).
TEST_F(OffersTest, ThePreviewsWearTheOffer) {
    // The lambda returns nothing because ASSERT_TRUE needs a void function. Pictures are compared
    // by the names built from the ids, and the bow's bounds must lie in the right half of the
    // figure's.
    auto holds = [](const PreviewFighter& p, int32_t outfit, int32_t bow) {
        ASSERT_TRUE(p.figure && p.bow);
        EXPECT_EQ(p.figure->picture, "char" + std::to_string(outfit) + "_pose");
        EXPECT_EQ(p.bow->picture, "bow" + std::to_string(bow) + "_fight");
        const nk::UiRect f = p.figure->UiBounds(), b = p.bow->UiBounds();
        EXPECT_GT(b.min.x, f.Center().x);
        EXPECT_LT(b.max.x, f.max.x);
        EXPECT_GT(b.min.y, f.min.y);
        EXPECT_LT(b.max.y, f.max.y);
    };
    TodayDealUI& deal = Build<TodayDealUI>();
    TodayDealUI::CheckToLoadNewDeal();
    deal.ShowDealPanel();
    Step(1);
    holds(deal.preview, TodayDealUI::GetDeal().outfit, TodayDealUI::GetDeal().bow);
    // The day's outfit and bow have to be chosen before the screen is shown, as its preview is
    // dressed from them.
    GameData::instance->CheckAndSetupNewTodayTry();
    TodayTryUI& t = Build<TodayTryUI>();
    t.GetObject().SetActive(true);
    Step(1);
    holds(t.preview, GameData::TryOutfit(), GameData::TryBow());
}

TEST_F(OffersTest, TryCountsButtonsAndTheGiftOfTheDay) {
    GameData& gd = *GameData::instance;
    std::vector<std::string> loaded;
    gd.UseHooksOf(W());
    // Scene requests are recorded instead of loading a match, so the screen stays alive for the
    // next press.
    HooksOf(W()).loadScene = [&](const std::string& s) { loaded.push_back(s); };
    gd.CheckAndSetupNewTodayTry();
    TodayTryUI& t = Build<TodayTryUI>();
    t.GetObject().SetActive(true);
    EXPECT_TRUE(t.FreeTryButton->GetObject().ActiveSelf());
    EXPECT_FALSE(t.VideoTryButton->GetObject().ActiveSelf());
    EXPECT_FALSE(t.ClaimRewardButton->GetObject().ActiveSelf());
    EXPECT_EQ(t.lbVideoLeft->text, "Today's left: 5");
    EXPECT_EQ(t.lbClaimDesc->text, "Try once to get this gift");
    const int energy = PlayerData::Energy();
    t.TryThisLoadout();
    EXPECT_EQ(GameData::TryCount(), 1);
    EXPECT_TRUE(gd.IsFreeTrial);
    EXPECT_EQ(PlayerData::Energy(), energy);  // a try costs no energy
    t.Refresh();
    EXPECT_TRUE(t.ClaimRewardButton->GetObject().ActiveSelf());
    EXPECT_EQ(t.lbClaimDesc->text, "");
    t.ClaimReward();
    EXPECT_TRUE(ShopUI::instance->chestPanel->GetObject().ActiveSelf());
    EXPECT_EQ(GameData::TryClaim(), 1);
    EXPECT_EQ(t.lbClaimDesc->text, "Comeback tomorrow for more");
    // Side by side under the buttons, the tries left and the farewell never run into each other.
    const float left = t.lbVideoLeft->GetObject().LocalPosition().x + t.lbVideoLeft->PrintedSize().x / 2;
    // Positions are the labels' centres, so half the printed width gives the edges that face each
    // other: the right edge of the tries label and the left edge of the farewell.
    const float right = t.lbClaimDesc->GetObject().LocalPosition().x - t.lbClaimDesc->PrintedSize().x / 2;
    EXPECT_LT(left, right);
    EXPECT_FALSE(t.ClaimRewardButton->GetObject().ActiveSelf());
    // The whole record is compared, so a second claim may not change any part of it.
    const std::string afterClaim = GameData::LastTryData();
    t.ClaimReward();  // once a day
    EXPECT_EQ(GameData::LastTryData(), afterClaim);

    videoWatched = false;
    t.WatchVideoToTryThisLoadout();
    EXPECT_EQ(GameData::TryCount(), 1);
    videoWatched = true;
    for (int i = 0; i < 6; ++i) t.WatchVideoToTryThisLoadout();
    EXPECT_EQ(GameData::TryCount(), 5);
    // Seven presses in all: one video not watched to the end, four that each gave a try, and two
    // refused. With the free try that makes 1 + 4 = 5 tries.
    EXPECT_EQ(videos, 5);  // the sixth and seventh asked for nothing
    t.Refresh();
    EXPECT_EQ(t.lbVideoLeft->text, "Today's left: 0");
    EXPECT_FALSE(t.VideoTryButton->touchEnabled);
    EXPECT_EQ(t.sprVideoTry->picture, "ui_btn_normal");
    // One load for the free try and four for the watched videos; the abandoned video loads
    // nothing.
    EXPECT_EQ(loaded.size(), 5u);
    HooksOf(W()).loadScene = nullptr;
    gd.IsFreeTrial = false;
}

TEST_F(OffersTest, TheDailyRewardWalksItsCycleRefillsAndPaysOnceADay) {
    DailyRewardUI& r = Build<DailyRewardUI>();
    ASSERT_EQ(r.prize.size(), 7u);
    // The sign picks the currency: 500 is coins, -20 is 20 diamonds, and 0 is a chest. Fixed
    // prizes keep the balances below exact.
    r.prize = {500, -20, 0, 100, 100, 100, 0};  // the test's own prizes
    DailyRewardUI::checkOrder = PlayerData::GetDailyRewardRecord().nextIndex;  // the menu sets it
    EXPECT_EQ(DailyRewardUI::checkOrder, 0);
    r.GetObject().SetActive(true);
    EXPECT_EQ(r.sprBGItem[0]->picture, "ui_daily_reward_slot_active");
    EXPECT_EQ(r.sprBGItem[6]->picture, "ui_daily_reward_slot_lock_day7");
    EXPECT_EQ(r.lbPrize[1]->text, "+20");

    PlayerData::SetEnergy(10);
    PlayerData::SetNumVideoCoinLeft(3);
    r.Claim();
    EXPECT_EQ(PlayerData::Coin(), 500);
    // A claim also fills energy up to 60 and sets both video counts back to 5, whatever was left.
    EXPECT_EQ(PlayerData::Energy(), 60);
    EXPECT_EQ(PlayerData::NumVideoCoinLeft(), 5);
    EXPECT_EQ(PlayerData::NumVideoDiamondLeft(), 5);
    EXPECT_EQ(PlayerData::DailyReward(), "2026:3:14:1");
    EXPECT_FALSE(r.GetObject().ActiveSelf());
    r.GetObject().SetActive(true);
    r.Claim();  // same day: nothing more
    EXPECT_EQ(PlayerData::Coin(), 500);
    EXPECT_FALSE(r.btnClaim->touchEnabled);

    ToMidnightPlus(60);
    r.GetObject().SetActive(true);  // laid out again: day 1 greyed, day 2 current
    EXPECT_EQ(r.sprBGItem[0]->color, nk::Color::Bytes(180, 180, 180, 255));
    EXPECT_EQ(r.sprBGItem[1]->picture, "ui_daily_reward_slot_active");
    EXPECT_EQ(r.sprBGItem[2]->color, nk::kWhite);
    videoWatched = false;
    // An unfinished video must neither pay nor use up the day, so the screen stays open and the
    // next press can still claim.
    r.ClaimX2();
    EXPECT_EQ(PlayerData::Diamond(), 0);
    EXPECT_TRUE(r.GetObject().ActiveSelf());
    videoWatched = true;
    r.ClaimX2();
    EXPECT_EQ(PlayerData::Diamond(), 40);

    Advance(24 * 3600);  // day 3, a chest: rare plain, epic doubled
    r.GetObject().SetActive(true);
    r.ClaimX2();
    EXPECT_TRUE(ShopUI::instance->chestPanel->GetObject().ActiveSelf());
    EXPECT_EQ(ShopUI::instance->chestPanel->lbTitle->text, "Epic chest");
    // Days skipped do not reset the cycle; day 7 wraps back to day 1.
    for (int day = 4; day <= 7; ++day) {
        // Three days pass between claims, yet the index moves by one per claim: days 4 to 7 take
        // it from 3 through 6 and back to 0.
        Advance(3 * 24 * 3600);
        r.GetObject().SetActive(true);
        r.Claim();
    }
    EXPECT_EQ(DailyRewardUI::checkOrder, 0);
    EXPECT_EQ(PlayerData::GetDailyRewardRecord().nextIndex, 0);
    EXPECT_EQ(ShopUI::instance->chestPanel->lbTitle->text, "Rare chest");
}

TEST_F(OffersTest, TheMissionsScreenShowsEachStateAndTheSetsChest) {
    GameData& gd = *GameData::instance;
    StartDailyMissions(gd);
    DailyMissionController& c = *gd.dmController;
    DailyMissionUI& ui = Build<DailyMissionUI>();
    ui.GetObject().SetActive(true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.dmItem[i]->sprClaim->picture, "ui_btn_normal");
        EXPECT_EQ(ui.dmItem[i]->lbDesc->text, c.todayMissions[i].Description());
    }
    EXPECT_EQ(ui.lbClaimAll->text, "0/3");
    // 40 then 90 more against a target of 120: done, "Claim".
    c.todayMissions[0].SetAmount(120);
    c.AddMissionProgress(c.todayMissions[0].type, 40);
    ui.ShowList();
    EXPECT_EQ(ui.dmItem[0]->lbProgress->text, "40/120");
    c.AddMissionProgress(c.todayMissions[0].type, 90);
    ui.ShowList();
    EXPECT_EQ(ui.dmItem[0]->lbProgress->text, "Claim");
    EXPECT_EQ(ui.dmItem[0]->sprClaim->picture, "ui_btn_green");
    // Claiming through the row updates its label and button without another ShowList; the other
    // rows are claimed through the screen's ClaimOneReward, so both ways are covered.
    ui.dmItem[0]->CollectPrize();
    EXPECT_EQ(ui.dmItem[0]->lbProgress->text, "Completed");
    EXPECT_EQ(ui.dmItem[0]->sprClaim->picture, "ui_btn_yellow");
    for (int i = 1; i < 3; ++i) {
        // Far above any target a mission can draw, the highest being 8000, so one call finishes
        // the mission whatever its kind.
        c.AddMissionProgress(c.todayMissions[i].type, 100000);
        if (i == 1) {
            ui.ClaimOneReward(i);
            EXPECT_EQ(ui.lbClaimAll->text, "2/3");
            EXPECT_EQ(ui.sprClaimAll->picture, "ui_btn_normal");
            (void)Writes();
            // The set's chest depends on missions claimed, not merely done, and two are not
            // enough.
            ui.ClaimAllDoneReward();  // two of three: nothing
            EXPECT_EQ(Writes(), 0);
        } else {
            ui.ClaimOneReward(i);
        }
    }
    EXPECT_EQ(ui.lbClaimAll->text, "Claim Reward");
    ui.ClaimAllDoneReward();
    EXPECT_TRUE(ShopUI::instance->chestPanel->GetObject().ActiveSelf());
    EXPECT_EQ(ShopUI::instance->chestPanel->lbTitle->text, "Common chest");
    EXPECT_TRUE(c.IsCollectAllMission());
    EXPECT_EQ(ui.lbClaimAll->text, "Completed");
    // With the chest taken, the mission list gives way to the group that offers a new set.
    EXPECT_FALSE(ui.GroupMission->ActiveSelf());
    EXPECT_TRUE(ui.GroupLoadNew->ActiveSelf());

    // A new set for diamonds: 19 is too few, 20 draws one.
    PlayerData::SetDiamond(19);
    (void)Writes();
    ui.PurchaseWithDiamond();
    EXPECT_EQ(Writes(), 0);
    PlayerData::SetDiamond(20);
    // Exactly 20 is accepted and leaves 0. The new set also clears the collected flag, without
    // which its own chest could not be claimed.
    ui.PurchaseWithDiamond();
    EXPECT_EQ(PlayerData::Diamond(), 0);
    EXPECT_FALSE(c.IsCollectAllMission());
    EXPECT_TRUE(ui.GroupMission->ActiveSelf());
    EXPECT_EQ(ui.lbClaimAll->text, "0/3");
}

TEST_F(OffersTest, TheSetsChestIsRareOnlyWithBothConditions) {
    struct Case { int32_t survival; bool campaign10; int32_t kind; };
    // Survival level 20 is the lowest that counts, and campaign level 10 must be unlocked as well.
    // Survival 40 without it still gives kind 0, so one condition cannot make up for the other.
    for (const Case k : {Case{20, true, 1}, Case{19, true, 0}, Case{20, false, 0}, Case{40, false, 0}}) {
        PlayerData::SetLevelSurvival(k.survival);
        // Entries are split by a dash, and an entry for level 10 with value 0 is already enough.
        PlayerData::SetUnlockedCampaign(k.campaign10 ? "0:3-10:0" : "0:3-9:0");
        EXPECT_EQ(DailyMissionUI::SetChestKind(), k.kind) << k.survival << " " << k.campaign10;
    }
}

}  // namespace
}  // namespace nockout
