#pragma once
// The game's colours and the house style every painter follows: flat fills, one dark ink
// outline of a fixed weight relative to the picture, a soft highlight on the upper left.
#include "platform/core/math.h"
#include "platform/render/atlas.h"

namespace nockout::palette {

using nk::Color;

// Ink and light.
inline constexpr Color kInk = Color::Bytes(28, 22, 36);          // every outline
inline constexpr Color kInkSoft = Color::Bytes(28, 22, 36, 150);
inline constexpr Color kHighlight = Color::Bytes(255, 255, 255, 90);
inline constexpr Color kShade = Color::Bytes(0, 0, 0, 60);
inline constexpr Color kWhite = Color::Bytes(255, 255, 255);
inline constexpr Color kSkin = Color::Bytes(246, 240, 230);      // the stick figures' faces

// Teams.
inline constexpr Color kBlue = Color::Bytes(52, 112, 228);
inline constexpr Color kBlueDark = Color::Bytes(26, 56, 140);
inline constexpr Color kRed = Color::Bytes(222, 58, 48);
inline constexpr Color kRedDark = Color::Bytes(126, 24, 22);

// Interface.
inline constexpr Color kGold = Color::Bytes(255, 196, 40);
inline constexpr Color kGoldDark = Color::Bytes(176, 108, 8);
inline constexpr Color kDiamond = Color::Bytes(90, 210, 255);
inline constexpr Color kDiamondDark = Color::Bytes(30, 110, 200);
inline constexpr Color kGreen = Color::Bytes(96, 200, 64);
inline constexpr Color kGreenDark = Color::Bytes(40, 120, 30);
inline constexpr Color kYellow = Color::Bytes(255, 210, 60);
inline constexpr Color kYellowDark = Color::Bytes(190, 130, 10);
inline constexpr Color kGray = Color::Bytes(150, 150, 160);
inline constexpr Color kGrayDark = Color::Bytes(84, 84, 96);
inline constexpr Color kPanel = Color::Bytes(52, 44, 78);
inline constexpr Color kPanelLight = Color::Bytes(86, 74, 124);
inline constexpr Color kPanelEdge = Color::Bytes(232, 200, 120);
inline constexpr Color kPurple = Color::Bytes(170, 84, 230);
inline constexpr Color kPurpleDark = Color::Bytes(88, 36, 140);
inline constexpr Color kMana = Color::Bytes(70, 140, 255);
inline constexpr Color kHealth = Color::Bytes(80, 220, 90);
inline constexpr Color kFire = Color::Bytes(255, 127, 39);
inline constexpr Color kPoison = Color::Bytes(120, 220, 60);
inline constexpr Color kIce = Color::Bytes(170, 230, 255);
inline constexpr Color kBlood = Color::Bytes(176, 12, 24);

// Rank colours, ranks 1 to 5: gray, green, blue, purple, yellow.
[[nodiscard]] Color RankColor(int rank);
[[nodiscard]] Color RankColorDark(int rank);

// Outline weight for a picture of this size: the same look at every size.
[[nodiscard]] float Outline(const nk::Canvas& c);

[[nodiscard]] Color Mix(Color a, Color b, float t);
[[nodiscard]] Color Darker(Color c, float by = 0.35f);
[[nodiscard]] Color Lighter(Color c, float by = 0.35f);
[[nodiscard]] Color WithAlpha(Color c, float a);
// A colour from a hue (0..360), saturation and value, for looks derived from an id.
[[nodiscard]] Color Hsv(float hue, float sat, float val);

// House style: fill a path and outline it in ink, then lay the highlight on its upper part.
void InkFill(nk::Canvas& c, Color fill, float outline);

}  // namespace nockout::palette
