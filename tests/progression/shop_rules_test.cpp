// The shop's rules one by one, each case against the exact figure a player is promised: chest
// tables and prices, the free chests' own timers, the energy offers, today's deal and try, a new
// mission set for a video, the reward tiles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/wallet.h"
#include "failing_store.h"
#include "progression/daily_mission.h"
#include "progression/daily_screens.h"
#include "progression/today_offers.h"
#include "progression_fixture.h"

namespace nockout {
namespace {

// Checks the shop's figures by calling the panels' own purchase methods and reading balances,
// inventory, timers and store writes on either side of the call. Shop() supplies the chest and
// energy panels, while Build adds a daily screen to the same world. Price cases go from one short
// to exact, so each shows both the refusal and the sale. Cases run in loops over one shared
// profile, so a loop puts back the state it relies on before the next case starts. The last test
// swaps the global store for one that refuses writes and has to put the real one back before it
// reads results.
class ShopRules : public testing::ProgressionTest {
protected:
    template <class T>
    T& Build() {
        // The shop has to exist before a screen does: the today's try test goes on to use
        // ShopUI::instance without calling Shop() itself.
        Shop();
        nk::Object* canvas = W().Create("Screens");
        return *T::Build(W(), canvas);
    }
    // Adds up only the amounts of the given type. A list with Gold 300 and a Bow gives 300 for
    // Gold, and a list without the type gives 0, so the result can be compared with a balance
    // directly.
    static int64_t Of(const std::vector<ChestReward>& rewards, ItemType type) {
        int64_t n = 0;
        for (const ChestReward& r : rewards) n += r.type == type ? r.amount : 0;
        return n;
    }
};

// The chances in each of the three tables below add up to 1000. In the common table gold takes
// 640, and bows, outfits and jewels take 120 each. Changing one row's chance shifts that total
// unless another row makes up for it.
struct Row {
    ItemType type;
    int32_t amount, chance;
};

// Every row of the three tables, in draw order.
TEST_F(ShopRules, TheChestTablesHoldExactlyTheirRows) {
    using enum ItemType;
    const std::vector<Row> common = {{Gold, 100, 300}, {Gold, 200, 200}, {Gold, 300, 100}, {Gold, 400, 40},
                                     {Bow, 1, 80},     {Bow, 2, 40},     {Outfit, 1, 80},  {Outfit, 2, 40},
                                     {Jewel, 1, 80},   {Jewel, 2, 40}};
    const std::vector<Row> rare = {{Gold, 400, 300}, {ManaPotion, 2, 200}, {Gold, 1000, 100}, {Diamond, 20, 40},
                                   {Bow, 2, 60},     {Bow, 3, 40},         {Bow, 4, 20},      {Outfit, 2, 60},
                                   {Outfit, 3, 40},  {Outfit, 4, 20},      {Jewel, 2, 60},    {Jewel, 3, 40},
                                   {Jewel, 4, 20}};
    const std::vector<Row> epic = {{Gold, 800, 250}, {ManaPotion, 5, 200}, {Gold, 2100, 110}, {Diamond, 40, 50},
                                   {Bow, 3, 85},     {Bow, 4, 40},         {Bow, 5, 5},       {Outfit, 3, 85},
                                   {Outfit, 4, 40},  {Outfit, 5, 5},       {Jewel, 3, 85},    {Jewel, 4, 40},
                                   {Jewel, 5, 5}};
    const ChestRates rates = SetupChestRate();
    const struct {
        const char* name;
        // Both members are references, so the rates and the row lists must be named locals that
        // outlive the table array.
        const std::vector<ChestOpenItem>& got;
        const std::vector<Row>& want;
    } tables[] = {{"common", rates.commonRate, common}, {"rare", rates.rareRate, rare}, {"epic", rates.epicRate, epic}};
    for (const auto& t : tables) {
        // The size check has to stop the test, because the loop below indexes both lists by the
        // expected length.
        ASSERT_EQ(t.got.size(), t.want.size()) << t.name;
        for (size_t i = 0; i < t.want.size(); ++i) {
            EXPECT_EQ(t.got[i].type, t.want[i].type) << t.name << " row " << i;
            EXPECT_EQ(t.got[i].amount, t.want[i].amount) << t.name << " row " << i;
            EXPECT_EQ(t.got[i].chance, t.want[i].chance) << t.name << " row " << i;
        }
    }
}

// One short of the price buys nothing and writes nothing; exactly the price buys the chest.
TEST_F(ShopRules, EachChestCostsExactlyItsPrice) {
    // The price is tested from both sides: for the common chest 1999 coins must be refused, and
    // one more coin must make the sale.
    struct Case {
        const char* name;
        ItemType currency;
        int64_t price;
        void (PurchasePanelUI::*buy)();
        const char* title;
    };
    const Case cases[] = {
        {"common", ItemType::Gold, 2000, &PurchasePanelUI::BuyCommonChest, "Common chest"},
        {"rare", ItemType::Diamond, 80, &PurchasePanelUI::BuyRareChest, "Rare chest"},
        {"epic", ItemType::Diamond, 150, &PurchasePanelUI::BuyEpicChest, "Epic chest"},
    };
    ShopUI& shop = Shop();
    shop.OpenShopChest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A chest can pay out gold or diamonds itself, so what the last case left behind could
        // otherwise cover part of the next price.
        PlayerData::SetCoin(0);
        PlayerData::SetDiamond(0);
        // The previous case leaves the panel open. Unless it is hidden here, the check after the
        // refused purchase would see the old chest.
        shop.chestPanel->GetObject().SetActive(false);
        Wallet::Earn(c.currency, c.price - 1);
        (void)Writes();
        (shop.purchaseUI.get()->*c.buy)();
        EXPECT_EQ(Writes(), 0);
        EXPECT_FALSE(shop.chestPanel->GetObject().ActiveSelf());
        EXPECT_EQ(Wallet::Balance(c.currency), c.price - 1);
        Wallet::Earn(c.currency, 1);
        (shop.purchaseUI.get()->*c.buy)();
        ASSERT_TRUE(shop.chestPanel->GetObject().ActiveSelf());
        EXPECT_EQ(shop.chestPanel->lbTitle->text, c.title);
        // The price empties the balance and the rewards are granted in the same call, so what
        // remains is the chest's own payout. A common chest that gives 300 gold leaves 300 coins,
        // not 0.
        EXPECT_EQ(Wallet::Balance(c.currency), Of(shop.chestPanel->rewards, c.currency));
    }
}

// A free chest starts its own kind's timer and no other; a second claim at once does nothing.
TEST_F(ShopRules, AFreeChestRestartsOnlyItsOwnTimer) {
    struct Case {
        int32_t kind;
        void (PurchasePanelUI::*open)();
        int64_t days;
    };
    // The timer loops below compare their index with the kind, so the three kinds have to stay 0,
    // 1 and 2. The common chest also needs its video watched, which the fixture reports at once by
    // default.
    const Case cases[] = {{kCommonChest, &PurchasePanelUI::FreeOpenCommonChest, 1},
                          {kRareChest, &PurchasePanelUI::FreeOpenRareChest, 3},
                          {kEpicChest, &PurchasePanelUI::FreeOpenEpicChest, 7}};
    ShopUI& shop = Shop();
    shop.OpenShopChest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A last time of "0" puts all three chests past due. This is repeated for each case
        // because the previous one has just restarted its own timer.
        for (int k = 0; k < 3; ++k) {
            if (k == 0) FreeOpenChestCounter::SetLastTimeCommonChest("0");
            if (k == 1) FreeOpenChestCounter::SetLastTimeRareChest("0");
            if (k == 2) FreeOpenChestCounter::SetLastTimeEpicChest("0");
        }
        shop.chestPanel->GetObject().SetActive(false);
        (shop.purchaseUI.get()->*c.open)();
        ASSERT_TRUE(shop.chestPanel->GetObject().ActiveSelf());
        for (int k = 0; k < 3; ++k) {
            if (k == c.kind) {
                // An exact match is possible because the clock is frozen: no time passes between
                // the claim and this read, so the rare chest shows the full three days.
                EXPECT_EQ(FreeOpenChestCounter::GetTimeLeftChest(k), c.days * nk::kTicksPerDay) << k;
            } else {
                EXPECT_LE(FreeOpenChestCounter::GetTimeLeftChest(k), 0) << "another kind's timer moved: " << k;
            }
        }
        shop.chestPanel->GetObject().SetActive(false);
        (void)Writes();
        (shop.purchaseUI.get()->*c.open)();
        // The timer is now full, so the second claim must stop before it writes or opens anything.
        EXPECT_EQ(Writes(), 0);
        EXPECT_FALSE(shop.chestPanel->GetObject().ActiveSelf());
    }
}

TEST_F(ShopRules, EnergyOffersCostExactlyTheirPriceAndGiveTheirEnergy) {
    struct Case {
        const char* name;
        ItemType currency;  // Gold or Diamond; ManaPotion here means a video
        int64_t price;
        void (PurchaseEnergyUI::*buy)();
        int32_t gained;
    };
    const Case cases[] = {
        {"+6 for 2,500 coins", ItemType::Gold, 2500, &PurchaseEnergyUI::Buy6Energy, 6},
        {"+30 for 100 diamonds", ItemType::Diamond, 100, &PurchaseEnergyUI::Buy30Energy, 30},
        {"+15 for a video", ItemType::ManaPotion, 0, &PurchaseEnergyUI::Buy15Energy, 15},
    };
    ShopUI& shop = Shop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData::SetCoin(0);
        PlayerData::SetDiamond(0);
        // Starting from 10 keeps every offer below the cap of 60, so the whole gain shows: the
        // largest gives 10 + 30 = 40.
        PlayerData::SetEnergy(10);
        // A price of 0 marks the video offer. Its refusal case is an unwatched video instead of a
        // balance one short.
        if (c.price > 0) {
            Wallet::Earn(c.currency, c.price - 1);
            (shop.energyUI.get()->*c.buy)();
            EXPECT_EQ(PlayerData::Energy(), 10);
            EXPECT_EQ(Wallet::Balance(c.currency), c.price - 1);
            Wallet::Earn(c.currency, 1);
        } else {
            videoWatched = false;
            (shop.energyUI.get()->*c.buy)();
            EXPECT_EQ(PlayerData::Energy(), 10);
            videoWatched = true;
        }
        (shop.energyUI.get()->*c.buy)();
        EXPECT_EQ(PlayerData::Energy(), 10 + c.gained);
        if (c.price > 0) {
            EXPECT_EQ(Wallet::Balance(c.currency), 0);
        }
    }
}

TEST_F(ShopRules, TodaysDealAddsExactlyItsBowAndOutfit) {
    TodayDealUI& deal = Build<TodayDealUI>();
    deal.ShowDealPanel();
    ASSERT_GT(deal.price, 0);
    // The ids are kept from before the purchase, so the items received are compared with the offer
    // as it stood when it was paid for.
    const int32_t bow = deal.BowID, outfit = deal.OutfitID;
    Wallet::Earn(ItemType::Gold, deal.price);
    const int before = InventorySystem::GetInventorySize();
    deal.BuyDeal();
    // New items join at the end of the inventory order. With 4 items before, the bow must be at
    // position 4 and the outfit at position 5, which is why the size is settled before either is
    // read.
    ASSERT_EQ(InventorySystem::GetInventorySize(), before + 2);
    const auto first = InventorySystem::GetInventoryItemByOrder(before);
    const auto second = InventorySystem::GetInventoryItemByOrder(before + 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->type, ItemType::Bow);
    EXPECT_EQ(first->itemID, bow);
    EXPECT_EQ(second->type, ItemType::Outfit);
    EXPECT_EQ(second->itemID, outfit);
    EXPECT_EQ(PlayerData::Coin(), 0);
}

TEST_F(ShopRules, TodaysTryGiftIsACommonChest) {
    GameData::instance->CheckAndSetupNewTodayTry();
    GameData::ModifyTryDate(1, 0);
    TodayTryUI& t = Build<TodayTryUI>();
    t.ClaimReward();
    ASSERT_TRUE(ShopUI::instance->chestPanel->GetObject().ActiveSelf());
    EXPECT_EQ(ShopUI::instance->chestPanel->lbTitle->text, "Common chest");
    EXPECT_LE(ShopUI::instance->chestPanel->rewards.size(), 3u);
}

TEST_F(ShopRules, AVideoDrawsANewMissionSet) {
    GameData& gd = *GameData::instance;
    // The missions are started first because the controller used below is taken from the game data
    // straight afterwards.
    StartDailyMissions(gd);
    DailyMissionController& c = *gd.dmController;
    DailyMissionUI& ui = Build<DailyMissionUI>();
    // The progress is far beyond what a mission asks for, so each one is done before its prize is
    // collected. The set counts as fully collected only once the prizes and the reward for
    // finishing them all have been claimed.
    for (DailyMission& m : c.todayMissions) c.AddMissionProgress(m.type, 1e6f);
    for (int i = 0; i < DailyMissionController::kMissionCount; ++i) c.CollectPrize(i);
    ui.ClaimAllDoneReward();
    ASSERT_TRUE(c.IsCollectAllMission());
    videoWatched = false;
    ui.PurchaseWithVideo();
    EXPECT_TRUE(c.IsCollectAllMission());  // no video, no new set
    videoWatched = true;
    ui.PurchaseWithVideo();
    EXPECT_FALSE(c.IsCollectAllMission());
    for (const DailyMission& m : c.todayMissions) {
        EXPECT_FALSE(m.Collected());
        EXPECT_FALSE(m.IsDone());
    }
}

// A tile shows "+" and the amount for counts, and for an item the frame of its rank.
TEST_F(ShopRules, RewardTilesShowTheirCountOrTheirRanksFrame) {
    const GameData& gd = *GameData::instance;
    nk::Object* parent = W().Create("Tiles");
    ChestRewardItem* tile = ChestRewardItem::Build(W(), parent);
    struct Count {
        ItemType type;
        int32_t amount;
        const char* label;
    };
    for (const Count& c : {Count{ItemType::Gold, 1200, "+1200"}, Count{ItemType::Diamond, 20, "+20"},
                           Count{ItemType::ManaPotion, 5, "+5"}}) {
        tile->SetItem(ChestReward(c.type, 0, c.amount));
        EXPECT_EQ(tile->lbName->text, c.label);
        EXPECT_EQ(tile->sprBG->picture, "ui_armory_slot_gray");
        EXPECT_FALSE(tile->gridStar->ActiveSelf());
    }
    // The array is indexed by rank, and the blank first entry lets rank 1 use index 1. Rank 4
    // therefore expects the purple frame.
    const char* frames[] = {"", "ui_armory_slot_gray", "ui_armory_slot_green", "ui_armory_slot_blue", "ui_slot_purple",
                            "ui_armory_slot_yellow"};
    for (int rank = 1; rank <= 5; ++rank) {
        int32_t id = -1;
        // Takes the first bow of the wanted rank. Ids without a template come back null and are
        // skipped, and the loop ends as soon as id is no longer negative.
        for (int32_t i = 0; i < 500 && id < 0; ++i)
            if (const BowTemplateData* b = gd.GetBowTemplate(i); b && b->equipment.Rank == rank) id = i;
        // Stops the test when the search finds nothing, since the template for this id is
        // dereferenced below.
        ASSERT_GE(id, 0) << "no bow of rank " << rank;
        // For equipment the second argument carries the item id and the amount is 0, the reverse
        // of the counts above.
        tile->SetItem(ChestReward(ItemType::Bow, id, 0));
        EXPECT_EQ(tile->sprBG->picture, frames[rank]) << rank;
        EXPECT_EQ(tile->lbName->text, gd.GetBowTemplate(id)->equipment.EquipmentName);
        int stars = 0;
        // Empty star slots count as 0, so the sum is the number of stars lit: 3 for a bow of rank
        // 3.
        for (auto& s : tile->starObject) stars += s && s->ActiveSelf();
        EXPECT_EQ(stars, rank);
    }
}

// The disk fills up after the price is taken: the whole purchase is undone, not half kept.
TEST_F(ShopRules, APurchaseTheDiskStopsHalfwayKeepsNothingOfIt) {
    ShopUI& shop = Shop();
    TodayDealUI& deal = Build<TodayDealUI>();
    deal.ShowDealPanel();
    struct Case {
        const char* name;
        // A callable is used here instead of a member pointer because the purchases belong to
        // three different classes.
        std::function<void()> buy;
    };
    const Case cases[] = {
        {"+6 energy", [&] { shop.energyUI->Buy6Energy(); }},
        {"+30 energy", [&] { shop.energyUI->Buy30Energy(); }},
        {"coins for a video", [&] { shop.purchaseUI->WatchVideoGetCoin(); }},
        {"today's deal", [&] { deal.BuyDeal(); }},
        {"common chest", [&] { shop.purchaseUI->BuyCommonChest(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The balances, the energy below its cap and the remaining video allowance let each
        // purchase get past its own checks, so that a refused write is what stops it.
        PlayerData::SetCoin(100000);
        PlayerData::SetDiamond(1000);
        PlayerData::SetEnergy(10);
        PlayerData::SetNumVideoCoinLeft(3);
        const std::string dealRecord = nk::store().GetString("LastDealDate");
        const int items = InventorySystem::GetInventorySize();
        // The failing store goes in only after the profile is set up and the old values are read.
        // Otherwise the setup's own writes would use up the single write allowed.
        testing::FailingStore disk(nk::store());
        nk::set_store(&disk);
        disk.full = true;
        disk.allowed = 1;  // the price is written, the next write fails
        c.buy();
        // The real store must be back before the checks read from it and before the failing one
        // goes out of scope, or the global store would point at a destroyed object.
        nk::set_store(store_.get());
        // Shows that a write really was refused. Without this, a purchase that never started would
        // also leave everything unchanged and pass.
        EXPECT_GE(disk.refused, 1);
        EXPECT_EQ(PlayerData::Coin(), 100000);
        EXPECT_EQ(PlayerData::Diamond(), 1000);
        EXPECT_EQ(PlayerData::Energy(), 10);
        EXPECT_EQ(PlayerData::NumVideoCoinLeft(), 3);
        // The deal's date record has to roll back with the money, or the player would have used up
        // the deal without getting it.
        EXPECT_EQ(nk::store().GetString("LastDealDate"), dealRecord);
        EXPECT_EQ(InventorySystem::GetInventorySize(), items);
    }
}

}  // namespace
}  // namespace nockout
