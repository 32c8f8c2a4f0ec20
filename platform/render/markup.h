#pragma once
// The colour markup of labels: "[RRGGBBAA]" (or "[RRGGBB]") starts a colour, "[-]" returns to the
// one before it. Anything else in brackets is plain text. Texts are UTF-8 and pass through whole.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace nk {

struct TextRun {
    std::string text;
    Color color;
};

// Splits a marked-up text into runs of one colour each. A markup colour replaces the base
// colour's red, green and blue; alphas multiply, so fading a label fades its coloured words too.
// Empty runs are left out; neighbouring runs of the same colour are joined.
[[nodiscard]] std::vector<TextRun> ParseMarkup(std::string_view text, Color base);
// The text a player reads: the markup removed.
[[nodiscard]] std::string StripMarkup(std::string_view text);
// The edge a word of colour `fill` is drawn with when its label asks for `edge`: the asked one,
// unless the two are too alike to tell apart (a black or dark brown amount on a label with a
// black outline), in which case the word takes a pale edge (or a dark one for a pale word) of the
// same opacity, so it stays readable on any panel.
[[nodiscard]] Color ReadableEdge(Color fill, Color edge);
// How far apart two colours are in lightness, from 1 (the same) to 21 (black against white).
[[nodiscard]] float LightnessContrast(Color a, Color b);
// Number of code points in a UTF-8 text (a broken byte counts as one).
[[nodiscard]] size_t Utf8Length(std::string_view text);
// Byte length of the UTF-8 sequence that starts with byte c (1 for a broken byte).
[[nodiscard]] int Utf8SequenceLength(unsigned char c);

}  // namespace nk
