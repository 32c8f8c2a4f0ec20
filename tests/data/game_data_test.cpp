/*
 * Checks the path of the authored content from JSON text to a running match. The first tests parse
 * campaign and item text in memory, and the ContentFiles tests then break real files on disk and
 * read the resulting message. Later fixtures build small catalogues and tables to pin the random
 * pickers, the level lookups and the hooks through which the game data loads scenes and plays
 * sounds. The last tests use the real content with the store and the frozen clock for the daily
 * offer and start-up. Tests that go through the hooks need the data bound to a world first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "data/format_error.h"
#include "data/game_utils.h"
#include "data_fixture.h"
#include "platform/content_files.h"

namespace nockout {
namespace {

using testing::DataTest;

// The level of the campaign table's own example, in a one-world table.
constexpr const char* kExampleTable = R"([
  {"id": 4, "ten": "Example", "gia": 250, "levels": [
    {"do_kho": "2-4", "bat_dau": 3, "boss": "1-5-7-2",
     "nhiem_vu": [{"noi_dung": "0-10", "phan_thuong": "0-500"}]},
    {"do_kho": "3-3", "bat_dau": 1, "boss": "0-3-4-1",
     "nhiem_vu": [{"noi_dung": "0-4", "phan_thuong": "0-120"}, {"noi_dung": "3-90", "phan_thuong": "1-2"}]}
  ]}
])";

TEST(CampaignTable, ReadsTheFieldsAsDocumented) {
    const auto worlds = ParseCampaignTable(kExampleTable, "campaign.json");
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0].id, 4);
    EXPECT_EQ(worlds[0].name, "Example");
    EXPECT_EQ(worlds[0].price, 250);
    ASSERT_EQ(worlds[0].LevelCount(), 2);
    // For this level "2-4" is the lowest and highest difficulty, and "1-5-7-2" is the boss flag,
    // bow, outfit and jewel. In the goal, "0-10" is the kind and its amount, and "0-500" is the
    // reward type and its amount.
    const Level& l = worlds[0].levelList[0];
    EXPECT_EQ(l.minDifficulty, 2);
    EXPECT_EQ(l.maxDifficulty, 4);
    EXPECT_EQ(l.startEnemies, 3);
    EXPECT_TRUE(l.hasBoss);
    EXPECT_EQ(l.bossBow, 5);
    EXPECT_EQ(l.bossOutfit, 7);
    EXPECT_EQ(l.bossJewel, 2);
    ASSERT_EQ(l.missionList.size(), 1u);
    EXPECT_EQ(l.missionList[0].cType, Campaign_Mission_Type::Kill);
    EXPECT_EQ(l.missionList[0].mAmount, 10);
    EXPECT_EQ(l.missionList[0].rType, 0);
    EXPECT_EQ(l.missionList[0].rAmount, 500);
    EXPECT_EQ(l.missionList[0].Description(), "Kill 10 enemies");

    // A boss flag of 0 keeps the ids.
    const Level& m = worlds[0].levelList[1];
    EXPECT_FALSE(m.hasBoss);
    EXPECT_EQ(m.bossBow, 3);
    EXPECT_EQ(m.bossOutfit, 4);
    EXPECT_EQ(m.bossJewel, 1);
    EXPECT_EQ(m.missionList[1].cType, Campaign_Mission_Type::Time);
    EXPECT_EQ(m.missionList[1].rType, 1);
}

TEST(CampaignTable, BotDifficultyIsDrawnFromTheHalfOpenRange) {
    const auto worlds = ParseCampaignTable(kExampleTable, "campaign.json");
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // The upper end is left out, so "2-4" yields 2 or 3. For "3-3" that leaves no values, and
        // the draw must then give the lower end, 3.
        seen.insert(worlds[0].levelList[0].botDifficulty());
        EXPECT_EQ(worlds[0].levelList[1].botDifficulty(), 3);
    }
    // With even odds, 200 draws missing one of the two values is practically impossible, so set
    // equality proves that both occur and that 4 does not.
    EXPECT_EQ(seen, (std::set<int>{2, 3}));
}

TEST(CampaignMission, DescriptionsAndCompletion) {
    struct Case {
        int type, amount;
        const char* text;
        // One progress value that completes the goal and one that does not. Kinds 2 and 3 are
        // upper limits, where a larger value fails; the others are met by reaching the amount. For
        // kind 2 the limit itself passes: 20 arrows complete the goal and 21 do not.
        int met, missed;
    };
    const Case cases[] = {
        {0, 10, "Kill 10 enemies", 10, 9},
        {1, 3, "Headshot 3 enemies", 4, 2},
        {2, 20, "Shoot less than 20 arrows", 20, 21},
        {3, 60, "Completed level in 60 seconds", 59, 61},
        {4, 2, "Make 2-emeies killstreak", 2, 1},
        {5, 4, "Use skills 4 times", 4, 3},
        {6, 1, "Use skills to kill 1 enemies", 1, 0},
    };
    for (const auto& c : cases) {
        const CampaignMission m{static_cast<Campaign_Mission_Type>(c.type), c.amount, 0, 0};
        EXPECT_EQ(m.Description(), c.text);
        EXPECT_TRUE(m.IsMissionCompleted(c.met)) << c.text;
        EXPECT_FALSE(m.IsMissionCompleted(c.missed)) << c.text;
    }
    // A kind past the last one gives an empty text and does not throw.
    EXPECT_EQ((CampaignMission{static_cast<Campaign_Mission_Type>(7), 1, 0, 0}.Description()), "");
}

TEST(CampaignTable, BrokenTablesNameTheFileAndField) {
    const std::string level = R"({"do_kho": "2-4", "bat_dau": 3, "boss": "0-0-0-0", "nhiem_vu": [{"noi_dung": "0-5", "phan_thuong": "0-100"}]})";
    // Builds worlds 0 and 1 with one good level each, and world 2 with seven good levels followed
    // by the broken one. The bad level thus sits at world 2, level 7, counted from 0, and a
    // message that mixed up the indexes or always said 0 would not match.
    auto table = [&](const std::string& broken_level) {
        std::string levels;
        for (int i = 0; i < 7; ++i) levels += level + ",";
        return R"([{"id": 0, "ten": "A", "gia": 0, "levels": [)" + level + "]}," + R"({"id": 1, "ten": "B", "gia": 0, "levels": [)" +
               level + "]}," + R"({"id": 2, "ten": "C", "gia": 0, "levels": [)" + levels + broken_level + "]}]";
    };
    struct Case {
        std::string text, message;
    };
    // The last three entries bypass the helper because their fault lies outside a level: a world
    // without a name, a top level that is an object, and text that breaks off.
    const Case cases[] = {
        {table(R"({"do_kho": "2", "bat_dau": 3, "boss": "0-0-0-0", "nhiem_vu": [{"noi_dung": "0-5", "phan_thuong": "0-1"}]})"),
         "campaign.json: world 2, level 7: \"do_kho\" is not two integers"},
        {table(R"({"do_kho": "2-x", "bat_dau": 3, "boss": "0-0-0-0", "nhiem_vu": [{"noi_dung": "0-5", "phan_thuong": "0-1"}]})"),
         "campaign.json: world 2, level 7: \"do_kho\" is not two integers"},
        {table(R"({"do_kho": "2-4", "boss": "0-0-0-0", "nhiem_vu": [{"noi_dung": "0-5", "phan_thuong": "0-1"}]})"),
         "campaign.json: world 2, level 7: \"bat_dau\" is missing"},
        {table(R"({"do_kho": "2-4", "bat_dau": "3", "boss": "0-0-0-0", "nhiem_vu": [{"noi_dung": "0-5", "phan_thuong": "0-1"}]})"),
         "campaign.json: world 2, level 7: \"bat_dau\" is not a 32-bit integer"},
        {table(R"({"do_kho": "2-4", "bat_dau": 3, "boss": "1-2-3", "nhiem_vu": [{"noi_dung": "0-5", "phan_thuong": "0-1"}]})"),
         "campaign.json: world 2, level 7: \"boss\" is not four integers"},
        {table(R"({"do_kho": "2-4", "bat_dau": 3, "boss": "0-0-0-0", "nhiem_vu": [{"noi_dung": "9-5", "phan_thuong": "0-1"}]})"),
         "campaign.json: world 2, level 7, goal 0: \"noi_dung\" names goal kind 9"},
        {table(R"({"do_kho": "2-4", "bat_dau": 3, "boss": "0-0-0-0", "nhiem_vu": [{"noi_dung": "0-5"}]})"),
         "campaign.json: world 2, level 7, goal 0: \"phan_thuong\" is missing"},
        {table(R"({"do_kho": "2-4", "bat_dau": 3, "boss": "0-0-0-0", "nhiem_vu": []})"),
         "campaign.json: world 2, level 7: \"nhiem_vu\" is empty"},
        {R"([{"id": 0, "gia": 0, "levels": []}])", "campaign.json: world 0: \"ten\" is missing"},
        {R"({"id": 0})", "campaign.json: the top level is not an array"},
        {R"([{"id": 0, "ten": "A", "gia": 0, "levels": [)", "campaign.json: is not valid JSON"},
    };
    for (const auto& c : cases) {
        try {
            (void)ParseCampaignTable(c.text, "campaign.json");
            // Reached when the parser did not throw. An exception of another type is not caught
            // below and fails the test through the framework.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const nk::ContentError& e) {
            // Searches for the expected part, so the parser may put more detail around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ContentNumbers, TooLargeForTheirFieldAreReportedWithFileAndField) {
    const std::string level = R"({"do_kho": "2-4", "bat_dau": BAT, "boss": "0-0-0-0", "nhiem_vu": [{"noi_dung": "0-5", "phan_thuong": "0-100"}]})";
    // The numbers come in as text and are pasted into the JSON, because values such as 1e400 do
    // not fit the C++ types a caller could otherwise pass. BAT is swapped for the second one.
    auto campaign = [&](const std::string& gia, const std::string& bat) {
        std::string l = level;
        l.replace(l.find("BAT"), 3, bat);
        return R"([{"id": 0, "ten": "A", "gia": )" + gia + R"(, "levels": [)" + l + "]}]";
    };
    auto items = [](const std::string& id, const std::string& multiple, const std::string& velocity) {
        return R"({"outfits": [{"id": )" + id + R"(, "name": "A", "rank": 1, "baseDamage": 1, "baseHealth": 1, "baseMana": 0, "basePrice": 1, "levelMultiple": )" +
               multiple + R"(, "effects": [], "healthManaCost": 1, "shieldManaCost": 1, "arrowRainManaCost": 1, "flashManaCost": 1}],
                  "bows": [{"id": 0, "name": "B", "rank": 1, "baseDamage": 1, "baseHealth": 0, "baseMana": 0, "basePrice": 1, "effects": [], "numArrow": 1, "repeatArrow": 1, "aimRange": 5, "bowMaxVelocity": )" +
               velocity + R"(}], "jewels": [{"id": 0, "name": "J", "rank": 1, "baseDamage": 0, "baseHealth": 1, "baseMana": 0, "basePrice": 1, "effects": []}]})";
    };
    // Proves that both templates parse with ordinary numbers, so a failure below comes from the
    // one number that was changed.
    ASSERT_NO_THROW((void)ParseCampaignTable(campaign("0", "3"), "campaign.json"));
    ASSERT_NO_THROW((void)ItemCatalogue::Parse(items("0", "1.05", "30"), "items.json"));
    struct Case {
        // A callable and not a text, since the cases go to two different parsers.
        std::function<void()> parse;
        std::string message;
    };
    // Two kinds of overflow are covered. 1e400 is beyond a double and is reported by its JSON
    // path, such as [0].gia. The others are readable numbers too large for their field and are
    // reported by position: 2147483648 is one more than INT32_MAX, 18446744073709551615 is 2^64 -
    // 1, and 1e39 fits a double but not a float, whose largest value is about 3.4e38.
    const Case cases[] = {
        {[&] { (void)ParseCampaignTable(campaign("1e400", "3"), "campaign.json"); },
         "campaign.json: [0].gia: the number 1e400 is too large"},
        {[&] { (void)ParseCampaignTable(campaign("0", "-1e400"), "campaign.json"); },
         "campaign.json: [0].levels[0].bat_dau: the number -1e400 is too large"},
        {[&] { (void)ParseCampaignTable(campaign("0", "18446744073709551615"), "campaign.json"); },
         "campaign.json: world 0, level 0: \"bat_dau\" is 18446744073709551615, too large for a 32-bit integer"},
        {[&] { (void)ParseCampaignTable(campaign("2147483648", "3"), "campaign.json"); },
         "campaign.json: world 0: \"gia\" is 2147483648, too large for a 32-bit integer"},
        {[&] { (void)ItemCatalogue::Parse(items("18446744073709551615", "1.05", "30"), "items.json"); },
         "items.json: outfits[0] (id 18446744073709551615): \"id\" is 18446744073709551615, too large for a 32-bit integer"},
        {[&] { (void)ItemCatalogue::Parse(items("0", "1e400", "30"), "items.json"); },
         "items.json: outfits[0].levelMultiple: the number 1e400 is too large"},
        {[&] { (void)ItemCatalogue::Parse(items("0", "1.05", "1e39"), "items.json"); },
         "items.json: bows[0] (id 0): \"bowMaxVelocity\" is too large for a 32-bit number"},
    };
    for (const auto& c : cases) {
        try {
            c.parse();
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const nk::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

class ContentFiles : public DataTest {
protected:
    // A copy of the real content in the temporary folder, one file of which the test breaks.
    void CopyContent() {
        for (const char* f : {"items.json", "campaign.json", "tips.json"}) {
            // CopyContent runs again before each broken case to restore the good files, and
            // without this option the second copy would throw because the target exists.
            std::filesystem::copy_file(GameData::DefaultContentDir() / f, dir_ / f,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so the text is on disk before the loader opens it.
    void Write(const char* file, const std::string& text) { std::ofstream(dir_ / file, std::ios::binary) << text; }
    // Turns the outcome of a load into text: the message of a ContentError, or an empty string
    // when loading succeeds.
    std::string LoadError() {
        try {
            (void)GameData::LoadContent(dir_);
        } catch (const nk::ContentError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(ContentFiles, BrokenFilesStopLoadingWithOneMessage) {
    CopyContent();
    // The untouched copy must load, or the errors below would prove nothing about the change made.
    EXPECT_EQ(LoadError(), "");

    std::filesystem::remove(dir_ / "tips.json");
    EXPECT_EQ(LoadError(), (dir_ / "tips.json").string() + ": file is missing");

    // Puts the removed file back before the next fault is tried.
    CopyContent();
    Write("tips.json", R"(["only one"])");
    EXPECT_NE(LoadError().find("tips.json: holds fewer than two tips"), std::string::npos);

    struct Case {
        std::string items, message;
    };
    // The smallest valid lists have one item with id 0 each; the cases below swap or add one entry
    // to these.
    const std::string ok_outfit = R"({"id": 0, "name": "A", "rank": 1, "baseDamage": 1, "baseHealth": 1, "baseMana": 0, "basePrice": 1, "effects": [], "healthManaCost": 1, "shieldManaCost": 1, "arrowRainManaCost": 1, "flashManaCost": 1})";
    const std::string ok_bow = R"({"id": 0, "name": "B", "rank": 1, "baseDamage": 1, "baseHealth": 0, "baseMana": 0, "basePrice": 1, "effects": [], "numArrow": 1, "repeatArrow": 1, "aimRange": 5, "bowMaxVelocity": 30})";
    const std::string ok_jewel = R"({"id": 0, "name": "J", "rank": 1, "baseDamage": 0, "baseHealth": 1, "baseMana": 0, "basePrice": 1, "effects": []})";
    auto doc = [&](const std::string& outfits, const std::string& bows, const std::string& jewels) {
        return R"({"outfits": [)" + outfits + R"(], "bows": [)" + bows + R"(], "jewels": [)" + jewels + "]}";
    };
    // The last case holds a catalogue that is valid by itself but has only id 0 in each list. The
    // fault then shows up in the real campaign file, whose bosses are checked against the items,
    // so the message names campaign.json although items.json was replaced.
    const Case cases[] = {
        {doc(ok_outfit, ok_bow + "," + R"({"id": 7, "name": "C", "rank": 2, "baseDamage": 1, "baseHealth": 0, "baseMana": 0, "basePrice": 1, "effects": [], "numArrow": 1, "repeatArrow": 1, "aimRange": 5})", ok_jewel),
         "items.json: bows[1] (id 7): \"bowMaxVelocity\" is missing"},
        {doc(ok_outfit, ok_bow, R"({"id": 0, "name": "J", "rank": 1, "baseDamage": 0, "baseHealth": 1, "baseMana": 0, "basePrice": 1, "effects": [{"type": "Luck", "amount": 3}]})"),
         "items.json: jewels[0] (id 0), effects[0]: \"Luck\" is not an effect type"},
        {doc(ok_outfit, ok_bow, R"({"id": 1, "name": "J", "rank": 1, "baseDamage": 0, "baseHealth": 1, "baseMana": 0, "basePrice": 1, "effects": []})"),
         "items.json: jewels: has no item with id 0"},
        {doc(ok_outfit + "," + ok_outfit, ok_bow, ok_jewel), "items.json: outfits[1] (id 0): \"id\" is used twice"},
        {doc(ok_outfit, ok_bow, ok_jewel), "campaign.json: world 0, level 4: \"boss\" names"},
    };
    for (const auto& c : cases) {
        CopyContent();
        Write("items.json", c.items);
        // The second call runs when the check fails, to show the actual message; loading the same
        // files again gives the same error.
        EXPECT_NE(LoadError().find(c.message), std::string::npos) << LoadError();
    }
}

// A small catalogue built in code, to pin the pickers' filters.
class Pickers : public DataTest {
protected:
    void SetUp() override {
        // Must come first: it seeds the random generator that the draws below depend on.
        DataTest::SetUp();
        auto eq = [](int id, int rank, Effects effects = {}) {
            Equipment e;
            e.ID = id;
            e.Rank = rank;
            e.EquipmentName = "item " + std::to_string(id);
            e.eEffects = std::move(effects);
            return e;
        };
        // The reflecting effect is placed second so that a filter looking at the first entry alone
        // would be caught.
        const Effects reflect = {{Equipment_Effect_Type::Dodge, 2}, {Equipment_Effect_Type::Damage_Attacker, 100}};
        auto& bows = data_.catalogue.MutableBows();
        // Each id equals its index, so bows[4] below is the bow with id 4. By rank the ids are: 0
        // has 1, 1 has 0 and 5, 2 has 2 and 4, 3 has 3.
        bows = {{eq(0, 1)}, {eq(1, 0)}, {eq(2, 2)}, {eq(3, 3)}, {eq(4, 2)}, {eq(5, 1)}};
        bows[4].numArrow = 3;  // id 4: rank 2, several arrows
        bows[5].numArrow = 2;  // id 5: rank 1, several arrows
        auto& outfits = data_.catalogue.MutableOutfits();
        outfits = {{eq(0, 1)}, {eq(1, 2, reflect)}, {eq(2, 2)}, {eq(3, 0)}};
        auto& jewels = data_.catalogue.MutableJewels();
        jewels = {{eq(0, 1)}, {eq(1, 1, reflect)}, {eq(2, 3)}};
    }
    // Collects the distinct ids from 300 draws. The largest set expected below has four ids; with
    // even odds the chance of missing one of them in 300 draws is negligible.
    template <class F>
    std::set<int32_t> Draws(F f) {
        std::set<int32_t> seen;
        for (int i = 0; i < 300; ++i) seen.insert(f());
        return seen;
    }
    using Effects = std::vector<Equipment_Effect>;
    GameData data_;
};

TEST_F(Pickers, FiltersAreApplied) {
    struct Case {
        const char* name;
        std::function<int32_t(const GameData&)> pick;
        std::set<int32_t> ids;
    };
    // Rank 0 is left out of the "equal or lower" pickers and can be drawn by asking for that exact
    // rank, which is why bow 1 is absent from "bow <= 2" and "bow <= 0" finds nothing. A picker
    // with no candidates returns -1. The single-arrow flag drops bows 4 and 5, and the no-reflect
    // flag drops outfit 1 and jewel 1.
    const std::vector<Case> cases = {
        {"bow rank 2", [](const GameData& d) { return d.GetRandomBowIDByRank(2); }, {2, 4}},
        {"bow rank 0 only when asked", [](const GameData& d) { return d.GetRandomBowIDByRank(0); }, {1}},
        {"bow rank 4 has none", [](const GameData& d) { return d.GetRandomBowIDByRank(4); }, {-1}},
        {"bow <= 2", [](const GameData& d) { return d.GetRandomBowIDByRankEqualOrLower(2, false); }, {0, 2, 4, 5}},
        {"bow <= 2 single arrow", [](const GameData& d) { return d.GetRandomBowIDByRankEqualOrLower(2, true); }, {0, 2}},
        {"bow <= 0", [](const GameData& d) { return d.GetRandomBowIDByRankEqualOrLower(0, false); }, {-1}},
        {"outfit rank 2", [](const GameData& d) { return d.GetRandomStickmanIDByRank(2, false); }, {1, 2}},
        {"outfit <= 5", [](const GameData& d) { return d.GetRandomStickmanIDByRankEqualOrLower(5, true, false); }, {0, 1, 2}},
        {"outfit <= 5 no reflect", [](const GameData& d) { return d.GetRandomStickmanIDByRankEqualOrLower(5, true, true); }, {0, 2}},
        {"jewel <= 1 no reflect", [](const GameData& d) { return d.GetRandomJewelIDByRankEqualOrLower(1, true); }, {0}},
        {"jewel <= 3", [](const GameData& d) { return d.GetRandomJewelIDByRankEqualOrLower(3, false); }, {0, 1, 2}},
        {"jewel rank 3", [](const GameData& d) { return d.GetRandomJewelIDByRank(3); }, {2}},
    };
    for (const auto& c : cases) {
        // Comparing whole sets checks both directions: no filtered id slips in, and no allowed id
        // is left out.
        EXPECT_EQ(Draws([&] { return c.pick(data_); }), c.ids) << c.name;
    }
}

TEST_F(Pickers, TemplateLookups) {
    ASSERT_NE(data_.GetBowTemplate(4), nullptr);
    EXPECT_EQ(data_.GetBowTemplate(4)->numArrow, 3);
    // An unknown id gives a null pointer and no exception, so a caller holding an id that may not
    // exist has to check.
    EXPECT_EQ(data_.GetBowTemplate(99), nullptr);
    EXPECT_EQ(data_.GetStickmanTemplate(1, true), data_.GetStickmanTemplate(1, false));
    EXPECT_EQ(data_.GetJewelTemplate(-1), nullptr);
}

TEST(BaseStats, GrowEightPercentPerLevel) {
    GameData d;
    EXPECT_FLOAT_EQ(d.GetPlayerHealth(0), 100.0f);
    // 1.08^10 is about 2.15892, so health goes from 100 to 215.89 and mana from 50 to 107.95.
    // Level 0 gives the plain base, and no content has to be loaded.
    EXPECT_NEAR(d.GetPlayerHealth(10), 215.89f, 0.01f);
    EXPECT_FLOAT_EQ(d.GetPlayerMana(0), 50.0f);
    EXPECT_NEAR(d.GetPlayerMana(10), 107.95f, 0.01f);
}

class Tables : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        data_.LoadGameData(kExampleTable);
        // The copy keeps id 4, so both worlds carry the same id. The lookups below can tell them
        // apart by their position in the list.
        data_.worldList.push_back(data_.worldList[0]);
        // The base TearDown sets this back to null before data_ is destroyed.
        GameData::instance = &data_;
        data_.UseHooksOf(world_);
    }
    // Declared before data_, so it is destroyed after it and the hooks' world outlives the tables.
    nk::World world_;
    GameData data_;
};

TEST_F(Tables, LevelsAndNextWorld) {
    EXPECT_EQ(data_.GetWorldCount(), 2);
    // 101 splits into world 1, level 1. 102 is one past that world's last level and 300 names a
    // world that is not there; both give null.
    EXPECT_EQ(data_.GetLevel(101), &data_.worldList[1].levelList[1]);
    EXPECT_EQ(data_.GetLevel(102), nullptr);
    EXPECT_EQ(data_.GetLevel(300), nullptr);
    struct Case {
        int world, level;
        bool moved;
        int nextWorld, nextLevel;
    };
    // Each world has levels 0 and 1. From world 0, level 1 the next step is world 1, level 0; at
    // the very last level the call returns false and leaves both numbers as they were.
    const Case cases[] = {{0, 0, true, 0, 1}, {0, 1, true, 1, 0}, {1, 0, true, 1, 1}, {1, 1, false, 1, 1}};
    for (const auto& c : cases) {
        // Copies, because GetNextWorld changes its arguments.
        int w = c.world, l = c.level;
        EXPECT_EQ(GameUtils::GetNextWorld(w, l), c.moved);
        EXPECT_EQ(w, c.nextWorld);
        EXPECT_EQ(l, c.nextLevel);
    }
}

TEST_F(Tables, StartingMatchesSpendsEnergyOrOpensTheShop) {
    std::vector<std::string> scenes;
    std::function<void()> pending;
    HooksOf(world_).loadScene = [&](const std::string& s) { scenes.push_back(s); };
    // Keeps the callback and does not run it, so the test can look at the state between opening
    // the shop and buying.
    HooksOf(world_).openEnergyShop = [&](std::function<void()> onBought) { pending = std::move(onBought); };

    // A match in mode 0 or 1 costs 3 energy, so 2 is one too few: the shop opens, nothing is spent
    // and no scene loads yet.
    PlayerData::SetEnergy(2);
    data_.LoadGame(0, 1, 1);
    EXPECT_TRUE(scenes.empty());
    EXPECT_EQ(PlayerData::Energy(), 2);
    // Calling an empty std::function throws, so the test stops here if the shop was not opened.
    ASSERT_TRUE(pending);
    PlayerData::SetEnergy(10);  // bought
    pending();
    // The callback resumes the start that was held back: 10 - 3 = 7, and world 1, level 1 is
    // stored as 101.
    EXPECT_EQ(PlayerData::Energy(), 7);
    EXPECT_EQ(PlayerData::LastPlayedCampaign(), 101);

    // Exactly the price is enough and leaves 0.
    PlayerData::SetEnergy(3);
    data_.LoadGame(1, 0, 0);
    EXPECT_EQ(PlayerData::Energy(), 0);
    EXPECT_FALSE(data_.IsFreeTrial);
    // Mode 3 loads the same survival scene as mode 1 but as a free trial, so it starts with no
    // energy left. Mode 2 below is free as well.
    data_.LoadGame(3, 0, 0);
    EXPECT_TRUE(data_.IsFreeTrial);
    data_.LoadGame(2, 0, 0);
    EXPECT_EQ(PlayerData::Energy(), 0);
    data_.LoadMenu();
    EXPECT_TRUE(data_.fromGameplay);
    EXPECT_EQ(scenes, (std::vector<std::string>{"gameplay-campaign", "gameplay-survival", "gameplay-survival",
                                                "gameplay-2players", "menu"}));
}

TEST_F(Tables, TheTablesCallTheHooksOfTheirWorldAndNoneOnceItIsGone) {
    std::vector<std::string> here, there;
    HooksOf(world_).loadScene = [&](const std::string& s) { here.push_back(s); };
    {
        nk::World other;
        HooksOf(other).loadScene = [&](const std::string& s) { there.push_back(s); };
        // Rebinding replaces the earlier world, so its hook must stay silent from here on. The
        // inner block then ends this world's life while the tables still refer to it.
        data_.UseHooksOf(other);
        data_.LoadGame(2, 0, 0);
        EXPECT_TRUE(data_.CanLoadScenes());
    }
    EXPECT_EQ(there, std::vector<std::string>{"gameplay-2players"});
    EXPECT_TRUE(here.empty());
    // Its world gone, the tables load nothing and say so (and never reach into the dead world).
    (void)nk::take_log_lines();
    // Callers can ask this first. Loading anyway is harmless: it leaves a log line and calls no
    // hook.
    EXPECT_FALSE(data_.CanLoadScenes());
    data_.LoadMenu();
    EXPECT_EQ(there.size(), 1u);
    bool told = false;
    // Taking the lines empties the log, and it was emptied just before, so a match here comes from
    // the LoadMenu call above.
    for (const auto& line : nk::take_log_lines()) told |= line.find("no scene loader to load \"menu\"") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST_F(Tables, SoundsFollowTheSetting) {
    std::vector<std::pair<int, bool>> played;
    std::vector<float> volumes;
    HooksOf(world_).playSound = [&](int clip, bool click) { played.emplace_back(clip, click); };
    HooksOf(world_).setVolume = [&](float v) { volumes.push_back(v); };
    // The store is fresh and the setting has not been written, so this also shows that sound is on
    // by default.
    data_.PlayClickButtonSound();
    data_.PlayUISoundFx(4);
    PlayerData::SetSound(0);
    data_.PlayClickButtonSound();
    data_.PlayUISoundFx(7);
    data_.MuteAudioWhenPlayAds(true);
    data_.MuteAudioWhenPlayAds(false);
    // The click arrives as clip 0 with the click flag set, and other sounds carry their own number
    // without it. Nothing after SetSound(0) reaches the hook.
    EXPECT_EQ(played, (std::vector<std::pair<int, bool>>{{0, true}, {4, false}}));
    // The volume hook is called for adverts even with the sound setting at 0: 0 while one plays
    // and 0.5 afterwards.
    EXPECT_EQ(volumes, (std::vector<float>{0.0f, 0.5f}));
}

class TodayTryOffer : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        data_ = &Content();
    }
    const GameData* data_ = nullptr;
};

TEST_F(TodayTryOffer, IsDrawnOncePerDay) {
    // The value read when nothing is stored. Its date is earlier than the frozen clock, so the
    // check that follows counts it as out of date and draws a new offer.
    EXPECT_EQ(GameData::LastTryData(), "2019:10:8:0:0:0:0");
    data_->CheckAndSetupNewTodayTry();
    const TodayTry first = GameData::GetTodayTry();
    EXPECT_EQ(first.date, (nk::LocalDate{2026, 3, 14}));
    EXPECT_EQ(first.tryCount, 0);
    EXPECT_EQ(first.claim, 0);
    const int outfitRank = data_->GetStickmanTemplate(first.outfit, true)->equipment.Rank;
    const int bowRank = data_->GetBowTemplate(first.bow)->equipment.Rank;
    EXPECT_TRUE(outfitRank == 4 || outfitRank == 5);
    EXPECT_TRUE(bowRank == 4 || bowRank == 5);

    // Marks today's offer as used, so that a redraw, which would reset both numbers, cannot go
    // unnoticed.
    GameData::ModifyTryDate(2, 1);
    EXPECT_EQ(GameData::TryCount(), 2);
    EXPECT_EQ(GameData::TryClaim(), 1);
    const std::string kept = GameData::LastTryData();
    // 12:00 plus 11 hours. The date is what matters, not the hours passed, so the stored text must
    // stay the same to the letter.
    Advance(11 * 3600);  // 23:00 the same day
    data_->CheckAndSetupNewTodayTry();
    EXPECT_EQ(GameData::LastTryData(), kept);

    // One more hour gives exactly 00:00 on 15 March, the first instant at which a new offer is
    // due.
    Advance(3600);  // past midnight
    data_->CheckAndSetupNewTodayTry();
    EXPECT_EQ(GameData::TryDate(), (nk::LocalDate{2026, 3, 15}));
    EXPECT_EQ(GameData::TryCount(), 0);
    EXPECT_EQ(GameData::TryClaim(), 0);
}

TEST_F(TodayTryOffer, StartUpRunsTheStoredStepsInOrder) {
    // A copy, so that whatever StartUp changes does not reach the content shared with other tests.
    GameData data = Content();
    data.StartUp();
    // The text opens with the number of records, 3, followed by that many records of four fields
    // each, joined by dashes.
    EXPECT_EQ(InventorySystem::SavedText(), "3-0:0:0:0-1:1:0:0-2:2:0:0");
    EXPECT_EQ(PlayerData::LastTimeChangeEnergy(), NowSeconds());
    EXPECT_EQ(GameData::TryDate(), (nk::LocalDate{2026, 3, 14}));

    // A damaged record stops start-up before anything is written over it.
    nk::store().SetString(InventorySystem::kStoreKey, "3-0:0:0:0-1:1");
    // Read after the damaged text is set, because that call goes through the counting store too.
    // The text announces three records but holds one whole and one cut short.
    const int writes = store_->writes;
    EXPECT_THROW(data.StartUp(), StoredDataError);
    EXPECT_EQ(store_->writes, writes);
}

}  // namespace
}  // namespace nockout
