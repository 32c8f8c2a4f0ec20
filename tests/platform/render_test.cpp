#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/atlas.h"
#include "platform/render/camera.h"
#include "platform/render/markup.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/text.h"

using namespace nk;

namespace {

std::vector<std::pair<std::string, Color>> runs(std::string_view s, Color base = kWhite) {
    std::vector<std::pair<std::string, Color>> out;
    for (auto& r : ParseMarkup(s, base)) out.push_back({r.text, r.color});
    return out;
}

}  // namespace

TEST(Markup, SplitsColouredRuns) {
    const Color red = Color::Bytes(255, 0, 0), green = Color::Bytes(0, 255, 0);
    struct Row {
        const char* text;
        std::vector<std::pair<std::string, Color>> expected;
    };
    const Row rows[] = {
        {"plain", {{"plain", kWhite}}},
        {"a [FF0000FF]red[-] b", {{"a ", kWhite}, {"red", red}, {" b", kWhite}}},
        {"[FF0000]six digits", {{"six digits", red}}},
        // Nested: "[-]" goes back to the colour before, not to the base.
        {"[FF0000FF]r[00FF00FF]g[-]r[-]w", {{"r", red}, {"g", green}, {"r", red}, {"w", kWhite}}},
        // A stray "[-]" and brackets that are not colours stay text (or vanish, for "[-]").
        {"[-]x [12] [GGGGGGGG] [FF0000F]", {{"x [12] [GGGGGGGG] [FF0000F]", kWhite}}},
        {"", {}},
        {"[FF0000FF][-]", {}},
        // UTF-8 passes through whole.
        {"[00FF00FF]✓ Äö[-]★", {{"✓ Äö", green}, {"★", kWhite}}},
        // Unclosed colour runs to the end.
        {"x[00FF00FF]y", {{"x", kWhite}, {"y", green}}},
    };
    for (const Row& r : rows) EXPECT_EQ(runs(r.text), r.expected) << r.text;
}

TEST(Markup, AlphaMultipliesTheBaseAndStripKeepsTheReadableText) {
    auto r = ParseMarkup("[FF000080]half[-]", {1, 1, 1, 0.5f});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0].color.a, (128 / 255.0f) * 0.5f, 1e-4f);
    EXPECT_EQ(StripMarkup("Kill [FFD23CFF]10[-] enemies"), "Kill 10 enemies");
    EXPECT_EQ(Utf8Length("aÄ✓★"), 4u);
    EXPECT_EQ(Utf8Length("\xff" "a"), 2u);  // a broken byte counts as one
}

TEST(Markup, AWordTooLikeItsOutlineTakesAnEdgeThatStandsApart) {
    const Color black{0, 0, 0, 0.9f}, white{1, 1, 1, 0.5f};
    struct Case {
        Color fill, edge;
        bool kept;
    };
    const Case cases[] = {
        {kWhite, black, true},                    // the labels' own white on black
        {{0.76f, 0.15f, 0.15f, 1}, black, true},  // a red amount
        {{0.12f, 0.48f, 0.82f, 1}, black, true},  // a blue one
        {{0, 0, 0, 1}, black, false},             // black on black
        {{0.3f, 0.23f, 0.11f, 1}, black, false},  // dark brown on black
        {{1, 1, 0.9f, 1}, white, false},          // a pale word on a pale edge
    };
    for (const Case& c : cases) {
        const Color e = ReadableEdge(c.fill, c.edge);
        if (c.kept) {
            EXPECT_EQ(e, c.edge);
        } else {
            EXPECT_NE(e, c.edge);
        }
        EXPECT_GE(LightnessContrast(c.fill, e), 3.0f);
        EXPECT_FLOAT_EQ(e.a, c.edge.a);  // the edge keeps the label's opacity
    }
    EXPECT_FLOAT_EQ(LightnessContrast(kWhite, Color{0, 0, 0, 1}), 21.0f);
    EXPECT_FLOAT_EQ(LightnessContrast(kWhite, kWhite), 1.0f);
}

TEST(TextLayout, WrapsAtSpacesBreaksLongWordsAndKeepsColours) {
    const int px = 30;
    float word = MeasureText("wordy", px, true);
    TextLayout lay = LayoutText("wordy [FF0000FF]wordy wordy[-] wordy", kWhite, px, true, word * 2.2f);
    ASSERT_EQ(lay.lines.size(), 2u);
    for (const LaidLine& l : lay.lines) EXPECT_LE(l.width, word * 2.2f + 0.5f);
    // The red words keep their colour on both lines.
    ASSERT_GE(lay.lines[0].runs.size(), 2u);
    EXPECT_EQ(lay.lines[0].runs[1].color, Color::Bytes(255, 0, 0));
    EXPECT_EQ(lay.lines[1].runs[0].color, Color::Bytes(255, 0, 0));

    // A word longer than the width is broken between code points, never inside one.
    TextLayout longWord = LayoutText("ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", kWhite, px, true, MeasureText("ÄÄÄÄ", px, true) + 1);
    EXPECT_EQ(longWord.lines.size(), 4u);
    for (const LaidLine& l : longWord.lines)
        for (const LaidRun& r : l.runs) EXPECT_EQ(Utf8Length(r.text) * 2, r.text.size());

    // Newlines make lines of their own, empty ones included.
    EXPECT_EQ(LayoutText("a\n\nb", kWhite, px, false).lines.size(), 3u);
    EXPECT_EQ(LayoutText("", kWhite, px, false).lines.size(), 1u);
    EXPECT_GT(lay.lineHeight, px * 0.9f);
}

TEST(Atlas, PacksPicturesApartWithStraightAlpha) {
    Atlas a;
    a.Register("half_red", 40, 20, [](Canvas& c) {
        c.SetColor({1, 0, 0, 0.5f});
        c.PaintAll();
    });
    a.Register("blue_dot", 30, 30, [](Canvas& c) {
        c.Circle(15, 15, 10);
        c.SetColor({0, 0, 1, 1});
        c.Fill();
    });
    a.Build();
    int version = a.Version();
    const AtlasRegion* r = a.Find("half_red");
    const AtlasRegion* b = a.Find("blue_dot");
    ASSERT_TRUE(r && b);
    EXPECT_EQ(r->w, 40);
    EXPECT_EQ(r->h, 20);
    bool apart = r->page != b->page || r->x + r->w <= b->x || b->x + b->w <= r->x || r->y + r->h <= b->y || b->y + b->h <= r->y;
    EXPECT_TRUE(apart);
    // Cairo's premultiplied 50% red comes out as full red at half alpha.
    uint32_t px = a.PixelAt("half_red", 5, 5);
    EXPECT_NEAR(int(px >> 24), 128, 1);
    EXPECT_EQ((px >> 16) & 255, 255u);
    EXPECT_EQ(a.PixelAt("blue_dot", 15, 15), 0xFF0000FFu);
    EXPECT_EQ(a.PixelAt("blue_dot", 0, 0) >> 24, 0u);
    // The padding repeats the edge, so filtering at the border never samples a neighbour.
    const AtlasPage& page = a.Pages()[r->page];
    EXPECT_EQ(page.pixels[size_t(r->y) * page.width + r->x - 1], page.pixels[size_t(r->y) * page.width + r->x]);
    // The engine's own pictures are there, names come sorted; nothing repaints when nothing changed.
    EXPECT_NE(a.Find("particle_soft"), nullptr);
    auto names = a.Names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    a.Build();
    EXPECT_EQ(a.Version(), version);
    a.Register("half_red", 10, 10, nullptr);
    a.Build();
    EXPECT_GT(a.Version(), version);
    EXPECT_EQ(a.Find("half_red")->w, 10);
    EXPECT_EQ(a.Find("missing"), nullptr);
}

TEST(Atlas, SpillsIntoMorePagesWhenOneIsFull) {
    Atlas a;
    a.maxPageSize = 256;
    for (int i = 0; i < 6; ++i) a.Register("big" + std::to_string(i), 200, 120, nullptr);
    a.Build();
    EXPECT_GE(a.Pages().size(), 3u);
    for (int i = 0; i < 6; ++i) {
        const AtlasRegion* r = a.Find("big" + std::to_string(i));
        ASSERT_NE(r, nullptr);
        const AtlasPage& p = a.Pages()[r->page];
        EXPECT_LE(r->x + r->w, p.width);
        EXPECT_LE(r->y + r->h, p.height);
    }
}

namespace {

struct Emitter {
    World w;
    Object* o = w.Create("fx");
    ParticleSystem* ps = o->Add<ParticleSystem>();
};

}  // namespace

TEST(Particles, BurstAndRateCountsFollowTheScale) {
    struct Row {
        int burst;
        float rate, scale;
        size_t atStart, afterOneSecond;
    };
    const Row rows[] = {
        {20, 0, 1.0f, 20, 20},
        {20, 0, 0.3f, 6, 6},   // low blood
        {0, 30, 1.0f, 0, 30},
        {10, 30, 0.5f, 5, 20},
        {10, 10, 0.0f, 0, 0},  // scaled away entirely
    };
    for (const Row& r : rows) {
        Emitter e;
        e.ps->config.burst = r.burst;
        e.ps->config.rate = r.rate;
        e.ps->config.duration = 5;
        e.ps->config.lifetimeMin = e.ps->config.lifetimeMax = 10;
        e.ps->scale = r.scale;
        e.ps->Play();
        EXPECT_EQ(e.ps->Particles().size(), r.atStart) << r.burst << " " << r.rate << " " << r.scale;
        for (int i = 0; i < 60; ++i) e.ps->Simulate(1.0f / 60);
        EXPECT_NEAR(double(e.ps->Particles().size()), double(r.afterOneSecond), 1.0) << r.burst << " " << r.rate << " " << r.scale;
    }
}

TEST(Particles, StopEmittingAfterTheDurationAndDieWithTheirLifetime) {
    Emitter e;
    auto& c = e.ps->config;
    c.burst = 5;
    c.rate = 100;
    c.duration = 0.5f;
    c.lifetimeMin = c.lifetimeMax = 0.3f;
    c.maxParticles = 20;
    e.ps->Play();
    size_t peak = 0;
    for (int i = 0; i < 30; ++i) {
        e.ps->Simulate(1.0f / 60);
        peak = std::max(peak, e.ps->Particles().size());
    }
    EXPECT_LE(peak, 20u);  // capped
    EXPECT_FALSE(e.ps->IsPlaying());
    EXPECT_TRUE(e.ps->IsAlive());  // the last ones still fly
    for (int i = 0; i < 30; ++i) e.ps->Simulate(1.0f / 60);
    EXPECT_FALSE(e.ps->IsAlive());

    // A looping emitter keeps going; Stop(true) clears at once.
    c.loop = true;
    e.ps->Play();
    for (int i = 0; i < 120; ++i) e.ps->Simulate(1.0f / 60);
    EXPECT_TRUE(e.ps->IsPlaying());
    e.ps->Stop(true);
    EXPECT_FALSE(e.ps->IsAlive());
}

TEST(Particles, WorldSpaceEmissionTurnsAndMirrorsWithItsObjectButIsNotScaled) {
    Emitter e;
    e.o->SetLocalPosition({10, 5});
    e.o->SetLocalScale({-3, 3});  // a mirrored, scaled figure
    auto& c = e.ps->config;
    c.burst = 30;
    c.direction = 0;
    c.spread = 0;
    c.speedMin = c.speedMax = 2;
    c.shapeRadius = 1;
    e.ps->Play();
    for (const auto& p : e.ps->Particles()) {
        EXPECT_NEAR(p.vel.x, -2, 1e-4f);  // along -x: mirrored
        EXPECT_NEAR(p.vel.y, 0, 1e-4f);
        EXPECT_LE(Vec2::Distance(p.pos, {10, 5}), 1.0f + 1e-4f);  // radius in world units, not 3
    }
    // Particles left behind stay where they are when the object moves on.
    Vec2 first = e.ps->Particles()[0].pos;
    e.o->SetLocalPosition({50, 50});
    e.ps->Simulate(0.5f);
    EXPECT_NEAR(e.ps->Particles()[0].pos.x, first.x - 1, 1e-3f);
}

TEST(Particles, TheWorldAdvancesThemInGameTime) {
    Emitter e;
    e.ps->config.burst = 1;
    e.ps->config.lifetimeMin = e.ps->config.lifetimeMax = 0.2f;
    e.ps->Play();
    e.w.Time().timeScale = 0;  // paused: nothing ages
    for (int i = 0; i < 30; ++i) {
        e.w.Frame(1.0f / 60);
        SimulateParticles(e.w);
        e.w.EndFrame();
    }
    EXPECT_EQ(e.ps->Particles().size(), 1u);
    e.w.Time().timeScale = 1;
    for (int i = 0; i < 30; ++i) {
        e.w.Frame(1.0f / 60);
        SimulateParticles(e.w);
        e.w.EndFrame();
    }
    EXPECT_TRUE(e.ps->Particles().empty());
}

TEST(NullRenderer, HasNoPictureToSave) {
    auto r = make_null_renderer({800, 600});
    EXPECT_TRUE(r->Headless());
    EXPECT_EQ(r->DrawableSize(), Vec2(800, 600));
    EXPECT_FALSE(r->SavePNG(testing::TempDir() + "none.png"));
}

// A real window on SDL's offscreen driver: the frame is drawn and written as PNG and JPG.
// The window lives in a child process: the GL driver's own allocations and threads stay out of
// this one, whose leak check they would otherwise trouble.
TEST(SdlRenderer, SavesTheDrawnFrame) {
    // A folder of this process's own: two test runs at once must not share the files.
    const std::string dir = testing::TempDir() + "nk_frame_" + std::to_string(getpid()) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string png = dir + "nk_frame.png";
    const auto jpg = next_numbered_file(dir, "nk_shot", ".jpg");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        WindowConfig cfg;
        cfg.width = 320;
        cfg.height = 180;
        auto r = make_sdl_renderer(cfg, error);
        if (!r) _exit(77);
        World w;
        Object* cam = w.Create("cam");
        cam->Add<Camera>()->background = {0, 1, 0, 1};
        auto* sp = w.Create("s")->Add<Sprite>();
        sp->picture = "white";
        sp->size = {2, 2};
        auto* text = w.Create("t")->Add<TextMesh>();
        text->text = "[FF0000FF]Hit[-] ✓";
        r->PumpEvents(w.GetInput());
        r->Draw(w);
        bool ok = r->SavePNG(png) && r->SaveJPG(jpg);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no display";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::ifstream f(png, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(png), 100u);
    EXPECT_TRUE(std::filesystem::exists(jpg));
    EXPECT_NE(next_numbered_file(dir, "nk_shot", ".jpg"), jpg);
    std::filesystem::remove_all(dir);
}

TEST(Camera, NarrowScreensSeeMoreAboveAndBelowNotLessAtTheSides) {
    struct Row {
        Vec2 screen;
        Vec2 half;
    };
    const float s = 32, wide = 32 * 16.0f / 9.0f;
    const Row rows[] = {
        {{1920, 1080}, {wide, s}},
        {{2340, 1080}, {s * 2340 / 1080, s}},      // wider: more at the sides
        {{1440, 1080}, {wide, wide * 1080 / 1440}},  // 4:3: the 16:9 width stays
        {{1080, 1080}, {wide, wide}},
    };
    for (const Row& r : rows) {
        World w;
        w.GetInput().screenSize = r.screen;
        auto* cam = w.Create("cam")->Add<Camera>();
        cam->size = s;
        cam->GetObject().SetLocalPosition({3, -2});
        SCOPED_TRACE(testing::Message() << r.screen.x << "x" << r.screen.y);
        EXPECT_NEAR(cam->HalfSize().x, r.half.x, 1e-3f);
        EXPECT_NEAR(cam->HalfSize().y, r.half.y, 1e-3f);
        // The corners of the screen are the corners of the view, and the mapping goes both ways.
        Vec2 tl = cam->ScreenToWorld({0, 0});
        EXPECT_NEAR(tl.x, 3 - r.half.x, 1e-3f);
        EXPECT_NEAR(tl.y, -2 + r.half.y, 1e-3f);
        Vec2 back = cam->WorldToScreen(cam->ScreenToWorld({100, 700}));
        EXPECT_NEAR(back.x, 100, 1e-2f);
        EXPECT_NEAR(back.y, 700, 1e-2f);
    }
}

// A screen shown whole in a window of another shape: one scale both ways, centred; a finger on
// the picture reads back as the same point of the screen, and the bars fall outside it.
TEST(Letterbox, FitsTheScreenWholeAndReadsFingersBack) {
    struct Case {
        Vec2 screen, window;
        float scale;
        Vec2 offset;
    };
    const Case cases[] = {
        {{1280, 720}, {1280, 720}, 1.0f, {0, 0}},          // the same window
        {{1280, 720}, {2340, 1080}, 1.5f, {210, 0}},       // a wider phone: bars left and right
        {{1280, 720}, {1024, 768}, 0.8f, {0, 96}},         // a tablet: bars above and below
        {{2340, 1080}, {780, 360}, 1.0f / 3.0f, {0, 0}},   // the same shape, smaller
    };
    for (const Case& c : cases) {
        const Letterbox b = Letterbox::Fit(c.screen, c.window);
        EXPECT_NEAR(b.scale, c.scale, 1e-5f);
        EXPECT_NEAR(b.offset.x, c.offset.x, 1e-3f);
        EXPECT_NEAR(b.offset.y, c.offset.y, 1e-3f);
        for (Vec2 p : {Vec2{0, 0}, c.screen, c.screen * 0.5f}) {
            const Vec2 shown{b.offset.x + p.x * b.scale, b.offset.y + p.y * b.scale};
            const Vec2 back = b.ToScreen(shown);
            EXPECT_NEAR(back.x, p.x, 1e-2f);
            EXPECT_NEAR(back.y, p.y, 1e-2f);
        }
    }
    // Nothing to fit: drawn as it is.
    EXPECT_EQ(Letterbox::Fit({0, 0}, {800, 600}).scale, 1.0f);
}
