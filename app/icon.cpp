/*
 * Paints two of the game's registered pictures over a gradient tile and writes the result as a
 * PNG.
 */
#include "app/icon.h"

#include "combat/art/combat_art.h"
#include "combat/art/palette.h"
#include "platform/render/atlas.h"

namespace nockout {

namespace pal = palette;

bool ExportIcon(const std::filesystem::path& file, std::string& error) {
    RegisterCombatArt();
    const nk::Atlas& atlas = nk::atlas();
    // Checked before any painting, so a missing picture ends the export with its name in `error`.
    for (const char* name : {"char0", "stick_platform"}) {
        if (!atlas.Registered(name)) {
            error = std::string("the picture \"") + name + "\" is not painted by this build";
            return false;
        }
    }
    const float s = static_cast<float>(kIconSize);
    return nk::PaintToPng(kIconSize, kIconSize, [&](nk::Canvas& c) {
        // A tile of evening sky with the blue archer on his platform.
        c.NewPath();
        // The inset leaves room for the outline: half of its 6 falls outside the path, so 1 of the
        // 4 stays clear.
        c.RoundedRect(4, 4, s - 8, s - 8, s * 0.18f);
        c.SetLinearGradient(0, 0, 0, s, {{0.0f, pal::kBlueDark}, {0.75f, pal::kBlue}, {1.0f, pal::kDiamond}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(6);
        const float figureW = s * 0.62f, figureH = figureW * 186.0f / 160.0f;
        c.Save();
        c.Translate(s * 0.15f, s * 0.70f);
        atlas.PaintInto("stick_platform", c, s * 0.70f, s * 0.70f * 168.0f / 480.0f);
        c.Restore();
        c.Save();
        // Placed by its bottom edge, at 0.79 of the tile (about 202 of 256). The platform's top is
        // at 0.70 (about 179), so the two overlap and the figure must be painted second.
        c.Translate((s - figureW) * 0.5f, s * 0.79f - figureH);
        atlas.PaintInto("char0", c, figureW, figureH);
        c.Restore();
    }, file, error);
}

}  // namespace nockout
