#pragma once
// The two-player duel: player 1 on the left, player 2 on the right, 60 seconds of game time.
// Every death scores a kill for the other side and the fallen archer is replaced at once; when
// the clock runs out, more kills win, then more headshots, else a draw. Nothing is earned or kept.
#include <cstdint>
#include <functional>
#include <optional>

#include "match/game.h"
#include "match/loadout.h"

namespace nockout {

class PlayerController;
class TwoPlayersPregameUI;
class TwoPlayersIngameUI;
class TwoPlayersPostGameUI;
class TwoPlayersPauseUI;

class TwoPlayersMode : public Game {
public:
    static constexpr int kMatchSeconds = 60;

    nk::Handle<PlayerController> controllerLeft, controllerRight;
    int playTime = kMatchSeconds;
    int leftKill = 0, leftHeadshot = 0, rightKill = 0, rightHeadshot = 0;
    int leftOutfit = 0, leftBow = 0, rightOutfit = 0, rightBow = 0;
    int currentWorld = 0;
    int winSide = 0;  // 1 left wins, 2 right wins, 0 draw
    nk::Handle<TwoPlayersPregameUI> pregame;
    nk::Handle<TwoPlayersIngameUI> ingame;
    nk::Handle<TwoPlayersPostGameUI> postgame;
    nk::Handle<TwoPlayersPauseUI> pausegame;

    // Sides the computer plays (the attract mode, or one person against the computer), and how
    // well it plays them.
    bool computerLeft = false, computerRight = false;
    int computerLevel = 400;

    // The computer levels a person picks on the pre-game screen when playing against it. Easy
    // shoots about every two seconds and seldom aims close; normal shoots every second and aims
    // close one time in thirteen; hard aims close three times in ten, the most the archer does.
    struct ComputerLevel {
        const char* name;
        int level;
    };
    static constexpr ComputerLevel kComputerLevels[] = {{"EASY", 20}, {"NORMAL", 80}, {"HARD", 400}};
    static constexpr int kDefaultComputerLevel = 1;  // normal
    // The levels and jewels of both sides (0 unless the run sets them), and the duel's own seed:
    // the fight draws from a stream seeded by it, so a recorded duel plays again the same.
    int leftOutfitLevel = 0, leftBowLevel = 0, leftJewel = 0, leftJewelLevel = 0;
    int rightOutfitLevel = 0, rightBowLevel = 0, rightJewel = 0, rightJewelLevel = 0;
    std::optional<uint64_t> matchSeed;
    void SetLoadouts(const Loadout& left, const Loadout& right);

    void StartGame() override;
    void Start() override;

    // The side's current fighter (empty between a death and its replacement).
    [[nodiscard]] Stickman* LeftFighter() const;
    [[nodiscard]] Stickman* RightFighter() const;
    // "Player 1 Wins", "Player 2 Wins" or "DRAW!"; against the computer its win reads
    // "Computer Wins".
    [[nodiscard]] static const char* ResultText(int winSide, bool versusComputer = false);
    // One person on the left against the computer on the right.
    [[nodiscard]] bool VersusComputer() const noexcept { return computerRight && !computerLeft; }
    // The name of the right side on the screens: "PLAYER 2", or "COMPUTER" against it.
    [[nodiscard]] const char* RightName() const noexcept { return VersusComputer() ? "COMPUTER" : "PLAYER 2"; }
    // The result rule on its own: kills, then headshots.
    [[nodiscard]] static int DecideWinner(int leftKill, int rightKill, int leftHeadshot, int rightHeadshot);

    // The other player of an online duel has gone: the duel ends now as a win for `winner`
    // (0 left, 1 right), whatever the score.
    void Forfeit(int winner);

    // An online duel's rematch and leaving (see MatchLaunch); empty in a duel on one device.
    std::function<void()> onRematch, onLeave;
    [[nodiscard]] bool Online() const noexcept { return static_cast<bool>(onRematch); }

    // The post-game and pause buttons.
    void Replay();
    void BackToMenu();
    void Share();

protected:
    void Endgame() override;
    void StickmanDie(Stickman* s, Stickman* k, bool headshot) override;

private:
    void CampaignMode_OnGameStateChange(Gameplay_State state);
    void SpawnPlayerLeft();
    void SpawnPlayerRight();
    void SpawnSide(bool left);
    void AssignTargets();
    nk::Routine clockTickTick();
    nk::Handle<Stickman> left_, right_;
    int forfeitWinSide_ = 0;
};

}  // namespace nockout
