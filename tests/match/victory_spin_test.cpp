/*
 * Drives the victory wheel from its reward table to the payout. The table tests call BuildRewards
 * directly; the others build one wheel, show it through the static ShowVictorySpin and step the
 * world until the continue button is up. From then on prize1 and prize2 are indices into cRewards,
 * and CloseSpin pays them out, so balances are read just before it and compared just after. Slot
 * order is fixed throughout: 0 to 2 gold, 3 to 5 potions, 6 diamonds, 7 bow, 8 outfit, 9 jewel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "data/inventory_system.h"
#include "data/player_data.h"
#include "platform/ui/ui_canvas.h"
#include "solo_fixture.h"

namespace nockout::testing {
namespace {

class VictorySpinTest : public SoloTest {
protected:
    VictorySpinUI& Wheel() {
        nk::Object* canvas = W().Create("Canvas");
        canvas->Add<nk::UiCanvas>();
        VictorySpinUI* v = BuildVictorySpin(W(), canvas);
        Step(1);
        return *v;
    }
    // Runs until the continue button is up.
    void UntilContinue(VictorySpinUI& v) {
        // The bound of 480 steps keeps a wheel that never stops from hanging the run. The ASSERT
        // below leaves only this helper, so the calling test carries on after a failure here.
        for (int i = 0; i < 60 * 8 && !v.ContinueShown(); ++i) Step(1);
        ASSERT_TRUE(v.ContinueShown());
    }
};

TEST_F(VictorySpinTest, TheSlotsGrowWithTheDifficulty) {
    struct Row { int level; std::array<int, 3> gold; std::array<int, 3> potions; int diamonds; };
    // Gold is (level + 1) times a base that rises by 10 per tier: level 19 gives 20 * 30 = 600 in
    // the first slot, level 20 gives 21 * 40 = 840. Levels 19/20 and 59/60 sit on both sides of
    // the tier edges.
    for (const Row r : {Row{0, {30, 40, 50}, {1, 2, 3}, 5}, Row{19, {20 * 30, 20 * 40, 20 * 50}, {1, 2, 3}, 5},
                        Row{20, {21 * 40, 21 * 50, 21 * 60}, {2, 4, 6}, 10}, Row{59, {60 * 40, 60 * 50, 60 * 60}, {2, 4, 6}, 10},
                        Row{25, {26 * 40, 26 * 50, 26 * 60}, {2, 4, 6}, 10},
                        Row{60, {61 * 50, 61 * 60, 61 * 70}, {10, 15, 20}, 15}}) {
        SCOPED_TRACE(r.level);
        const auto s = VictorySpinUI::BuildRewards(r.level, data_);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s[static_cast<size_t>(i)].type, ItemType::Gold);
            EXPECT_EQ(s[static_cast<size_t>(i)].amount, r.gold[static_cast<size_t>(i)]);
            EXPECT_EQ(s[static_cast<size_t>(3 + i)].amount, r.potions[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(s[6].amount, r.diamonds);
        // The item ids are drawn, so one table can only prove that no rank is too high; the next
        // test proves that the top rank is reached.
        const int maxRank = r.level < 20 ? 1 : r.level < 60 ? 2 : 3;
        EXPECT_LE(data_.GetBowTemplate(s[7].id)->equipment.Rank, maxRank);
        EXPECT_LE(data_.catalogue.Outfit(s[8].id)->equipment.Rank, maxRank);
        EXPECT_LE(data_.GetJewelTemplate(s[9].id)->equipment.Rank, maxRank);
        if (r.level == 0) {
            EXPECT_EQ(data_.GetBowTemplate(s[7].id)->equipment.Rank, 1);
        }
    }
}

TEST_F(VictorySpinTest, EachTiersItemSlotsReachItsTopRank) {
    // Drawn many times, the item slots of a tier show every rank up to its top and none above.
    struct Tier {
        int level, topRank;
    };
    for (const Tier t : {Tier{19, 1}, Tier{20, 2}, Tier{59, 2}, Tier{60, 3}}) {
        int highest = 0;
        // 200 tables with three item slots each give 600 ranks per level, enough for the top rank
        // to turn up.
        for (int i = 0; i < 200; ++i) {
            const auto s = VictorySpinUI::BuildRewards(t.level, data_);
            highest = std::max({highest, data_.GetBowTemplate(s[7].id)->equipment.Rank,
                                data_.catalogue.Outfit(s[8].id)->equipment.Rank,
                                data_.GetJewelTemplate(s[9].id)->equipment.Rank});
        }
        // Equality checks both directions: a rank above the tier raises highest too far, and a top
        // rank that is never drawn leaves it too low.
        EXPECT_EQ(highest, t.topRank) << "level " << t.level;
    }
}

TEST_F(VictorySpinTest, EverySlotCanBeWonAndTheContinueButtonGrantsIt) {
    VictorySpinUI& v = Wheel();
    std::array<int, VictorySpinUI::kSlots> hits{};
    const int spins = 150;
    for (int n = 0; n < spins; ++n) {
        // The same wheel is shown again after each CloseSpin, so every round also checks that a
        // closed wheel can be reopened.
        VictorySpinUI::ShowVictorySpin(0);
        UntilContinue(v);
        ASSERT_GE(v.prize1, 0);
        EXPECT_EQ(v.position, v.prize1);
        EXPECT_TRUE(v.items[static_cast<size_t>(v.prize1)]->ticked);
        EXPECT_TRUE(v.SpinAgainShown());
        hits[static_cast<size_t>(v.prize1)] += 1;
        // Copied before closing, so the expected reward can't change with whatever CloseSpin does
        // to the wheel.
        const ChestReward won = v.cRewards[static_cast<size_t>(v.prize1)];
        const int64_t coins = PlayerData::Coin(), potions = PlayerData::ManaPotion();
        const int items = InventorySystem::GetInventorySize();
        v.CloseSpin();
        EXPECT_FALSE(v.GetObject().ActiveSelf());
        if (won.type == ItemType::Gold) {
            EXPECT_EQ(PlayerData::Coin(), coins + won.amount);
        }
        if (won.type == ItemType::ManaPotion) {
            EXPECT_EQ(PlayerData::ManaPotion(), potions + won.amount);
        }
        if (won.type == ItemType::Bow) {
            EXPECT_EQ(InventorySystem::GetInventorySize(), items + 1);
        }
    }
    // Uniform over ten slots: 15 each on average.
    for (int h : hits) {
        // With 150 spins the standard deviation is about 3.7, so 4 lies three deviations below the
        // mean of 15 and 30 four above it.
        EXPECT_GE(h, 4);
        EXPECT_LE(h, 30);
    }
}

TEST_F(VictorySpinTest, TheSecondSpinNeverRepeatsTheFirstPrizeAndBothAreGranted) {
    VictorySpinUI& v = Wheel();
    for (int n = 0; n < 30; ++n) {
        VictorySpinUI::ShowVictorySpin(0);
        UntilContinue(v);
        v.WatchVideoSpinAgain();
        ASSERT_TRUE(videoDone_);
        // Calling the stored callback stands for the video's end and starts the second spin. It is
        // cleared afterwards so that the next round's ASSERT can't pass on an old callback.
        videoDone_();
        videoDone_ = nullptr;
        EXPECT_FALSE(v.ContinueShown());
        EXPECT_FALSE(v.SpinAgainShown());
        UntilContinue(v);
        ASSERT_GE(v.prize2, 0);
        EXPECT_NE(v.prize2, v.prize1);
        // Continue comes back after the second spin but the offer does not: one showing allows one
        // extra spin.
        EXPECT_FALSE(v.SpinAgainShown());
        const int64_t diamonds = PlayerData::Diamond();
        int expect = 0;
        // The prizes differ, so one diamond slot is never counted twice; without a diamond prize
        // the balance must stay as it was.
        for (int p : {v.prize1, v.prize2})
            if (v.cRewards[static_cast<size_t>(p)].type == ItemType::Diamond) expect += v.cRewards[static_cast<size_t>(p)].amount;
        v.CloseSpin();
        EXPECT_EQ(PlayerData::Diamond(), diamonds + expect);
    }
    // A video that does not complete leaves the first prize alone.
    videoReady_ = false;
    VictorySpinUI::ShowVictorySpin(0);
    UntilContinue(v);
    v.WatchVideoSpinAgain();
    // The last round left an index in prize2, so -1 also shows that the old second prize was
    // cleared.
    EXPECT_EQ(v.prize2, -1);
    EXPECT_TRUE(v.ContinueShown());
}

// Every item of the catalogue is named on its slot, under its picture, inside the tile's height and
// clear of the next slots (260 apart), and a count slot shows its amount inside its tile.
TEST_F(VictorySpinTest, ItemSlotsNameTheirItemInsideTheTile) {
    VictorySpinUI& v = Wheel();
    // One tile takes all the rewards in turn, so each SetItem must fully replace the text of the
    // one before.
    SpinSlotTile& tile = *v.items[0].get();
    nk::Label& label = *tile.amount.get();
    std::vector<std::pair<ChestReward, std::string>> cases;
    for (const OutfitTemplate& t : data_.catalogue.Outfits())
        cases.push_back({{ItemType::Outfit, t.equipment.ID, 0}, t.equipment.EquipmentName});
    for (const BowTemplateData& t : data_.catalogue.Bows())
        cases.push_back({{ItemType::Bow, t.equipment.ID, 0}, t.equipment.EquipmentName});
    for (const JewelTemplateData& t : data_.catalogue.Jewels())
        cases.push_back({{ItemType::Jewel, t.equipment.ID, 0}, t.equipment.EquipmentName});
    cases.push_back({{ItemType::Gold, 0, 1250}, "x1250"});
    cases.push_back({{ItemType::ManaPotion, 0, 3}, "x3"});
    // Two count cases are present in any event, so this needs at least nine catalogue items and
    // fails on an empty catalogue.
    ASSERT_GT(cases.size(), 10u);
    for (const auto& [reward, text] : cases) {
        SCOPED_TRACE(text);
        tile.SetItem(reward);
        EXPECT_EQ(label.text, text);
        const nk::UiRect slot = tile.background->UiBounds(), icon = tile.icon->UiBounds();
        const nk::Vec2 c = label.UiBounds().Center(), half = label.PrintedSize() * 0.5f;
        const bool item = reward.type == ItemType::Outfit || reward.type == ItemType::Bow || reward.type == ItemType::Jewel;
        // Half widths measured from the slot's centre. An item name may be 250 wide, which leaves
        // 10 between neighbours 260 apart; a count gets 102 on each side.
        const float room = item ? 125 : 110 - 8;
        EXPECT_GE(c.x - half.x, slot.Center().x - room);
        EXPECT_LE(c.x + half.x, slot.Center().x + room);
        // Y grows upwards, so min.y is the slot's bottom edge: the text stays 4 above it, and an
        // item's name may reach at most 2 into the picture.
        EXPECT_GE(c.y - half.y, slot.min.y + 4);
        if (item) {
            EXPECT_LE(c.y + half.y, icon.min.y + 2);
        }
    }
}

}  // namespace
}  // namespace nockout::testing
