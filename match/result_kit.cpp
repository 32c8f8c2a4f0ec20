/*
 * Builds the shared parts of the pre-game and result screens from the screen kit's labels,
 * pictures and buttons, and hands back pointers for the caller to fill or show. Positions are
 * first set for the wide screen; the functions that take a UiArrangement then give it the upright
 * places for those same objects, so the parts must be built before they are placed. Result buttons
 * are the exception: ButtonRow works out their positions again each frame from whichever are
 * active.
 */
#include "match/result_kit.h"

#include <algorithm>
#include <vector>

#include "match/screen_kit.h"
#include "match/solo_ui.h"
#include "platform/core/world.h"

namespace nockout::kit {

using solo_screen::kBlue;
using solo_screen::kGold;
using solo_screen::kRed;

StartMenu StartAndMenu(nk::World& w, nk::Object* root, nk::Vec2 startPos, nk::Vec2 startSize,
                       std::function<void()> onStart, std::function<void()> onMenu) {
    StartMenu out;
    out.start = screen::Button(w, root, "ui_btn_green", "START", startPos, startSize, std::move(onStart));
    out.start->GetObject().name = "Start";
    // MENU sits at {0, 0} under this anchor, so moving the anchor to another corner takes the
    // button along.
    nk::Object* corner = screen::Anchored(w, root, "TopLeft", {-1, 1}, {150, -80});
    // Upright the counters take the whole top edge: MENU waits in the bottom corner, under the thumb.
    if (auto* a = corner->Get<nk::UiAnchor>()) {
        a->uprightSide = nk::Vec2{-1, -1};
        a->uprightOffset = nk::Vec2{150, 80};
    }
    out.menu = screen::Button(w, corner, "ui_btn_normal", "MENU", {0, 0}, {220, 90}, std::move(onMenu));
    out.menu->GetObject().name = "Menu";
    return out;
}

// Both banners stand on the same spot and neither is hidden here, so the caller has to choose the
// one to show. PlaceBanners relies on the ribbon height of 325 used here.
Banners ResultBanners(nk::World& w, nk::Object* root, const std::string& winText, float winSize, float ribbonWidth) {
    Banners out;
    out.win = w.Create("LeftWin", root);
    screen::Picture(w, out.win, "ui_ribbon", {0, 325}, {ribbonWidth, 135});
    screen::Label(w, out.win, winText, {0, 334}, winSize, kGold)->depth = 2;
    out.lose = w.Create("LeftLose", root);
    screen::Picture(w, out.lose, "ui_ribbon", {0, 325}, {ribbonWidth, 135})->color = nk::Color{0.55f, 0.55f, 0.6f, 1};
    screen::Label(w, out.lose, "DEFEAT", {0, 334}, 70, kRed)->depth = 2;
    return out;
}

void PlaceBanners(nk::UiArrangement& lay, const Banners& b, float ribbonY) {
    for (nk::Object* banner : {b.win, b.lose}) {
        if (!banner) continue;
        for (auto& c : banner->Children()) {
            // The ribbon and its word above it, as on the wide screen.
            const float above = c->LocalPosition().y - 325;
            // The word stands at 334, 9 above its ribbon, so a ribbonY of 467.5 puts it at 476.5.
            // The offset is read from the present position, which must still be the one
            // ResultBanners gave.
            lay.Place(c.get(), {c->LocalPosition().x, ribbonY + above});
        }
    }
}

Rewards RewardsBlock(nk::World& w, nk::Object* root, const RewardsLayout& at, nk::UiArrangement* lay) {
    Rewards out;
    // Everything stands on the panel, so the block moves as one.
    nk::Object* block = w.Create("Rewards", root);
    block->SetLocalPosition(at.panel);
    out.block = block;
    // The layout gives positions relative to the root, while the parts are children of the block;
    // this takes the panel's place away. With the panel at y = -50, a part at y = 100 gets the
    // local y 150.
    auto on = [&at](float x, float y) { return nk::Vec2{x - at.panel.x, y - at.panel.y}; };
    screen::Picture(w, block, "ui_panel", {0, 0}, at.panelSize);
    screen::Label(w, block, "REWARDS", on(at.panel.x, at.headerY), 44, kGold)->depth = 2;
    screen::Picture(w, block, "ui_mainmenu_header_icon_gold", on(at.coinX, at.currencyY), {at.iconSize, at.iconSize})->depth = 2;
    out.gold = screen::Label(w, block, "+0", on(at.coinX + at.amountGap, at.currencyY), at.amountSize, kGold);
    screen::Picture(w, block, "ui_mainmenu_header_icon_diamond", on(at.diamondX, at.currencyY), {at.iconSize, at.iconSize})->depth = 2;
    out.diamond = screen::Label(w, block, "+0", on(at.diamondX + at.amountGap, at.currencyY), at.amountSize, kBlue);
    nk::Label* marker = screen::Label(w, block, "headshots pay diamonds", on(at.marker.x, at.marker.y), 34, kBlue);
    marker->depth = 2;
    out.marker = &marker->GetObject();
    const char* names[4] = {"Kills", "Headshots", "Damage", "Arrows"};
    for (int i = 0; i < 4; ++i) {
        const float y = at.statFirstY - at.statStep * static_cast<float>(i);
        screen::Label(w, block, names[i], on(at.statNameX, y), at.statNameSize)->depth = 2;
        out.stats[static_cast<size_t>(i)] = screen::Label(w, block, "0", on(at.statValueX, y), at.statValueSize, kGold);
    }
    for (nk::Label* l : {out.gold, out.diamond, out.stats[0], out.stats[1], out.stats[2], out.stats[3]}) l->depth = 2;
    if (lay) {
        // Upright: the block's children in the order made above, each at its place on the panel.
        const nk::Vec2 tall[] = {
            {0, 0},                                   // the panel
            {0, 108},                                 // REWARDS
            {-300, 52}, {-190, 52},                   // coins
            {60, 52}, {170, 52},                      // diamonds
            {90, 8},                                  // headshots pay diamonds
            {-290, -50}, {-100, -50}, {125, -50}, {320, -50},   // kills, headshots
            {-290, -102}, {-100, -102}, {125, -102}, {320, -102},  // damage, arrows
        };
        size_t i = 0;
        // Places are matched to children by order alone: panel, header, two icons each followed by
        // its amount, marker, then four pairs of name and value, 15 in all. A part added or moved
        // above needs the same change in the list, or the parts after it land in each other's
        // places.
        for (auto& c : block->Children())
            if (i < std::size(tall)) lay->Place(c.get(), tall[i++], false);
        if (auto* panel = block->Children().front()->Get<nk::UiSprite>()) lay->Size(panel, {900, 320});
    }
    return out;
}

// Works in two passes: the first breaks the active buttons into lines, the second centres each
// line and the stack of lines. With three buttons 300 wide and 110 high, a gap of 30 and a
// maxWidth of 700, two fit (630) and the third would make 960, so it wraps. The step is 110 + 24 =
// 134, which puts the lines at y = 67 and -67, and the first line's buttons at x = -165 and 165.
void ButtonRow::Arrange() {
    struct Shown {
        nk::Object* object;
        nk::Vec2 size;
    };
    std::vector<std::vector<Shown>> lines(1);
    float lineWidth = 0, height = 0;
    for (auto& c : GetObject().Children()) {
        if (!c->ActiveSelf()) continue;
        auto* s = c->Get<nk::UiSprite>();
        // Children without a UiSprite have no size to lay out and keep their place.
        if (!s) continue;
        const float wider = lines.back().empty() ? s->size.x : lineWidth + gap + s->size.x;
        // An empty line takes its first button whatever the width, so a button wider than maxWidth
        // gets a line to itself and no line but the first can be empty.
        if (maxWidth > 0 && !lines.back().empty() && wider > maxWidth) {
            lines.emplace_back();
            lineWidth = s->size.x;
        } else {
            lineWidth = wider;
        }
        lines.back().push_back({c.get(), s->size});
        // The tallest button of all the lines sets the step, so lines are evenly spaced even when
        // their heights differ.
        height = std::max(height, s->size.y);
    }
    // With no button shown there is nothing to place, and line.size() - 1 below would wrap around
    // to a huge unsigned number.
    if (lines.front().empty()) return;
    const float step = height + lineGap;
    float y = step * static_cast<float>(lines.size() - 1) / 2;
    for (const auto& line : lines) {
        float total = gap * static_cast<float>(line.size() - 1);
        for (const Shown& b : line) total += b.size.x;
        float x = -total / 2;
        for (const Shown& b : line) {
            const nk::Vec2 at{x + b.size.x / 2, y};
            const nk::Vec2 now = b.object->LocalPosition();
            // LateUpdate comes through here each frame; a row that has not changed works out the
            // same numbers and writes nothing.
            if (now.x != at.x || now.y != at.y) b.object->SetLocalPosition(at);
            x += b.size.x + gap;
        }
        y -= step;
    }
}

nk::Object* Row(nk::World& w, nk::Object* root, nk::Vec2 centre) {
    nk::Object* row = w.Create("Buttons", root);
    row->SetLocalPosition(centre);
    row->Add<ButtonRow>();
    return row;
}

void PlaceRow(nk::UiArrangement& lay, nk::Object* row, nk::Vec2 tall, float width) {
    lay.Place(row, tall);
    // The callback stays with the arrangement and may run after the row is gone, so it looks the
    // row up through a handle.
    nk::Handle<nk::Object> h(row);
    lay.OnTurn([h, width](bool upright) {
        if (nk::Object* r = h.get())
            if (auto* b = r->Get<ButtonRow>()) {
                // Zero lifts the limit, which brings the row back to one line when the window
                // turns wide again.
                b->maxWidth = upright ? width : 0;
                b->Arrange();
            }
    });
}

nk::Object* RowButton(nk::World& w, nk::Object* row, const char* picture, const char* caption, float width,
                      std::function<void()> onClick, float height) {
    nk::Button* b = screen::Button(w, row, picture, caption, {0, 0}, {width, height}, std::move(onClick));
    b->GetObject().name = caption;
    // The button was made at {0, 0}; arranging now gives it and its neighbours their places
    // without waiting for LateUpdate.
    if (auto* r = row->Get<ButtonRow>()) r->Arrange();
    return &b->GetObject();
}

}  // namespace nockout::kit
