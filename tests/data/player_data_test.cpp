/*
 * Checks the player's saved values through PlayerData and the key-value store beneath it:
 * defaults, rounding, caps, change events, and refused or damaged values. Setters write to the
 * store, and those for coins, energy and music also announce the change, so the event tests
 * subscribe first and compare what they receive. Tests of energy over time move a test clock with
 * Advance, which lets timestamps be compared exactly. A steady store_->writes shows that a refused
 * or repeated change was not saved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/format_error.h"
#include "data_fixture.h"

namespace nockout {
namespace {

using testing::DataTest;
using Profile = DataTest;

TEST_F(Profile, NewProfileReadsAsTheDefaults) {
    EXPECT_EQ(PlayerData::Energy(), 60);
    EXPECT_EQ(PlayerData::MaxEnergy(), 60);
    // -1 stands for no time recorded yet.
    EXPECT_EQ(PlayerData::LastTimeChangeEnergy(), -1);
    EXPECT_EQ(PlayerData::Coin(), 0);
    EXPECT_EQ(PlayerData::Sound(), 1);
    EXPECT_EQ(PlayerData::Music(), 1);
    EXPECT_EQ(PlayerData::Blood(), 2);
    EXPECT_EQ(PlayerData::UnlockedCampaign(), "0:0");
    EXPECT_EQ(PlayerData::DailyReward(), "2017:12:20:0");
    EXPECT_EQ(PlayerData::GetCampaignStar(0, 0), 0);
    // A level not yet unlocked reads as -1, which keeps it apart from an unlocked one with no
    // stars, which reads as 0.
    EXPECT_EQ(PlayerData::GetCampaignStar(0, 1), -1);
    EXPECT_TRUE(PlayerData::IsCampaignUnlocked(0, 0));
    EXPECT_FALSE(PlayerData::IsCampaignUnlocked(0, 1));
    const DailyRewardRecord r = PlayerData::GetDailyRewardRecord();
    EXPECT_EQ(r.date, (nk::LocalDate{2017, 12, 20}));
    EXPECT_EQ(r.nextIndex, 0);
    // The getters return their defaults without storing them.
    EXPECT_EQ(store_->writes, 0);
}

TEST_F(Profile, CountsAreKeptAsFloats) {
    struct Case {
        int64_t written, read;
    };
    // A float holds whole numbers exactly up to 2^24 = 16,777,216. Just above that the gaps are 2
    // wide and a tie goes to the even neighbour: 16,777,217 falls to 16,777,216 and 16,777,219
    // rises to 16,777,220. Near 9,000,000,000 the gap is 1024.
    const Case cases[] = {{0, 0}, {1, 1}, {-250, -250}, {16'777'216, 16'777'216}, {16'777'217, 16'777'216},
                          {16'777'219, 16'777'220}, {123'456'789, 123'456'792}, {9'000'000'000, 8'999'999'488}};
    for (const auto& c : cases) {
        PlayerData::SetCoin(c.written);
        EXPECT_EQ(PlayerData::Coin(), c.read) << c.written;
        PlayerData::SetPlayerTotalKills(c.written);
        EXPECT_EQ(PlayerData::PlayerTotalKills(), c.read) << c.written;
    }
    // The stored kind stays a float, so stores written before keep reading.
    EXPECT_EQ(nk::store().GetFloat("Coin", -1.0f), 9e9f);
    EXPECT_EQ(nk::store().GetInt("Coin", -1), -1);
    // A truncating read: a float count written elsewhere as 2.9 reads as 2.
    nk::store().SetFloat("Diamond", 2.9f);
    EXPECT_EQ(PlayerData::Diamond(), 2);
}

TEST_F(Profile, CoinEventCarriesTheValueGivenNotTheFloatReadBack) {
    std::vector<std::pair<int64_t, int64_t>> seen;
    PlayerData::OnCoinChange.Subscribe([&](int64_t total, int64_t change) { seen.emplace_back(total, change); });
    PlayerData::SetCoin(500);
    PlayerData::SetCoin(16'777'217);
    PlayerData::SetCoin(100);
    // The change is taken from the old total as the store returns it. The second event reports
    // 16,777,217 but 16,777,216 was kept, so the third change starts from there.
    const std::vector<std::pair<int64_t, int64_t>> expected = {
        {500, 500}, {16'777'217, 16'777'217 - 500}, {100, 100 - 16'777'216}};
    EXPECT_EQ(seen, expected);
}

TEST_F(Profile, EnergySetterCapsStampsAndAnnounces) {
    std::vector<std::pair<int32_t, int32_t>> seen;
    PlayerData::OnEnergyChange.Subscribe([&](int32_t e, int32_t d) { seen.emplace_back(e, d); });
    PlayerData::SetEnergy(50);
    EXPECT_EQ(PlayerData::LastTimeChangeEnergy(), NowSeconds());
    Advance(10);
    // 70 is cut to the cap of 60 before the change is worked out, so the event says +10 and not
    // +20.
    PlayerData::SetEnergy(70);
    EXPECT_EQ(PlayerData::Energy(), 60);
    EXPECT_EQ(PlayerData::LastTimeChangeEnergy(), NowSeconds());
    PlayerData::SetEnergy(-5);  // no lower bound
    EXPECT_EQ(PlayerData::Energy(), -5);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{50, -10}, {60, 10}, {-5, -65}};
    EXPECT_EQ(seen, expected);
}

// A lowered cap (a remote value) never takes away energy the player holds.
TEST_F(Profile, LoweringTheCapKeepsTheEnergyHeld) {
    PlayerData::SetEnergy(55);
    int events = 0;
    PlayerData::OnEnergyChange.Subscribe([&](int32_t, int32_t) { ++events; });
    EXPECT_TRUE(PlayerData::SetMaxEnergy(40));
    EXPECT_EQ(PlayerData::MaxEnergy(), 40);
    EXPECT_EQ(PlayerData::Energy(), 55);
    EXPECT_EQ(events, 0);
    const int writes = store_->writes;
    // Setting the same cap again succeeds but writes nothing.
    EXPECT_TRUE(PlayerData::SetMaxEnergy(40));
    EXPECT_EQ(store_->writes, writes);
    // The limit on a raise is the larger of the cap and the energy held: 61 against a cap of 40
    // and 55 held gives 55. Once energy is down to 30, the cap is the larger again, so 60 becomes
    // 40.
    PlayerData::SetEnergy(PlayerData::Energy() + 6);  // a raise above the cap keeps what is held
    EXPECT_EQ(PlayerData::Energy(), 55);
    PlayerData::SetEnergy(PlayerData::Energy() - 3);  // spending works as ever
    EXPECT_EQ(PlayerData::Energy(), 52);
    PlayerData::SetEnergy(30);
    PlayerData::SetEnergy(PlayerData::Energy() + 30);  // below the cap a raise stops at it again
    EXPECT_EQ(PlayerData::Energy(), 40);
    EXPECT_TRUE(PlayerData::SetMaxEnergy(80));  // raising it leaves energy alone
    EXPECT_EQ(PlayerData::Energy(), 40);
}

TEST_F(Profile, ACapOutOfRangeIsRefusedAndAStoredOneReadsAsTheDefault) {
    PlayerData::SetEnergy(50);
    const int writes = store_->writes;
    // The accepted range is 1 to kMaxEnergyLimit, both ends included.
    for (int32_t bad : {0, -5, PlayerData::kMaxEnergyLimit + 1, INT32_MAX, INT32_MIN}) {
        EXPECT_FALSE(PlayerData::SetMaxEnergy(bad)) << bad;
        EXPECT_EQ(PlayerData::MaxEnergy(), 60) << bad;
    }
    EXPECT_EQ(store_->writes, writes);
    EXPECT_EQ(PlayerData::Energy(), 50);
    for (int32_t good : {1, PlayerData::kMaxEnergyLimit}) {
        EXPECT_TRUE(PlayerData::SetMaxEnergy(good)) << good;
        EXPECT_EQ(PlayerData::MaxEnergy(), good);
    }
    // What an older build stored from a hostile remote value.
    for (int32_t stored : {-5, 0, 2147483647}) {
        // Goes past the setter, so the getter has to check the range itself.
        nk::store().SetInt("MaxEnergy", stored);
        EXPECT_EQ(PlayerData::MaxEnergy(), 60) << stored;
    }
}

TEST_F(Profile, EnergyCatchUpAtStart) {
    struct Case {
        const char* name;
        int32_t energy;
        int64_t elapsed;
        int32_t expected;
    };
    // One energy comes back per minute, and the minutes are rounded to the nearest whole number
    // with halves going to the even one: 1.5 gives 2, 2.5 gives 2 and 3.5 gives 4. A negative span
    // counts as nothing.
    const Case cases[] = {
        {"29 s give nothing", 10, 29, 10},   {"31 s give one", 10, 31, 11},
        {"1.5 min rounds to 2", 10, 90, 12}, {"2.5 min rounds to 2", 10, 150, 12},
        {"3.5 min rounds to 4", 10, 210, 14}, {"a day fills to the cap", 10, 86'400, 60},
        {"clock set back", 10, -300, 10},    {"far back takes nothing", 2, -600, 2},
        {"a day back takes nothing", 10, -86'400, 10},
        {"years ahead stays capped", 0, 400LL * 365 * 86'400, 60},
        // What an older build left after a clock moved back: regeneration starts again from zero.
        {"below zero regains from zero", -1380, 120, 2},
        {"below zero with the clock back", -25'943, -600, 0},
    };
    for (const auto& c : cases) {
        nk::LocalClock::SetNowForTesting(now_);
        // SetEnergy stamps the current time, so it must run before Advance for c.elapsed to be the
        // span measured.
        PlayerData::SetEnergy(c.energy);
        Advance(c.elapsed);
        PlayerData::CheckRestoreEnergyOffline();
        EXPECT_EQ(PlayerData::Energy(), c.expected) << c.name;
        // The clock restarts at the current second, dropping the part of a minute.
        EXPECT_EQ(PlayerData::LastTimeChangeEnergy(), NowSeconds()) << c.name;
    }
}

TEST_F(Profile, FirstStartOnlyRecordsTheTime) {
    PlayerData::CheckRestoreEnergyOffline();
    EXPECT_EQ(PlayerData::Energy(), 60);
    // With no earlier time there is no span to pay out, so energy is not written and its 60 is
    // still the default.
    EXPECT_FALSE(nk::store().HasKey("Energy"));
    EXPECT_EQ(PlayerData::LastTimeChangeEnergy(), NowSeconds());
    EXPECT_EQ(nk::store().GetString("LastTimeChangeEnergy"), std::to_string(NowSeconds()));
}

TEST_F(Profile, CampaignProgressStarsNeverFall) {
    struct Step {
        int world, level, star;
        const char* after;
    };
    // A place is stored as world * 100 + level, so 2/7 becomes 207. The first update only enters
    // the level with 0 stars, whatever star is given; later ones raise the number but never lower
    // it.
    const Step steps[] = {
        {0, 1, 3, "0:0-1:0"},          // a new level enters with no stars
        {0, 1, 3, "0:0-1:3"},
        {0, 1, 2, "0:0-1:3"},
        {0, 0, 2, "0:2-1:3"},
        {2, 7, 1, "0:2-1:3-207:0"},
        {2, 7, 0, "0:2-1:3-207:0"},
    };
    for (const auto& s : steps) {
        PlayerData::UpdateCampaignProgress(s.world, s.level, s.star);
        EXPECT_EQ(PlayerData::UnlockedCampaign(), s.after) << s.world << "/" << s.level << "/" << s.star;
    }
    EXPECT_EQ(PlayerData::GetCampaignUnlocked(), (std::vector<int32_t>{0, 1, 207}));
    EXPECT_EQ(PlayerData::GetCampaignStar(2, 7), 0);
    EXPECT_TRUE(PlayerData::IsCampaignUnlocked(2, 7));
    EXPECT_FALSE(PlayerData::IsCampaignUnlocked(7, 2));
}

TEST_F(Profile, CampaignProgressRefusesPlacesOutsideTheCampaign) {
    PlayerData::UpdateCampaignProgress(0, 1, 0);
    const int writes = store_->writes;
    // A level must be 0 to 99: 0/100 would have the id 100, the same as 1/0. 21474836/48 gives
    // 2147483648, one more than a 32-bit id can hold.
    const int32_t cases[][2] = {{-1, 0}, {0, -1}, {0, 100}, {INT32_MIN, 0}, {INT32_MAX, 0}, {21474836, 48}};
    for (const auto& c : cases) {
        PlayerData::UpdateCampaignProgress(c[0], c[1], 3);
        EXPECT_EQ(PlayerData::UnlockedCampaign(), "0:0-1:0") << c[0] << "/" << c[1];
        EXPECT_EQ(PlayerData::GetCampaignStar(c[0], c[1]), -1) << c[0] << "/" << c[1];
    }
    EXPECT_EQ(store_->writes, writes);
    // The last place that still fits in a 32-bit id is a level like any other.
    PlayerData::UpdateCampaignProgress(21474836, 47, 0);
    EXPECT_EQ(PlayerData::UnlockedCampaign(), "0:0-1:0-2147483647:0");
    EXPECT_EQ(PlayerData::GetCampaignUnlocked().size(), 3u);
}

TEST_F(Profile, ChangeEventsSaturateOnExtremeValues) {
    std::vector<std::pair<int32_t, int32_t>> energy;
    PlayerData::OnEnergyChange += [&](int32_t v, int32_t d) { energy.emplace_back(v, d); };
    // INT32_MIN - 60 and 60 - INT32_MIN both lie outside 32 bits, so the change stops at the
    // nearest limit; plain subtraction would overflow, which is undefined behaviour for signed
    // integers.
    PlayerData::SetEnergy(INT32_MIN);        // from 60
    PlayerData::SetEnergy(INT32_MAX);        // capped at 60, from INT32_MIN
    ASSERT_EQ(energy.size(), 2u);
    EXPECT_EQ(energy[0], std::make_pair(INT32_MIN, INT32_MIN));
    EXPECT_EQ(energy[1], std::make_pair(60, INT32_MAX));

    std::vector<int64_t> coinChanges;
    PlayerData::OnCoinChange += [&](int64_t, int64_t d) { coinChanges.push_back(d); };
    PlayerData::SetCoin(INT64_MAX);
    // The drop from the top of the range to the bottom is about twice what 64 bits can hold, so
    // the change stops at INT64_MIN.
    PlayerData::SetCoin(INT64_MIN);
    ASSERT_EQ(coinChanges.size(), 2u);
    EXPECT_EQ(coinChanges[0], INT64_MAX);
    EXPECT_EQ(coinChanges[1], INT64_MIN);
}

TEST_F(Profile, GiftCounterStopsAtTwo) {
    PlayerData::AddWinCount();
    EXPECT_FALSE(PlayerData::IsRewardedHere());
    PlayerData::AddWinCount();
    // A third win leaves the counter at 2.
    PlayerData::AddWinCount();
    EXPECT_EQ(PlayerData::WinCount(), 2);
    EXPECT_TRUE(PlayerData::IsRewardedHere());
    PlayerData::ResetWinCount();
    EXPECT_EQ(PlayerData::WinCount(), 0);
}

TEST_F(Profile, MusicSetterAnnouncesOnOrOff) {
    std::vector<bool> seen;
    PlayerData::OnMusicChange.Subscribe([&](bool on) { seen.push_back(on); });
    PlayerData::SetMusic(0);
    PlayerData::SetMusic(1);
    // Only 1 counts as on, so 2 is announced as off.
    PlayerData::SetMusic(2);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(Profile, ResetNeedsTheDevelopmentShortcuts) {
    InventorySystem::Load();
    PlayerData::SetCoin(900);
    EXPECT_FALSE(PlayerData::Reset());
    EXPECT_EQ(PlayerData::Coin(), 900);
    EXPECT_EQ(InventorySystem::GetInventorySize(), 3);

    PlayerData::DevelopmentShortcuts = true;
    EXPECT_TRUE(PlayerData::Reset());
    EXPECT_EQ(PlayerData::Coin(), 0);
    EXPECT_FALSE(nk::store().HasKey(InventorySystem::kStoreKey));
    // Reset empties the list in memory as well as removing its key, and does not build a new one;
    // until Load runs there is no default loadout.
    EXPECT_EQ(InventorySystem::GetInventorySize(), 0);
    InventorySystem::Load();  // the next start makes the default loadout again
    EXPECT_EQ(InventorySystem::SavedText(), "3-0:0:0:0-1:1:0:0-2:2:0:0");
}

// Every text the game keeps in the store: a damaged one is reported naming its key, and the
// operations that would write it leave it as it was.
TEST_F(Profile, DamagedStoredTextsAreReportedAndKept) {
    struct Case {
        const char* key;
        const char* text;
        std::function<void()> operation;
    };
    // Includes a trailing dash, a negative star count, a daily reward without its index, and 30
    // February, which has the right form but is no date. Plain reads must report the damage too,
    // not just the operations that write.
    const std::vector<Case> cases = {
        {"UnlockedCampaign", "0:0-1:x", [] { PlayerData::UpdateCampaignProgress(0, 2, 0); }},
        {"UnlockedCampaign", "0:0-", [] { (void)PlayerData::GetCampaignStar(0, 0); }},
        {"UnlockedCampaign", "", [] { (void)PlayerData::IsCampaignUnlocked(0, 0); }},
        {"UnlockedCampaign", "0:-1", [] { PlayerData::UpdateCampaignProgress(0, 0, 3); }},
        {"LastTimeChangeEnergy", "12ab", [] { PlayerData::CheckRestoreEnergyOffline(); }},
        {"LastTimeChangeEnergy", "", [] { PlayerData::CheckRestoreEnergyOffline(); }},
        {"DailyReward", "2017:12:20", [] { (void)PlayerData::GetDailyRewardRecord(); }},
        {"DailyReward", "2017:02:30:1", [] { (void)PlayerData::GetDailyRewardRecord(); }},
        {"TodayTryData", "2019:10:8:0:0:0", [] { GameData().CheckAndSetupNewTodayTry(); }},
        {"TodayTryData", "2019:10:8:0:0:0:x", [] { GameData::ModifyTryDate(1, 1); }},
    };
    for (const auto& c : cases) {
        nk::store().SetString(c.key, c.text);
        const int writes = store_->writes;
        try {
            c.operation();
            ADD_FAILURE() << c.key << " \"" << c.text << "\" was accepted";
        } catch (const StoredDataError& e) {
            // Texts from earlier cases stay damaged in the store, so the key also shows that the
            // operation failed on its own text.
            EXPECT_EQ(e.key(), c.key);
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
        EXPECT_EQ(store_->writes, writes) << c.key << " \"" << c.text << "\"";
        EXPECT_EQ(nk::store().GetString(c.key, "gone"), c.text);
    }
}

TEST_F(Profile, TextKeyStoredAsNumberIsReportedNotDefaulted) {
    nk::store().SetInt("UnlockedCampaign", 5);
    // Falling back to the default here would let the update write a new text over the stored 5.
    EXPECT_THROW(PlayerData::UpdateCampaignProgress(0, 1, 0), StoredDataError);
    EXPECT_EQ(nk::store().GetInt("UnlockedCampaign", -1), 5);
}

}  // namespace
}  // namespace nockout
