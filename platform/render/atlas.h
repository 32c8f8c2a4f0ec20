#pragma once
// The picture atlas: every picture of the game is painted once at start-up by code, through the
// small Canvas below, and packed into a few large pages the renderer uploads as textures.
//
// Painters work in the picture's own pixels with y pointing down, the way one sketches on paper.
#include <cstdint>
#include <functional>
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

struct AtlasPage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // ARGB, straight (not premultiplied) alpha, row-major
};

// Built-in pictures: "white", "particle_soft", "particle_hard", "particle_ring", "particle_spark",
// "particle_star".
class Atlas {
public:
    // Adds (or replaces) a picture of w x h pixels; it is painted by the next Build.
    void Register(const std::string& name, int w, int h, Painter painter);
    [[nodiscard]] bool Registered(const std::string& name) const;
    // Paints and packs every picture; does nothing when nothing changed since the last Build.
    void Build();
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
    [[nodiscard]] bool HasPixels() const noexcept { return pages_.empty() || !pages_[0].pixels.empty(); }
    // Paints everything again at the next Build (a second back end after ReleasePixels).
    void Invalidate() noexcept { dirty_ = true; }
    int maxPageSize = 4096;

private:
    struct Entry {
        std::string name;
        int w, h;
        Painter painter;
    };
    void registerBuiltins();
    std::vector<Entry> entries_;
    std::vector<std::pair<std::string, AtlasRegion>> regions_;  // sorted by name
    std::vector<AtlasPage> pages_;
    bool dirty_ = false;
    int version_ = 0;
};

// The one atlas of the process.
Atlas& atlas();

}  // namespace nk
