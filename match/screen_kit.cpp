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
    b->onClick.Subscribe([f = std::move(onClick)] {
        if (f) f();
    });
    if (!caption.empty()) {
        nk::Label* l = Label(w, &s->GetObject(), caption, {0, 0}, size.y * 0.45f);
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

const nk::UiCanvas* canvas_of(const nk::Object& o) {
    for (const nk::Object* a = &o; a; a = a->Parent())
        if (const auto* c = a->Get<nk::UiCanvas>()) return c;
    return nullptr;
}

}  // namespace

bool PlaceFigureAnchor(nk::Transform& anchor, const nk::Object& screen, nk::Vec2 feetUi, float heightUi,
                       float figureHeight, float drop) {
    nk::World& w = anchor.GetWorld();
    nk::Camera* cam = nk::Camera::Main(w);
    const nk::UiCanvas* canvas = canvas_of(screen);
    if (!cam || !canvas) return false;
    // The feet are placed on the screen, which may be shrunk to fit the window.
    if (auto* fit = const_cast<nk::Object&>(screen).Get<nk::UiFit>()) fit->Apply();
    const nk::Affine m = canvas->UiMatrix(screen);
    feetUi = m.Apply(feetUi);
    heightUi *= std::sqrt(std::fabs(m.Det()));
    // World units per interface pixel, through the screen.
    const float unitsPerUi = canvas->Scaler().Scale() * cam->UnitsPerPixel();
    const float k = heightUi * unitsPerUi / figureHeight;
    const nk::Vec2 feet = cam->ScreenToWorld(canvas->UiToScreen(feetUi));
    anchor.SetLocalScale({k, k});
    anchor.SetPosition(feet + nk::Vec2{0, drop * k});
    return true;
}

bool Upright(const nk::Object& o) {
    const nk::UiCanvas* c = canvas_of(o);
    if (!c) return false;
    return nk::IsPortrait(c->VisibleSize());
}

void Arrangement::Place(nk::Object* part, nk::Vec2 tall, bool spreads) {
    if (!part) return;
    const auto* a = part->Get<nk::UiAnchor>();
    Place(part, a ? a->offset : part->LocalPosition(), tall, spreads);
}

void Arrangement::Place(nk::Object* part, nk::Vec2 wide, nk::Vec2 tall, bool spreads) {
    if (!part) return;
    auto it = std::find_if(parts_.begin(), parts_.end(), [part](const Part& p) { return p.object.get() == part; });
    if (it == parts_.end()) it = parts_.insert(parts_.end(), Part{nk::Handle<nk::Object>(part), wide, tall});
    it->wide = wide;
    it->tall = tall;
    it->spreads = spreads;
    if (applied_) Put(*it);
}

void Arrangement::Size(nk::UiSprite* picture, nk::Vec2 tall, bool stretches) {
    if (!picture) return;
    sizes_.push_back({nk::Handle<nk::UiSprite>(picture), picture->size, tall, stretches});
    if (applied_) picture->size = SizeNow(sizes_.back());
}

nk::Vec2 Arrangement::SizeNow(const Sized& s) const {
    if (!tall_) return s.wide;
    return s.stretches ? nk::Vec2{s.tall.x, s.tall.y * stretch_} : s.tall;
}

nk::Vec2 Arrangement::Where(nk::Vec2 wide, nk::Vec2 tall, bool spreads) const {
    return tall_ ? nk::Vec2{tall.x, tall.y * (spreads ? stretch_ : 1.0f)} : wide;
}

void Arrangement::Put(const Part& p) const {
    nk::Object* o = p.object.get();
    if (!o) return;
    const nk::Vec2 at = Where(p.wide, p.tall, p.spreads);
    if (auto* a = o->Get<nk::UiAnchor>()) {
        // An anchored part counts from its edge: only the distance from the middle spreads.
        a->offset = tall_ ? p.tall : p.wide;
        a->Apply();
    } else if (o->LocalPosition().x != at.x || o->LocalPosition().y != at.y) {
        o->SetLocalPosition(at);
    }
}

void Arrangement::Apply(bool force) {
    const nk::UiCanvas* c = canvas_of(GetObject());
    if (!c) return;
    const nk::Vec2 visible = c->VisibleSize();
    const bool tall = nk::IsPortrait(visible);
    float stretch = 1;
    if (tall) {
        const float fit = std::min({1.0f, visible.x / tallDesign.x, visible.y / tallDesign.y});
        stretch = std::clamp(visible.y / fit / tallDesign.y, 1.0f, spread);
    }
    if (applied_ && !force && tall == tall_ && stretch == stretch_) return;
    applied_ = true;
    tall_ = tall;
    stretch_ = stretch;
    if (auto* fit = GetObject().Get<nk::UiFit>()) {
        fit->design = tall ? tallDesign : wideDesign;
        fit->Apply();
    }
    for (const Sized& s : sizes_)
        if (nk::UiSprite* p = s.picture.get()) p->size = SizeNow(s);
    for (const Part& p : parts_) Put(p);
    for (auto& f : onTurn)
        if (f) f(tall);
}

Arrangement* Arrange(nk::Object& root) {
    if (auto* a = root.Get<Arrangement>()) return a;
    if (!root.Get<nk::UiFit>()) nk::FitToWindow(root);
    return root.Add<Arrangement>();
}

}  // namespace nockout::screen
