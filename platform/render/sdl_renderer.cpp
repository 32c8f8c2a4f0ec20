// The SDL2 back end: one window, the atlas pages as textures, everything drawn as textured
// triangles in batches (one batch per texture and blend mode in a row).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>
#include <unordered_map>

#ifdef __EMSCRIPTEN__
#include "platform/app/browser.h"
#endif
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/atlas.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/text.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

namespace nk {
namespace {

#ifdef __EMSCRIPTEN__
// The page's size in CSS pixels, never below a usable minimum.
void page_size(int& width, int& height) {
    double w = 0, h = 0, ratio = 1;
    browser::PageSize(w, h, ratio);
    width = std::max(64, int(w));
    height = std::max(64, int(h));
}
#endif


SDL_Color toSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

struct UvRect {
    float u0, v0, u1, v1;
};

Key mapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    switch (k) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN: return Key::Enter;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_F1: return Key::F1;
        case SDLK_F2: return Key::F2;
        case SDLK_F3: return Key::F3;
        case SDLK_F12: return Key::F12;
        default: return Key::Unknown;
    }
}

class SdlRenderer final : public Renderer {
public:
    SdlRenderer(SDL_Window* w, SDL_Renderer* r) : win_(w), ren_(r) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(ren_, &info) == 0 && info.max_texture_width > 0) {
            atlas().maxPageSize = std::min({4096, info.max_texture_width, info.max_texture_height});
            maxTexH_ = info.max_texture_height;
        }
        int ww, wh;
        SDL_GetRendererOutputSize(ren_, &ww, &wh);
        drawable_ = {float(ww), float(wh)};
    }
    ~SdlRenderer() override {
        for (auto& [k, t] : text_)
            if (t.own) SDL_DestroyTexture(t.tex);
        atlas().CancelBuild();  // nobody is left to take the pages
        for (SDL_Texture* t : pages_)
            if (t) SDL_DestroyTexture(t);
        if (ownTextTex_) SDL_DestroyTexture(ownTextTex_);
        SDL_DestroyRenderer(ren_);
        SDL_DestroyWindow(win_);
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool PumpEvents(Input& in) override;
    void Draw(World& world) override;
    // The frame itself, in the pixels of the world's screen.
    void drawWorld(World& world);
    void Present() override {
        SDL_RenderPresent(ren_);
        atlas().ContinueInBackground();  // the frame is out: the painters can have the machine
    }
    [[nodiscard]] Vec2 DrawableSize() const override { return drawable_; }
    bool SavePNG(const std::filesystem::path& file) override { return save(file, false); }
    bool SaveJPG(const std::filesystem::path& file) override { return save(file, true); }
    [[nodiscard]] bool Headless() const override { return false; }
    void Preload() override { syncAtlas(); }
    void DrawOverlay(const std::vector<std::string>& lines) override {
        if (lines.empty()) return;
        flush();
        setClip(nullptr);
        const Affine screen{1, 0, 0, -1, {0, drawable_.y}};  // y up, origin at the bottom left
        const int px = std::max(12, static_cast<int>(drawable_.y * 0.022f));
        const float lh = LineHeight(px, false), pad = px * 0.5f;
        float w = 0;
        for (const std::string& l : lines) w = std::max(w, MeasureText(l, px, false));
        const SDL_FRect box{pad, pad, w + 2 * pad, lh * static_cast<float>(lines.size()) + pad};
        SDL_SetRenderDrawBlendMode(ren_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 170);
        SDL_RenderFillRectF(ren_, &box);
        const TextStyle st{px, 1.0f, false, TextAlign::Left, 0, false, kBlack, 0, false, {}, {}};
        for (size_t i = 0; i < lines.size(); ++i)
            text(screen, lines[i], {2 * pad, drawable_.y - pad * 1.5f - lh * (static_cast<float>(i) + 0.5f)}, kWhite, st);
        flush();
    }
    [[nodiscard]] float StartupProgress() const override { return loading_ ? atlas().Progress() : 1.0f; }
    [[nodiscard]] double LastFill() const override { return lastFill_; }
    [[nodiscard]] double LastSampledFill() const override { return lastSampled_; }
    [[nodiscard]] std::vector<uint8_t> FramePixels() override {
        flush();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(ren_, &w, &h);
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        if (rgb.empty() || SDL_RenderReadPixels(ren_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) return {};
        return rgb;
    }

private:
    // --- batching ---
    void use(SDL_Texture* tex, SDL_BlendMode blend) {
        if (tex == batchTex_ && blend == batchBlend_) return;
        flush();
        batchTex_ = tex;
        batchBlend_ = blend;
    }
    // A batch without a texture (tex nullptr) takes its colours from its corners alone.
    void flush() {
        if (!idx_.empty()) {
            if (countFill) countShaded();
            if (batchTex_) SDL_SetTextureBlendMode(batchTex_, batchBlend_);
            else SDL_SetRenderDrawBlendMode(ren_, batchBlend_);
            SDL_RenderGeometry(ren_, batchTex_, verts_.data(), static_cast<int>(verts_.size()), idx_.data(),
                               static_cast<int>(idx_.size()));
        }
        verts_.clear();
        idx_.clear();
    }
    // Adds the screen area of every triangle of the batch, cut to the window and the clip.
    void countShaded() {
        float cx0 = 0, cy0 = 0, cx1 = drawable_.x, cy1 = drawable_.y;
        if (clipOn_) {
            cx0 = std::max(cx0, float(clip_.x)), cy0 = std::max(cy0, float(clip_.y));
            cx1 = std::min(cx1, float(clip_.x + clip_.w)), cy1 = std::min(cy1, float(clip_.y + clip_.h));
        }
        for (size_t i = 0; i + 2 < idx_.size(); i += 3) {
            std::vector<Vec2> poly = {{verts_[idx_[i]].position.x, verts_[idx_[i]].position.y},
                                      {verts_[idx_[i + 1]].position.x, verts_[idx_[i + 1]].position.y},
                                      {verts_[idx_[i + 2]].position.x, verts_[idx_[i + 2]].position.y}};
            // Cut by each edge of the rectangle in turn (Sutherland-Hodgman).
            auto cut = [&poly](auto inside, auto cross) {
                std::vector<Vec2> out;
                for (size_t k = 0; k < poly.size(); ++k) {
                    Vec2 a = poly[k], b = poly[(k + 1) % poly.size()];
                    const bool ia = inside(a), ib = inside(b);
                    if (ia) out.push_back(a);
                    if (ia != ib) out.push_back(cross(a, b));
                }
                poly.swap(out);
            };
            auto atX = [](float x) { return [x](Vec2 a, Vec2 b) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; }; };
            auto atY = [](float y) { return [y](Vec2 a, Vec2 b) { return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; }; };
            cut([cx0](Vec2 p) { return p.x >= cx0; }, atX(cx0));
            cut([cx1](Vec2 p) { return p.x <= cx1; }, atX(cx1));
            cut([cy0](Vec2 p) { return p.y >= cy0; }, atY(cy0));
            cut([cy1](Vec2 p) { return p.y <= cy1; }, atY(cy1));
            double area = 0;
            for (size_t k = 0; k < poly.size(); ++k) {
                Vec2 a = poly[k], b = poly[(k + 1) % poly.size()];
                area += double(a.x) * b.y - double(b.x) * a.y;
            }
            shaded_ += std::fabs(area) * 0.5;
            if (batchTex_) sampled_ += std::fabs(area) * 0.5;
        }
    }
    void setClip(const SDL_Rect* r) {
        bool same = (!r && !clipOn_) || (r && clipOn_ && r->x == clip_.x && r->y == clip_.y && r->w == clip_.w && r->h == clip_.h);
        if (same) return;
        flush();
        clipOn_ = r != nullptr;
        if (r) clip_ = *r;
        SDL_RenderSetClipRect(ren_, r);
    }
    // A quad given by its four screen corners (in order around) with texture coordinates.
    void quad(const Vec2 p[4], UvRect uv, Color c) {
        SDL_Color col = toSdl(c);
        if (col.a == 0) return;
        int base = static_cast<int>(verts_.size());
        const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
        const float vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
        for (int i = 0; i < 4; ++i) verts_.push_back({{p[i].x, p[i].y}, col, {us[i], vs[i]}});
        for (int i : {0, 1, 2, 0, 2, 3}) idx_.push_back(base + i);
    }
    // A local rectangle (x0,y0)-(x1,y1) in y-up space through matrix m to the screen.
    void rectQuad(const Affine& m, float x0, float y0, float x1, float y1, UvRect uv, Color c) {
        Vec2 p[4] = {m.Apply({x0, y1}), m.Apply({x1, y1}), m.Apply({x1, y0}), m.Apply({x0, y0})};
        quad(p, uv, c);
    }

    // --- atlas ---
    // The first build paints in the background: page 0 (the loading screen's pictures) is
    // uploaded at once and the other pages as they are finished, their pixels freed once they
    // are textures. A later build (pictures registered during play) is waited for.
    void syncAtlas() {
        Atlas& a = atlas();
        if (a.Version() != atlasVersion_ && !a.Loading() && !a.HasPixels()) a.Invalidate();
        if (atlasVersion_ < 0 || loading_) a.BuildInBackground();
        else a.Build();
        if (a.Version() != atlasVersion_) {
            resetTextSlots();
            for (SDL_Texture* t : pages_)
                if (t && t != ownTextTex_) SDL_DestroyTexture(t);
            if (ownTextTex_) SDL_DestroyTexture(ownTextTex_);
            ownTextTex_ = textTex_ = nullptr;
            pages_.assign(a.Pages().size(), nullptr);
            texH_.assign(a.Pages().size(), 0);
            atlasVersion_ = a.Version();
            loading_ = true;
        }
        for (int page; (page = a.TakeReadyPage()) >= 0;) upload(page);
        if (loading_ && !a.Loading()) loading_ = false;
        white_ = region("white", whiteUv_);
    }
    void upload(int i) {
        const AtlasPage& p = atlas().Pages()[static_cast<size_t>(i)];
        // The first page carries the text rows under its pictures when the driver allows it.
        int h = p.height + (i == 0 && p.height + kTextRows <= maxTexH_ ? kTextRows : 0);
        SDL_Texture* t = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.width, h);
        texH_[i] = h;
        if (!t) {
            log_warning(std::string("renderer: cannot make the atlas texture: ") + SDL_GetError());
            atlas().ReleasePage(i);
            return;
        }
        SDL_Rect r{0, 0, p.width, p.height};
        SDL_UpdateTexture(t, &r, p.pixels.data(), p.width * 4);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        pages_[i] = t;
        atlas().ReleasePage(i);  // the texture holds them now
        if (i != 0) return;
        if (h > p.height) {
            textTex_ = t;
            textTexW_ = textAreaW_ = p.width;
            textTexH_ = h;
            textAreaY_ = p.height;
            return;
        }
        ownTextTex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 2048, kTextRows);
        if (ownTextTex_) {
            SDL_SetTextureScaleMode(ownTextTex_, SDL_ScaleModeLinear);
            textTex_ = ownTextTex_;
            textTexW_ = textAreaW_ = 2048;
            textTexH_ = kTextRows;
            textAreaY_ = 0;
        }
    }
    // While the first pages are on their way: a bar filling with the share painted.
    void drawLoading(float progress) {
        const Affine screen{1, 0, 0, -1, {0, drawable_.y}};  // y up, origin at the bottom left
        const float w = std::min(drawable_.x * 0.6f, drawable_.y * 1.6f), h = std::max(12.0f, drawable_.y * 0.045f);
        const float x0 = (drawable_.x - w) * 0.5f, y0 = drawable_.y * 0.3f;
        picture(screen, "loading_frame", {{x0, y0}, {x0 + w, y0 + h}}, kWhite, DrawMode::Sliced, 0.5f, false, {}, {1, 1}, 1);
        const float inset = h * 0.12f, fw = (w - 2 * inset) * Clamp01(progress);
        if (fw > 0.5f)
            picture(screen, "loading_fill", {{x0 + inset, y0 + inset}, {x0 + inset + std::max(fw, h - 2 * inset), y0 + h - inset}},
                    kWhite, DrawMode::Sliced, 0.5f, false, {}, {1, 1}, 1);
        char label[16];
        std::snprintf(label, sizeof label, "%d%%", static_cast<int>(Clamp01(progress) * 100));
        const int px = std::max(8, static_cast<int>(h * 0.8f));
        TextStyle st{px, 1.0f, true, TextAlign::Center, 0, true, Color::Bytes(20, 18, 30), std::max(1.0f, px / 10.0f), false, {}, {}};
        text(screen, label, {drawable_.x * 0.5f, y0 + h * 2.0f}, kWhite, st);
        flush();
    }
    // The page texture of a picture and its texture coordinates; nullptr when unknown.
    SDL_Texture* region(const std::string& name, UvRect& uv) {
        const AtlasRegion* r = atlas().Find(name);
        if (!r || r->page >= static_cast<int>(pages_.size()) || !pages_[r->page]) return nullptr;
        const float W = float(atlas().Pages()[r->page].width), H = float(texH_[r->page]);
        // Half a texel in, so linear filtering never reaches past the picture's edge.
        uv = {(r->x + 0.5f) / W, (r->y + 0.5f) / H, (r->x + r->w - 0.5f) / W, (r->y + r->h - 0.5f) / H};
        return pages_[r->page];
    }
    void warnMissing(const std::string& name) {
        if (missing_.insert({name, true}).second) log_warning("renderer: no picture named " + name);
    }

    // A picture in a local rectangle, in any draw mode.
    void picture(const Affine& m, const std::string& name, UiRect rect, Color c, DrawMode mode, float sliceBorder,
                 bool flipX, Vec2 uvOffset, Vec2 uvScale, float fill, SDL_BlendMode blend = SDL_BLENDMODE_BLEND) {
        if (name.empty()) return;
        UvRect uv;
        SDL_Texture* tex = region(name, uv);
        if (!tex && loading_ && atlas().Find(name)) return;  // its page is still on its way
        if (!tex) {
            // A stand-in the colour of the name, so a missing picture shows where it belongs.
            warnMissing(name);
            if (!white_) return;
            size_t h = std::hash<std::string>{}(name);
            Color stand = Color::Bytes(80 + int(h & 127), 80 + int((h >> 8) & 127), 80 + int((h >> 16) & 127), 200);
            use(white_, blend);
            rectQuad(m, rect.min.x, rect.min.y, rect.max.x, rect.max.y, whiteUv_, mul(stand, c));
            return;
        }
        use(tex, blend);
        if (flipX) std::swap(uv.u0, uv.u1);
        float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
        if (fill < 1.0f) {
            fill = Clamp01(fill);
            x1 = x0 + (x1 - x0) * fill;
            uv.u1 = uv.u0 + (uv.u1 - uv.u0) * fill;
        }
        // A simple picture with a texture offset or scale scrolls like a tiled one.
        if (mode == DrawMode::Simple && (uvOffset != Vec2{} || uvScale != Vec2{1, 1})) mode = DrawMode::Tiled;
        if (mode == DrawMode::Simple) {
            rectQuad(m, x0, y0, x1, y1, uv, c);
            return;
        }
        if (mode == DrawMode::Sliced) {
            // Nine pieces: the corners keep their shape, the edges stretch one way, the middle both.
            // The border is sliceBorder of the picture's shorter side in the texture and of the
            // drawn rectangle's shorter side on screen (a bar keeps round ends at any length).
            Vec2 px = atlas().PictureSize(name);
            float w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
            float b = sliceBorder * std::min(w, h);
            float bt = sliceBorder * std::min(px.x, px.y);
            float bu = px.x > 0 ? std::min(0.5f, bt / px.x) : 0.25f;
            float bv = px.y > 0 ? std::min(0.5f, bt / px.y) : 0.25f;
            float bx = std::min(b, w / 2), by = std::min(b, h / 2);
            float du = uv.u1 - uv.u0, dv = uv.v1 - uv.v0;
            const float xs[4] = {x0, x0 + bx, x1 - bx, x1};
            const float ys[4] = {y1, y1 - by, y0 + by, y0};  // top to bottom, as the texture runs
            const float us[4] = {uv.u0, uv.u0 + du * bu, uv.u1 - du * bu, uv.u1};
            const float vs[4] = {uv.v0, uv.v0 + dv * bv, uv.v1 - dv * bv, uv.v1};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    if (std::fabs(xs[i + 1] - xs[i]) < 1e-6f || std::fabs(ys[j + 1] - ys[j]) < 1e-6f) continue;
                    rectQuad(m, xs[i], ys[j + 1], xs[i + 1], ys[j], {us[i], vs[j], us[i + 1], vs[j + 1]}, c);
                }
            return;
        }
        // Tiled: the picture repeats uvScale times with a scrolling offset; cut at each repeat.
        float su = std::max(uvScale.x, 1e-3f), sv = std::max(uvScale.y, 1e-3f);
        auto segments = [](float off, float scale) {
            std::vector<std::pair<float, float>> out;  // pairs of (start, end) in picture units
            float a = off, end = off + scale;
            while (a < end - 1e-5f && out.size() < 64) {
                float b = std::min(end, std::floor(a) + 1.0f);
                out.push_back({a, b});
                a = b;
            }
            return out;
        };
        float du = uv.u1 - uv.u0, dv = uv.v1 - uv.v0;
        for (auto [ua, ub] : segments(uvOffset.x, su)) {
            float fa = ua - std::floor(ua), fb = ub - std::floor(ua);
            float xa = x0 + (x1 - x0) * (ua - uvOffset.x) / su, xb = x0 + (x1 - x0) * (ub - uvOffset.x) / su;
            for (auto [va, vb] : segments(uvOffset.y, sv)) {
                float ga = va - std::floor(va), gb = vb - std::floor(va);
                // v runs downwards in the texture while y runs up: the top of the rect is v0.
                float yb = y1 - (y1 - y0) * (va - uvOffset.y) / sv, ya = y1 - (y1 - y0) * (vb - uvOffset.y) / sv;
                rectQuad(m, xa, ya, xb, yb, {uv.u0 + du * fa, uv.v0 + dv * ga, uv.u0 + du * fb, uv.v0 + dv * gb}, c);
            }
        }
    }

    // A strip through points (screen space) with a width and colour per point.
    void strip(const std::vector<Vec2>& pts, const std::vector<float>& widths, const std::vector<Color>& cols) {
        if (pts.size() < 2 || !white_) return;
        use(soft_ ? soft_ : white_, SDL_BLENDMODE_BLEND);
        UvRect uv = soft_ ? softUv_ : whiteUv_;
        float um = (uv.u0 + uv.u1) * 0.5f;
        int base = static_cast<int>(verts_.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            Vec2 a = pts[i > 0 ? i - 1 : 0], b = pts[i + 1 < pts.size() ? i + 1 : i];
            Vec2 d = (b - a).Normalized();
            Vec2 n{-d.y, d.x};
            float hw = widths[i] * 0.5f;
            SDL_Color c = toSdl(cols[i]);
            Vec2 l = pts[i] + n * hw, r = pts[i] - n * hw;
            // Across the strip the soft particle's middle row: opaque centre, soft edges.
            float vm = (uv.v0 + uv.v1) * 0.5f;
            verts_.push_back({{l.x, l.y}, c, {um, uv.v0 + (vm - uv.v0) * 0.25f}});
            verts_.push_back({{r.x, r.y}, c, {um, uv.v1 - (uv.v1 - vm) * 0.25f}});
        }
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            int k = base + static_cast<int>(i) * 2;
            for (int j : {k, k + 1, k + 3, k, k + 3, k + 2}) idx_.push_back(j);
        }
    }

    // --- text ---
    // Text runs are rasterised once (fill and outline together, in their colours) into rows kept
    // free below the first atlas page, so text and pictures share one texture and draw in one
    // batch. Runs too big for those rows get a texture of their own.
    struct TextSlot {
        SDL_Texture* tex = nullptr;
        UvRect uv{};
        int w = 0, h = 0;
        long used = 0;
        bool own = false;
    };
    static constexpr int kTextRows = 1024;

    void resetTextSlots() {
        flush();
        for (auto& [k, t] : text_)
            if (t.own) SDL_DestroyTexture(t.tex);
        text_.clear();
        penX_ = penY_ = shelfH_ = 0;
    }
    // Room for w x h pixels in the text rows; false when they are full.
    bool allocateText(int w, int h, int& x, int& y) {
        if (!textTex_ || w > textAreaW_ || h > kTextRows) return false;
        if (penX_ + w > textAreaW_) {
            penY_ += shelfH_ + 1;
            penX_ = 0;
            shelfH_ = 0;
        }
        if (penY_ + h > kTextRows) return false;
        x = penX_;
        y = textAreaY_ + penY_;
        penX_ += w + 1;
        shelfH_ = std::max(shelfH_, h);
        return true;
    }
    const TextSlot* textSlot(const std::string& s, int px, bool bold, int outline, SDL_Color fill, SDL_Color line) {
        char tag[64];
        std::snprintf(tag, sizeof tag, "\x1f%d:%d:%d:%02x%02x%02x:%02x%02x%02x%02x", px, bold ? 1 : 0, outline, fill.r,
                      fill.g, fill.b, line.r, line.g, line.b, line.a);
        std::string key = s + tag;
        if (auto it = text_.find(key); it != text_.end()) {
            it->second.used = frame_;
            return &it->second;
        }
        auto* font = static_cast<TTF_Font*>(FontHandle(px, bold, 0));
        if (!font) return nullptr;
        SDL_Surface* surf = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{fill.r, fill.g, fill.b, 255});
        if (!surf) return nullptr;
        if (outline > 0) {
            auto* ofont = static_cast<TTF_Font*>(FontHandle(px, bold, outline));
            if (SDL_Surface* back = ofont ? TTF_RenderUTF8_Blended(ofont, s.c_str(), line) : nullptr) {
                SDL_SetSurfaceBlendMode(surf, SDL_BLENDMODE_BLEND);
                SDL_Rect at{outline, outline, surf->w, surf->h};
                SDL_BlitSurface(surf, nullptr, back, &at);
                SDL_FreeSurface(surf);
                surf = back;
            }
        }
        TextSlot t;
        t.w = surf->w;
        t.h = surf->h;
        t.used = frame_;
        // Each run is written with a clear one-pixel frame: the filtered edges of its quad then
        // sample nothing of an older run that once stood there, nor of its neighbours.
        int x = 0, y = 0;
        if (!allocateText(t.w + 2, t.h + 2, x, y)) {
            resetTextSlots();  // full: start the rows over (what this frame still needs comes back)
            if (!allocateText(t.w + 2, t.h + 2, x, y)) x = -1;
        }
        SDL_Surface* framed = x >= 0 && surf->format->format == SDL_PIXELFORMAT_ARGB8888
                                  ? SDL_CreateRGBSurfaceWithFormat(0, t.w + 2, t.h + 2, 32, SDL_PIXELFORMAT_ARGB8888)
                                  : nullptr;
        if (framed) {
            SDL_FillRect(framed, nullptr, 0);
            SDL_SetSurfaceBlendMode(surf, SDL_BLENDMODE_NONE);
            SDL_Rect inner{1, 1, t.w, t.h};
            SDL_BlitSurface(surf, nullptr, framed, &inner);
            SDL_Rect r{x, y, t.w + 2, t.h + 2};
            SDL_UpdateTexture(textTex_, &r, framed->pixels, framed->pitch);
            SDL_FreeSurface(framed);
            t.tex = textTex_;
            t.uv = {(x + 1) / float(textTexW_), (y + 1) / float(textTexH_), (x + 1 + t.w) / float(textTexW_),
                    (y + 1 + t.h) / float(textTexH_)};
        } else {
            t.tex = SDL_CreateTextureFromSurface(ren_, surf);
            t.own = true;
            t.uv = {0, 0, 1, 1};
            if (t.tex) SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
        }
        SDL_FreeSurface(surf);
        if (!t.tex) return nullptr;
        return &(text_[key] = t);
    }
    void trimTextCache() {
        // Runs unused for a while give their own textures back; the shared rows are reused when full.
        for (auto it = text_.begin(); it != text_.end();) {
            if (it->second.own && frame_ - it->second.used > 120) {
                SDL_DestroyTexture(it->second.tex);
                it = text_.erase(it);
            } else {
                ++it;
            }
        }
    }

    struct TextStyle {
        int px;               // raster size in screen pixels
        float unit;           // local units per screen pixel
        bool bold;
        TextAlign align;
        float wrapWidth;      // local units; 0 none
        bool outline;
        Color outlineColor;
        float outlinePx;
        bool shadow;
        Color shadowColor;
        Vec2 shadowOffset;    // local units
    };
    // Draws marked-up text centred vertically on the local point `at`, aligned horizontally.
    // m maps local units (y up) to the screen.
    void text(const Affine& m, const std::string& markup, Vec2 at, Color base, const TextStyle& st,
              const TextLayout* lines = nullptr) {
        if (markup.empty() || st.px < 3) return;
        TextLayout lay;
        if (lines) {
            // The lines as the widget laid them out; only the positions are measured again at the
            // size drawn, so a label wraps the same on every screen.
            lay.lineHeight = LineHeight(st.px, st.bold);
            for (const LaidLine& l : lines->lines) {
                LaidLine out;
                float x = 0;
                for (const LaidRun& r : l.runs) {
                    // Plain runs take the label's colour; marked-up ones keep theirs and fade with it.
                    Color c = r.color == kWhite ? base : Color{r.color.r, r.color.g, r.color.b, r.color.a * base.a};
                    float w = MeasureText(r.text, st.px, st.bold);
                    out.runs.push_back({r.text, c, x, w});
                    x += w;
                }
                out.width = x;
                lay.width = std::max(lay.width, x);
                lay.lines.push_back(std::move(out));
            }
        } else {
            float wrapPx = st.wrapWidth > 0 ? st.wrapWidth / st.unit : 0;
            lay = LayoutText(markup, base, st.px, st.bold, wrapPx);
        }
        float totalH = lay.Height() * st.unit;
        float top = at.y + totalH * 0.5f;
        int outlinePx = st.outline ? std::max(1, static_cast<int>(std::lround(st.outlinePx))) : 0;
        // Shadows first, then the runs: one texture throughout, so one batch.
        for (int pass = st.shadow ? 0 : 1; pass < 2; ++pass) {
            for (size_t li = 0; li < lay.lines.size(); ++li) {
                const LaidLine& ln = lay.lines[li];
                float lw = ln.width * st.unit;
                float x0 = st.align == TextAlign::Left ? at.x : st.align == TextAlign::Right ? at.x - lw : at.x - lw * 0.5f;
                float y = top - li * lay.lineHeight * st.unit;
                for (const LaidRun& run : ln.runs) {
                    SDL_Color fill = toSdl({run.color.r, run.color.g, run.color.b, 1});
                    // A word the markup colours dark keeps a pale edge on a dark outline; the
                    // label's own colour keeps the outline it was given.
                    const bool marked = run.color.r != base.r || run.color.g != base.g || run.color.b != base.b;
                    SDL_Color line = toSdl(outlinePx && marked ? ReadableEdge(run.color, st.outlineColor) : st.outlineColor);
                    const TextSlot* t = textSlot(run.text, st.px, st.bold, outlinePx, fill, line);
                    if (!t) continue;
                    use(t->tex, SDL_BLENDMODE_BLEND);
                    float x = x0 + run.x * st.unit - outlinePx * st.unit, yt = y + outlinePx * st.unit;
                    float w = t->w * st.unit, h = t->h * st.unit;
                    Color c{1, 1, 1, run.color.a};
                    Vec2 off{};
                    if (pass == 0) {
                        c = {st.shadowColor.r, st.shadowColor.g, st.shadowColor.b, st.shadowColor.a * run.color.a};
                        off = st.shadowOffset;
                    }
                    rectQuad(m, x + off.x, yt - h + off.y, x + w + off.x, yt + off.y, t->uv, c);
                }
            }
        }
    }

    // --- world drawables ---
    void drawSprite(const Sprite& s, const Affine& toScreen) {
        Affine m = toScreen * s.GetObject().WorldMatrix();
        UiRect r{s.offset - Vec2{s.pivot.x * s.size.x, s.pivot.y * s.size.y}, {}};
        r.max = r.min + s.size;
        if (!visible(m, r, nullptr)) return;
        picture(m, s.picture, r, s.color, s.drawMode, s.sliceBorder, s.flipX, s.uvOffset, s.uvScale, 1.0f);
    }
    void drawLine(const LineRenderer& l, const Affine& toScreen, float pxPerUnit) {
        if (l.points.size() < 2 && !(l.dashed && !l.points.empty())) return;
        Affine m = l.worldSpace ? toScreen : toScreen * l.GetObject().WorldMatrix();
        size_t n = l.points.size();
        std::vector<Vec2> pts(n);
        std::vector<float> ws(n);
        std::vector<Color> cs(n);
        float total = 0;
        std::vector<float> along(n, 0);
        for (size_t i = 1; i < n; ++i) along[i] = total += Vec2::Distance(l.points[i - 1], l.points[i]);
        for (size_t i = 0; i < n; ++i) {
            float t = total > 0 ? along[i] / total : 0;
            pts[i] = m.Apply(l.points[i]);
            ws[i] = std::max(1.0f, Lerp(l.startWidth, l.endWidth, t) * pxPerUnit);
            cs[i] = mul(Color::Lerp(l.startColor, l.endColor, t), l.color);
        }
        if (!l.dashed) {
            strip(pts, ws, cs);
            return;
        }
        // Dots along the line, spaced by a few widths.
        UvRect uv;
        SDL_Texture* dot = region("particle_hard", uv);
        if (!dot) return;
        use(dot, SDL_BLENDMODE_BLEND);
        float spacing = std::max(l.startWidth, 1e-3f) * 2.6f;
        for (float d = 0; d <= total + 1e-4f; d += spacing) {
            size_t i = 1;
            while (i < n - 1 && along[i] < d) ++i;
            float seg = n > 1 ? along[i] - along[i - 1] : 0;
            float f = seg > 0 ? (d - along[i - 1]) / seg : 0;
            Vec2 p = n > 1 ? pts[i - 1] + (pts[i] - pts[i - 1]) * f : pts[0];
            float t = total > 0 ? d / total : 0;
            float r = std::max(1.5f, Lerp(l.startWidth, l.endWidth, t) * pxPerUnit * 0.5f);
            Color c = mul(Color::Lerp(l.startColor, l.endColor, t), l.color);
            Vec2 q[4] = {{p.x - r, p.y - r}, {p.x + r, p.y - r}, {p.x + r, p.y + r}, {p.x - r, p.y + r}};
            quad(q, uv, c);
        }
    }
    void drawTrail(TrailRenderer& t, const Affine& toScreen, float pxPerUnit, double now) {
        t.Sample(now);
        const auto& P = t.Points();
        if (P.size() < 2) return;
        std::vector<Vec2> pts;
        std::vector<float> ws;
        std::vector<Color> cs;
        // Newest point last; age 0 at the head.
        for (const auto& p : P) {
            float age = t.time > 0 ? Clamp01(static_cast<float>((now - p.t) / t.time)) : 1.0f;
            pts.push_back(toScreen.Apply(p.p));
            ws.push_back(std::max(0.5f, Lerp(t.startWidth, t.endWidth, age) * pxPerUnit));
            cs.push_back(mul(Color::Lerp(t.startColor, t.endColor, age), t.color));
        }
        strip(pts, ws, cs);
    }
    void drawTextMesh(const TextMesh& tm, const Affine& toScreen, float pxPerUnit) {
        Affine m = toScreen * tm.GetObject().WorldMatrix();
        Vec2 ls = tm.GetObject().LossyScale();
        float scale = std::fabs(ls.y) > 1e-6f ? std::fabs(ls.y) : 1.0f;
        // Raster size: world line height on screen, in whole pixels (the DejaVu line is ~1.17 em).
        int px = static_cast<int>(std::lround(tm.height * scale * pxPerUnit / 1.17f));
        if (px < 3) return;
        float unit = 1.0f / (scale * pxPerUnit);
        TextStyle st{px, unit, tm.bold, tm.align, 0, tm.outline, tm.outlineColor, std::max(1.0f, px / 14.0f), false, {}, {}};
        text(m, tm.text, {0, 0}, tm.color, st);
    }
    void drawParticles(const ParticleSystem& ps, const Affine& toScreen) {
        const ParticleConfig& c = ps.config;
        UvRect uv;
        SDL_Texture* tex = region(c.picture, uv);
        if (!tex && loading_ && atlas().Find(c.picture)) return;  // its page is still on its way
        if (!tex) {
            warnMissing(c.picture);
            return;
        }
        use(tex, c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        const Object& o = ps.GetObject();
        Affine m = c.worldSpace ? toScreen : toScreen * o.WorldMatrix();
        for (const auto& p : ps.Particles()) {
            float t = p.life > 0 ? p.age / p.life : 1;
            Color col = mul(ParticleColorAt(c, t), ps.color);
            float h = ps.SizeOf(p) * 0.5f;
            if (h <= 0) continue;
            float rot = c.alignToVelocity && p.vel.SqrLength() > 1e-6f ? p.vel.AngleDeg() : p.rot;
            Vec2 dir = Vec2::FromAngleDeg(rot);
            Vec2 ax = dir * (h * c.stretch), ay = Vec2{-dir.y, dir.x} * h;
            Vec2 q[4] = {m.Apply(p.pos - ax + ay), m.Apply(p.pos + ax + ay), m.Apply(p.pos + ax - ay), m.Apply(p.pos - ax - ay)};
            quad(q, uv, col);
        }
    }
    void drawDebug(World& world, const Affine& toScreen, float pxPerUnit) {
        Color green{0.2f, 1, 0.3f, 0.9f}, cyan{0.2f, 0.8f, 1, 0.9f}, orange{1, 0.6f, 0.1f, 0.95f};
        auto segment = [&](Vec2 a, Vec2 b, Color c) {
            std::vector<Vec2> p{toScreen.Apply(a), toScreen.Apply(b)};
            strip(p, {2.0f, 2.0f}, {c, c});
        };
        for (Collider* col : world.FindObjectsOfType<Collider>()) {
            if (!col->Enabled()) continue;
            auto corners = col->WorldCorners();
            Color c = col->IsTrigger() ? cyan : green;
            for (size_t i = 0; i < corners.size(); ++i) segment(corners[i], corners[(i + 1) % corners.size()], c);
        }
        for (HingeJoint* j : world.FindObjectsOfType<HingeJoint>()) {
            if (j->Broken()) continue;
            Vec2 a = j->GetObject().Position();
            float r = 4.0f / pxPerUnit;
            segment(a - Vec2{r, r}, a + Vec2{r, r}, orange);
            segment(a - Vec2{r, -r}, a + Vec2{r, -r}, orange);
            if (RigidBody* other = j->ConnectedBody()) segment(a, other->GetObject().Position(), {1, 0.6f, 0.1f, 0.5f});
        }
    }

    // --- interface ---
    void drawCanvas(UiCanvas& canvas) {
        UiScaler sc = canvas.Scaler();
        float s = sc.Scale();
        Affine toScreen{s, 0, 0, -s, {drawable_.x * 0.5f, drawable_.y * 0.5f}};
        for (Widget* w : canvas.DrawOrder()) {
            const Object& o = w->GetObject();
            // Clipping by the nearest clipping scroll view or panel above the widget.
            SDL_Rect clipRect;
            bool clipped = false;
            for (const Object* a = o.Parent(); a; a = a->Parent()) {
                Vec2 half{};
                if (auto* sv = a->Get<ScrollView>(); sv && sv->clip) half = sv->viewSize * 0.5f;
                else if (auto* p = a->Get<Panel>(); p && p->clip) half = p->clipSize * 0.5f;
                else continue;
                Affine am = toScreen * canvas.UiMatrix(*a);
                Vec2 p0 = am.Apply(-half), p1 = am.Apply(half);
                clipRect = {int(std::floor(std::min(p0.x, p1.x))), int(std::floor(std::min(p0.y, p1.y))),
                            int(std::ceil(std::fabs(p1.x - p0.x))), int(std::ceil(std::fabs(p1.y - p0.y)))};
                clipped = true;
                break;
            }
            setClip(clipped ? &clipRect : nullptr);

            float alpha = w->DrawAlpha();
            if (alpha <= 0.001f) continue;
            Affine m = toScreen * canvas.UiMatrix(o);
            Color c = w->color;
            c.a = alpha;
            UiRect r = w->LocalRect();
            // Nothing of it on screen (or in its scroll view): not drawn at all.
            if (auto* lbl = dynamic_cast<Label*>(w)) {
                Vec2 ps = lbl->PrintedSize();
                Vec2 box{lbl->wrap ? lbl->size.x : ps.x, ps.y};
                Vec2 mn{-lbl->pivot.x * box.x, -lbl->pivot.y * box.y};
                r = {mn - Vec2{box.y, box.y}, mn + box + Vec2{box.y, box.y}};  // room for outlines
                if (!visible(m, r, clipped ? &clipRect : nullptr)) continue;
                r = w->LocalRect();
            } else if (!visible(m, r, clipped ? &clipRect : nullptr)) {
                continue;
            }
            if (auto* sp = dynamic_cast<UiSprite*>(w)) {
                picture(m, sp->picture, r, c, sp->drawMode, sp->sliceBorder, sp->flipX, sp->uvOffset, sp->uvScale, sp->fillAmount);
            } else if (auto* bar = dynamic_cast<Bar*>(w)) {
                picture(m, bar->background, r, c, DrawMode::Sliced, 0.5f, false, {}, {1, 1}, 1);
                float fw = bar->FillWidth();
                if (fw > 0.5f) {
                    UiRect f{{r.min.x + bar->padding, r.min.y + bar->padding}, {r.min.x + bar->padding + fw, r.max.y - bar->padding}};
                    picture(m, bar->fill, f, mul(bar->fillColor, c), DrawMode::Sliced, 0.5f, false, {}, {1, 1}, 1);
                }
            } else if (auto* lb = dynamic_cast<Label*>(w)) {
                Vec2 ls = o.LossyScale();
                float k = s * std::fabs(ls.y);
                int px = static_cast<int>(std::lround(lb->fontSize * k));
                if (px < 3) continue;
                float unit = 1.0f / (k > 1e-6f ? k : 1.0f);
                Vec2 printed = lb->PrintedSize();
                Vec2 box = lb->wrap ? Vec2{lb->size.x, printed.y} : printed;
                // Horizontal anchor point inside the label's box by alignment.
                float bx0 = -lb->pivot.x * box.x;
                float ax = lb->align == TextAlign::Left ? bx0 : lb->align == TextAlign::Right ? bx0 + box.x : bx0 + box.x * 0.5f;
                float ay = -lb->pivot.y * box.y + box.y * 0.5f;
                TextStyle st{px, unit, lb->bold, lb->align, lb->wrap ? lb->size.x : 0, lb->outline, lb->outlineColor,
                             lb->outlineWidth * k, lb->shadow, lb->shadowColor, lb->shadowOffset};
                Color base = lb->color;
                base.a = alpha;
                text(m, lb->text, {ax, ay}, base, st, &lb->Layout());
            }
        }
        setClip(nullptr);
    }

    // Whether a local rectangle through m lands on the screen (and inside clip, when given).
    [[nodiscard]] bool visible(const Affine& m, const UiRect& r, const SDL_Rect* clip) const {
        Vec2 c[4] = {m.Apply(r.min), m.Apply({r.max.x, r.min.y}), m.Apply(r.max), m.Apply({r.min.x, r.max.y})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (Vec2 p : c) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        float cx0 = 0, cy0 = 0, cx1 = drawable_.x, cy1 = drawable_.y;
        if (clip) {
            cx0 = std::max(cx0, float(clip->x)), cy0 = std::max(cy0, float(clip->y));
            cx1 = std::min(cx1, float(clip->x + clip->w)), cy1 = std::min(cy1, float(clip->y + clip->h));
        }
        return x1 >= cx0 && x0 <= cx1 && y1 >= cy0 && y0 <= cy1;
    }

    bool save(const std::filesystem::path& file, bool jpg) {
        flush();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(ren_, &w, &h);
        // 24-bit RGB: a screen has no transparency to keep.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        if (!s) return false;
        bool ok = SDL_RenderReadPixels(ren_, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0;
        if (ok) {
            std::error_code ec;
            if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
            ok = (jpg ? IMG_SaveJPG(s, file.string().c_str(), 90) : IMG_SavePNG(s, file.string().c_str())) == 0;
        }
        if (!ok) log_warning("renderer: cannot save " + file.string() + ": " + SDL_GetError());
        SDL_FreeSurface(s);
        return ok;
    }

    SDL_Window* win_;
    SDL_Renderer* ren_;
    Vec2 drawable_{};
    std::vector<SDL_Texture*> pages_;
    std::vector<int> texH_;               // texture heights (the first page's has the text rows)
    SDL_Texture* ownTextTex_ = nullptr;   // text rows of their own when the first page has no room
    int atlasVersion_ = -1;
    bool loading_ = false;  // pages of the first build still to come
    SDL_Texture* white_ = nullptr;
    UvRect whiteUv_{};
    SDL_Texture* soft_ = nullptr;
    UvRect softUv_{};
    SDL_Texture* batchTex_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> idx_;
    bool clipOn_ = false;
    SDL_Rect clip_{};
    std::unordered_map<std::string, TextSlot> text_;
    SDL_Texture* textTex_ = nullptr;  // the texture whose rows hold text (the first page's, or its own)
    int textTexW_ = 0, textTexH_ = 0, textAreaY_ = 0, textAreaW_ = 0;
    int penX_ = 0, penY_ = 0, shelfH_ = 0;
    int maxTexH_ = 4096;
    std::map<std::string, bool> missing_;
    std::map<SDL_FingerID, int> fingers_;
    long frame_ = 0;
    double shaded_ = 0, lastFill_ = 0, sampled_ = 0, lastSampled_ = 0;
    // The parts of the backdrop layers left to draw this frame (screen rectangles).
    struct LayerPiece {
        float x0, y0, x1, y1;
        bool body = false;  // of the picture's body (rows of one colour): drawn from colours
    };
    std::unordered_map<const Sprite*, std::vector<LayerPiece>> layerPieces_;
    void planLayers(const std::vector<const Sprite*>& layers, const Affine& toScreen);
    // A sprite's rectangle in its object's units, its bottom edge as a tiled picture places it.
    static UiRect layerRect(const Sprite& s, bool tiled) {
        UiRect r{s.offset - Vec2{s.pivot.x * s.size.x, s.pivot.y * s.size.y}, {}};
        r.max = r.min + s.size;
        if (tiled) r.min.y = r.max.y - (r.max.y - r.min.y);
        return r;
    }
    void drawLayer(const Sprite& s, const Affine& toScreen, const std::vector<LayerPiece>& pieces);
    // Pieces (local units, y up) of a picture of rows of one colour that spans py0..py1 top to
    // bottom, through m: a band between each pair of its knots, coloured at its corners as the
    // filter samples the picture there. Bands of neighbouring pieces that meet edge to edge over
    // the same rows are one quad.
    void bands(const Affine& m, const std::vector<LayerPiece>& pieces, float py0, float py1,
               const std::vector<uint32_t>& rows, const std::vector<int>& knots, Color tint);
};

void SdlRenderer::bands(const Affine& m, const std::vector<LayerPiece>& pieces, float py0, float py1,
                        const std::vector<uint32_t>& rows, const std::vector<int>& knots, Color tint) {
    if (knots.empty() || rows.empty() || py1 <= py0) return;
    const float last = static_cast<float>(rows.size() - 1);
    // The texel rows' centres run from the top edge (row 0) to the bottom edge (the last row).
    auto rowAt = [&](float y) { return last * (py1 - y) / (py1 - py0); };
    auto yAt = [&](float row) { return py1 - (py1 - py0) * row / last; };
    const SDL_Color t = toSdl(tint);
    // The picture's colour at a row of the knots' span j, times the tint, as the shader
    // multiplies them.
    auto colourAt = [&](size_t j, float row) {
        const float a = float(knots[j]), b = float(knots[std::min(j + 1, knots.size() - 1)]);
        const float f = b > a ? std::clamp((row - a) / (b - a), 0.0f, 1.0f) : 0.0f;
        const uint32_t ca = rows[size_t(a)], cb = rows[size_t(b)];
        auto ch = [&](int shift, Uint8 tk) {
            const float va = float((ca >> shift) & 255u), vb = float((cb >> shift) & 255u);
            return static_cast<Uint8>(std::lround((va + (vb - va) * f) * float(tk) / 255.0f));
        };
        return SDL_Color{ch(16, t.r), ch(8, t.g), ch(0, t.b), ch(24, t.a)};
    };
    struct Band {
        size_t span;
        float top, bottom;  // local y of its edges
        float ra, rb;       // and the rows there
        float x0, x1;
    };
    std::vector<Band> cut;
    const size_t spans = knots.size() > 1 ? knots.size() - 1 : 1;
    for (const LayerPiece& p : pieces) {
        if (p.y1 <= p.y0) continue;
        const float top = last > 0 ? rowAt(p.y1) : 0, bottom = last > 0 ? rowAt(p.y0) : 0;
        for (size_t j = 0; j < spans; ++j) {
            const float a = float(knots[j]), b = float(knots[std::min(j + 1, knots.size() - 1)]);
            const float ra = std::max(top, a), rb = std::min(bottom, b);
            if (spans > 1 && rb <= ra) continue;
            // The piece's own edges are kept exactly; a knot inside it is where the band ends.
            cut.push_back({j, ra == top ? p.y1 : yAt(ra), rb == bottom ? p.y0 : yAt(rb), ra, rb, p.x0, p.x1});
        }
    }
    std::sort(cut.begin(), cut.end(), [](const Band& a, const Band& b) {
        if (a.span != b.span) return a.span < b.span;
        if (a.top != b.top) return a.top < b.top;
        if (a.bottom != b.bottom) return a.bottom < b.bottom;
        return a.x0 < b.x0;
    });
    for (size_t i = 0; i < cut.size();) {
        Band q = cut[i];
        for (++i; i < cut.size() && cut[i].span == q.span && cut[i].top == q.top && cut[i].bottom == q.bottom &&
                  cut[i].x0 == q.x1;
             ++i)
            q.x1 = cut[i].x1;
        const SDL_Color ca = colourAt(q.span, q.ra), cb = colourAt(q.span, q.rb);
        if (ca.a == 0 && cb.a == 0) continue;
        const Vec2 p[4] = {m.Apply({q.x0, q.top}), m.Apply({q.x1, q.top}), m.Apply({q.x1, q.bottom}), m.Apply({q.x0, q.bottom})};
        const int base = static_cast<int>(verts_.size());
        const SDL_Color cs[4] = {ca, ca, cb, cb};
        for (int k = 0; k < 4; ++k) verts_.push_back({{p[k].x, p[k].y}, cs[k], {0, 0}});
        for (int k : {0, 1, 2, 0, 2, 3}) idx_.push_back(base + k);
    }
}

bool SdlRenderer::PumpEvents(Input& in) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(win_, &ww, &wh);
#ifdef __EMSCRIPTEN__
    // The page turned or was resized (or its pixel ratio changed): the canvas follows it.
    {
        int pw = ww, ph = wh;
        page_size(pw, ph);
        double cw = 0, ch = 0, ratio = 1;
        browser::PageSize(cw, ch, ratio);
        SDL_GetRendererOutputSize(ren_, &dw, &dh);
        const bool sharp = std::abs(dw - int(std::floor(pw * ratio))) <= 1;
        if (pw != ww || ph != wh || !sharp) {
            SDL_SetWindowSize(win_, pw, ph);
            SDL_GetWindowSize(win_, &ww, &wh);
        }
    }
#endif
    SDL_GetRendererOutputSize(ren_, &dw, &dh);
    drawable_ = {float(dw), float(dh)};
    in.screenSize = drawable_;
    // Mouse positions come in window points; the game works in drawable pixels (high DPI).
    float kx = ww > 0 ? float(dw) / ww : 1, ky = wh > 0 ? float(dh) / wh : 1;
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    in.Press(0, {e.button.x * kx, e.button.y * ky});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    in.Release(0, {e.button.x * kx, e.button.y * ky});
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which != SDL_TOUCH_MOUSEID)
                    in.Wheel(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) in.Hover({e.motion.x * kx, e.motion.y * ky});
                if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                    in.Move(0, {e.motion.x * kx, e.motion.y * ky});
                break;
            case SDL_FINGERDOWN: {
                int id = 1;
                for (bool taken = true; taken; ++id) {
                    taken = false;
                    for (auto& [f, p] : fingers_) taken |= p == id;
                    if (!taken) break;
                }
                fingers_[e.tfinger.fingerId] = id;
                in.Press(id, {e.tfinger.x * dw, e.tfinger.y * dh});
                break;
            }
            case SDL_FINGERMOTION:
                if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
                    in.Move(it->second, {e.tfinger.x * dw, e.tfinger.y * dh});
                break;
            case SDL_FINGERUP:
                if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
                    in.Release(it->second, {e.tfinger.x * dw, e.tfinger.y * dh});
                    fingers_.erase(it);
                }
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) {
                    Key k = mapKey(e.key.keysym.sym);
                    if (k != Key::Unknown) in.KeyPress(k);
                }
                break;
            default: break;
        }
    }
    return open;
}

void SdlRenderer::Draw(World& world) {
    ++frame_;
    shaded_ = sampled_ = 0;
    syncAtlas();
    soft_ = region("particle_soft", softUv_);
    int dw = 1, dh = 1;
    SDL_GetRendererOutputSize(ren_, &dw, &dh);
    drawable_ = {float(dw), float(dh)};
    // A world that plays on another screen than this window's (an online duel keeps the room
    // creator's) is drawn in that screen's pixels and shown whole, with bars where the shapes
    // differ; SDL scales it (the same fit as Letterbox::Fit).
    const Vec2 screen = world.GetInput().screenSize;
    const bool letterbox = screen.x >= 1 && screen.y >= 1 &&
                           (std::abs(screen.x - drawable_.x) > 0.5f || std::abs(screen.y - drawable_.y) > 0.5f);
    if (letterbox) {
        SDL_RenderSetLogicalSize(ren_, int(std::lround(screen.x)), int(std::lround(screen.y)));
        drawable_ = screen;
    }
    drawWorld(world);
    if (letterbox) {
        SDL_RenderSetLogicalSize(ren_, 0, 0);
        SDL_RenderSetViewport(ren_, nullptr);
        SDL_RenderSetScale(ren_, 1, 1);
        drawable_ = {float(dw), float(dh)};
    }
}

void SdlRenderer::drawWorld(World& world) {
    Camera* cam = Camera::Main(world);
    Color bg = cam ? cam->background : Color{0.08f, 0.08f, 0.1f, 1};
    SDL_Color b = toSdl(bg);
    SDL_SetRenderDrawColor(ren_, b.r, b.g, b.b, 255);
    SDL_RenderSetClipRect(ren_, nullptr);
    clipOn_ = false;
    SDL_RenderClear(ren_);
    if (loading_ && startupBar) {
        drawLoading(atlas().Progress());
        lastFill_ = drawable_.x * drawable_.y > 0 ? shaded_ / (double(drawable_.x) * drawable_.y) : 0;
        lastSampled_ = drawable_.x * drawable_.y > 0 ? sampled_ / (double(drawable_.x) * drawable_.y) : 0;
        return;
    }

    if (cam) {
        float upp = cam->UnitsPerPixel();
        float k = 1.0f / upp;
        Vec2 c = cam->GetObject().Position();
        Affine toScreen{k, 0, 0, -k, {drawable_.x * 0.5f - c.x * k, drawable_.y * 0.5f + c.y * k}};
        std::vector<Renderable*> items = world.Registered<Renderable>();
        std::erase_if(items, [](Renderable* r) { return !r->Enabled(); });
        std::vector<std::pair<std::pair<int, int>, Renderable*>> keyed;
        keyed.reserve(items.size());
        for (Renderable* r : items) keyed.push_back({{SortingLayerIndex(r->sortingLayer), r->sortingOrder}, r});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return a.second->Sequence() < b.second->Sequence();
        });
        double now = world.Time().time;
        layerPieces_.clear();
        if (hideCoveredLayers) {
            std::vector<const Sprite*> layers;
            for (auto& [key, r] : keyed)
                if (auto* s = dynamic_cast<Sprite*>(r); s && s->backdropLayer) layers.push_back(s);
            if (!layers.empty()) planLayers(layers, toScreen);
        }
        for (auto& [key, r] : keyed) {
            if (auto* s = dynamic_cast<Sprite*>(r)) {
                if (auto it = layerPieces_.find(s); it != layerPieces_.end()) drawLayer(*s, toScreen, it->second);
                else drawSprite(*s, toScreen);
            }
            else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) drawParticles(*ps, toScreen);
            else if (auto* l = dynamic_cast<LineRenderer*>(r)) drawLine(*l, toScreen, k);
            else if (auto* t = dynamic_cast<TrailRenderer*>(r)) drawTrail(*t, toScreen, k, now);
            else if (auto* tm = dynamic_cast<TextMesh*>(r)) drawTextMesh(*tm, toScreen, k);
        }
        if (debugView) drawDebug(world, toScreen, k);
    }

    std::vector<UiCanvas*> canvases = world.FindObjectsOfType<UiCanvas>();
    std::stable_sort(canvases.begin(), canvases.end(), [](UiCanvas* a, UiCanvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (UiCanvas* c : canvases) drawCanvas(*c);
    flush();
    lastFill_ = drawable_.x * drawable_.y > 0 ? shaded_ / (double(drawable_.x) * drawable_.y) : 0;
    lastSampled_ = drawable_.x * drawable_.y > 0 ? sampled_ / (double(drawable_.x) * drawable_.y) : 0;
    trimTextCache();
}

// Backdrop layers, back to front, cut into upright strips of the screen. In each strip a layer is
// drawn from the first row its picture paints there down to its bottom, less the rows that the
// opaque rows of the layers in front of it cover; what is left out would have been painted over.
// The rows kept are exactly those the whole picture would have covered, so the picture does not
// change. Everything is measured conservatively: a texel's neighbours (the filter reaches them)
// count, and a covered row must be covered across the whole strip.
void SdlRenderer::planLayers(const std::vector<const Sprite*>& layers, const Affine& toScreen) {
    struct Layer {
        const Sprite* s;
        const PictureCoverage* cov;
        UiRect local;                  // the picture's rectangle in the object's units
        float sx0, sx1, top, bottom;   // and on the screen (y down)
        float ax, tx, dy, ty;          // screen = a * local + t, both ways upright
        bool tiled;
        float off, tiles;              // the picture repeats `tiles` times across, scrolled by `off`
        int pw, ph;
        bool opaque;
    };
    std::vector<Layer> ls;
    for (const Sprite* s : layers) {
        const Affine m = toScreen * s->GetObject().WorldMatrix();
        if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f || m.a <= 0 || m.d >= 0 || s->flipX) continue;
        DrawMode mode = s->drawMode;
        if (mode == DrawMode::Simple && (s->uvOffset != Vec2{} || s->uvScale != Vec2{1, 1})) mode = DrawMode::Tiled;
        if (mode == DrawMode::Sliced || (mode == DrawMode::Tiled && (s->uvOffset.y != 0 || s->uvScale.y != 1))) continue;
        UvRect uv;
        const AtlasRegion* reg = atlas().Find(s->picture);
        if (!reg || !region(s->picture, uv)) continue;  // drawn as usual (a stand-in, or not at all)
        const UiRect r = layerRect(*s, mode == DrawMode::Tiled);
        if (r.max.x <= r.min.x || r.max.y <= r.min.y) continue;
        const Vec2 tl = m.Apply({r.min.x, r.max.y}), br = m.Apply({r.max.x, r.min.y});
        ls.push_back({s, atlas().Coverage(s->picture), r, tl.x, br.x, tl.y, br.y, m.a, m.t.x, m.d, m.t.y,
                      mode == DrawMode::Tiled, s->uvOffset.x, std::max(s->uvScale.x, 1e-3f), reg->w, reg->h,
                      toSdl(s->color).a == 255});
    }
    const float W = drawable_.x, H = drawable_.y;
    constexpr int kStrip = 32;
    const int strips = std::max(1, static_cast<int>(std::ceil(W / kStrip)));
    // The screen row where a picture row (a texel centre) of a layer lies.
    auto rowY = [](const Layer& l, float row) { return l.top + (l.bottom - l.top) * row / float(std::max(1, l.ph - 1)); };
    // The first painted row, the first row opaque to the bottom and the first row of the body
    // to the bottom, over the picture's columns under screen columns [x0, x1] (and one texel
    // either side).
    auto columns = [](const Layer& l, float x0, float x1, int& ink, int& solid, int& body) {
        ink = l.ph;
        solid = body = 0;
        auto scan = [&](float f0, float f1) {
            const int c0 = std::max(0, static_cast<int>(std::floor(f0 * float(l.pw - 1))) - 1);
            const int c1 = std::min(l.pw - 1, static_cast<int>(std::ceil(f1 * float(l.pw - 1))) + 1);
            for (int c = c0; c <= c1; ++c) {
                ink = std::min(ink, int(l.cov->inkTop[static_cast<size_t>(c)]));
                solid = std::max(solid, int(l.cov->solidFrom[static_cast<size_t>(c)]));
                body = std::max(body, int(l.cov->bodyFrom[static_cast<size_t>(c)]));
            }
        };
        const float f0 = (x0 - l.sx0) / (l.sx1 - l.sx0), f1 = (x1 - l.sx0) / (l.sx1 - l.sx0);
        if (!l.tiled) return scan(f0, f1);
        const float u0 = l.off + l.tiles * f0, u1 = l.off + l.tiles * f1;
        if (u1 - u0 >= 1.0f) return scan(0, 1);
        for (float t = std::floor(u0); t < u1; t += 1.0f) scan(std::max(u0, t) - t, std::min(u1, t + 1.0f) - t);
    };
    std::vector<std::vector<LayerPiece>> pieces(ls.size());
    for (int k = 0; k < strips; ++k) {
        const float a = float(k * kStrip), b = std::min(W, float((k + 1) * kStrip));
        float ct = 0, cb = 0;  // screen rows [ct, cb) covered by the layers in front
        for (size_t i = ls.size(); i-- > 0;) {
            const Layer& l = ls[i];
            const float x0 = std::max(a, l.sx0), x1 = std::min(b, l.sx1);
            if (x1 <= x0 || l.bottom <= 0 || l.top >= H) continue;
            int ink = 0, solid = l.ph, body = l.ph;
            if (l.cov) columns(l, x0, x1, ink, solid, body);
            if (ink >= l.ph) continue;  // nothing painted in this strip
            float top = l.top, bottom = std::min(l.bottom, H);
            if (l.cov && ink > 0) top = std::max(top, std::floor(rowY(l, float(ink - 1))));
            top = std::max(top, 0.0f);
            // In the object's units; the picture's own edges are kept exactly.
            auto piece = [&](float y0, float y1, bool ofBody) {
                if (y1 <= y0) return;
                auto lx = [&](float x, float edge, float sx) { return x == sx ? edge : (x - l.tx) / l.ax; };
                auto ly = [&](float y, float edge, float sy) { return y == sy ? edge : (y - l.ty) / l.dy; };
                LayerPiece p{lx(x0, l.local.min.x, l.sx0), ly(y1, l.local.min.y, l.bottom), lx(x1, l.local.max.x, l.sx1),
                             ly(y0, l.local.max.y, l.top), ofBody};
                std::vector<LayerPiece>& out = pieces[i];
                auto area = [&](const LayerPiece& q) { return (q.x1 - q.x0) * l.ax * (q.y1 - q.y0) * -l.dy; };
                const float seam = 4.0f * ((p.x1 - p.x0) * l.ax + (p.y1 - p.y0) * -l.dy);
                if (ofBody) {
                    // A piece of the body joins one of the last two only from the same first row:
                    // drawn from colours, it must not reach up into the rows above its own body.
                    // Down, the body goes on to the picture's bottom.
                    for (size_t back = 1; back <= std::min<size_t>(2, out.size()); ++back) {
                        LayerPiece& o = out[out.size() - back];
                        if (!o.body || o.x1 != p.x0 || o.y1 != p.y1) continue;
                        const LayerPiece joined{o.x0, std::min(o.y0, p.y0), p.x1, o.y1, true};
                        if (area(joined) - area(o) - area(p) > seam) continue;
                        o = joined;
                        return;
                    }
                    out.push_back(p);
                    return;
                }
                // A piece continuing one of the last two to its right joins it when the rows the
                // joined piece adds (inside the picture, so painted over or see-through) cost less
                // than the seam of one more quad: the blocks along a quad's diagonal are shaded
                // by both its triangles.
                for (size_t back = 1; back <= std::min<size_t>(2, out.size()); ++back) {
                    LayerPiece& o = out[out.size() - back];
                    if (o.body || o.x1 != p.x0 || o.y1 < p.y0 || p.y1 < o.y0) continue;
                    const LayerPiece joined{o.x0, std::min(o.y0, p.y0), p.x1, std::max(o.y1, p.y1)};
                    if (area(joined) - area(o) - area(p) > seam) continue;
                    o = joined;
                    return;
                }
                out.push_back(p);
            };
            // Cuts inside the picture fall on rows of four, outwards (over rows covered anyway): the
            // GPU shades in blocks, and a block cut in two is shaded twice.
            auto down4 = [](float y) { return std::floor(y / 4.0f) * 4.0f; };
            auto up4 = [](float y) { return std::ceil(y / 4.0f) * 4.0f; };
            if (top > l.top) top = std::max(l.top, down4(top));
            // From the first row at or below the centre of the body's first texel row, the
            // filter samples only the body: drawn from its colours. Opaque only, so where a
            // sampled piece of a neighbouring strip reaches over it, the body drawn after it
            // shows alone, as the picture would.
            const bool banded = bandedRows && l.cov && body < l.ph && body >= solid && l.opaque && !l.cov->bodyKnots.empty();
            const float split = banded ? std::max(l.top, up4(rowY(l, float(body)))) : H;
            auto cut = [&](float y0, float y1) {
                if (split <= y0) return piece(y0, y1, true);
                if (split >= y1) return piece(y0, y1, false);
                piece(y0, split, false);
                piece(split, y1, true);
            };
            if (cb > ct && up4(ct) < down4(cb)) {
                cut(top, std::min(bottom, up4(ct)));
                cut(std::max(top, down4(cb)), bottom);
            } else {
                cut(top, bottom);
            }
            // The rows this layer itself covers, for the layers behind it.
            if (!l.cov || !l.opaque || l.sx0 > a || l.sx1 < b || solid >= l.ph - 1) continue;
            const float ot = std::max(0.0f, std::ceil(std::max(l.top, rowY(l, float(solid + 1))))),
                        ob = std::min(H, std::floor(l.bottom));
            if (ob <= ot) continue;
            if (cb <= ct) ct = ot, cb = ob;
            else if (ot <= cb && ob >= ct) ct = std::min(ct, ot), cb = std::max(cb, ob);
            else if (ob - ot > cb - ct) ct = ot, cb = ob;
        }
    }
    for (size_t i = 0; i < ls.size(); ++i) layerPieces_[ls[i].s] = std::move(pieces[i]);
}

// A backdrop layer's pieces, each with the texture coordinates the whole picture gives it there.
void SdlRenderer::drawLayer(const Sprite& s, const Affine& toScreen, const std::vector<LayerPiece>& pieces) {
    if (pieces.empty()) return;
    UvRect uv;
    SDL_Texture* tex = region(s.picture, uv);
    if (!tex) return;
    const Affine m = toScreen * s.GetObject().WorldMatrix();
    const bool tiled = s.drawMode == DrawMode::Tiled || s.uvOffset != Vec2{} || s.uvScale != Vec2{1, 1};
    const UiRect r = layerRect(s, tiled);
    const float x0 = r.min.x, y0 = r.min.y, x1 = r.max.x, y1 = r.max.y;
    const PictureCoverage* cov = bandedRows ? atlas().Coverage(s.picture) : nullptr;
    if (cov && !cov->rows.empty()) {
        // Rows of one colour each (a sky, a flat colour): the same picture from colours at the
        // corners of bands, with no texels to sample. Across, such a picture looks the same
        // wherever it is cut or scrolled.
        use(nullptr, SDL_BLENDMODE_BLEND);
        bands(m, pieces, y0, y1, cov->rows, cov->rowKnots, s.color);
        return;
    }
    use(tex, SDL_BLENDMODE_BLEND);
    const float du = uv.u1 - uv.u0, dv = uv.v1 - uv.v0;
    const float su = std::max(s.uvScale.x, 1e-3f);
    bool anyBody = false;
    for (const LayerPiece& p : pieces) {
        if (p.body) {
            anyBody = true;
            continue;
        }
        // v runs downwards in the texture while y runs up.
        float va = uv.v0 + dv * (p.y1 == y1 ? 0.0f : (y1 - p.y1) / (y1 - y0));
        float vb = uv.v0 + dv * (p.y0 == y0 ? 1.0f : (y1 - p.y0) / (y1 - y0));
        if (!tiled) {
            if (p.y1 == y1) va = uv.v0;
            if (p.y0 == y0) vb = uv.v1;
            const float ua = p.x0 == x0 ? uv.u0 : uv.u0 + du * (p.x0 - x0) / (x1 - x0);
            const float ub = p.x1 == x1 ? uv.u1 : uv.u0 + du * (p.x1 - x0) / (x1 - x0);
            rectQuad(m, p.x0, p.y0, p.x1, p.y1, {ua, va, ub, vb}, s.color);
            continue;
        }
        // The repeats as a whole tiled picture cuts them, then cut again to the piece.
        const float off = s.uvOffset.x, end = off + su;
        int cuts = 0;
        for (float a = off; a < end - 1e-5f && cuts < 64; ++cuts) {
            const float b = std::min(end, std::floor(a) + 1.0f);
            const float fa = a - std::floor(a), fb = b - std::floor(a);
            const float xa = x0 + (x1 - x0) * (a - off) / su, xb = x0 + (x1 - x0) * (b - off) / su;
            a = b;
            if (xb <= p.x0 || xa >= p.x1) continue;
            const float qa = std::max(xa, p.x0), qb = std::min(xb, p.x1);
            const float ga = qa == xa ? fa : fa + (fb - fa) * (qa - xa) / (xb - xa);
            const float gb = qb == xb ? fb : fa + (fb - fa) * (qb - xa) / (xb - xa);
            rectQuad(m, qa, p.y0, qb, p.y1, {uv.u0 + du * ga, va, uv.u0 + du * gb, vb}, s.color);
        }
    }
    // The body's pieces after the sampled ones (they never overlap but where a body drawn last
    // is what the picture shows there anyway), in one batch of their own.
    if (!anyBody || !cov) return;
    use(nullptr, SDL_BLENDMODE_BLEND);
    std::vector<LayerPiece> body;
    for (const LayerPiece& p : pieces)
        if (p.body) body.push_back(p);
    bands(m, body, y0, y1, cov->bodyRows, cov->bodyKnots, s.color);
}

// SDL's drivers that draw nowhere. When no display is reachable SDL falls back to them on its own,
// and the game would then run invisibly; they count only when asked for by name.
bool draws_nowhere(const std::string& driver) {
    return SDL_strcasecmp(driver.c_str(), "offscreen") == 0 || SDL_strcasecmp(driver.c_str(), "dummy") == 0;
}

bool asked_for_by_name(const std::string& driver) {
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the hint, else $SDL_VIDEODRIVER
    if (!wanted) return false;
    std::string list(wanted);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver.c_str()) == 0) return true;
        start = end + 1;
    }
    return false;
}

// While SDL looks for a display, the libraries it tries print their own complaints on stderr
// ("XDG_RUNTIME_DIR is invalid..."). They go to the debug log instead, so that a machine without a
// display gets the game's one line and nothing else.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? ::dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~QuietStderr() {
        if (saved_ < 0) {
            if (file_) std::fclose(file_);
            return;
        }
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::rewind(file_);
        char line[512];
        while (std::fgets(line, sizeof line, file_)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (!text.empty()) log_debug("video: " + text);
        }
        std::fclose(file_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace

bool open_display(std::string& error) {
    int init = 0;
    {
        QuietStderr quiet;
        init = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (init != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    const std::string driver = current ? current : "";
    if (draws_nowhere(driver) && !asked_for_by_name(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display: SDL found only its \"" + driver + "\" video driver, which shows nothing";
        return false;
    }
    return true;
}

std::unique_ptr<Renderer> make_sdl_renderer(const WindowConfig& config, std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!open_display(error)) return nullptr;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (config.resizable ? SDL_WINDOW_RESIZABLE : 0);
    int width = config.width, height = config.height;
#ifdef __EMSCRIPTEN__
    // The canvas fills the page, in device pixels (sharp on a phone's dense screen).
    page_size(width, height);
#endif
    SDL_Window* w = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, flags);
    if (!w) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, rflags);
    if (!r) {
        log_warning(std::string("renderer: no accelerated renderer, drawing in software: ") + SDL_GetError());
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return std::make_unique<SdlRenderer>(w, r);
}

}  // namespace nk
