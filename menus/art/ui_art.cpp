/*
 * Registers the interface pictures with the atlas, tying each name to a canvas size and a painter,
 * a callback that draws on a canvas of that size. Shape helpers such as plate, star and chest draw
 * into a canvas they are given, and wrappers such as button and skillIcon add a fixed size and
 * background. Registrations go through reg, which also appends to one shared name list;
 * MenuPictureNames hands that list out, so RegisterMenuArt has to run before it has entries.
 * Canvas y grows downwards.
 */
#include "menus/art/ui_art.h"

#include <cmath>
#include <functional>

#include "combat/art/palette.h"
#include "platform/render/atlas.h"

namespace nockout {

namespace {

using nk::Canvas;
using nk::Color;
namespace pal = palette;

std::vector<std::string>& names() {
    static std::vector<std::string> n;
    return n;
}

// Painters are handed over to the atlas, so they must own what they need: the lambdas below copy
// their captures instead of referring to the caller's locals. A name registered twice would stand
// twice in the list, as nothing here checks for duplicates.
void reg(const std::string& name, int w, int h, nk::Painter p) {
    nk::atlas().Register(name, w, h, std::move(p));
    names().push_back(name);
}

// A glossy rounded plate: the base of buttons, slots and tabs.
void plate(Canvas& c, float x, float y, float w, float h, float r, Color top, Color bottom, float o) {
    // An outline o wide is centred on its path, so the path sits o / 2 inside the box. With a
    // button's y 2, h 116 and o 6, this drop shape runs from 8.6 to 118.6, while the face ends at
    // 111.4 and its outline at 114.4; the 4.2 pixels left over show as a thick lower edge. It is
    // painted first, since the face covers the rest.
    c.RoundedRect(x + o / 2, y + o / 2 + o * 0.6f, w - o, h - o, r);  // a drop edge under it
    c.SetColor(pal::Darker(bottom, 0.45f));
    c.Fill();
    c.RoundedRect(x + o / 2, y + o / 2, w - o, h - o - o * 0.6f, r);
    c.SetLinearGradient(0, y, 0, y + h, {{0, top}, {1, bottom}});
    // The true keeps the path after filling, so that the Stroke below outlines the same shape; a
    // plain Fill ends the path and the next shape starts afresh.
    c.Fill(true);
    c.SetColor(pal::kInk);
    c.Stroke(o);
    c.RoundedRect(x + o * 1.6f, y + o * 1.4f, w - o * 3.2f, (h - o * 2) * 0.38f, r * 0.7f);
    c.SetColor(pal::kHighlight);
    c.Fill();
}

void button(const std::string& name, Color col) {
    reg(name, 320, 120, [col](Canvas& c) { plate(c, 2, 2, 316, 116, 40, pal::Lighter(col, 0.25f), pal::Darker(col, 0.15f), 6); });
}

void rankFrame(const std::string& name, int rank) {
    reg(name, 180, 180, [rank](Canvas& c) {
        Color col = pal::RankColor(rank), dark = pal::RankColorDark(rank);
        c.RoundedRect(4, 4, 172, 172, 26);
        c.SetLinearGradient(0, 4, 0, 176, {{0, pal::Lighter(col, 0.3f)}, {1, dark}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(6);
        c.RoundedRect(18, 18, 144, 144, 18);
        c.SetRadialGradient(90, 80, 10, 110, {{0, pal::Lighter(col, 0.55f)}, {1, pal::Mix(dark, pal::kPanel, 0.5f)}});
        c.Fill(true);
        c.SetColor(pal::WithAlpha(pal::kInk, 0.6f));
        c.Stroke(3);
        if (rank >= 4) {  // corner gems on the high ranks
            // The gems sit on the corners of the inner square, which starts at 18 and is 144 wide,
            // so its far side is at 162. Moving that square means moving these numbers too.
            for (float x : {18.0f, 162.0f})
                for (float y : {18.0f, 162.0f}) {
                    c.Circle(x, y, 9);
                    pal::InkFill(c, pal::Lighter(col, 0.5f), 3);
                }
        }
    });
}

void coin(Canvas& c, float cx, float cy, float r) {
    c.Circle(cx, cy, r);
    c.SetLinearGradient(cx - r, cy - r, cx + r, cy + r, {{0, pal::Lighter(pal::kGold, 0.4f)}, {1, pal::kGoldDark}});
    c.Fill(true);
    c.SetColor(pal::kInk);
    c.Stroke(r * 0.1f);
    c.Circle(cx, cy, r * 0.7f);
    c.SetColor(pal::kGoldDark);
    c.Stroke(r * 0.08f);
    c.Star(cx, cy, r * 0.42f, r * 0.18f, 5);
    c.SetColor(pal::Lighter(pal::kGold, 0.5f));
    c.Fill();
}

void diamond(Canvas& c, float cx, float cy, float r) {
    c.Polygon({{cx - r, cy - r * 0.3f}, {cx - r * 0.55f, cy - r * 0.8f}, {cx + r * 0.55f, cy - r * 0.8f}, {cx + r, cy - r * 0.3f}, {cx, cy + r}});
    c.SetLinearGradient(cx, cy - r, cx, cy + r, {{0, pal::Lighter(pal::kDiamond, 0.5f)}, {1, pal::kDiamondDark}});
    c.Fill(true);
    c.SetColor(pal::kInk);
    c.Stroke(r * 0.1f);
    c.Polygon({{cx - r * 0.55f, cy - r * 0.3f}, {cx, cy - r * 0.8f}, {cx + r * 0.55f, cy - r * 0.3f}, {cx, cy + r * 0.8f}});
    c.SetColor({1, 1, 1, 0.3f});
    c.Fill();
    c.MoveTo(cx - r, cy - r * 0.3f);
    c.LineTo(cx + r, cy - r * 0.3f);
    c.SetColor(pal::WithAlpha(pal::kInk, 0.5f));
    c.Stroke(r * 0.05f);
}

void star(Canvas& c, float cx, float cy, float r, bool lit) {
    c.Star(cx, cy + r * 0.05f, r, r * 0.48f, 5);
    if (lit) c.SetLinearGradient(cx, cy - r, cx, cy + r, {{0, pal::Lighter(pal::kYellow, 0.4f)}, {1, pal::kYellowDark}});
    else c.SetLinearGradient(cx, cy - r, cx, cy + r, {{0, Color::Bytes(170, 170, 180)}, {1, Color::Bytes(90, 90, 105)}});
    c.Fill(true);
    c.SetColor(pal::kInk);
    c.Stroke(r * 0.12f);
    c.Star(cx - r * 0.12f, cy - r * 0.1f, r * 0.45f, r * 0.2f, 5);
    c.SetColor({1, 1, 1, lit ? 0.45f : 0.2f});
    c.Fill();
}

// r sets the scale: the bulb's radius is 0.75r and its centre lies 0.2r below cy. Its top is
// therefore at cy - 0.55r, while the neck reaches down to cy - 0.5r; the neck is painted first, so
// the bulb covers the joint.
void potion(Canvas& c, float cx, float cy, float r, Color liquid) {
    c.RoundedRect(cx - r * 0.22f, cy - r * 1.0f, r * 0.44f, r * 0.5f, r * 0.08f);
    pal::InkFill(c, Color::Bytes(190, 140, 90), r * 0.09f);
    c.Circle(cx, cy + r * 0.2f, r * 0.75f);
    c.SetColor(Color::Bytes(220, 240, 255, 200));
    c.Fill(true);
    c.SetColor(pal::kInk);
    c.Stroke(r * 0.1f);
    // The clip turns a plain rectangle into liquid with a flat surface at cy + 0.05r and a round
    // bottom. Its radius of 0.68r stops just short of the outline, whose inner edge is at 0.7r.
    // Restore has to follow, or later drawing on this canvas would be cut to the same circle.
    c.Save();
    c.Circle(cx, cy + r * 0.2f, r * 0.68f);
    c.Clip();
    c.Rect(cx - r, cy + r * 0.05f, 2 * r, 2 * r);
    c.SetColor(liquid);
    c.Fill();
    c.Restore();
    c.Ellipse(cx - r * 0.3f, cy - r * 0.05f, r * 0.15f, r * 0.25f);
    c.SetColor({1, 1, 1, 0.7f});
    c.Fill();
}

// Chests: wood and trim by kind; open ones show a glow and the lid up.
void chest(Canvas& c, int kind, bool open) {
    // kind indexes both tables without a check, so it must be 0, 1 or 2. Positions are fractions
    // of the canvas size, while the outline o stays 6 pixels whatever that size is.
    const Color wood[] = {Color::Bytes(160, 100, 50), Color::Bytes(60, 110, 190), Color::Bytes(120, 50, 170)};
    const Color trim[] = {Color::Bytes(170, 170, 180), pal::kGold, pal::kGold};
    const float W = c.Width(), H = c.Height(), o = 6;
    const Color w = wood[kind], t = trim[kind];
    if (open) {
        c.Circle(W / 2, H * 0.45f, W * 0.45f);
        c.SetRadialGradient(W / 2, H * 0.45f, 0, W * 0.45f, {{0, Color::Bytes(255, 250, 200, 230)}, {1, Color::Bytes(255, 220, 80, 0)}});
        c.Fill();
    }
    // Body.
    c.RoundedRect(W * 0.1f, H * 0.45f, W * 0.8f, H * 0.45f, 10);
    c.SetLinearGradient(0, H * 0.45f, 0, H * 0.9f, {{0, pal::Lighter(w, 0.15f)}, {1, pal::Darker(w, 0.3f)}});
    c.Fill(true);
    c.SetColor(pal::kInk);
    c.Stroke(o);
    // Lid.
    if (open) {
        // Thrown back: the lid stands behind the opening, the dark inside shows and light spills out.
        c.Polygon({{W * 0.1f, H * 0.45f}, {W * 0.16f, H * 0.12f}, {W * 0.84f, H * 0.12f}, {W * 0.9f, H * 0.45f}});
        c.SetLinearGradient(0, H * 0.12f, 0, H * 0.45f, {{0, pal::Darker(w, 0.25f)}, {1, pal::Darker(w, 0.45f)}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(o);
        // The dark ellipse is the hollow of the chest and lies over the seam between lid and body,
        // so it comes after both. The bright one that follows is narrower, 0.3 against 0.38 of the
        // width, and leaves a dark rim.
        c.Ellipse(W * 0.5f, H * 0.46f, W * 0.38f, H * 0.07f);
        c.SetColor(Color::Bytes(40, 24, 20));
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(o * 0.6f);
        c.Ellipse(W * 0.5f, H * 0.45f, W * 0.3f, H * 0.05f);
        c.SetColor(Color::Bytes(255, 236, 150, 230));
        c.Fill();
        for (float x : {0.25f, 0.75f}) {
            c.Rect(W * x - W * 0.04f, H * 0.45f, W * 0.08f, H * 0.45f);
            pal::InkFill(c, t, 3);
        }
        // The open chest is finished here. Falling through would paint the closed lid's gradient,
        // the lock and the gem over it; that is also why the bands are drawn inside this branch
        // and again further down for the closed chest.
        return;
    } else {
        // This branch builds just the path; its fill and outline follow after the branch. The
        // control point at 0.08H pulls the curve up without lying on it: the top is at 0.25 * 0.32
        // + 0.5 * 0.08 + 0.25 * 0.32 = 0.2H, or 40 pixels on a canvas 200 high. The lower edge at
        // 0.47H overlaps the body by 0.02H, so no gap shows.
        c.NewPath();
        c.MoveTo(W * 0.1f, H * 0.47f);
        c.LineTo(W * 0.1f, H * 0.32f);
        c.QuadTo(W * 0.5f, H * 0.08f, W * 0.9f, H * 0.32f);
        c.LineTo(W * 0.9f, H * 0.47f);
        c.ClosePath();
    }
    c.SetLinearGradient(0, H * 0.1f, 0, H * 0.47f, {{0, pal::Lighter(w, 0.3f)}, {1, w}});
    c.Fill(true);
    c.SetColor(pal::kInk);
    c.Stroke(o);
    // Bands and the lock.
    for (float x : {0.25f, 0.75f}) {
        c.Rect(W * x - W * 0.04f, H * 0.45f, W * 0.08f, H * 0.45f);
        pal::InkFill(c, t, 3);
    }
    // The lock runs from 0.4H to 0.6H, across the lid's edge at 0.47H, so it must be painted after
    // both lid and body.
    c.RoundedRect(W * 0.42f, H * 0.4f, W * 0.16f, H * 0.2f, 6);
    pal::InkFill(c, t, 4);
    c.Circle(W * 0.5f, H * 0.49f, W * 0.025f);
    c.SetColor(pal::kInk);
    c.Fill();
    if (kind == 2) {
        c.Circle(W * 0.5f, H * 0.7f, W * 0.06f);
        pal::InkFill(c, pal::kDiamond, 3);
    }
}

// The glyph is painted last, on top of the finished disc, in the coordinates of the 160 by 160
// canvas with its middle at 80, 80. The painter holds a copy of the std::function, since the
// reference passed in may refer to a temporary made from a lambda.
void skillIcon(const std::string& name, Color bg, const std::function<void(Canvas&)>& glyph) {
    reg(name, 160, 160, [bg, glyph](Canvas& c) {
        c.Circle(80, 80, 74);
        c.SetRadialGradient(70, 60, 10, 80, {{0, pal::Lighter(bg, 0.4f)}, {1, pal::Darker(bg, 0.35f)}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(7);
        c.Circle(80, 80, 64);
        c.SetColor({1, 1, 1, 0.25f});
        c.Stroke(4);
        glyph(c);
    });
}

// Works like skillIcon, but on a 128 by 128 canvas with its middle at 64, 64, so a glyph cannot
// move between the two without new numbers.
void missionIcon(const std::string& name, Color bg, const std::function<void(Canvas&)>& glyph) {
    reg(name, 128, 128, [bg, glyph](Canvas& c) {
        c.RoundedRect(6, 6, 116, 116, 26);
        c.SetLinearGradient(0, 6, 0, 122, {{0, pal::Lighter(bg, 0.3f)}, {1, pal::Darker(bg, 0.25f)}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(6);
        glyph(c);
    });
}

// The shaft is stroked twice along the same line, first in ink at w + 6 and then in white at w,
// which leaves 3 pixels of ink on each side. The line ends at x1, y1 but the head goes on beyond
// it, so callers must leave room.
void arrowGlyph(Canvas& c, float x0, float y0, float x1, float y1, float w) {
    c.NewPath();
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
    c.SetColor(pal::kInk);
    c.Stroke(w + 6);
    c.NewPath();
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
    c.SetColor(pal::kWhite);
    c.Stroke(w);
    // The head's corners lie on a circle of radius s around the end of the shaft: one straight
    // ahead and two turned 2.2 radians (about 126 degrees) to either side, thus behind it. With w
    // 7, s is 18.2: the tip is 18.2 pixels ahead, the rear corners about 10.7 back and 14.7 to the
    // side.
    float a = std::atan2(y1 - y0, x1 - x0), s = w * 2.6f;
    c.Polygon({{x1 + std::cos(a) * s, y1 + std::sin(a) * s},
               {x1 + std::cos(a + 2.2f) * s, y1 + std::sin(a + 2.2f) * s},
               {x1 + std::cos(a - 2.2f) * s, y1 + std::sin(a - 2.2f) * s}});
    pal::InkFill(c, pal::kWhite, 3);
}

void skull(Canvas& c, float cx, float cy, float r) {
    c.Circle(cx, cy - r * 0.1f, r);
    c.RoundedRect(cx - r * 0.55f, cy + r * 0.5f, r * 1.1f, r * 0.55f, r * 0.15f);
    pal::InkFill(c, pal::kWhite, r * 0.12f);
    c.Circle(cx - r * 0.38f, cy, r * 0.25f);
    c.Circle(cx + r * 0.38f, cy, r * 0.25f);
    c.SetColor(pal::kInk);
    c.Fill();
}

}  // namespace

void RegisterMenuArt() {
    // Clearing first keeps a second call from listing each name twice. Screens ask for pictures by
    // these names, as the campaign panel does with ui_campain_btn_next, so a spelling has to stay
    // as it is or change in both places.
    names().clear();
    // Rank frames, ranks 1 to 5.
    rankFrame("ui_armory_slot_gray", 1);
    rankFrame("ui_armory_slot_green", 2);
    rankFrame("ui_armory_slot_blue", 3);
    rankFrame("ui_slot_purple", 4);
    rankFrame("ui_armory_slot_yellow", 5);

    // Buttons: can act, cannot act, done; and the plain ones of the screens.
    button("ui_btn_green", pal::kGreen);
    button("ui_btn_normal", pal::kGray);
    button("ui_btn_yellow", pal::kYellow);
    button("ui_btn_blue", pal::kMana);
    button("ui_btn_red", pal::kRed);
    reg("ui_btn_round", 140, 140, [](Canvas& c) {
        c.Circle(70, 74, 62);
        c.SetColor(pal::Darker(pal::kPanel, 0.4f));
        c.Fill();
        c.Circle(70, 68, 62);
        c.SetLinearGradient(0, 6, 0, 130, {{0, pal::kPanelLight}, {1, pal::kPanel}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(6);
    });
    reg("ui_btn_arrow", 120, 140, [](Canvas& c) {
        plate(c, 2, 2, 116, 136, 30, pal::Lighter(pal::kPanelLight, 0.2f), pal::kPanel, 6);
        c.Polygon({{44, 40}, {84, 68}, {44, 96}});
        pal::InkFill(c, pal::kWhite, 5);
    });
    reg("ui_btn_pause", 120, 120, [](Canvas& c) {
        plate(c, 2, 2, 116, 116, 30, pal::Lighter(pal::kPanelLight, 0.2f), pal::kPanel, 6);
        c.RoundedRect(36, 32, 18, 50, 5);
        c.RoundedRect(66, 32, 18, 50, 5);
        pal::InkFill(c, pal::kWhite, 4);
    });
    reg("ui_btn_close", 120, 120, [](Canvas& c) {
        c.Circle(60, 62, 52);
        c.SetLinearGradient(0, 8, 0, 112, {{0, pal::Lighter(pal::kRed, 0.3f)}, {1, pal::kRedDark}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(6);
        // s picks the diagonal: -1 runs from 40, 42 to 80, 82 and 1 from 40, 82 to 80, 42. Each
        // bar gets its ink and then its white, so the second bar's ink crosses the first and it
        // seems to lie on top.
        for (int s : {-1, 1}) {
            c.NewPath();
            c.MoveTo(40, 42 + (s < 0 ? 0 : 40));
            c.LineTo(80, 42 + (s < 0 ? 40 : 0));
            c.SetColor(pal::kInk);
            c.Stroke(20);
            c.NewPath();
            c.MoveTo(40, 42 + (s < 0 ? 0 : 40));
            c.LineTo(80, 42 + (s < 0 ? 40 : 0));
            c.SetColor(pal::kWhite);
            c.Stroke(11);
        }
    });

    // Panels: the dialog body (sliced), a darker inset, a title ribbon, a screen dimmer.
    reg("ui_panel", 256, 256, [](Canvas& c) {
        c.RoundedRect(6, 6, 244, 244, 40);
        c.SetLinearGradient(0, 6, 0, 250, {{0, pal::kPanelLight}, {1, pal::kPanel}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(8);
        c.RoundedRect(16, 16, 224, 224, 32);
        c.SetColor(pal::WithAlpha(pal::kPanelEdge, 0.8f));
        c.Stroke(4);
    });
    reg("ui_panel_dark", 128, 128, [](Canvas& c) {
        c.RoundedRect(3, 3, 122, 122, 22);
        c.SetColor(Color::Bytes(20, 16, 34, 200));
        c.Fill(true);
        c.SetColor(pal::WithAlpha(pal::kInk, 0.8f));
        c.Stroke(4);
    });
    reg("ui_ribbon", 512, 120, [](Canvas& c) {
        // s mirrors the tail: for -1 it runs from x 8 to 78 with its notch at 33, for 1 from 504
        // to 434 with the notch at 479. The tails reach 18 pixels under the band, which spans 60
        // to 452 and is painted after them, so no gap can open.
        for (int s : {-1, 1}) {
            float x = s < 0 ? 8.0f : 504.0f;
            c.Polygon({{x, 40}, {x + s * -70.0f, 40}, {x + s * -70.0f, 110}, {x, 110}, {x + s * -25.0f, 75}});
            pal::InkFill(c, pal::Darker(pal::kRed, 0.3f), 5);
        }
        c.RoundedRect(60, 10, 392, 84, 12);
        c.SetLinearGradient(0, 10, 0, 94, {{0, pal::Lighter(pal::kRed, 0.2f)}, {1, pal::kRedDark}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(6);
    });
    reg("ui_dim", 8, 8, [](Canvas& c) {
        c.SetColor(Color::Bytes(8, 6, 16, 180));
        c.PaintAll();
    });
    reg("ui_glow", 128, 128, [](Canvas& c) {
        c.SetRadialGradient(64, 64, 0, 64, {{0, Color::Bytes(255, 250, 210, 255)}, {0.4f, Color::Bytes(255, 220, 120, 140)}, {1, Color::Bytes(255, 200, 80, 0)}});
        c.PaintAll();
    });
    reg("ui_rays", 256, 256, [](Canvas& c) {
        for (int i = 0; i < 12; ++i) {
            // Moving the origin to the centre before rotating turns the wedge around the middle.
            // Twelve steps of 30 degrees close the circle; a wedge spreads 18 pixels to either
            // side over 128, about 16 degrees in all, which leaves gaps of about 14. Save and
            // Restore keep the turns from adding up.
            c.Save();
            c.Translate(128, 128);
            c.Rotate(i * 30.0f);
            c.Polygon({{0, 0}, {128, -18}, {128, 18}});
            c.SetLinearGradient(0, 0, 128, 0, {{0, Color::Bytes(255, 240, 170, 200)}, {1, Color::Bytes(255, 240, 170, 0)}});
            c.Fill();
            c.Restore();
        }
    });

    // Bars: a dark track and fills; drawn sliced, so their round ends keep their shape.
    reg("ui_bar_bg", 256, 48, [](Canvas& c) {
        c.RoundedRect(3, 3, 250, 42, 21);
        c.SetColor(Color::Bytes(24, 18, 36, 230));
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(5);
    });
    auto fill = [](const std::string& name, Color col) {
        reg(name, 256, 40, [col](Canvas& c) {
            c.RoundedRect(1, 1, 254, 38, 19);
            c.SetLinearGradient(0, 0, 0, 40, {{0, pal::Lighter(col, 0.4f)}, {0.55f, col}, {1, pal::Darker(col, 0.3f)}});
            c.Fill();
            c.RoundedRect(12, 6, 232, 9, 4.5f);
            c.SetColor({1, 1, 1, 0.45f});
            c.Fill();
        });
    };
    fill("ui_bar_fill_green", pal::kHealth);
    fill("ui_bar_fill_red", pal::kRed);
    fill("ui_bar_fill_blue", pal::kMana);
    fill("ui_bar_fill_yellow", pal::kYellow);

    // Currencies and counters.
    reg("ui_mainmenu_header_icon_gold", 128, 128, [](Canvas& c) { coin(c, 64, 64, 56); });
    reg("ui_mainmenu_header_icon_diamond", 128, 128, [](Canvas& c) { diamond(c, 64, 66, 56); });
    reg("ui_mainmenu_header_icon_energy", 128, 128, [](Canvas& c) {
        c.Polygon({{74, 6}, {24, 72}, {58, 72}, {46, 122}, {104, 50}, {68, 50}});
        c.SetLinearGradient(0, 6, 0, 122, {{0, Color::Bytes(255, 250, 150)}, {1, Color::Bytes(255, 170, 20)}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(6);
    });
    reg("ui_mainmenu_header_bar", 320, 80, [](Canvas& c) {
        c.RoundedRect(4, 8, 312, 64, 32);
        c.SetColor(Color::Bytes(20, 16, 34, 210));
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(5);
    });
    reg("ui_icon_potion", 128, 128, [](Canvas& c) { potion(c, 64, 66, 52, pal::kMana); });
    reg("ui_icon_plus", 96, 96, [](Canvas& c) {
        c.Circle(48, 48, 42);
        pal::InkFill(c, pal::kGreen, 5);
        c.RoundedRect(40, 22, 16, 52, 4);
        c.RoundedRect(22, 40, 52, 16, 4);
        c.SetColor(pal::kWhite);
        c.Fill();
    });
    // The shackle is the half circle from 180 to 360 degrees, the upper half with y growing
    // downwards. It is stroked at 16 in ink and at 8 in grey, leaving 4 pixels of ink on each
    // side, and the body is painted last to cover its open ends at y 42.
    reg("ui_icon_lock", 96, 96, [](Canvas& c) {
        c.NewPath();
        c.Arc(48, 42, 20, 180, 360);
        c.SetColor(pal::kInk);
        c.Stroke(16);
        c.NewPath();
        c.Arc(48, 42, 20, 180, 360);
        c.SetColor(Color::Bytes(200, 200, 210));
        c.Stroke(8);
        c.RoundedRect(20, 42, 56, 44, 8);
        pal::InkFill(c, pal::kGold, 5);
    });
    // An eight-pointed star with shallow notches (44 against 56) forms the cogwheel. Its hole is
    // painted in the panel colour, not cut out, so on another background it shows as a disc.
    reg("ui_icon_settings", 128, 128, [](Canvas& c) {
        c.Star(64, 64, 56, 44, 8, -90);
        pal::InkFill(c, Color::Bytes(200, 205, 215), 6);
        c.Circle(64, 64, 18);
        pal::InkFill(c, pal::kPanel, 5);
    });

    // Stars.
    reg("ui_star_yellow", 96, 96, [](Canvas& c) { star(c, 48, 48, 44, true); });
    reg("ui_star_gray", 96, 96, [](Canvas& c) { star(c, 48, 48, 44, false); });

    // Skills and the potion button of the fight.
    skillIcon("ui_skill_heal", pal::kHealth, [](Canvas& c) {
        c.RoundedRect(66, 36, 28, 88, 8);
        c.RoundedRect(36, 66, 88, 28, 8);
        pal::InkFill(c, pal::kWhite, 5);
    });
    skillIcon("ui_skill_shield", pal::kMana, [](Canvas& c) {
        c.NewPath();
        c.MoveTo(80, 30);
        c.LineTo(122, 44);
        c.QuadTo(120, 104, 80, 132);
        c.QuadTo(40, 104, 38, 44);
        c.ClosePath();
        pal::InkFill(c, Color::Bytes(220, 235, 255), 6);
        c.MoveTo(80, 40);
        c.LineTo(80, 122);
        c.SetColor(pal::WithAlpha(pal::kMana, 0.7f));
        c.Stroke(8);
    });
    skillIcon("ui_skill_arrow_rain", pal::kFire, [](Canvas& c) {
        // Three arrows 26 pixels apart, leaning left as they fall; k % 2 drops the middle one by
        // 10. For k 1 the shaft runs from 70, 44 to 60, 114, and the head adds 18.2, so the lowest
        // tip is near y 132, inside the disc that ends at 154.
        for (int k = 0; k < 3; ++k) arrowGlyph(c, 44.0f + k * 26, 34.0f + (k % 2) * 10, 34.0f + k * 26, 104.0f + (k % 2) * 10, 7);
    });
    skillIcon("ui_skill_flash", pal::kPurple, [](Canvas& c) {
        c.Polygon({{92, 26}, {46, 88}, {78, 88}, {64, 136}, {118, 66}, {86, 66}});
        c.SetLinearGradient(0, 26, 0, 136, {{0, pal::kWhite}, {1, Color::Bytes(230, 200, 255)}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(6);
    });
    skillIcon("ui_skill_potion", Color::Bytes(60, 70, 140), [](Canvas& c) { potion(c, 80, 86, 46, pal::kMana); });

    // Chests: common, rare, epic, closed and open.
    const char* kinds[] = {"common", "rare", "epic"};
    // k is both the index into kinds and the kind given to chest, so the order of the names must
    // match the colour tables there. Closed and open pictures have the same size, so one can
    // replace the other in place.
    for (int k = 0; k < 3; ++k) {
        reg(std::string("ui_chest_") + kinds[k], 220, 200, [k](Canvas& c) { chest(c, k, false); });
        reg(std::string("ui_chest_") + kinds[k] + "_open", 220, 200, [k](Canvas& c) { chest(c, k, true); });
    }

    // Campaign map.
    reg("ui_campain_box_map_active", 180, 180, [](Canvas& c) {
        plate(c, 4, 4, 172, 172, 30, Color::Bytes(120, 200, 255), Color::Bytes(40, 100, 200), 7);
    });
    reg("ui_campain_box_map_locked", 180, 180, [](Canvas& c) {
        plate(c, 4, 4, 172, 172, 30, Color::Bytes(130, 130, 145), Color::Bytes(70, 70, 85), 7);
        c.NewPath();
        c.Arc(90, 78, 22, 180, 360);
        c.SetColor(pal::kInk);
        c.Stroke(16);
        c.NewPath();
        c.Arc(90, 78, 22, 180, 360);
        c.SetColor(Color::Bytes(200, 200, 210));
        c.Stroke(8);
        c.RoundedRect(60, 78, 60, 48, 9);
        pal::InkFill(c, pal::kGold, 5);
    });
    reg("ui_campain_box_star_yellow", 64, 64, [](Canvas& c) { star(c, 32, 32, 29, true); });
    reg("ui_campain_box_star_gray", 64, 64, [](Canvas& c) { star(c, 32, 32, 29, false); });
    reg("ui_campain_btn_next", 140, 140, [](Canvas& c) {
        plate(c, 2, 2, 136, 136, 68, pal::Lighter(pal::kGreen, 0.3f), pal::kGreenDark, 6);
        c.Polygon({{52, 36}, {98, 68}, {52, 100}});
        pal::InkFill(c, pal::kWhite, 5);
    });
    // Despite its name this is the grey twin of ui_campain_btn_next: the triangle points right
    // too. The campaign panel shows it on an arrow that cannot move and mirrors it for the left
    // side.
    reg("ui_campain_btn_back", 140, 140, [](Canvas& c) {
        plate(c, 2, 2, 136, 136, 68, Color::Bytes(150, 150, 160), Color::Bytes(80, 80, 92), 6);
        c.Polygon({{52, 36}, {98, 68}, {52, 100}});
        pal::InkFill(c, Color::Bytes(190, 190, 200), 5);
    });

    // Daily reward slots: the day's box and its title plate, active or locked; day 7 is bigger.
    auto slot = [](const std::string& name, int w, int h, bool active, bool big) {
        // The plate takes its size from the canvas, so one painter serves the 200 and the 420 wide
        // boxes. big changes the look of an active box alone; locked ones share the same greys.
        reg(name, w, h, [active, big](Canvas& c) {
            const float W = c.Width(), H = c.Height();
            Color top = active ? (big ? Color::Bytes(255, 220, 110) : Color::Bytes(130, 210, 255)) : Color::Bytes(120, 115, 135);
            Color bottom = active ? (big ? Color::Bytes(220, 120, 30) : Color::Bytes(50, 110, 210)) : Color::Bytes(64, 60, 78);
            plate(c, 3, 3, W - 6, H - 6, 28, top, bottom, 7);
            if (big && active) {
                c.Circle(W / 2, H * 0.55f, H * 0.3f);
                c.SetRadialGradient(W / 2, H * 0.55f, 0, H * 0.3f, {{0, {1, 1, 1, 0.5f}}, {1, {1, 1, 1, 0}}});
                c.Fill();
            }
        });
    };
    slot("ui_daily_reward_slot_active", 200, 240, true, false);
    slot("ui_daily_reward_slot_lock", 200, 240, false, false);
    slot("ui_daily_reward_slot_day7_active", 420, 240, true, true);
    slot("ui_daily_reward_slot_lock_day7", 420, 240, false, true);
    reg("ui_daily_reward_contain_titile_active", 200, 60, [](Canvas& c) {
        c.RoundedRect(4, 4, 192, 52, 18);
        c.SetLinearGradient(0, 4, 0, 56, {{0, pal::Lighter(pal::kRed, 0.25f)}, {1, pal::kRedDark}});
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(5);
    });
    reg("ui_daily_reward_contain_titile_lock", 200, 60, [](Canvas& c) {
        c.RoundedRect(4, 4, 192, 52, 18);
        c.SetColor(Color::Bytes(70, 66, 84));
        c.Fill(true);
        c.SetColor(pal::kInk);
        c.Stroke(5);
    });

    // Shop tabs.
    reg("ui_shop_tab_select", 300, 110, [](Canvas& c) {
        // The plate is 120 high from y 2 on a canvas of 110, so its bottom outline, which starts
        // at about y 112, falls outside the picture. The tab is thus open at the bottom and can
        // join what lies under it. The unselected tab uses the same numbers.
        plate(c, 2, 2, 296, 120, 30, pal::Lighter(pal::kYellow, 0.2f), pal::kYellowDark, 6);
    });
    reg("ui_shop_tab_unselect", 300, 110, [](Canvas& c) {
        plate(c, 2, 2, 296, 120, 30, pal::kPanelLight, pal::kPanel, 6);
    });

    // Daily mission icons, by mission kind.
    missionIcon("killlll", pal::kRed, [](Canvas& c) { skull(c, 64, 58, 32); });
    missionIcon("arrwww", pal::kFire, [](Canvas& c) { arrowGlyph(c, 26, 100, 92, 34, 9); });
    missionIcon("winnnn", pal::kYellow, [](Canvas& c) {
        c.NewPath();
        c.MoveTo(34, 30);
        c.LineTo(94, 30);
        c.QuadTo(94, 80, 64, 84);
        c.QuadTo(34, 80, 34, 30);
        c.ClosePath();
        pal::InkFill(c, pal::kGold, 5);
        c.RoundedRect(50, 84, 28, 12, 3);
        c.RoundedRect(40, 96, 48, 14, 4);
        pal::InkFill(c, pal::kGold, 5);
    });
    missionIcon("damageee", pal::kPurple, [](Canvas& c) {
        c.Star(64, 64, 46, 20, 8, -90);
        pal::InkFill(c, Color::Bytes(255, 230, 120), 5);
    });
    missionIcon("surr", pal::kGreenDark, [](Canvas& c) {
        c.NewPath();
        c.MoveTo(64, 22);
        c.LineTo(100, 36);
        c.QuadTo(98, 86, 64, 108);
        c.QuadTo(30, 86, 28, 36);
        c.ClosePath();
        pal::InkFill(c, Color::Bytes(200, 210, 220), 5);
        skull(c, 64, 62, 16);
    });
    missionIcon("campp", pal::kMana, [](Canvas& c) {
        c.NewPath();
        c.MoveTo(40, 104);
        c.LineTo(40, 24);
        c.SetColor(pal::kInk);
        c.Stroke(9);
        c.Polygon({{42, 26}, {96, 40}, {42, 60}});
        pal::InkFill(c, pal::kRed, 5);
    });
    missionIcon("headshotttt", pal::kRedDark, [](Canvas& c) {
        c.Circle(64, 64, 38);
        c.SetColor(pal::kWhite);
        c.Stroke(8);
        c.Circle(64, 64, 18);
        c.SetColor(pal::kRed);
        c.Fill();
        // Each quarter turn draws the same bar, which spans 30 to 50 pixels from the centre and so
        // crosses the ring at radius 38.
        for (int k = 0; k < 4; ++k) {
            c.Save();
            c.Translate(64, 64);
            c.Rotate(k * 90.0f);
            c.Rect(-4, -50, 8, 20);
            c.SetColor(pal::kWhite);
            c.Fill();
            c.Restore();
        }
    });
}

// Hands out the live list, not a copy: it is empty until RegisterMenuArt has run, and another run
// clears and refills it, so references to its strings must not be kept across that call.
const std::vector<std::string>& MenuPictureNames() { return names(); }

}  // namespace nockout
