/*
 * Builds the menu's shared widgets from the screen kit's primitives: each builder creates its
 * objects under the given parent, adjusts their sprites and labels, and returns the one the caller
 * goes on working with. Panels, dialogs and badges come back switched off, so the caller can fill
 * or place them first and show them later. Titles also carry a small behaviour that refits the
 * ribbon to its text on every late update.
 */
#include "menus/menu_kit.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"

namespace nockout::menu {

nk::Object* Panel(nk::World& w, nk::Object* parent, const std::string& name) {
    nk::Object* o = w.Create(name, parent);
    o->Add<nk::Panel>();
    nk::FitToWindow(*o);
    o->SetActive(false);
    return o;
}

// The title's ribbon grows with its text (a world's name is longer than "Campaign").
class TitleRibbon : public nk::Behaviour {
public:
    nk::Handle<nk::Label> label;
    nk::Handle<nk::UiSprite> ribbon;
    void LateUpdate() override {
        nk::Label* l = label.get();
        nk::UiSprite* r = ribbon.get();
        if (!l || !r) return;
        // The text's width plus 14% and 150 for the ends, with a floor of 720. A text 800 wide
        // gives 800 * 1.14 + 150 = 1062; at 500 or less the floor holds.
        r->size.x = std::max(720.0f, l->PrintedSize().x * 1.14f + 150.0f);
    }
};

nk::Label* Title(nk::World& w, nk::Object* panel, const std::string& text) {
    nk::Object* top = screen::Anchored(w, panel, "Title", {0, 1}, {0, -205});
    nk::UiSprite* ribbon = screen::Picture(w, top, "ui_ribbon", {0, 0}, {720, 116});
    ribbon->drawMode = nk::DrawMode::Sliced;
    ribbon->sliceBorder = 0.3f;
    nk::Label* l = screen::Label(w, top, text, {0, 6}, nk::TextSize(nk::TextRole::Title));
    l->shadow = true;
    auto* fit = top->Add<TitleRibbon>();
    fit->label = l;
    fit->ribbon = ribbon;
    // Fits once right away, so the ribbon already has its width when Title returns.
    fit->LateUpdate();
    return l;
}

nk::Button* BackButton(nk::World& w, nk::Object* panel, std::function<void()> onClick) {
    nk::Object* corner = screen::Anchored(w, panel, "BackCorner", {-1, 1}, {130, -80});
    // Upright, the top edge holds the banner and the counters across its width: the button goes
    // to the bottom corner, under the thumb.
    if (auto* a = corner->Get<nk::UiAnchor>()) {
        a->uprightSide = nk::Vec2{-1, -1};
        // The y offset turns positive because the inset now counts upwards from the bottom edge.
        a->uprightOffset = nk::Vec2{130, 80};
    }
    return Button(w, corner, "ui_btn_red", "BACK", {0, 0}, {210, 100}, std::move(onClick));
}

nk::Object* Badge(nk::World& w, nk::Object* button) {
    auto* sprite = button->Get<nk::UiSprite>();
    // Half the button's size, to reach its corner from its centre: a 380 x 120 button gives {190,
    // 60} and puts the dot at {196, 46}. Without a sprite, a 100 x 100 button is assumed.
    nk::Vec2 half = sprite ? sprite->size * 0.5f : nk::Vec2{50, 50};
    // On the corner, clear of the caption's letters.
    nk::UiSprite* dot = screen::Picture(w, button, "ui_btn_red", {half.x + 6, half.y - 14}, {56, 56});
    dot->GetObject().name = "Badge";
    dot->drawMode = nk::DrawMode::Sliced;
    dot->sliceBorder = 0.45f;
    dot->depth = 20;
    nk::Label* mark = screen::Label(w, &dot->GetObject(), "!", {0, 2}, 44);
    mark->depth = 21;
    dot->GetObject().SetActive(false);
    return &dot->GetObject();
}

nk::Button* Button(nk::World& w, nk::Object* parent, const std::string& picture, const std::string& caption,
                   nk::Vec2 pos, nk::Vec2 size, std::function<void()> onClick, float fontSize) {
    nk::Button* b = screen::Button(w, parent, picture, {}, pos, size, std::move(onClick));
    b->GetObject().name = caption.empty() ? picture : caption;
    auto* s = b->GetObject().Get<nk::UiSprite>();
    s->sliceBorder = 0.3f;
    if (!caption.empty()) {
        // Without a font size, the text starts at 40% of the button's height: 48 on a button 120
        // high. The loop below then takes off one point at a time while the text is wider than 82%
        // of the button, and stops at 12 even if it still does not fit.
        nk::Label* l = screen::Label(w, &b->GetObject(), caption, {0, 2}, fontSize > 0 ? fontSize : size.y * 0.4f);
        l->GetObject().name = "Caption";
        l->depth = s->depth + 1;
        // A long caption shrinks until it clears the button's rounded ends.
        while (l->fontSize > 12 && l->PrintedSize().x > size.x * 0.82f) l->fontSize -= 1;
    }
    return b;
}

nk::Object* Dialog(nk::World& w, nk::Object* parent, const std::string& name, nk::Vec2 size) {
    nk::Object* root = w.Create(name, parent);
    root->Add<nk::Panel>();
    // Asks for 60 units of room on each side: a 900 x 460 window fits as 1020 x 580.
    nk::FitToWindow(*root, size + nk::Vec2{120, 120});
    // Far larger than the 1920 x 1080 layout, so the dimming still reaches the edges of very wide
    // or tall windows.
    nk::UiSprite* dim = screen::Picture(w, root, "ui_dim", {0, 0}, {12000, 12000});
    dim->color = nk::Color{0, 0, 0, 0.6f};
    dim->blocksPointer = true;
    nk::UiSprite* win = screen::Picture(w, root, "ui_panel", {0, 0}, size);
    win->drawMode = nk::DrawMode::Sliced;
    win->sliceBorder = 0.12f;
    win->blocksPointer = true;
    win->GetObject().name = "Window";
    root->SetActive(false);
    return &win->GetObject();
}

// A null button is ignored. Without a sprite only the touch state changes.
void SetButtonState(nk::Button* b, const std::string& picture, bool touchable) {
    if (!b) return;
    if (auto* s = b->GetObject().Get<nk::UiSprite>()) s->picture = picture;
    b->SetTouchEnabled(touchable);
}

}  // namespace nockout::menu
