#pragma once
// A campaign match: one level of one world (the stored LastPlayedCampaign). The level's enemies
// stand at the start; each that falls is replaced after a short wait until the level's quota has
// come, the last of them the boss when the level has one. The level is won once the quota has
// come and the player has killed that many, lost when the player falls for good.
//
// Replacements reserve their slot before they wait: several enemies falling within one wait never
// bring more enemies than the quota.
#include "match/solo_mode.h"

namespace nockout {

struct Level;

class CampaignMode : public SoloMode {
public:
    const Level* playingLevel = nullptr;
    // Replacements waiting to appear; each holds one slot of the quota.
    int pendingSpawns = 0;

    [[nodiscard]] bool IsSurvival() const override { return false; }
    [[nodiscard]] std::string LevelTitle() const override;
    // World and level index of the stored LastPlayedCampaign.
    [[nodiscard]] static int PlayingWorld();
    [[nodiscard]] static int PlayingLevelIndex();
    // The first goal's amount: enemies the level brings and kills it needs.
    [[nodiscard]] int Quota() const;
    // Chances in percent by LastPlayedCampaign.
    [[nodiscard]] static float MoveChanceFor(int lastPlayed);
    [[nodiscard]] static float BarChanceFor(int lastPlayed);

    void StartGame() override;

protected:
    void PrepareGame() override;
    void EnemyDied(Stickman* s, bool headshot) override;
    [[nodiscard]] float MoveChance() const override;
    [[nodiscard]] DailyMissionType PlayMission() const override { return DailyMissionType::PlayCampaign; }

private:
    void SpawnEnemy(bool boss);
    nk::Routine CSpawnEnemy(nk::Handle<Stickman> s);
};

}  // namespace nockout
