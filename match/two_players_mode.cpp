/*
 * Runs a timed duel between two sides, either of which the computer may play. Start hooks the
 * screens and the drag controllers to the game state; StartGame resets the score, spawns both
 * fighters and starts the clock. A fallen fighter scores for the other side and is replaced at
 * once, after which the targets are assigned again. The duel ends when the clock runs out or a
 * side forfeits, and the winner is settled before the results come up.
 */
#include "match/two_players_mode.h"

#include "combat/aiming/player_controller.h"
#include "combat/arrow.h"
#include "combat/stickman.h"
#include "combat/stickman_ai.h"
#include "data/game_data.h"
#include "match/animated_background_controller.h"
#include "match/scenes.h"
#include "match/two_players_ui.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "services/goad.h"
#include "services/rava.h"

namespace nockout {

namespace {
constexpr const char* kSceneName = "gameplay-2players";
}

// Both listeners are subscribed before PrepareGame runs, so they hear of the state changes it
// makes.
void TwoPlayersMode::Start() {
    OnGameStateChange.Subscribe([this](Gameplay_State s) { CampaignMode_OnGameStateChange(s); });
    // The field takes drags only while the duel runs: not under the world choice nor the results.
    OnGameStateChange.Subscribe([this](Gameplay_State s) {
        if (s != Gameplay_State::Ingame && s != Gameplay_State::PostGame) return;
        for (auto* c : {controllerLeft.get(), controllerRight.get()})
            if (c) c->GetObject().SetActive(s == Gameplay_State::Ingame);
        // The results stand on their own: the field's fighters step off it.
        if (s == Gameplay_State::PostGame)
            for (auto& h : sticks)
                if (Stickman* f = h.get()) {
                    // The platform is switched off on its own because hiding the fighter's object
                    // is not relied on to hide it.
                    if (nk::Object* platform = f->GroundTF()) platform->SetActive(false);
                    f->GetObject().SetActive(false);
                }
        // And so do the arrows still flying or stuck in the ground.
        if (s == Gameplay_State::PostGame)
            for (Arrow* a : GetWorld().FindObjectsOfType<Arrow>()) a->GetObject().Destroy();
    });
    // The listener above ignores the pre-game state, so the controllers have to be switched off
    // here once.
    for (auto* c : {controllerLeft.get(), controllerRight.get()})
        if (c) c->GetObject().SetActive(false);
    PrepareGame();
}

void TwoPlayersMode::CampaignMode_OnGameStateChange(Gameplay_State state) {
    ShowScreenOf(state, {pregame.get(), ingame.get(), postgame.get(), pausegame.get()});
}

void TwoPlayersMode::StartGame() {
    // The start button may be pressed only once per scene.
    if (GameState() != Gameplay_State::Pregame) return;
    // Seeding comes before the spawns, so the same seed starts the duel from the same random
    // sequence. The XOR keeps different seeds different.
    if (matchSeed) nk::rng().Seed(*matchSeed ^ 0x5851F42D4C957F2Dull);
    if (auto* bg = AnimatedBackgroundController::instance) bg->ShowBackground(currentWorld);
    rightKill = 0;
    rightHeadshot = 0;
    playTime = kMatchSeconds;
    leftKill = 0;
    leftHeadshot = 0;
    SpawnPlayerLeft();
    SpawnPlayerRight();
    // Comes after both spawns, since a side can be aimed at the other once both exist.
    AssignTargets();
    StartRoutine(clockTickTick());
    Game::StartGame();
}

// Only stores the values; they are read when a side is spawned, so a change during the duel shows
// at that side's next respawn.
void TwoPlayersMode::SetLoadouts(const Loadout& l, const Loadout& r) {
    leftOutfit = l.outfit, leftOutfitLevel = l.outfitLevel, leftBow = l.bow, leftBowLevel = l.bowLevel;
    leftJewel = l.jewel, leftJewelLevel = l.jewelLevel;
    rightOutfit = r.outfit, rightOutfitLevel = r.outfitLevel, rightBow = r.bow, rightBowLevel = r.bowLevel;
    rightJewel = r.jewel, rightJewelLevel = r.jewelLevel;
}

Stickman* TwoPlayersMode::LeftFighter() const { return left_.get(); }
Stickman* TwoPlayersMode::RightFighter() const { return right_.get(); }

void TwoPlayersMode::SpawnPlayerLeft() { SpawnSide(true); }
void TwoPlayersMode::SpawnPlayerRight() { SpawnSide(false); }

// Serves the start and the respawns. The side's handle is overwritten even when the spawn fails,
// so it does not go on pointing at the fallen fighter.
void TwoPlayersMode::SpawnSide(bool left) {
    const nk::Vec3 pos = GetSpawnPosition(left, PlayerSpawnBox());
    Stickman* s = SpawnStickman("Player", pos, left ? Player_Side::Left : Player_Side::Right, left ? 0 : 1, 0,
                                left ? leftOutfit : rightOutfit, left ? leftOutfitLevel : rightOutfitLevel,
                                left ? leftBow : rightBow, left ? leftBowLevel : rightBowLevel,
                                left ? leftJewel : rightJewel, left ? leftJewelLevel : rightJewelLevel, false);
    (left ? left_ : right_) = s;
    if (!s) return;
    const bool computer = left ? computerLeft : computerRight;
    // A side played by the computer gets no archer in its controller, so drags there do not steer
    // the fighter.
    if (PlayerController* c = (left ? controllerLeft : controllerRight).get()) c->archer = computer ? nullptr : s;
    if (computer) {
        if (auto* ai = s->GetObject().Get<StickmanAI>()) {
            ai->archer = s;
            ai->SetLevel(computerLevel);
            ai->SetEnabled(true);
        }
    }
    if (TwoPlayersIngameUI* ui = ingame.get()) {
        // The fighter's events hold the screen by handle, so a change after the screen is gone is
        // ignored.
        nk::Handle<TwoPlayersIngameUI> h(ui);
        s->OnHealthChange.Subscribe([h, left](float v) {
            if (auto* u = h.get()) left ? u->ShowPlayerHealthLeft(v) : u->ShowPlayerHealthRight(v);
        });
        s->OnManaChange.Subscribe([h, left](float v) {
            if (auto* u = h.get()) left ? u->ShowPlayerManaLeft(v) : u->ShowPlayerManaRight(v);
        });
        // The bars are filled by hand because on a respawn they still show the last state of the
        // fallen fighter.
        if (left) {
            ui->ShowPlayerHealthLeft(1);
            ui->ShowPlayerManaLeft(1);
        } else {
            ui->ShowPlayerHealthRight(1);
            ui->ShowPlayerManaRight(1);
        }
    }
}

// Has to run after a respawn too: the survivor's AI was aimed at the fighter that fell. An AI that
// is not enabled is left alone.
void TwoPlayersMode::AssignTargets() {
    for (Stickman* s : {left_.get(), right_.get()}) {
        if (!s) continue;
        auto* ai = s->GetObject().Get<StickmanAI>();
        if (ai && ai->Enabled()) ai->SetTarget(s == left_.get() ? right_.get() : left_.get());
    }
}

// Waits before it counts, so a duel of 3 seconds shows 2, 1 and 0 and then ends. StopAllRoutines
// is called from inside one of those routines, so nothing but the ending follows it.
nk::Routine TwoPlayersMode::clockTickTick() {
    while (playTime > 0) {
        co_await nk::wait(1.0);
        --playTime;
        if (TwoPlayersIngameUI* ui = ingame.get()) ui->ShowTime(playTime);
        if (playTime <= 0) {
            StopAllRoutines();
            Endgame();
            co_return;
        }
    }
}

// The point goes to the side opposite the fallen fighter, whoever shot. The respawn replaces that
// side's handle, so a second report for the same fighter matches neither side and scores nothing.
void TwoPlayersMode::StickmanDie(Stickman* s, Stickman* /*k*/, bool headshot) {
    if (!s) return;
    if (s == right_.get()) {
        leftKill += 1;
        if (headshot) leftHeadshot += 1;
        SpawnPlayerRight();
    } else if (s == left_.get()) {
        rightKill += 1;
        if (headshot) rightHeadshot += 1;
        SpawnPlayerLeft();
    }
    AssignTargets();
    std::erase_if(sticks, [s](const nk::Handle<Stickman>& h) { return h.get() == s || !h; });
    // The delay leaves the fallen body on the field for 5 seconds; it is already off the list by
    // then.
    s->GetObject().Destroy(5.0f);
}

// Headshots break a tie on kills: 3 to 3 with 2 headshots to 1 gives 1 (left), and equal headshots
// give 0, a draw.
int TwoPlayersMode::DecideWinner(int lk, int rk, int lh, int rh) {
    if (lk > rk) return 1;
    if (rk > lk) return 2;
    if (lh > rh) return 1;
    if (rh > lh) return 2;
    return 0;
}

const char* TwoPlayersMode::ResultText(int side, bool versusComputer) {
    if (side == 1) return "Player 1 Wins";
    if (side == 2) return versusComputer ? "Computer Wins" : "Player 2 Wins";
    return "DRAW!";
}

// Here 0 means the left side and other values the right, while winSide uses 1 and 2. A duel still
// in pre-game is started first so that it can end in the usual way, and the clock this starts is
// stopped again.
void TwoPlayersMode::Forfeit(int winner) {
    if (GameState() == Gameplay_State::PostGame) return;
    if (GameState() == Gameplay_State::Pregame) StartGame();
    forfeitWinSide_ = winner == 0 ? 1 : 2;
    StopAllRoutines();
    Endgame();
}

void TwoPlayersMode::Endgame() {
    // Set before the base ending runs, so whatever that shows finds the winner decided. A forfeit
    // outranks the score.
    winSide = forfeitWinSide_ != 0 ? forfeitWinSide_ : DecideWinner(leftKill, rightKill, leftHeadshot, rightHeadshot);
    Game::Endgame();
    if (GOAD* ads = GOAD::Find()) ads->ShowInterstial();
}

// A rematch handler takes over completely; otherwise GameData loads the duel if it can, and the
// plain scene load is the last resort.
void TwoPlayersMode::Replay() {
    if (onRematch) {
        onRematch();
        return;
    }
    if (GameData* gd = GameData::instance; gd && gd->CanLoadScenes()) {
        gd->LoadGame(2, 0, 0);
        return;
    }
    GetWorld().LoadSceneAsync(kSceneName);
}

void TwoPlayersMode::BackToMenu() {
    nk::World& w = GetWorld();
    // Done before the early returns, so a slowed or stopped clock is not carried along on any way
    // out.
    w.Time().timeScale = 1;
    if (onLeave) {
        onLeave();
        return;
    }
    // The scene loader leads to this duel's pre-game while the game has no menu.
    if (GameData* gd = GameData::instance; gd && gd->CanLoadScenes()) {
        gd->LoadMenu();
        return;
    }
    if (!w.HasScene("menu")) {
        nk::log_info("two players: no menu yet; back to the pre-game screen");
        w.LoadSceneAsync(kSceneName);
        return;
    }
    w.LoadSceneAsync("menu");
}

void TwoPlayersMode::Share() {
    if (RAVA* r = RAVA::Find()) r->Share();
}

}  // namespace nockout
