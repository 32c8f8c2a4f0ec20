/*
 * Runs the survival rules: how hard a level is, who appears, and what kills and the level pay.
 * Starting a match reads the stored level, spawns the player and the first enemies, and from then
 * on deaths drive the flow. An enemy's death adds points and starts a routine, which sends another
 * ordinary enemy, brings in the boss or ends the match with a win. The level tables are plain
 * functions of the level number, and the member functions feed them the current level.
 */
#include "match/survival_mode.h"

#include <algorithm>
#include <cmath>

#include "combat/stickman.h"
#include "combat/stickman_ai.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "match/animated_background_controller.h"
#include "match/solo_ui.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace nockout {

bool SurvivalMode::IsTryMatch() const { return GameData::instance && GameData::instance->IsFreeTrial; }

std::string SurvivalMode::LevelTitle() const {
    const GameData* gd = GameData::instance;
    const World* w = gd ? gd->GetWorld(currentWorld) : nullptr;
    return (w ? w->name : "World " + std::to_string(currentWorld + 1)) + " - Level " +
           std::to_string(PlayerData::LevelSurvival() % 100 + 1);
}

void SurvivalMode::SetCurrentLevelPoint(float v) {
    currentLevelPoint_ = v;
    OnLevelPointChange.Invoke(v, GetLevelTarget());
}

float SurvivalMode::LevelTarget(int L, bool tryMatch, float startPoint) {
    if (tryMatch) return 3125;
    if (L < 2) return 125;
    if (L < 4) return 250;
    if (L < 7) return 375;
    if (L < 10) return 500;
    if (L < 13) return 625;
    // With the default startPoint, level 13 gives 100 * 1.08^3 + 1000, about 1126; from level 31
    // on the sum passes 1500 and the cap holds.
    const float t = startPoint * std::pow(1.08f, static_cast<float>(L - 10)) + 1000.0f;
    return std::clamp(t, 0.0f, 1500.0f);
}

float SurvivalMode::GetLevelTarget() const { return LevelTarget(currentLevel, IsTryMatch(), startPoint); }

int SurvivalMode::BossRankFor(int L) { return L < 60 ? 3 : L < 80 ? 4 : 5; }
int SurvivalMode::BotRankFor(int L) { return L < 40 ? 3 : L < 60 ? 4 : 5; }

float SurvivalMode::MoveChanceFor(int L) {
    if (L < 10) return 0;
    if (L < 30) return 15;
    if (L < 70) return 25;
    return 35;
}

float SurvivalMode::BarChanceFor(int L) {
    if (L < 5) return 0;
    if (L < 10) return 10;
    if (L < 40) return 20;
    return 30;
}

// The roll is fresh per call, so StartGame keeps the result in a local for its loop. At level 30 a
// roll of 12 gives three enemies and a roll of 50 gives two.
int SurvivalMode::NumEnemiesStart() const {
    if (IsTryMatch()) return 3;
    const int L = currentLevel;
    const float r = nk::rng().Range(0.0f, 100.0f);
    if (L < 10) return 1;
    if (L <= 24) return r < 15 ? 2 : 1;
    if (L <= 79) return r < 20 ? 3 : 2;
    return r < 25 ? 4 : 3;
}

void SurvivalMode::PrepareGame() {
    const GameData* gd = GameData::instance;
    currentLevel = PlayerData::LevelSurvival();
    currentWorld = nk::rng().Range(0, gd ? gd->GetWorldCount() : 1);
    if (auto* bg = AnimatedBackgroundController::instance) bg->ShowBackground(currentWorld);
    Game::PrepareGame();
}

Loadout SurvivalMode::PlayerLoadout() const {
    if (!IsTryMatch()) return EquippedLoadout();
    // The day's try: the offered outfit and bow at the survival level, no jewel.
    const int L = PlayerData::LevelSurvival();
    return {GameData::TryOutfit(), L, GameData::TryBow(), L, 0, 0};
}

void SurvivalMode::StartGame() {
    if (GameState() != Gameplay_State::Pregame) return;
    bossSpawned = false;
    bossKilled = false;
    waittoend = false;
    enemyCount = 0;
    currentLevel = PlayerData::LevelSurvival();
    SpawnPlayer();
    const int n = NumEnemiesStart();
    for (int i = 0; i < n; ++i) SpawnEnemy(false);
    IsGameWin = false;
    SetupLenXuong(nk::rng().Range(0.0f, 100.0f) < BarChanceFor(currentLevel));
    Game::StartGame();
}

void SurvivalMode::SpawnEnemy(bool boss) {
    const GameData* gd = GameData::instance;
    if (!gd) return;
    const int L = currentLevel;
    const bool tryMatch = IsTryMatch();
    // Keeps the bounds between 0 and the current level. At level 20 the bounds are 14 and 16 for
    // an ordinary enemy, 16 and 18 for a boss; at level 3 the ordinary ones both become 0.
    auto clampL = [L](int v) { return std::clamp(v, 0, L); };
    const int a = nk::rng().Range(clampL(L - 6), clampL(L - 4));
    const int b = nk::rng().Range(clampL(L - 4), clampL(L - 2));
    const int ordinary = tryMatch || L < 10 ? 0 : a;
    const int bossLevel = tryMatch ? 0 : b;
    Loadout l;
    int stick = 0;
    std::string name;
    if (boss) {
        const bool gentle = L < 20;
        l.outfit = gd->GetRandomStickmanIDByRankEqualOrLower(bossRank(), false, gentle);
        l.bow = gd->GetRandomBowIDByRankEqualOrLower(bossRank(), gentle);
        l.jewel = gd->GetRandomJewelIDByRankEqualOrLower(bossRank(), gentle);
        stick = bossLevel;
        name = "Boss" + std::to_string(enemyCount);
    } else {
        l.bow = gd->GetRandomBowIDByRankEqualOrLower(botRank(), L < 30);
        stick = ordinary;
        name = "Enemy" + std::to_string(enemyCount);
    }
    l.outfitLevel = l.bowLevel = l.jewelLevel = stick;
    // A negative id means a table had nothing to offer, and such a loadout is not spawned.
    if (l.outfit < 0 || l.bow < 0 || l.jewel < 0) {
        nk::log_error("survival: the item tables hold nothing of rank " + std::to_string(boss ? bossRank() : botRank()) +
                      " for " + name);
        return;
    }
    Stickman* s = SpawnEnemyFighter(name, boss, stick, l, boss ? L : ordinary);
    if (s) s->PlayerDamage *= 0.85f;
}

void SurvivalMode::EnemyDie(bool headshot) {
    SetCurrentLevelPoint(currentLevelPoint_ + (headshot ? headshotReward : killReward));
}

// The boss flag and the points are both updated before the routine starts, because it decides from
// them what comes next.
void SurvivalMode::EnemyDied(Stickman* s, bool headshot) {
    if (auto* ai = s->GetObject().Get<StickmanAI>(); ai && ai->boss) bossKilled = true;
    EnemyDie(headshot);
    StartRoutine(CSpawnEnemy(s));
    if (SoloIngameUI* ui = ingame.get()) ui->ShowGameProgress(currentLevelPoint_ / GetLevelTarget());
}

nk::Routine SurvivalMode::CSpawnEnemy(nk::Handle<Stickman> s) {
    if (currentLevelPoint_ < GetLevelTarget()) {
        co_await nk::wait(0.25);
        SpawnEnemy(false);
    } else if (sticks.size() == 2) {
        // The fallen enemy still counts in the list here, so two means the player and that enemy.
        // While others stand, the boss waits for their deaths.
        if (!bossSpawned) {
            if (nk::Object* b = bossFight.get()) b->SetActive(true);
            co_await nk::wait(1.0);
            bossSpawned = true;
            SpawnEnemy(true);
        } else if (bossKilled) {
            // The win is recorded even while CountingSurvive() holds the ending back, and
            // WonWhileDown reports it.
            IsGameWin = true;
            if (!CountingSurvive()) Endgame();
        }
    }
    RemoveFallen(s.get());
}

int64_t SurvivalMode::GetGoldReward() const {
    const Stickman* p = Player();
    const int L = currentLevel;
    // With BonusGold() at 1, level 10 gives 160 * 1.05^10, about 260.6. A win with 5 kills and 2
    // headshots adds 257.7 and 176.4, which makes 694 once the fraction is cut. The bonus scales
    // the level part alone.
    double g = levelReward * std::pow(1.05, L) * BonusGold();
    if (IsGameWin && p) g += levelReward * std::pow(1.1, p->kills) + levelReward * std::pow(1.05, p->headshots);
    return static_cast<int64_t>(g);
}

}  // namespace nockout
