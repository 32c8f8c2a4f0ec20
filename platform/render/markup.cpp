#include "platform/render/markup.h"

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
    for (size_t digits : {8u, 6u}) {
        if (i + digits + 2 > s.size() || s[i + digits + 1] != ']') continue;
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
    for (size_t i = 0; i < text.size(); i += Utf8SequenceLength(static_cast<unsigned char>(text[i]))) ++n;
    return n;
}

std::vector<TextRun> ParseMarkup(std::string_view s, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    std::string cur;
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
                if (stack.size() > 1) stack.pop_back();
                i += 3;
                continue;
            }
            Color c;
            if (size_t n = readColour(s, i, c)) {
                flush();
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

}  // namespace nk
