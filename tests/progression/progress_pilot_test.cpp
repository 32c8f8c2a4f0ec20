// The player-like spending between autoplayed matches, and the clock it plays on.
#include <gtest/gtest.h>

#include "data/inventory_system.h"
#include "data/player_data.h"
#include "progression/chests.h"
#include "progression/daily_mission.h"
#include "progression/daily_screens.h"
#include "progression/progress_pilot.h"
#include "progression/purchase_panel.h"
#include "progression_fixture.h"

namespace nockout {
namespace {

class ProgressPilotTest : public testing::ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        pilot.say = [this](const std::string& l) { lines.push_back(l); };
    }
    bool Said(const std::string& start) const {
        for (const auto& l : lines)
            if (l.rfind(start, 0) == 0) return true;
        return false;
    }
    // The id of an item of this kind and rank in the authored tables.
    int32_t OfRank(ItemType t, int32_t rank) const {
        switch (t) {
            case ItemType::Bow: return Content().GetRandomBowIDByRank(rank);
            case ItemType::Outfit: return Content().GetRandomStickmanIDByRank(rank, true);
            default: return Content().GetRandomJewelIDByRank(rank);
        }
    }
    ProgressPilot pilot;
    std::vector<std::string> lines;
};

TEST(PilotClockTest, MovesWithPlayAndSkipsToTomorrowEveningOnceTheHourIsUsed) {
    PilotClock c;
    c.Start();
    const nk::LocalDateTime first = nk::LocalClock::Now();
    EXPECT_EQ(first.hour, PilotClock::kSessionHour);
    EXPECT_EQ(first.minute, 0);
    EXPECT_FALSE(c.Pass(1800));
    EXPECT_EQ(nk::LocalClock::Now().minute, 30);
    EXPECT_FALSE(c.Pass(0));
    EXPECT_FALSE(c.Pass(-5));  // time never runs back
    EXPECT_TRUE(c.Pass(1800));
    const nk::LocalDateTime next = nk::LocalClock::Now();
    EXPECT_EQ(c.Day(), 2);
    EXPECT_EQ(next.hour, PilotClock::kSessionHour);
    EXPECT_EQ(next.minute, 0);
    EXPECT_EQ(nk::LocalClock::NowTicks() - nk::LocalClock::ToTicks(first), nk::kTicksPerDay);
    EXPECT_DOUBLE_EQ(c.PlayedSeconds(), 3600);
    c.Stop();
    EXPECT_NE(nk::LocalClock::Now().year, first.year);  // the real clock again
}

TEST_F(ProgressPilotTest, WearsTheItemWithTheBestArmoryFiguresAndOnlyIt) {
    const auto weak = InventorySystem::AddItem(ItemType::Bow, OfRank(ItemType::Bow, 1), 0);
    const auto strong = InventorySystem::AddItem(ItemType::Bow, OfRank(ItemType::Bow, 5), 0);
    ASSERT_TRUE(weak && strong);
    const auto outfit = InventorySystem::GetInventoryItemByID(PlayerData::UsingOutfitUniqueID());
    const auto jewel = InventorySystem::GetInventoryItemByID(PlayerData::UsingJewelUniqueID());
    const auto before = FiguresOf(Content(), *outfit, *InventorySystem::GetInventoryItemByID(0), *jewel);
    EXPECT_EQ(pilot.EquipBest(Content()), 1);
    EXPECT_EQ(PlayerData::UsingBowUniqueID(), strong->uniqueID);
    const auto after = FiguresOf(Content(), *outfit, *strong, *jewel);
    EXPECT_GT(after.Strength(), before.Strength());
    EXPECT_TRUE(Said("equipped bow"));
    lines.clear();
    EXPECT_EQ(pilot.EquipBest(Content()), 0);  // nothing better: nothing changes, nothing said
    EXPECT_TRUE(lines.empty());
}

TEST_F(ProgressPilotTest, AnUpgradedOutfitCountsItsLevelInTheHealth) {
    const auto outfit = *InventorySystem::GetInventoryItemByID(PlayerData::UsingOutfitUniqueID());
    const auto bow = *InventorySystem::GetInventoryItemByID(PlayerData::UsingBowUniqueID());
    const auto jewel = *InventorySystem::GetInventoryItemByID(PlayerData::UsingJewelUniqueID());
    InventoryItem up = outfit;
    up.level = 10;
    const auto f0 = FiguresOf(Content(), outfit, bow, jewel), f10 = FiguresOf(Content(), up, bow, jewel);
    const Equipment& o = Content().GetStickmanTemplate(outfit.itemID, true)->equipment;
    EXPECT_FLOAT_EQ(f0.health, Content().GetPlayerHealth(0) + o.Health() +
                                   Content().GetJewelTemplate(jewel.itemID)->equipment.Health() +
                                   Content().GetBowTemplate(bow.itemID)->equipment.Health());
    EXPECT_NEAR(f10.health - f0.health,
                Content().GetPlayerHealth(10) - Content().GetPlayerHealth(0) + o.Health() * (std::pow(o.levelMultiple, 10.0f) - 1),
                0.01);
}

TEST_F(ProgressPilotTest, UpgradesTheCheapestWornItemWhileTheCoinsLast) {
    // The first loadout cannot be upgraded in the armory (it is never shown there): rich or not,
    // the pilot leaves it as it is.
    PlayerData::SetCoin(10'000'000);
    EXPECT_EQ(pilot.Upgrade(Content()), 0);
    EXPECT_EQ(PlayerData::Coin(), 10'000'000);
    for (int32_t id : {PlayerData::UsingOutfitUniqueID(), PlayerData::UsingBowUniqueID(), PlayerData::UsingJewelUniqueID()})
        EXPECT_EQ(InventorySystem::GetInventoryItemByID(id)->level, 0);
    // Items that came from chests, worn.
    PlayerData::SetUsingOutfitUniqueID(InventorySystem::AddItem(ItemType::Outfit, OfRank(ItemType::Outfit, 1), 0)->uniqueID);
    PlayerData::SetUsingBowUniqueID(InventorySystem::AddItem(ItemType::Bow, OfRank(ItemType::Bow, 1), 0)->uniqueID);
    PlayerData::SetUsingJewelUniqueID(InventorySystem::AddItem(ItemType::Jewel, OfRank(ItemType::Jewel, 1), 0)->uniqueID);
    int64_t cheapest = INT64_MAX;
    for (int32_t id : {PlayerData::UsingOutfitUniqueID(), PlayerData::UsingBowUniqueID(), PlayerData::UsingJewelUniqueID()}) {
        const auto it = InventorySystem::GetInventoryItemByID(id);
        const Equipment* e = it->type == ItemType::Bow      ? &Content().GetBowTemplate(it->itemID)->equipment
                             : it->type == ItemType::Outfit ? &Content().GetStickmanTemplate(it->itemID, true)->equipment
                                                            : &Content().GetJewelTemplate(it->itemID)->equipment;
        cheapest = std::min(cheapest, e->Price());
    }
    PlayerData::SetCoin(cheapest - 1);
    EXPECT_EQ(pilot.Upgrade(Content()), 0);
    EXPECT_EQ(PlayerData::Coin(), cheapest - 1);
    PlayerData::SetCoin(cheapest);
    EXPECT_EQ(pilot.Upgrade(Content()), 1);
    EXPECT_EQ(PlayerData::Coin(), 0);
    int levels = 0;
    for (int32_t id : {PlayerData::UsingOutfitUniqueID(), PlayerData::UsingBowUniqueID(), PlayerData::UsingJewelUniqueID()})
        levels += InventorySystem::GetInventoryItemByID(id)->level;
    EXPECT_EQ(levels, 1);
    EXPECT_TRUE(Said("upgraded "));
}

TEST_F(ProgressPilotTest, ForgesThreeSpareItemsOfOneRankButNeverTheWornOrTheFirstLoadout) {
    const int32_t r1 = OfRank(ItemType::Jewel, 1);
    const auto a = InventorySystem::AddItem(ItemType::Jewel, r1, 2);
    const auto b = InventorySystem::AddItem(ItemType::Jewel, r1, 0);
    ASSERT_TRUE(a && b);
    // Two spares (the first loadout's jewel does not count): nothing to forge.
    EXPECT_EQ(pilot.Forge(Content()), 0);
    const auto c = InventorySystem::AddItem(ItemType::Jewel, r1, 0);
    const auto worn = InventorySystem::AddItem(ItemType::Jewel, r1, 0);
    PlayerData::SetUsingJewelUniqueID(worn->uniqueID);
    EXPECT_EQ(pilot.Forge(Content()), 1);
    EXPECT_FALSE(InventorySystem::GetInventoryItemByID(a->uniqueID));
    EXPECT_FALSE(InventorySystem::GetInventoryItemByID(b->uniqueID));
    EXPECT_FALSE(InventorySystem::GetInventoryItemByID(c->uniqueID));
    EXPECT_TRUE(InventorySystem::GetInventoryItemByID(worn->uniqueID));
    EXPECT_TRUE(InventorySystem::GetInventoryItemByID(2));
    // The forged jewel is of the next rank and keeps the highest level put in.
    const auto made = InventorySystem::GetInventoryItemByOrder(InventorySystem::GetInventorySize() - 1);
    EXPECT_EQ(Content().GetJewelTemplate(made->itemID)->equipment.Rank, 2);
    EXPECT_EQ(made->level, 2);
    EXPECT_TRUE(Said("forged "));
}

TEST_F(ProgressPilotTest, DiamondsBuyTheBestChestsTheyPayForAndCoinsGoToUpgradesFirst) {
    PlayerData::SetDiamond(kEpicChestDiamonds + kRareChestDiamonds + 10);
    EXPECT_EQ(pilot.BuyChestsWithDiamonds(Content()), 2);
    EXPECT_GE(PlayerData::Diamond(), 10);  // what the chests gave comes on top of the 10 left
    EXPECT_TRUE(Said("bought for 150 diamonds: epic chest:"));
    EXPECT_TRUE(Said("bought for 80 diamonds: rare chest:"));
    // A cheap upgrade is there (a fresh bow, worn): the coins are not spent on a common chest.
    PlayerData::SetUsingBowUniqueID(InventorySystem::AddItem(ItemType::Bow, OfRank(ItemType::Bow, 1), 0)->uniqueID);
    PlayerData::SetCoin(kCommonChestCoins);
    EXPECT_EQ(pilot.BuyChestsWithCoins(Content()), 0);
    EXPECT_EQ(PlayerData::Coin(), kCommonChestCoins);
}

// Wearing only the first loadout, which no upgrade reaches, the coins buy a common chest.
TEST_F(ProgressPilotTest, TheFirstLoadoutAloneLeavesTheCoinsToAChest) {
    PlayerData::SetCoin(kCommonChestCoins);
    EXPECT_GT(pilot.BetweenMatches(Content()), 0);
    EXPECT_TRUE(Said("bought for 2000 coins: common chest:"));
    EXPECT_FALSE(Said("upgraded "));
}

// Once every upgrade costs more than a common chest, coins buy one while everything worn is of a
// rank the chest gives; with one worn item above those ranks they are saved for an upgrade.
TEST_F(ProgressPilotTest, CommonChestsOnlyWhileTheyCanBeatSomethingWorn) {
    auto wear = [this](int32_t rank, int32_t level) {
        for (ItemType t : {ItemType::Outfit, ItemType::Bow, ItemType::Jewel}) {
            const auto it = InventorySystem::AddItem(t, OfRank(t, rank), level);
            ASSERT_TRUE(it);
            if (t == ItemType::Outfit) PlayerData::SetUsingOutfitUniqueID(it->uniqueID);
            if (t == ItemType::Bow) PlayerData::SetUsingBowUniqueID(it->uniqueID);
            if (t == ItemType::Jewel) PlayerData::SetUsingJewelUniqueID(it->uniqueID);
        }
    };
    // Rank 2 at a level where every upgrade costs more than the chest.
    wear(2, 200);
    PlayerData::SetCoin(kCommonChestCoins);
    EXPECT_EQ(pilot.BuyChestsWithCoins(Content()), 1);
    EXPECT_TRUE(Said("bought for 2000 coins: common chest:"));
    lines.clear();
    const auto bow = InventorySystem::AddItem(ItemType::Bow, OfRank(ItemType::Bow, 3), 200);
    ASSERT_TRUE(bow);
    PlayerData::SetUsingBowUniqueID(bow->uniqueID);
    PlayerData::SetCoin(3 * kCommonChestCoins);
    EXPECT_EQ(pilot.BuyChestsWithCoins(Content()), 0);
    EXPECT_EQ(PlayerData::Coin(), 3 * kCommonChestCoins);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ProgressPilotTest, ClaimsTodaysRewardOnceAndDoneMissionsOnce) {
    ASSERT_TRUE(DailyRewardUI::Claimable());
    PlayerData::SetEnergy(5);
    EXPECT_EQ(pilot.ClaimDailyReward(Content()), 1);
    EXPECT_EQ(PlayerData::Energy(), 60);
    EXPECT_FALSE(DailyRewardUI::Claimable());
    EXPECT_EQ(pilot.ClaimDailyReward(Content()), 0);
    EXPECT_TRUE(Said("daily reward day 1"));

    DailyMissionController& dm = StartDailyMissions(Content());
    const DailyMission& m = dm.todayMissions[0];
    m.SetCurrentProgress(m.Amount());
    const int64_t coins = PlayerData::Coin();
    EXPECT_EQ(pilot.ClaimMissions(Content()), 1);
    EXPECT_EQ(PlayerData::Coin(), coins + m.Reward());
    EXPECT_EQ(pilot.ClaimMissions(Content()), 0);
}

TEST_F(ProgressPilotTest, OffersOneVideoPerRewardLeftAndEachPaysOnlyWhileItsCountLasts) {
    PlayerData::SetNumVideoCoinLeft(2);
    PlayerData::SetNumVideoDiamondLeft(1);
    auto offers = pilot.VideoOffers(Content());
    ASSERT_EQ(offers.size(), 4u);  // today's reward doubled, two coin videos, one diamond video
    EXPECT_EQ(offers[0].what, "daily reward doubled");
    offers[0].pay();
    EXPECT_TRUE(Said("daily reward day 1 doubled by a video"));
    // The claim reset today's counts to five: each coin video pays.
    const int64_t coins = PlayerData::Coin();
    offers[1].pay();
    EXPECT_EQ(PlayerData::Coin(), coins + PurchasePanelUI::kVideoCoins);
    EXPECT_EQ(PlayerData::NumVideoCoinLeft(), 4);
    PlayerData::SetNumVideoCoinLeft(0);
    offers[2].pay();  // none left when it completes: nothing paid
    EXPECT_EQ(PlayerData::Coin(), coins + PurchasePanelUI::kVideoCoins);
    offers[0].pay();  // today's reward is claimed already
    EXPECT_EQ(PlayerData::NumVideoCoinLeft(), 0);
}

TEST_F(ProgressPilotTest, FreeChestsOpenWhenTheirTimersAreDue) {
    EXPECT_EQ(pilot.OpenFreeChests(Content()), 0);  // the first look starts the timers
    EXPECT_EQ(pilot.OpenFreeChests(Content()), 0);
    Advance(24 * 3600);
    EXPECT_EQ(pilot.OpenFreeChests(Content()), 1);  // the common one, after a day
    EXPECT_TRUE(Said("free chest: common chest:"));
    Advance(2 * 24 * 3600);
    EXPECT_EQ(pilot.OpenFreeChests(Content()), 2);  // common and rare
}

}  // namespace
}  // namespace nockout
