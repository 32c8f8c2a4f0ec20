#include "match/screen_kit.h"

#include "platform/core/world.h"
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

}  // namespace nockout::screen
