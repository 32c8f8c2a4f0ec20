// Daily missions against a real store and a clock the test sets.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "data/data_fixture.h"
#include "data/format_error.h"
#include "progression/daily_mission.h"

namespace nockout {
namespace {

// Follows daily missions from the draw to the payout. Start draws three missions and stores the
// day, or reloads the stored set when the day has not changed; progress then goes to a mission by
// its kind, and a done mission can be claimed once for coins. State lives in the settings store,
// so a second controller stands for a restarted game. Tests that need known kinds skip Start and
// fill todayMissions themselves, with the slot number as first argument.
class DailyMissionTest : public testing::DataTest {};

TEST_F(DailyMissionTest, FirstStartDrawsThreeDifferentKindsAndSecondStartSameDayKeepsThem) {
    DailyMissionController c;
    c.Start();
    ASSERT_EQ(c.todayMissions.size(), 3u);
    EXPECT_EQ(nk::store().GetString("MissionDay", ""), "14:3:2026");
    // The fallback of -1 tells a flag written as 0 from one that was never written.
    EXPECT_EQ(nk::store().GetInt("IsCollectAllDailyMission", -1), 0);
    std::set<int> kinds;
    for (const DailyMission& m : c.todayMissions) {
        kinds.insert(static_cast<int>(m.type));
        EXPECT_EQ(m.CurrentProgress(), 0.0f);
        EXPECT_GT(m.Amount(), 0.0f);
        EXPECT_FALSE(m.Collected());
    }
    EXPECT_EQ(kinds.size(), 3u);
    // Kinds within a set differ, so adding by the kind of slot 1 can reach no other slot. The 2
    // must come back through the store in the second controller.
    c.AddMissionProgress(c.todayMissions[1].type, 2);

    Advance(6 * 3600);  // later the same day
    DailyMissionController again;
    again.Start();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again.todayMissions[i].type, c.todayMissions[i].type);
        EXPECT_EQ(again.todayMissions[i].Amount(), c.todayMissions[i].Amount());
    }
    EXPECT_EQ(again.todayMissions[1].CurrentProgress(), 2.0f);
}

TEST_F(DailyMissionTest, AStartAfterMidnightDrawsANewSetAndClearsTheChestFlag) {
    DailyMissionController c;
    c.Start();
    c.AddMissionProgress(c.todayMissions[0].type, 1);
    c.SetIsCollectAllMission(true);
    // Twelve hours are enough because the calendar date decides, not a full day since the last
    // draw.
    Advance(12 * 3600 + 1);  // 00:00:01 of the next day
    DailyMissionController next;
    next.Start();
    EXPECT_EQ(nk::store().GetString("MissionDay", ""), "15:3:2026");
    EXPECT_FALSE(next.IsCollectAllMission());
    for (const DailyMission& m : next.todayMissions) EXPECT_EQ(m.CurrentProgress(), 0.0f);
}

TEST_F(DailyMissionTest, TargetsDescriptionsAndRewardsFollowTheKindTable) {
    struct Case { DailyMissionType t; float lo, hi, step; float sample; int reward; const char* text; };
    // Each row gives the target range and step, then a sample target with its reward and text. The
    // reward grows with the target: 50 coins a kill makes 20 * 50 = 1000, and 0.12 a point of
    // damage makes 2000 * 0.12 = 240.
    const Case cases[] = {
        {DailyMissionType::Kill, 18, 29, 1, 20, 1000, "Kill 20 enemies"},
        {DailyMissionType::Shoot, 120, 180, 30, 150, 225, "Shoot 150 arrows"},
        {DailyMissionType::Win, 5, 11, 1, 5, 750, "Win 5 matchs"},
        {DailyMissionType::DealDamage, 2000, 8000, 1000, 2000, 240, "Deal 2000 damage"},
        {DailyMissionType::PlaySurvival, 4, 8, 1, 8, 400, "Play Survival Mode 8 times"},
        {DailyMissionType::PlayCampaign, 3, 5, 1, 3, 150, "Play Campaign Mode 3 times"},
        {DailyMissionType::Headshot, 30, 59, 1, 59, 1475, "Perform 59 headshots"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        std::set<float> seen;
        for (int i = 0; i < 400; ++i) {
            const float t = DailyMission::DrawTarget(k.t);
            EXPECT_GE(t, k.lo);
            EXPECT_LE(t, k.hi);
            EXPECT_EQ(std::fmod(t, k.step), 0.0f);
            seen.insert(t);
        }
        // Shoot has (180 - 120) / 30 + 1 = 3 targets, and Headshot the most, 30. The 400 draws
        // must hit all of them, so a wider range may need more draws to keep this steady.
        EXPECT_EQ(seen.size(), static_cast<size_t>((k.hi - k.lo) / k.step + 1));  // every value reachable
        EXPECT_EQ(DailyMission::RewardFor(k.t, k.sample), k.reward);
        EXPECT_EQ(DailyMission::DescriptionFor(k.t, k.sample), k.text);
    }
    // A kind outside the table gives neutral values instead of failing: no coins, no text and no
    // icon.
    EXPECT_EQ(DailyMission::RewardFor(static_cast<DailyMissionType>(9), 100), 0);
    EXPECT_EQ(DailyMission::DescriptionFor(static_cast<DailyMissionType>(9), 100), "");
    EXPECT_EQ(DailyMission::IconSprite(static_cast<DailyMissionType>(9)), "");
}

TEST_F(DailyMissionTest, ProgressGoesToTheFirstOpenMissionOfItsKindAndMayPassTheTarget) {
    DailyMissionController c;
    c.todayMissions.emplace_back(0, DailyMissionType::Shoot);
    c.todayMissions.emplace_back(1, DailyMissionType::Kill);
    c.todayMissions.emplace_back(2, DailyMissionType::Win);
    // A fixed target makes the sums exact: 40 + 90 = 130 is kept whole and not cut back to 120.
    c.todayMissions[0].SetAmount(120);
    c.AddMissionProgress(DailyMissionType::Shoot, 40);
    c.AddMissionProgress(DailyMissionType::Shoot, 90);
    EXPECT_EQ(c.todayMissions[0].CurrentProgress(), 130.0f);
    EXPECT_TRUE(c.todayMissions[0].IsDone());
    c.AddMissionProgress(DailyMissionType::Shoot, 5);  // done: dropped
    c.AddMissionProgress(DailyMissionType::Headshot, 5);  // not in today's set: dropped
    EXPECT_EQ(c.todayMissions[0].CurrentProgress(), 130.0f);
    EXPECT_FALSE(nk::store().HasKey("DailyMissionProgress3"));
}

TEST_F(DailyMissionTest, ClaimingPaysOnceAndOnlyADoneMission) {
    DailyMissionController c;
    c.todayMissions.emplace_back(0, DailyMissionType::DealDamage);
    c.todayMissions.emplace_back(1, DailyMissionType::Kill);
    c.todayMissions.emplace_back(2, DailyMissionType::Win);
    c.todayMissions[0].SetAmount(2000);
    PlayerData::SetCoin(10);
    EXPECT_FALSE(c.CollectPrize(0));  // not done: nothing paid
    EXPECT_EQ(PlayerData::Coin(), 10);
    c.AddMissionProgress(DailyMissionType::DealDamage, 2500);
    EXPECT_TRUE(c.HasMissionDoneButNotCollect());
    EXPECT_TRUE(c.CollectPrize(0));
    // The reward follows the target of 2000, not the 2500 reached: 10 + 240 = 250. Paying by
    // progress would let a player gain by delaying the claim.
    EXPECT_EQ(PlayerData::Coin(), 250);
    EXPECT_FALSE(c.CollectPrize(0));
    EXPECT_EQ(PlayerData::Coin(), 250);
    EXPECT_FALSE(c.HasMissionDoneButNotCollect());
    EXPECT_FALSE(c.IsAllMissionsDone());
    EXPECT_EQ(c.CountClaimed(), 1);
}

TEST_F(DailyMissionTest, AMatchReportCreditsEveryKind) {
    DailyMissionController c;
    c.todayMissions.emplace_back(0, DailyMissionType::Kill);
    c.todayMissions.emplace_back(1, DailyMissionType::PlayCampaign);
    c.todayMissions.emplace_back(2, DailyMissionType::Win);
    MatchMissionReport r;
    r.campaign = true;
    r.won = true;
    r.kills = 4;
    ReportMatchToMissions(c, r);
    r.campaign = false;  // a lost survival match: no campaign play, no win
    r.won = false;
    // The same report is sent again with its 4 kills still set, so kills add up to 8 while the
    // campaign and win missions stay at 1.
    ReportMatchToMissions(c, r);
    EXPECT_EQ(c.todayMissions[0].CurrentProgress(), 8.0f);
    EXPECT_EQ(c.todayMissions[1].CurrentProgress(), 1.0f);
    EXPECT_EQ(c.todayMissions[2].CurrentProgress(), 1.0f);
}

TEST_F(DailyMissionTest, TheControllerIsReachedThroughTheGameData) {
    GameData gd;
    GameData::instance = &gd;
    // There is no controller until StartDailyMissions has run, so callers have to allow for null.
    EXPECT_EQ(MissionController(), nullptr);
    StartDailyMissions(gd);
    ASSERT_EQ(MissionController(), gd.dmController.get());
    EXPECT_EQ(MissionController()->todayMissions.size(), 3u);
}

TEST_F(DailyMissionTest, AStoredDayThatDoesNotReadStopsTheStartWithoutWritingOverIt) {
    nk::store().SetString("MissionDay", "garbage");
    DailyMissionController c;
    // The throw has to come before any write. Treating an unreadable day as an old one would draw
    // a new set and replace the stored value.
    EXPECT_THROW(c.Start(), StoredDataError);
    EXPECT_EQ(nk::store().GetString("MissionDay", ""), "garbage");
}

}  // namespace
}  // namespace nockout
