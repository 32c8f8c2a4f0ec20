#pragma once
// The picture atlas: every picture of the game is painted once at start-up by code, through the
// small Canvas below, and packed into a few large pages the renderer uploads as textures.
//
// Painters work in the picture's own pixels with y pointing down, the way one sketches on paper.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace nk {

struct GradientStop {
    float at;  // 0..1
    Color color;
};

enum class LineCap { Butt, Round, Square };

// Vector drawing on one picture (Cairo underneath).
class Canvas {
public:
    Canvas(void* cairoContext, float width, float height);
    [[nodiscard]] float Width() const noexcept { return w_; }
    [[nodiscard]] float Height() const noexcept { return h_; }

    // Transform and state.
    void Save();
    void Restore();
    void Translate(float x, float y);
    void Rotate(float degrees);
    void Scale(float sx, float sy);

    // Paths (added to the current path).
    void NewPath();
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    void QuadTo(float cx, float cy, float x, float y);
    void ClosePath();
    void Arc(float cx, float cy, float r, float fromDeg, float toDeg);  // clockwise on screen
    void Circle(float cx, float cy, float r);
    void Ellipse(float cx, float cy, float rx, float ry);
    void Rect(float x, float y, float w, float h);
    void RoundedRect(float x, float y, float w, float h, float r);
    void Polygon(const std::vector<Vec2>& points);
    void Star(float cx, float cy, float outer, float inner, int points, float rotDeg = -90);

    // Sources.
    void SetColor(Color c);
    void SetLinearGradient(float x0, float y0, float x1, float y1, const std::vector<GradientStop>& stops);
    void SetRadialGradient(float cx, float cy, float r0, float r1, const std::vector<GradientStop>& stops);

    // Painting the current path.
    void Fill(bool keepPath = false);
    void Stroke(float width, bool keepPath = false);
    void SetLineCap(LineCap cap);
    void SetRoundJoins(bool round);
    // Fill with one colour and outline with another: the house style of every game picture.
    void FillAndOutline(Color fill, Color outline, float width);
    void Clip();
    void ResetClip();
    void PaintAll(float alpha = 1.0f);  // the source over the whole picture (within the clip)
    void SetAdditive(bool additive);     // lighten instead of paint over
    // Another picture's painter, made for a picture of pw x ph, drawn into w x h at the origin.
    void PaintPicture(const std::function<void(Canvas&)>& painter, float pw, float ph, float w, float h);

    // Text in DejaVu; (x, y) is the baseline point given by the alignment (0 left, 0.5 centre, 1 right).
    void Text(const std::string& utf8, float x, float y, float size, bool bold = true, float align = 0.5f);
    void TextOutlined(const std::string& utf8, float x, float y, float size, Color fill, Color outline,
                      float outlineWidth, bool bold = true, float align = 0.5f);

private:
    void* cr_;
    float w_, h_;
};

using Painter = std::function<void(Canvas&)>;

struct AtlasRegion {
    int page = 0;
    int x = 0, y = 0, w = 0, h = 0;  // pixels in the page
};

// Pixels of a page: zeroed, with memory the system gives only to the rows actually written.
class PagePixels {
public:
    PagePixels() = default;
    explicit PagePixels(size_t count);
    [[nodiscard]] uint32_t* data() noexcept { return p_.get(); }
    [[nodiscard]] const uint32_t* data() const noexcept { return p_.get(); }
    [[nodiscard]] size_t size() const noexcept { return n_; }
    [[nodiscard]] bool empty() const noexcept { return n_ == 0; }
    uint32_t& operator[](size_t i) noexcept { return p_[i]; }
    const uint32_t& operator[](size_t i) const noexcept { return p_[i]; }
    void clear() noexcept {
        p_.reset();
        n_ = 0;
    }

private:
    struct Free {
        void operator()(uint32_t* p) const noexcept;
    };
    std::unique_ptr<uint32_t[], Free> p_;
    size_t n_ = 0;
};

// Where a picture is see-through, column by column: the renderer leaves out what an opaque
// picture in front hides. Rows count from the top of the picture.
struct PictureCoverage {
    std::vector<uint16_t> inkTop;     // first row with any colour (the height when the column is empty)
    std::vector<uint16_t> solidFrom;  // first row from which the column is opaque to the bottom
    // When every row of the picture is one colour across (a sky's gradient, a flat colour): that
    // colour per row, top first (ARGB, straight alpha). Empty when some row varies. The renderer
    // then draws the picture as colours at the corners of bands, with no texture to sample.
    std::vector<uint32_t> rows;
    std::vector<int> rowKnots;  // the rows between which `rows` runs straight (RowKnots)
    // A picture whose lower part is rows of one colour (a hill's gradient under its ridge and
    // trees): the colour most columns have in each row, from which row each column is that
    // colour down to the bottom (the height when its last row is not), and the rows between
    // which those colours run straight, from the highest column's body down (empty when no
    // column has one). Below a column's start the renderer draws the body from colours, as it
    // does a sky.
    std::vector<uint32_t> bodyRows;
    std::vector<uint16_t> bodyFrom;
    std::vector<int> bodyKnots;
};

// The rows of a column of colours (ARGB) between which every channel runs in a straight line to
// within `tolerance` levels: drawing colours at those rows and blending between them gives every
// row back as the filter would. Always holds the first and the last row; empty for no rows.
[[nodiscard]] std::vector<int> RowKnots(const std::vector<uint32_t>& rows, float tolerance);

struct AtlasPage {
    int width = 0, height = 0;
    PagePixels pixels;  // ARGB, straight (not premultiplied) alpha, row-major
};

// Built-in pictures: "white", "particle_soft", "particle_hard", "particle_ring", "particle_spark",
// "particle_star", and the start-up loading bar's "loading_frame" and "loading_fill".
//
// Painting contract:
//   In:    the registered pictures (name, size, painter); the cache directory and the version of
//          the painting code the game gives; the names to paint first.
//   State: the pages of the build under way, each with the count of its pictures still to
//          paint; the pages complete but not yet taken; a flag that stops the workers.
//   Out:   the regions of every picture as soon as a build starts; page 0 holds the pictures
//          to paint first (the built-in ones and those named by PaintFirst), painted before
//          the build returns; the other pages are read from the cache or painted on worker
//          threads (pictures are independent) and handed over complete, one page at a time.
//          A page painted anew is written to the cache before it is handed over.
//   Cache: one file per page in the cache directory, named by a hash of the painting code's
//          version, the build of the program and every picture's name and size; each file
//          carries that key, its page's size and a checksum of its pixels. A file that does
//          not match in every respect is painted again and replaced, never used. Pages the
//          cache lacks are looked for in the shipped directory (pages painted when the game was
//          built, under the same rules); that directory is only read, never written.
class Atlas {
public:
    Atlas();
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // Adds (or replaces) a picture of w x h pixels; it is painted by the next Build.
    void Register(const std::string& name, int w, int h, Painter painter);
    [[nodiscard]] bool Registered(const std::string& name) const;
    // Paints a registered picture into `canvas`, scaled to fill `w` x `h` from the canvas's current
    // origin; false when no picture has that name.
    bool PaintInto(const std::string& name, Canvas& canvas, float w, float h) const;
    // Paints it on page 0 with the built-in pictures, before the rest (a loading screen's pictures).
    void PaintFirst(const std::string& name);
    // Paints and packs every picture and waits for all of it; does nothing when nothing changed
    // since the last Build. Every page is then ready to be taken.
    void Build();
    // Starts a build and returns once page 0 is painted; the rest follows on worker threads once
    // ContinueInBackground is called (after the first frame is shown, so it is not slowed). A
    // browser build has no threads: each ContinueInBackground then paints for a slice of a frame
    // (kSliceSeconds) on the calling thread, and the caller calls it after every frame; the
    // first build, which a loading panel waits for, takes the longer kLoadingSliceSeconds.
    // Does nothing when nothing changed since the last build.
    void BuildInBackground();
    void ContinueInBackground();
    static constexpr double kSliceSeconds = 0.008;
    static constexpr double kLoadingSliceSeconds = 0.030;
    // The next complete page not yet taken, or -1 (a back end uploads it, then ReleasePage).
    [[nodiscard]] int TakeReadyPage();
    // Frees the pixels of a page a back end holds as a texture (its regions stay known).
    void ReleasePage(int page);
    // Share of the last build painted or read and handed over, 0..1 (1 when nothing is under way).
    [[nodiscard]] float Progress() const;
    // Whether pages of the last build are still being painted or waiting to be taken.
    [[nodiscard]] bool Loading() const;
    // Stops the workers of a build under way (at exit); the pages they did not finish stay blank.
    void CancelBuild();

    // Keeps the coverage of a picture when its page is handed over (before its pixels are freed).
    void KeepCoverage(const std::string& name);
    // The coverage of a picture named to KeepCoverage once its page was taken, else nullptr.
    [[nodiscard]] const PictureCoverage* Coverage(const std::string& name) const;

    [[nodiscard]] const AtlasRegion* Find(const std::string& name) const;
    [[nodiscard]] const std::vector<AtlasPage>& Pages() const noexcept { return pages_; }
    // Every picture's name, sorted.
    [[nodiscard]] std::vector<std::string> Names() const;
    // Pixel size of a picture ({0,0} when unknown).
    [[nodiscard]] Vec2 PictureSize(const std::string& name) const;
    // Grows on every Build that changed the pages, so a back end knows to upload again.
    [[nodiscard]] int Version() const noexcept { return version_; }
    [[nodiscard]] uint32_t PixelAt(const std::string& name, int x, int y) const;  // for tests
    // Frees the painted pixels once a back end holds them as textures (regions stay known).
    void ReleasePixels();
    [[nodiscard]] bool HasPixels() const noexcept { return !released_; }
    // Paints everything again at the next Build (a second back end after ReleasePixels).
    void Invalidate() noexcept { dirty_ = true; }

    // Where painted pages are kept between runs; empty keeps none.
    std::filesystem::path cacheDir;
    // Pages painted when the game was built, shipped with it (the browser build's); empty: none.
    std::filesystem::path shippedDir;
    // True while the shipped pages are still on their way (a page downloads them beside the
    // game): a build in the background paints page 0 at once and waits for them before it looks
    // for the other pages, so none is painted that was about to arrive. Unset: never waits.
    std::function<bool()> shippedPending;
    // The program's build in the cache key; empty: this program's own. Set to paint the pages
    // another build will look for (the browser build's pages, painted when it is built).
    std::string programBuild;
    // The version of the game's painting code and its palette: a change repaints everything.
    std::string paintingVersion;
    int maxPageSize = 4096;
    int pageHeight = 1024;  // pages are cut this tall, so they arrive one after another
    int workers = 0;        // painting threads; 0 picks from the machine

    // How the last build came about (tests and benchmarks read it).
    struct BuildStats {
        int pages = 0;           // pages after page 0
        int pagesFromCache = 0;  // of those, read back instead of painted
        int pagesShipped = 0;    // of those, read from the shipped pages
        int pagesRejected = 0;   // cache files that did not match and were painted again
    };
    [[nodiscard]] BuildStats LastBuild() const;

private:
    struct Entry {
        std::string name;
        int w, h;
        Painter painter;
    };
    struct Job;
    void registerBuiltins();
    void startBuild(bool background);
    // The pictures registered. A battle scene registers what it draws as it is built, so worlds
    // built at once on two threads (the balance simulator's) take this lock to register and ask.
    mutable std::mutex entriesLock_;
    std::vector<Entry> entries_;
    std::vector<std::string> first_;
    std::vector<std::pair<std::string, PictureCoverage>> coverage_;  // the pictures to keep it for
    std::vector<std::pair<std::string, AtlasRegion>> regions_;  // sorted by name
    std::vector<AtlasPage> pages_;
    std::unique_ptr<Job> job_;
    bool dirty_ = false;
    bool released_ = false;
    int version_ = 0;
};

// Paints a picture of `w` x `h` pixels and writes it as a PNG file (an application icon, a
// picture to look at outside the game). False with `error` set when it cannot be written.
bool PaintToPng(int w, int h, const Painter& painter, const std::filesystem::path& file, std::string& error);

// The one atlas of the process.
Atlas& atlas();

}  // namespace nk
