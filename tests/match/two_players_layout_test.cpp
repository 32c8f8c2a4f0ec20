// The two-player screens keep their figures clear of every label and button, at phone, desktop,
// tablet, tall and very wide screen sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/arrow.h"
#include "match/two_players_ui.h"
#include "match_fixture.h"
#include "platform/render/components.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

using namespace nockout;
using namespace nockout::testing;

namespace {

struct Box {
    nk::UiRect r;
    std::string what;
};

bool Overlap(const nk::UiRect& a, const nk::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The interface rectangle a preview figure covers: every body sprite, bow included.
nk::UiRect FigureBox(nk::World& w, nk::Object& figure) {
    nk::Camera* cam = nk::Camera::Main(w);
    nk::UiCanvas* canvas = w.FindObjectOfType<nk::UiCanvas>();
    nk::UiRect out{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (nk::Sprite* s : figure.GetAllInChildren<nk::Sprite>()) {
        if (!s->GetObject().ActiveInHierarchy() || s->color.a == 0) continue;
        const nk::Vec2 lo = s->offset - nk::Vec2{s->pivot.x * s->size.x, s->pivot.y * s->size.y};
        const nk::Vec2 hi = lo + s->size;
        for (nk::Vec2 c : {lo, hi, nk::Vec2{lo.x, hi.y}, nk::Vec2{hi.x, lo.y}}) {
            const nk::Vec2 ui = canvas->ScreenToUi(cam->WorldToScreen(s->GetObject().TransformPoint(c)));
            out.min = {std::min(out.min.x, ui.x), std::min(out.min.y, ui.y)};
            out.max = {std::max(out.max.x, ui.x), std::max(out.max.y, ui.y)};
        }
    }
    return out;
}

// The scale a label is drawn at on the interface (a screen shrunk to fit the window shrinks it).
float DrawnScale(nk::Label& l) {
    nk::UiCanvas* canvas = l.GetObject().GetInParent<nk::UiCanvas>();
    return canvas ? std::sqrt(std::fabs(canvas->UiMatrix(l.GetObject()).Det())) : 1.0f;
}

// Labels with text and buttons shown on a screen, as interface rectangles.
std::vector<Box> ScreenBoxes(nk::Object& screen) {
    std::vector<Box> out;
    for (nk::Label* l : screen.GetAllInChildren<nk::Label>()) {
        if (l->text.empty() || !l->GetObject().ActiveInHierarchy()) continue;
        const nk::Vec2 c = l->UiBounds().Center();
        const nk::Vec2 half = l->PrintedSize() * (0.5f * DrawnScale(*l));
        out.push_back({{c - half, c + half}, "label \"" + l->text + "\""});
    }
    for (nk::Button* b : screen.GetAllInChildren<nk::Button>())
        if (auto* s = b->GetObject().Get<nk::UiSprite>(); s && b->GetObject().ActiveInHierarchy())
            out.push_back({s->UiBounds(), "button " + b->GetObject().name});
    return out;
}

void ExpectClear(nk::World& w, nk::Object& screen, const std::vector<nk::Object*>& figures, const std::string& where) {
    nk::UiCanvas* canvas = w.FindObjectOfType<nk::UiCanvas>();
    const nk::Vec2 visible = canvas->VisibleSize() * 0.5f;
    const std::vector<Box> boxes = ScreenBoxes(screen);
    ASSERT_GE(boxes.size(), 3u) << where;
    ASSERT_EQ(figures.size(), 2u) << where;
    for (size_t i = 0; i < figures.size(); ++i) {
        const nk::UiRect f = FigureBox(w, *figures[i]);
        EXPECT_GT(f.Size().y, 150) << where << ": figure " << i << " is too small to see";
        EXPECT_GE(f.min.x, -visible.x) << where << ": figure " << i << " leaves the screen";
        EXPECT_LE(f.max.x, visible.x) << where << ": figure " << i << " leaves the screen";
        for (const Box& b : boxes)
            EXPECT_FALSE(Overlap(f, b.r)) << where << ": figure " << i << " covers the " << b.what;
        // Each figure stands on its own side, beside the labels of that side.
        EXPECT_EQ(f.Center().x < 0, i == 0) << where;
        for (const Box& b : boxes) {
            const bool sideLabel = b.what.find("\"PLAYER ") != std::string::npos || b.what.find("Kills") != std::string::npos;
            if (!sideLabel || (b.r.Center().x < 0) != (i == 0)) continue;
            const float gap = std::max(b.r.min.x - f.max.x, f.min.x - b.r.max.x);
            EXPECT_LT(gap, 250.0f) << where << ": figure " << i << " stands far from the " << b.what;
        }
    }
}

std::vector<nk::Object*> Previews(nk::World& w, bool pregame) {
    std::vector<nk::Object*> out;
    for (const char* name : pregame ? std::vector<const char*>{"PregamePosLeft", "PregamePosRight"}
                                    : std::vector<const char*>{"PostgamePosLeft", "PostgamePosRight"}) {
        nk::Object* anchor = w.FindByName(name);
        if (anchor && !anchor->Children().empty()) out.push_back(anchor->Children().front().get());
    }
    return out;
}

}  // namespace

TEST_F(MatchTest, TwoPlayerScreensKeepFiguresClearOfLabelsAndButtonsAtEverySize) {
    const nk::Vec2 sizes[] = {{2340, 1080}, {1920, 1080}, {1280, 720}, {1024, 768}, {800, 1000}, {3000, 1000}};
    for (bool versusComputer : {false, true})
    for (nk::Vec2 size : sizes) {
        const std::string where = std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)) +
                                  (versusComputer ? " against the computer" : "");
        world_ = std::make_unique<nk::World>();
        W().GetInput().screenSize = size;
        MatchLaunch launch;
        launch.versusComputer = versusComputer;
        TwoPlayersMode& m = Duel(launch);
        Step(1);
        ExpectClear(W(), m.pregame->GetObject(), Previews(W(), true), where + " pre-game");

        m.StartGame();
        Seconds(3);
        m.playTime = 1;
        Seconds(1.1f);
        ASSERT_EQ(m.GameState(), Gameplay_State::PostGame) << where;
        Step(1);
        ExpectClear(W(), m.postgame->GetObject(), Previews(W(), false), where + " post-game");
        // Nothing of the field crosses the results.
        Step(1);
        EXPECT_TRUE(W().FindObjectsOfType<Arrow>().empty()) << where;
    }
}

// The clock stays below the advert banner (a strip 54 units high along the top centre, shrunk
// with the screens on a window narrower than the phone's) and the pre-game title below the
// currency counters the menu leaves shown (their lower edge 140 units under the top), at every
// screen shape.
TEST_F(MatchTest, TheDuelClockAndTitleClearTheBannerAndTheCounters) {
    for (nk::Vec2 size : {nk::Vec2{2340, 1080}, nk::Vec2{1280, 720}, nk::Vec2{1024, 768}, nk::Vec2{800, 1000}}) {
        const std::string where = std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
        world_ = std::make_unique<nk::World>();
        W().GetInput().screenSize = size;
        TwoPlayersMode& m = Duel(MatchLaunch{});
        Step(1);
        const float top = W().FindObjectOfType<nk::UiCanvas>()->VisibleSize().y * 0.5f;
        nk::Label* title = nullptr;
        for (nk::Label* l : m.pregame->GetObject().GetAllInChildren<nk::Label>())
            if (l->text == "TWO PLAYERS") title = l;
        ASSERT_NE(title, nullptr) << where;
        EXPECT_LE(title->UiBounds().Center().y + title->PrintedSize().y * DrawnScale(*title) / 2, top - 140) << where;
        m.StartGame();
        Step(2);
        nk::Label* clock = m.ingame->timeText.get();
        ASSERT_NE(clock, nullptr) << where;
        const float banner = 54 * m.ingame->GetObject().LocalScale().y;
        EXPECT_LE(clock->UiBounds().Center().y + clock->PrintedSize().y * DrawnScale(*clock) / 2, top - banner) << where;
    }
}
