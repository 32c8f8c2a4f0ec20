/*
 * Plays survival matches through to the post-game screen, felling fighters by direct damage and
 * stepping the clock past each delay. Survival() stores the level before it builds the scene, and
 * Start() then begins the match. A typical test fells ordinary enemies until the level's target is
 * met, waits for the boss, and reads the outcome from the mode, its screens and PlayerData. The
 * target and rank rules are checked as plain functions, without a world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "combat/bow.h"
#include "combat/stickman_ai.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "solo_fixture.h"

namespace nockout::testing {
namespace {

class SurvivalTest : public SoloTest {};

// Up to level 12 the rows climb in steps of 125, from 125 to 625. Those at 13 and 30 follow 1000 +
// 100 x 1.08^(level - 10), about 1126 and 1466, and from 31 the target stands at 1500. Ranks rise
// separately: at 40 the bots have reached 4 while the boss is still at 3.
TEST(SurvivalRules, TargetsAndRanksGrowWithTheLevel) {
    struct Row { int level; float target; int boss, bot; };
    const float l13 = 1000 + 100 * std::pow(1.08f, 3.0f);
    for (const Row r : {Row{0, 125, 3, 3}, Row{1, 125, 3, 3}, Row{2, 250, 3, 3}, Row{4, 375, 3, 3}, Row{7, 500, 3, 3},
                        Row{10, 625, 3, 3}, Row{12, 625, 3, 3}, Row{13, l13, 3, 3}, Row{30, 1000 + 100 * std::pow(1.08f, 20.0f), 3, 3},
                        Row{31, 1500, 3, 3}, Row{40, 1500, 3, 4}, Row{60, 1500, 4, 5}, Row{80, 1500, 5, 5}}) {
        SCOPED_TRACE(r.level);
        EXPECT_NEAR(SurvivalMode::LevelTarget(r.level, false), r.target, 0.01f);
        EXPECT_EQ(SurvivalMode::BossRankFor(r.level), r.boss);
        EXPECT_EQ(SurvivalMode::BotRankFor(r.level), r.bot);
    }
    EXPECT_EQ(SurvivalMode::LevelTarget(5, true), 3125);
    EXPECT_LT(SurvivalMode::LevelTarget(30, false), 1500);
}

TEST_F(SurvivalTest, LevelZeroBringsOneEnemyThenTheBossWhoseFallWinsTheLevel) {
    SurvivalMode& m = Survival(0);
    const int64_t coins = PlayerData::Coin();
    Start(m);
    auto first = Enemies(m);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->PlayerLevel, 0);
    EXPECT_EQ(first[0]->ID, 0);
    EXPECT_NEAR(first[0]->PlayerDamage, (first[0]->Damage() + first[0]->holdingWeapon->Damage() +
                                         first[0]->usingJewel->Damage()) * 0.85f, 1e-3f);
    Fell(first[0], m.Player());
    // One kill brings 125 points, the whole target of level 0, and it counts at once, with no
    // frame in between.
    EXPECT_EQ(m.CurrentLevelPoint(), 125);
    EXPECT_TRUE(m.IsCompleted());
    Step(2);
    EXPECT_TRUE(m.bossFight->ActiveSelf());
    Seconds(1.1f);
    auto boss = Enemies(m);
    ASSERT_EQ(boss.size(), 1u);
    EXPECT_TRUE(m.bossSpawned);
    EXPECT_TRUE(boss[0]->GetObject().Get<StickmanAI>()->boss);
    EXPECT_EQ(boss[0]->PlayerLevel, 0);
    EXPECT_LE(boss[0]->Rank, 3);
    EXPECT_EQ(boss[0]->GetObject().name, "Boss1");
    Fell(boss[0], m.Player());
    Seconds(5.5f);
    ASSERT_EQ(m.GameState(), Gameplay_State::PostGame);
    EXPECT_TRUE(m.IsGameWin);
    EXPECT_EQ(PlayerData::LevelSurvival(), 1);
    auto& post = *dynamic_cast<SurvivalPostGameUI*>(m.postgame.get());
    // 160 for the level, 160 x 1.1^2 for two kills, 160 for no headshot.
    EXPECT_EQ(post.totalGoldWin, static_cast<int64_t>(160 + 160 * std::pow(1.1, 2) + 160));
    // The sum of 513.6 loses its fraction in the cast, and those 513 coins are already in the
    // store when the post-game screen is up.
    EXPECT_EQ(PlayerData::Coin(), coins + post.totalGoldWin);
    EXPECT_TRUE(post.NextLevelButton->ActiveSelf());
    EXPECT_FALSE(post.ReplayButton->ActiveSelf());
    EXPECT_TRUE(VictorySpinUI::instance->GetObject().ActiveSelf());
    // Reports are kept in order of arrival, so this expects exactly four others ahead of it.
    EXPECT_EQ(reports_[4].first, DailyMissionType::PlaySurvival);
}

TEST_F(SurvivalTest, ALossStillPaysTheLevelsCoinsAndKeepsTheLevel) {
    SurvivalMode& m = Survival(0);
    Start(m);
    // Fell deals 1e12 damage, more than the 1e9 health Start gives the player. The offer to
    // respawn is then turned down with NoThanks, and 5.5 seconds carry the match to its post-game
    // screen.
    Fell(m.Player(), m.Player());
    Seconds(0.6f);
    m.ingame->NoThanks();
    Seconds(5.5f);
    auto& post = *dynamic_cast<SurvivalPostGameUI*>(m.postgame.get());
    EXPECT_FALSE(m.IsGameWin);
    EXPECT_EQ(post.totalGoldWin, 160);
    EXPECT_EQ(PlayerData::LevelSurvival(), 0);
    EXPECT_TRUE(post.ReplayButton->ActiveSelf());
    EXPECT_FALSE(post.NextLevelButton->ActiveSelf());
    EXPECT_FALSE(post.ContinueButton->ActiveSelf());
}

TEST_F(SurvivalTest, TheCoinBonusRaisesTheLevelsPayButNotTheKillAndHeadshotPay) {
    // A loss pays 160 x 1.5 = 240. A win pays 240 + 193.6 + 160 = 593.6, cut to 593; a bonus on
    // the kill and headshot pay as well would make it 770.
    for (bool win : {false, true}) {
        SCOPED_TRACE(win);
        SurvivalMode& m = Survival(0);
        Start(m);
        m.Player()->playerEquipmentEffects.push_back({Equipment_Effect_Type::Bonus_Gold, 50});
        if (win) {
            Fell(Enemies(m).at(0), m.Player());
            Seconds(1.2f);
            Fell(Enemies(m).at(0), m.Player());  // the boss
        } else {
            Fell(m.Player(), nullptr);
            Seconds(0.6f);
            m.ingame->NoThanks();
        }
        Seconds(5.5f);
        ASSERT_EQ(m.GameState(), Gameplay_State::PostGame);
        ASSERT_EQ(m.IsGameWin, win);
        const auto& post = *dynamic_cast<SurvivalPostGameUI*>(m.postgame.get());
        // 160 for the level, half again; a win adds 160 x 1.1^2 for two kills and 160 for no headshot.
        EXPECT_EQ(post.totalGoldWin, static_cast<int64_t>(160 * 1.5 + (win ? 160 * std::pow(1.1, 2) + 160 : 0)));
    }
}

TEST_F(SurvivalTest, TheBossComesOnlyOnceTheOrdinaryEnemiesHaveAllFallen) {
    SurvivalMode& m = Survival(25);  // two or three enemies at a time
    Start(m);
    // The limit of 40 rounds ends the loop even if the target is never reached.
    for (int i = 0; i < 40 && !m.IsCompleted(); ++i) {
        Fell(Enemies(m).at(0), m.Player());
        Seconds(0.5f);
    }
    ASSERT_TRUE(m.IsCompleted());
    // The fall that reached the target left others standing: no boss yet.
    Seconds(1.5f);
    auto standing = Enemies(m);
    ASSERT_FALSE(standing.empty());
    for (Stickman* e : standing) EXPECT_FALSE(e->GetObject().Get<StickmanAI>()->boss);
    EXPECT_FALSE(m.bossSpawned);
    // Each wait is longer than the 1.1 seconds the boss needs in the level 0 test, so one let in
    // early would be seen.
    while (Enemies(m).size() > 1) {
        Fell(Enemies(m)[0], m.Player());
        Seconds(1.5f);
        EXPECT_FALSE(m.bossSpawned);
    }
    Fell(Enemies(m).at(0), m.Player());
    Seconds(1.2f);
    auto boss = Enemies(m);
    ASSERT_EQ(boss.size(), 1u);
    EXPECT_TRUE(boss[0]->GetObject().Get<StickmanAI>()->boss);
}

TEST_F(SurvivalTest, TheStartingEnemiesFollowTheLevelBands) {
    struct Band {
        int level;
        std::set<int> counts;
    };
    SurvivalMode& m = Survival(0);
    for (const Band& b : {Band{9, {1}}, Band{10, {1, 2}}, Band{24, {1, 2}}, Band{25, {2, 3}}, Band{79, {2, 3}},
                          Band{80, {3, 4}}}) {
        m.currentLevel = b.level;
        std::set<int> seen;
        for (int i = 0; i < 300; ++i) seen.insert(m.NumEnemiesStart());
        // Equality asks that each count of the band turns up within 300 draws and that no other
        // does; the fixture's fixed seed keeps the draws repeatable.
        EXPECT_EQ(seen, b.counts) << "level " << b.level;
    }
}

TEST_F(SurvivalTest, HigherLevelsSendStrongerArchersWithoutMultiArrowBowsBelowThirty) {
    SurvivalMode& m = Survival(25);
    Start(m);
    auto e = Enemies(m);
    ASSERT_GE(e.size(), 2u);
    ASSERT_LE(e.size(), 3u);
    for (Stickman* s : e) {
        EXPECT_GE(s->PlayerLevel, 19);
        EXPECT_LT(s->PlayerLevel, 21);
        EXPECT_EQ(s->holdingWeapon->numArrow, 1);
        EXPECT_LE(s->holdingWeapon->Rank, 3);
    }
    // The in-match label counts levels modulo 100, the card in full.
    EXPECT_NE(m.LevelTitle().find("Level 26"), std::string::npos);
    // 125 % 100 + 1 is 26 again. A full count would read "Level 126", which does not contain
    // "Level 26", so the search would fail.
    PlayerData::SetLevelSurvival(125);
    EXPECT_NE(m.LevelTitle().find("Level 26"), std::string::npos);
}

TEST_F(SurvivalTest, TheCardCountsTheLevelInFull) {
    SurvivalMode& m = Survival(125);
    auto* card = dynamic_cast<SurvivalPregameUI*>(m.pregame.get());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->lbLevel->text, "Survival - Level 126");
    EXPECT_NE(m.LevelTitle().find(" - Level 26"), std::string::npos);
}

TEST_F(SurvivalTest, ATryMatchKeepsTheLevelAndFightsWithTheOffer) {
    // data_ is this test's own copy of the tables, so the flag does not leak into other tests.
    data_.IsFreeTrial = true;
    GameData::ModifyTryDate(0, 0);
    SurvivalMode& m = Survival(4);
    Start(m);
    EXPECT_EQ(Enemies(m).size(), 3u);
    // An ordinary match at level 4 asks for 375 points; the try match has its own target, and its
    // enemies come at level 0.
    EXPECT_EQ(m.GetLevelTarget(), 3125);
    EXPECT_EQ(m.Player()->ID, GameData::TryOutfit());
    EXPECT_EQ(m.Player()->Level, 4);
    EXPECT_EQ(m.Player()->usingJewel->ID, 0);
    for (Stickman* s : Enemies(m)) EXPECT_EQ(s->PlayerLevel, 0);
}

TEST_F(SurvivalTest, EachFallOfThePlayerNamesWhoDealtItAndWhatItWore) {
    SurvivalMode& m = Survival(65);
    Start(m);
    Stickman* e = Enemies(m).at(0);
    // Put together before the fall, while the enemy is known to stand. Levels are stored from 0
    // and named from 1, hence the + 1.
    const std::string by = e->GetObject().name + " (Village Archer, " + e->holdingWeapon->EquipmentName +
                           ", Copper Ring, level " + std::to_string(e->Level + 1) + ")";
    Fell(m.Player(), e);
    Seconds(0.6f);
    m.ingame->WatchVideoToRespawn();
    ASSERT_TRUE(videoDone_);
    // Running the caught callback plays the part of a finished video and brings the player back.
    // The second fall then leads to the post-game screen with no offer to answer.
    videoDone_();
    Step(1);
    Fell(m.Player(), nullptr);
    Seconds(5.5f);
    ASSERT_EQ(m.GameState(), Gameplay_State::PostGame);
    EXPECT_EQ(m.playerFalls, (std::vector<std::string>{by, "nobody"}));
}

TEST_F(SurvivalTest, AFallToTheBossSaysSo) {
    SurvivalMode& m = Survival(0);
    Start(m);
    Fell(Enemies(m).at(0), m.Player());
    Seconds(1.2f);
    Stickman* boss = Enemies(m).at(0);
    ASSERT_TRUE(boss->GetObject().Get<StickmanAI>()->boss);
    Fell(m.Player(), boss);
    // The fall is recorded within the damage call itself, so no frame has to run first.
    ASSERT_EQ(m.playerFalls.size(), 1u);
    EXPECT_EQ(m.playerFalls[0].rfind(boss->GetObject().name + " (", 0), 0u) << m.playerFalls[0];
    EXPECT_TRUE(m.playerFalls[0].ends_with(", level 1, boss)")) << m.playerFalls[0];
}
}  // namespace
}  // namespace nockout::testing
