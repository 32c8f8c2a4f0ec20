// The two-player duel as a scene: states and screens, the clock, deaths and replacement, results.
#include <gtest/gtest.h>

#include <vector>

#include "combat/stickman_part.h"
#include "match/spawn_grid.h"
#include "platform/physics/physics.h"
#include "match/two_players_ui.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"
#include "match_fixture.h"
#include "services/goad.h"
#include "services/local_ad_service.h"
#include "services/rava.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

struct Shown {
    bool pre, in, post, pause;
    friend bool operator==(const Shown&, const Shown&) = default;
};

Shown screens(const TwoPlayersMode& m) {
    return {m.pregame->GetObject().ActiveSelf(), m.ingame->GetObject().ActiveSelf(),
            m.postgame->GetObject().ActiveSelf(), m.pausegame->GetObject().ActiveSelf()};
}

// Kills a fighter as an arrow on the chest or the head would, credited to `killer`.
void Kill(Stickman* victim, Stickman* killer, bool head) {
    ASSERT_NE(victim, nullptr);
    StickmanPart* zone = nullptr;
    for (auto& p : victim->parts)
        if (p && p->head == head) zone = p.get();
    ASSERT_NE(zone, nullptr);
    victim->OnHit(zone, 100000.0f, 1, 1, {1, 0}, head, killer, false);
    ASSERT_FALSE(victim->IsAlive());
}


}  // namespace

TEST_F(MatchTest, StatesDriveTheScreenTable) {
    TwoPlayersMode& m = Duel();
    std::vector<Gameplay_State> raised;
    m.OnGameStateChange.Subscribe([&](Gameplay_State s) { raised.push_back(s); });
    EXPECT_EQ(m.GameState(), Gameplay_State::Pregame);
    EXPECT_EQ(screens(m), (Shown{true, false, false, false}));

    m.StartGame();
    EXPECT_EQ(screens(m), (Shown{false, true, false, false}));
    // A second press of start in the same scene changes nothing.
    m.StartGame();
    EXPECT_EQ(raised, (std::vector<Gameplay_State>{Gameplay_State::Ingame}));

    // Pause shows over the match without hiding it; resume hides it again.
    m.PauseGame();
    EXPECT_EQ(W().Time().timeScale, 0.0f);
    EXPECT_EQ(screens(m), (Shown{false, true, false, true}));
    m.ResumeGame();
    EXPECT_EQ(W().Time().timeScale, 1.0f);
    EXPECT_EQ(screens(m), (Shown{false, true, false, false}));
    EXPECT_EQ(raised, (std::vector<Gameplay_State>{Gameplay_State::Ingame, Gameplay_State::Pause,
                                                    Gameplay_State::Ingame}));
}

TEST_F(MatchTest, ClockStandsStillWhilePausedAndEndsTheDuel) {
    TwoPlayersMode& m = Duel();
    GOAD* ads = MakeAdvertising(W(), AdsMode::Instant);
    GOAD::SetTimeShowAds(0);
    m.StartGame();
    Seconds(20.2f);
    EXPECT_EQ(m.playTime, 40);
    EXPECT_EQ(m.ingame->timeText->text, "00:40");
    m.PauseGame();
    Seconds(100);  // frames keep coming, game time does not
    EXPECT_EQ(m.playTime, 40);
    m.ResumeGame();
    Seconds(31.0f);
    EXPECT_EQ(m.ingame->timeText->text, "00:9");  // no leading zero
    EXPECT_EQ(m.GameState(), Gameplay_State::Ingame);
    Seconds(10);
    EXPECT_EQ(m.playTime, 0);
    EXPECT_EQ(m.GameState(), Gameplay_State::PostGame);
    EXPECT_EQ(screens(m), (Shown{false, false, true, false}));
    EXPECT_EQ(ads->GetObject().Get<LocalAdService>()->InterstitialsShown(), 1);
    // The clock stopped with the match.
    Seconds(3);
    EXPECT_EQ(m.playTime, 0);
}

TEST_F(MatchTest, DeathsScoreForTheOtherSideAndAreReplacedAtOnce) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    Stickman* left = m.LeftFighter();
    Stickman* right = m.RightFighter();
    ASSERT_TRUE(left && right);
    EXPECT_EQ(m.sticks.size(), 2u);
    EXPECT_LT(left->GetObject().Position().x, 0);
    EXPECT_GT(right->GetObject().Position().x, 0);
    EXPECT_EQ(left->teamID, 0);
    EXPECT_EQ(right->teamID, 1);
    EXPECT_EQ(m.controllerLeft->archer.get(), left);
    EXPECT_EQ(m.controllerRight->archer.get(), right);

    Kill(right, left, true);
    EXPECT_EQ(m.leftKill, 1);
    EXPECT_EQ(m.leftHeadshot, 1);
    Stickman* right2 = m.RightFighter();
    ASSERT_NE(right2, nullptr);
    EXPECT_NE(right2, right);
    EXPECT_EQ(m.controllerRight->archer.get(), right2);
    // The fallen one left the list; its body goes 5 s later.
    EXPECT_EQ(m.sticks.size(), 2u);
    nk::Handle<Stickman> gone(right);
    Seconds(4.8f);
    EXPECT_TRUE(gone);
    Seconds(0.4f);
    EXPECT_FALSE(gone);

    // A kill credited to nobody in particular still scores for the other side.
    Kill(m.LeftFighter(), nullptr, false);
    EXPECT_EQ(m.rightKill, 1);
    EXPECT_EQ(m.rightHeadshot, 0);
    // Bars of the new fighter start full.
    EXPECT_FLOAT_EQ(m.ingame->playerHealthLeft->Value(), 1.0f);
}

TEST_F(MatchTest, ResultRules) {
    struct Case { int lk, rk, lh, rh, win; const char* text; };
    const Case cases[] = {
        {0, 0, 0, 0, 0, "DRAW!"},
        {3, 3, 2, 1, 1, "Player 1 Wins"},
        {3, 3, 1, 2, 2, "Player 2 Wins"},
        {2, 2, 1, 1, 0, "DRAW!"},
        {1, 4, 1, 0, 2, "Player 2 Wins"},
        {5, 4, 0, 4, 1, "Player 1 Wins"},  // kills come before headshots
    };
    for (const Case& c : cases) {
        const int w = TwoPlayersMode::DecideWinner(c.lk, c.rk, c.lh, c.rh);
        EXPECT_EQ(w, c.win) << c.lk << ":" << c.rk << " " << c.lh << ":" << c.rh;
        EXPECT_STREQ(TwoPlayersMode::ResultText(w), c.text);
    }
}

TEST_F(MatchTest, PostGameShowsCountsAndTheLastSecondKillCounts) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Seconds(59.5f);
    Kill(m.RightFighter(), m.LeftFighter(), false);
    Kill(m.RightFighter(), m.LeftFighter(), true);
    Seconds(1);
    ASSERT_EQ(m.GameState(), Gameplay_State::PostGame);
    EXPECT_EQ(m.winSide, 1);
    EXPECT_EQ(m.postgame->lbKillLeft->text, "Kills: 2");
    EXPECT_EQ(m.postgame->lbHeadShotLeft->text, "Headshots: 1");
    EXPECT_EQ(m.postgame->lbKillRight->text, "Kills: 0");
    EXPECT_EQ(m.postgame->lbHeadShotRight->text, "Headshots: 0");
    EXPECT_EQ(m.postgame->lbResult->text, "Player 1 Wins");
    // The share button opens the share sheet at the end of the frame.
    RAVA* rava = MakeSharing(W());
    int captures = 0;
    rava->capture = [&](const std::filesystem::path&, bool, std::function<void(bool)> done) {
        ++captures;
        if (done) done(false);
    };
    m.postgame->Share();
    Step();
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(rava->GetObject().Get<LocalShareSheet>()->Shares(), 1);
}

TEST_F(MatchTest, ReplayLoadsTheSceneAgainWithFreshScores) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    Kill(m.RightFighter(), m.LeftFighter(), false);
    m.Replay();
    Step(4);
    auto* again = W().FindObjectOfType<TwoPlayersMode>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GameState(), Gameplay_State::Pregame);
    again->StartGame();
    EXPECT_EQ(again->leftKill, 0);
    EXPECT_EQ(again->playTime, 60);
    // Back to the menu goes to this pre-game screen while there is no menu, and unpauses.
    again->PauseGame();
    again->BackToMenu();
    Step(4);
    EXPECT_EQ(W().Time().timeScale, 1.0f);
    EXPECT_EQ(W().FindObjectOfType<TwoPlayersMode>()->GameState(), Gameplay_State::Pregame);
}

TEST_F(MatchTest, WorldChoiceWrapsBothWays) {
    TwoPlayersMode& m = Duel();
    TwoPlayersPregameUI& pre = *m.pregame;
    const int n = static_cast<int>(pre.backgrounds.size());
    ASSERT_GE(n, 2);
    pre.SetWorld(0);
    pre.PrevWorld();
    EXPECT_EQ(m.currentWorld, n - 1);
    EXPECT_EQ(pre.bgImage->picture, pre.backgrounds.back());
    pre.NextWorld();
    EXPECT_EQ(m.currentWorld, 0);
    pre.NextWorld();
    EXPECT_EQ(m.currentWorld, 1);
    EXPECT_EQ(pre.lbWorldName->text, Tables().GetWorld(1)->name);
    // The chosen world's backdrop shows when the duel starts.
    m.StartGame();
    EXPECT_EQ(AnimatedBackgroundController::instance->showingBG, 1);
}

TEST_F(MatchTest, AutoplayPutsBothSidesUnderComputerControl) {
    MatchLaunch launch;
    launch.autoplay = true;
    TwoPlayersMode& m = Duel(launch);
    m.StartGame();
    Step(2);
    for (Stickman* s : {m.LeftFighter(), m.RightFighter()}) {
        ASSERT_NE(s, nullptr);
        auto* ai = s->GetObject().Get<StickmanAI>();
        ASSERT_NE(ai, nullptr);
        EXPECT_TRUE(ai->Enabled());
        EXPECT_EQ(ai->enemy.get(), s == m.LeftFighter() ? m.RightFighter() : m.LeftFighter());
    }
    EXPECT_EQ(m.controllerLeft->archer.get(), nullptr);
    // The replacement is targeted, and targets the survivor.
    Kill(m.RightFighter(), m.LeftFighter(), false);
    auto* ai = m.RightFighter()->GetObject().Get<StickmanAI>();
    EXPECT_EQ(ai->enemy.get(), m.LeftFighter());
    EXPECT_EQ(m.LeftFighter()->GetObject().Get<StickmanAI>()->enemy.get(), m.RightFighter());
}

TEST_F(MatchTest, PreviewFiguresStandOnTheirAnchorsFacingEachOther) {
    TwoPlayersMode& m = Duel();
    TwoPlayersPregameUI& pre = *m.pregame;
    auto* left = pre.posLeft->GetInChildren<Stickman>();
    auto* right = pre.posRight->GetInChildren<Stickman>();
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->GetObject().LocalScale(), (nk::Vec2{40, 40}));
    EXPECT_EQ(right->GetObject().LocalScale(), (nk::Vec2{-40, 40}));
    EXPECT_EQ(left->GetObject().LocalPosition(), (nk::Vec2{0, -30}));
    EXPECT_EQ(left->teamID, 0);
    EXPECT_EQ(right->teamID, 1);
    // Display only: no collider takes part in the fight.
    for (auto* c : left->GetObject().GetAllInChildren<nk::Collider>()) EXPECT_FALSE(c->Enabled());
    // They go with the screen, and the post-game screen brings its own.
    m.StartGame();
    Step(2);
    EXPECT_EQ(pre.posLeft->GetInChildren<Stickman>(), nullptr);
}

TEST_F(MatchTest, ScreenButtonsAreWiredToTheMode) {
    TwoPlayersMode& m = Duel();
    auto* canvas = W().FindObjectOfType<nk::UiCanvas>();
    ASSERT_NE(canvas, nullptr);
    auto tap = [&](const char* name) {
        nk::Object* o = W().FindByName(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->ActiveInHierarchy()) << name;
        Step(1);  // a screen shown this frame is laid out (anchored) by the next
        const nk::Vec2 at = canvas->UiToScreen(o->Get<nk::UiSprite>()->UiBounds().Center());
        W().GetInput().Press(9, at);
        Step(1);
        W().GetInput().Release(9, at);
        Step(1);
    };
    tap("NextWorld");
    EXPECT_EQ(m.currentWorld, 1);
    tap("START");
    EXPECT_EQ(m.GameState(), Gameplay_State::Ingame);
    // A tap on a button never reaches the field behind it.
    EXPECT_FALSE(m.controllerLeft->dragger->dragging);
    tap("Pause");
    EXPECT_EQ(m.GameState(), Gameplay_State::Pause);
    tap("RESUME");
    EXPECT_EQ(m.GameState(), Gameplay_State::Ingame);
    EXPECT_EQ(m.LeftFighter()->arrows, 0);
}

TEST_F(MatchTest, EscapePausesTheRunningDuel) {
    TwoPlayersMode& m = Duel();
    W().GetInput().KeyPress(nk::Key::Escape);
    Step(1);
    EXPECT_EQ(m.GameState(), Gameplay_State::Pregame);  // nothing to pause yet
    m.StartGame();
    W().GetInput().KeyPress(nk::Key::Escape);
    Step(1);
    EXPECT_EQ(m.GameState(), Gameplay_State::Pause);
    // And again: the duel goes on.
    W().GetInput().KeyPress(nk::Key::Escape);
    Step(1);
    EXPECT_EQ(m.GameState(), Gameplay_State::Ingame);
    EXPECT_EQ(W().Time().timeScale, 1.0f);
}
