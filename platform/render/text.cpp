/*
 * Opens DejaVu fonts through SDL_ttf, measures text with them and breaks marked-up text into lines
 * of coloured runs. LayoutText parses the markup, cuts it into words, spaces and newlines, then
 * fills lines greedily, asking MeasureText whether the next word still fits. Measuring goes
 * through font(), which opens each size and style on first use and keeps it in a cache owned by
 * the calling thread. Without a usable font, sizes are estimated from the pixel size, so layout
 * still yields lines. Drawing is left to callers, who get the font from FontHandle.
 */
#include "platform/render/text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/core/log.h"

namespace nk {
namespace {

const char* const kRegular[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/TTF/DejaVuSans.ttf"};
const char* const kBold[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"};

// A font is used by one thread only (FreeType's rule for a face), so each thread that lays out
// text (the game's; a simulated duel's on its worker) opens its own. Opening, closing and the
// library's start and end are one thread at a time, as they share FreeType's library.
std::mutex& library_lock() {
    static std::mutex m;
    return m;
}

struct FontCache {
    // Keyed by clamped pixel size, bold and outline. A null value records that opening failed, so
    // the files aren't tried again on every call.
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts;
    // True once this thread's TTF_Init succeeded, so that the destructor calls TTF_Quit only to
    // match it.
    bool ready = false;
    bool warned = false;
    // Runs when the thread ends. Fonts must be closed before TTF_Quit, which may shut the library
    // down.
    ~FontCache() {
        std::lock_guard lock(library_lock());
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (ready) TTF_Quit();
    }
};
FontCache& cache() {
    thread_local FontCache c;
    return c;
}

TTF_Font* font(int px, bool bold, int outline) {
    FontCache& c = cache();
    // Clamped before the key is built, so 600 and 512 share one entry.
    px = std::clamp(px, 4, 512);
    auto key = std::make_tuple(px, bold, outline);
    // No lock is needed here, as the map belongs to this thread.
    if (c.ready)
        if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second;
    std::lock_guard lock(library_lock());
    if (!c.ready) {
        if (TTF_Init() != 0) {
            if (!c.warned) log_warning(std::string("text: SDL_ttf unavailable: ") + TTF_GetError());
            c.warned = true;
            // This failure isn't cached, so the next call tries to start the library again.
            return nullptr;
        }
        c.ready = true;
    }
    if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second;
    TTF_Font* f = nullptr;
    for (const char* path : bold ? kBold : kRegular)
        if ((f = TTF_OpenFont(path, px))) break;
    if (!f && !c.warned) {
        log_warning("text: DejaVu fonts not found; texts are measured roughly and not drawn");
        c.warned = true;
    }
    if (f) {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        // The outline is a setting of the font object itself, which is why it is part of the key.
        if (outline > 0) TTF_SetFontOutline(f, outline);
    }
    c.fonts[key] = f;
    return f;
}

// Splits text into code points' byte offsets; used to break over-long words.
std::vector<size_t> codepointStarts(std::string_view s) {
    std::vector<size_t> out;
    // Utf8SequenceLength must return at least 1 for any byte, or this loop never ends.
    for (size_t i = 0; i < s.size(); i += Utf8SequenceLength(static_cast<unsigned char>(s[i]))) out.push_back(i);
    return out;
}

struct Piece {
    std::string text;
    Color color;
};

}  // namespace

float TextSize(TextRole role) noexcept {
    switch (role) {
        case TextRole::Title: return 72;
        case TextRole::Heading: return 52;
        case TextRole::Body: return 36;
        case TextRole::Caption: return 28;
        case TextRole::Button: return 42;
        case TextRole::Number: return 40;
        case TextRole::Floating: return 48;
    }
    return 36;
}

// The cache keeps ownership: callers must not close the font, nor use it on another thread or
// after this one ends. Null when no font could be opened.
void* FontHandle(int px, bool bold, int outline) { return font(px, bold, outline); }

float MeasureText(std::string_view plain, int px, bool bold) {
    if (plain.empty()) return 0;
    TTF_Font* f = font(px, bold, 0);
    // SDL_ttf needs a terminated string, which a string_view doesn't promise.
    std::string s(plain);
    int w = 0, h = 0;
    if (f && TTF_SizeUTF8(f, s.c_str(), &w, &h) == 0) return static_cast<float>(w);
    // Rough average glyph width: 10 code points at 20 px give 112, or 124 in bold.
    return static_cast<float>(Utf8Length(plain)) * px * (bold ? 0.62f : 0.56f);
}

float LineHeight(int px, bool bold) {
    TTF_Font* f = font(px, bold, 0);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : std::round(px * 1.17f);
}

// A maxWidth of zero or less turns wrapping off, leaving only newlines to break lines. The result
// has at least one line, even for empty text.
TextLayout LayoutText(std::string_view markup, Color base, int px, bool bold, float maxWidth) {
    TextLayout out;
    out.lineHeight = LineHeight(px, bold);
    std::vector<TextRun> runs = ParseMarkup(markup, base);

    // Words carry their colour pieces; a line is built from words and the spaces between them.
    LaidLine line;
    auto finishLine = [&] {
        // Merge neighbouring pieces of one colour, then measure.
        float x = 0;
        for (auto& r : line.runs) {
            r.x = x;
            r.width = MeasureText(r.text, px, bold);
            x += r.width;
        }
        line.width = x;
        out.width = std::max(out.width, line.width);
        out.lines.push_back(std::move(line));
        line = {};
    };
    auto append = [&](const std::string& text, Color c) {
        if (text.empty()) return;
        // Joining text of the same colour keeps a line to one run per colour change.
        if (!line.runs.empty() && line.runs.back().color == c) line.runs.back().text += text;
        else line.runs.push_back({text, c, 0, 0});
    };
    auto lineText = [&] {
        std::string s;
        for (auto& r : line.runs) s += r.text;
        return s;
    };

    // Tokenise into words (with colours), spaces and newlines.
    struct Token {
        enum Kind { Word, Space, Newline } kind;
        std::vector<Piece> pieces;
    };
    // A red "ab" followed by a blue "c d" becomes the word {ab, c}, a space and the word {d}, so
    // no line break falls at the colour change.
    std::vector<Token> tokens;
    for (const TextRun& r : runs) {
        for (size_t i = 0; i < r.text.size();) {
            char ch = r.text[i];
            if (ch == '\n') {
                tokens.push_back({Token::Newline, {}});
                ++i;
            } else if (ch == ' ') {
                tokens.push_back({Token::Space, {{" ", r.color}}});
                ++i;
            } else {
                size_t j = i;
                while (j < r.text.size() && r.text[j] != ' ' && r.text[j] != '\n') ++j;
                Piece p{r.text.substr(i, j - i), r.color};
                // A word continuing across a colour change stays one word.
                if (!tokens.empty() && tokens.back().kind == Token::Word && i == 0) tokens.back().pieces.push_back(p);
                else tokens.push_back({Token::Word, {p}});
                i = j;
            }
        }
    }

    // Spaces wait here until a word follows on the same line, so none end up at a line's end.
    std::vector<Piece> pendingSpace;
    for (const Token& t : tokens) {
        if (t.kind == Token::Newline) {
            pendingSpace.clear();
            finishLine();
            continue;
        }
        if (t.kind == Token::Space) {
            // Spaces at the start of a line are dropped.
            if (!line.runs.empty()) pendingSpace.push_back(t.pieces[0]);
            continue;
        }
        std::string word;
        for (auto& p : t.pieces) word += p.text;
        // The whole line is measured afresh with the word added. With maxWidth 100, a line of 70,
        // a space of 10 and a word of 30 make 110, so the word moves down; exactly 100 would fit.
        if (maxWidth > 0 && !line.runs.empty()) {
            std::string trial = lineText();
            for (auto& p : pendingSpace) trial += p.text;
            trial += word;
            if (MeasureText(trial, px, bold) > maxWidth) {
                pendingSpace.clear();
                finishLine();
            }
        }
        for (auto& p : pendingSpace) append(p.text, p.color);
        pendingSpace.clear();
        // The line is empty here if the word came first or the check above has just closed the
        // line.
        if (maxWidth > 0 && line.runs.empty() && MeasureText(word, px, bold) > maxWidth) {
            // Too long for any line: break between code points.
            for (const Piece& p : t.pieces) {
                auto starts = codepointStarts(p.text);
                for (size_t k = 0; k < starts.size(); ++k) {
                    size_t end = k + 1 < starts.size() ? starts[k + 1] : p.text.size();
                    std::string cp = p.text.substr(starts[k], end - starts[k]);
                    // An empty line takes its code point even if that alone is too wide; otherwise
                    // blank lines would be emitted. The last part stays open, so following words
                    // can join it.
                    if (!line.runs.empty() && MeasureText(lineText() + cp, px, bold) > maxWidth) finishLine();
                    append(cp, p.color);
                }
            }
            continue;
        }
        for (auto& p : t.pieces) append(p.text, p.color);
    }
    // Closes the last open line, gives empty text its single line, and turns a final newline into
    // a blank line: "a\n" makes two.
    if (!line.runs.empty() || out.lines.empty() || (!tokens.empty() && tokens.back().kind == Token::Newline)) finishLine();
    return out;
}

}  // namespace nk
