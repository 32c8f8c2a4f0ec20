/*
 * Runs the level named by one stored number and feeds enemies in until the first goal's amount is
 * reached. PrepareGame has to find the level before StartGame will do anything. StartGame puts out
 * the opening enemies; from then on each death starts a routine that either brings a replacement
 * or checks for the win. The sum of enemyCount and pendingSpawns decides which.
 */
#include "match/campaign_mode.h"

#include "combat/stickman.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "match/animated_background_controller.h"
#include "match/solo_ui.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace nockout {

// The stored number is the world times 100 plus the level index, both from zero: 117 is world 1,
// index 17, titled "Level 18".
int CampaignMode::PlayingWorld() { return PlayerData::LastPlayedCampaign() / 100; }
int CampaignMode::PlayingLevelIndex() { return PlayerData::LastPlayedCampaign() % 100; }

std::string CampaignMode::LevelTitle() const {
    const GameData* gd = GameData::instance;
    const World* w = gd ? gd->GetWorld(PlayingWorld()) : nullptr;
    return (w ? w->name : "World " + std::to_string(PlayingWorld() + 1)) + " - Level " +
           std::to_string(PlayingLevelIndex() + 1);
}

// Gives 0 without a level or goals, which EnemyDied rules out before dividing by it.
int CampaignMode::Quota() const {
    return playingLevel && !playingLevel->missionList.empty() ? playingLevel->missionList[0].mAmount : 0;
}

// The limits are stored numbers, not counts of levels: 109 (world 1, index 9) still gives 5, and
// 110 gives 10.
float CampaignMode::MoveChanceFor(int id) {
    if (id < 10) return 0;
    if (id < 110) return 5;
    if (id < 210) return 10;
    return 15;
}

float CampaignMode::BarChanceFor(int id) {
    if (id < 5) return 0;
    if (id < 15) return 5;
    if (id < 110) return 10;
    return 15;
}

float CampaignMode::MoveChance() const { return MoveChanceFor(PlayerData::LastPlayedCampaign()); }

void CampaignMode::PrepareGame() {
    const int id = PlayerData::LastPlayedCampaign();
    GameData* gd = GameData::instance;
    playingLevel = gd ? gd->GetLevel(id) : nullptr;
    if (!playingLevel || playingLevel->missionList.empty())
        nk::log_error("campaign: no level " + std::to_string(id) + " with goals in the campaign table");
    if (const World* w = gd ? gd->GetWorld(id / 100) : nullptr)
        if (auto* bg = AnimatedBackgroundController::instance) bg->ShowBackground(w->id);
    Game::PrepareGame();
}

void CampaignMode::StartGame() {
    // SpawnEnemy reads playingLevel without a check and relies on this test.
    if (GameState() != Gameplay_State::Pregame || !playingLevel || playingLevel->missionList.empty()) return;
    waittoend = false;
    enemyCount = 0;
    pendingSpawns = 0;
    SpawnPlayer();
    for (int i = 0; i < playingLevel->startEnemies; ++i) SpawnEnemy(false);
    IsGameWin = false;
    SetupLenXuong(nk::rng().Range(0.0f, 100.0f) < BarChanceFor(PlayerData::LastPlayedCampaign()));
    Game::StartGame();
}

void CampaignMode::SpawnEnemy(bool boss) {
    const Level& lv = *playingLevel;
    // Each computer archer's skill is drawn from the level's whole range.
    const int aiLevel = nk::rng().Range(lv.minDifficulty, lv.maxDifficulty + 1);
    Loadout l;
    int stick = 0;
    if (boss) {
        stick = lv.maxDifficulty;
        l = {lv.bossOutfit, stick, lv.bossBow, stick, lv.bossJewel, stick};
    } else {
        // The first world's archers are all beginners, whatever the level says.
        stick = PlayingWorld() == 0 ? 0 : lv.botDifficulty();
        l = {0, stick, 0, stick, 0, stick};
    }
    SpawnEnemyFighter("Enemy" + std::to_string(enemyCount), boss, stick, l, aiLevel);
}

void CampaignMode::EnemyDied(Stickman* s, bool /*headshot*/) {
    StartRoutine(CSpawnEnemy(s));
    const Stickman* p = Player();
    if (SoloIngameUI* ui = ingame.get(); ui && p && Quota() > 0)
        ui->ShowGameProgress(static_cast<float>(p->kills) / static_cast<float>(Quota()));
}

nk::Routine CampaignMode::CSpawnEnemy(nk::Handle<Stickman> s) {
    const int quota = Quota();
    if (enemyCount + pendingSpawns < quota) {
        // With a quota of 10, an enemyCount of 9 and nothing pending, this death takes the last
        // slot, the boss's if the level has one.
        const bool boss = playingLevel->hasBoss && enemyCount + pendingSpawns == quota - 1;
        pendingSpawns += 1;
        if (boss) {
            if (nk::Object* b = bossFight.get()) b->SetActive(true);
            co_await nk::wait(1.0);
        } else {
            co_await nk::wait(0.25);
        }
        // The slot is given back right before the spawn, with no wait between them, so no other
        // death can claim it.
        pendingSpawns -= 1;
        SpawnEnemy(boss);
    } else if (const Stickman* p = Player(); p && p->kills >= quota) {
        // The win is recorded even while CountingSurvive holds; only the call to Endgame is
        // skipped then.
        IsGameWin = true;
        if (!CountingSurvive()) Endgame();
    }
    // Both branches end here, so a replaced archer is removed only after the wait, which is why a
    // handle carries it.
    RemoveFallen(s.get());
}

}  // namespace nockout
