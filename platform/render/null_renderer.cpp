/*
 * Provides a renderer that draws nothing and reports a fixed size, plus two helpers that need no
 * graphics: fitting one screen into another and finding an unused file name.
 */
#include <algorithm>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

namespace nk {
namespace {

class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(Vec2 size) : size_(size) {}
    bool PumpEvents(Input& in) override {
        in.screenSize = size_;
        return true;
    }
    void Draw(World&) override {}
    void Present() override {}
    [[nodiscard]] Vec2 DrawableSize() const override { return size_; }
    bool SavePNG(const std::filesystem::path& file) override {
        log_warning("no picture to save in a headless run: " + file.string());
        return false;
    }
    bool SaveJPG(const std::filesystem::path& file) override { return SavePNG(file); }
    [[nodiscard]] bool Headless() const override { return true; }

private:
    Vec2 size_;
};

}  // namespace

std::unique_ptr<Renderer> make_null_renderer(Vec2 size) { return std::make_unique<NullRenderer>(size); }

Letterbox Letterbox::Fit(Vec2 screen, Vec2 window) noexcept {
    // Sizes below one pixel give scale 1 and no offset, so ToScreen has no zero scale to divide
    // by.
    if (screen.x < 1 || screen.y < 1 || window.x < 1 || window.y < 1) return {};
    Letterbox b;
    // The tighter axis decides: 1280x720 in 1000x1000 gives 0.78125, a 562.5 high picture and
    // 218.75 above it.
    b.scale = std::min(window.x / screen.x, window.y / screen.y);
    b.offset = {(window.x - screen.x * b.scale) * 0.5f, (window.y - screen.y * b.scale) * 0.5f};
    return b;
}

std::filesystem::path next_numbered_file(const std::filesystem::path& dir, const std::string& stem,
                                         const std::string& ext) {
    for (int n = 1;; ++n) {
        auto p = dir / (stem + std::to_string(n) + ext);
        std::error_code ec;
        // A failed check also reads as "not there" and ends the search. Nothing is created, so the
        // name stays free until the caller writes it.
        if (!std::filesystem::exists(p, ec)) return p;
    }
}

}  // namespace nk
