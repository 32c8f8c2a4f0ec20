// The layout audit finds each kind of fault it names, and stays quiet about a finished screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

using namespace nk;

namespace {

// A window of 800 x 500 drawn sliced from a 100-pixel picture with a 10-pixel border: the slice
// keeps 20 picture pixels as 100 drawn ones, so the border is 50 wide and the room inside runs
// from -350 to 350 across and from -200 to 200 up. A title in it and an OK button below.
struct Screen {
    World w;
    Object* canvas;
    UiSprite* window;
    Label* title;
    Button* ok;

    explicit Screen(Vec2 size = {1920, 1080}) {
        w.GetInput().screenSize = size;
        canvas = w.Create("Canvas");
        canvas->Add<UiCanvas>();
        window = Picture("frame", {0, 0}, {800, 500});
        window->drawMode = DrawMode::Sliced;
        window->sliceBorder = 0.2f;
        title = Text("Title", "RESULTS", {0, 150}, 40);
        ok = MakeButton("OK", {0, -120}, {240, 90});
    }
    UiSprite* Picture(const std::string& picture, Vec2 at, Vec2 size, Object* parent = nullptr) {
        Object* o = w.Create(picture, parent ? parent : canvas);
        o->SetLocalPosition(at);
        auto* s = o->Add<UiSprite>();
        s->picture = picture;
        s->size = size;
        return s;
    }
    Label* Text(const std::string& name, const std::string& text, Vec2 at, float px, Object* parent = nullptr) {
        Object* o = w.Create(name, parent ? parent : canvas);
        o->SetLocalPosition(at);
        auto* l = o->Add<Label>();
        l->text = text;
        l->fontSize = px;
        l->depth = 2;
        return l;
    }
    Button* MakeButton(const std::string& name, Vec2 at, Vec2 size) {
        UiSprite* s = Picture("button", at, size);
        s->GetObject().name = name;
        s->depth = 1;
        Text("Caption", name, {0, 0}, 36, &s->GetObject());
        return s->GetObject().Add<Button>();
    }
    std::vector<std::string> Audit() {
        LayoutRules rules;
        rules.frame = [](const UiSprite& s) -> std::optional<FrameArt> {
            if (s.picture == "frame") return FrameArt{{100, 100}, {10, 10, 10, 10}};
            return std::nullopt;
        };
        return AuditLayout(w, rules);
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

}  // namespace

TEST(LayoutAudit, AFinishedScreenHasNoProblem) {
    Screen s;
    EXPECT_TRUE(s.Audit().empty()) << joined(s.Audit());
}

TEST(LayoutAudit, NamesEachKindOfFault) {
    struct Case {
        const char* what;
        void (*spoil)(Screen&);
        const char* expected;  // a part of the line the audit prints
    };
    const Case cases[] = {
        {"a label moved onto the frame's border", [](Screen& s) { s.title->GetObject().SetLocalPosition({0, 215}); },
         "text \"RESULTS\" (Title) leaves its frame frame"},
        {"a label moved across the frame from outside", [](Screen& s) { s.title->GetObject().SetLocalPosition({0, 255}); },
         "text \"RESULTS\" (Title) crosses the border of frame frame"},
        {"a label over another", [](Screen& s) { s.Text("Other", "RESULTS TOO", {30, 160}, 40); },
         "text \"RESULTS\" (Title) crosses text \"RESULTS TOO\""},
        {"a label over a button", [](Screen& s) { s.title->GetObject().SetLocalPosition({0, -100}); },
         "text \"RESULTS\" (Title) crosses button \"OK\""},
        {"a caption too long for its button", [](Screen& s) { s.ok->GetObject().GetInChildren<Label>()->text = "OK OK OK OK OK"; },
         "text \"OK OK OK OK OK\" (OK/Caption) leaves its button button \"OK\""},
        {"a button across the frame's border", [](Screen& s) { s.ok->GetObject().SetLocalPosition({0, -230}); },
         "button \"OK\" crosses the border of frame frame"},
        {"two buttons on each other", [](Screen& s) { s.MakeButton("NO", {100, -100}, {240, 90}); },
         "button \"OK\" crosses button \"NO\""},
        {"a window past the screen's right edge", [](Screen& s) { s.window->GetObject().SetLocalPosition({700, 0}); },
         "frame frame (frame) reaches outside the window"},
        {"a label too small to read", [](Screen& s) { s.title->fontSize = 16; },
         "text \"RESULTS\" (Title) is drawn 16.0 px high, under 18.0 px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        c.spoil(s);
        const std::string found = joined(s.Audit());
        EXPECT_NE(found.find(c.expected), std::string::npos) << found;
    }
}

TEST(LayoutAudit, OnlyTheScreenInFrontOfTheLastDimmerCounts) {
    Screen s;
    s.title->GetObject().SetLocalPosition({0, 215});  // a fault of the screen behind
    UiSprite* dim = s.Picture("dim", {0, 0}, {1920, 1080});
    dim->depth = 10;
    Label* front = s.Text("Front", "IN FRONT", {0, -110}, 40);
    front->depth = 11;
    EXPECT_TRUE(s.Audit().empty()) << joined(s.Audit());
    // A dimmer that leaves a strip of the window uncovered hides nothing.
    s.w.GetInput().screenSize = {800, 1000};
    const std::string found = joined(s.Audit());
    EXPECT_NE(found.find("leaves its frame"), std::string::npos) << found;
    EXPECT_NE(found.find("text \"IN FRONT\" (Front) crosses button \"OK\""), std::string::npos) << found;
}

TEST(LayoutAudit, ABandAcrossTheScreenAndAButtonOnItsEdgeAreMeant) {
    Screen s;
    s.Picture("frame", {0, 500}, {1920, 80});  // a header band from edge to edge
    Button* close = s.MakeButton("X", {400, 250}, {80, 80});
    close->GetObject().GetInChildren<Label>()->text = "";
    close->onEdge = true;
    EXPECT_TRUE(s.Audit().empty()) << joined(s.Audit());
    close->onEdge = false;
    EXPECT_NE(joined(s.Audit()).find("button \"X\" crosses the border of frame frame"), std::string::npos);
}

TEST(LayoutAudit, TheRoomOfASlicedFrameFollowsTheRenderersCut) {
    // 20 of the picture's 100 pixels are kept as 100 drawn ones: a border of 10 becomes 50.
    FrameEdges e = DrawnFrameEdges({100, 100}, {800, 500}, true, 0.2f, {10, 10, 30, 40});
    EXPECT_FLOAT_EQ(e.left, 50);
    EXPECT_FLOAT_EQ(e.top, 50);
    // Past the kept corner the rest stretches: 10 more of the 60 middle pixels over 300 drawn ones.
    EXPECT_FLOAT_EQ(e.right, 100 + 10.0f * 600 / 60);
    EXPECT_FLOAT_EQ(e.bottom, 100 + 20.0f * 300 / 60);
    // Stretched, each side follows its own axis.
    FrameEdges f = DrawnFrameEdges({100, 100}, {800, 500}, false, 0.2f, {10, 10, 10, 10});
    EXPECT_FLOAT_EQ(f.left, 80);
    EXPECT_FLOAT_EQ(f.top, 50);
}
