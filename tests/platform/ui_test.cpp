#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/grid.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_arrange.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

using namespace nk;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Ui {
    World w;
    Object* canvasObj;
    UiCanvas* canvas;
    explicit Ui(Vec2 screen = {1920, 1080}) {
        w.GetInput().screenSize = screen;
        canvasObj = w.Create("Canvas");
        canvas = canvasObj->Add<UiCanvas>();
    }
    UiSprite* Sprite(Object* parent, Vec2 at, Vec2 size, const std::string& name = "s") {
        Object* o = w.Create(name, parent ? parent : canvasObj);
        o->SetLocalPosition(at);
        auto* s = o->Add<UiSprite>();
        s->size = size;
        return s;
    }
    Button* MakeButton(Object* parent, Vec2 at, Vec2 size, int* clicks) {
        UiSprite* s = Sprite(parent, at, size, "button");
        auto* b = s->GetObject().Add<Button>();
        b->silent = true;
        if (clicks) b->onClick += [clicks] { ++*clicks; };
        return b;
    }
    // Interface point to the screen pixel the pointer would report.
    Vec2 Screen(Vec2 ui) const { return canvas->UiToScreen(ui); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) w.Step(kFrame);
    }
    void Tap(Vec2 ui, int pointer = 0) {
        w.GetInput().Press(pointer, Screen(ui));
        w.Step(kFrame);
        w.GetInput().Release(pointer, Screen(ui));
        w.Step(kFrame);
    }
    // A drag in steps of one frame each, then the release at the end point.
    void Drag(Vec2 from, Vec2 to, int steps) {
        Input& in = w.GetInput();
        in.Press(0, Screen(from));
        w.Step(kFrame);
        for (int i = 1; i <= steps; ++i) {
            in.Move(0, Screen(from + (to - from) * (float(i) / steps)));
            w.Step(kFrame);
        }
        in.Release(0, Screen(to));
        w.Step(kFrame);
    }
};

// A battlefield drag surface below the interface.
struct Field : PointerReceiver {
    int presses = 0;
    bool OnPointerPress(int, Vec2) override {
        ++presses;
        return true;
    }
};

}  // namespace

TEST(UiScaler, TheShorterSideHoldsTheReferenceHeightOnEveryShape) {
    struct Row {
        Vec2 screen;
        float scale;
        Vec2 visible;
    };
    const Row rows[] = {
        {{1920, 1080}, 1.0f, {1920, 1080}},      // 16:9
        {{2340, 1080}, 1.0f, {2340, 1080}},      // 19.5:9 phone: wider, more to the sides
        {{2560, 1080}, 1.0f, {2560, 1080}},      // 21:9
        {{1280, 720}, 2.0f / 3.0f, {1920, 1080}},
        {{1440, 1080}, 1.0f, {1440, 1080}},      // 4:3 tablet: letters as large as on a phone
        {{800, 1000}, 800.0f / 1080, {1080, 1350}},  // portrait: the width is the shorter side
        {{3840, 2160}, 2.0f, {1920, 1080}},      // high DPI
    };
    for (const Row& r : rows) {
        UiScaler s{r.screen};
        SCOPED_TRACE(testing::Message() << r.screen.x << "x" << r.screen.y);
        EXPECT_NEAR(s.Scale(), r.scale, 1e-5f);
        EXPECT_NEAR(s.Visible().x, r.visible.x, 0.01f);
        EXPECT_NEAR(s.Visible().y, r.visible.y, 0.01f);
        EXPECT_NEAR(std::min(s.Visible().x, s.Visible().y), kUiReference.y, 0.01f);
        // The top-left pixel is the top-left of the visible area; the mapping goes both ways.
        Vec2 tl = s.ToUi({0, 0});
        EXPECT_NEAR(tl.x, -r.visible.x / 2, 0.01f);
        EXPECT_NEAR(tl.y, r.visible.y / 2, 0.01f);
        Vec2 back = s.ToScreen(s.ToUi({123, 456}));
        EXPECT_NEAR(back.x, 123, 1e-3f);
        EXPECT_NEAR(back.y, 456, 1e-3f);
    }
}

TEST(UiAnchor, FollowsTheScreenEdgeWhenTheWindowChanges) {
    Ui ui({2340, 1080});
    Object* o = ui.w.Create("corner", ui.canvasObj);
    auto* a = o->Add<UiAnchor>();
    a->side = {1, 1};
    a->offset = {-100, -50};
    ui.Frames(1);
    EXPECT_NEAR(o->LocalPosition().x, 1170 - 100, 0.01f);
    EXPECT_NEAR(o->LocalPosition().y, 540 - 50, 0.01f);
    ui.w.GetInput().screenSize = {1440, 1080};  // 4:3: the canvas narrows
    ui.Frames(1);
    EXPECT_NEAR(o->LocalPosition().x, 720 - 100, 0.01f);
    EXPECT_NEAR(o->LocalPosition().y, 540 - 50, 0.01f);
}

// A screen drawn for the landscape phone, on windows of every shape (each reached by a resize
// from 1920x1080): it shrinks only as far as it must to show whole, its anchored corner stays on
// the window's corner, and a smaller part of it (an offer) takes back the size its own room allows.
TEST(UiFit, AScreenShowsWholeAndItsAnchorsKeepTheWindowEdges) {
    const Vec2 windows[] = {{1920, 1080}, {2340, 1080}, {1024, 768}, {800, 1000}, {3000, 1000}, {600, 1400}};
    for (Vec2 win : windows) {
        SCOPED_TRACE(testing::Message() << win.x << "x" << win.y);
        Ui ui;
        Object* root = ui.w.Create("screen", ui.canvasObj);
        FitToWindow(*root);
        UiSprite* back = ui.Sprite(root, {0, 0}, kUiReference, "back");
        Object* corner = ui.w.Create("corner", root);
        auto* a = corner->Add<UiAnchor>();
        a->side = {1, 1};
        a->offset = {-100, -50};
        Object* offer = ui.w.Create("offer", root);
        FitToWindow(*offer, {1000, 600});
        UiSprite* card = ui.Sprite(offer, {0, 0}, {1000, 600}, "card");
        ui.Frames(1);
        ui.w.GetInput().screenSize = win;
        ui.Frames(1);

        auto onScreen = [&](const Widget& wgt) {
            const UiRect r = wgt.UiBounds();
            return UiRect{ui.Screen({r.min.x, r.max.y}), ui.Screen({r.max.x, r.min.y})};
        };
        const UiRect drawn = onScreen(*back);
        EXPECT_GE(drawn.min.x, -0.5f);
        EXPECT_GE(drawn.min.y, -0.5f);
        EXPECT_LE(drawn.max.x, win.x + 0.5f);
        EXPECT_LE(drawn.max.y, win.y + 0.5f);
        // As large as the window allows, and never larger than on the phone's scale.
        const float phone = std::min(win.x, win.y) / kUiReference.y;
        const float want = std::min({phone, win.x / kUiReference.x, win.y / kUiReference.y});
        EXPECT_NEAR(drawn.Size().x, kUiReference.x * want, 0.5f);
        EXPECT_NEAR(drawn.Size().y, kUiReference.y * want, 0.5f);

        const Vec2 c = ui.Screen(ui.canvas->UiMatrix(*corner).Apply({0, 0}));
        EXPECT_NEAR(c.x, win.x - 100 * want, 0.5f);
        EXPECT_NEAR(c.y, 50 * want, 0.5f);

        const float cardWant = std::min({phone, win.x / 1000, win.y / 600});
        EXPECT_NEAR(onScreen(*card).Size().x, 1000 * cardWant, 0.5f);
    }
}

// A screen with an upright arrangement: a window taller than wide moves its parts there and
// fits the upright design area; turning the window back puts every part where it stood.
TEST(UiFit, AnUprightWindowTakesTheScreensUprightArrangement) {
    Ui ui({2340, 1080});
    Object* root = ui.w.Create("screen", ui.canvasObj);
    FitToWindow(*root, {1560, 1080});
    UiSprite* column = ui.Sprite(root, {-500, 0}, {380, 600}, "column");
    Object* corner = ui.w.Create("corner", root);
    auto* a = corner->Add<UiAnchor>();
    a->side = {1, -1};
    a->offset = {-200, 110};
    auto parts = std::make_shared<UiArrangement>();
    parts->Add(&column->GetObject(), {{0, -300}, std::nullopt, 0.8f, Vec2{300, 500}});
    parts->Add(corner, {{0, -400}, Vec2{0, 0}});
    int turns = 0;
    ArrangeForPortrait(*root, {1080, 1350}, parts, [&](bool) { ++turns; });
    EXPECT_EQ(turns, 1) << "arranged once before the first frame";
    ui.Frames(1);
    EXPECT_EQ(turns, 1);

    struct Row {
        Vec2 window;
        bool upright;
        float fit;
    };
    const Row rows[] = {
        {{800, 1000}, true, 1.0f},     // 1080x1350 of the canvas: the upright design fits whole
        {{1080, 2340}, true, 1.0f},
        {{1024, 768}, false, 1440.0f / 1560},  // a tablet in landscape keeps the landscape one
        {{600, 1000}, true, 1.0f},     // 1080x1800: still the width
        {{2340, 1080}, false, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.window.x << "x" << r.window.y);
        ui.w.GetInput().screenSize = r.window;
        ui.Frames(1);
        const UiFit* fit = root->Get<UiFit>();
        EXPECT_EQ(fit->Portrait(), r.upright);
        EXPECT_NEAR(root->LocalScale().x, r.fit, 1e-4f);
        const Vec2 half = ui.canvas->VisibleSize() * (0.5f / r.fit);
        if (r.upright) {
            EXPECT_NEAR(column->GetObject().LocalPosition().y, -300, 1e-3f);
            EXPECT_NEAR(column->GetObject().LocalScale().x, 0.8f, 1e-5f);
            EXPECT_NEAR(column->size.x, 300, 1e-3f);
            EXPECT_NEAR(corner->LocalPosition().x, 0, 1e-3f);
            EXPECT_NEAR(corner->LocalPosition().y, -400, 1e-3f);
        } else {
            EXPECT_NEAR(column->GetObject().LocalPosition().x, -500, 1e-3f);
            EXPECT_NEAR(column->GetObject().LocalScale().x, 1, 1e-5f);
            EXPECT_NEAR(column->size.x, 380, 1e-3f);
            EXPECT_NEAR(corner->LocalPosition().x, half.x - 200, 1e-2f);
            EXPECT_NEAR(corner->LocalPosition().y, -half.y + 110, 1e-2f);
        }
    }
    EXPECT_EQ(turns, 5) << "once at the start and at each of the four turns";
}

// On a window taller than the upright design the upright places spread out from the middle with
// its height, as far as the arrangement allows; parts anchored to an edge stay on it, and a
// window that grows or shrinks upright lays them out again.
TEST(UiFit, UprightPlacesSpreadOverATallWindow) {
    Ui ui({800, 1000});
    Object* root = ui.w.Create("screen", ui.canvasObj);
    FitToWindow(*root, {1560, 1080});
    Object* middle = ui.w.Create("middle", root);
    Object* below = ui.w.Create("below", root);  // of middle's block: keeps its spacing to it
    Object* column = ui.w.Create("column", root);
    auto* ca = column->Add<UiAnchor>();
    Object* foot = ui.w.Create("foot", root);
    auto* fa = foot->Add<UiAnchor>();
    fa->side = {0, -1};
    fa->offset = {0, 80};
    auto parts = std::make_shared<UiArrangement>();
    parts->spread = 1.5f;
    parts->Add(middle, {{0, -300}});
    parts->Add(below, UiSpot{{0, -500}}.SpreadFrom(-300));
    parts->Add(column, {{200, 200}, Vec2{0, 0}});
    parts->Add(foot, {{0, 80}});
    ArrangeForPortrait(*root, {1080, 1350}, parts);
    struct Row {
        Vec2 window;
        float k;  // the spread
    };
    const Row rows[] = {{{800, 1000}, 1}, {{1080, 2340}, 1.5f}, {{1080, 1800}, 1800.0f / 1350}, {{800, 1000}, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.window.x << "x" << r.window.y);
        ui.w.GetInput().screenSize = r.window;
        ui.Frames(2);
        EXPECT_NEAR(middle->LocalPosition().y, -300 * r.k, 0.01f);
        EXPECT_NEAR(below->LocalPosition().y - middle->LocalPosition().y, -200, 0.01f);
        EXPECT_NEAR(ca->offset.y, 200 * r.k, 0.01f);
        EXPECT_NEAR(column->LocalPosition().y, 200 * r.k, 0.01f);
        EXPECT_NEAR(fa->offset.y, 80, 0.01f) << "the edge's part keeps its distance";
    }
    ui.w.GetInput().screenSize = {1920, 1080};
    ui.Frames(2);
    EXPECT_NEAR(middle->LocalPosition().y, 0, 0.01f);
    EXPECT_NEAR(ca->offset.y, 0, 0.01f);
}

// An anchor with an upright place takes it on a tall window only.
TEST(UiAnchor, AnUprightPlaceHoldsOnTallWindowsOnly) {
    Ui ui({1920, 1080});
    Object* o = ui.w.Create("back", ui.canvasObj);
    auto* a = o->Add<UiAnchor>();
    a->side = {-1, 1};
    a->offset = {130, -80};
    a->uprightSide = Vec2{-1, -1};
    a->uprightOffset = Vec2{130, 80};
    ui.Frames(1);
    EXPECT_NEAR(o->LocalPosition().y, 540 - 80, 0.01f);
    ui.w.GetInput().screenSize = {800, 1000};
    ui.Frames(1);
    EXPECT_NEAR(o->LocalPosition().x, -540 + 130, 0.01f);
    EXPECT_NEAR(o->LocalPosition().y, -675 + 80, 0.01f);
    ui.w.GetInput().screenSize = {1000, 1000};  // square: not upright
    ui.Frames(1);
    EXPECT_NEAR(o->LocalPosition().y, 540 - 80, 0.01f);
}

// What sits over every screen (the counters) reads at the scale of the screen shown on top of
// its canvas or of one under it: the last shown on the highest canvas, as far as its own room
// allows; with no screen shown it keeps its own fit.
TEST(UiFit, WhatFollowsTheScreenTakesTheScaleOfTheOneOnTop) {
    Ui ui({1024, 768});  // 1440x1080 of the canvas
    Object* wide = ui.w.Create("wide", ui.canvasObj);
    FitToWindow(*wide);  // 1920 wide: 0.75
    Object* narrow = ui.w.Create("narrow", ui.canvasObj);
    FitToWindow(*narrow, {1000, 1080});  // fits: 1
    Object* overObj = ui.w.Create("OverCanvas");
    auto* over = overObj->Add<UiCanvas>();
    over->sortingOrder = 50;
    Object* counters = ui.w.Create("counters", overObj);
    UiFit* follow = FitToWindow(*counters, {1150, 300});
    follow->followScreen = true;
    Object* topObj = ui.w.Create("TopCanvas");
    topObj->Add<UiCanvas>()->sortingOrder = 60;  // drawn over the counters: not followed
    Object* above = ui.w.Create("above", topObj);
    FitToWindow(*above, {2400, 1080});
    narrow->SetActive(false);
    ui.Frames(1);
    EXPECT_NEAR(counters->LocalScale().x, 0.75f, 1e-4f);
    narrow->SetActive(true);  // shown after the wide one: on top
    ui.Frames(2);
    EXPECT_NEAR(counters->LocalScale().x, 1.0f, 1e-4f);
    wide->SetActive(false);
    wide->SetActive(true);
    ui.Frames(2);
    EXPECT_NEAR(counters->LocalScale().x, 0.75f, 1e-4f);
    wide->SetActive(false);
    narrow->SetActive(false);
    ui.Frames(2);
    EXPECT_NEAR(counters->LocalScale().x, 1.0f, 1e-4f) << "no screen: its own fit";
    // Upright the counters need more than the width: their own room caps the screen's scale.
    narrow->SetActive(true);
    ui.w.GetInput().screenSize = {800, 1000};
    ui.Frames(2);
    EXPECT_NEAR(counters->LocalScale().x, 1080.0f / 1150, 1e-4f);
}

TEST(Grid, LaysOutActiveChildrenInRowsAndAgainAfterChanges) {
    Ui ui;
    Object* g = ui.w.Create("grid", ui.canvasObj);
    auto* grid = g->Add<Grid>();
    grid->cellSize = {100, 50};
    grid->maxPerLine = 3;
    std::vector<Object*> cells;
    for (int i = 0; i < 7; ++i) cells.push_back(&ui.Sprite(g, {}, {10, 10})->GetObject());
    cells[1]->SetActive(false);
    grid->Reposition();
    // Active cells 0,2,3,4,5,6 take places 0..5: three per row, rows going down.
    const std::pair<int, Vec2> expected[] = {{0, {0, 0}}, {2, {100, 0}}, {3, {200, 0}}, {4, {0, -50}}, {5, {100, -50}}, {6, {200, -50}}};
    for (auto [i, p] : expected) EXPECT_EQ(cells[i]->LocalPosition(), p) << "cell " << i;
    EXPECT_EQ(grid->CellIndexOf(cells[1]), -1);
    EXPECT_EQ(grid->CellIndexOf(cells[6]), 5);

    cells[1]->SetActive(true);
    grid->centered = true;
    grid->Reposition();
    // Seven cells: three columns, three rows, centred on the grid.
    EXPECT_EQ(cells[0]->LocalPosition(), Vec2(-100, 50));
    EXPECT_EQ(cells[6]->LocalPosition(), Vec2(-100, -50));

    grid->arrangement = Grid::Arrangement::Vertical;
    grid->centered = false;
    grid->Reposition();
    EXPECT_EQ(cells[1]->LocalPosition(), Vec2(0, -50));
    EXPECT_EQ(cells[3]->LocalPosition(), Vec2(100, 0));
}

// A centred grid whose last line is short can stand that line in the middle too.
TEST(Grid, AShortLastLineStandsInTheMiddleWhenAsked) {
    struct Row {
        Grid::Arrangement arrangement;
        bool middle;
        Vec2 fourth, fifth;  // where the two cells of the short line stand
    };
    const Row rows[] = {
        {Grid::Arrangement::Horizontal, false, {-250, -140}, {0, -140}},
        {Grid::Arrangement::Horizontal, true, {-125, -140}, {125, -140}},
        {Grid::Arrangement::Vertical, true, {125, 140}, {125, -140}},
    };
    for (const Row& r : rows) {
        Ui ui;
        Object* o = ui.w.Create("grid", ui.canvasObj);
        auto* g = o->Add<Grid>();
        g->arrangement = r.arrangement;
        g->cellSize = {250, 280};
        g->maxPerLine = 3;
        g->centered = true;
        g->centerLastLine = r.middle;
        std::vector<Object*> cells;
        for (int i = 0; i < 5; ++i) cells.push_back(ui.w.Create("cell", o));
        g->Reposition();
        SCOPED_TRACE(testing::Message() << int(r.arrangement) << " " << r.middle);
        EXPECT_NEAR(cells[3]->LocalPosition().x, r.fourth.x, 1e-3f);
        EXPECT_NEAR(cells[3]->LocalPosition().y, r.fourth.y, 1e-3f);
        EXPECT_NEAR(cells[4]->LocalPosition().x, r.fifth.x, 1e-3f);
        EXPECT_NEAR(cells[4]->LocalPosition().y, r.fifth.y, 1e-3f);
        // The full line keeps its places.
        EXPECT_NEAR(cells[0]->LocalPosition().x, r.arrangement == Grid::Arrangement::Horizontal ? -250 : -125, 1e-3f);
    }
}

TEST(UiHitTest, FindsTheTopmostTouchableWidget) {
    Ui ui;
    int clicks = 0;
    Button* below = ui.MakeButton(nullptr, {0, 0}, {200, 100}, &clicks);
    EXPECT_EQ(ui.canvas->HitTest({90, 40}), below->GetObject().Get<Widget>());
    EXPECT_EQ(ui.canvas->HitTest({110, 0}), nullptr);  // just outside

    // Touch area larger than the picture.
    below->touchSize = {300, 100};
    EXPECT_NE(ui.canvas->HitTest({140, 0}), nullptr);
    below->touchSize = {};

    // Under a scaled and turned parent the area follows the parent.
    Object* turned = ui.w.Create("turned", ui.canvasObj);
    turned->SetLocalPosition({500, 0});
    turned->SetLocalRotation(90);
    turned->SetLocalScale({2, 2});
    Button* rotated = ui.MakeButton(turned, {0, 0}, {100, 20}, nullptr);
    EXPECT_EQ(ui.canvas->HitTest({500, 90}), rotated->GetObject().Get<Widget>());
    EXPECT_EQ(ui.canvas->HitTest({590, 0}), nullptr);

    // A panel drawn above blocks the button; switched off, a button lets presses through.
    UiSprite* blocker = ui.Sprite(nullptr, {0, 0}, {400, 400}, "blocker");
    blocker->blocksPointer = true;
    EXPECT_EQ(ui.canvas->HitTest({0, 0}), blocker);
    blocker->GetObject().SetActive(false);
    below->SetTouchEnabled(false);
    EXPECT_EQ(ui.canvas->HitTest({0, 0}), nullptr);
}

TEST(UiInput, TapClicksOnceAndTheBattlefieldGetsWhatTheInterfaceLeaves) {
    Ui ui;
    Field field;
    ui.w.GetInput().AddReceiver(&field);
    int clicks = 0;
    Button* b = ui.MakeButton(nullptr, {0, 0}, {200, 100}, &clicks);

    ui.Tap({10, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(field.presses, 0);

    ui.Tap({600, 300});  // nothing of the interface there
    EXPECT_EQ(field.presses, 1);

    // Pressed feedback while held; no click when released away from the button.
    ui.w.GetInput().Press(0, ui.Screen({0, 0}));
    ui.Frames(1);
    EXPECT_TRUE(b->Pressed());
    EXPECT_LT(ui.canvas->UiMatrix(b->GetObject()).a, 1.0f);
    ui.w.GetInput().Move(0, ui.Screen({500, 0}));
    ui.w.GetInput().Release(0, ui.Screen({500, 0}));
    ui.Frames(1);
    EXPECT_FALSE(b->Pressed());
    EXPECT_EQ(clicks, 1);

    // Touch area off: the press falls through to the battlefield.
    b->SetTouchEnabled(false);
    ui.Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(field.presses, 2);
    ui.w.GetInput().RemoveReceiver(&field);
}

TEST(UiInput, TheCanvasDrawnOnTopIsAskedFirst) {
    Ui ui;
    int below = 0, above = 0;
    ui.MakeButton(nullptr, {0, 0}, {200, 100}, &below);
    Object* overlay = ui.w.Create("Overlay");
    auto* top = overlay->Add<UiCanvas>();
    top->sortingOrder = 5;
    Object* b = ui.w.Create("button", overlay);
    b->Add<UiSprite>()->size = {200, 100};
    b->Add<Button>()->onClick += [&] { ++above; };
    b->Get<Button>()->silent = true;
    ui.Tap({0, 0});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    overlay->SetActive(false);  // closed: the press reaches the canvas below
    ui.Tap({0, 0});
    EXPECT_EQ(below, 1);
}

TEST(UiInput, ClickPlaysTheInstalledClickSound) {
    Ui ui;
    int sounds = 0, clicks = 0;
    ButtonSoundsOf(ui.w).click = [&] { ++sounds; };
    Button* b = ui.MakeButton(nullptr, {0, 0}, {100, 100}, &clicks);
    b->silent = false;
    ui.Tap({0, 0});
    b->silent = true;
    ui.Tap({0, 0});
    ButtonSoundsOf(ui.w).click = nullptr;
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(sounds, 1);
}

namespace {

// Four pages of 500 px in a viewport of 500 px, snapping.
struct Pages : Ui {
    ScrollView* scroll;
    Object* content;
    CenterOnChild* snap;
    std::vector<Object*> pages;
    std::vector<std::string> centred;
    int finished = 0;
    int clicks = 0;
    Pages() {
        Object* sv = w.Create("scroll", canvasObj);
        scroll = sv->Add<ScrollView>();
        scroll->viewSize = {500, 300};
        content = w.Create("content", sv);
        auto* g = content->Add<Grid>();
        g->cellSize = {500, 300};
        snap = content->Add<CenterOnChild>();
        for (int i = 0; i < 4; ++i) {
            Object* p = w.Create("page" + std::to_string(i), content);
            auto* s = p->Add<UiSprite>();
            s->size = {480, 280};
            pages.push_back(p);
        }
        g->Reposition();
        MakeButton(pages[0], {0, 0}, {200, 100}, &clicks);
        snap->onCenter += [this](Object* p) { centred.push_back(p->name); };
        snap->onFinished += [this] { ++finished; };
        Frames(1);  // starts: centres the nearest page
        Frames(120);
    }
};

}  // namespace

TEST(ScrollSnap, StartsCentredOnTheNearestPage) {
    Pages p;
    EXPECT_EQ(p.snap->CenteredObject(), p.pages[0]);
    EXPECT_EQ(p.snap->CenteredIndex(), 0);
    EXPECT_EQ(p.centred, std::vector<std::string>{"page0"});
    EXPECT_EQ(p.finished, 1);
}

TEST(ScrollSnap, DragPastHalfAPageSnapsToTheNextAndReportsTheEnd) {
    Pages p;
    p.centred.clear();
    p.finished = 0;
    // A slow drag of 300 px to the left, started on a button: it scrolls and does not click.
    p.Drag({0, 0}, {-300, 0}, 30);
    EXPECT_EQ(p.clicks, 0);
    ASSERT_EQ(p.centred, std::vector<std::string>{"page1"});
    EXPECT_TRUE(p.snap->Moving());
    EXPECT_EQ(p.finished, 0);
    p.Frames(120);
    EXPECT_FALSE(p.snap->Moving());
    EXPECT_EQ(p.finished, 1);
    EXPECT_NEAR(p.content->LocalPosition().x, -500, 0.01f);
    EXPECT_NEAR(p.content->LocalPosition().y, 0, 0.01f);  // horizontal only
}

TEST(ScrollSnap, ShortDragReturnsAndAQuickFlickTurnsThePage) {
    {
        Pages p;
        p.Drag({0, 0}, {-120, 0}, 40);  // slow and short: back to page 0
        p.Frames(120);
        EXPECT_EQ(p.snap->CenteredObject(), p.pages[0]);
        EXPECT_NEAR(p.content->LocalPosition().x, 0, 0.01f);
    }
    {
        Pages p;
        p.Drag({0, 0}, {-120, 0}, 3);  // the same distance, flicked
        p.Frames(120);
        EXPECT_EQ(p.snap->CenteredObject(), p.pages[1]);
    }
}

TEST(ScrollSnap, CenterOnMovesThereAnimatedAndPagesOutsideTheViewAreNotTouchable) {
    Pages p;
    p.finished = 0;
    p.snap->CenterOn(p.pages[3]);
    EXPECT_EQ(p.snap->CenteredObject(), p.pages[3]);
    p.Frames(2);
    float mid = p.content->LocalPosition().x;
    EXPECT_LT(mid, 0);
    EXPECT_GT(mid, -1500);  // on its way, not there at once
    p.Frames(180);
    EXPECT_NEAR(p.content->LocalPosition().x, -1500, 0.01f);
    EXPECT_EQ(p.finished, 1);
    // Page 0's button is now far left of the viewport: clipped away.
    Vec2 buttonAt = p.canvas->UiMatrix(*p.pages[0]).t;
    EXPECT_EQ(p.canvas->HitTest(buttonAt), nullptr);
    EXPECT_FALSE(p.scroll->ViewportContains(buttonAt));
}

TEST(ScrollView, GlidesAfterAFlickAndSettlesInsideItsContent) {
    Ui ui;
    Object* sv = ui.w.Create("scroll", ui.canvasObj);
    auto* scroll = sv->Add<ScrollView>();
    scroll->movement = ScrollView::Movement::Vertical;
    scroll->viewSize = {400, 400};
    Object* content = ui.w.Create("content", sv);
    auto* list = ui.Sprite(content, {0, -600}, {400, 1600});  // spans y 200 .. -1400
    (void)list;
    ui.Frames(30);
    EXPECT_NEAR(content->LocalPosition().y, 0, 0.5f);  // top edges meet

    ui.Drag({0, 0}, {0, 200}, 3);  // flick upwards
    float afterRelease = content->LocalPosition().y;
    ui.Frames(10);
    EXPECT_GT(content->LocalPosition().y, afterRelease);  // inertia carries on
    ui.Frames(300);
    float rest = content->LocalPosition().y;
    EXPECT_GE(rest, 0);
    EXPECT_LE(rest, 1200.5f);  // never past the bottom of the list

    ui.Drag({0, 0}, {0, -600}, 30);  // pulled down past the top
    ui.Frames(300);
    EXPECT_NEAR(content->LocalPosition().y, 0, 0.5f);  // springs back
}

// The wheel scrolls the list under the mouse, turns a page of a snapping view, and does nothing
// where a dialog covers the view.
TEST(ScrollView, MouseWheelScrollsWhatIsUnderTheMouse) {
    Ui ui;
    Object* sv = ui.w.Create("scroll", ui.canvasObj);
    auto* scroll = sv->Add<ScrollView>();
    scroll->movement = ScrollView::Movement::Vertical;
    scroll->viewSize = {400, 400};
    Object* content = ui.w.Create("content", sv);
    ui.Sprite(content, {0, -600}, {400, 1600});
    ui.Frames(30);
    Input& in = ui.w.GetInput();
    auto wheel = [&](float steps, Vec2 at) {
        in.Hover(ui.Screen(at));
        in.Wheel(steps);
        ui.Frames(1);
    };
    wheel(-1, {0, 0});  // down: the content moves up
    EXPECT_NEAR(content->LocalPosition().y, scroll->wheelStep, 0.5f);
    wheel(-1, {600, 0});  // the mouse is beside the view
    ui.Frames(60);
    EXPECT_NEAR(content->LocalPosition().y, scroll->wheelStep, 0.5f);
    wheel(3, {0, 0});  // up past the top: it springs back
    ui.Frames(120);
    EXPECT_NEAR(content->LocalPosition().y, 0, 0.5f);
    // A dialog on a canvas drawn later covers the view.
    Object* top = ui.w.Create("dialog canvas");
    top->Add<UiCanvas>()->sortingOrder = 5;
    Object* dim = ui.w.Create("dim", top);
    auto* d = dim->Add<UiSprite>();
    d->size = {3000, 3000};
    d->blocksPointer = true;
    wheel(-1, {0, 0});
    EXPECT_NEAR(content->LocalPosition().y, 0, 0.5f);

    Pages p;
    p.w.GetInput().Hover(p.Screen({0, 0}));
    p.w.GetInput().Wheel(-1);
    p.Frames(120);
    EXPECT_EQ(p.snap->CenteredObject(), p.pages[1]);
    p.w.GetInput().Wheel(2);
    p.Frames(120);
    EXPECT_EQ(p.snap->CenteredObject(), p.pages[0]);
}

TEST(Label, WrapsInsideItsWidthAndFollowsItsTextOtherwise) {
    Ui ui;
    Object* o = ui.w.Create("label", ui.canvasObj);
    auto* l = o->Add<Label>();
    l->fontSize = 30;
    l->text = "one two three four five six seven";
    Vec2 one = l->PrintedSize();
    EXPECT_GT(one.x, 200);
    EXPECT_EQ(l->size, one);  // not wrapping: the size follows the text
    EXPECT_EQ(l->Layout().lines.size(), 1u);

    l->wrap = true;
    l->size = {one.x / 2.5f, 0};
    const TextLayout& lay = l->Layout();
    EXPECT_GE(lay.lines.size(), 3u);
    for (const LaidLine& line : lay.lines) EXPECT_LE(line.width, l->size.x + 0.5f);
    EXPECT_NEAR(l->PrintedSize().y, lay.lineHeight * lay.lines.size(), 0.01f);
}

TEST(Widget, PanelsFadeTheirContentAndTweensReachWidgets) {
    Ui ui;
    Object* panelObj = ui.w.Create("panel", ui.canvasObj);
    auto* panel = panelObj->Add<Panel>();
    UiSprite* s = ui.Sprite(panelObj, {}, {10, 10});
    s->color.a = 0.5f;
    panel->alpha = 0.5f;
    EXPECT_FLOAT_EQ(s->DrawAlpha(), 0.25f);

    TweenAlpha(*panelObj, 1, 0, 0.5f);
    TweenColour(s->GetObject(), kWhite, kRed, 0.5f);
    ui.Frames(40);
    EXPECT_NEAR(panel->alpha, 0, 1e-4f);
    EXPECT_EQ(s->color, kRed);
    EXPECT_NEAR(s->DrawAlpha(), 0, 1e-4f);
}

TEST(Bar, FillWidthIsSetDirectlyAndClamped) {
    Ui ui;
    auto* bar = ui.w.Create("bar", ui.canvasObj)->Add<Bar>();
    bar->size = {408, 40};
    bar->padding = 4;
    const std::pair<float, float> rows[] = {{100, 100}, {400, 400}, {900, 400}, {-5, 0}};
    for (auto [asked, drawn] : rows) {
        bar->SetFillWidth(asked);
        EXPECT_NEAR(bar->FillWidth(), drawn, 1e-3f) << asked;
    }
    bar->SetValue(0.25f);
    EXPECT_NEAR(bar->FillWidth(), 100, 1e-3f);
}
