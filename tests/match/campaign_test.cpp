#include <gtest/gtest.h>

#include "combat/arrow.h"
#include "combat/stickman_ai.h"
#include "combat/stickman_template.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"
#include "failing_store.h"
#include "solo_fixture.h"

namespace nockout::testing {
namespace {

using MT = Campaign_Mission_Type;

class CampaignTest : public SoloTest {
protected:
    // Three goals: kill the quota (100 coins), at most 1000 arrows (50 coins), 99 headshots
    // (5 diamonds, never met here).
    void SetLevel(int startEnemies, int quota, bool boss) {
        Level& lv = FirstLevel();
        lv.startEnemies = startEnemies;
        lv.hasBoss = boss;
        lv.minDifficulty = 1;
        lv.maxDifficulty = 3;
        lv.bossOutfit = 5;
        lv.bossBow = 5;
        lv.bossJewel = 1;
        lv.missionList = {Goal(MT::Kill, quota, ItemType::Gold, 100), Goal(MT::Arrow, 1000, ItemType::Gold, 50),
                          Goal(MT::Headshot, 99, ItemType::Diamond, 5)};
    }
    CampaignPostGameUI& Post() { return *dynamic_cast<CampaignPostGameUI*>(campaign_->postgame.get()); }
    // Starts the match and loses it at once, the revive declined, through to the results.
    void LoseToResults(CampaignMode& m) {
        Start(m);
        Fell(m.Player(), m.Player());
        Seconds(0.6f);
        Ingame().NoThanks();
        Seconds(5.5f);
        ASSERT_EQ(m.GameState(), Gameplay_State::PostGame);
    }
    SoloIngameUI& Ingame() { return *campaign_->ingame.get(); }
};

TEST_F(CampaignTest, ReplacementsReserveTheirSlotsSoTheQuotaIsNeverExceeded) {
    SetLevel(3, 4, false);
    CampaignMode& m = Campaign();
    Start(m);
    ASSERT_EQ(Enemies(m).size(), 3u);
    // Three fall within one wait: only one slot of the quota is left, so only one comes.
    FellAllEnemies(m);
    EXPECT_EQ(m.pendingSpawns, 1);
    Seconds(0.5f);
    EXPECT_EQ(m.enemyCount, 4);
    ASSERT_EQ(Enemies(m).size(), 1u);
    EXPECT_EQ(m.pendingSpawns, 0);
    // The progress bar counts kills against the quota.
    EXPECT_NEAR(Ingame().gameProgress->Value(), 0.75f, 0.02f);
    EXPECT_FALSE(m.IsGameWin);
    Fell(Enemies(m)[0], m.Player());
    Step(1);
    EXPECT_TRUE(m.IsGameWin);
    Seconds(5.5f);
    EXPECT_EQ(m.GameState(), Gameplay_State::PostGame);
    EXPECT_EQ(m.enemyCount, 4);
}

TEST_F(CampaignTest, StartingWithTheWholeQuotaNeverReplacesAndWinsAtTheQuotaOfKills) {
    SetLevel(3, 2, false);
    CampaignMode& m = Campaign();
    Start(m);
    auto e = Enemies(m);
    Fell(e[0], m.Player());
    Seconds(0.5f);
    EXPECT_EQ(Enemies(m).size(), 2u);
    EXPECT_FALSE(m.IsGameWin);
    Fell(e[1], m.Player());
    Step(1);
    // Won with an enemy still standing.
    EXPECT_TRUE(m.IsGameWin);
    EXPECT_EQ(Enemies(m).size(), 1u);
    EXPECT_EQ(m.enemyCount, 3);
}

TEST_F(CampaignTest, TheBossIsTheQuotasLastEnemyAfterItsBanner) {
    SetLevel(1, 3, true);
    CampaignMode& m = Campaign();
    Start(m);
    ASSERT_TRUE(m.bossFight);
    Fell(Enemies(m)[0], m.Player());
    Seconds(0.5f);
    EXPECT_FALSE(m.bossFight->ActiveSelf());  // an ordinary replacement
    auto second = Enemies(m);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FALSE(second[0]->GetObject().Get<StickmanAI>()->boss);
    EXPECT_EQ(second[0]->PlayerLevel, 0);  // the first world's archers are beginners
    Fell(second[0], m.Player());
    Step(2);
    EXPECT_TRUE(m.bossFight->ActiveSelf());
    EXPECT_TRUE(Enemies(m).empty());
    Seconds(1.1f);
    auto boss = Enemies(m);
    ASSERT_EQ(boss.size(), 1u);
    EXPECT_TRUE(boss[0]->GetObject().Get<StickmanAI>()->boss);
    EXPECT_EQ(boss[0]->ID, 5);
    EXPECT_EQ(boss[0]->PlayerLevel, 3);  // the level's top difficulty
    EXPECT_EQ(boss[0]->holdingWeapon->ID, 5);
    Fell(boss[0], m.Player());
    Seconds(5.5f);
    EXPECT_EQ(m.GameState(), Gameplay_State::PostGame);
    EXPECT_TRUE(m.IsGameWin);
    EXPECT_FALSE(m.bossFight->ActiveSelf());  // the end sequence takes the banner down
}

TEST_F(CampaignTest, ARevivedPlayerKeepsTheMatchCountsAndTheEnemiesTurnToIt) {
    SetLevel(2, 5, false);
    CampaignMode& m = Campaign();
    Start(m);
    Fell(Enemies(m)[0], m.Player());
    Stickman* first = m.Player();
    first->arrows = 7;
    Fell(first, Enemies(m)[0]);
    EXPECT_TRUE(Ingame().countingSurvive);
    Seconds(0.6f);
    ASSERT_TRUE(Ingame().groupRespawn->ActiveSelf());
    Seconds(2.0f);
    EXPECT_EQ(Ingame().respawnCountText->text, "7");
    Ingame().WatchVideoToRespawn();
    EXPECT_EQ(videos_, 1);
    EXPECT_FALSE(Ingame().cRespawn);  // the video stops the countdown
    ASSERT_TRUE(videoDone_);
    videoDone_();
    Step(1);
    Stickman* revived = m.Player();
    ASSERT_NE(revived, first);
    EXPECT_TRUE(revived->IsAlive());
    EXPECT_EQ(revived->kills, 1);
    EXPECT_EQ(revived->arrows, 7);
    EXPECT_FALSE(Ingame().groupRespawn->ActiveSelf());
    for (Stickman* e : Enemies(m)) EXPECT_EQ(e->GetObject().Get<StickmanAI>()->enemy.get(), revived);
    EXPECT_EQ(m.GameState(), Gameplay_State::Ingame);
    // A second fall ends the match as a loss, without a second offer.
    Fell(revived, Enemies(m)[0]);
    Seconds(5.5f);
    EXPECT_EQ(videos_, 1);
    EXPECT_EQ(m.GameState(), Gameplay_State::PostGame);
    EXPECT_FALSE(m.IsGameWin);
    EXPECT_EQ(PlayerData::GetCampaignStar(0, 0), 0);  // open from the start, no star won
}

TEST_F(CampaignTest, TheReviveOfferEndsInALossWhenDeclinedRunOutOrTheVideoFails) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        SetLevel(1, 3, false);
        CampaignMode& m = Campaign();
        Start(m);
        Fell(m.Player(), m.Player());
        Seconds(0.6f);
        if (way == 0) Ingame().NoThanks();
        if (way == 1) Seconds(10.2f);
        if (way == 2) {
            Ingame().WatchVideoToRespawn();
            videoFailed_();
        }
        Step(1);
        EXPECT_FALSE(Ingame().countingSurvive);
        EXPECT_FALSE(Ingame().groupRespawn->ActiveSelf());
        Seconds(5.5f);
        EXPECT_EQ(m.GameState(), Gameplay_State::PostGame);
        EXPECT_FALSE(m.IsGameWin);
    }
}

TEST_F(CampaignTest, AWinDuringTheCountdownWaitsForTheRevive) {
    for (bool revive : {true, false}) {
        SCOPED_TRACE(revive);
        SetLevel(1, 1, false);
        CampaignMode& m = Campaign();
        Start(m);
        Stickman* enemy = Enemies(m)[0];
        Fell(m.Player(), m.Player());
        Step(1);
        Fell(enemy, m.Player());
        Seconds(5.5f);
        // Held: no end while the offer counts down.
        EXPECT_TRUE(m.IsGameWin);
        EXPECT_EQ(m.GameState(), Gameplay_State::Ingame);
        if (revive) {
            Ingame().WatchVideoToRespawn();
            videoDone_();
        } else {
            Ingame().NoThanks();
        }
        Seconds(5.5f);
        EXPECT_EQ(m.GameState(), Gameplay_State::PostGame);
        EXPECT_EQ(m.IsGameWin, revive);
    }
}

// The disk fills up in the middle of the results: none of the settlement is kept, none half.
TEST_F(CampaignTest, AWinTheDiskCannotSaveWholeKeepsNoneOfIt) {
    SetLevel(1, 1, false);
    PlayerData::SetEnergy(40);
    const int64_t coins = PlayerData::Coin();
    CampaignMode& m = Campaign();
    Start(m);
    const int32_t energy = PlayerData::Energy();
    const int32_t stars = PlayerData::GetCampaignStar(0, 0);
    nockout::testing::FailingStore disk(nk::store());
    disk.full = true;
    disk.allowed = 3;  // the first writes of the results go through, then the disk is full
    nk::set_store(&disk);
    Fell(Enemies(m)[0], m.Player());
    Seconds(5.5f);
    nk::set_store(store_.get());
    ASSERT_EQ(m.GameState(), Gameplay_State::PostGame);
    EXPECT_GE(disk.refused, 1);
    EXPECT_EQ(PlayerData::Coin(), coins);
    EXPECT_EQ(PlayerData::Energy(), energy);
    EXPECT_EQ(PlayerData::PlayerTotalWins(), 0);
    EXPECT_EQ(PlayerData::PlayerTotalKills(), 0);
    EXPECT_EQ(PlayerData::GetCampaignStar(0, 0), stars);
}

// The last enemy falls after the revive was asked for: while the video plays (or, with none
// ready, while the countdown goes on) the win is held; the video's outcome or the countdown's end
// decides it.
TEST_F(CampaignTest, AWinWhileTheReviveVideoPlaysWaitsForItsOutcome) {
    enum class Then { Watched, ClosedEarly, NoneReady };
    for (Then then : {Then::Watched, Then::ClosedEarly, Then::NoneReady}) {
        SCOPED_TRACE(static_cast<int>(then));
        SetLevel(1, 1, false);
        CampaignMode& m = Campaign();
        Start(m);
        Stickman* enemy = Enemies(m).at(0);
        Stickman* first = m.Player();
        Fell(first, enemy);
        Seconds(0.6f);
        videoReady_ = then != Then::NoneReady;
        Ingame().WatchVideoToRespawn();
        EXPECT_EQ(Ingame().cRespawn, then == Then::NoneReady);
        EXPECT_TRUE(Ingame().countingSurvive);
        if (then != Then::NoneReady) Ingame().NoThanks();  // the panel under the video takes no decline
        Fell(enemy, first);   // the fallen fighter's last arrow
        Seconds(5.5f);
        EXPECT_TRUE(m.IsGameWin);
        EXPECT_EQ(m.GameState(), Gameplay_State::Ingame);
        if (then == Then::Watched) videoDone_();
        if (then == Then::ClosedEarly) videoFailed_();
        Seconds(then == Then::NoneReady ? 12.0f : 5.5f);
        EXPECT_EQ(m.GameState(), Gameplay_State::PostGame);
        EXPECT_EQ(m.IsGameWin, then == Then::Watched);
        videoReady_ = true;
    }
}

// The fallen fighter's arrow still in flight, or the burn it laid, fells the quota's last enemy
// just after a revive granted at once (an instant video): the kill is the player's and the level
// is won. It used to be credited to no one, so the field stood empty for ever.
TEST_F(CampaignTest, AKillByTheFallenFightersArrowOrBurnAfterAnInstantReviveWinsTheLevel) {
    for (bool arrow : {true, false}) {
        SCOPED_TRACE(arrow ? "arrow" : "burn");
        SetLevel(2, 2, false);
        CampaignMode& m = Campaign();
        Start(m);
        Fell(Enemies(m)[0], m.Player());
        Step(1);
        Stickman* first = m.Player();
        Stickman* last = Enemies(m).at(0);
        nk::Handle<Stickman> lastHandle(last);
        last->PlayerMaxHealth = last->PlayerCurrentHealth = 1;
        Fell(first, last);
        Seconds(0.6f);
        ASSERT_TRUE(Ingame().cRespawn);
        if (arrow) {
            Arrow* a = BuildArrow(W());
            const nk::Vec2 chest = last->chest->Position();
            a->Shoot(chest + nk::Vec2{-1.5f, 0}, {1, 0}, 20, 1, 50, nk::kWhite, first);
        } else {
            first->Burn(last, 50);
        }
        // The video is earned at once: the revive comes before the arrow lands or the burn ticks.
        Ingame().WatchVideoToRespawn();
        ASSERT_TRUE(videoDone_);
        videoDone_();
        Step(1);
        ASSERT_NE(m.Player(), first);
        ASSERT_TRUE(lastHandle && lastHandle->IsAlive());
        Seconds(1.0f);
        EXPECT_FALSE(lastHandle && lastHandle->IsAlive());
        EXPECT_EQ(m.Player()->kills, 2);
        Seconds(5.5f);
        EXPECT_EQ(m.GameState(), Gameplay_State::PostGame);
        EXPECT_TRUE(m.IsGameWin);
    }
}

TEST_F(CampaignTest, AFirstWinPaysTheGoalsMetStoresTheStarsAndOpensTheNextLevel) {
    SetLevel(1, 1, false);
    PlayerData::SetEnergy(40);
    const int64_t coins = PlayerData::Coin();
    CampaignMode& m = Campaign();
    Start(m);
    m.Player()->arrows = 1000;  // at the limit: still met
    Fell(Enemies(m)[0], m.Player());
    Seconds(5.5f);
    ASSERT_EQ(m.GameState(), Gameplay_State::PostGame);
    CampaignPostGameUI& post = Post();
    EXPECT_EQ(post.starCount, 2);
    EXPECT_EQ(post.totalGoldWin, 150);
    EXPECT_EQ(post.totalDiamondWin, 0);
    EXPECT_EQ(PlayerData::Coin(), coins + 150);
    EXPECT_EQ(PlayerData::Energy(), 42);
    EXPECT_EQ(PlayerData::PlayerTotalWins(), 1);
    EXPECT_EQ(PlayerData::PlayerTotalKills(), 1);
    EXPECT_EQ(PlayerData::GetCampaignStar(0, 0), 2);
    EXPECT_EQ(PlayerData::GetCampaignStar(0, 1), 0);
    EXPECT_TRUE(post.NextLevelButton->ActiveSelf());
    EXPECT_TRUE(post.LeftWin->ActiveSelf());
    EXPECT_FALSE(post.LeftLose->ActiveSelf());
    EXPECT_EQ(post.lbMission[0]->text, "Kill 1 enemies");
    EXPECT_EQ(post.lbPrize[2]->text, "+5");
    EXPECT_FALSE(post.sprUnit[2]->GetObject().ActiveSelf());
    EXPECT_EQ(post.sprUnit[0]->picture, "ui_mainmenu_header_icon_gold");
    EXPECT_GE(post.multiple, 3);
    EXPECT_LE(post.multiple, 9);
    // The wheel opens on a win.
    ASSERT_TRUE(VictorySpinUI::instance);
    EXPECT_TRUE(VictorySpinUI::instance->GetObject().ActiveSelf());
    // The match was reported to the daily missions in order, the win last.
    ASSERT_EQ(reports_.size(), 6u);
    EXPECT_EQ(reports_[0], std::make_pair(DailyMissionType::Kill, 1.0f));
    EXPECT_EQ(reports_[2], std::make_pair(DailyMissionType::Shoot, 1000.0f));
    EXPECT_EQ(reports_[4], std::make_pair(DailyMissionType::PlayCampaign, 1.0f));
    EXPECT_EQ(reports_[5], std::make_pair(DailyMissionType::Win, 1.0f));
    // The stars light one by one.
    EXPECT_EQ(post.stars[1]->picture, "ui_star_gray");
    Seconds(1.0f);
    EXPECT_EQ(post.stars[0]->picture, "ui_star_yellow");
    EXPECT_EQ(post.stars[1]->picture, "ui_star_yellow");
    EXPECT_EQ(post.stars[2]->picture, "ui_star_gray");
}

TEST_F(CampaignTest, TheCoinBonusOfTheEquipmentRaisesTheCoinsOfAWin) {
    SetLevel(1, 1, false);
    CampaignMode& m = Campaign();
    Start(m);
    m.Player()->playerEquipmentEffects.push_back({Equipment_Effect_Type::Bonus_Gold, 50});
    Fell(Enemies(m)[0], m.Player());
    Seconds(5.5f);
    ASSERT_EQ(m.GameState(), Gameplay_State::PostGame);
    EXPECT_EQ(Post().totalGoldWin, 225);  // the goals' 150, half again
}

TEST_F(CampaignTest, TheWheelOfAWinTakesTheLevelAndTwentyMoreFromTheFifthWorldOn) {
    struct Case {
        int world, level;
        int value;  // the wheel's difficulty: its first coin slot is (value + 1) x 30, x 40 from 20 on
    };
    for (const Case c : {Case{0, 5, 5}, Case{3, 5, 5}, Case{4, 5, 25}, Case{5, 0, 20}}) {
        SCOPED_TRACE(::testing::Message() << "world " << c.world << " level " << c.level);
        SetLevel(1, 1, false);
        data_.worldList.at(static_cast<size_t>(c.world)).levelList.at(static_cast<size_t>(c.level)) = FirstLevel();
        CampaignMode& m = Campaign(c.world, c.level);
        Start(m);
        Fell(Enemies(m).at(0), m.Player());
        Seconds(5.5f);
        ASSERT_EQ(m.GameState(), Gameplay_State::PostGame);
        ASSERT_TRUE(VictorySpinUI::instance);
        EXPECT_EQ(VictorySpinUI::instance->cRewards[0].amount, (c.value + 1) * (c.value < 20 ? 30 : 40));
    }
}

TEST_F(CampaignTest, AReplayedLevelPaysFortyPercentOfTheCoinsAndKeepsTheBetterStars) {
    SetLevel(1, 1, false);
    PlayerData::UpdateCampaignProgress(0, 0, 3);
    const int64_t coins = PlayerData::Coin();
    CampaignMode& m = Campaign();
    Start(m);
    Fell(Enemies(m)[0], m.Player());
    Seconds(5.5f);
    CampaignPostGameUI& post = Post();
    EXPECT_TRUE(post.replayed);
    EXPECT_EQ(post.totalGoldWin, 60);
    EXPECT_EQ(post.lbPrize[0]->text, "+40");
    EXPECT_EQ(post.lbPrize[1]->text, "+20");
    EXPECT_EQ(PlayerData::Coin(), coins + 60);
    EXPECT_EQ(PlayerData::GetCampaignStar(0, 0), 3);
}

TEST_F(CampaignTest, ALossPaysAConsolationStoresNoStarsAndStillCountsTheMatch) {
    for (bool replayed : {false, true}) {
        SCOPED_TRACE(replayed);
        store_ = nk::make_memory_store();
        nk::set_store(store_.get());
        SetLevel(1, 3, false);
        FirstLevel().missionList[0].rAmount = 90;
        if (replayed) PlayerData::UpdateCampaignProgress(0, 0, 1);
        CampaignMode& m = Campaign();
        Start(m);
        Fell(Enemies(m)[0], m.Player());
        Seconds(0.4f);
        Fell(m.Player(), Enemies(m)[0]);
        Seconds(0.6f);
        Ingame().NoThanks();
        Seconds(5.5f);
        CampaignPostGameUI& post = Post();
        EXPECT_EQ(post.starCount, 0);
        EXPECT_GE(post.totalGoldWin, replayed ? 20 : 50);
        EXPECT_LE(post.totalGoldWin, replayed ? 36 : 89);
        EXPECT_EQ(post.totalDiamondWin, 0);
        EXPECT_EQ(PlayerData::GetCampaignStar(0, 0), replayed ? 1 : 0);
        EXPECT_EQ(PlayerData::PlayerTotalKills(), 1);
        EXPECT_EQ(PlayerData::PlayerTotalWins(), 0);
        EXPECT_FALSE(post.NextLevelButton->ActiveSelf());
        EXPECT_TRUE(post.LeftLose->ActiveSelf());
        EXPECT_FALSE(VictorySpinUI::instance->GetObject().ActiveSelf());
        EXPECT_EQ(reports_.back().first, DailyMissionType::PlayCampaign);
        reports_.clear();
    }
}

TEST_F(CampaignTest, TwoGiftsInARowAreFreeAndTheThirdNeedsAVideo) {
    SetLevel(1, 1, false);
    CampaignMode& m = Campaign();
    Start(m);
    Fell(Enemies(m)[0], m.Player());
    Seconds(5.5f);
    CampaignPostGameUI& post = Post();
    post.OpenGift();
    post.OpenGift();
    EXPECT_EQ(chests_, (std::vector<int>{0, 0}));
    EXPECT_EQ(videos_, 0);
    post.OpenGift();
    EXPECT_EQ(videos_, 1);
    EXPECT_EQ(chests_.size(), 2u);  // nothing before the video completes
    videoDone_();
    EXPECT_EQ(chests_.size(), 3u);
    EXPECT_EQ(PlayerData::WinCount(), 0);
    const int64_t coins = PlayerData::Coin();
    post.GetMoreCoins();
    videoDone_();
    EXPECT_EQ(PlayerData::Coin(), coins + 150 * post.multiple);
}

}  // namespace
}  // namespace nockout::testing

namespace nockout::testing {
namespace {

TEST_F(CampaignTest, TheDevelopmentKeyFellsThePlayerOnlyWhenSwitchedOnAndCreditsNoKill) {
    SetLevel(1, 3, false);
    CampaignMode& m = Campaign();
    Start(m);
    m.Player()->PlayerCurrentHealth = m.Player()->PlayerMaxHealth = 100;
    W().GetInput().KeyPress(nk::Key::K);
    Step(2);
    EXPECT_TRUE(m.Player()->IsAlive());
    PlayerData::DevelopmentShortcuts = true;
    W().GetInput().KeyPress(nk::Key::K);
    Step(2);
    PlayerData::DevelopmentShortcuts = false;
    EXPECT_FALSE(m.Player()->IsAlive());
    EXPECT_EQ(m.Player()->kills, 0);
    EXPECT_TRUE(Ingame().countingSurvive);
}

}  // namespace
}  // namespace nockout::testing

namespace nockout::testing {
namespace {

TEST_F(CampaignTest, TheInMatchScreenShowsPricesPotionsAndGreysWhatCannotBePaid) {
    SetLevel(1, 3, false);
    PlayerData::SetManaPotion(0);
    CampaignMode& m = Campaign();
    Start(m);
    SoloIngameUI& ui = Ingame();
    Stickman* p = m.Player();
    EXPECT_EQ(ui.healthCost->text, std::to_string(p->healthManaCost));
    EXPECT_EQ(ui.arrowCost->text, std::to_string(p->arrowRainManaCost));
    // No potion: the price shows; one potion: the count.
    EXPECT_TRUE(ui.groupPrice->ActiveSelf());
    EXPECT_FALSE(ui.groupAmount->ActiveSelf());
    PlayerData::SetManaPotion(1);
    ui.ShowManaPotions();
    EXPECT_FALSE(ui.groupPrice->ActiveSelf());
    EXPECT_TRUE(ui.groupAmount->ActiveSelf());
    EXPECT_EQ(ui.manaPotText->text, "x1");
    // The beginner can pay for every skill at the start; with less mana than a price it greys.
    ASSERT_EQ(ui.skillButtons.size(), 4u);
    for (int price : {p->healthManaCost, p->shieldManaCost, p->arrowRainManaCost, p->flashManaCost})
        EXPECT_LE(static_cast<float>(price), p->PlayerMaxMana);
    Step(1);
    for (auto& b : ui.skillButtons) EXPECT_EQ(b->color, nk::kWhite);
    p->PlayerCurrentMana = static_cast<float>(p->shieldManaCost);
    Step(1);
    EXPECT_NE(ui.skillButtons[0]->color, nk::kWhite);  // heal costs more than the shield
    EXPECT_EQ(ui.skillButtons[1]->color, nk::kWhite);  // exactly enough
    EXPECT_NE(ui.skillButtons[2]->color, nk::kWhite);
    // The potion refills mana and the count follows.
    ui.RestoreMana();
    EXPECT_EQ(p->PlayerCurrentMana, p->PlayerMaxMana);
    EXPECT_EQ(PlayerData::ManaPotion(), 0);
    EXPECT_TRUE(ui.groupPrice->ActiveSelf());
}

}  // namespace
}  // namespace nockout::testing

namespace nockout::testing {
namespace {

// Every caption of the match screens (the revive offer, the pause, the results of both modes)
// stays inside its button: "WATCH VIDEO" and "ARMORY" were wider than theirs.
TEST_F(CampaignTest, EveryButtonCaptionOfTheMatchScreensFitsItsButton) {
    for (const bool survival : {false, true}) {
        if (survival) Survival();
        else Campaign();
        int seen = 0;
        for (nk::Button* b : W().FindObjectsOfType<nk::Button>(true)) {
            auto* s = b->GetObject().Get<nk::UiSprite>();
            nk::Label* l = b->GetObject().GetInChildren<nk::Label>(true);
            if (!s || !l || l->text.empty()) continue;
            seen += 1;
            EXPECT_LE(l->PrintedSize().x, s->size.x * 0.9f)
                << (survival ? "survival" : "campaign") << ": \"" << l->text << "\" overflows its button";
        }
        EXPECT_GE(seen, 8) << (survival ? "survival" : "campaign");
    }
}

}  // namespace
}  // namespace nockout::testing

namespace nockout::testing {
namespace {

// Escape pauses a running match and the next Escape resumes it, as in the two-player duel.
TEST_F(CampaignTest, EscapePausesTheMatchAndResumesIt) {
    SetLevel(1, 3, false);
    CampaignMode& m = Campaign();
    Start(m);
    ASSERT_EQ(m.GameState(), Gameplay_State::Ingame);
    for (const Gameplay_State expected : {Gameplay_State::Pause, Gameplay_State::Ingame, Gameplay_State::Pause}) {
        W().GetInput().KeyPress(nk::Key::Escape);
        Step(2);
        EXPECT_EQ(m.GameState(), expected);
    }
}

}  // namespace
}  // namespace nockout::testing

namespace nockout::testing {
namespace {

// On the second level the enemies stand on higher points than the player; a player who never
// shoots must still be hit by every one of them, not only by those on its own height.
TEST_F(CampaignTest, EnemiesOnHigherGroundHitAPlayerWhoNeverShoots) {
    CampaignMode& m = Campaign(0, 1);
    Start(m);
    Stickman* player = m.Player();
    ASSERT_NE(player, nullptr);
    const std::vector<Stickman*> enemies = Enemies(m);
    ASSERT_FALSE(enemies.empty());
    int higher = 0;
    for (Stickman* e : enemies)
        if (e->chest->Position().y > player->chest->Position().y + 5) ++higher;
    ASSERT_GT(higher, 0) << "the level should place an enemy above the player";
    // At a low level a hit is a rare shot even from level ground: about one in thirty.
    Seconds(300);
    for (Stickman* e : enemies) {
        ASSERT_TRUE(e->IsAlive());
        EXPECT_GT(e->damage_dealt, 0.0f) << "enemy " << e->GetObject().name << " at height "
                                         << e->chest->Position().y - player->chest->Position().y
                                         << " fired " << e->arrows << " arrows and never hit";
    }
}

}  // namespace
}  // namespace nockout::testing

namespace nockout::testing {

// The row of result buttons closes up around the NEXT LEVEL a loss hides: even gaps, centred.
TEST_F(CampaignTest, ALossLeavesNoHoleInTheButtonRow) {
    SetLevel(1, 3, false);
    CampaignMode& m = Campaign();
    LoseToResults(m);
    if (HasFatalFailure()) return;
    CampaignPostGameUI& post = Post();
    ASSERT_FALSE(post.NextLevelButton->ActiveSelf());
    Step(1);
    std::vector<nk::UiRect> shown;
    for (auto& c : post.NextLevelButton->Parent()->Children())
        if (c->ActiveSelf()) shown.push_back(c->Get<nk::UiSprite>()->UiBounds());
    ASSERT_GE(shown.size(), 3u);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_NEAR(shown[i].min.x - shown[i - 1].max.x, 30, 1) << i;
    EXPECT_NEAR(shown.front().min.x + shown.back().max.x, 2 * 10, 2);  // the row's middle stays put
}

// A level of one or two goals shows them where the middle of three goals stands, before the match
// and on its results: the goal panel is not left empty under a lone goal at its top.
TEST_F(CampaignTest, FewerGoalsStandInTheMiddleOfTheirPanel) {
    auto shownRows = [](nk::Object& screen) {
        std::vector<float> ys;
        for (auto& c : screen.Children())
            if (c->name.rfind("Goal", 0) == 0 && c->ActiveSelf()) ys.push_back(c->LocalPosition().y);
        return ys;
    };
    auto middle = [](const std::vector<float>& ys) {
        float sum = 0;
        for (float y : ys) sum += y;
        return ys.empty() ? 0.0f : sum / static_cast<float>(ys.size());
    };
    float preMiddle = 0, postMiddle = 0;
    for (size_t goals : {size_t{3}, size_t{2}, size_t{1}}) {
        SCOPED_TRACE(goals);
        world_ = std::make_unique<nk::World>();
        SetLevel(1, 3, false);
        FirstLevel().missionList.resize(goals);
        CampaignMode& m = Campaign();
        Step(1);
        const std::vector<float> pre = shownRows(m.pregame->GetObject());
        ASSERT_EQ(pre.size(), goals);
        LoseToResults(m);
        if (HasFatalFailure()) return;
        Step(1);
        const std::vector<float> post = shownRows(Post().GetObject());
        ASSERT_EQ(post.size(), goals);
        if (goals == 3) {
            preMiddle = middle(pre);
            postMiddle = middle(post);
        }
        EXPECT_NEAR(middle(pre), preMiddle, 0.5f);
        EXPECT_NEAR(middle(post), postMiddle, 0.5f);
        for (size_t i = 1; i < goals; ++i) EXPECT_GT(pre[i - 1] - pre[i], 90) << "rows keep their spacing";
    }
}

}  // namespace nockout::testing
