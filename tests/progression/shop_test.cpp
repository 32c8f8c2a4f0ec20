// The shop in a running world: counters, checks, chests bought and opened, energy, videos, the
// rating prompt count.
#include <gtest/gtest.h>

#include "match/match_services.h"
#include "progression_fixture.h"

namespace nockout {
namespace {

// Follows the shop through a running world: profile changes reach its labels, purchases open the
// chest panel, and calls from the match side arrive through services and links. Links and hooks
// are replaced by lambdas that count or record, so a test sees that a call went out without the
// real screen behind it. Purchases take effect within the call, while the chest reveal and the
// tab's timer need frames stepped first. The frozen clock moves only when a test advances it,
// separately from the frames.
class ShopTest : public testing::ProgressionTest {};

TEST_F(ShopTest, CountersFollowTheProfileAndAShortPurchaseFlashesAndChangesNothing) {
    ShopUI& shop = Shop();
    PlayerData::SetCoin(1999);
    EXPECT_EQ(shop.lbCoin->text, "1999");  // a plain count, as every text of the game gives it
    // The floating text is the change from the energy held before: going from 60 to 12 gives -48.
    PlayerData::SetEnergy(12);
    EXPECT_EQ(shop.lbEnergy->text, "12/60");
    EXPECT_EQ(shop.lbEnergyEff->text, "-48");  // the spend floats up
    EXPECT_TRUE(shop.lbEnergyEff->GetObject().Get<nk::Tween>()->Playing());

    shop.OpenShopChest();
    (void)Writes();
    shop.purchaseUI->BuyCommonChest();
    EXPECT_EQ(Writes(), 0);
    EXPECT_FALSE(shop.chestPanel->GetObject().ActiveSelf());
    EXPECT_TRUE(shop.coinFlash->Playing());
    // No frame has been stepped since the purchase, so the flash must set its first colour at once
    // and not wait for an update.
    EXPECT_EQ(shop.lbCoin->color.g, 0.15f);  // red at the start of the flash
    // The profile holds no diamonds here, so both diamond chests are refused. The one write check
    // below covers the two calls together.
    shop.purchaseUI->BuyRareChest();
    shop.purchaseUI->BuyEpicChest();
    EXPECT_EQ(Writes(), 0);
    EXPECT_TRUE(shop.diamondFlash->Playing());
    EXPECT_FALSE(ShopLink::CheckEnoughCoin(2000));  // the match's potion button asks the same shop
}

// Paid and granted in one go before the reveal: Continue only closes the panel.
TEST_F(ShopTest, ABoughtChestIsPaidAndGrantedBeforeItsRevealAndContinueClosesItOnce) {
    ShopUI& shop = Shop();
    PlayerData::SetDiamond(100);
    shop.OpenShopChest();
    const int itemsBefore = InventorySystem::GetInventorySize();
    shop.purchaseUI->BuyRareChest();
    EXPECT_EQ(PlayerData::Diamond(), 20);
    CongratsPanelUI& panel = *shop.chestPanel;
    ASSERT_TRUE(panel.GetObject().ActiveInHierarchy());
    const std::vector<ChestReward> shown = panel.rewards;
    ASSERT_GE(shown.size(), 2u);
    int items = 0;
    int64_t coins = 0, diamonds = 0;
    // Only bows, outfits and jewels take an inventory slot. A mana potion is added to none of the
    // three tallies.
    for (const ChestReward& r : shown) {
        items += r.type == ItemType::Bow || r.type == ItemType::Outfit || r.type == ItemType::Jewel;
        coins += r.type == ItemType::Gold ? r.amount : 0;
        diamonds += r.type == ItemType::Diamond ? r.amount : 0;
    }
    // Owned before the reveal starts.
    EXPECT_FALSE(panel.Revealed());
    EXPECT_EQ(InventorySystem::GetInventorySize(), itemsBefore + items);
    // The profile started without coins and the chest was paid for in diamonds, so the whole coin
    // balance comes from the rewards.
    EXPECT_EQ(PlayerData::Coin(), coins);
    EXPECT_EQ(PlayerData::Diamond(), 20 + diamonds);
    // At 60 frames a second this is five seconds, which has to cover the whole reveal before
    // Revealed() is checked.
    Step(5 * 60);  // the chest drops in, opens and the rewards fly out
    EXPECT_TRUE(panel.Revealed());
    (void)Writes();
    int armory = 0;
    LinksOf(W()).checkArmory = [&] { ++armory; };
    panel.Continue();
    panel.Continue();
    // The second Continue finds the panel already closed and must not send the player to the
    // armory again.
    EXPECT_EQ(armory, 1);
    EXPECT_EQ(Writes(), 0);  // Continue writes nothing
    EXPECT_EQ(InventorySystem::GetInventorySize(), itemsBefore + items);
    EXPECT_EQ(PlayerData::Coin(), coins);
    EXPECT_FALSE(panel.GetObject().ActiveSelf());
}

TEST_F(ShopTest, FreeChestsWaitForTheirTimerAndTheCommonOneForAWatchedVideo) {
    ShopUI& shop = Shop();
    shop.OpenShopChest();
    PurchasePanelUI& p = *shop.purchaseUI;
    EXPECT_TRUE(p.btnCommonBuy->GetObject().ActiveSelf());
    EXPECT_FALSE(p.btnCommonFree->GetObject().ActiveSelf());
    // A new profile starts with its timers running, not with free chests ready. The epic wait is 7
    // days, or 7 * 24 = 168 hours.
    EXPECT_EQ(p.lbEpicTime->text, "Free chest in: 168:00:00");
    p.FreeOpenRareChest();  // not ready
    EXPECT_FALSE(shop.chestPanel->GetObject().ActiveSelf());

    // One day is exactly the common chest's wait. The clock alone does not redraw the tab, so 70
    // frames follow, a little over the one second its timer needs.
    Advance(24 * 3600);
    Step(70);  // the one-second timer refreshes the tab
    EXPECT_FALSE(p.btnCommonBuy->GetObject().ActiveSelf());
    EXPECT_TRUE(p.btnCommonFree->GetObject().ActiveSelf());
    EXPECT_EQ(p.lbCommonTime->text, "Free Chest Ready!");
    // An unwatched video must leave this time as it was, or the player would wait another day for
    // a chest never received.
    const std::string before = FreeOpenChestCounter::LastTimeCommonChest();
    videoWatched = false;
    p.FreeOpenCommonChest();
    EXPECT_EQ(FreeOpenChestCounter::LastTimeCommonChest(), before);
    EXPECT_FALSE(shop.chestPanel->GetObject().ActiveSelf());
    videoWatched = true;
    p.FreeOpenCommonChest();
    EXPECT_TRUE(shop.chestPanel->GetObject().ActiveSelf());
    EXPECT_EQ(FreeOpenChestCounter::GetTimeLeftChest(0), nk::kTicksPerDay);
    // Free: the coins held are the chest's own, granted with it.
    int64_t gold = 0;
    for (const ChestReward& r : shop.chestPanel->rewards) gold += r.type == ItemType::Gold ? r.amount : 0;
    EXPECT_EQ(PlayerData::Coin(), gold);
}

TEST_F(ShopTest, EnergyOffersPayCapAndContinueTheWaitingStart) {
    ShopUI& shop = Shop();
    int started = 0;
    PlayerData::SetEnergy(1);
    // One coin short of the 2500 the offer costs.
    PlayerData::SetCoin(2499);
    shop.OpenShopEnergy([&] { ++started; });
    PurchaseEnergyUI& e = *shop.energyUI;
    // Short of coins the offer wears the grey of a button that cannot act, and a tap says why.
    e.Update();
    EXPECT_EQ(e.btnCoins->GetObject().Get<nk::UiSprite>()->picture, "ui_btn_normal");
    EXPECT_EQ(e.lbShort->text, "");
    e.Buy6Energy();
    EXPECT_EQ(PlayerData::Energy(), 1);
    EXPECT_TRUE(e.GetObject().ActiveSelf());
    EXPECT_EQ(e.lbShort->text, "Not enough coins: this offer costs 2500");
    PlayerData::SetCoin(2500);
    e.Update();
    EXPECT_EQ(e.btnCoins->GetObject().Get<nk::UiSprite>()->picture, "ui_btn_blue");
    e.Buy6Energy();
    EXPECT_EQ(PlayerData::Coin(), 0);
    EXPECT_EQ(PlayerData::Energy(), 7);
    // The purchase runs the waiting start and closes the panel. The start stays registered, so the
    // later purchases raise this count again.
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(e.GetObject().ActiveSelf());
    PlayerData::SetDiamond(100);
    // 50 + 30 would be 80, but energy stops at 60. The full 100 diamonds are still charged.
    PlayerData::SetEnergy(50);
    e.Buy30Energy();  // capped
    EXPECT_EQ(PlayerData::Energy(), 60);
    EXPECT_EQ(PlayerData::Diamond(), 0);
    videoWatched = false;
    e.Buy15Energy();
    // The second start came from the diamond offer. The unwatched video adds none.
    EXPECT_EQ(started, 2);
    PlayerData::SetEnergy(0);
    e.Buy15Energy();
    EXPECT_EQ(PlayerData::Energy(), 0);
    videoWatched = true;
    e.Buy15Energy();
    EXPECT_EQ(PlayerData::Energy(), 15);
    EXPECT_EQ(started, 3);

    // A campaign start with too little energy waits on the panel and runs once energy is bought.
    std::string loaded;
    GameData::instance->UseHooksOf(W());
    // Records the scene name instead of loading a scene, so an empty string means that the start
    // is still waiting.
    HooksOf(W()).loadScene = [&](const std::string& s) { loaded = s; };
    PlayerData::SetEnergy(2);
    GameData::instance->LoadGame(0, 0, 1);
    EXPECT_TRUE(e.GetObject().ActiveSelf());
    EXPECT_EQ(loaded, "");
    e.Buy15Energy();
    EXPECT_EQ(loaded, "gameplay-campaign");
    // The waiting start takes its own cost once the video has paid: 2 + 15 - 3 = 14.
    EXPECT_EQ(PlayerData::Energy(), 14);
    // The hook refers to a local string and the world outlives this test body, so it is cleared
    // before the string goes away.
    HooksOf(W()).loadScene = nullptr;
}

TEST_F(ShopTest, VideoRewardsCountDownTheDailyAllowance) {
    ShopUI& shop = Shop();
    // With an allowance of 1, the second coin video must not even start: the video count stays at
    // 1 and the 1200 coins arrive once.
    PlayerData::SetNumVideoCoinLeft(1);
    PlayerData::SetNumVideoDiamondLeft(2);
    shop.OpenShopFree();
    PurchasePanelUI& p = *shop.purchaseUI;
    EXPECT_TRUE(p.GroupFreeReward->ActiveSelf());
    EXPECT_FALSE(p.GroupChest->ActiveSelf());
    EXPECT_EQ(p.sprFree->picture, "ui_shop_tab_select");
    EXPECT_EQ(p.lbVideoCoinLeft->text, "Today's left: 1");
    p.WatchVideoGetCoin();
    p.WatchVideoGetCoin();
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(PlayerData::Coin(), 1200);
    EXPECT_EQ(p.lbVideoCoinLeft->text, "Today's left: 0");
    EXPECT_FALSE(p.btnVideoCoin->touchEnabled);
    videoWatched = false;
    p.WathVideoGetDiamond();
    EXPECT_EQ(PlayerData::Diamond(), 0);
    // An unwatched video costs nothing from the allowance. Only the watched one below brings it
    // from 2 to 1.
    EXPECT_EQ(PlayerData::NumVideoDiamondLeft(), 2);
    videoWatched = true;
    p.WathVideoGetDiamond();
    EXPECT_EQ(PlayerData::Diamond(), 5);
    EXPECT_EQ(p.lbVideoDiamondLeft->text, "Today's left: 1");
}

TEST_F(ShopTest, TheRatingPromptOpensOnTheTenthThirtiethAndSixtiethMatchOnly) {
    ShopUI& shop = Shop();
    std::vector<int32_t> at;
    // Stores the play count at the moment the prompt opens, so the list shows both how often it
    // opened and on which matches.
    LinksOf(W()).showRatePrompt = [&](int32_t) { at.push_back(PlayerData::PlayCount()); };
    for (int i = 0; i < 70; ++i) ServicesOf(W()).OpenRateGame();  // as the matches count themselves
    EXPECT_EQ(at, (std::vector<int32_t>{10, 30, 60}));
    EXPECT_EQ(PlayerData::PlayCount(), 70);
    // The next call makes this the tenth match, which would prompt, but a player who has already
    // rated is not asked again.
    PlayerData::SetPlayCount(9);
    PlayerData::SetPlayerRateGame(1);
    shop.OpenRateGame();
    PlayerData::SetPlayerRateGame(0);
    // The next call reaches 30, another prompt count, so only the rate type set below can hold the
    // prompt back.
    PlayerData::SetPlayCount(29);
    ShopLink::SetRateGameType(2);  // the remote settings say: no prompt
    EXPECT_EQ(shop.RateGameType, 2);
    shop.OpenRateGame();
    EXPECT_EQ(at.size(), 3u);
    // The match is counted even when the prompt is held back.
    EXPECT_EQ(PlayerData::PlayCount(), 30);
}

TEST_F(ShopTest, ASecondShopRemovesItself) {
    ShopUI& first = Shop();
    BuildShop(W());
    // The extra shop is gone only after a frame has run, so the step must come before the count of
    // shops.
    Step(1);
    EXPECT_EQ(ShopUI::instance, &first);
    EXPECT_EQ(W().FindObjectsOfType<ShopUI>().size(), 1u);
}

}  // namespace
}  // namespace nockout

namespace nockout {
namespace {

TEST_F(ShopTest, AMatchsGiftChestOpensOnTheShopsPanelOwnedAlready) {
    ShopUI& shop = Shop();
    const int items = InventorySystem::GetInventorySize();
    // Kind 1 is the rare chest. No frame is stepped after this call, so the checks below show that
    // the items are owned before the reveal plays.
    ServicesOf(W()).OpenChest(1, [] {
        PlayerData::ResetWinCount();
        return true;
    });
    EXPECT_TRUE(shop.chestPanel->GetObject().ActiveSelf());
    int added = 0;
    for (const ChestReward& r : shop.chestPanel->rewards)
        added += r.type == ItemType::Bow || r.type == ItemType::Outfit || r.type == ItemType::Jewel;
    EXPECT_GE(added, 1);  // a rare chest's first reward is an item
    EXPECT_EQ(InventorySystem::GetInventorySize(), items + added);
    ServicesOf(W()).OpenShopChest();
    EXPECT_TRUE(shop.purchaseUI->GetObject().ActiveSelf());
    EXPECT_TRUE(shop.purchaseUI->GroupChest->ActiveSelf());
}

TEST_F(ShopTest, ABattleShowsTheShopsCurrencyHeaderOrSaysSoWithoutAShop) {
    bool logged = false;
    (void)nk::take_log_lines();
    // This call has to come before Shop(): with no shop in the world there is no header to hide,
    // and the log line is the only trace. Older lines were drained just before, so a match can
    // only come from here.
    ServicesOf(W()).ShowCurrency(false);
    for (const auto& l : nk::take_log_lines()) logged |= l.find("currency header would hide") != std::string::npos;
    EXPECT_TRUE(logged);
    ShopUI& shop = Shop();
    ServicesOf(W()).ShowCurrency(false);
    EXPECT_FALSE(shop.CurrencyGroup->ActiveSelf());
    ServicesOf(W()).ShowCurrency(true);
    EXPECT_TRUE(shop.CurrencyGroup->ActiveSelf());
}

}  // namespace
}  // namespace nockout
