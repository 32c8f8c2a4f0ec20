#include "app/first_look.h"

#include <memory>
#include <optional>

#include "data/game_data.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_arrange.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"
#include "services/boot.h"

namespace nockout {

namespace {

nk::UiSprite* flat(nk::World& w, nk::Object* parent, const char* name, nk::Vec2 pos, nk::Vec2 size, nk::Color c,
                   int depth) {
    nk::Object* o = w.Create(name, parent);
    o->SetLocalPosition(pos);
    auto* s = o->Add<nk::UiSprite>();
    s->picture = "white";
    s->size = size;
    s->color = c;
    s->depth = depth;
    return s;
}

nk::Label* text(nk::World& w, nk::Object* parent, const char* name, const std::string& t, nk::Vec2 pos, float size,
                nk::Color c, int depth) {
    nk::Object* o = w.Create(name, parent);
    o->SetLocalPosition(pos);
    auto* l = o->Add<nk::Label>();
    l->text = t;
    l->fontSize = size;
    l->color = c;
    l->outline = true;
    l->depth = depth;
    return l;
}

}  // namespace

// The boot scene's panel piece by piece, the same names, places, colours and depths (a test
// holds the two together), without the tip: choosing one needs the player's store.
void BuildFirstLook(nk::World& w) {
    w.Create("Main Camera")->Add<nk::Camera>()->background = nk::Color::Bytes(22, 28, 48);
    nk::Object* loader = w.Create("GameLoader");
    nk::Object* canvasObj = w.Create("LoadCanvas", loader);
    auto* canvas = canvasObj->Add<nk::UiCanvas>();
    canvas->priority = 250;
    canvas->sortingOrder = 800;
    nk::Object* panel = w.Create("LoadPanel", canvasObj);
    nk::FitToWindow(*panel, {1700, 1000});
    constexpr float kUprightBar = 900;
    constexpr float kBar = GameLoader::kBarWidth;
    auto upright = std::make_shared<nk::UiArrangement>();
    flat(w, panel, "Back", {0, 0}, {12000, 12000}, nk::Color::Bytes(22, 28, 48), 0)->blocksPointer = true;
    flat(w, panel, "Ground", {0, -390}, {12000, 12000}, nk::Color::Bytes(34, 44, 70), 1)->pivot = {0.5f, 1};
    text(w, panel, "Title", "NOCKOUT", {0, 230}, 170, nk::Color::Bytes(255, 214, 92), 2);
    text(w, panel, "Subtitle", "ARCHERY DUEL", {0, 100}, 56, nk::Color::Bytes(210, 222, 255), 2);
    const float barY = -170;
    upright->Add(&flat(w, panel, "BarFrame", {0, barY}, {kBar + 24, 62}, nk::Color::Bytes(8, 10, 20), 2)->GetObject(),
                 {{0, barY}, std::nullopt, 1, nk::Vec2{kUprightBar + 24, 62}});
    upright->Add(&flat(w, panel, "BarBack", {0, barY}, {kBar, 40}, nk::Color::Bytes(48, 56, 84), 3)->GetObject(),
                 {{0, barY}, std::nullopt, 1, nk::Vec2{kUprightBar, 40}});
    auto* bar = flat(w, panel, "sprLoad", {-kBar / 2, barY}, {0, 40}, nk::Color::Bytes(250, 196, 64), 4);
    bar->pivot = {0, 0.5f};
    text(w, panel, "lbLoad", LoadPercentText(0), {0, barY + 76}, 46, nk::kWhite, 5);
    nk::ArrangeForPortrait(*panel, {1000, 1000}, upright, [hb = nk::Handle<nk::Object>(&bar->GetObject())](bool portrait) {
        // The empty bar starts at the left end of the frame, whichever width it has.
        if (nk::Object* o = hb.get()) o->SetLocalPosition({-(portrait ? kUprightBar : kBar) / 2, o->LocalPosition().y});
    });
}

}  // namespace nockout
