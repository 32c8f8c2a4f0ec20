/*
 * Turns ranks and hues into colours and holds the small blending and outlining helpers the
 * painters share, none of which keep state between calls.
 */
#include "combat/art/palette.h"

#include <algorithm>
#include <cmath>

namespace nockout::palette {

Color RankColor(int rank) {
    switch (rank) {
        case 2: return kGreen;
        case 3: return kDiamondDark;
        case 4: return kPurple;
        case 5: return kYellow;
        default: return kGray;
    }
}

// Rank 3 needs its own value because RankColor already uses the dark diamond blue as its bright
// shade.
Color RankColorDark(int rank) {
    switch (rank) {
        case 2: return kGreenDark;
        case 3: return Color::Bytes(18, 60, 130);
        case 4: return kPurpleDark;
        case 5: return kYellowDark;
        default: return kGrayDark;
    }
}

// Scales with the shorter side, with a floor of 2: a 256 by 256 picture gets 11.52, one of 40 gets
// 2, not 1.8.
float Outline(const nk::Canvas& c) { return std::max(2.0f, std::min(c.Width(), c.Height()) * 0.045f); }

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
Color Darker(Color c, float by) { return {c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a}; }
Color Lighter(Color c, float by) { return {c.r + (1 - c.r) * by, c.g + (1 - c.g) * by, c.b + (1 - c.b) * by, c.a}; }
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

Color Hsv(float h, float s, float v) {
    // The double fmod wraps negative hues too: -30 becomes 330, then 5.5, so sector 5 with f 0.5.
    h = std::fmod(std::fmod(h, 360.0f) + 360.0f, 360.0f) / 60.0f;
    int i = static_cast<int>(h);
    float f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}

void InkFill(nk::Canvas& c, Color fill, float outline) {
    c.SetColor(fill);
    c.Fill(true);
    c.SetColor(kInk);
    c.Stroke(outline);
}

}  // namespace nockout::palette
