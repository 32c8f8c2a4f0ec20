// Chest tables, draws, granting and the free-chest timers, with the clock set by the test.
#include <gtest/gtest.h>

#include <set>

#include "data/data_fixture.h"
#include "progression/chests.h"

namespace nockout {
namespace {

// Checks the chest code in four stages: picking a table row for a roll, drawing a chest's rewards,
// paying rewards out, and timing the free chests. The rate tables are built anew for each test,
// and item ranks are looked up in the game data by the drawn id. Payouts are read back through
// PlayerData and InventorySystem, and timers through the stored times against a clock that moves
// when a test advances it.
class ChestTest : public testing::DataTest {
protected:
    ChestRates rates = SetupChestRate();
    // Gives 0 for a reward that is not a bow, outfit or jewel, which is below the lowest rank
    // accepted for any chest here.
    int32_t rankOf(const ChestReward& r) {
        const GameData& gd = Content();
        switch (r.type) {
            case ItemType::Bow: return gd.GetBowTemplate(r.id)->equipment.Rank;
            case ItemType::Outfit: return gd.GetStickmanTemplate(r.id, true)->equipment.Rank;
            case ItemType::Jewel: return gd.GetJewelTemplate(r.id)->equipment.Rank;
            default: return 0;
        }
    }
};

TEST_F(ChestTest, TablesWeighAThousandAndRollsLandOnTheirRows) {
    for (const auto* t : {&rates.commonRate, &rates.rareRate, &rates.epicRate}) {
        int sum = 0;
        for (const ChestOpenItem& row : *t) sum += row.chance;
        EXPECT_EQ(sum, 1000);
    }
    // roll -> common row: the edges of every band.
    const std::pair<int, int> common[] = {{0, 0},   {299, 0}, {300, 1}, {499, 1}, {500, 2}, {599, 2}, {600, 3},
                                          {639, 3}, {640, 4}, {719, 4}, {720, 5}, {959, 8}, {960, 9}, {999, 9}};
    // The bands follow from adding up the chances: row 0 takes rolls 0 to 299, and row 4 takes 640
    // to 719, which is 80 in a thousand. Reordering rows moves these edges even if the sum stays
    // 1000.
    for (auto [roll, row] : common) EXPECT_EQ(ChestRowForRoll(rates.commonRate, roll), row) << roll;
    EXPECT_EQ(rates.commonRate[4].type, ItemType::Bow);
    EXPECT_EQ(rates.commonRate[4].amount, 1);
    EXPECT_EQ(rates.commonRate[9].type, ItemType::Jewel);
    EXPECT_EQ(rates.commonRate[9].amount, 2);
    // A table short of 1000 draws nothing for the rest: Gold 0.
    const std::vector<ChestOpenItem> shortTable = {{ItemType::Diamond, 5, 10}};
    EXPECT_EQ(ChestRowForRoll(shortTable, 10), -1);
}

TEST_F(ChestTest, ChestSizesGuaranteedItemsAndRanks) {
    const GameData& gd = Content();
    struct Kind { int32_t id; size_t lo, hi; int guaranteed; int minRank, maxRank; };
    // Kind{1, 2, 4, 1, 2, 4} reads: chest 1 holds 2 to 4 rewards, the first is a guaranteed item
    // of rank 3, and other items have rank 2 to 4.
    for (const Kind k : {Kind{0, 1, 3, 0, 1, 2}, Kind{1, 2, 4, 1, 2, 4}, Kind{2, 3, 5, 2, 3, 5}}) {
        SCOPED_TRACE(k.id);
        std::set<size_t> sizes;
        // Both the smallest and the largest size must turn up for the checks after the loop to
        // pass, so the number of draws has to stay high.
        for (int i = 0; i < 600; ++i) {
            const std::vector<ChestReward> c = DrawChest(k.id, rates, gd);
            sizes.insert(c.size());
            for (size_t p = 0; p < c.size(); ++p) {
                const bool item = c[p].type == ItemType::Bow || c[p].type == ItemType::Outfit || c[p].type == ItemType::Jewel;
                if (static_cast<int>(p) < k.guaranteed) {
                    ASSERT_TRUE(item);
                    EXPECT_EQ(rankOf(c[p]), 3);
                    EXPECT_EQ(c[p].amount, 0);
                } else if (item) {
                    EXPECT_GE(rankOf(c[p]), k.minRank);
                    EXPECT_LE(rankOf(c[p]), k.maxRank);
                } else {
                    EXPECT_GT(c[p].amount, 0);
                }
            }
        }
        EXPECT_EQ(*sizes.begin(), k.lo);
        EXPECT_EQ(*sizes.rbegin(), k.hi);
    }
    EXPECT_TRUE(DrawChest(3, rates, gd).empty());
}

TEST_F(ChestTest, GrantingAddsCountsAndLevelZeroItemsAndSkipsRefusals) {
    InventorySystem::Load();
    PlayerData::SetCoin(5);
    const std::vector<ChestReward> rewards = {{ItemType::Gold, 0, 300},     {ItemType::Diamond, 0, 20},
                                              {ItemType::ManaPotion, 0, 2}, {ItemType::Bow, 7, 0},
                                              {static_cast<ItemType>(8), 1, 50}};
    // The result counts rewards granted, not offered: four of five, as type 8 is refused. The
    // inventory held three items before, so the bow lands at order 3.
    EXPECT_EQ(GrantChestRewards(rewards), 4);
    EXPECT_EQ(PlayerData::Coin(), 305);
    EXPECT_EQ(PlayerData::Diamond(), 20);
    EXPECT_EQ(PlayerData::ManaPotion(), 2);
    ASSERT_EQ(InventorySystem::GetInventorySize(), 4);
    const InventoryItem bow = *InventorySystem::GetInventoryItemByOrder(3);
    EXPECT_EQ(bow.type, ItemType::Bow);
    EXPECT_EQ(bow.itemID, 7);
    EXPECT_EQ(bow.level, 0);
    InventorySystem::MaxInventorySize = 4;  // full: the item is refused, the coins still come
    EXPECT_EQ(GrantChestRewards({{ItemType::Outfit, 3, 0}, {ItemType::Gold, 0, 100}}), 1);
    EXPECT_EQ(PlayerData::Coin(), 405);
    EXPECT_EQ(InventorySystem::GetInventorySize(), 4);
}

TEST_F(ChestTest, TimersFarOutOfRangeStopAtTheEndsInsteadOfWrapping) {
    // Time left is the stored time plus the chest's period, minus now. Here that falls below
    // INT64_MIN, and a wrapped result would turn positive and show a long-due chest as waiting.
    FreeOpenChestCounter::SetLastTimeRareChest("-9000083008000000001");
    EXPECT_EQ(FreeOpenChestCounter::GetTimeLeftChest(1), INT64_MIN);
    EXPECT_EQ(FreeOpenChestCounter::TimerText(FreeOpenChestCounter::GetTimeLeftChest(1)), "Free Chest Ready!");
    // Adding the three days already stops at INT64_MAX, and now is subtracted after that, hence
    // the expected difference.
    FreeOpenChestCounter::SetLastTimeRareChest("9223372036854775807");
    EXPECT_EQ(FreeOpenChestCounter::GetTimeLeftChest(1), INT64_MAX - nk::LocalClock::NowTicks());
}

TEST_F(ChestTest, TimersOnAFirstStartCountDownFromOneThreeAndSevenDays) {
    FreeOpenChestCounter::SetTimeForFirstTime();
    const int64_t s = nk::kTicksPerSecond;
    // One second is taken off a full period to show the format: hours are not split into days, so
    // seven days read 167:59:59.
    EXPECT_EQ(FreeOpenChestCounter::TimerText(FreeOpenChestCounter::GetTimeLeftChest(0) - s), "Free chest in: 23:59:59");
    EXPECT_EQ(FreeOpenChestCounter::TimerText(FreeOpenChestCounter::GetTimeLeftChest(1) - s), "Free chest in: 71:59:59");
    EXPECT_EQ(FreeOpenChestCounter::TimerText(FreeOpenChestCounter::GetTimeLeftChest(2) - s), "Free chest in: 167:59:59");
    EXPECT_EQ(FreeOpenChestCounter::GetTimeLeftChest(9), FreeOpenChestCounter::GetTimeLeftChest(2));
    // A second start keeps the first times.
    const std::string common = FreeOpenChestCounter::LastTimeCommonChest();
    Advance(3600);
    FreeOpenChestCounter::SetTimeForFirstTime();
    EXPECT_EQ(FreeOpenChestCounter::LastTimeCommonChest(), common);
    Advance(23 * 3600);
    EXPECT_EQ(FreeOpenChestCounter::GetTimeLeftChest(0), 0);
    EXPECT_EQ(FreeOpenChestCounter::TimerText(0), "Free Chest Ready!");
    // What is stored is the moment of opening, not the moment the next chest is due; the period is
    // added on reading.
    FreeOpenChestCounter::SetNewTimeChest(0);
    EXPECT_EQ(FreeOpenChestCounter::GetTimeLeftChest(0), nk::kTicksPerDay);
    EXPECT_EQ(FreeOpenChestCounter::LastTimeCommonChest(), std::to_string(nk::LocalClock::NowTicks()));
    const int before = store_->writes;
    // An unknown chest writes nothing here, although reading the time left for an unknown one
    // answers with chest 2's timer.
    FreeOpenChestCounter::SetNewTimeChest(5);
    EXPECT_EQ(store_->writes, before);
}

}  // namespace
}  // namespace nockout
