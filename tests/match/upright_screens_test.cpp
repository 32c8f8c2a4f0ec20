// The match screens on an upright window: laid out again for the tall shape, their text the size
// it has on a landscape phone, their parts inside the window and spread over its height, and the
// wide layout back as it was when the window turns again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "combat/stickman.h"
#include "data/player_data.h"
#include "match/spawn_grid.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"
#include "solo_fixture.h"

namespace nockout::testing {
namespace {

using MT = Campaign_Mission_Type;

struct Shown {
    std::string what;
    nk::UiRect box;
    bool button = false;
};

// The scale a widget is drawn at against the canvas (a screen shrunk to fit the window shrinks it).
float DrawnScale(const nk::UiCanvas& canvas, const nk::Object& o) {
    return std::sqrt(std::fabs(canvas.UiMatrix(o).Det()));
}

// The texts, buttons and panels a screen shows, as interface rectangles (a text by its printed size).
std::vector<Shown> ShownParts(const nk::UiCanvas& canvas, nk::Object& screen) {
    std::vector<Shown> out;
    for (nk::Label* l : screen.GetAllInChildren<nk::Label>()) {
        if (l->text.empty() || !l->GetObject().ActiveInHierarchy()) continue;
        const nk::Vec2 c = l->UiBounds().Center();
        const nk::Vec2 half = l->PrintedSize() * (0.5f * DrawnScale(canvas, l->GetObject()));
        out.push_back({"text \"" + l->text + "\"", {c - half, c + half}});
    }
    for (nk::UiSprite* s : screen.GetAllInChildren<nk::UiSprite>()) {
        if (!s->GetObject().ActiveInHierarchy()) continue;
        const bool button = s->GetObject().Get<nk::Button>() != nullptr;
        if (!button && s->picture != "ui_panel" && s->picture != "ui_ribbon") continue;
        out.push_back({(button ? "button " : "picture ") + s->GetObject().name, s->UiBounds(), button});
    }
    return out;
}

bool Overlap(const nk::UiRect& a, const nk::UiRect& b) {
    return a.min.x < b.max.x - 1 && b.min.x < a.max.x - 1 && a.min.y < b.max.y - 1 && b.min.y < a.max.y - 1;
}

// On an upright window a screen is drawn at the size a landscape phone draws it (the text keeps
// its share of the shorter side), inside the window, its buttons apart, spread over most of the
// window's height.
void ExpectUpright(nk::World& w, nk::Object& screen, const std::string& where, float heightShare) {
    const nk::UiCanvas* canvas = screen.GetInParent<nk::UiCanvas>();
    ASSERT_NE(canvas, nullptr) << where;
    const nk::Vec2 half = canvas->VisibleSize() * 0.5f;
    ASSERT_GT(half.y, half.x) << where;
    EXPECT_NEAR(DrawnScale(*canvas, screen), 1.0f, 1e-3f) << where << ": drawn smaller than on a phone";
    const std::vector<Shown> parts = ShownParts(*canvas, screen);
    ASSERT_GE(parts.size(), 3u) << where;
    float top = -1e9f, bottom = 1e9f;
    for (const Shown& p : parts) {
        EXPECT_GE(p.box.min.x, -half.x - 1) << where << ": the " << p.what << " leaves the window";
        EXPECT_LE(p.box.max.x, half.x + 1) << where << ": the " << p.what << " leaves the window";
        EXPECT_GE(p.box.min.y, -half.y - 1) << where << ": the " << p.what << " leaves the window";
        EXPECT_LE(p.box.max.y, half.y + 1) << where << ": the " << p.what << " leaves the window";
        top = std::max(top, p.box.max.y);
        bottom = std::min(bottom, p.box.min.y);
    }
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j) {
            if (!parts[i].button || !parts[j].button) continue;
            EXPECT_FALSE(Overlap(parts[i].box, parts[j].box)) << where << ": " << parts[i].what << " on " << parts[j].what;
        }
    // A phone's tall window spreads the screen only so far (wide gaps read as broken): it is
    // asked to fill less of it.
    if (half.y * 2 > 2000) heightShare -= 0.15f;
    EXPECT_GE(top - bottom, heightShare * 2 * half.y) << where << ": the screen leaves the window's height empty";
    (void)w;
}

// Where every object under a screen stands and how large its pictures are.
std::map<const nk::Object*, std::pair<nk::Vec2, nk::Vec2>> Layout(nk::Object& screen) {
    std::map<const nk::Object*, std::pair<nk::Vec2, nk::Vec2>> out;
    for (nk::Widget* wd : screen.GetAllInChildren<nk::Widget>(true))
        for (const nk::Object* o = &wd->GetObject(); o && o != &screen; o = o->Parent())
            out[o] = {o->LocalPosition(), o == &wd->GetObject() ? wd->size : nk::Vec2{}};
    return out;
}

class UprightScreensTest : public SoloTest {
protected:
    void SetLevel() {
        Level& lv = FirstLevel();
        lv.startEnemies = 1;
        lv.hasBoss = false;
        lv.minDifficulty = 1;
        lv.maxDifficulty = 3;
        lv.missionList = {Goal(MT::Kill, 1, ItemType::Gold, 100), Goal(MT::Arrow, 1000, ItemType::Gold, 50),
                          Goal(MT::Headshot, 99, ItemType::Diamond, 5)};
    }
    // A campaign match won, its results and wheel shown.
    CampaignMode& WonCampaign() {
        SetLevel();
        CampaignMode& m = Campaign();
        Start(m);
        Fell(Enemies(m)[0], m.Player());
        Seconds(5.5f);
        EXPECT_EQ(m.GameState(), Gameplay_State::PostGame);
        return m;
    }
};

TEST_F(UprightScreensTest, CampaignScreensUseAnUprightWindowAtThePhonesSize) {
    for (nk::Vec2 size : {nk::Vec2{800, 1000}, nk::Vec2{1080, 2340}}) {
        const std::string at = std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
        world_ = std::make_unique<nk::World>();
        W().GetInput().screenSize = size;
        SetLevel();
        CampaignMode& m = Campaign();
        Step(2);
        ExpectUpright(W(), m.pregame->GetObject(), at + " pre-game", 0.75f);
        Start(m);
        Step(2);
        // The in-match display keeps its corners; the level's title moves under the health.
        ExpectUpright(W(), m.ingame->GetObject(), at + " in-match", 0.8f);
        Fell(Enemies(m)[0], m.Player());
        Seconds(5.5f);
        ASSERT_EQ(m.GameState(), Gameplay_State::PostGame) << at;
        VictorySpinUI* wheel = VictorySpinUI::instance.get();
        ASSERT_NE(wheel, nullptr);
        ASSERT_TRUE(wheel->GetObject().ActiveSelf()) << at;
        for (int i = 0; i < 60 * 8 && !wheel->ContinueShown(); ++i) Step(1);
        ExpectUpright(W(), wheel->GetObject(), at + " wheel", 0.75f);
        wheel->CloseSpin();
        Step(2);
        ExpectUpright(W(), m.postgame->GetObject(), at + " results", 0.8f);
    }
}

TEST_F(UprightScreensTest, SurvivalScreensUseAnUprightWindowAtThePhonesSize) {
    for (bool win : {true, false}) {
        world_ = std::make_unique<nk::World>();
        W().GetInput().screenSize = {800, 1000};
        const std::string at = win ? "800x1000 won" : "800x1000 lost";
        SurvivalMode& m = Survival();
        Step(2);
        ExpectUpright(W(), m.pregame->GetObject(), at + " pre-game", 0.7f);
        Start(m);
        Step(2);
        if (win) {
            Fell(Enemies(m).at(0), m.Player());
            Seconds(1.2f);
            Fell(Enemies(m).at(0), m.Player());  // the boss
        } else {
            Fell(m.Player(), m.Player());
            Seconds(0.6f);
            m.ingame->NoThanks();
        }
        Seconds(5.5f);
        ASSERT_EQ(m.GameState(), Gameplay_State::PostGame) << at;
        ASSERT_EQ(m.IsGameWin, win) << at;
        if (VictorySpinUI* wheel = VictorySpinUI::instance.get(); wheel && wheel->GetObject().ActiveSelf()) wheel->CloseSpin();
        Step(2);
        ExpectUpright(W(), m.postgame->GetObject(), at + " results", 0.8f);
    }
}

// An upright window shows more sky and ground above and below the battlefield; the fighters
// still stand where they stand on a landscape phone, so the interface along the window's top and
// bottom edges never covers them.
TEST_F(UprightScreensTest, FightersStandInThePhonesPlayAreaOnATallWindow) {
    float phoneHeight = 0;
    for (nk::Vec2 size : {nk::Vec2{1920, 1080}, nk::Vec2{800, 1000}, nk::Vec2{1080, 2340}, nk::Vec2{1024, 768}}) {
        const std::string at = std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
        world_ = std::make_unique<nk::World>();
        W().GetInput().screenSize = size;
        SetLevel();
        CampaignMode& m = Campaign();
        nk::Camera* cam = nk::Camera::Main(W());
        ASSERT_NE(cam, nullptr);
        const SpawnGrid* grid = W().FindObjectOfType<SpawnGrid>();
        ASSERT_NE(grid, nullptr);
        ASSERT_FALSE(grid->LeftSpawn.empty()) << at;
        float highest = 0;
        for (const auto* side : {&grid->LeftSpawn, &grid->RightSpawn})
            for (const nk::Vec3& p : *side) highest = std::max(highest, std::fabs(p.y));
        if (size.x == 1920) phoneHeight = highest;
        // The same rows as on the phone, however much taller the view.
        EXPECT_EQ(highest, phoneHeight) << at;
        EXPECT_LT(highest, cam->HalfSize().y) << at;
        Start(m);
        Step(2);
        for (const auto& h : m.sticks) {
            const Stickman* s = h.get();
            if (!s) continue;
            EXPECT_LE(std::fabs(s->GetObject().Position().y), phoneHeight + 1) << at << ": a fighter stands outside the play area";
        }
    }
}

// A window turned upright and back shows the wide screens exactly as they were built.
TEST_F(UprightScreensTest, TurningTheWindowBackRestoresTheWideLayout) {
    CampaignMode& m = WonCampaign();
    VictorySpinUI* wheel = VictorySpinUI::instance.get();
    ASSERT_NE(wheel, nullptr);
    for (int i = 0; i < 60 * 8 && !wheel->ContinueShown(); ++i) Step(1);
    Step(1);
    nk::Object& results = m.postgame->GetObject();
    const auto resultsWide = Layout(results);
    const auto wheelWide = Layout(wheel->GetObject());
    const nk::Vec2 resultsScale = results.LocalScale();

    W().GetInput().screenSize = {800, 1000};
    Step(2);
    const auto resultsTall = Layout(results);
    EXPECT_NE(resultsTall, resultsWide) << "the upright window shows the wide layout";
    EXPECT_EQ(Layout(wheel->GetObject()) == wheelWide, false);

    W().GetInput().screenSize = {1920, 1080};
    Step(2);
    EXPECT_EQ(results.LocalScale().x, resultsScale.x);
    const auto resultsBack = Layout(results);
    for (const auto& [o, placed] : resultsWide) {
        auto it = resultsBack.find(o);
        ASSERT_NE(it, resultsBack.end());
        EXPECT_EQ(it->second.first.x, placed.first.x) << o->name;
        EXPECT_EQ(it->second.first.y, placed.first.y) << o->name;
        EXPECT_EQ(it->second.second.x, placed.second.x) << o->name;
        EXPECT_EQ(it->second.second.y, placed.second.y) << o->name;
    }
    EXPECT_EQ(Layout(wheel->GetObject()), wheelWide);
}

}  // namespace
}  // namespace nockout::testing
