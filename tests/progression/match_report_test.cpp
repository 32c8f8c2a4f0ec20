// A real campaign match in its scene reports to the run's mission controller when it ends.
#include <gtest/gtest.h>

#include "combat/stickman.h"
#include "match/campaign_mode.h"
#include "match/match_services.h"
#include "match/solo_scenes.h"
#include "progression/daily_mission.h"
#include "progression_fixture.h"

namespace nockout {
namespace {

class MatchReportTest : public testing::ProgressionTest {};

TEST_F(MatchReportTest, AWonCampaignMatchCreditsKillsPlayAndTheWin) {
    GameData& gd = *GameData::instance;
    StartDailyMissions(gd);
    DailyMissionController& c = *gd.dmController;
    c.todayMissions.clear();
    c.todayMissions.emplace_back(0, DailyMissionType::Kill);
    c.todayMissions.emplace_back(1, DailyMissionType::PlayCampaign);
    c.todayMissions.emplace_back(2, DailyMissionType::Win);

    PlayerData::SetLastPlayedCampaign(0);
    W().RegisterScene(kCampaignScene, [](nk::World& w) { BuildCampaignScene(w, {}); });
    W().LoadScene(kCampaignScene);
    Step(1);
    CampaignMode* m = W().FindObjectOfType<CampaignMode>();
    ASSERT_NE(m, nullptr);
    m->StartGame();
    Step(1);
    Stickman* player = m->Player();
    ASSERT_NE(player, nullptr);
    player->PlayerCurrentHealth = player->PlayerMaxHealth = 1e9f;
    // The player fells every enemy that stands until the level is won.
    for (int i = 0; i < 600 && !m->IsGameWin; ++i) {
        for (const auto& h : m->sticks)
            if (Stickman* s = h.get(); s && s != player && s->IsAlive()) s->TakeDamageFromOtherResources(1e12f, player, 0);
        Step(6);
    }
    ASSERT_TRUE(m->IsGameWin);
    Step(8 * 60);  // the slow motion and the settlement
    EXPECT_EQ(m->GameState(), Gameplay_State::PostGame);
    EXPECT_EQ(c.todayMissions[0].CurrentProgress(), static_cast<float>(player->kills));
    EXPECT_GT(player->kills, 0);
    EXPECT_EQ(c.todayMissions[1].CurrentProgress(), 1.0f);
    EXPECT_EQ(c.todayMissions[2].CurrentProgress(), 1.0f);
}

}  // namespace
}  // namespace nockout
