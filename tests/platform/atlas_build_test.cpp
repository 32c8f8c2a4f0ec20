#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <unistd.h>
#include <algorithm>
#include <memory>

#include "platform/render/atlas.h"

using namespace nk;

namespace {

constexpr int kPictures = 12;

// Twelve flat pictures on pages cut small, so a build has several pages to hand over.
void Fill(Atlas& a) {
    a.maxPageSize = 128;
    a.pageHeight = 64;
    a.workers = 3;
    for (int i = 0; i < kPictures; ++i)
        a.Register("p" + std::to_string(i), 40, 40, [i](Canvas& c) {
            c.SetColor(Color::Bytes(10 * i, 255 - 10 * i, 7 * i));
            c.PaintAll();
        });
}

uint32_t Expected(int i) { return 0xff000000u | (uint32_t(10 * i) << 16) | (uint32_t(255 - 10 * i) << 8) | uint32_t(7 * i); }

void ExpectPictures(const Atlas& a) {
    for (int i = 0; i < kPictures; ++i) EXPECT_EQ(a.PixelAt("p" + std::to_string(i), 20, 20), Expected(i)) << i;
}

std::filesystem::path FreshDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

// Page 0 (the loading screen's pictures) is ready before the workers start; every other page is
// handed over once, complete, and its pixels go when it is released.
TEST(AtlasBuild, InTheBackgroundEveryPageComesOnceAndComplete) {
    Atlas a;
    Fill(a);
    a.PaintFirst("p3");
    a.BuildInBackground();
    std::set<int> taken;
    for (int p; (p = a.TakeReadyPage()) >= 0;) taken.insert(p);
    EXPECT_TRUE(taken.count(0));
    EXPECT_TRUE(taken.count(a.Find("white")->page));
    EXPECT_TRUE(taken.count(a.Find("p3")->page));
    EXPECT_FALSE(taken.count(a.Find("p4")->page));
    EXPECT_EQ(a.PixelAt("p3", 5, 5), Expected(3));
    EXPECT_LT(a.Progress(), 1.0f);
    a.ContinueInBackground();
    for (int waits = 0; a.Loading() && waits < 20000; ++waits) {
        int p = a.TakeReadyPage();
        if (p < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        EXPECT_TRUE(taken.insert(p).second) << "page " << p << " came twice";
        for (int i = 0; i < kPictures; ++i) {
            const AtlasRegion* r = a.Find("p" + std::to_string(i));
            if (r->page == p) {
                EXPECT_EQ(a.PixelAt("p" + std::to_string(i), 39, 39), Expected(i));
            }
        }
        a.ReleasePage(p);
        EXPECT_TRUE(a.Pages()[static_cast<size_t>(p)].pixels.empty());
    }
    EXPECT_FALSE(a.Loading());
    EXPECT_EQ(taken.size(), a.Pages().size());
    EXPECT_GE(a.Pages().size(), 4u);
    EXPECT_EQ(a.Progress(), 1.0f);
}

// A second start reads the pages back; a damaged page or another painting version is painted
// again, never shown, and the cache holds only the current version afterwards.
TEST(AtlasBuild, CachedPagesAreReadBackUnlessDamagedOrStale) {
    const auto dir = FreshDir("nockout-atlas-cache");
    auto build = [&](const std::string& version) {
        auto a = std::make_unique<Atlas>();
        a->cacheDir = dir;
        a->paintingVersion = version;
        Fill(*a);
        a->Build();
        return a;
    };
    auto pageFiles = [&] {
        std::vector<std::filesystem::path> out;
        for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    };

    auto first = build("v1");
    const int pages = first->LastBuild().pages;
    ASSERT_GE(pages, 2);
    EXPECT_EQ(first->LastBuild().pagesFromCache, 0);
    EXPECT_EQ(static_cast<int>(pageFiles().size()), pages);

    auto second = build("v1");
    EXPECT_EQ(second->LastBuild().pagesFromCache, pages);
    ExpectPictures(*second);

    {  // one pixel of one page changed on disk
        std::fstream f(pageFiles()[0], std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-4, std::ios::end);
        f.put('\x5a');
    }
    auto damaged = build("v1");
    EXPECT_EQ(damaged->LastBuild().pagesRejected, 1);
    EXPECT_EQ(damaged->LastBuild().pagesFromCache, pages - 1);
    ExpectPictures(*damaged);
    EXPECT_EQ(build("v1")->LastBuild().pagesFromCache, pages);  // the damaged page was written again

    {  // a page cut short
        std::filesystem::resize_file(pageFiles()[1], 100);
    }
    auto shortened = build("v1");
    EXPECT_EQ(shortened->LastBuild().pagesFromCache, pages - 1);
    ExpectPictures(*shortened);

    const auto before = pageFiles();
    auto stale = build("v2");
    EXPECT_EQ(stale->LastBuild().pagesFromCache, 0);
    ExpectPictures(*stale);
    for (const auto& old : before) EXPECT_FALSE(std::filesystem::exists(old)) << old;
    EXPECT_EQ(static_cast<int>(pageFiles().size()), pages);
    std::filesystem::remove_all(dir);
}

// Pages painted for another build (the browser's, when the game is built) are read from the
// shipped folder by that build only; a damaged one is painted again into the cache, and the
// shipped folder is never written.
TEST(AtlasBuild, ShippedPagesServeTheBuildTheyWerePaintedFor) {
    const auto shipped = FreshDir("nockout-atlas-shipped");
    const int pages = [&] {
        Atlas painter;
        painter.cacheDir = shipped;
        painter.programBuild = "page build 7";
        Fill(painter);
        painter.Build();
        return painter.LastBuild().pages;
    }();
    ASSERT_GE(pages, 2);
    auto files = [](const std::filesystem::path& dir) {
        std::vector<std::pair<std::string, uintmax_t>> out;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            out.push_back({it->path().filename().string(), it->file_size()});
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto shippedFiles = files(shipped);
    ASSERT_EQ(static_cast<int>(shippedFiles.size()), pages);

    const struct {
        const char* build;  // the running program's build ("" = this test program's own)
        int shipped;        // pages read from the shipped folder
    } cases[] = {{"page build 7", pages}, {"page build 8", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.build);
        const auto cache = FreshDir("nockout-atlas-own-cache");
        Atlas a;
        a.cacheDir = cache;
        a.shippedDir = shipped;
        a.programBuild = c.build;
        Fill(a);
        a.Build();
        EXPECT_EQ(a.LastBuild().pagesShipped, c.shipped);
        EXPECT_EQ(a.LastBuild().pagesFromCache, c.shipped);
        ExpectPictures(a);
        // What was painted here is kept in the cache; what was shipped is not copied.
        EXPECT_EQ(static_cast<int>(files(cache).size()), pages - c.shipped);
        EXPECT_EQ(files(shipped), shippedFiles);
        std::filesystem::remove_all(cache);
    }

    {  // one pixel of one shipped page changed
        std::fstream f(shipped / shippedFiles[0].first, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-4, std::ios::end);
        f.put('\x5a');
    }
    const auto cache = FreshDir("nockout-atlas-own-cache");
    auto build = [&] {
        auto a = std::make_unique<Atlas>();
        a->cacheDir = cache;
        a->shippedDir = shipped;
        a->programBuild = "page build 7";
        Fill(*a);
        a->Build();
        return a;
    };
    auto damaged = build();
    EXPECT_EQ(damaged->LastBuild().pagesRejected, 1);
    EXPECT_EQ(damaged->LastBuild().pagesShipped, pages - 1);
    ExpectPictures(*damaged);
    EXPECT_EQ(files(shipped), shippedFiles);
    EXPECT_EQ(files(cache).size(), 1u);
    // The next start takes the page painted again from its own cache, the rest as shipped.
    auto next = build();
    EXPECT_EQ(next->LastBuild().pagesRejected, 0);
    EXPECT_EQ(next->LastBuild().pagesFromCache, pages);
    EXPECT_EQ(next->LastBuild().pagesShipped, pages - 1);
    ExpectPictures(*next);
    std::filesystem::remove_all(cache);
    std::filesystem::remove_all(shipped);
}

// A page downloading its shipped pages beside the game: a build in the background shows page 0
// at once and paints nothing else until the download has ended; then it reads what arrived, or
// paints when nothing did (the download failed).
TEST(AtlasBuild, ABackgroundBuildWaitsForShippedPagesOnTheirWay) {
    const auto painted = FreshDir("nockout-atlas-painted");
    {
        Atlas painter;
        painter.cacheDir = painted;
        painter.programBuild = "page build 7";
        Fill(painter);
        painter.Build();
    }
    auto count = [](const std::filesystem::path& dir) {
        std::error_code ec;
        int n = 0;
        for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) ++n;
        return n;
    };
    const int pages = count(painted);
    ASSERT_GE(pages, 2);
    for (bool arrives : {true, false}) {
        SCOPED_TRACE(arrives ? "the pages arrive" : "the download fails");
        const auto cache = FreshDir("nockout-atlas-own-cache");
        const auto shipped = FreshDir("nockout-atlas-arriving");
        std::filesystem::create_directories(shipped);
        bool pending = true;
        Atlas a;
        a.cacheDir = cache;
        a.shippedDir = shipped;
        a.programBuild = "page build 7";
        a.shippedPending = [&pending] { return pending; };
        Fill(a);
        a.BuildInBackground();
        std::set<int> taken;
        for (int p; (p = a.TakeReadyPage()) >= 0;) taken.insert(p);
        EXPECT_TRUE(taken.count(a.Find("white")->page));  // the loading panel can be drawn
        for (int frame = 0; frame < 5; ++frame) {
            a.ContinueInBackground();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            EXPECT_EQ(a.TakeReadyPage(), -1);
        }
        EXPECT_TRUE(a.Loading());
        EXPECT_EQ(a.Progress(), 0.0f);
        EXPECT_EQ(count(cache), 0);  // nothing painted meanwhile
        if (arrives)
            for (auto& f : std::filesystem::directory_iterator(painted)) std::filesystem::copy_file(f.path(), shipped / f.path().filename());
        pending = false;
        a.ContinueInBackground();
        for (int waits = 0; a.Loading() && waits < 20000; ++waits) {
            int p = a.TakeReadyPage();
            if (p < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else EXPECT_TRUE(taken.insert(p).second) << "page " << p << " came twice";
        }
        EXPECT_FALSE(a.Loading());
        EXPECT_EQ(taken.size(), a.Pages().size());
        EXPECT_EQ(a.LastBuild().pagesShipped, arrives ? pages : 0);
        EXPECT_EQ(count(cache), arrives ? 0 : pages);
        ExpectPictures(a);
        std::filesystem::remove_all(cache);
        std::filesystem::remove_all(shipped);
    }
    std::filesystem::remove_all(painted);
}

// The renderer leaves out the parts of a backdrop layer that a nearer one hides: it learns, for
// the pictures it asked for, where each column first shows colour and from which row it is opaque
// to the bottom, when the page is taken, painted or read back from the cache alike.
TEST(AtlasBuild, KeepsWhereAPictureIsSeeThroughWhenItsPageIsTaken) {
    struct Row {
        const char* name;
        Painter paint;
        std::vector<uint16_t> inkTop, solidFrom;  // 8 columns of a picture 10 rows tall
    };
    auto rect = [](float x, float y, float w, float h, float alpha = 1) {
        return [=](Canvas& c) {
            c.Rect(x, y, w, h);
            c.SetColor({1, 1, 1, alpha});
            c.Fill();
        };
    };
    const std::vector<uint16_t> all0(8, 0), all10(8, 10);
    const Row rows[] = {
        {"solid", rect(0, 0, 8, 10), all0, all0},
        {"hill", [](Canvas& c) {
             c.Rect(0, 4, 4, 6);
             c.Rect(4, 6, 4, 4);
             c.SetColor(kWhite);
             c.Fill();
         },
         {4, 4, 4, 4, 6, 6, 6, 6}, {4, 4, 4, 4, 6, 6, 6, 6}},
        {"cloud", rect(0, 2, 8, 4), std::vector<uint16_t>(8, 2), all10},  // clear below it
        {"veil", rect(0, 0, 8, 10, 0.5f), all0, all10},                  // colour, never opaque
        {"nothing", [](Canvas&) {}, all10, all10},
    };
    const auto dir = FreshDir("nockout-atlas-coverage");
    for (int run = 0; run < 2; ++run) {
        Atlas a;
        a.cacheDir = dir;
        for (const Row& r : rows) {
            a.Register(r.name, 8, 10, r.paint);
            a.KeepCoverage(r.name);
        }
        a.Register("unasked", 8, 10, rect(0, 0, 8, 10));
        a.Build();
        EXPECT_EQ(a.Coverage("solid"), nullptr);  // its page is not taken yet
        for (int p; (p = a.TakeReadyPage()) >= 0;) a.ReleasePage(p);
        EXPECT_EQ(a.LastBuild().pagesFromCache, run == 0 ? 0 : a.LastBuild().pages);
        EXPECT_EQ(a.Coverage("unasked"), nullptr);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (run ? " read back" : " painted"));
            const PictureCoverage* c = a.Coverage(r.name);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->inkTop, r.inkTop);
            EXPECT_EQ(c->solidFrom, r.solidFrom);
        }
    }
    std::filesystem::remove_all(dir);
}

// A picture whose rows are each one colour (a sky's gradient, a flat colour) keeps those colours
// when its page is taken, so the renderer can draw it without sampling it; any row that varies
// across, by colour or by transparency, keeps none.
TEST(AtlasBuild, KeepsTheColourOfEachRowOfAPictureMadeOfRowsOfOneColour) {
    Atlas a;
    struct Row {
        const char* name;
        Painter paint;
        bool rows;
    };
    const Row cases[] = {
        {"sky", [](Canvas& c) {
             c.SetLinearGradient(0, 0, 0, c.Height(), {{0, Color::Bytes(96, 170, 240)}, {0.75f, Color::Bytes(214, 240, 230)},
                                                       {1, Color::Bytes(214, 240, 230)}});
             c.PaintAll();
         }, true},
        {"flat", [](Canvas& c) {
             c.SetColor({0.2f, 0.4f, 0.6f, 0.5f});
             c.PaintAll();
         }, true},
        {"dawn", [](Canvas& c) {  // the same gradient turned on its side
             c.SetLinearGradient(0, 0, c.Width(), 0, {{0, Color::Bytes(96, 170, 240)}, {1, Color::Bytes(214, 240, 230)}});
             c.PaintAll();
         }, false},
        {"hole", [](Canvas& c) {  // one colour, but one texel see-through
             c.Rect(0, 0, 16, 20);
             c.Rect(0, 20, 3, 1);
             c.Rect(4, 20, 12, 1);
             c.Rect(0, 21, 16, 43);
             c.SetColor(kWhite);
             c.Fill();
         }, false},
        {"spot", [](Canvas& c) {  // one texel of another colour
             c.SetColor(kWhite);
             c.PaintAll();
             c.Rect(9, 40, 1, 1);
             c.SetColor(Color::Bytes(250, 255, 255));
             c.Fill();
         }, false},
    };
    for (const Row& r : cases) {
        a.Register(r.name, 16, 64, r.paint);
        a.KeepCoverage(r.name);
    }
    a.Build();
    for (int p; (p = a.TakeReadyPage()) >= 0;) {
        for (const Row& r : cases) {
            if (a.Find(r.name)->page != p) continue;
            SCOPED_TRACE(r.name);
            const PictureCoverage* c = a.Coverage(r.name);
            ASSERT_NE(c, nullptr);
            if (!r.rows) {
                EXPECT_TRUE(c->rows.empty());
                continue;
            }
            ASSERT_EQ(c->rows.size(), 64u);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 16; ++x) ASSERT_EQ(c->rows[size_t(y)], a.PixelAt(r.name, x, y)) << x << "," << y;
            EXPECT_EQ(c->rowKnots.front(), 0);
            EXPECT_EQ(c->rowKnots.back(), 63);
        }
        a.ReleasePage(p);
    }
    // The sky runs straight to three quarters of its height, then stays: a few bands, far fewer
    // than its rows.
    EXPECT_LE(a.Coverage("sky")->rowKnots.size(), 16u);
    EXPECT_EQ(a.Coverage("flat")->rowKnots, (std::vector<int>{0, 63}));
}

// The rows between which colours run straight: every row comes back from its two knots to within
// the tolerance, in every channel, and a ramp, a step and a plateau cut where they should.
TEST(AtlasRows, KnotsGiveEveryRowBackWithinTheTolerance) {
    auto grey = [](int v, int a = 255) { return uint32_t(a) << 24 | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v); };
    auto ramp = [&](int n, int from, int to) {
        std::vector<uint32_t> r;
        for (int i = 0; i < n; ++i) r.push_back(grey(int(std::lround(from + (to - from) * double(i) / (n - 1)))));
        return r;
    };
    std::vector<uint32_t> upThenFlat = ramp(40, 0, 200);
    for (int i = 0; i < 20; ++i) upThenFlat.push_back(grey(200));
    std::vector<uint32_t> fading;  // the colour stays, the alpha falls
    for (int i = 0; i < 30; ++i) fading.push_back(grey(100, 255 - 8 * i));
    std::vector<uint32_t> wobble;  // a line off by more than the tolerance in one row and channel
    for (int i = 0; i < 30; ++i) wobble.push_back(grey(4 * i) ^ (i == 17 ? 0x200u : 0u));
    struct Case {
        const char* name;
        std::vector<uint32_t> rows;
        std::vector<int> knots;  // empty: only checked against the tolerance
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one row", {grey(7)}, {0}},
        {"two rows", {grey(7), grey(200)}, {0, 1}},
        {"ramp, rounded to whole levels", ramp(256, 30, 250), {0, 255}},
        {"up, then flat", upThenFlat, {0, 39, 59}},
        {"a step", {grey(0), grey(0), grey(0), grey(255), grey(255)}, {0, 2, 3, 4}},
        {"fading", fading, {0, 29}},
        {"wobble", wobble, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> k = RowKnots(c.rows, 0.5f);
        if (!c.knots.empty() || c.rows.empty()) {
            EXPECT_EQ(k, c.knots);
        }
        if (c.rows.empty()) continue;
        ASSERT_FALSE(k.empty());
        EXPECT_EQ(k.front(), 0);
        EXPECT_EQ(k.back(), int(c.rows.size()) - 1);
        for (size_t j = 0; j + 1 < k.size(); ++j) {
            ASSERT_LT(k[j], k[j + 1]);
            for (int r = k[j]; r <= k[j + 1]; ++r)
                for (int ch = 0; ch < 32; ch += 8) {
                    const float a = float((c.rows[size_t(k[j])] >> ch) & 255u), b = float((c.rows[size_t(k[j + 1])] >> ch) & 255u);
                    const float line = a + (b - a) * float(r - k[j]) / float(k[j + 1] - k[j]);
                    EXPECT_LE(std::fabs(line - float((c.rows[size_t(r)] >> ch) & 255u)), 0.5f) << "row " << r;
                }
        }
    }
    // The wobbling row is a knot of its own.
    const std::vector<int> k = RowKnots(wobble, 0.5f);
    EXPECT_NE(std::find(k.begin(), k.end(), 17), k.end());
    // A gradient whose ends fall between whole levels, as a painted one's do, keeps to a few
    // bands (its rounded rows stray from the line between nearby rows more than from a far one's).
    std::vector<uint32_t> painted;
    for (int i = 0; i < 200; ++i) painted.push_back(grey(int(std::lround(10.3 + 190.4 * i / 199.0))));
    EXPECT_LE(RowKnots(painted, 0.5f).size(), 20u);
}

// A hill: a gradient under a ridge, a tree on it. Each row's body colour is the gradient's, and
// every column is that colour from just under its ridge (or its tree) to the bottom; a column
// whose bottom row is not the body's has no body.
TEST(AtlasBuild, KeepsTheBodyOfAPictureUnderItsRidge) {
    Atlas a;
    a.Register("hill", 32, 40, [](Canvas& c) {
        c.NewPath();
        c.MoveTo(0, 40);
        c.LineTo(0, 10);
        c.LineTo(16, 20);
        c.LineTo(32, 10);
        c.LineTo(32, 40);
        c.ClosePath();
        c.SetLinearGradient(0, 0, 0, 40, {{0, Color::Bytes(90, 160, 80)}, {1, Color::Bytes(30, 70, 30)}});
        c.Fill();
        c.Circle(24, 22, 5);  // a tree standing on the slope
        c.SetColor(Color::Bytes(20, 60, 20));
        c.Fill();
        c.Rect(3, 39, 1, 1);  // a pebble on the bottom row
        c.SetColor(kWhite);
        c.Fill();
    });
    a.KeepCoverage("hill");
    a.Build();
    for (int p; (p = a.TakeReadyPage()) >= 0;) {
        if (a.Find("hill")->page != p) continue;
        const PictureCoverage* c = a.Coverage("hill");
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->rows.empty());
        ASSERT_EQ(c->bodyFrom.size(), 32u);
        ASSERT_EQ(c->bodyRows.size(), 40u);
        EXPECT_EQ(c->bodyKnots.back(), 39);
        // The knots start at the highest body: no row above it is drawn from colours.
        EXPECT_EQ(c->bodyKnots.front(), *std::min_element(c->bodyFrom.begin(), c->bodyFrom.end()));
        for (int x = 0; x < 32; ++x) {
            SCOPED_TRACE(x);
            const int from = c->bodyFrom[size_t(x)];
            if (x == 3) {
                EXPECT_EQ(from, 40);
                continue;
            }
            // Just under the ridge (its lowest point over the column), and clear of the tree
            // (rows 17..27 over columns 19..29); but not above row 15, where the hill reaches
            // half the columns (above it most of a row is empty: the body's colour is nothing).
            const float ridge = x < 16 ? 10 + 10.0f * float(x + 1) / 16 : 10 + 10.0f * float(32 - x) / 16;
            EXPECT_LE(from, x >= 18 && x <= 30 ? 28 : std::max(16, int(std::ceil(ridge)) + 1));
            EXPECT_GE(from, 10);
            for (int y = from; y < 40; ++y) ASSERT_EQ(a.PixelAt("hill", x, y), c->bodyRows[size_t(y)]) << y;
            // The row above the body is something else: a ridge's edge, the tree, or nothing.
            ASSERT_GT(from, 0);
            EXPECT_NE(a.PixelAt("hill", x, from - 1), c->bodyRows[size_t(from - 1)]);
        }
        a.ReleasePage(p);
    }
    ASSERT_NE(a.Coverage("hill"), nullptr);
}
