/*
 * Makes the basic interface objects, each a new child of the given parent with its component
 * already set up, and relates interface positions to the world and to the window's shape. Button
 * is put together from Picture and Label. PlaceFigureAnchor and Upright both search up the parents
 * for the canvas, so they give a real answer only for objects that stand under one.
 */
#include "match/screen_kit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_canvas.h"

namespace nockout::screen {

nk::Label* Label(nk::World& w, nk::Object* parent, const std::string& text, nk::Vec2 pos, float fontSize,
                 nk::Color color) {
    nk::Object* o = w.Create("Label", parent);
    o->SetLocalPosition(pos);
    auto* l = o->Add<nk::Label>();
    l->text = text;
    l->fontSize = fontSize;
    l->color = color;
    l->outline = true;
    return l;
}

nk::UiSprite* Picture(nk::World& w, nk::Object* parent, const std::string& picture, nk::Vec2 pos, nk::Vec2 size) {
    nk::Object* o = w.Create(picture, parent);
    o->SetLocalPosition(pos);
    auto* s = o->Add<nk::UiSprite>();
    s->picture = picture;
    s->size = size;
    return s;
}

nk::Bar* Bar(nk::World& w, nk::Object* parent, nk::Vec2 pos, nk::Vec2 size, const std::string& fill) {
    nk::Object* o = w.Create("Bar", parent);
    o->SetLocalPosition(pos);
    auto* b = o->Add<nk::Bar>();
    b->size = size;
    b->fill = fill;
    // Anchored at its left end, so a shrinking fill keeps its start.
    b->pivot = {0, 0.5f};
    return b;
}

nk::Button* Button(nk::World& w, nk::Object* parent, const std::string& picture, const std::string& caption,
                   nk::Vec2 pos, nk::Vec2 size, std::function<void()> onClick) {
    nk::UiSprite* s = Picture(w, parent, picture, pos, size);
    s->drawMode = nk::DrawMode::Sliced;
    s->GetObject().name = caption.empty() ? picture : caption;
    auto* b = s->GetObject().Add<nk::Button>();
    // The wrapper lets a caller pass an empty function, since calling an empty std::function
    // throws.
    b->onClick.Subscribe([f = std::move(onClick)] {
        if (f) f();
    });
    if (!caption.empty()) {
        nk::Label* l = Label(w, &s->GetObject(), caption, {0, 0}, size.y * 0.45f);
        // One above the button's own picture, so the caption is drawn over it. The depth is read
        // once, here.
        l->depth = s->depth + 1;
        // A long caption shrinks until it fits inside the button's rounded ends.
        while (l->fontSize > 12 && l->PrintedSize().x > size.x * 0.82f) l->fontSize -= 1;
    }
    return b;
}

nk::Object* Anchored(nk::World& w, nk::Object* parent, const std::string& name, nk::Vec2 side, nk::Vec2 offset) {
    nk::Object* o = w.Create(name, parent);
    auto* a = o->Add<nk::UiAnchor>();
    a->side = side;
    a->offset = offset;
    return o;
}

namespace {

// The search begins with the object itself, so a canvas's own object finds its canvas.
const nk::UiCanvas* canvas_of(const nk::Object& o) {
    for (const nk::Object* a = &o; a; a = a->Parent())
        if (const auto* c = a->Get<nk::UiCanvas>()) return c;
    return nullptr;
}

}  // namespace

// Scales and moves a world-space anchor so that a figure stands with its feet at feetUi and looks
// heightUi tall on the interface. Without a main camera or a canvas it returns false and leaves
// the anchor untouched. figureHeight is a divisor and must not be zero.
bool PlaceFigureAnchor(nk::Transform& anchor, const nk::Object& screen, nk::Vec2 feetUi, float heightUi,
                       float figureHeight, float drop) {
    nk::World& w = anchor.GetWorld();
    nk::Camera* cam = nk::Camera::Main(w);
    const nk::UiCanvas* canvas = canvas_of(screen);
    if (!cam || !canvas) return false;
    // The feet are placed on the screen, which may be shrunk to fit the window.
    if (auto* fit = const_cast<nk::Object&>(screen).Get<nk::UiFit>()) fit->Apply();
    // Taken after the fit is applied, so the matrix includes the screen's current shrinking.
    const nk::Affine m = canvas->UiMatrix(screen);
    feetUi = m.Apply(feetUi);
    // The determinant is a scale of area, so its root is the scale of length: a screen shrunk to
    // half has 0.25, and a height of 200 becomes 100.
    heightUi *= std::sqrt(std::fabs(m.Det()));
    // World units per interface pixel, through the screen.
    const float unitsPerUi = canvas->Scaler().Scale() * cam->UnitsPerPixel();
    // A height of 300 at 0.02 world units per pixel is 6 units; for a figure 4 units tall, k is
    // 1.5.
    const float k = heightUi * unitsPerUi / figureHeight;
    const nk::Vec2 feet = cam->ScreenToWorld(canvas->UiToScreen(feetUi));
    anchor.SetLocalScale({k, k});
    // drop is measured in the figure's own units, so it grows with the figure: with k = 1.5, a
    // drop of 2 raises the anchor by 3.
    anchor.SetPosition(feet + nk::Vec2{0, drop * k});
    return true;
}

// An object outside any canvas counts as not upright.
bool Upright(const nk::Object& o) {
    const nk::UiCanvas* c = canvas_of(o);
    if (!c) return false;
    return nk::IsPortrait(c->VisibleSize());
}

// Calling this again for the same root returns the arrangement it already has, and tallDesign is
// then ignored.
nk::UiArrangement* Arrange(nk::Object& root, nk::Vec2 tallDesign) {
    if (nk::UiArrangement* a = nk::ArrangementOf(root)) return a;
    auto parts = std::make_shared<nk::UiArrangement>();
    parts->spread = kSpread;
    return nk::ArrangeForPortrait(root, tallDesign, std::move(parts)).get();
}

}  // namespace nockout::screen
