// What a first-time player meets in the duel: how to aim, a drag line that shows on any sky, and,
// against the computer, its name and a level to choose.
#include <gtest/gtest.h>

#include <string>

#include "combat/stickman_ai.h"
#include "match/two_players_ui.h"
#include "match_fixture.h"
#include "platform/render/components.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

// An empty handle counts as not shown, so a false result covers a hint that is gone as well as one
// that is switched off, itself or through a parent.
bool Shown(const nk::Handle<nk::Object>& o) { return o && o->ActiveInHierarchy(); }

// The whole text must match, case included. The label's own visibility is not checked, so a match
// proves only that the screen holds it.
bool ScreenHasLabel(nk::Object& screen, const std::string& text) {
    for (nk::Label* l : screen.GetAllInChildren<nk::Label>(true))
        if (l->text == text) return true;
    return false;
}

}  // namespace

TEST_F(MatchTest, TheFirstDuelShowsHowToAimOnEachHalfUntilThatSidesFirstShot) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    TwoPlayersIngameUI& ui = *m.ingame;
    EXPECT_TRUE(Shown(ui.hintLeft));
    EXPECT_TRUE(Shown(ui.hintRight));
    // Each hint stands on its own half.
    auto* canvas = W().FindObjectOfType<nk::UiCanvas>();
    // 960 is the middle of the 1920 pixel wide screen.
    EXPECT_LT(canvas->UiToScreen(ui.hintLeft->Position()).x, 960);
    EXPECT_GT(canvas->UiToScreen(ui.hintRight->Position()).x, 960);

    const float ppu = PixelsPerUnit();
    // The pull is 8 world units turned into pixels, so it means the same draw at any scale. The
    // left side pulls left and the right side pulls right.
    DragTo(1, {400, 500}, {400 - 8 * ppu, 500});
    EXPECT_TRUE(Shown(ui.hintLeft)) << "aiming alone is not a shot yet";
    Release(1, {400 - 8 * ppu, 500});
    Step(1);
    EXPECT_FALSE(Shown(ui.hintLeft));
    EXPECT_TRUE(Shown(ui.hintRight));
    // The stored flag covers both sides at once: it stays 0 after one side's shot and turns 1 only
    // when both have shot.
    EXPECT_EQ(nk::store().GetInt(kAimHintDoneKey, 0), 0) << "player 2 has not shot yet";
    DragTo(2, {1500, 500}, {1500 + 8 * ppu, 500});
    Release(2, {1500 + 8 * ppu, 500});
    Step(1);
    EXPECT_FALSE(Shown(ui.hintRight));
    EXPECT_EQ(nk::store().GetInt(kAimHintDoneKey, 0), 1);

    // The next duel starts without them.
    world_ = std::make_unique<nk::World>();
    // The new world has its own input, so the screen size must be set again before the duel is
    // built. The stored flag lives outside the world and survives the swap. From here on use next,
    // not m.
    W().GetInput().screenSize = {1920, 1080};
    TwoPlayersMode& next = Duel();
    next.StartGame();
    Step(2);
    EXPECT_FALSE(Shown(next.ingame->hintLeft));
    EXPECT_FALSE(Shown(next.ingame->hintRight));
}

TEST_F(MatchTest, AgainstTheComputerTheScreensNameItAndOfferItsLevels) {
    MatchLaunch launch;
    launch.versusComputer = true;
    TwoPlayersMode& m = Duel(launch);
    Step(1);
    EXPECT_TRUE(ScreenHasLabel(m.pregame->GetObject(), "COMPUTER"));
    EXPECT_FALSE(ScreenHasLabel(m.pregame->GetObject(), "PLAYER 2"));
    TwoPlayersPregameUI& pre = *m.pregame;
    // An assert, because the loop below indexes up to 2.
    ASSERT_EQ(pre.computerLevelButtons.size(), 3u);
    EXPECT_EQ(pre.ComputerLevelIndex(), TwoPlayersMode::kDefaultComputerLevel);

    // Each level is a real difference in how the computer plays, and a tap picks it.
    struct Case { int index; int level; };
    // The order matters: the last tap leaves level 80 chosen, which the started match is checked
    // for below.
    const Case cases[] = {{2, 400}, {0, 20}, {1, 80}};
    auto* canvas = W().FindObjectOfType<nk::UiCanvas>();
    for (const Case& c : cases) {
        nk::Button* b = pre.computerLevelButtons[static_cast<size_t>(c.index)].get();
        const nk::Vec2 at = canvas->UiToScreen(b->GetObject().Get<nk::UiSprite>()->UiBounds().Center());
        W().GetInput().Press(9, at);
        // Press and release fall in separate steps, so the button sees the finger down before it
        // lifts.
        Step(1);
        W().GetInput().Release(9, at);
        Step(1);
        EXPECT_EQ(pre.ComputerLevelIndex(), c.index);
        EXPECT_EQ(m.computerLevel, c.level);
        EXPECT_EQ(b->GetObject().Get<nk::UiSprite>()->picture, "ui_btn_green");
    }
    StickmanAI easy, hard;
    easy.SetLevel(TwoPlayersMode::kComputerLevels[0].level);
    hard.SetLevel(TwoPlayersMode::kComputerLevels[2].level);
    EXPECT_GT(easy.DelayAttack(), hard.DelayAttack());
    // The chance is capped at 0.3 from about level 357, which 400 exceeds. At level 45 it is about
    // 0.044, so level 20 gives less than 5 * 0.044 = 0.22.
    EXPECT_LT(easy.ChanceToHit() * 5, hard.ChanceToHit());

    m.StartGame();
    Step(2);
    EXPECT_EQ(m.RightFighter()->GetObject().Get<StickmanAI>()->Level, 80);
    EXPECT_TRUE(ScreenHasLabel(m.ingame->GetObject(), "CPU"));
    EXPECT_FALSE(Shown(m.ingame->hintRight)) << "the computer needs no hint";
    EXPECT_TRUE(Shown(m.ingame->hintLeft));
    // The first argument is the winning side; only side 2 is renamed against the computer.
    EXPECT_STREQ(TwoPlayersMode::ResultText(2, m.VersusComputer()), "Computer Wins");
    EXPECT_STREQ(TwoPlayersMode::ResultText(1, m.VersusComputer()), "Player 1 Wins");
}

TEST_F(MatchTest, TwoPeopleSeeNoComputerLevels) {
    // The default launch is a match between two people.
    TwoPlayersMode& m = Duel();
    Step(1);
    EXPECT_TRUE(m.pregame->computerLevelButtons.empty());
    EXPECT_TRUE(ScreenHasLabel(m.pregame->GetObject(), "PLAYER 2"));
    EXPECT_FALSE(m.VersusComputer());
}

TEST_F(MatchTest, TheDragLineHasADarkEdgeAlongItsWholeLength) {
    TwoPlayersMode& m = Duel();
    m.StartGame();
    Step(2);
    PlayerController& pc = *m.controllerLeft;
    const float ppu = PixelsPerUnit();
    // A slanted pull, so the points differ in both x and y.
    DragTo(1, {400, 500}, {400 - 8 * ppu, 500 + 3 * ppu});
    ASSERT_TRUE(pc.lineEdge);
    EXPECT_TRUE(pc.lineEdge->GetObject().ActiveInHierarchy());
    // Equal points keep the edge under the line everywhere, and the greater width at both ends
    // lets it stick out on either side.
    EXPECT_EQ(pc.lineEdge->points, pc.line->points);
    EXPECT_GT(pc.lineEdge->startWidth, pc.line->startWidth);
    EXPECT_GT(pc.lineEdge->endWidth, pc.line->endWidth);
    for (nk::Color c : {pc.lineEdge->startColor, pc.lineEdge->endColor}) {
        // The three channels together stay under 0.6, an average below 0.2 each.
        EXPECT_LT(c.r + c.g + c.b, 0.6f);
        EXPECT_GT(c.a, 0.3f);
    }
    EXPECT_LT(pc.lineEdge->sortingOrder, pc.line->sortingOrder) << "drawn under the light line";
}
