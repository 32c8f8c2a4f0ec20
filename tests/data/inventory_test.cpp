/*
 * Checks how the item list is loaded, changed, saved and crafted from. A test usually puts a text
 * in the store or in the old save file, calls Load, and then compares the list in memory with the
 * stored text. That text is the next unique id followed by one group per item, joined by dashes; a
 * group holds unique id, type, item id and level. The inventory is shared state, so Load has to
 * run before the operations being checked. Where a change must be refused, store_->writes shows
 * that nothing was saved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "data/format_error.h"
#include "data_fixture.h"

namespace nockout {
namespace {

using testing::DataTest;

// Reaches both places a saved list can come from, the old file and the store key. Binary mode in
// both directions keeps line endings as written, so the text read back can be compared byte for
// byte.
class Inventory : public DataTest {
protected:
    void WriteLegacy(const std::string& text) {
        std::ofstream(dir_ / "PlayerSave.txt", std::ios::binary) << text;
    }
    std::string ReadLegacy() {
        std::ifstream in(dir_ / "PlayerSave.txt", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string Stored() { return nk::store().GetString(InventorySystem::kStoreKey, "<none>"); }
};

TEST_F(Inventory, FirstStartMakesAndEquipsTheDefaultLoadout) {
    // A value other than 1 is set first, so the later check for 1 proves that Load equips the new
    // outfit.
    PlayerData::SetUsingOutfitUniqueID(9);
    InventorySystem::Load();
    EXPECT_FALSE(InventorySystem::fromPersistentPath);
    EXPECT_EQ(InventorySystem::dataPath, (dir_ / "PlayerSave.txt").string());
    EXPECT_EQ(InventorySystem::GetInventorySize(), 3);
    EXPECT_EQ(InventorySystem::NextUniqueID, 3);
    EXPECT_EQ(Stored(), "3-0:0:0:0-1:1:0:0-2:2:0:0");
    EXPECT_EQ(PlayerData::UsingBowUniqueID(), 0);
    EXPECT_EQ(PlayerData::UsingOutfitUniqueID(), 1);
    EXPECT_EQ(PlayerData::UsingJewelUniqueID(), 2);
    EXPECT_EQ(InventorySystem::GetInventoryItemByOrder(1), (InventoryItem{1, ItemType::Outfit, 0, 0}));
}

TEST_F(Inventory, LegacyFileIsReadOnceAndLeftUntouched) {
    const std::string legacy = "5-0:0:0:0-1:1:0:0-2:2:0:0-4:0:7:3";
    WriteLegacy(legacy);
    InventorySystem::Load();
    EXPECT_TRUE(InventorySystem::fromPersistentPath);
    EXPECT_EQ(InventorySystem::GetInventorySize(), 4);
    EXPECT_EQ(InventorySystem::GetInventoryItemByID(4), (InventoryItem{4, ItemType::Bow, 7, 3}));
    EXPECT_EQ(InventorySystem::NextUniqueID, 5);
    EXPECT_EQ(Stored(), legacy);
    EXPECT_EQ(ReadLegacy(), legacy);

    // From now on the store key wins over the file.
    ASSERT_TRUE(InventorySystem::AddItem(ItemType::Jewel, 3, 0));
    // AddItem has saved the longer list under the store key, so this load finds five items there
    // while the file still holds its four.
    InventorySystem::Load();
    EXPECT_FALSE(InventorySystem::fromPersistentPath);
    EXPECT_EQ(InventorySystem::GetInventorySize(), 5);
    EXPECT_EQ(ReadLegacy(), legacy);
}

TEST_F(Inventory, SavedTextsLoad) {
    struct Case {
        const char* text;
        std::vector<InventoryItem> items;
        int32_t next;
    };
    // The third text names id 7 before id 3, and the list keeps that order. In the last one the
    // next id 2 becomes 6 + 1 = 7.
    const Case cases[] = {
        {"3-0:0:0:0-1:1:0:0-2:2:0:0",
         {{0, ItemType::Bow, 0, 0}, {1, ItemType::Outfit, 0, 0}, {2, ItemType::Jewel, 0, 0}}, 3},
        // An unknown type code loads as a bow.
        {"8-0:9:4:2", {{0, ItemType::Bow, 4, 2}}, 8},
        {"12-7:2:19:40-3:1:5:0", {{7, ItemType::Jewel, 19, 40}, {3, ItemType::Outfit, 5, 0}}, 12},
        // A next id below an owned id is raised so that id is never handed out twice.
        {"2-0:0:0:0-6:1:1:1", {{0, ItemType::Bow, 0, 0}, {6, ItemType::Outfit, 1, 1}}, 7},
    };
    for (const auto& c : cases) {
        nk::store().SetString(InventorySystem::kStoreKey, c.text);
        InventorySystem::Load();
        EXPECT_EQ(InventorySystem::inventory, c.items) << c.text;
        EXPECT_EQ(InventorySystem::NextUniqueID, c.next) << c.text;
    }
}

TEST_F(Inventory, DamagedSavedTextIsReportedAndNeverOverwritten) {
    // In turn: a group with three fields, a next id that is no number, a doubled dash, a group
    // with five fields, a letter in a number, nothing before the first dash, and a level too large
    // for 32 bits.
    const char* damaged[] = {"3-0:0:0:0-1:1:0", "x-0:0:0:0", "3-0:0:0:0--1:1:0:0", "3-0:0:0:0-1:1:0:0:5",
                             "3-0:0:a:0", "-1", "3-0:0:0:99999999999"};
    for (const char* text : damaged) {
        nk::store().SetString(InventorySystem::kStoreKey, text);
        const int writes = store_->writes;
        try {
            InventorySystem::Load();
            ADD_FAILURE() << "loaded " << text;
        } catch (const StoredDataError& e) {
            EXPECT_EQ(e.key(), InventorySystem::kStoreKey);
        }
        EXPECT_TRUE(InventorySystem::IsBlocked());
        // Nothing that would change the list gets through, so the saved text stays as it was.
        EXPECT_FALSE(InventorySystem::AddItem(ItemType::Bow, 1, 0));
        InventorySystem::ModifyItem(0, 4);
        InventorySystem::RemoveItem(5);
        EXPECT_FALSE(InventorySystem::GetNewItemWithCraft({3, 4, 5}, 100, 2, ItemType::Bow));
        // Even a direct Save is held back while the inventory is blocked, as the unchanged write
        // count and text show.
        InventorySystem::Save();
        EXPECT_EQ(store_->writes, writes) << text;
        EXPECT_EQ(Stored(), text);
    }
}

TEST_F(Inventory, OnlyTheResetReleasesADamagedInventory) {
    nk::store().SetString(InventorySystem::kStoreKey, "3-0:0");
    EXPECT_THROW(InventorySystem::Load(), StoredDataError);
    // Deleting would also change the saved text, so it is refused while blocked and does not lift
    // the block.
    InventorySystem::DeleteInventory();
    EXPECT_TRUE(InventorySystem::IsBlocked());
    EXPECT_EQ(Stored(), "3-0:0");
    PlayerData::DevelopmentShortcuts = true;
    ASSERT_TRUE(PlayerData::Reset());
    EXPECT_FALSE(InventorySystem::IsBlocked());
    InventorySystem::Load();
    EXPECT_EQ(Stored(), "3-0:0:0:0-1:1:0:0-2:2:0:0");
}

TEST_F(Inventory, SavedTextStoredAsNumberIsReportedAndKept) {
    // A key that holds the wrong kind of value must not pass for a missing one, or Load would
    // write the default loadout over it.
    nk::store().SetInt(InventorySystem::kStoreKey, 7);
    EXPECT_THROW(InventorySystem::Load(), StoredDataError);
    EXPECT_TRUE(InventorySystem::IsBlocked());
    EXPECT_FALSE(InventorySystem::AddItem(ItemType::Bow, 1, 0));
    EXPECT_EQ(nk::store().GetInt(InventorySystem::kStoreKey, -1), 7);
}

TEST_F(Inventory, LegacyFileFromAnEditorStillLoads) {
    // The text starts with a UTF-8 byte order mark and ends with a Windows line break. The literal
    // is split after \xBF because a hex escape takes in every hex digit that follows, so the 4
    // would become part of it.
    WriteLegacy("\xEF\xBB\xBF" "4-0:0:0:0-1:1:0:0-2:2:0:0-3:2:5:1\r\n");
    InventorySystem::Load();
    EXPECT_EQ(InventorySystem::GetInventorySize(), 4);
    EXPECT_EQ(Stored(), "4-0:0:0:0-1:1:0:0-2:2:0:0-3:2:5:1");
}

TEST_F(Inventory, DamagedLegacyFileIsReportedAndNotCopied) {
    WriteLegacy("5-0:0:0:0-1:1:0");
    try {
        InventorySystem::Load();
        ADD_FAILURE();
    } catch (const StoredDataError& e) {
        EXPECT_NE(std::string(e.what()).find("PlayerSave.txt"), std::string::npos) << e.what();
    }
    // A key written here would win over the file at the next load, so the failed load leaves it
    // unset.
    EXPECT_FALSE(nk::store().HasKey(InventorySystem::kStoreKey));
    EXPECT_EQ(ReadLegacy(), "5-0:0:0:0-1:1:0");
}

TEST_F(Inventory, AddRefusalsChangeNothing) {
    InventorySystem::Load();
    const std::string before = Stored();
    const int writes = store_->writes;
    struct Case {
        ItemType type;
        int32_t id, level;
    };
    // Covers a negative level, a negative item id, and the types Gold and ManaPotion, which are
    // refused even with valid numbers.
    const Case refused[] = {{ItemType::Bow, 3, -1},      {ItemType::Bow, -1, 0},  {ItemType::Gold, 1, 0},
                            {ItemType::ManaPotion, 1, 0}, {ItemType::Jewel, -7, 0}, {ItemType::Outfit, 2, -4}};
    for (const auto& c : refused) EXPECT_FALSE(InventorySystem::AddItem(c.type, c.id, c.level));
    EXPECT_EQ(InventorySystem::NextUniqueID, 3);
    EXPECT_EQ(store_->writes, writes);
    EXPECT_EQ(Stored(), before);
}

TEST_F(Inventory, FullInventoryRefusesAndIdsAreNeverReused) {
    InventorySystem::Load();
    InventorySystem::MaxInventorySize = 6;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(InventorySystem::AddItem(ItemType::Jewel, i, 0));
    EXPECT_TRUE(InventorySystem::IsInventoryFull());
    EXPECT_FALSE(InventorySystem::AddItem(ItemType::Bow, 1, 0));
    InventorySystem::RemoveItem(5);
    const auto added = InventorySystem::AddItem(ItemType::Bow, 1, 0);
    ASSERT_TRUE(added);
    // Removing id 5 frees a place but not the id: the next id was already 6, so the new item gets
    // 6 and the text starts with 7.
    EXPECT_EQ(added->uniqueID, 6);
    EXPECT_EQ(Stored(), "7-0:0:0:0-1:1:0:0-2:2:0:0-3:2:0:0-4:2:1:0-6:0:1:0");
}

TEST_F(Inventory, UniqueIdsStopBeforePassingTheLargest32BitNumber) {
    nk::store().SetString(InventorySystem::kStoreKey, "2147483646-0:0:0:0-1:1:0:0-2:2:0:0");
    InventorySystem::Load();
    const auto last = InventorySystem::AddItem(ItemType::Bow, 3, 0);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->uniqueID, 2147483646);
    (void)nk::take_log_lines();
    const std::string saved = Stored();
    // The next id is now 2147483647. Handing it out would need 2147483648 as the one after, which
    // does not fit in 32 bits.
    EXPECT_FALSE(InventorySystem::AddItem(ItemType::Bow, 4, 0));
    EXPECT_EQ(Stored(), saved);
    EXPECT_EQ(InventorySystem::NextUniqueID, 2147483647);
    bool told = false;
    for (const auto& line : nk::take_log_lines()) told |= line.find("no unique item id is left") != std::string::npos;
    EXPECT_TRUE(told);

    // An owned item already at the largest id loads, and nothing more can be added after it.
    nk::store().SetString(InventorySystem::kStoreKey, "3-0:0:0:0-1:1:0:0-2:2:0:0-2147483647:0:5:1");
    InventorySystem::Load();
    EXPECT_EQ(InventorySystem::GetInventorySize(), 4);
    // One above the owned id would overflow, so the next id stays at the largest value. The add is
    // then refused, since it would give out an id already owned.
    EXPECT_EQ(InventorySystem::NextUniqueID, 2147483647);
    EXPECT_FALSE(InventorySystem::AddItem(ItemType::Jewel, 1, 0));
}

TEST_F(Inventory, ThousandItemsIsTheCap) {
    InventorySystem::Load();
    // Starting at 3 makes i the unique id each add hands out, so the last one is 999 and the list
    // holds 1000 items.
    for (int i = 3; i < 1000; ++i) ASSERT_TRUE(InventorySystem::AddItem(ItemType::Bow, i % 20, i % 7)) << i;
    EXPECT_FALSE(InventorySystem::AddItem(ItemType::Bow, 1, 0));
    InventorySystem::Load();
    EXPECT_EQ(InventorySystem::GetInventorySize(), 1000);
    EXPECT_EQ(InventorySystem::NextUniqueID, 1000);
}

TEST_F(Inventory, DefaultLoadoutCannotBeRemoved) {
    InventorySystem::Load();
    (void)nk::take_log_lines();
    InventorySystem::RemoveItem(1);
    EXPECT_TRUE(InventorySystem::GetInventoryItemByID(1));
    const auto lines = nk::take_log_lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("cannot remove default loadout") != std::string::npos;
    }));
}

TEST_F(Inventory, ModifyOfAnItemNotOwnedSavesNothing) {
    InventorySystem::Load();
    const int writes = store_->writes;
    InventorySystem::ModifyItem(42, 3);
    InventorySystem::RemoveItem(42);
    EXPECT_EQ(store_->writes, writes);
    InventorySystem::ModifyItem(2, 3);
    EXPECT_EQ(Stored(), "3-0:0:0:0-1:1:0:0-2:2:0:3");
    // Positions run from 0 to 2 with three items; one past the end and a negative one both give an
    // empty result.
    EXPECT_FALSE(InventorySystem::GetInventoryItemByOrder(3));
    EXPECT_FALSE(InventorySystem::GetInventoryItemByOrder(-1));
}

TEST(CraftingOdds, FollowTheRankTable) {
    struct Case {
        std::vector<int32_t> ranks;
        int32_t maxIn, maxOut;
        float chance;
    };
    // The expected chances equal the product of rank / max over the items, times the average of
    // rank / max. For {1, 2, 2} that is 0.5 * 1 * 1 * (5/3) / 2 = 0.41667; for {1, 1, 1} with max
    // 2 it is 0.125 * 0.5 = 0.0625. No items, or only zero ranks, give 0.
    const Case cases[] = {
        {{2, 2, 2}, 0, 2, 1.0f},       {{1, 2, 2}, 0, 2, 0.41667f}, {{3, 3, 2}, 0, 3, 0.59259f},
        {{1, 1, 1}, 2, 2, 0.0625f},    {{5, 1, 1}, 0, 5, 0.0186667f}, {{}, 3, 3, 0.0f},
        {{0, 0, 0}, 0, 0, 0.0f},
    };
    for (const auto& c : cases) {
        int32_t maxRank = c.maxIn;
        EXPECT_NEAR(InventorySystem::GetChanceToGetHigherItem(c.ranks, maxRank), c.chance, 1e-5f);
        EXPECT_EQ(maxRank, c.maxOut);
    }
}

// Adds the game content whose templates hold the ranks, then loads the default loadout, so each
// test starts with ids 0 to 2 taken and 3 as the next.
class Crafting : public Inventory {
protected:
    void SetUp() override {
        Inventory::SetUp();
        GameData::instance = &Content();
        InventorySystem::Load();
    }
};

TEST_F(Crafting, NewItemInheritsTheHighestLevelAndConsumesTheItems) {
    const auto a = InventorySystem::AddItem(ItemType::Bow, 1, 2);
    const auto b = InventorySystem::AddItem(ItemType::Bow, 2, 5);
    const auto c = InventorySystem::AddItem(ItemType::Bow, 3, 0);
    // With 100 as the chance the result has the rank asked for, here 2. The items carry levels 2,
    // 5 and 0, so the new one gets 5.
    const auto made = InventorySystem::GetNewItemWithCraft({a->uniqueID, b->uniqueID, c->uniqueID}, 100, 2, ItemType::Bow);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->level, 5);
    EXPECT_EQ(made->uniqueID, 6);
    EXPECT_EQ(Content().GetBowTemplate(made->itemID)->equipment.Rank, 2);
    EXPECT_EQ(InventorySystem::GetInventorySize(), 4);
    EXPECT_FALSE(InventorySystem::GetInventoryItemByID(a->uniqueID));
    EXPECT_EQ(Stored(), InventorySystem::SavedText());
}

TEST_F(Crafting, DefaultLoadoutItemsAreReadButKept) {
    // The default outfit gets the higher level, 9 against 1, so the result's level shows it was
    // counted even though it is not consumed.
    InventorySystem::ModifyItem(1, 9);
    const auto a = InventorySystem::AddItem(ItemType::Outfit, 2, 1);
    const auto made = InventorySystem::GetNewItemWithCraft({1, a->uniqueID}, 100, 3, ItemType::Outfit);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->level, 9);
    EXPECT_TRUE(InventorySystem::GetInventoryItemByID(1));
    EXPECT_FALSE(InventorySystem::GetInventoryItemByID(a->uniqueID));
}

TEST_F(Crafting, ChanceDecidesTheRank) {
    struct Case {
        float chance;
        int32_t next;
        int expectedHigher;  // of 400 crafts
        int tolerance;
    };
    // The counts fit a whole-number roll from 0 to 99 that must be below the chance. All 100
    // values are below 99.5, and only 0 is below 0.5, which gives 400 / 100 = 4. At 50 the
    // standard deviation is 10, so the tolerance is four of them.
    const Case cases[] = {{100, 3, 400, 0}, {0, 3, 0, 0}, {50, 4, 200, 40}, {99.5f, 2, 400, 0}, {0.5f, 5, 4, 4}};
    for (const auto& c : cases) {
        int higher = 0;
        for (int i = 0; i < 400; ++i) {
            const auto made = InventorySystem::GetNewItemWithCraft({}, c.chance, c.next, ItemType::Jewel);
            ASSERT_TRUE(made);
            const int rank = Content().GetJewelTemplate(made->itemID)->equipment.Rank;
            ASSERT_TRUE(rank == c.next || rank == c.next - 1) << rank;
            higher += rank == c.next;
            // Without this the 2000 crafts of all cases would run into the limit of 1000 items.
            InventorySystem::RemoveItem(made->uniqueID);
        }
        EXPECT_NEAR(higher, c.expectedHigher, c.tolerance) << c.chance;
    }
}

TEST_F(Crafting, NoItemOfTheRankConsumesNothing) {
    const auto a = InventorySystem::AddItem(ItemType::Bow, 16, 4);
    const std::string before = Stored();
    // No result can be made for rank 6 or for Gold, and that has to be known before the item is
    // taken, or the player would lose it for nothing.
    EXPECT_FALSE(InventorySystem::GetNewItemWithCraft({a->uniqueID}, 100, 6, ItemType::Bow));
    EXPECT_FALSE(InventorySystem::GetNewItemWithCraft({a->uniqueID}, 100, 3, ItemType::Gold));
    EXPECT_TRUE(InventorySystem::GetInventoryItemByID(a->uniqueID));
    EXPECT_EQ(Stored(), before);
}

TEST_F(Crafting, BestRanksLookAtTheTemplates) {
    EXPECT_EQ(InventorySystem::BestRankWeapon(), 1);
    EXPECT_EQ(InventorySystem::BestRankOutfit(), 1);
    ASSERT_TRUE(InventorySystem::AddItem(ItemType::Bow, 13, 0));     // rank 4
    ASSERT_TRUE(InventorySystem::AddItem(ItemType::Outfit, 9, 0));   // rank 3
    ASSERT_TRUE(InventorySystem::AddItem(ItemType::Jewel, 17, 0));   // a jewel counts for neither
    EXPECT_EQ(InventorySystem::BestRankWeapon(), Content().GetBowTemplate(13)->equipment.Rank);
    EXPECT_EQ(InventorySystem::BestRankOutfit(), Content().GetStickmanTemplate(9, true)->equipment.Rank);
    // Unlike RemoveItem, this also takes the default loadout, so no bow is left and the rank falls
    // to 0.
    InventorySystem::DeleteInventory();
    EXPECT_EQ(InventorySystem::BestRankWeapon(), 0);
}

}  // namespace
}  // namespace nockout
