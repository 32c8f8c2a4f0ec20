#pragma once
// A survival match: the stored survival level on a random world's backdrop. Enemies keep coming
// and every kill earns points; once the level's target is reached no ordinary enemy comes any
// more, and when the last of them has fallen the boss appears. The boss's fall wins the level.
#include "match/solo_mode.h"
#include "platform/core/event.h"

namespace nockout {

class SurvivalMode : public SoloMode {
public:
    int currentWorld = 0;
    float startPoint = 100, killReward = 125, headshotReward = 250, levelReward = 160;
    int currentLevel = 0;
    bool bossSpawned = false, bossKilled = false;
    // (points, target)
    nk::Event<float, float> OnLevelPointChange;

    [[nodiscard]] bool IsSurvival() const override { return true; }
    [[nodiscard]] std::string LevelTitle() const override;
    [[nodiscard]] bool IsTryMatch() const;

    [[nodiscard]] float CurrentLevelPoint() const noexcept { return currentLevelPoint_; }
    void SetCurrentLevelPoint(float v);
    [[nodiscard]] float GetLevelTarget() const;
    [[nodiscard]] bool IsCompleted() const { return currentLevelPoint_ >= GetLevelTarget(); }
    void EnemyDie(bool headshot);
    [[nodiscard]] int64_t GetGoldReward() const;

    // The rules by level on their own (tests and the pre-game card read them).
    [[nodiscard]] static float LevelTarget(int level, bool tryMatch, float startPoint = 100);
    [[nodiscard]] static int BossRankFor(int level);
    [[nodiscard]] static int BotRankFor(int level);
    [[nodiscard]] static float MoveChanceFor(int level);
    [[nodiscard]] static float BarChanceFor(int level);
    [[nodiscard]] int NumEnemiesStart() const;
    [[nodiscard]] int bossRank() const { return BossRankFor(currentLevel); }
    [[nodiscard]] int botRank() const { return BotRankFor(currentLevel); }

    void StartGame() override;

protected:
    void PrepareGame() override;
    void EnemyDied(Stickman* s, bool headshot) override;
    [[nodiscard]] bool WonWhileDown() const override { return IsGameWin || bossKilled; }
    [[nodiscard]] Loadout PlayerLoadout() const override;
    [[nodiscard]] float MoveChance() const override { return MoveChanceFor(currentLevel); }
    [[nodiscard]] DailyMissionType PlayMission() const override { return DailyMissionType::PlaySurvival; }

private:
    void SpawnEnemy(bool boss);
    nk::Routine CSpawnEnemy(nk::Handle<Stickman> s);
    float currentLevelPoint_ = 0;
};

}  // namespace nockout
