#include "menus/art/game_art.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "combat/art/combat_art.h"
#include "combat/art/palette.h"
#include "match/art/backdrop_art.h"
#include "menus/art/ui_art.h"

namespace nockout {

namespace {

// Raise when a painter changes what it paints: painted pages kept from an older version are
// then painted again (a new build of the program repaints them anyway).
constexpr int kPaintingVersion = 1;

// The painting code's version and every colour of the palette, as the atlas keys its cache.
std::string PaintingKey() {
    namespace pal = palette;
    std::string key = "nockout-art " + std::to_string(kPaintingVersion);
    const nk::Color colours[] = {pal::kInk,       pal::kInkSoft,    pal::kHighlight, pal::kShade,       pal::kWhite,
                                 pal::kSkin,      pal::kBlue,       pal::kBlueDark,  pal::kRed,         pal::kRedDark,
                                 pal::kGold,      pal::kGoldDark,   pal::kDiamond,   pal::kDiamondDark, pal::kGreen,
                                 pal::kGreenDark, pal::kYellow,     pal::kYellowDark, pal::kGray,       pal::kGrayDark,
                                 pal::kPanel,     pal::kPanelLight, pal::kPanelEdge, pal::kPurple,      pal::kPurpleDark,
                                 pal::kMana,      pal::kHealth,     pal::kFire,      pal::kPoison,      pal::kIce,
                                 pal::kBlood,     pal::RankColor(1), pal::RankColor(2), pal::RankColor(3), pal::RankColor(4),
                                 pal::RankColor(5), pal::RankColorDark(1), pal::RankColorDark(2), pal::RankColorDark(3),
                                 pal::RankColorDark(4), pal::RankColorDark(5)};
    for (const nk::Color& c : colours) {
        char b[48];
        std::snprintf(b, sizeof b, " %.4f,%.4f,%.4f,%.4f", c.r, c.g, c.b, c.a);
        key += b;
    }
    return key;
}

}  // namespace

void RegisterGameArt(const ItemCatalogue* items, int worldCount) {
    nk::atlas().paintingVersion = PaintingKey();
    if (items) RegisterCombatArt(*items);
    else RegisterCombatArt();
    RegisterBackdropArt(std::max(1, worldCount));
    RegisterMenuArt();
}

}  // namespace nockout
