#pragma once
// Fonts (DejaVu through SDL2_ttf) and line layout of marked-up texts. Measuring works without a
// window, so the widget toolkit lays labels out the same in headless runs.
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/markup.h"

namespace nk {

// Text sizes by role, in pixels of the 1920x1080 interface.
enum class TextRole { Title, Heading, Body, Caption, Button, Number, Floating };
[[nodiscard]] float TextSize(TextRole role) noexcept;

struct LaidRun {
    std::string text;
    Color color;
    float x = 0;      // from the line's left edge
    float width = 0;
};
struct LaidLine {
    std::vector<LaidRun> runs;
    float width = 0;
};
struct TextLayout {
    std::vector<LaidLine> lines;
    float width = 0;       // widest line
    float lineHeight = 0;  // distance between baselines
    [[nodiscard]] float Height() const { return lineHeight * static_cast<float>(lines.size()); }
};

// Width of a plain (markup-free) text at a pixel size.
[[nodiscard]] float MeasureText(std::string_view plain, int px, bool bold);
[[nodiscard]] float LineHeight(int px, bool bold);
// Breaks at spaces and newlines to fit maxWidth (0: no wrapping); a word longer than a line is
// broken between code points. Runs keep their markup colours.
[[nodiscard]] TextLayout LayoutText(std::string_view markup, Color base, int px, bool bold, float maxWidth = 0);

// The font at a size, for the back end that draws (a TTF_Font*; nullptr when fonts are missing).
// outline > 0 gives the font's outline version of that thickness in pixels.
[[nodiscard]] void* FontHandle(int px, bool bold, int outline = 0);

}  // namespace nk
