#include "platform/render/atlas.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/log.h"

namespace nk {
namespace {

cairo_t* C(void* p) { return static_cast<cairo_t*>(p); }

void setStops(cairo_pattern_t* pat, const std::vector<GradientStop>& stops) {
    for (const GradientStop& s : stops)
        cairo_pattern_add_color_stop_rgba(pat, s.at, s.color.r, s.color.g, s.color.b, s.color.a);
}

constexpr int kPad = 2;  // pixels around each picture, filled with its own edge (no bleeding)

}  // namespace

// --- Canvas ---

Canvas::Canvas(void* cr, float w, float h) : cr_(cr), w_(w), h_(h) {
    cairo_set_line_join(C(cr_), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(C(cr_), CAIRO_LINE_CAP_ROUND);
}
void Canvas::Save() { cairo_save(C(cr_)); }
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
    cairo_select_font_face(c, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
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
    cairo_select_font_face(c, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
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
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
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
    for (AtlasPage& p : pages_) std::vector<uint32_t>().swap(p.pixels);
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
    if (!Registered("particle_star"))
        Register("particle_star", 64, 64, [](Canvas& c) {
            c.Star(32, 32, 30, 11, 4, -90);
            c.SetRadialGradient(32, 32, 0, 30, {{0, kWhite}, {1, {1, 1, 1, 0.6f}}});
            c.Fill();
        });
}

void Atlas::Build() {
    registerBuiltins();
    if (!dirty_) return;
    dirty_ = false;

    // Shelf packing, tallest first: simple, and near-optimal for pictures of similar heights.
    std::vector<size_t> order(entries_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return entries_[a].h != entries_[b].h ? entries_[a].h > entries_[b].h : entries_[a].w > entries_[b].w;
    });
    // Wide pages: the fewer the pages, the fewer the texture switches while drawing.
    const int pageW = std::min(4096, maxPageSize);
    const int pageMaxH = maxPageSize;
    struct Placed {
        size_t entry;
        AtlasRegion r;
    };
    std::vector<Placed> placed;
    std::vector<int> pageHeights{0};
    int shelfX = 0, shelfY = 0, shelfH = 0;
    for (size_t idx : order) {
        const Entry& e = entries_[idx];
        int w = e.w + 2 * kPad, h = e.h + 2 * kPad;
        int pw = std::max(pageW, w);
        if (shelfX + w > pw) {  // next shelf
            shelfY += shelfH;
            shelfX = 0;
            shelfH = 0;
        }
        if (shelfY + h > pageMaxH) {  // next page
            pageHeights.push_back(0);
            shelfX = shelfY = shelfH = 0;
        }
        int page = static_cast<int>(pageHeights.size()) - 1;
        placed.push_back({idx, {page, shelfX + kPad, shelfY + kPad, e.w, e.h}});
        shelfX += w;
        shelfH = std::max(shelfH, h);
        pageHeights.back() = std::max(pageHeights.back(), shelfY + shelfH);
    }

    pages_.assign(pageHeights.size(), {});
    for (size_t p = 0; p < pages_.size(); ++p) {
        pages_[p].width = pageW;
        pages_[p].height = std::max(1, pageHeights[p]);
        pages_[p].pixels.assign(size_t(pageW) * pages_[p].height, 0);
    }

    for (const Placed& pl : placed) {
        const Entry& e = entries_[pl.entry];
        AtlasPage& page = pages_[pl.r.page];
        unsigned char* base = reinterpret_cast<unsigned char*>(page.pixels.data()) +
                              (size_t(pl.r.y) * page.width + pl.r.x) * 4;
        // A surface over exactly this picture's pixels: painters cannot spill into a neighbour.
        cairo_surface_t* s = cairo_image_surface_create_for_data(base, CAIRO_FORMAT_ARGB32, e.w, e.h, page.width * 4);
        cairo_t* cr = cairo_create(s);
        if (e.painter) {
            Canvas canvas(cr, float(e.w), float(e.h));
            e.painter(canvas);
        }
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            log_warning("atlas: painting " + e.name + " failed: " + cairo_status_to_string(cairo_status(cr)));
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
        for (int y = 0; y < e.h; ++y) {
            uint32_t* row = page.pixels.data() + size_t(pl.r.y + y) * page.width + pl.r.x;
            for (int x = 0; x < e.w; ++x) {
                uint32_t px = row[x];
                uint32_t a = px >> 24;
                if (a == 0 || a == 255) continue;
                uint32_t k = kInverse[a];
                uint32_t r = std::min(255u, (((px >> 16) & 255) * k + 32768) >> 16);
                uint32_t g = std::min(255u, (((px >> 8) & 255) * k + 32768) >> 16);
                uint32_t b = std::min(255u, ((px & 255) * k + 32768) >> 16);
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        // Extrude the edge into the padding so filtering at the border samples the picture itself.
        auto at = [&](int x, int y) -> uint32_t& { return page.pixels[size_t(y) * page.width + x]; };
        for (int y = pl.r.y; y < pl.r.y + e.h; ++y)
            for (int k = 1; k <= kPad; ++k) {
                at(pl.r.x - k, y) = at(pl.r.x, y);
                at(pl.r.x + e.w - 1 + k, y) = at(pl.r.x + e.w - 1, y);
            }
        for (int k = 1; k <= kPad; ++k)
            for (int x = pl.r.x - kPad; x < pl.r.x + e.w + kPad; ++x) {
                at(x, pl.r.y - k) = at(x, pl.r.y);
                at(x, pl.r.y + e.h - 1 + k) = at(x, pl.r.y + e.h - 1);
            }
    }

    regions_.clear();
    for (const Placed& pl : placed) regions_.push_back({entries_[pl.entry].name, pl.r});
    std::sort(regions_.begin(), regions_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    ++version_;
}

}  // namespace nk
