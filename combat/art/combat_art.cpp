/*
 * Paints the fight's pictures in code and registers them by name in the shared atlas: outfits,
 * bows, arrows, jewels, stick figure pieces, platform, bars and drag markers. RegisterCombatArt
 * collects id and rank pairs, withDefaults fills up ids 0 to 19, and registerAll hands them to the
 * register functions, which give the atlas a name, a size and a paint callback. Looks come from
 * fixed tables for the first 20 ids and from a hash of the id beyond them, so a given id keeps its
 * look. The callbacks hold copies of their look, since the locals they come from are gone once
 * registration returns. OutfitBodyPictures rebuilds some of these names, so both places must spell
 * them alike.
 */
#include "combat/art/combat_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/art/palette.h"
#include "combat/art/particle_templates.h"
#include "data/item_catalogue.h"
#include "platform/render/atlas.h"

namespace nockout {

namespace {

using nk::Canvas;
using nk::Color;
using nk::Vec2;
namespace pal = palette;

// --- outfits ---

enum class Hat { None, Headband, Hood, StrawHat, FeatherCap, KettleHelm, Turban, FullHelm, ThornCrown, HornHelm, WideHat, LeafCrown, FlameCrest, GoldCrown, BranchHelm };
// OutfitLookOf turns hash values into these enums by number. Adding a value means raising the
// matching modulus there, and reordering values changes the generated looks.
enum class Face { None, EyeMask, ClothMask, Visor, Beak, Skull };
enum class Back { None, ShortCape, LongCloak, Scarf, Wings };

// One outfit as the painters see it. The rank matters in paintTorsoPiece, where 3 and above adds
// trim beside the team band.
struct OutfitLook {
    Color cloth;   // tunic, sleeves, hat
    Color accent;  // trims, bands, feathers
    Hat hat;
    Face face;
    Back back;
    int rank;
};

// The index is the outfit id, so the order must stay. Ranks rise by one every four entries, the
// same 1 + id / 4 that withDefaults uses.
const OutfitLook kOutfits[] = {
    {Color::Bytes(150, 100, 60), Color::Bytes(90, 170, 70), Hat::Headband, Face::None, Back::None, 1},          // Village Archer
    {Color::Bytes(70, 140, 60), Color::Bytes(150, 110, 60), Hat::Hood, Face::None, Back::None, 1},              // Forest Scout
    {Color::Bytes(230, 220, 190), Color::Bytes(200, 160, 80), Hat::StrawHat, Face::None, Back::LongCloak, 1},   // Shepherd's Cloak
    {Color::Bytes(130, 80, 45), Color::Bytes(220, 60, 50), Hat::FeatherCap, Face::None, Back::None, 1},         // Hunter's Leathers
    {Color::Bytes(40, 100, 50), Color::Bytes(200, 190, 120), Hat::Hood, Face::EyeMask, Back::ShortCape, 2},     // Ranger's Hood
    {Color::Bytes(150, 60, 40), Color::Bytes(170, 175, 185), Hat::KettleHelm, Face::None, Back::None, 2},       // Militia Guard
    {Color::Bytes(225, 190, 120), Color::Bytes(190, 80, 40), Hat::Turban, Face::ClothMask, Back::Scarf, 2},     // Desert Nomad
    {Color::Bytes(40, 120, 120), Color::Bytes(110, 150, 60), Hat::Hood, Face::ClothMask, Back::None, 2},        // Marsh Stalker
    {Color::Bytes(160, 170, 185), Color::Bytes(230, 120, 40), Hat::FullHelm, Face::Visor, Back::ShortCape, 3},  // Iron Sentinel
    {Color::Bytes(50, 90, 50), Color::Bytes(120, 70, 40), Hat::ThornCrown, Face::None, Back::LongCloak, 3},     // Thornmail Warden
    {Color::Bytes(120, 200, 230), Color::Bytes(250, 250, 255), Hat::Headband, Face::None, Back::Scarf, 3},      // Wind Dancer
    {Color::Bytes(220, 235, 250), Color::Bytes(90, 160, 230), Hat::Hood, Face::None, Back::LongCloak, 3},       // Frostbound Monk
    {Color::Bytes(120, 20, 25), Color::Bytes(230, 230, 220), Hat::HornHelm, Face::None, Back::ShortCape, 4},    // Bloodfang Raider
    {Color::Bytes(40, 35, 55), Color::Bytes(170, 80, 230), Hat::FullHelm, Face::Visor, Back::LongCloak, 4},     // Obsidian Knight
    {Color::Bytes(45, 40, 45), Color::Bytes(140, 200, 80), Hat::WideHat, Face::Beak, Back::LongCloak, 4},       // Plague Doctor
    {Color::Bytes(110, 80, 40), Color::Bytes(90, 170, 60), Hat::LeafCrown, Face::None, Back::LongCloak, 4},     // Briar King
    {Color::Bytes(230, 110, 30), Color::Bytes(255, 210, 60), Hat::FlameCrest, Face::None, Back::Wings, 5},      // Phoenix Warlord
    {Color::Bytes(50, 70, 160), Color::Bytes(255, 215, 70), Hat::GoldCrown, Face::None, Back::LongCloak, 5},    // Storm Sovereign
    {Color::Bytes(35, 45, 40), Color::Bytes(120, 255, 170), Hat::Hood, Face::Skull, Back::LongCloak, 5},        // Dread Revenant
    {Color::Bytes(100, 70, 40), Color::Bytes(120, 160, 70), Hat::BranchHelm, Face::None, Back::ShortCape, 5},   // Ironbark Titan
};

// Spreads neighbouring ids far apart. The unsigned arithmetic wraps, so negative and large ids are
// well defined too. The callers' salts, 7 for outfits, 23 for bows and 41 for jewels, keep one id
// from getting the same value in all three.
uint32_t hashId(int id, uint32_t salt) {
    uint32_t h = static_cast<uint32_t>(id) * 2654435761u ^ salt * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// For a designed outfit the table's own rank wins and the rank passed in is ignored; it counts
// only for ids outside the table, negative ones included.
OutfitLook OutfitLookOf(int id, int rank) {
    const int n = static_cast<int>(std::size(kOutfits));
    if (id >= 0 && id < n) return kOutfits[id];
    // Past the designed outfits, a look from the id: the same id always looks the same.
    uint32_t h = hashId(id, 7);
    // Different shifts of one hash pick the parts. With h = 1000 the cloth hue is 1000 % 360 =
    // 280, the accent hue 1, the hat 125 % 15 = 5 (KettleHelm), the face 7 % 6 = 1 (EyeMask) and
    // the back 0 (None).
    OutfitLook l;
    l.cloth = pal::Hsv(static_cast<float>(h % 360), 0.55f, 0.75f);
    l.accent = pal::Hsv(static_cast<float>((h >> 9) % 360), 0.7f, 0.95f);
    // The moduli 15, 6 and 5 are the sizes of the three enums, so the casts cannot leave their
    // range.
    l.hat = static_cast<Hat>((h >> 3) % 15);
    l.face = static_cast<Face>((h >> 7) % 6);
    l.back = static_cast<Back>((h >> 11) % 5);
    l.rank = std::clamp(rank, 1, 5);
    return l;
}

Color teamColor(bool blue) { return blue ? pal::kBlue : pal::kRed; }

// A thick line with the ink outline under it.
void inkLine(Canvas& c, std::initializer_list<Vec2> pts, float width, Color col, float outline) {
    // The whole line is inked before any of it is coloured, so no ink crosses the joints. A width
    // of 10 with an outline of 2 gives 14 of ink under 10 of colour, 2 showing on each side.
    for (int pass = 0; pass < 2; ++pass) {
        c.NewPath();
        bool first = true;
        for (Vec2 p : pts) {
            if (first) c.MoveTo(p.x, p.y);
            else c.LineTo(p.x, p.y);
            first = false;
        }
        c.SetColor(pass == 0 ? pal::kInk : col);
        c.Stroke(pass == 0 ? width + 2 * outline : width);
    }
}

// Things behind the figure (capes, wings), drawn before the body. Neck at (x, y), size unit u.
void paintBack(Canvas& c, const OutfitLook& l, float x, float y, float u, float o) {
    // The figure looks right and y grows downwards, so these shapes trail towards smaller x and
    // larger y. In paintFigure the hips are 1.96 u below the neck and the feet 3.99 u: the short
    // cape, 1.6 u long, ends above the hips and the cloak, 3.0 u long, above the feet.
    switch (l.back) {
        case Back::None: break;
        case Back::ShortCape:
            c.NewPath();
            c.MoveTo(x - 0.2f * u, y);
            c.QuadTo(x - 1.0f * u, y + 0.9f * u, x - 0.9f * u, y + 1.6f * u);
            c.LineTo(x + 0.1f * u, y + 1.2f * u);
            c.ClosePath();
            pal::InkFill(c, l.accent, o);
            break;
        case Back::LongCloak:
            c.NewPath();
            c.MoveTo(x - 0.2f * u, y);
            c.QuadTo(x - 1.3f * u, y + 1.6f * u, x - 1.2f * u, y + 3.0f * u);
            c.LineTo(x - 0.1f * u, y + 2.6f * u);
            c.LineTo(x + 0.2f * u, y + 0.3f * u);
            c.ClosePath();
            pal::InkFill(c, pal::Darker(l.cloth, 0.15f), o);
            break;
        case Back::Scarf:
            c.NewPath();
            c.MoveTo(x, y + 0.1f * u);
            c.QuadTo(x - 0.8f * u, y - 0.1f * u, x - 1.5f * u, y + 0.4f * u);
            c.LineTo(x - 1.3f * u, y + 0.7f * u);
            c.QuadTo(x - 0.7f * u, y + 0.3f * u, x, y + 0.45f * u);
            c.ClosePath();
            pal::InkFill(c, l.accent, o);
            break;
        case Back::Wings:
            // Three feathers, largest first so the smaller ones lie on top. The scale s runs 1,
            // 0.8, 0.6, which puts the tips at 2.0, 1.6 and 1.2 u behind the neck, each lower than
            // the one before.
            for (int k = 0; k < 3; ++k) {
                float s = 1.0f - k * 0.2f;
                c.NewPath();
                c.MoveTo(x - 0.1f * u, y + 0.4f * u);
                c.QuadTo(x - 1.2f * u * s, y - 1.3f * u * s, x - 2.0f * u * s, y - 0.6f * u * s + k * 0.3f * u);
                c.QuadTo(x - 1.2f * u * s, y + 0.2f * u, x - 0.1f * u, y + 1.0f * u);
                c.ClosePath();
                pal::InkFill(c, k == 0 ? l.cloth : k == 1 ? l.accent : pal::Lighter(l.accent, 0.5f), o);
            }
            break;
    }
}

// The head: a round face looking right, then whatever the outfit wears on it.
void paintHead(Canvas& c, const OutfitLook& l, float cx, float cy, float r, float o, Color team) {
    // Hoods and cloaks sit behind the face.
    if (l.hat == Hat::Hood) {
        // Larger than the face and shifted back and up, so once the face is painted over it a rim
        // of cloth is left. The front edge of the hood follows in the hat switch.
        c.Circle(cx - 0.08f * r, cy - 0.1f * r, r * 1.22f);
        pal::InkFill(c, l.cloth, o);
    }
    c.Circle(cx, cy, r);
    pal::InkFill(c, l.face == Face::Skull ? Color::Bytes(235, 230, 215) : pal::kSkin, o);
    // A team band under the chin keeps the two sides apart whatever the outfit.
    c.NewPath();
    // Angles are in degrees from the right, and with y downwards 90 points down: 40 to 140 is the
    // chin, while 180 to 360 in the hats below goes over the top of the head.
    c.Arc(cx, cy, r * 0.92f, 40, 140);
    c.SetColor(team);
    c.Stroke(r * 0.16f);

    // The front eye, right of the centre so the face looks right. The other eye sits behind it and
    // is slightly smaller.
    const float ex = cx + r * 0.42f, ey = cy - r * 0.08f;
    switch (l.face) {
        case Face::None:
        case Face::ClothMask:
            c.Circle(ex, ey, r * 0.12f);
            c.Circle(ex - r * 0.38f, ey, r * 0.11f);
            c.SetColor(pal::kInk);
            c.Fill();
            // The cloth mask shares the plain eyes and adds the cloth below them.
            if (l.face == Face::ClothMask) {
                c.NewPath();
                c.MoveTo(cx - r * 0.2f, cy + r * 0.2f);
                c.QuadTo(cx + r * 0.6f, cy + r * 0.1f, cx + r * 0.98f, cy + r * 0.25f);
                c.QuadTo(cx + r * 0.7f, cy + r * 0.9f, cx - r * 0.1f, cy + r * 0.85f);
                c.ClosePath();
                pal::InkFill(c, l.accent, o * 0.8f);
            }
            break;
        case Face::EyeMask:
            // The mask is ink, so the eyes on it are white instead of ink.
            c.RoundedRect(cx - r * 0.25f, ey - r * 0.22f, r * 1.2f, r * 0.42f, r * 0.2f);
            pal::InkFill(c, pal::kInk, o * 0.5f);
            c.Circle(ex, ey, r * 0.1f);
            c.Circle(ex - r * 0.38f, ey, r * 0.09f);
            c.SetColor(pal::kWhite);
            c.Fill();
            break;
        case Face::Visor:
            break;  // the helmet covers it
        case Face::Beak:
            c.NewPath();
            c.MoveTo(cx + r * 0.3f, cy - r * 0.2f);
            c.QuadTo(cx + r * 1.9f, cy + r * 0.3f, cx + r * 2.0f, cy + r * 0.75f);
            c.QuadTo(cx + r * 1.0f, cy + r * 0.55f, cx + r * 0.2f, cy + r * 0.5f);
            c.ClosePath();
            pal::InkFill(c, Color::Bytes(225, 210, 170), o);
            c.Circle(cx + r * 0.32f, ey - r * 0.05f, r * 0.2f);
            pal::InkFill(c, l.accent, o * 0.6f);
            break;
        case Face::Skull:
            c.Circle(ex, ey, r * 0.2f);
            c.Circle(ex - r * 0.45f, ey, r * 0.18f);
            c.SetColor(pal::kInk);
            c.Fill();
            // A small glint in the accent colour, painted over the dark sockets and therefore
            // after them.
            c.Circle(ex, ey, r * 0.07f);
            c.Circle(ex - r * 0.45f, ey, r * 0.06f);
            c.SetColor(l.accent);
            c.Fill();
            // Teeth: four strokes at -0.1, 0.12, 0.34 and 0.56 r from the centre, shifted forward
            // like the eyes.
            for (int k = 0; k < 4; ++k) {
                c.NewPath();
                c.MoveTo(cx + r * (-0.1f + 0.22f * k), cy + r * 0.45f);
                c.LineTo(cx + r * (-0.1f + 0.22f * k), cy + r * 0.7f);
                c.SetColor(pal::kInk);
                c.Stroke(o * 0.6f);
            }
            break;
    }

    // The highest point of the bare head; hats are placed from here, and a minus sign takes them
    // above it.
    const float top = cy - r;
    switch (l.hat) {
        case Hat::None: break;
        case Hat::Headband:
            // Clipping the head's circle to a strip makes the band end exactly at the round edge
            // of the head. For r = 40 and cy = 74 the strip runs from y = 52 to 63.2.
            c.Rect(cx - r, cy - r * 0.55f, 2 * r, r * 0.28f);
            c.Clip();
            c.Circle(cx, cy, r);
            c.SetColor(l.accent);
            c.Fill();
            // The loose end of the band reaches 1.7 r behind the centre, outside the strip, and
            // would be cut away with the clip still on.
            c.ResetClip();
            c.NewPath();
            c.MoveTo(cx - r * 0.95f, cy - r * 0.42f);
            c.QuadTo(cx - r * 1.5f, cy - r * 0.3f, cx - r * 1.7f, cy + r * 0.1f);
            c.SetColor(l.accent);
            c.Stroke(r * 0.18f);
            break;
        // The second half of the hood: a darker edge from the back of the head over the top to the
        // front, painted over the skin.
        case Hat::Hood:
            c.NewPath();
            c.Arc(cx, cy, r * 1.05f, 180, 330);
            c.SetColor(pal::Darker(l.cloth, 0.2f));
            c.Stroke(r * 0.25f);
            break;
        case Hat::StrawHat:
            // Brim first, then the crown, whose flat base lands on the middle of the brim.
            c.Ellipse(cx, top + r * 0.45f, r * 1.6f, r * 0.32f);
            pal::InkFill(c, l.accent, o);
            c.NewPath();
            c.MoveTo(cx - r * 0.75f, top + r * 0.45f);
            c.QuadTo(cx, top - r * 0.75f, cx + r * 0.75f, top + r * 0.45f);
            c.ClosePath();
            pal::InkFill(c, pal::Lighter(l.accent, 0.2f), o);
            break;
        case Hat::FeatherCap:
            c.NewPath();
            c.MoveTo(cx - r * 1.05f, top + r * 0.6f);
            c.QuadTo(cx - r * 0.2f, top - r * 0.6f, cx + r * 1.2f, top + r * 0.5f);
            c.ClosePath();
            pal::InkFill(c, l.cloth, o);
            c.NewPath();
            c.MoveTo(cx - r * 0.5f, top + r * 0.1f);
            c.QuadTo(cx - r * 1.2f, top - r * 0.9f, cx - r * 1.6f, top - r * 0.5f);
            c.QuadTo(cx - r * 1.1f, top - r * 0.2f, cx - r * 0.5f, top + r * 0.1f);
            pal::InkFill(c, l.accent, o * 0.8f);
            break;
        case Hat::KettleHelm:
            c.Ellipse(cx, top + r * 0.55f, r * 1.5f, r * 0.25f);
            pal::InkFill(c, l.accent, o);
            c.NewPath();
            // Half a circle over the top; closing the path draws the flat lower edge that rests on
            // the brim.
            c.Arc(cx, top + r * 0.55f, r * 0.95f, 180, 360);
            c.ClosePath();
            pal::InkFill(c, pal::Lighter(l.accent, 0.2f), o);
            break;
        case Hat::Turban:
            c.NewPath();
            c.Arc(cx, cy - r * 0.2f, r * 1.08f, 185, 355);
            c.ClosePath();
            pal::InkFill(c, l.cloth, o);
            // Two folds 0.35 r apart, each sagging in the middle so the cloth looks wound.
            for (int k = 0; k < 2; ++k) {
                c.NewPath();
                c.MoveTo(cx - r, cy - r * (0.45f + k * 0.35f));
                c.QuadTo(cx, cy - r * (0.15f + k * 0.35f), cx + r, cy - r * (0.55f + k * 0.35f));
                c.SetColor(pal::Darker(l.cloth, 0.2f));
                c.Stroke(o * 0.8f);
            }
            c.Circle(cx + r * 0.2f, top + r * 0.25f, r * 0.16f);
            pal::InkFill(c, l.accent, o * 0.6f);
            break;
        case Hat::FullHelm:
            // A great helm down to the chin, open below: the jaw shows under the cheek guards.
            c.NewPath();
            // 260 degrees over the top, from the lower back to 400, which is 40 degrees at the
            // lower front. The lines after it shape the cheek guards back to the start.
            c.Arc(cx, cy, r * 1.08f, 140, 400);
            c.LineTo(cx + r * 0.95f, cy + r * 0.55f);
            c.LineTo(cx + r * 0.35f, cy + r * 0.3f);
            c.LineTo(cx - r * 0.6f, cy + r * 0.55f);
            c.ClosePath();
            pal::InkFill(c, l.cloth, o);
            // The eye slit, dark and set forward. It takes the place of the eyes, because
            // Face::Visor paints none.
            c.RoundedRect(cx - r * 0.05f, cy - r * 0.28f, r * 1.0f, r * 0.24f, r * 0.1f);
            pal::InkFill(c, pal::kInk, o * 0.5f);
            c.NewPath();
            c.MoveTo(cx - r * 0.2f, cy - r * 1.0f);
            c.QuadTo(cx - r * 0.3f, cy - r * 0.3f, cx - r * 0.2f, cy + r * 0.35f);
            c.SetColor(pal::Lighter(l.cloth, 0.35f));
            c.Stroke(r * 0.12f);
            c.NewPath();
            c.MoveTo(cx - r * 0.2f, top - r * 0.05f);
            c.QuadTo(cx - r * 0.9f, top - r * 0.9f, cx - r * 1.4f, top - r * 0.4f);
            c.SetColor(l.accent);
            c.Stroke(r * 0.3f);
            break;
        case Hat::ThornCrown:
        case Hat::LeafCrown:
        case Hat::BranchHelm: {
            // Three kinds of headgear share one fan of five spikes and differ in length,
            // thickness, colour and whether a spike is a leaf.
            const bool leaves = l.hat == Hat::LeafCrown, branches = l.hat == Hat::BranchHelm;
            // The branches grow out of a helmet, which has to be there before them.
            if (branches) {
                c.NewPath();
                c.Arc(cx, cy - r * 0.1f, r * 1.05f, 180, 360);
                c.ClosePath();
                pal::InkFill(c, l.cloth, o);
            }
            for (int k = -2; k <= 2; ++k) {
                // The middle spike points straight up and the others stand 28 degrees apart: -146,
                // -118, -90, -62 and -34.
                float a = (-90 + k * 28) * nk::kDeg2Rad;
                float bx = cx + std::cos(a) * r * 0.85f, by = cy + std::sin(a) * r * 0.85f;
                float len = branches ? 1.0f : 0.55f;
                // The spikes start at 0.85 r. Branches end at 1.85 r, thorns and leaves at 1.4 r.
                float tx = cx + std::cos(a) * r * (0.85f + len), ty = cy + std::sin(a) * r * (0.85f + len);
                if (leaves) {
                    c.Ellipse((bx + tx) / 2, (by + ty) / 2, r * 0.22f, r * 0.32f);
                    pal::InkFill(c, l.accent, o * 0.7f);
                } else {
                    inkLine(c, {{bx, by}, {tx, ty}}, r * (branches ? 0.18f : 0.12f), branches ? pal::Lighter(l.cloth, 0.1f) : l.accent, o * 0.6f);
                }
            }
            c.NewPath();
            // Painted last to hide the roots: the stroke covers 0.79 to 1.01 r, around the 0.85 r
            // where the spikes begin, and its arc spans all five of them.
            c.Arc(cx, cy, r * 0.9f, 200, 340);
            c.SetColor(leaves ? pal::Darker(l.accent, 0.3f) : l.accent);
            c.Stroke(r * 0.22f);
            break;
        }
        case Hat::HornHelm:
            // One horn drawn twice, with side mirroring it in x. The helmet comes afterwards and
            // covers both roots.
            for (int side : {-1, 1}) {
                c.NewPath();
                c.MoveTo(cx + side * r * 0.6f, top + r * 0.4f);
                c.QuadTo(cx + side * r * 1.6f, top + r * 0.1f, cx + side * r * 1.3f, top - r * 0.7f);
                c.QuadTo(cx + side * r * 1.2f, top, cx + side * r * 0.4f, top + r * 0.1f);
                c.ClosePath();
                pal::InkFill(c, l.accent, o);
            }
            c.NewPath();
            c.Arc(cx, cy - r * 0.1f, r * 1.05f, 180, 360);
            c.ClosePath();
            pal::InkFill(c, Color::Bytes(150, 150, 160), o);
            break;
        case Hat::WideHat:
            c.Ellipse(cx, top + r * 0.35f, r * 1.9f, r * 0.28f);
            pal::InkFill(c, l.cloth, o);
            c.RoundedRect(cx - r * 0.8f, top - r * 0.8f, r * 1.6f, r * 1.2f, r * 0.2f);
            pal::InkFill(c, l.cloth, o);
            // The hat band goes on after the crown and has no ink of its own.
            c.Rect(cx - r * 0.8f, top + r * 0.05f, r * 1.6f, r * 0.2f);
            c.SetColor(l.accent);
            c.Fill();
            break;
        case Hat::FlameCrest:
            // Five tongues of flame from -0.8 r to 0.8 r. The odd ones are taller, 1.2 r above the
            // head against 0.9 r, and take the accent colour, so height and colour alternate
            // together.
            for (int k = 0; k < 5; ++k) {
                float x = cx - r * 0.8f + k * r * 0.4f;
                c.NewPath();
                c.MoveTo(x - r * 0.3f, top + r * 0.5f);
                c.QuadTo(x - r * 0.4f, top - r * (0.4f + 0.25f * (k % 2)), x + r * 0.1f, top - r * (0.9f + 0.3f * (k % 2)));
                c.QuadTo(x + r * 0.1f, top - r * 0.1f, x + r * 0.3f, top + r * 0.5f);
                c.ClosePath();
                pal::InkFill(c, k % 2 ? l.accent : l.cloth, o * 0.7f);
            }
            break;
        case Hat::GoldCrown:
            // Seven corners: two at the base, three peaks with the middle one highest, and two
            // dips between them.
            c.Polygon({{cx - r * 0.8f, top + r * 0.35f}, {cx - r * 0.9f, top - r * 0.55f}, {cx - r * 0.45f, top - r * 0.1f},
                       {cx, top - r * 0.75f}, {cx + r * 0.45f, top - r * 0.1f}, {cx + r * 0.9f, top - r * 0.55f},
                       {cx + r * 0.8f, top + r * 0.35f}});
            pal::InkFill(c, l.accent, o);
            c.Circle(cx, top - r * 0.05f, r * 0.13f);
            pal::InkFill(c, pal::kRed, o * 0.5f);
            break;
    }
}

// One piece of the trunk (hips, spine and chest all use it, stretched): the outfit's cloth with
// a team-coloured band down its middle, so a fighter's side reads from any pose.
void paintTorsoPiece(Canvas& c, const OutfitLook& l, Color team) {
    const float W = c.Width(), H = c.Height(), o = pal::Outline(c);
    // A corner radius of half the width rounds the ends fully, so stretched pieces still meet in
    // round joints.
    c.RoundedRect(o, o, W - 2 * o, H - 2 * o, (W - 2 * o) / 2);
    pal::InkFill(c, l.cloth, o);
    c.Save();
    // The clip is a slightly smaller copy of the shape, which keeps the stripes below from
    // painting over the ink edge. Save and Restore confine it to them.
    c.RoundedRect(o * 1.5f, o * 1.5f, W - 3 * o, H - 3 * o, (W - 3 * o) / 2);
    c.Clip();
    c.Rect(W * 0.36f, 0, W * 0.28f, H);
    c.SetColor(team);
    c.Fill();
    // The trim strips touch the team band, which spans 0.36 to 0.64 of the width, from both sides.
    // They take the rank's colour.
    if (l.rank >= 3) {
        c.Rect(W * 0.3f, 0, W * 0.06f, H);
        c.Rect(W * 0.64f, 0, W * 0.06f, H);
        c.SetColor(pal::RankColor(l.rank));
        c.Fill();
    }
    c.Rect(W * 0.12f, 0, W * 0.16f, H);
    c.SetColor(pal::kHighlight);
    c.Fill();
    c.Restore();
}

void paintLimbPiece(Canvas& c, const OutfitLook& l, Color team) {
    const float W = c.Width(), H = c.Height(), o = pal::Outline(c);
    c.RoundedRect(o, o, W - 2 * o, H - 2 * o, (W - 2 * o) / 2);
    // The reverse of the torso: the team colour is the base and the outfit's cloth covers the
    // upper 30 percent, like a sleeve. At 96 pixels high that is 28.8.
    pal::InkFill(c, team, o);
    c.Save();
    c.RoundedRect(o * 1.5f, o * 1.5f, W - 3 * o, H - 3 * o, (W - 3 * o) / 2);
    c.Clip();
    c.Rect(0, 0, W, H * 0.3f);
    c.SetColor(l.cloth);
    c.Fill();
    c.Rect(W * 0.2f, 0, W * 0.22f, H);
    c.SetColor(pal::kHighlight);
    c.Fill();
    c.Restore();
}

// The whole figure for menus: standing, facing right, bow in the front hand. Without its bow (the
// pose a preview puts any bow's own picture into) only the drawn string is left in the hands.
void paintFigure(Canvas& c, const OutfitLook& l, bool blue, bool withBow = true) {
    const float W = c.Width(), H = c.Height();
    // The figure is 7 units tall, and everything below is measured in them. At the registered
    // height of 186, u is about 26.6 and the outline 3.45; the floor of 2.5 serves smaller
    // pictures.
    const float u = H / 7.0f, o = std::max(2.5f, u * 0.13f);
    const Color team = teamColor(blue);
    const float cx = W * 0.5f, neckY = H * 0.36f, hipY = H * 0.64f, footY = H * 0.93f;
    // Shadow.
    c.Ellipse(cx, footY + u * 0.1f, u * 1.3f, u * 0.22f);
    c.SetColor(pal::kShade);
    c.Fill();
    // Painted from back to front: cape, legs, string arm, torso, bow, bow arm, head. The rear leg
    // and arm use a darker team colour for depth.
    paintBack(c, l, cx, neckY, u, o);
    const float limb = u * 0.34f;
    // Legs, back one first.
    inkLine(c, {{cx, hipY}, {cx - u * 0.55f, hipY + u * 1.0f}, {cx - u * 0.7f, footY}}, limb, pal::Darker(team, 0.2f), o);
    inkLine(c, {{cx, hipY}, {cx + u * 0.45f, hipY + u * 1.0f}, {cx + u * 0.55f, footY}}, limb, team, o);
    // Back arm drawing the string.
    inkLine(c, {{cx, neckY + u * 0.3f}, {cx + u * 0.2f, neckY + u * 0.9f}, {cx + u * 0.75f, neckY + u * 0.75f}}, limb * 0.9f,
            pal::Darker(team, 0.2f), o);
    // Torso with the tunic.
    c.RoundedRect(cx - u * 0.42f, neckY, u * 0.84f, hipY - neckY + u * 0.2f, u * 0.4f);
    pal::InkFill(c, team, o);
    c.Save();
    c.RoundedRect(cx - u * 0.42f, neckY, u * 0.84f, hipY - neckY + u * 0.2f, u * 0.4f);
    c.Clip();
    // The tunic starts half a unit below the neck, which leaves a collar in the team colour. The
    // rectangle runs far past the hips and the clip trims it.
    c.Rect(cx - u, neckY + u * 0.5f, 2 * u, H);
    c.SetColor(l.cloth);
    c.Fill();
    c.Rect(cx - u, hipY - u * 0.25f, 2 * u, u * 0.2f);
    c.SetColor(l.accent);
    c.Fill();
    c.Restore();
    // Bow held out in front.
    const float bx = cx + u * 1.55f, by = neckY + u * 0.8f;
    c.NewPath();
    c.MoveTo(bx - u * 0.2f, by - u * 1.5f);
    // The string bends at bx - 0.8 u, which is cx + 0.75 u: the x where the string arm above ends.
    // Moving the hand or the bow means moving the other as well.
    c.LineTo(bx - u * 0.8f, by);
    c.LineTo(bx - u * 0.2f, by + u * 1.5f);
    c.SetColor(pal::kWhite);
    c.Stroke(o * 0.45f);
    if (withBow) {
        c.NewPath();
        c.MoveTo(bx - u * 0.2f, by - u * 1.5f);
        // A quadratic curve gets halfway to its control point, so the bow's middle lies at bx +
        // 0.2 u, just past the front hand at bx + 0.1 u.
        c.QuadTo(bx + u * 0.6f, by, bx - u * 0.2f, by + u * 1.5f);
        c.SetColor(pal::kInk);
        c.Stroke(u * 0.28f + 2 * o * 0.6f);
        c.NewPath();
        c.MoveTo(bx - u * 0.2f, by - u * 1.5f);
        c.QuadTo(bx + u * 0.6f, by, bx - u * 0.2f, by + u * 1.5f);
        c.SetColor(Color::Bytes(150, 95, 50));
        c.Stroke(u * 0.28f);
    }
    // Front arm to the bow.
    inkLine(c, {{cx, neckY + u * 0.3f}, {cx + u * 0.6f, neckY + u * 0.6f}, {bx + u * 0.1f, by}}, limb * 0.9f, team, o);
    paintHead(c, l, cx + u * 0.05f, neckY - u * 0.75f, u * 0.72f, o, team);
}

// --- bows ---

struct BowLook {
    // One bow's look, shared by its icon, its fight picture, its arrow and its trail colour.
    Color wood, grip, tip;
    float curve;  // how deep the limbs bend
    bool recurve;
    int gems;
    bool twin;    // a second limb pair (the fan bows)
    int rank;
};

// Works like OutfitLookOf: the table decides for the first 20 ids, and the rank counts only beyond
// them. The colours do not depend on the rank, so a caller after colours alone may pass 1.
BowLook BowLookOf(int id, int rank) {
    static const BowLook kBows[] = {
        {Color::Bytes(160, 105, 55), Color::Bytes(90, 60, 40), Color::Bytes(220, 220, 210), 0.55f, false, 0, false, 1},   // Yew Shortbow
        {Color::Bytes(200, 170, 120), Color::Bytes(120, 80, 50), Color::Bytes(240, 240, 230), 0.6f, false, 0, false, 1},  // Ash
        {Color::Bytes(235, 225, 200), Color::Bytes(70, 60, 50), Color::Bytes(100, 180, 255), 0.5f, false, 1, false, 1},   // Birch
        {Color::Bytes(120, 80, 45), Color::Bytes(190, 40, 40), Color::Bytes(220, 60, 60), 0.6f, false, 1, false, 1},      // Fowler's
        {Color::Bytes(140, 90, 60), Color::Bytes(60, 60, 70), Color::Bytes(200, 200, 210), 0.55f, false, 0, true, 2},     // Twinstring
        {Color::Bytes(170, 120, 70), Color::Bytes(200, 160, 60), Color::Bytes(250, 230, 160), 0.5f, true, 1, false, 2},   // Recurve
        {Color::Bytes(90, 130, 70), Color::Bytes(50, 70, 40), Color::Bytes(200, 240, 160), 0.45f, false, 1, false, 2},    // Quickdraw
        {Color::Bytes(120, 40, 20), Color::Bytes(255, 140, 40), Color::Bytes(255, 200, 60), 0.6f, true, 2, false, 2},     // Emberwood
        {Color::Bytes(60, 110, 50), Color::Bytes(160, 230, 80), Color::Bytes(180, 255, 90), 0.6f, true, 2, false, 3},     // Venomfang
        {Color::Bytes(190, 225, 250), Color::Bytes(70, 130, 200), Color::Bytes(240, 250, 255), 0.7f, false, 2, false, 3}, // Glacier
        {Color::Bytes(110, 110, 120), Color::Bytes(200, 60, 50), Color::Bytes(230, 230, 240), 0.55f, true, 3, true, 3},   // Triad
        {Color::Bytes(150, 190, 230), Color::Bytes(230, 240, 255), Color::Bytes(120, 160, 255), 0.6f, true, 2, false, 3}, // Hailstorm
        {Color::Bytes(235, 225, 200), Color::Bytes(180, 40, 30), Color::Bytes(255, 120, 40), 0.65f, true, 3, false, 4},   // Dragonbone
        {Color::Bytes(40, 30, 40), Color::Bytes(170, 20, 40), Color::Bytes(220, 30, 60), 0.6f, true, 3, false, 4},        // Widowmaker
        {Color::Bytes(70, 120, 80), Color::Bytes(200, 230, 90), Color::Bytes(160, 255, 120), 0.55f, true, 3, true, 4},    // Wyvern Twinbow
        {Color::Bytes(170, 210, 240), Color::Bytes(60, 90, 180), Color::Bytes(200, 240, 255), 0.7f, true, 3, false, 4},   // Rimefrost
        {Color::Bytes(255, 200, 70), Color::Bytes(230, 90, 30), Color::Bytes(255, 250, 200), 0.65f, true, 4, false, 5},   // Sunfire
        {Color::Bytes(60, 50, 70), Color::Bytes(150, 230, 210), Color::Bytes(210, 255, 240), 0.8f, true, 4, false, 5},    // Reaper's Crescent
        {Color::Bytes(80, 120, 200), Color::Bytes(255, 220, 80), Color::Bytes(200, 240, 255), 0.55f, true, 4, true, 5},   // Tempest Trident
        {Color::Bytes(50, 110, 90), Color::Bytes(170, 40, 80), Color::Bytes(150, 255, 160), 0.6f, true, 4, true, 5},      // Hydra
    };
    if (id >= 0 && id < static_cast<int>(std::size(kBows))) return kBows[id];
    uint32_t h = hashId(id, 23);
    BowLook b;
    b.wood = pal::Hsv(static_cast<float>(h % 360), 0.45f, 0.7f);
    b.grip = pal::Hsv(static_cast<float>((h >> 8) % 360), 0.6f, 0.5f);
    b.tip = pal::Hsv(static_cast<float>((h >> 16) % 360), 0.5f, 1.0f);
    // Gives 0.45 to 0.74. With h = 1000 it is 0.45 + (62 % 30) / 100 = 0.47.
    b.curve = 0.45f + ((h >> 4) % 30) / 100.0f;
    b.recurve = (h >> 5) & 1;
    b.rank = std::clamp(rank, 1, 5);
    // Uses the clamped rank, so generated bows have 0 to 4 gems.
    b.gems = b.rank - 1;
    b.twin = ((h >> 6) % 4) == 0;
    return b;
}

// An upright bow in a picture whose string line sits at x = sx; the limbs bulge to the right.
void paintBowLimbs(Canvas& c, const BowLook& b, float sx, float top, float bottom, float depth, float o, Color teamTrim) {
    // Here half is half the bow's height, the scale for limb, grip and gem sizes.
    const float mid = (top + bottom) / 2, half = (bottom - top) / 2;
    const float w = std::max(4.0f, half * 0.11f);
    // dx moves the whole limb pair sideways. The path is built again for each stroke, once for ink
    // and once for wood.
    auto limbPath = [&](float dx) {
        c.NewPath();
        c.MoveTo(sx + dx, top);
        if (b.recurve) {
            c.CurveTo(sx + depth * 0.2f + dx, top + half * 0.05f, sx + depth * 1.1f + dx, top + half * 0.35f, sx + depth + dx, mid);
            c.CurveTo(sx + depth * 1.1f + dx, bottom - half * 0.35f, sx + depth * 0.2f + dx, bottom - half * 0.05f, sx + dx, bottom);
        } else {
            // The control point is twice as deep as the bow, since the curve reaches half of it.
            // Both shapes therefore pass through sx + depth at mid height, where the grip is
            // drawn.
            c.QuadTo(sx + depth * 2 + dx, mid, sx + dx, bottom);
        }
    };
    // The second pair of a twin bow sits 0.35 of the depth nearer the archer, in darker wood to
    // tell it from the first.
    for (int pair = 0; pair < (b.twin ? 2 : 1); ++pair) {
        float dx = pair == 0 ? 0 : -depth * 0.35f;
        limbPath(dx);
        c.SetColor(pal::kInk);
        c.Stroke(w + 2 * o);
        limbPath(dx);
        c.SetColor(pair == 0 ? b.wood : pal::Darker(b.wood, 0.25f));
        c.Stroke(w);
    }
    // Grip, tips, gems.
    c.RoundedRect(sx + depth - w * 0.9f, mid - half * 0.16f, w * 1.8f, half * 0.32f, w * 0.5f);
    pal::InkFill(c, b.grip, o);
    // A fully transparent trim colour means no team mark.
    if (teamTrim.a > 0) {
        c.Rect(sx + depth - w * 0.9f, mid - half * 0.03f, w * 1.8f, half * 0.06f);
        c.SetColor(teamTrim);
        c.Fill();
    }
    for (float y : {top, bottom}) {
        c.Circle(sx, y, w * 0.75f);
        pal::InkFill(c, b.tip, o * 0.7f);
    }
    for (int g = 0; g < b.gems; ++g) {
        // Spaces the gems evenly between the tips, never on a tip: three gems give t = 0.25, 0.5
        // and 0.75.
        float t = (g + 1.0f) / (b.gems + 1.0f);
        float y = top + (bottom - top) * t;
        // Leaves the grip free, so of three gems the middle one is skipped and two are seen.
        if (std::fabs(y - mid) < half * 0.2f) continue;
        // The same parabola as the plain limb's curve: at t = 0.25 it gives 1 - 0.25 = 0.75 of the
        // depth, so the gem lies on the wood. For a recurve limb the factor 0.95 is an
        // approximation.
        float k = 1 - std::pow(2 * t - 1, 2.0f);  // bulge at this height
        c.Circle(sx + depth * k * (b.recurve ? 0.95f : 1.0f), y, w * 0.55f);
        pal::InkFill(c, pal::RankColor(b.rank), o * 0.5f);
    }
}

void paintArrow(Canvas& c, int bowId) {
    // The rank is a dummy here, as just the wood, grip and tip colours are used.
    const BowLook b = BowLookOf(bowId, 1);
    const float W = c.Width(), H = c.Height(), mid = H / 2, o = std::max(1.5f, H * 0.07f);
    // Shaft.
    c.NewPath();
    c.MoveTo(W * 0.12f, mid);
    c.LineTo(W * 0.86f, mid);
    c.SetColor(pal::kInk);
    c.Stroke(H * 0.16f + 2 * o);
    c.NewPath();
    c.MoveTo(W * 0.12f, mid);
    c.LineTo(W * 0.86f, mid);
    c.SetColor(pal::Lighter(b.wood, 0.2f));
    c.Stroke(H * 0.16f);
    // Head.
    c.Polygon({{W - o, mid}, {W * 0.82f, mid - H * 0.36f}, {W * 0.86f, mid}, {W * 0.82f, mid + H * 0.36f}});
    pal::InkFill(c, b.tip, o);
    // Fletching in the bow's grip colour.
    for (int side : {-1, 1}) {
        c.Polygon({{W * 0.05f, mid + side * H * 0.42f}, {W * 0.24f, mid + side * H * 0.1f}, {W * 0.3f, mid}, {W * 0.14f, mid}});
        pal::InkFill(c, b.grip, o * 0.8f);
    }
}

// --- jewels ---

void paintJewel(Canvas& c, int id, int rank) {
    // The index is the jewel id. The setting below counts on the same 20 entries.
    static const Color kGems[] = {
        Color::Bytes(200, 120, 60), Color::Bytes(80, 190, 110), Color::Bytes(255, 200, 50), Color::Bytes(230, 230, 240),
        Color::Bytes(170, 190, 255), Color::Bytes(255, 110, 40), Color::Bytes(120, 230, 120), Color::Bytes(120, 120, 255),
        Color::Bytes(110, 160, 60), Color::Bytes(230, 30, 60), Color::Bytes(160, 230, 255), Color::Bytes(255, 180, 60),
        Color::Bytes(130, 140, 160), Color::Bytes(170, 80, 255), Color::Bytes(60, 200, 190), Color::Bytes(60, 40, 90),
        Color::Bytes(255, 120, 30), Color::Bytes(90, 160, 60), Color::Bytes(255, 60, 40), Color::Bytes(90, 120, 255),
    };
    uint32_t h = hashId(id, 41);
    Color gem = id >= 0 && id < static_cast<int>(std::size(kGems)) ? kGems[id] : pal::Hsv(static_cast<float>(h % 360), 0.7f, 0.95f);
    // The setting: ring, pendant, amulet or charm, by id.
    const int kind = (id >= 0 && id < 20) ? id % 4 : static_cast<int>(h >> 3) % 4;
    const float W = c.Width(), H = c.Height(), cx = W / 2, cy = H / 2, o = pal::Outline(c);
    // Gold from rank 4, a silvery grey for 2 and 3, a coppery brown below. These are thresholds,
    // so ranks outside 1 to 5 work too.
    const Color metal = rank >= 4 ? pal::kGold : rank >= 2 ? Color::Bytes(210, 215, 225) : Color::Bytes(190, 130, 70);
    // The glow goes first so that it lies behind the jewel. It fades to nothing at the circle's
    // edge and shows no rim.
    if (rank >= 3) {
        c.Circle(cx, cy, W * 0.47f);
        c.SetRadialGradient(cx, cy, W * 0.1f, W * 0.47f, {{0, pal::WithAlpha(gem, 0.55f)}, {1, pal::WithAlpha(gem, 0)}});
        c.Fill();
    }
    switch (kind) {
        case 0:  // ring
            c.Circle(cx, cy + H * 0.1f, W * 0.28f);
            c.SetColor(pal::kInk);
            c.Stroke(W * 0.1f + 2 * o);
            c.Circle(cx, cy + H * 0.1f, W * 0.28f);
            c.SetColor(metal);
            c.Stroke(W * 0.1f);
            break;
        case 1:  // pendant on a chain
            c.NewPath();
            c.MoveTo(cx - W * 0.3f, H * 0.1f);
            // The chain's lowest point is at 0.325 H, below the stone's upper edge at 0.28 H, so
            // the stone painted later covers it.
            c.QuadTo(cx, cy + H * 0.05f, cx + W * 0.3f, H * 0.1f);
            c.SetColor(metal);
            c.Stroke(o * 1.2f);
            break;
        case 2:  // amulet: a disc behind the stone
            c.Circle(cx, cy, W * 0.36f);
            pal::InkFill(c, metal, o);
            break;
        default:  // charm with rays
            c.Star(cx, cy, W * 0.42f, W * 0.22f, 8, -90);
            pal::InkFill(c, metal, o);
            break;
    }
    // The stone: faceted, its cut by rank.
    const float gy = kind == 0 ? cy - H * 0.16f : cy;
    const float gr = W * (kind == 0 ? 0.18f : 0.22f);
    // Rank 1 gives five corners and rank 5 nine; the clamp keeps other ranks within that. The
    // first corner is at the top, and rank 2 puts its six 60 degrees apart.
    const int facets = 4 + std::clamp(rank, 1, 5);
    std::vector<Vec2> pts;
    for (int i = 0; i < facets; ++i) {
        float a = (-90 + 360.0f * i / facets) * nk::kDeg2Rad;
        pts.push_back({cx + std::cos(a) * gr, gy + std::sin(a) * gr});
    }
    c.Polygon(pts);
    c.SetLinearGradient(cx - gr, gy - gr, cx + gr, gy + gr, {{0, pal::Lighter(gem, 0.5f)}, {0.5f, gem}, {1, pal::Darker(gem, 0.35f)}});
    // Passing true keeps the path, so the ink stroke below follows the same outline.
    c.Fill(true);
    c.SetColor(pal::kInk);
    c.Stroke(o);
    c.Polygon({{cx - gr * 0.45f, gy - gr * 0.5f}, {cx, gy - gr * 0.75f}, {cx - gr * 0.1f, gy - gr * 0.1f}});
    c.SetColor({1, 1, 1, 0.75f});
    c.Fill();
}

// Registers an outfit for both teams. The blue whole figure has the bare name, such as char3, and
// the red one is char3_red, while the body pieces carry a suffix for either team.
void registerOutfit(int id, int rank) {
    nk::Atlas& a = nk::atlas();
    const OutfitLook l = OutfitLookOf(id, rank);
    const std::string base = "char" + std::to_string(id);
    for (bool blue : {true, false}) {
        const std::string team = blue ? "_blue" : "_red";
        a.Register(blue ? base : base + "_red", 160, 186, [l, blue](Canvas& c) { paintFigure(c, l, blue); });
        // The figure without its bow exists once, in blue, hence the check.
        if (blue) a.Register(base + "_pose", 160, 186, [l](Canvas& c) { paintFigure(c, l, true, false); });
        a.Register(base + "_head" + team, 128, 128, [l, blue](Canvas& c) {
            // The head sits below the middle of its 128 pixels: with the centre at 74 and a radius
            // of 40, 34 pixels above it are left for the hat.
            paintHead(c, l, 62, 74, 40, std::max(3.0f, 128 * 0.035f), teamColor(blue));
        });
        a.Register(base + "_torso" + team, 48, 96, [l, blue](Canvas& c) { paintTorsoPiece(c, l, teamColor(blue)); });
        a.Register(base + "_limb" + team, 24, 96, [l, blue](Canvas& c) { paintLimbPiece(c, l, teamColor(blue)); });
    }
}

// Makes three pictures per bow: a tilted icon, a fight picture without string and an upright one
// with it.
void registerBow(int id, int rank) {
    nk::Atlas& a = nk::atlas();
    const BowLook b = BowLookOf(id, rank);
    const std::string base = "bow" + std::to_string(id);
    // Icon: string and a resting arrow, leaning a little so it fills a square slot.
    a.Register(base + "_icon", 160, 160, [b](Canvas& c) {
        const float o = pal::Outline(c) * 0.8f;
        // Turns around the picture's centre. Without the two translations the bow would swing
        // about the corner.
        c.Translate(80, 80);
        c.Rotate(-35);
        c.Translate(-80, -80);
        // The string spans 12 to 148, so the bow's middle is at 80, the height of the arrow.
        const float sx = 52, top = 12, bottom = 148;
        c.NewPath();
        c.MoveTo(sx, top);
        c.LineTo(sx, bottom);
        c.SetColor(pal::kWhite);
        c.Stroke(2.5f);
        // The 0.4 gives even the flattest bow some depth: a curve of 0.55 makes 26 * 0.95 = 24.7
        // pixels.
        paintBowLimbs(c, b, sx, top, bottom, 26 * (b.curve + 0.4f), o, {0, 0, 0, 0});
        // The resting arrow across the grip.
        const float ay = 80;
        c.NewPath();
        c.MoveTo(sx - 10, ay);
        c.LineTo(150, ay);
        c.SetColor(pal::kInk);
        c.Stroke(5 + 2 * o * 0.6f);
        c.NewPath();
        c.MoveTo(sx - 10, ay);
        c.LineTo(150, ay);
        c.SetColor(pal::Lighter(b.wood, 0.2f));
        c.Stroke(5);
        c.Polygon({{158, ay}, {144, ay - 8}, {147, ay}, {144, ay + 8}});
        pal::InkFill(c, b.tip, o * 0.6f);
        for (int side : {-1, 1}) {
            c.Polygon({{sx - 16, ay + side * 9.0f}, {sx - 4, ay + side * 2.0f}, {sx, ay}, {sx - 10, ay}});
            pal::InkFill(c, b.grip, o * 0.5f);
        }
    });
    // The fighter's bow: upright, its string left to the fight (a line the hand pulls).
    // The sprite spans x -0.3..0.6 around the bow's centre; the string runs at x = -0.05.
    auto fight = [b](Canvas& c, Color trim) {
        const float W = c.Width(), H = c.Height(), o = pal::Outline(c) * 0.7f;
        // The string at x = -0.05 is 0.25 in from the left edge of a span of 0.9. At 60 pixels
        // that is 16.7, and it has to change together with the sprite's span.
        const float sx = W * (0.25f / 0.9f);
        paintBowLimbs(c, b, sx, H * 0.04f, H * 0.96f, W * 0.32f * (b.curve + 0.4f), o, trim);
    };
    a.Register(base + "_fight", 60, 160, [fight](Canvas& c) { fight(c, {0, 0, 0, 0}); });
    // The bow's own picture, for the hand and for item slots alike: upright, with its string at
    // rest where the fight's string line runs.
    a.Register(base, 60, 160, [fight](Canvas& c) {
        const float sx = c.Width() * (0.25f / 0.9f);
        c.MoveTo(sx, c.Height() * 0.04f);
        c.LineTo(sx, c.Height() * 0.96f);
        c.SetColor({1, 1, 1, 0.85f});
        c.Stroke(2);
        // Painted after the string, so the bow's tips cover both of its ends.
        fight(c, {0, 0, 0, 0});
    });
    // The starting id alone gets pictures with a team mark on the grip, the one use of a visible
    // trim.
    if (id == 0) {
        a.Register("bow0_blue", 60, 160, [fight](Canvas& c) { fight(c, pal::kBlue); });
        a.Register("bow0_red", 60, 160, [fight](Canvas& c) { fight(c, pal::kRed); });
    }
}

// Pictures that belong to no item. The stick head, torso and limb have the same sizes as the
// outfits' pieces.
void registerShared() {
    nk::Atlas& a = nk::atlas();
    // Plain pieces drawn light so a team tint colours them.
    a.Register("stick_head", 128, 128, [](Canvas& c) {
        const float o = 4;
        c.Circle(64, 64, 54);
        pal::InkFill(c, pal::kSkin, o);
        c.Circle(86, 58, 6);
        c.Circle(66, 58, 5.5f);
        c.SetColor(pal::kInk);
        c.Fill();
    });
    a.Register("stick_torso", 48, 96, [](Canvas& c) {
        const float o = pal::Outline(c);
        c.RoundedRect(o, o, c.Width() - 2 * o, c.Height() - 2 * o, (c.Width() - 2 * o) / 2);
        pal::InkFill(c, Color::Bytes(235, 235, 240), o);
        c.Rect(c.Width() * 0.2f, o * 2, c.Width() * 0.2f, c.Height() - 4 * o);
        c.SetColor(pal::kHighlight);
        c.Fill();
    });
    a.Register("stick_limb", 24, 96, [](Canvas& c) {
        const float o = pal::Outline(c);
        c.RoundedRect(o, o, c.Width() - 2 * o, c.Height() - 2 * o, (c.Width() - 2 * o) / 2);
        pal::InkFill(c, Color::Bytes(235, 235, 240), o);
    });
    a.Register("stick_platform", 480, 168, [](Canvas& c) {
        // A floating rock slab with grass on top: the fighter stands on its upper edge.
        const float W = c.Width(), H = c.Height(), o = 5;
        // The fighter's ground line, 40 of 168 pixels down. The rock hangs from it and the grass
        // is laid over it.
        const float top = H * 0.24f;
        c.NewPath();
        c.MoveTo(W * 0.03f, top);
        c.LineTo(W * 0.97f, top);
        c.QuadTo(W * 0.95f, H * 0.55f, W * 0.7f, H * 0.7f);
        c.QuadTo(W * 0.55f, H * 0.98f, W * 0.47f, H * 0.96f);
        c.QuadTo(W * 0.35f, H * 0.8f, W * 0.25f, H * 0.72f);
        c.QuadTo(W * 0.05f, H * 0.6f, W * 0.03f, top);
        c.ClosePath();
        c.SetLinearGradient(0, top, 0, H, {{0, Color::Bytes(140, 110, 90)}, {1, Color::Bytes(80, 60, 60)}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(o);
        // Five short cracks across the rock, at alternating heights.
        for (int k = 0; k < 5; ++k) {
            float x = W * (0.2f + 0.15f * k), y = H * (0.45f + 0.08f * (k % 2));
            c.NewPath();
            c.MoveTo(x, y);
            c.LineTo(x + W * 0.05f, y + H * 0.06f);
            c.SetColor(pal::WithAlpha(pal::kInk, 0.35f));
            c.Stroke(3);
        }
        // The grass straddles the ground line, from 0.1 H above to 0.06 H below it, and hides the
        // rock's straight upper edge.
        c.RoundedRect(W * 0.015f, top - H * 0.1f, W * 0.97f, H * 0.16f, H * 0.08f);
        c.SetLinearGradient(0, top - H * 0.1f, 0, top + H * 0.06f, {{0, Color::Bytes(130, 210, 80)}, {1, Color::Bytes(70, 150, 50)}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(o);
    });
    a.Register("hpbar_frame", 256, 32, [](Canvas& c) {
        c.RoundedRect(2, 2, 252, 28, 14);
        pal::InkFill(c, Color::Bytes(30, 20, 30, 200), 3);
    });
    // Light, so the bar's tint gives its colour.
    a.Register("hpbar_fill", 256, 32, [](Canvas& c) {
        c.RoundedRect(1, 1, 254, 30, 15);
        c.SetLinearGradient(0, 0, 0, 32, {{0, Color::Bytes(255, 255, 255)}, {0.5f, Color::Bytes(235, 235, 235)}, {1, Color::Bytes(160, 160, 160)}});
        c.Fill();
        c.RoundedRect(8, 5, 240, 7, 3.5f);
        c.SetColor({1, 1, 1, 0.45f});
        c.Fill();
    });
    a.Register("guide_dot", 32, 32, [](Canvas& c) {
        c.Circle(16, 16, 12);
        pal::InkFill(c, pal::kWhite, 3);
    });
    // The drag markers: a light ring and centre (tinted by the sprite) with a dark rim, so they
    // show against light skies as well as dark ones.
    a.Register("drag_circle", 256, 256, [](Canvas& c) {
        // The rim and the light ring share one circle. Strokes of 20 and 9 leave 5.5 pixels of
        // dark on each side, and the outer edge, 116 + 10 = 126, still fits the half width of 128.
        c.Circle(128, 128, 116);
        c.SetColor({1, 1, 1, 0.12f});
        c.Fill(true);
        c.SetColor({0.05f, 0.05f, 0.1f, 0.75f});
        c.Stroke(20);
        c.Circle(128, 128, 116);
        c.SetColor({1, 1, 1, 0.9f});
        c.Stroke(9);
        c.Circle(128, 128, 22);
        c.SetColor({1, 1, 1, 0.9f});
        c.Fill(true);
        c.SetColor({0.05f, 0.05f, 0.1f, 0.75f});
        c.Stroke(8);
    });
    RegisterParticlePictures();
}

void registerAll(const std::vector<std::pair<int, int>>& outfits, const std::vector<std::pair<int, int>>& bows,
                 const std::vector<std::pair<int, int>>& jewels) {
    // The shared pictures do not depend on the lists, so they are there whatever the catalogue
    // holds.
    registerShared();
    for (auto [id, rank] : outfits) registerOutfit(id, rank);
    for (auto [id, rank] : bows) registerBow(id, rank);
    // Arrows are made without gaps from 0 to the highest bow id, and at least 32 of them. A bow
    // with id 40 raises the count to 41.
    int arrows = 32;
    for (auto [id, rank] : bows) arrows = std::max(arrows, id + 1);
    for (int id = 0; id < arrows; ++id)
        nk::atlas().Register("arrow" + std::to_string(id), 156, 24, [id](Canvas& c) { paintArrow(c, id); });
    for (const auto& jewel : jewels) {
        // Plain ints, because capturing structured bindings in a lambda is not standard before
        // C++20.
        const int id = jewel.first, rank = jewel.second;
        nk::atlas().Register(std::to_string(id) + "_item", 128, 128, [id, rank](Canvas& c) { paintJewel(c, id, rank); });
    }
}

// Ids 0..19 always exist, with the ranks the catalogue gives them when it has them.
std::vector<std::pair<int, int>> withDefaults(std::vector<std::pair<int, int>> ids) {
    // An id already listed keeps its own rank. A missing one gets 1 + id / 4, so 7 becomes rank 2
    // and 19 rank 5. The list is a copy, and the caller's stays as it was.
    for (int id = 0; id < 20; ++id)
        if (std::none_of(ids.begin(), ids.end(), [id](auto& p) { return p.first == id; })) ids.push_back({id, 1 + id / 4});
    return ids;
}

}  // namespace

// The catalogue decides which ids beyond the defaults get pictures. Its rank shapes every jewel,
// but outfits and bows only from id 20 on, where the tables end.
void RegisterCombatArt(const ItemCatalogue& items) {
    std::vector<std::pair<int, int>> o, b, j;
    for (const auto& t : items.Outfits()) o.push_back({t.equipment.ID, t.equipment.Rank});
    for (const auto& t : items.Bows()) b.push_back({t.equipment.ID, t.equipment.Rank});
    for (const auto& t : items.Jewels()) j.push_back({t.equipment.ID, t.equipment.Rank});
    registerAll(withDefaults(o), withDefaults(b), withDefaults(j));
}

// Without a catalogue, ids 0 to 19 of each kind are registered with their default ranks.
void RegisterCombatArt() { registerAll(withDefaults({}), withDefaults({}), withDefaults({})); }

// Only builds the names that registerOutfit uses and does not check that the id was registered.
// The pieces are given by position: head, torso, limb.
OutfitPictures OutfitBodyPictures(int outfitId, bool blue) {
    const std::string base = "char" + std::to_string(outfitId), team = blue ? "_blue" : "_red";
    return {base + "_head" + team, base + "_torso" + team, base + "_limb" + team};
}

// A paler version of the bow's tip colour, the one its arrowhead wears. Arrow::Shoot reads just
// red, green and blue from the colour it gets and sets its own alpha.
nk::Color ArrowTrailColor(int bowId) {
    BowLook b = BowLookOf(bowId, 1);
    return pal::WithAlpha(pal::Lighter(b.tip, 0.3f), 0.75f);
}

}  // namespace nockout
