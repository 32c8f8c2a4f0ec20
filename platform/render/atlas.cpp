#include "platform/render/atlas.h"

#include <cairo.h>
#if CAIRO_HAS_FT_FONT && !CAIRO_HAS_FC_FONT
#include <cairo-ft.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <elf.h>
#include <link.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "platform/core/log.h"

namespace nk {
namespace {

cairo_t* C(void* p) { return static_cast<cairo_t*>(p); }

void setStops(cairo_pattern_t* pat, const std::vector<GradientStop>& stops) {
    for (const GradientStop& s : stops)
        cairo_pattern_add_color_stop_rgba(pat, s.at, s.color.r, s.color.g, s.color.b, s.color.a);
}

constexpr int kPad = 2;  // pixels around each picture, filled with its own edge (no bleeding)

#if CAIRO_HAS_FT_FONT && !CAIRO_HAS_FC_FONT
// Without fontconfig (the browser build) Cairo finds no font by name: the DejaVu files are opened
// with FreeType and handed to Cairo as faces. Made once, kept for the run.
cairo_font_face_t* dejavuFace(bool bold) {
    struct Faces {
        FT_Library ft = nullptr;
        cairo_font_face_t* face[2] = {nullptr, nullptr};
        Faces() {
            if (FT_Init_FreeType(&ft) != 0) {
                log_warning("atlas: FreeType cannot start; painted texts are left out");
                ft = nullptr;
                return;
            }
            const char* files[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
            for (int i = 0; i < 2; ++i) {
                FT_Face f = nullptr;
                if (FT_New_Face(ft, files[i], 0, &f) != 0) {
                    log_warning(std::string("atlas: cannot read the font ") + files[i]);
                    continue;
                }
                face[i] = cairo_ft_font_face_create_for_ft_face(f, 0);
                // The FreeType face lives as long as the Cairo face that uses it.
                static const cairo_user_data_key_t key{};
                cairo_font_face_set_user_data(face[i], &key, f, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
            }
        }
    };
    static Faces faces;
    return faces.face[bold ? 1 : 0];
}
#endif

void selectFont(cairo_t* c, bool bold) {
#if CAIRO_HAS_FT_FONT && !CAIRO_HAS_FC_FONT
    if (cairo_font_face_t* f = dejavuFace(bold)) {
        cairo_set_font_face(c, f);
        return;
    }
#endif
    cairo_select_font_face(c, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

}  // namespace

// --- Canvas ---

Canvas::Canvas(void* cr, float w, float h) : cr_(cr), w_(w), h_(h) {
    cairo_set_line_join(C(cr_), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(C(cr_), CAIRO_LINE_CAP_ROUND);
}
void Canvas::Save() { cairo_save(C(cr_)); }

void Canvas::PaintPicture(const std::function<void(Canvas&)>& painter, float pw, float ph, float w, float h) {
    cairo_save(C(cr_));
    cairo_scale(C(cr_), w / pw, h / ph);
    Canvas inner(cr_, pw, ph);
    painter(inner);
    cairo_restore(C(cr_));
}
void Canvas::Restore() { cairo_restore(C(cr_)); }
void Canvas::Translate(float x, float y) { cairo_translate(C(cr_), x, y); }
void Canvas::Rotate(float deg) { cairo_rotate(C(cr_), deg * kDeg2Rad); }
void Canvas::Scale(float sx, float sy) { cairo_scale(C(cr_), sx, sy); }
void Canvas::NewPath() { cairo_new_path(C(cr_)); }
void Canvas::MoveTo(float x, float y) { cairo_move_to(C(cr_), x, y); }
void Canvas::LineTo(float x, float y) { cairo_line_to(C(cr_), x, y); }
void Canvas::CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    cairo_curve_to(C(cr_), x1, y1, x2, y2, x3, y3);
}
void Canvas::QuadTo(float cx, float cy, float x, float y) {
    double x0 = x, y0 = y;
    if (cairo_has_current_point(C(cr_))) cairo_get_current_point(C(cr_), &x0, &y0);
    cairo_curve_to(C(cr_), x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                   y + 2.0 / 3 * (cy - y), x, y);
}
void Canvas::ClosePath() { cairo_close_path(C(cr_)); }
void Canvas::Arc(float cx, float cy, float r, float a0, float a1) {
    cairo_arc(C(cr_), cx, cy, r, a0 * kDeg2Rad, a1 * kDeg2Rad);
}
void Canvas::Circle(float cx, float cy, float r) {
    cairo_new_sub_path(C(cr_));
    cairo_arc(C(cr_), cx, cy, r, 0, 2 * std::numbers::pi);
    cairo_close_path(C(cr_));
}
void Canvas::Ellipse(float cx, float cy, float rx, float ry) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(C(cr_));
    cairo_translate(C(cr_), cx, cy);
    cairo_scale(C(cr_), rx, ry);
    cairo_new_sub_path(C(cr_));
    cairo_arc(C(cr_), 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(C(cr_));
    cairo_restore(C(cr_));
}
void Canvas::Rect(float x, float y, float w, float h) { cairo_rectangle(C(cr_), x, y, w, h); }
void Canvas::RoundedRect(float x, float y, float w, float h, float r) {
    r = std::max(0.0f, std::min({r, w / 2, h / 2}));
    cairo_t* c = C(cr_);
    cairo_new_sub_path(c);
    cairo_arc(c, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(c, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(c, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(c, x + r, y + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
    cairo_close_path(c);
}
void Canvas::Polygon(const std::vector<Vec2>& pts) {
    if (pts.empty()) return;
    cairo_move_to(C(cr_), pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(C(cr_), pts[i].x, pts[i].y);
    cairo_close_path(C(cr_));
}
void Canvas::Star(float cx, float cy, float outer, float inner, int points, float rotDeg) {
    std::vector<Vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        float a = (rotDeg + 180.0f * i / points) * kDeg2Rad;
        float r = i % 2 ? inner : outer;
        pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    Polygon(pts);
}
void Canvas::SetColor(Color c) { cairo_set_source_rgba(C(cr_), c.r, c.g, c.b, c.a); }
void Canvas::SetLinearGradient(float x0, float y0, float x1, float y1, const std::vector<GradientStop>& stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    setStops(p, stops);
    cairo_set_source(C(cr_), p);
    cairo_pattern_destroy(p);
}
void Canvas::SetRadialGradient(float cx, float cy, float r0, float r1, const std::vector<GradientStop>& stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    setStops(p, stops);
    cairo_set_source(C(cr_), p);
    cairo_pattern_destroy(p);
}
void Canvas::Fill(bool keep) { keep ? cairo_fill_preserve(C(cr_)) : cairo_fill(C(cr_)); }
void Canvas::Stroke(float width, bool keep) {
    cairo_set_line_width(C(cr_), width);
    keep ? cairo_stroke_preserve(C(cr_)) : cairo_stroke(C(cr_));
}
void Canvas::SetLineCap(LineCap cap) {
    cairo_set_line_cap(C(cr_), cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                               : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
}
void Canvas::SetRoundJoins(bool round) {
    cairo_set_line_join(C(cr_), round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
}
void Canvas::FillAndOutline(Color fill, Color outline, float width) {
    SetColor(fill);
    Fill(true);
    SetColor(outline);
    Stroke(width);
}
void Canvas::Clip() { cairo_clip(C(cr_)); }
void Canvas::ResetClip() { cairo_reset_clip(C(cr_)); }
void Canvas::PaintAll(float alpha) { cairo_paint_with_alpha(C(cr_), alpha); }
void Canvas::SetAdditive(bool additive) {
    cairo_set_operator(C(cr_), additive ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
}
void Canvas::Text(const std::string& s, float x, float y, float size, bool bold, float align) {
    cairo_t* c = C(cr_);
    selectFont(c, bold);
    cairo_set_font_size(c, size);
    cairo_text_extents_t ext;
    cairo_text_extents(c, s.c_str(), &ext);
    cairo_move_to(c, x - ext.x_advance * align, y);
    cairo_text_path(c, s.c_str());
    cairo_fill(c);
}
void Canvas::TextOutlined(const std::string& s, float x, float y, float size, Color fill, Color outline,
                          float width, bool bold, float align) {
    cairo_t* c = C(cr_);
    selectFont(c, bold);
    cairo_set_font_size(c, size);
    cairo_text_extents_t ext;
    cairo_text_extents(c, s.c_str(), &ext);
    cairo_new_path(c);
    cairo_move_to(c, x - ext.x_advance * align, y);
    cairo_text_path(c, s.c_str());
    SetColor(outline);
    cairo_set_line_width(c, width * 2);
    cairo_stroke_preserve(c);
    SetColor(fill);
    cairo_fill(c);
}

// --- Atlas ---

Atlas& atlas() {
    static Atlas a;
    return a;
}

void Atlas::Register(const std::string& name, int w, int h, Painter painter) {
    w = std::clamp(w, 1, maxPageSize - 2 * kPad);
    h = std::clamp(h, 1, maxPageSize - 2 * kPad);
    std::lock_guard lock(entriesLock_);
    for (Entry& e : entries_)
        if (e.name == name) {
            e = {name, w, h, std::move(painter)};
            dirty_ = true;
            return;
        }
    entries_.push_back({name, w, h, std::move(painter)});
    dirty_ = true;
}

bool Atlas::Registered(const std::string& name) const {
    std::lock_guard lock(entriesLock_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

bool Atlas::PaintInto(const std::string& name, Canvas& canvas, float w, float h) const {
    Entry found;
    {
        std::lock_guard lock(entriesLock_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
        if (it == entries_.end()) return false;
        found = *it;
    }
    // Painted outside the lock: a painter may ask the atlas for a picture of its own.
    canvas.PaintPicture(found.painter, static_cast<float>(found.w), static_cast<float>(found.h), w, h);
    return true;
}

std::vector<int> RowKnots(const std::vector<uint32_t>& rows, float tolerance) {
    std::vector<int> knots;
    const int n = static_cast<int>(rows.size());
    if (n == 0) return knots;
    auto channel = [&rows](int row, int c) { return static_cast<float>((rows[static_cast<size_t>(row)] >> (8 * c)) & 255u); };
    // Whether rows a..b lie on the line from a to b.
    auto straight = [&](int a, int b) {
        for (int r = a + 1; r < b; ++r)
            for (int c = 0; c < 4; ++c) {
                const float f = static_cast<float>(r - a) / static_cast<float>(b - a);
                const float line = channel(a, c) + (channel(b, c) - channel(a, c)) * f;
                if (std::fabs(line - channel(r, c)) > tolerance) return false;
            }
        return true;
    };
    // From each knot, the farthest row the colours run straight to. Rounded colours lie off
    // their line by up to half a level, so a nearer row can fail where a farther one holds: the
    // search goes on past failures, and gives up only after a long run of them.
    knots.push_back(0);
    for (int a = 0; a < n - 1;) {
        int best = a + 1;
        for (int b = a + 2; b < n && b - best <= 64; ++b)
            if (straight(a, b)) best = b;
        knots.push_back(best);
        a = best;
    }
    return knots;
}

bool PaintToPng(int w, int h, const Painter& painter, const std::filesystem::path& file, std::string& error) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(cairo_surface_status(s));
        cairo_surface_destroy(s);
        return false;
    }
    cairo_t* cr = cairo_create(s);
    {
        Canvas canvas(cr, static_cast<float>(w), static_cast<float>(h));
        painter(canvas);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const cairo_status_t written = cairo_surface_write_to_png(s, file.c_str());
    cairo_surface_destroy(s);
    if (written != CAIRO_STATUS_SUCCESS) {
        error = file.string() + ": " + cairo_status_to_string(written);
        return false;
    }
    return true;
}

const AtlasRegion* Atlas::Find(const std::string& name) const {
    auto it = std::lower_bound(regions_.begin(), regions_.end(), name,
                               [](const auto& p, const std::string& n) { return p.first < n; });
    return it != regions_.end() && it->first == name ? &it->second : nullptr;
}

std::vector<std::string> Atlas::Names() const {
    std::vector<std::string> out;
    for (auto& [n, r] : regions_) out.push_back(n);
    return out;
}

Vec2 Atlas::PictureSize(const std::string& name) const {
    const AtlasRegion* r = Find(name);
    return r ? Vec2{float(r->w), float(r->h)} : Vec2{};
}

void Atlas::ReleasePixels() {
    for (AtlasPage& p : pages_) p.pixels.clear();
    released_ = true;
}

uint32_t Atlas::PixelAt(const std::string& name, int x, int y) const {
    const AtlasRegion* r = Find(name);
    if (!r || x < 0 || y < 0 || x >= r->w || y >= r->h) return 0;
    const AtlasPage& p = pages_[r->page];
    if (p.pixels.empty()) return 0;
    return p.pixels[(r->y + y) * p.width + r->x + x];
}

// Pictures the engine itself draws with: plain quads, particles, line dots.
void Atlas::registerBuiltins() {
    if (!Registered("white"))
        Register("white", 8, 8, [](Canvas& c) {
            c.SetColor(kWhite);
            c.PaintAll();
        });
    if (!Registered("particle_soft"))
        Register("particle_soft", 64, 64, [](Canvas& c) {
            c.SetRadialGradient(32, 32, 0, 32, {{0, kWhite}, {0.35f, {1, 1, 1, 0.7f}}, {1, {1, 1, 1, 0}}});
            c.PaintAll();
        });
    if (!Registered("particle_hard"))
        Register("particle_hard", 64, 64, [](Canvas& c) {
            c.Circle(32, 32, 29);
            c.SetColor(kWhite);
            c.Fill();
        });
    if (!Registered("particle_ring"))
        Register("particle_ring", 128, 128, [](Canvas& c) {
            c.Circle(64, 64, 54);
            c.SetColor(kWhite);
            c.Stroke(10);
            c.Circle(64, 64, 54);
            c.SetColor({1, 1, 1, 0.35f});
            c.Stroke(20);
        });
    if (!Registered("particle_spark"))
        Register("particle_spark", 64, 16, [](Canvas& c) {
            c.SetLinearGradient(0, 8, 64, 8, {{0, {1, 1, 1, 0}}, {0.7f, kWhite}, {1, {1, 1, 1, 0.2f}}});
            c.Ellipse(32, 8, 31, 5);
            c.Fill();
        });
    // The start-up loading bar: a dark groove and the bar that fills it (drawn nine-sliced).
    if (!Registered("loading_frame"))
        Register("loading_frame", 96, 48, [](Canvas& c) {
            c.RoundedRect(2, 2, 92, 44, 20);
            c.FillAndOutline(Color::Bytes(20, 18, 30, 230), Color::Bytes(232, 200, 120), 3);
        });
    if (!Registered("loading_fill"))
        Register("loading_fill", 96, 48, [](Canvas& c) {
            c.RoundedRect(1, 1, 94, 46, 20);
            c.SetLinearGradient(0, 0, 0, 48, {{0, Color::Bytes(255, 226, 110)}, {1, Color::Bytes(226, 150, 20)}});
            c.Fill();
            c.RoundedRect(8, 6, 80, 12, 6);
            c.SetColor({1, 1, 1, 0.35f});
            c.Fill();
        });
    if (!Registered("particle_star"))
        Register("particle_star", 64, 64, [](Canvas& c) {
            c.Star(32, 32, 30, 11, 4, -90);
            c.SetRadialGradient(32, 32, 0, 30, {{0, kWhite}, {1, {1, 1, 1, 0.6f}}});
            c.Fill();
        });
}

// --- Building: packing, painting on workers, the page cache ---

namespace {

struct Placed {
    size_t entry;
    AtlasRegion r;
};

// Shelf packing, tallest first: simple, and near-optimal for pictures of similar heights.
// Pages start at firstPage; returns the height of every page used.
std::vector<int> pack(const std::vector<size_t>& entries, const std::function<Vec2(size_t)>& size, int firstPage,
                      int pageW, int pageMaxH, std::vector<Placed>& placed) {
    std::vector<size_t> order = entries;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        Vec2 sa = size(a), sb = size(b);
        return sa.y != sb.y ? sa.y > sb.y : sa.x > sb.x;
    });
    std::vector<int> heights;
    if (order.empty()) return heights;
    heights.push_back(0);
    int shelfX = 0, shelfY = 0, shelfH = 0;
    for (size_t idx : order) {
        Vec2 sz = size(idx);
        int w = int(sz.x) + 2 * kPad, h = int(sz.y) + 2 * kPad;
        int pw = std::max(pageW, w);
        if (shelfX + w > pw) {  // next shelf
            shelfY += shelfH;
            shelfX = 0;
            shelfH = 0;
        }
        if (shelfY + h > pageMaxH) {  // next page
            heights.push_back(0);
            shelfX = shelfY = shelfH = 0;
        }
        int page = firstPage + static_cast<int>(heights.size()) - 1;
        placed.push_back({idx, {page, shelfX + kPad, shelfY + kPad, int(sz.x), int(sz.y)}});
        shelfX += w;
        shelfH = std::max(shelfH, h);
        heights.back() = std::max(heights.back(), shelfY + shelfH);
    }
    return heights;
}

void paintInto(AtlasPage& page, const AtlasRegion& r, const std::string& name, const Painter& painter) {
    unsigned char* base = reinterpret_cast<unsigned char*>(page.pixels.data()) + (size_t(r.y) * page.width + r.x) * 4;
    // A surface over exactly this picture's pixels: painters cannot spill into a neighbour.
    cairo_surface_t* s = cairo_image_surface_create_for_data(base, CAIRO_FORMAT_ARGB32, r.w, r.h, page.width * 4);
    cairo_t* cr = cairo_create(s);
    if (painter) {
        Canvas canvas(cr, float(r.w), float(r.h));
        painter(canvas);
    }
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        log_warning("atlas: painting " + name + " failed: " + cairo_status_to_string(cairo_status(cr)));
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);

    // Cairo paints premultiplied; the renderer blends straight alpha. A table of 255/a in
    // 16.16 fixed point turns the three divisions per pixel into multiplications.
    static const auto kInverse = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t a = 1; a < 256; ++a) t[a] = (255u * 65536u + a / 2) / a;
        return t;
    }();
    for (int y = 0; y < r.h; ++y) {
        uint32_t* row = page.pixels.data() + size_t(r.y + y) * page.width + r.x;
        for (int x = 0; x < r.w; ++x) {
            uint32_t px = row[x];
            uint32_t a = px >> 24;
            if (a == 0 || a == 255) continue;
            uint32_t k = kInverse[a];
            uint32_t cr8 = std::min(255u, (((px >> 16) & 255) * k + 32768) >> 16);
            uint32_t g = std::min(255u, (((px >> 8) & 255) * k + 32768) >> 16);
            uint32_t b = std::min(255u, ((px & 255) * k + 32768) >> 16);
            row[x] = (a << 24) | (cr8 << 16) | (g << 8) | b;
        }
    }
    // Extrude the edge into the padding so filtering at the border samples the picture itself.
    auto at = [&](int x, int y) -> uint32_t& { return page.pixels[size_t(y) * page.width + x]; };
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int k = 1; k <= kPad; ++k) {
            at(r.x - k, y) = at(r.x, y);
            at(r.x + r.w - 1 + k, y) = at(r.x + r.w - 1, y);
        }
    for (int k = 1; k <= kPad; ++k)
        for (int x = r.x - kPad; x < r.x + r.w + kPad; ++x) {
            at(x, r.y - k) = at(x, r.y);
            at(x, r.y + r.h - 1 + k) = at(x, r.y + r.h - 1);
        }
}

// 64-bit FNV-1a over bytes: the cache key.
struct KeyHash {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void text(const std::string& s) {
        uint64_t n = s.size();
        bytes(&n, sizeof n);
        bytes(s.data(), s.size());
    }
    void number(int64_t v) { bytes(&v, sizeof v); }
};

// A checksum of a page's pixels, a word at a time (fast enough for pages of megabytes).
uint64_t checksum(const uint32_t* p, size_t n) {
    uint64_t a = 0x9e3779b97f4a7c15ull, b = 0xc2b2ae3d27d4eb4full;
    for (size_t i = 0; i < n; ++i) {
        a = (a ^ p[i]) * 0x100000001b3ull;
        b = (b + p[i]) * 0xff51afd7ed558ccdull + (b >> 29);
    }
    return a ^ (b << 1) ^ n;
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(void, nk_page_build_id, (char* buffer, int size), {
    stringToUTF8(String(Module.nockoutBuildId || ""), buffer, size);
});
// clang-format on

// The build of this page's program: the id the page gives (a hash of the .wasm it loaded), else
// the moment this file was compiled.
const std::string& program_build() {
    static const std::string id = [] {
        char buffer[256] = {};
        nk_page_build_id(buffer, int(sizeof buffer));
        std::string s = buffer;
        if (s.empty()) {
            log_debug("atlas: the page gives no build id; the cache key uses the compile time");
            s = std::string("compiled ") + __DATE__ + " " + __TIME__;
        }
        return s;
    }();
    return id;
}
#else
// The build of this program: its GNU build id, else its size and modification time.
int build_note(dl_phdr_info* info, size_t, void* out) {
    if (info->dlpi_name && info->dlpi_name[0]) return 0;  // the executable comes first, unnamed
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
        const char* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* nh = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const char* name = p + sizeof(ElfW(Nhdr));
            const char* desc = name + ((nh->n_namesz + 3) & ~3u);
            if (nh->n_type == NT_GNU_BUILD_ID && nh->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static_cast<std::string*>(out)->assign(desc, nh->n_descsz);
                return 1;
            }
            p = desc + ((nh->n_descsz + 3) & ~3u);
        }
    }
    return 1;
}

const std::string& program_build() {
    static const std::string id = [] {
        std::string s;
        dl_iterate_phdr(build_note, &s);
        if (s.empty()) {
            std::error_code ec;
            auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
            if (!ec) {
                auto size = std::filesystem::file_size(exe, ec);
                auto when = std::filesystem::last_write_time(exe, ec).time_since_epoch().count();
                s = exe.string() + ":" + std::to_string(size) + ":" + std::to_string(when);
            }
        }
        return s;
    }();
    return id;
}
#endif

constexpr uint32_t kCacheMagic = 0x4e4b4150;  // "NKAP"
constexpr uint32_t kCacheFormat = 1;

struct CacheHeader {
    uint32_t magic = kCacheMagic;
    uint32_t format = kCacheFormat;
    uint64_t key = 0;
    int32_t page = 0, width = 0, height = 0, pad = 0;
    uint64_t sum = 0;
};

std::string hex(uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

}  // namespace

void PagePixels::Free::operator()(uint32_t* p) const noexcept { std::free(p); }

PagePixels::PagePixels(size_t count) : p_(static_cast<uint32_t*>(std::calloc(count ? count : 1, sizeof(uint32_t)))), n_(count) {
    if (!p_) throw std::bad_alloc();
}

struct Atlas::Job {
    std::vector<Entry> entries;                 // a copy: painters run while the game registers more
    std::vector<Placed> work;                   // pictures to paint, in page order
    std::unique_ptr<std::atomic<int>[]> left;   // per page: pictures still to paint
    std::vector<char> fromCache;                // per page: read back (kFromCache or kShipped)
    std::vector<int64_t> pagePixels;            // per page: its pictures' pixels
    std::vector<std::vector<size_t>> byPage;    // per page: indexes into work
    std::vector<AtlasPage>* pages = nullptr;
    std::filesystem::path cacheDir;
    std::filesystem::path shippedDir;
    uint64_t key = 0;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<int64_t> done{0};   // pixels painted or read
    int64_t handed = 0;             // pixels of pages taken (game thread)
    int64_t total = 0;
    int pagesLeft = 0;              // pages not yet taken (game thread)
    size_t firstRest = 1;           // pages before this one hold the pictures painted first
    int workerCount = 1;
    bool started = false;           // the workers were started
    std::atomic<int> rejected{0};
    std::atomic<int> rejectedShipped{0};
    int fromCacheCount = 0;  // pages to read back, from either place
    int shippedCount = 0;    // of those, from the shipped pages
    std::mutex m;
    std::vector<int> ready;
    std::vector<std::thread> threads;

    static constexpr char kFromCache = 1, kShipped = 2;
    std::string fileName(int page) const { return "atlas-" + hex(key) + "-" + std::to_string(page) + ".page"; }
    std::filesystem::path file(int page) const { return cacheDir / fileName(page); }
    std::filesystem::path source(int page) const {
        return (fromCache[page] == kShipped ? shippedDir : cacheDir) / fileName(page);
    }

    bool readHeader(int page, std::FILE* f, CacheHeader& h) const {
        const AtlasPage& p = (*pages)[page];
        return std::fread(&h, sizeof h, 1, f) == 1 && h.magic == kCacheMagic && h.format == kCacheFormat && h.key == key &&
               h.page == page && h.width == p.width && h.height == p.height;
    }
    // Where a file of the page with a matching header is (its pixels are checked when read):
    // the cache first, then the shipped pages; 0 when neither has one.
    char cached(int page) const {
        for (auto [dir, from] : {std::pair{&cacheDir, kFromCache}, std::pair{&shippedDir, kShipped}}) {
            if (dir->empty()) continue;
            std::FILE* f = std::fopen((*dir / fileName(page)).c_str(), "rb");
            if (!f) continue;
            CacheHeader h;
            bool ok = readHeader(page, f, h);
            std::fclose(f);
            if (ok) return from;
        }
        return 0;
    }
    bool load(int page) {
        AtlasPage& p = (*pages)[page];
        std::FILE* f = std::fopen(source(page).c_str(), "rb");
        if (!f) return false;
        CacheHeader h;
        bool ok = readHeader(page, f, h) && std::fread(p.pixels.data(), 4, p.pixels.size(), f) == p.pixels.size() &&
                  std::fgetc(f) == EOF && checksum(p.pixels.data(), p.pixels.size()) == h.sum;
        std::fclose(f);
        if (!ok) {
            log_warning("atlas: the kept page " + source(page).string() + " is damaged; painting it again");
            std::fill(p.pixels.data(), p.pixels.data() + p.pixels.size(), 0u);
        }
        return ok;
    }
    void save(int page) {
        if (cacheDir.empty() || stop) return;
        const AtlasPage& p = (*pages)[page];
        CacheHeader h;
        h.key = key;
        h.page = page;
        h.width = p.width;
        h.height = p.height;
        h.sum = checksum(p.pixels.data(), p.pixels.size());
        std::error_code ec;
        std::filesystem::create_directories(cacheDir, ec);
        auto tmp = file(page);
        tmp += ".tmp" + std::to_string(::getpid());
        std::FILE* f = std::fopen(tmp.c_str(), "wb");
        if (!f) {
            log_warning("atlas: cannot write the page cache in " + cacheDir.string());
            return;
        }
        bool ok = std::fwrite(&h, sizeof h, 1, f) == 1 && std::fwrite(p.pixels.data(), 4, p.pixels.size(), f) == p.pixels.size();
        ok = std::fclose(f) == 0 && ok;
        if (ok) std::filesystem::rename(tmp, file(page), ec);
        if (!ok || ec) {
            std::filesystem::remove(tmp, ec);
            log_warning("atlas: cannot write the page cache in " + cacheDir.string());
        }
    }
    void finish(int page, bool painted) {
        if (painted) save(page);
        std::lock_guard<std::mutex> lock(m);
        ready.push_back(page);
    }
    void paintPage(int page) {
        for (size_t i : byPage[page]) {
            if (stop) return;
            const Placed& pl = work[i];
            paintInto((*pages)[page], pl.r, entries[pl.entry].name, entries[pl.entry].painter);
            done += int64_t(pl.r.w) * pl.r.h;
        }
        finish(page, true);
    }
    // Every worker: first the pages the cache holds, then pictures one by one in page order.
    void run() {
        while (runOne()) {
        }
    }
    // One piece of that work (a cached page read, or one picture painted); false once none is left.
    bool runOne() {
        const size_t pageCount = fromCache.size();
        size_t t = next++;
        if (stop) return false;
        if (t < pageCount) {
            const int page = static_cast<int>(t);
            if (!fromCache[page]) return true;
            if (load(page)) {
                done += pagePixels[page];
                finish(page, false);
            } else {
                ++rejected;
                if (fromCache[page] == kShipped) ++rejectedShipped;
                paintPage(page);  // rare: the whole page on this worker
            }
            return true;
        }
        if (t - pageCount >= work.size()) return false;
        const Placed& pl = work[t - pageCount];
        const int page = pl.r.page;
        if (fromCache[page]) return true;
        paintInto((*pages)[page], pl.r, entries[pl.entry].name, entries[pl.entry].painter);
        done += int64_t(pl.r.w) * pl.r.h;
        if (--left[page] == 0) finish(page, true);
        return true;
    }
    // Which pages after page 0 are read back and from where (the rest are painted); the cache's
    // pages of other versions are deleted once this build paints anything.
    bool settled = false;
    int pageW = 0;
    void settleSources() {
        if (settled) return;
        settled = true;
        const size_t pageCount = fromCache.size();
        for (size_t p = firstRest; p < pageCount; ++p) {
            AtlasPage& page = (*pages)[p];
            page.pixels = PagePixels(size_t(pageW) * size_t(page.height));
        }
        for (size_t p = firstRest; p < pageCount; ++p) {
            fromCache[p] = cached(static_cast<int>(p));
            fromCacheCount += fromCache[p] != 0;
            shippedCount += fromCache[p] == kShipped;
        }
        if (!cacheDir.empty() && fromCacheCount - shippedCount < int(pageCount) - int(firstRest)) {
            // Pages of other versions are of no more use.
            std::error_code ec;
            const std::string mine = "atlas-" + hex(key) + "-";
            for (auto it = std::filesystem::directory_iterator(cacheDir, ec); !ec && it != std::filesystem::directory_iterator();
                 it.increment(ec)) {
                const std::string n = it->path().filename().string();
                if (n.rfind("atlas-", 0) == 0 && n.rfind(mine, 0) != 0) std::filesystem::remove(it->path(), ec);
            }
        }
        std::lock_guard<std::mutex> lock(m);
        for (size_t p = firstRest; p < pageCount; ++p)
            if (left[p] == 0 && !fromCache[p]) ready.push_back(static_cast<int>(p));  // nothing on it
    }
    // The browser's worker: the work of one slice of a frame, on the calling thread.
    void runFor(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!exhausted && std::chrono::steady_clock::now() < until) exhausted = !runOne();
    }
    bool exhausted = false;
    bool first = false;  // the first build of the run (a loading panel waits for it)
    void join() {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        threads.clear();
    }
};

Atlas::Atlas() = default;
Atlas::~Atlas() { CancelBuild(); }

void Atlas::PaintFirst(const std::string& name) {
    if (std::find(first_.begin(), first_.end(), name) == first_.end()) {
        first_.push_back(name);
        dirty_ = true;
    }
}

void Atlas::CancelBuild() {
    if (!job_) return;
    job_->stop = true;
    job_->join();
}

void Atlas::Build() {
    startBuild(false);
    if (job_) job_->join();
}

void Atlas::BuildInBackground() { startBuild(true); }

void Atlas::startBuild(bool background) {
    registerBuiltins();
    if (!dirty_) return;
    dirty_ = false;
    if (job_) {
        job_->stop = true;
        job_->join();
    }
    auto job = std::make_unique<Job>();
    job->first = version_ == 0;
    {
        std::lock_guard lock(entriesLock_);
        job->entries = entries_;
    }
    job->pages = &pages_;
    job->cacheDir = cacheDir;
    job->shippedDir = shippedDir;

    // Page 0: the built-in pictures and those asked for first; the rest on pages cut to the
    // page height, so they are painted and handed over one after another.
    std::vector<size_t> early, rest;
    for (size_t i = 0; i < job->entries.size(); ++i) {
        const std::string& n = job->entries[i].name;
        bool builtin = n == "white" || n.rfind("particle_", 0) == 0 || n.rfind("loading_", 0) == 0;
        (builtin || std::find(first_.begin(), first_.end(), n) != first_.end() ? early : rest).push_back(i);
    }
    const int pageW = std::min(4096, maxPageSize);
    auto size = [&](size_t i) { return Vec2{float(job->entries[i].w), float(job->entries[i].h)}; };
    std::vector<Placed> placed;
    // Page 0 is narrow: it is uploaded before the first frame, with the text rows under it.
    int earlyW = 0;
    for (size_t i : early) earlyW = std::max(earlyW, job->entries[i].w + 2 * kPad);
    const int firstW = std::min(pageW, std::max(2048, earlyW));
    std::vector<int> heights = pack(early, size, 0, firstW, maxPageSize, placed);
    const size_t earlyPlaced = placed.size();
    if (heights.empty()) heights.push_back(1);  // page 0 exists even when empty
    const int firstRest = static_cast<int>(heights.size());
    int tallest = 0;
    for (size_t i : rest) tallest = std::max(tallest, job->entries[i].h + 2 * kPad);
    const int restH = std::min(maxPageSize, std::max(pageHeight, tallest));
    for (int h : pack(rest, size, firstRest, pageW, restH, placed)) heights.push_back(h);

    pages_.clear();
    pages_.resize(heights.size());
    for (size_t p = 0; p < pages_.size(); ++p) {
        pages_[p].width = static_cast<int>(p) < firstRest ? firstW : pageW;
        pages_[p].height = std::max(1, heights[p]);
        // The other pages' pixels come when their sources are settled (zeroing them is real
        // work where memory is not handed out lazily, as in a browser page).
        if (static_cast<int>(p) < firstRest) pages_[p].pixels = PagePixels(size_t(pageW) * pages_[p].height);
    }
    job->pageW = pageW;
    regions_.clear();
    for (const Placed& pl : placed) regions_.push_back({job->entries[pl.entry].name, pl.r});
    std::sort(regions_.begin(), regions_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    released_ = false;
    ++version_;

    const size_t pageCount = pages_.size();
    job->left = std::make_unique<std::atomic<int>[]>(pageCount);
    job->fromCache.assign(pageCount, 0);
    job->pagePixels.assign(pageCount, 0);
    job->byPage.assign(pageCount, {});
    for (size_t i = earlyPlaced; i < placed.size(); ++i) job->work.push_back(placed[i]);
    for (size_t i = 0; i < job->work.size(); ++i) {
        const AtlasRegion& r = job->work[i].r;
        job->left[r.page]++;
        job->pagePixels[r.page] += int64_t(r.w) * r.h;
        job->byPage[r.page].push_back(i);
        job->total += int64_t(r.w) * r.h;
    }

    // The key: the painting code's version, this program's build, the page size and every
    // picture's name and size in the order packed.
    KeyHash k;
    k.number(kCacheFormat);
    k.text(paintingVersion);
    k.text(programBuild.empty() ? program_build() : programBuild);
    k.number(pageW);
    k.number(restH);
    for (const Placed& pl : job->work) {
        k.text(job->entries[pl.entry].name);
        k.number(pl.r.page);
        k.number(pl.r.x);
        k.number(pl.r.y);
        k.number(pl.r.w);
        k.number(pl.r.h);
    }
    job->key = k.h;
    job->firstRest = static_cast<size_t>(firstRest);

    for (size_t i = 0; i < earlyPlaced; ++i)
        paintInto(pages_[placed[i].r.page], placed[i].r, job->entries[placed[i].entry].name,
                  job->entries[placed[i].entry].painter);
    for (int p = 0; p < firstRest; ++p) job->ready.push_back(p);
    job->pagesLeft = static_cast<int>(pageCount);
    // Where the other pages come from is settled now, or, while the shipped pages are on their
    // way, once they are here (the workers start no earlier).
    if (!background || !shippedPending || !shippedPending()) job->settleSources();

    int n = workers > 0 ? workers : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u)) - 1;
#ifdef __EMSCRIPTEN__
    n = 1;  // no threads in a browser page: a build waited for runs here, one in the background in slices
#endif
    n = std::max(1, std::min<int>(n, static_cast<int>(job->work.size() + pageCount)));
    job->workerCount = n;
    log_debug("the atlas holds " + std::to_string(job->entries.size()) + " pictures on " + std::to_string(pageCount) +
              " pages" + (job->settled ? ", " + std::to_string(job->fromCacheCount) + " of them read back (" +
                                             std::to_string(job->shippedCount) + " shipped)"
                                       : ", the shipped pages on their way") +
              (job_ && job_->pagesLeft > 0 ? " (the build under way started again)" : ""));
    job_ = std::move(job);
    if (!background) {
        if (n == 1) job_->run();
        else ContinueInBackground();
    }
}

void Atlas::ContinueInBackground() {
    if (job_ && !job_->settled) {
        if (shippedPending && shippedPending()) return;  // the shipped pages are not here yet
        job_->settleSources();
    }
#ifdef __EMSCRIPTEN__
    if (!job_) return;
    job_->started = true;
    if (job_->work.empty() && job_->fromCacheCount == 0) return;
    job_->runFor(job_->first ? kLoadingSliceSeconds : kSliceSeconds);
    return;
#endif
    if (!job_ || job_->started) return;
    job_->started = true;
    if (job_->work.empty() && job_->fromCacheCount == 0) return;
    Job* raw = job_.get();
    for (int i = 0; i < raw->workerCount; ++i) raw->threads.emplace_back([raw] { raw->run(); });
}

int Atlas::TakeReadyPage() {
    if (!job_) return -1;
    int page = -1;
    {
        std::lock_guard<std::mutex> lock(job_->m);
        if (job_->ready.empty()) return -1;
        page = job_->ready.front();
        job_->ready.erase(job_->ready.begin());
    }
    job_->handed += job_->pagePixels[page];
    if (--job_->pagesLeft == 0) job_->join();
    const AtlasPage& p = pages_[static_cast<size_t>(page)];
    for (auto& [name, cov] : coverage_) {
        const AtlasRegion* r = Find(name);
        if (!r || r->page != page || p.pixels.empty()) continue;
        const auto w = static_cast<size_t>(r->w);
        cov.inkTop.assign(w, static_cast<uint16_t>(r->h));
        cov.solidFrom.assign(w, 0);
        cov.rows.assign(static_cast<size_t>(r->h), 0);
        bool uniform = w > 0;
        for (int y = 0; y < r->h; ++y) {
            const uint32_t* row = p.pixels.data() + static_cast<size_t>(r->y + y) * static_cast<size_t>(p.width) + r->x;
            for (size_t x = 0; x < w; ++x) {
                const uint32_t alpha = row[x] >> 24;
                if (alpha != 0 && cov.inkTop[x] == r->h) cov.inkTop[x] = static_cast<uint16_t>(y);
                if (alpha != 255) cov.solidFrom[x] = static_cast<uint16_t>(y + 1);
                // Alike to the bit: the filter mixes even a see-through texel's colour in.
                uniform = uniform && row[x] == row[0];
            }
            if (uniform) cov.rows[static_cast<size_t>(y)] = row[0];
        }
        if (!uniform) cov.rows.clear();
        cov.rowKnots = RowKnots(cov.rows, 0.5f);
        // The body: in each row the colour most columns have there (a candidate by majority
        // vote: any other colour only ends a column's body higher), and from which row each
        // column keeps to it down to the bottom.
        cov.bodyRows.assign(static_cast<size_t>(r->h), 0);
        auto rowOf = [&](int y) { return p.pixels.data() + static_cast<size_t>(r->y + y) * static_cast<size_t>(p.width) + r->x; };
        for (int y = 0; y < r->h && w > 0; ++y) {
            const uint32_t* row = rowOf(y);
            uint32_t pick = 0;
            size_t votes = 0;
            for (size_t x = 0; x < w; ++x) {
                if (votes == 0) pick = row[x];
                votes = row[x] == pick ? votes + 1 : votes - 1;
            }
            cov.bodyRows[static_cast<size_t>(y)] = pick;
        }
        // Row by row up from the bottom, each column as long as it keeps to the body's colour.
        cov.bodyFrom.assign(w, static_cast<uint16_t>(r->h));
        std::vector<uint8_t> going(w, 1);
        for (int y = r->h - 1, left = static_cast<int>(w); y >= 0 && left > 0; --y) {
            const uint32_t* row = rowOf(y);
            const uint32_t body = cov.bodyRows[static_cast<size_t>(y)];
            for (size_t x = 0; x < w; ++x) {
                if (!going[x]) continue;
                if (row[x] == body) {
                    cov.bodyFrom[x] = static_cast<uint16_t>(y);
                } else {
                    going[x] = 0;
                    --left;
                }
            }
        }
        // Knots only where some column's body is: a picture of rows of one colour has them
        // already; above the highest body no row is drawn from colours.
        if (!cov.rows.empty()) {
            cov.bodyKnots = cov.rowKnots;
        } else {
            const int start = w > 0 ? int(*std::min_element(cov.bodyFrom.begin(), cov.bodyFrom.end())) : r->h;
            cov.bodyKnots.clear();
            if (start < r->h) {
                const std::vector<uint32_t> below(cov.bodyRows.begin() + start, cov.bodyRows.end());
                for (int k : RowKnots(below, 0.5f)) cov.bodyKnots.push_back(start + k);
            }
        }
    }
    return page;
}

void Atlas::KeepCoverage(const std::string& name) {
    for (auto& [n, c] : coverage_)
        if (n == name) return;
    coverage_.push_back({name, {}});
}

const PictureCoverage* Atlas::Coverage(const std::string& name) const {
    for (auto& [n, c] : coverage_)
        if (n == name) return c.inkTop.empty() ? nullptr : &c;
    return nullptr;
}

void Atlas::ReleasePage(int page) {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return;
    pages_[page].pixels.clear();
    released_ = true;
}

float Atlas::Progress() const {
    if (!job_ || job_->pagesLeft == 0 || job_->total == 0) return 1.0f;
    return static_cast<float>(static_cast<double>(job_->done.load() + job_->handed) / (2.0 * static_cast<double>(job_->total)));
}

bool Atlas::Loading() const { return job_ && job_->pagesLeft > 0; }

Atlas::BuildStats Atlas::LastBuild() const {
    BuildStats s;
    if (!job_) return s;
    for (size_t p = job_->firstRest; p < job_->byPage.size(); ++p) s.pages += !job_->byPage[p].empty();
    s.pagesFromCache = job_->fromCacheCount - job_->rejected;
    s.pagesShipped = job_->shippedCount - job_->rejectedShipped;
    s.pagesRejected = job_->rejected;
    return s;
}

}  // namespace nk
