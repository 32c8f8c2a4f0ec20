/*
 * Collects the visible texts, buttons and frames of the active canvases as rectangles in canvas
 * space, then compares them and returns a line for each distinct problem. Canvases are walked from
 * back to front, so an item's index in the list tells what is drawn over what, and a picture that
 * fills the window moves the layer count on. Only the highest layer that holds items is kept. The
 * checks then run over that list in turn: text height, the window's edges, and finally texts and
 * buttons against their neighbours.
 */
#include "platform/ui/layout_audit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/world.h"
#include "platform/render/markup.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

namespace nk {

namespace {

// The rectangles must share more than slack on both axes; with a slack of 2, edges that touch or
// overlap by 1 do not count.
bool overlaps(const UiRect& a, const UiRect& b, float slack) {
    return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack &&
           b.min.y < a.max.y - slack;
}
// The inner rectangle may stick out by up to slack on each side and still count as inside.
bool inside(const UiRect& in, const UiRect& out, float slack) {
    return in.min.x >= out.min.x - slack && in.max.x <= out.max.x + slack && in.min.y >= out.min.y - slack &&
           in.max.y <= out.max.y + slack;
}
// All four corners are mapped because a rotation or a mirroring can make a different one the
// extreme; the result is the upright box around them.
UiRect bounds(const Affine& m, const UiRect& r) {
    Vec2 c[4] = {m.Apply(r.min), m.Apply({r.max.x, r.min.y}), m.Apply(r.max), m.Apply({r.min.x, r.max.y})};
    UiRect out{c[0], c[0]};
    for (Vec2 p : c) {
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
    return out;
}

// One collected widget. The pointers refer to live objects of the world, so items are good only
// during one audit.
struct Item {
    enum Kind { Text, Button, Frame } kind;
    Widget* widget = nullptr;
    const Object* object = nullptr;  // the widget's object, or the button's
    UiRect outer{}, inner{};         // inner: the frame's room, a button's caption room
    bool frame = false;              // has a border (frames, and buttons on a frame picture)
    bool edge = false;               // a button that sits across its window's edge on purpose
    int layer = 0;
    size_t order = 0;
    std::string name;
};

std::string path_of(const Object& o) {
    std::string s = o.name;
    int n = 0;
    // Takes at most two parents and stops below the canvas, which gives names such as
    // "window/row/title".
    for (const Object* a = o.Parent(); a && n < 2; a = a->Parent(), ++n) {
        if (a->Get<UiCanvas>()) break;
        s = a->name + "/" + s;
    }
    return s;
}

std::string text_name(const Label& l) {
    std::string t = StripMarkup(l.text);
    std::replace(t.begin(), t.end(), '\n', ' ');
    if (t.size() > 40) t = t.substr(0, 37) + "...";
    return "text \"" + t + "\"";
}

// The drawn extent of a label's text in its object's space, as the renderer places it.
UiRect text_rect(Label& l) {
    const Vec2 printed = l.PrintedSize();
    // Wrapped text is aligned within the label's set width, while unwrapped text is its own box,
    // so alignment does not shift it. With a width of 200, 120 printed, a centred pivot and centre
    // alignment, x0 is -100 and left is -100 + 40 = -60.
    const Vec2 box = l.wrap ? Vec2{l.size.x, printed.y} : printed;
    const float x0 = -l.pivot.x * box.x, y0 = -l.pivot.y * box.y;
    float left = x0;
    if (l.align == TextAlign::Right) left = x0 + box.x - printed.x;
    if (l.align == TextAlign::Center) left = x0 + (box.x - printed.x) * 0.5f;
    // A line's height holds the accents and descenders; the letters' body sits inside it.
    const float trim = std::min(printed.y * 0.25f, l.fontSize * 0.18f);
    // The trim is at most a quarter of the printed height per side, so at least half of the height
    // is left to compare.
    return {{left, y0 + trim}, {left + printed.x, y0 + box.y - trim}};
}

// The clipping rectangle of the nearest clipping scroll view or panel above o, if any.
std::optional<UiRect> clip_of(const UiCanvas& canvas, const Object& o) {
    for (const Object* a = o.Parent(); a && a != &canvas.GetObject(); a = a->Parent()) {
        Vec2 half{};
        if (auto* sv = a->Get<ScrollView>(); sv && sv->clip) half = sv->viewSize * 0.5f;
        else if (auto* p = a->Get<Panel>(); p && p->clip) half = p->clipSize * 0.5f;
        else continue;
        // The view is centred on its object's origin, and its corners go through the canvas matrix
        // so that it can be compared with item rectangles.
        return bounds(canvas.UiMatrix(*a), {-half, half});
    }
    return std::nullopt;
}

UiRect shrink(const UiRect& r, const FrameEdges& e) {
    // y points up here, so the top edge comes off max.y and the bottom edge is added to min.y.
    return {{r.min.x + e.left, r.min.y + e.bottom}, {r.max.x - e.right, r.max.y - e.top}};
}

// Named "REWARDS" etc. in messages.
std::string describe(const Item& it) {
    // The static casts rely on the kind having been set from a successful dynamic_cast, so kind
    // and widget must be filled in before this is called.
    if (it.kind == Item::Text) return text_name(*static_cast<Label*>(it.widget)) + " (" + path_of(*it.object) + ")";
    if (it.kind == Item::Button) return "button \"" + it.object->name + "\"";
    auto* s = static_cast<UiSprite*>(it.widget);
    return "frame " + s->picture + " (" + path_of(*it.object) + ")";
}

}  // namespace

FrameEdges DrawnFrameEdges(Vec2 px, Vec2 drawn, bool sliced, float sliceBorder, const FrameEdges& e) {
    // A picture without a size has no scale to work with; zero edges make the whole rectangle the
    // room.
    if (px.x <= 0 || px.y <= 0) return {};
    const Vec2 d{std::fabs(drawn.x), std::fabs(drawn.y)};
    if (!sliced) {
        // An unsliced picture stretches evenly along each axis: a border of 10 in a picture 100
        // wide drawn at 200 ends at 20.
        const float kx = d.x / px.x, ky = d.y / px.y;
        return {e.left * kx, e.top * ky, e.right * kx, e.bottom * ky};
    }
    // The nine pieces as the renderer cuts them: the corners keep sliceBorder of the picture's
    // shorter side, drawn at sliceBorder of the rectangle's shorter side; the middle stretches.
    const float bt = sliceBorder * std::min(px.x, px.y);
    const float b = sliceBorder * std::min(d.x, d.y);
    // Maps a distance from one edge of the picture to the drawn rectangle: within the corner piece
    // by the corner's scale, beyond it by the stretch of the middle. For a 100 by 100 picture with
    // sliceBorder 0.25 drawn at 300 by 200, bt is 25 and b is 50. An edge at 10 lands at 20, and a
    // left edge at 40 lands at 50 + 15 * 200 / 50 = 110.
    auto along = [&](float t, float pictureLen, float drawnLen) {
        // Corners are held to half the length so that the two opposite ones cannot overlap.
        const float btl = std::min(bt, pictureLen * 0.5f), bl = std::min(b, drawnLen * 0.5f);
        if (btl <= 0) return t * drawnLen / pictureLen;
        if (t <= btl) return t * bl / btl;
        const float mid = pictureLen - 2 * btl;
        return bl + (mid > 0 ? (t - btl) * (drawnLen - 2 * bl) / mid : 0.0f);
    };
    return {along(e.left, px.x, d.x), along(e.top, px.y, d.y), along(e.right, px.x, d.x), along(e.bottom, px.y, d.y)};
}

std::vector<std::string> AuditLayout(World& world, const LayoutRules& rules) {
    std::vector<std::string> out;
    std::vector<UiCanvas*> canvases;
    for (UiCanvas* c : world.FindObjectsOfType<UiCanvas>())
        if (c->IsActiveAndEnabled()) canvases.push_back(c);
    // Back to front; the stable sort keeps canvases of equal order as they were found. Layer and
    // order below run on across canvases, so both depend on this.
    std::stable_sort(canvases.begin(), canvases.end(), [](UiCanvas* a, UiCanvas* b) { return a->sortingOrder < b->sortingOrder; });
    if (canvases.empty()) return out;

    // The window's size and the text heights are both measured with the scaler of the rearmost
    // canvas.
    const UiScaler scaler = canvases.front()->Scaler();
    const Vec2 half = scaler.Visible() * 0.5f;
    const UiRect window{-half, half};
    const float shorter = std::min(scaler.screen.x, scaler.screen.y);
    const float slack = rules.slack;
    auto say = [&](const std::string& line) {
        // Equal lines are kept once, so two problems whose items have the same names show up as
        // one.
        if (std::find(out.begin(), out.end(), line) == out.end()) out.push_back(line);
    };

    std::vector<Item> items;
    int layer = 0;
    size_t order = 0;
    for (UiCanvas* canvas : canvases) {
        for (Widget* w : canvas->DrawOrder()) {
            // Counted before any skip, so the number is the widget's place in the whole drawing
            // order.
            ++order;
            if (w->DrawAlpha() < 0.05f) continue;
            const Object& o = w->GetObject();
            const Affine m = canvas->UiMatrix(o);
            const std::optional<UiRect> clip = clip_of(*canvas, o);
            Item it;
            it.widget = w;
            it.object = &o;
            it.order = order;
            if (auto* l = dynamic_cast<Label*>(w)) {
                // Text that is blank once its markup is stripped draws nothing that could collide.
                if (StripMarkup(l->text).find_first_not_of(" \n") == std::string::npos) continue;
                it.kind = Item::Text;
                it.outer = bounds(m, text_rect(*l));
                if (clip && !inside(it.outer, *clip, slack)) continue;  // scrolled, partly or wholly out of view
            } else if (auto* s = dynamic_cast<UiSprite*>(w)) {
                it.outer = bounds(m, w->LocalRect());
                // The covering picture itself never becomes an item, so it is not checked as a
                // frame. At an alpha of 0.3 or less it does not hide what is behind it and starts
                // no layer.
                if (inside(window, it.outer, slack) && s->DrawAlpha() > 0.3f) {
                    ++layer;  // a dimmer or a backdrop: what follows is in front of all before it
                    continue;
                }
                if (clip && !inside(it.outer, *clip, slack)) continue;
                std::optional<FrameArt> art = rules.frame ? rules.frame(*s) : std::nullopt;
                auto* button = o.Get<nk::Button>();
                // Plain pictures, neither a button nor a frame by the rules, may overlap anything
                // and are left out.
                if (!button && !art) continue;
                it.kind = button ? Item::Button : Item::Frame;
                it.frame = art.has_value();
                it.edge = button && button->onEdge;
                it.inner = it.outer;
                if (art) {
                    // The edges are worked out at the sprite's own size, but outer is in canvas
                    // units; this ratio converts them. A sprite 200 wide that covers 100 on the
                    // canvas halves its left and right edges. The floor of 1e-3 avoids a division
                    // by zero.
                    const Vec2 scale{std::fabs(it.outer.Size().x / std::max(1e-3f, s->size.x)),
                                     std::fabs(it.outer.Size().y / std::max(1e-3f, s->size.y))};
                    FrameEdges d = DrawnFrameEdges(art->picture, s->size, s->drawMode == DrawMode::Sliced,
                                                   s->sliceBorder, art->edges);
                    it.inner = shrink(it.outer, {d.left * scale.x, d.top * scale.y, d.right * scale.x, d.bottom * scale.y});
                }
            } else {
                continue;
            }
            it.layer = layer;
            it.name = describe(it);
            // Setting NK_LAYOUT_DEBUG in the environment prints each collected item to stderr,
            // including those that are dropped below as covered.
            if (std::getenv("NK_LAYOUT_DEBUG"))
                std::fprintf(stderr, "layer %d %s [%.0f %.0f %.0f %.0f] in [%.0f %.0f %.0f %.0f]\n", layer, it.name.c_str(),
                             it.outer.min.x, it.outer.min.y, it.outer.max.x, it.outer.max.y, it.inner.min.x, it.inner.min.y,
                             it.inner.max.x, it.inner.max.y);
            items.push_back(it);
        }
    }

    // What lies under the last dimmer or backdrop is covered: the screen is what is in front.
    int top = 0;
    for (const Item& it : items) top = std::max(top, it.layer);
    // From here on all items share one layer and the list no longer changes, so the pointers taken
    // into it below stay valid.
    std::erase_if(items, [top](const Item& it) { return it.layer != top; });

    for (const Item& it : items) {
        if (it.kind != Item::Text) continue;
        auto* l = static_cast<Label*>(it.widget);
        // Font size times canvas scale times the object's own scale gives window pixels. With a
        // shorter side of 720 and a share of 1/60 the limit is 12; the 0.01 absorbs rounding.
        const float px = l->fontSize * scaler.Scale() * std::fabs(it.object->LossyScale().y);
        if (px < shorter * rules.minTextShare - 0.01f) {
            char buf[112];
            std::snprintf(buf, sizeof buf, " is drawn %.1f px high, under %.1f px (1/60 of the window's shorter side)", px,
                          shorter * rules.minTextShare);
            say(it.name + buf);
        }
    }

    // Outside the window: a frame may reach past both edges (a band across the screen), nothing
    // may stop beyond one.
    for (const Item& it : items) {
        if (inside(it.outer, window, slack)) continue;
        if (it.kind == Item::Frame) {
            const bool acrossX = it.outer.min.x <= window.min.x + slack && it.outer.max.x >= window.max.x - slack;
            const bool acrossY = it.outer.min.y <= window.min.y + slack && it.outer.max.y >= window.max.y - slack;
            const bool inX = it.outer.min.x >= window.min.x - slack && it.outer.max.x <= window.max.x + slack;
            const bool inY = it.outer.min.y >= window.min.y - slack && it.outer.max.y <= window.max.y + slack;
            // Each axis must either span the window or stay within it. In a window from -640 to
            // 640, a frame from -700 to 700 passes on x, while one from 0 to 700 is reported.
            if ((acrossX || inX) && (acrossY || inY)) continue;
        }
        say(it.name + " reaches outside the window");
    }

    // A button and one placed inside it overlap by design, so such pairs are not compared.
    auto nested = [](const Item& a, const Item& b) {
        return a.object == b.object || a.object->IsChildOf(b.object) || b.object->IsChildOf(a.object);
    };
    // A border is crossed when the one overlaps the frame without lying inside its room.
    auto crosses_border = [&](const Item& a, const Item& f) {
        // With a frame from 0 to 100 whose room is 10 to 90, a text from 5 to 50 crosses the
        // border and one from 20 to 50 does not. An item that encloses the whole frame does not
        // cross it either.
        return f.frame && overlaps(a.outer, f.outer, slack) && !inside(a.outer, f.inner, slack) &&
               !inside(f.outer, a.outer, slack);
    };

    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        if (a.kind == Item::Text) {
            // Its host: the top-most frame or button below it holding its centre (a button it is
            // part of always hosts it).
            const Item* host = nullptr;
            const Item* owner = nullptr;  // the button it is part of
            // Only items drawn earlier can be below the text, and each match replaces the one
            // before, so the last one left is the top-most.
            for (size_t j = 0; j < i; ++j) {
                const Item& h = items[j];
                if (h.layer != a.layer || h.kind == Item::Text) continue;
                // A button holds only its own captions; another text on it crosses it.
                const bool own = a.object->IsChildOf(h.object);
                if (h.kind == Item::Button && !own) continue;
                if (h.outer.Contains(a.outer.Center())) host = &h;
                if (h.kind == Item::Button) owner = &h;
            }
            // A caption that has slid so far that its centre is outside every candidate is still
            // measured against its button.
            if (!host) host = owner;
            if (host && !inside(a.outer, host->inner, slack))
                say(a.name + " leaves its " + (host->kind == Item::Button ? "button " : "") + host->name);
            for (size_t j = 0; j < items.size(); ++j) {
                const Item& b = items[j];
                // The host was dealt with above; comparing it again would report the same fault
                // twice.
                if (j == i || b.layer != a.layer || &b == host) continue;
                if (b.kind == Item::Text) {
                    // Both texts of a pair reach this loop, so j > i reports the pair once. Pairs
                    // of a text and a button are seen from the text's side only and need no such
                    // test.
                    if (j > i && overlaps(a.outer, b.outer, slack)) say(a.name + " crosses " + b.name);
                } else if (b.kind == Item::Button) {
                    if (!a.object->IsChildOf(b.object) && overlaps(a.outer, b.outer, slack)) say(a.name + " crosses " + b.name);
                } else if (crosses_border(a, b) && (!host || b.order > host->order)) {
                    // A frame drawn before the host lies behind it, so its border is covered there
                    // and does not count; without a host every frame does.
                    say(a.name + " crosses the border of " + b.name);
                }
            }
        } else if (a.kind == Item::Button) {
            for (size_t j = 0; j < items.size(); ++j) {
                const Item& b = items[j];
                if (j == i || b.layer != a.layer || b.kind == Item::Text) continue;
                if (b.kind == Item::Button) {
                    if (j > i && !nested(a, b) && overlaps(a.outer, b.outer, slack)) say(a.name + " crosses " + b.name);
                } else if (!a.edge && b.object != a.object && !b.object->IsChildOf(a.object) && crosses_border(a, b)) {
                    // Frames on the button's own object or below it are its parts, and a button
                    // marked onEdge may cross a border.
                    say(a.name + " crosses the border of " + b.name);
                }
            }
        }
    }
    return out;
}

}  // namespace nk
