#include "match/result_kit.h"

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
    nk::Object* corner = screen::Anchored(w, root, "TopLeft", {-1, 1}, {150, -80});
    out.menu = screen::Button(w, corner, "ui_btn_normal", "MENU", {0, 0}, {220, 90}, std::move(onMenu));
    out.menu->GetObject().name = "Menu";
    return out;
}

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

Rewards RewardsBlock(nk::World& w, nk::Object* root, const RewardsLayout& at) {
    Rewards out;
    screen::Picture(w, root, "ui_panel", at.panel, at.panelSize);
    screen::Label(w, root, "REWARDS", {at.panel.x, at.headerY}, 44, kGold)->depth = 2;
    screen::Picture(w, root, "ui_mainmenu_header_icon_gold", {at.coinX, at.currencyY}, {at.iconSize, at.iconSize})->depth = 2;
    out.gold = screen::Label(w, root, "+0", {at.coinX + at.amountGap, at.currencyY}, at.amountSize, kGold);
    screen::Picture(w, root, "ui_mainmenu_header_icon_diamond", {at.diamondX, at.currencyY}, {at.iconSize, at.iconSize})->depth = 2;
    out.diamond = screen::Label(w, root, "+0", {at.diamondX + at.amountGap, at.currencyY}, at.amountSize, kBlue);
    nk::Label* marker = screen::Label(w, root, "headshots pay diamonds", at.marker, 34, kBlue);
    marker->depth = 2;
    out.marker = &marker->GetObject();
    const char* names[4] = {"Kills", "Headshots", "Damage", "Arrows"};
    for (int i = 0; i < 4; ++i) {
        const float y = at.statFirstY - at.statStep * static_cast<float>(i);
        screen::Label(w, root, names[i], {at.statNameX, y}, at.statNameSize)->depth = 2;
        out.stats[static_cast<size_t>(i)] = screen::Label(w, root, "0", {at.statValueX, y}, at.statValueSize, kGold);
    }
    for (nk::Label* l : {out.gold, out.diamond, out.stats[0], out.stats[1], out.stats[2], out.stats[3]}) l->depth = 2;
    return out;
}

void ButtonRow::Arrange() {
    float total = 0;
    int shown = 0;
    for (auto& c : GetObject().Children())
        if (c->ActiveSelf())
            if (auto* s = c->Get<nk::UiSprite>()) {
                total += s->size.x;
                ++shown;
            }
    if (shown == 0) return;
    total += gap * static_cast<float>(shown - 1);
    float x = -total / 2;
    for (auto& c : GetObject().Children())
        if (c->ActiveSelf())
            if (auto* s = c->Get<nk::UiSprite>()) {
                c->SetLocalPosition({x + s->size.x / 2, 0});
                x += s->size.x + gap;
            }
}

nk::Object* Row(nk::World& w, nk::Object* root, nk::Vec2 centre) {
    nk::Object* row = w.Create("Buttons", root);
    row->SetLocalPosition(centre);
    row->Add<ButtonRow>();
    return row;
}

nk::Object* RowButton(nk::World& w, nk::Object* row, const char* picture, const char* caption, float width,
                      std::function<void()> onClick, float height) {
    nk::Button* b = screen::Button(w, row, picture, caption, {0, 0}, {width, height}, std::move(onClick));
    b->GetObject().name = caption;
    if (auto* r = row->Get<ButtonRow>()) r->Arrange();
    return &b->GetObject();
}

}  // namespace nockout::kit
