/*
 * Splits marked-up label text into coloured runs and picks outline colours that stand apart from
 * their fill. ParseMarkup walks the bytes once, asks readColour about a bracket that is not "[-]",
 * and keeps a stack whose top colours the text being gathered. StripMarkup reuses that parse, so
 * both agree on what counts as a tag. No function here keeps state between calls.
 */
#include "platform/render/markup.h"

#include <algorithm>
#include <cmath>

namespace nk {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads "[RRGGBB]" or "[RRGGBBAA]" at s[i]; returns the bytes consumed (0 when it is not one).
size_t readColour(std::string_view s, size_t i, Color& out) {
    // The closing bracket must follow the digits directly, so at most one of the two lengths can
    // match.
    for (size_t digits : {8u, 6u}) {
        if (i + digits + 2 > s.size() || s[i + digits + 1] != ']') continue;
        // The last pair starts at 15, 15, so a six-digit tag gets alpha 15 * 16 + 15 = 255.
        int v[8] = {0, 0, 0, 0, 0, 0, 15, 15};
        bool ok = true;
        for (size_t k = 0; k < digits && ok; ++k) ok = (v[k] = hexValue(s[i + 1 + k])) >= 0;
        if (!ok) continue;
        out = Color::Bytes(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], v[6] * 16 + v[7]);
        return digits + 2;
    }
    return 0;
}

}  // namespace

int Utf8SequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    // A sequence cut short by the end of the text still counts as one: the step overshoots and the
    // loop ends.
    for (size_t i = 0; i < text.size(); i += Utf8SequenceLength(static_cast<unsigned char>(text[i]))) ++n;
    return n;
}

std::vector<TextRun> ParseMarkup(std::string_view s, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    std::string cur;
    // Must run before the stack changes, because the gathered text belongs to the colour on top at
    // that moment.
    auto flush = [&] {
        if (cur.empty()) return;
        if (!runs.empty() && runs.back().color == stack.back()) runs.back().text += cur;
        else runs.push_back({cur, stack.back()});
        cur.clear();
    };
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '[') {
            if (s.substr(i, 3) == "[-]") {
                flush();
                // The base colour stays at the bottom, so a surplus "[-]" vanishes from the text
                // without effect.
                if (stack.size() > 1) stack.pop_back();
                i += 3;
                continue;
            }
            Color c;
            if (size_t n = readColour(s, i, c)) {
                flush();
                // Alpha multiplies with the base's, not with the enclosing tag's: 0.5 on a base of
                // 0.5 gives 0.25 at any depth.
                stack.push_back({c.r, c.g, c.b, c.a * base.a});
                i += n;
                continue;
            }
        }
        cur += s[i++];
    }
    flush();
    return runs;
}

std::string StripMarkup(std::string_view text) {
    std::string out;
    for (auto& r : ParseMarkup(text, kWhite)) out += r.text;
    return out;
}


namespace {
// Relative lightness of a colour as the eye weighs its channels (sRGB decoded to linear light).
float Lightness(Color c) {
    auto lin = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
}  // namespace

float LightnessContrast(Color a, Color b) {
    float la = Lightness(a), lb = Lightness(b);
    // The 0.05 keeps black from dividing by zero; white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color ReadableEdge(Color fill, Color edge) {
    // Below this the word and its edge melt into one blot.
    constexpr float kApart = 3.0f;
    if (LightnessContrast(fill, edge) >= kApart) return edge;
    const Color pale{0.96f, 0.94f, 0.98f, edge.a}, dark{0.05f, 0.04f, 0.08f, edge.a};
    return LightnessContrast(fill, pale) >= LightnessContrast(fill, dark) ? pale : dark;
}

}  // namespace nk
