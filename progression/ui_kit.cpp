#include "progression/ui_kit.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/game_utils.h"
#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"

namespace nockout::ui {

nk::UiSprite* Pic(nk::World& w, nk::Object* parent, const std::string& picture, nk::Vec2 at, nk::Vec2 size,
                  bool sliced) {
    nk::Object* o = w.Create(picture, parent);
    o->SetLocalPosition(at);
    auto* s = o->Add<nk::UiSprite>();
    s->picture = picture;
    s->size = size;
    if (sliced) {
        s->drawMode = nk::DrawMode::Sliced;
        s->sliceBorder = 0.3f;
    }
    return s;
}

void SetFitted(nk::Label* l, const std::string& text, float size, float maxWidth) {
    if (!l) return;
    l->text = text;
    l->fontSize = size;
    l->outlineWidth = std::max(2.0f, size / 14);
    l->wrap = false;
    if (maxWidth <= 0) return;
    // Smaller down to a size still read on a tablet; a longer text takes a second line.
    const float floor = std::min(size, 28.0f);
    while (l->fontSize > floor && l->PrintedSize().x > maxWidth) l->fontSize -= 1;
    if (l->PrintedSize().x > maxWidth) {
        l->wrap = true;
        l->size = {maxWidth, 0};
    }
}

nk::Label* Text(nk::World& w, nk::Object* parent, const std::string& text, nk::Vec2 at, float size, float maxWidth,
                nk::TextAlign align) {
    nk::Object* o = w.Create("Label", parent);
    o->SetLocalPosition(at);
    auto* l = o->Add<nk::Label>();
    l->align = align;
    l->pivot = {align == nk::TextAlign::Left ? 0.0f : align == nk::TextAlign::Right ? 1.0f : 0.5f, 0.5f};
    l->outline = true;
    SetFitted(l, text, size, maxWidth);
    return l;
}

nk::Button* Btn(nk::World& w, nk::Object* parent, const std::string& picture, const std::string& caption, nk::Vec2 at,
                nk::Vec2 size, std::function<void()> onClick) {
    nk::UiSprite* s = Pic(w, parent, picture, at, size, true);
    s->sliceBorder = 0.45f;
    s->GetObject().name = caption.empty() ? picture : caption;
    auto* b = s->GetObject().Add<nk::Button>();
    if (onClick) b->onClick += std::move(onClick);
    nk::Label* l = Text(w, &s->GetObject(), caption, {0, 4}, std::min(36.0f, size.y * 0.42f), size.x * 0.84f);
    l->GetObject().name = "Caption";
    return b;
}

nk::Label* Caption(nk::Button* b) {
    if (!b) return nullptr;
    nk::Object* o = b->GetObject().Find("Caption");
    return o ? o->Get<nk::Label>() : nullptr;
}

void SetButton(nk::Button* b, const std::string& picture, bool touchable) {
    if (!b) return;
    if (auto* s = b->GetObject().Get<nk::UiSprite>()) s->picture = picture;
    b->SetTouchEnabled(touchable);
}

void SetCaption(nk::Button* b, const std::string& text) {
    nk::Label* l = Caption(b);
    auto* s = b ? b->GetObject().Get<nk::UiSprite>() : nullptr;
    if (l && s) SetFitted(l, text, std::min(36.0f, s->size.y * 0.42f), s->size.x * 0.84f);
}

Window MakeWindow(nk::World& w, nk::Object* parent, const std::string& name, const std::string& title, nk::Vec2 size,
                  std::function<void()> onClose) {
    Window win;
    win.root = w.Create(name, parent);
    // The frame sits 70 below the centre; its ribbon and close button stand out over its top.
    nk::FitToWindow(*win.root, {size.x + 100, size.y + 220});
    // The dim covers any screen shape and keeps presses from reaching what lies under it.
    nk::UiSprite* dim = Pic(w, win.root, "ui_dim", {0, 0}, {12000, 12000});
    dim->blocksPointer = true;
    dim->color = nk::kWhite;
    nk::Object* frame = w.Create("Frame", win.root);
    frame->SetLocalPosition({0, -70});
    nk::UiSprite* panel = Pic(w, frame, "ui_panel", {0, 0}, size, true);
    panel->sliceBorder = 0.2f;
    panel->blocksPointer = true;
    win.panel = panel;
    win.ribbon = Pic(w, frame, "ui_ribbon", {0, size.y / 2}, {520, 110});
    win.title = Text(w, frame, title, {0, size.y / 2 + 12}, 42, 400);
    win.body = w.Create("Body", frame);
    win.close = Btn(w, frame, "ui_btn_close", "", {size.x / 2 - 30, size.y / 2 - 30}, {100, 100}, std::move(onClose));
    if (auto* s = win.close->GetObject().Get<nk::UiSprite>()) s->drawMode = nk::DrawMode::Simple;
    win.close->onEdge = true;  // on the window's corner
    return win;
}

void ArrangeUpright(const Window& win, nk::Vec2 size, std::shared_ptr<nk::UiArrangement> parts,
                    std::function<void(bool)> also) {
    if (!win.root) return;
    if (!parts) parts = std::make_shared<nk::UiArrangement>();
    // A tall phone's height goes to the window: it grows taller, its content spreads out with it
    // and its ribbon, title and close button stay on its top edge.
    parts->spread = kTallSpread;
    if (win.panel) {
        nk::UiSpot panel{{0, 0}, std::nullopt, 1, size};
        panel.stretches = true;
        parts->Add(&win.panel->GetObject(), panel);
    }
    const float top = size.y / 2;
    if (win.ribbon) parts->Add(&win.ribbon->GetObject(), nk::UiSpot{{0, top}}.SpreadFrom(top));
    if (win.title) parts->Add(&win.title->GetObject(), nk::UiSpot{{0, top + 12}}.SpreadFrom(top));
    if (win.close) parts->Add(&win.close->GetObject(), nk::UiSpot{{size.x / 2 - 30, top - 30}}.SpreadFrom(top));
    // What the window holds and was given no upright place keeps its place, spread as the rest.
    if (win.body)
        for (const auto& c : win.body->Children())
            if (!parts->Holds(c.get())) parts->Place(c.get(), c->LocalPosition());
    // Rows and blocks spread apart; what stands inside one (a card's picture and words) keeps its
    // place in it. A group laid over the whole body (standing at its middle: a tab's cards, the
    // list of missions) is a layer of it: its rows spread as the body's do.
    std::vector<const nk::Object*> holders{win.panel ? win.panel->GetObject().Parent() : nullptr, win.body};
    if (win.body)
        for (const auto& c : win.body->Children())
            if (const auto at = parts->UprightAt(c.get()); at && at->x == 0 && at->y == 0 && !c->Get<nk::Widget>())
                holders.push_back(c.get());
    parts->SpreadOnlyIn(std::move(holders));
    nk::ArrangeForPortrait(*win.root, {size.x + 100, size.y + 220}, std::move(parts), std::move(also));
}

std::string Clock(int64_t ticks) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", GameUtils::GetHours(ticks), GameUtils::GetMinutes(ticks),
                  GameUtils::GetSeconds(ticks));
    return buf;
}

}  // namespace nockout::ui
