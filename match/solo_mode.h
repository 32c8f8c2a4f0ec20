#pragma once
// What the campaign and survival matches share: one person on the left against computer archers
// on the right, the player's fighter built from the equipped items, the single revive offer, the
// slow-motion end of the match and its report to the daily missions. CampaignMode and
// SurvivalMode derive from it and decide who comes next and when the level is won.
#include <string>
#include <vector>

#include "match/game.h"
#include "match/loadout.h"

namespace nockout {

class PlayerController;
class SoloIngameUI;

class SoloMode : public Game {
public:
    nk::Handle<PlayerController> controller;
    int enemyCount = 0;
    bool IsGameWin = false;
    bool waittoend = false;
    bool IsCallRespawn = false;
    nk::Handle<nk::Object> winEffect, loseEffect, bossFight;
    nk::Handle<nk::Behaviour> pregame, postgame, pausegame;
    nk::Handle<SoloIngameUI> ingame;

    // Who felled the player in this match, one entry a fall: the fighter's name and what it wore.
    std::vector<std::string> playerFalls;

    // The autopilot: the player's fighter is under computer control at this level.
    bool computerPlayer = false;
    int computerLevel = 400;

    [[nodiscard]] PlayerController* PController() const { return controller.get(); }
    [[nodiscard]] Stickman* Player() const;
    // The player fighter's outfit id, -1 without a fighter.
    [[nodiscard]] int PlayerOutfit() const;
    // The player fighter's coin multiplier (1 without a fighter or a Bonus_Gold effect).
    [[nodiscard]] float BonusGold() const;
    // The revive offer is counting down on the in-match screen.
    [[nodiscard]] bool CountingSurvive() const;
    [[nodiscard]] virtual bool IsSurvival() const = 0;
    // The name of the world on show and the level as the player counts it (from 1).
    [[nodiscard]] virtual std::string LevelTitle() const = 0;

    // The revive was granted: a new player fighter where the old one fell.
    void RespawnPlayer();
    void CallEndgame() { Endgame(); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

protected:
    void Endgame() override;
    void StickmanDie(Stickman* s, Stickman* k, bool headshot) override;
    // An enemy fell: the mode's replacement and progress.
    virtual void EnemyDied(Stickman* s, bool headshot) = 0;
    // After a revive: whether the level was won meanwhile.
    [[nodiscard]] virtual bool WonWhileDown() const { return IsGameWin; }
    // The equipment the player fights with (the equipped items unless the mode says otherwise).
    [[nodiscard]] virtual Loadout PlayerLoadout() const;
    // Chance in percent that a fighter of this match glides up and down.
    [[nodiscard]] virtual float MoveChance() const = 0;
    [[nodiscard]] virtual DailyMissionType PlayMission() const = 0;

    Stickman* SpawnPlayer();
    // Spawns one enemy on the right, enabled against the player.
    Stickman* SpawnEnemyFighter(const std::string& name, bool boss, int stickLevel, const Loadout& l, int aiLevel);
    // Takes the fallen out of the list and removes its body a little later.
    void RemoveFallen(Stickman* s);
    [[nodiscard]] bool DrawMove() const;
    // The in-match screen follows this fighter's health, mana and potions.
    void WatchPlayer(Stickman* s);

    nk::Routine cRespawn();
    nk::Routine WaitThenEnd();

private:
    void CampaignMode_OnGameStateChange(Gameplay_State state);
    nk::Handle<Stickman> player_;
    bool watchingPotions_ = false;
};

// The equipped outfit, bow and jewel of the profile, with their levels (0, 0, 0 when an id is
// missing from the inventory).
[[nodiscard]] Loadout EquippedLoadout();

}  // namespace nockout
