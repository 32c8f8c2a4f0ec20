/*
 * Builds the rating prompt on demand and runs its two buttons. EnsureRatePrompt finds or creates
 * the window with both text groups, Show stores the form in rateGameType, and OnEnable turns the
 * matching group on and the other off. RateNow marks the profile, opens the store page kept in the
 * world's context, pays the coins of the reward form and closes.
 */
#include "menus/rate_game_ui.h"

#include "data/player_data.h"
#include "data/wallet.h"
#include "menus/menu_kit.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_arrange.h"

namespace nockout {

void RateGameUI::OnEnable() {
    if (nk::Object* g = groupRateNormal.get()) g->SetActive(rateGameType == 0);
    if (nk::Object* g = groupRate5stars.get()) g->SetActive(rateGameType == 1);
}

namespace {
// A type of its own for the context lookup, so the callback cannot be mixed up with another
// function kept on the world.
struct StorePage {
    std::function<void()> open;
};
}  // namespace

std::function<void()>& RateGameUI::StorePageOf(nk::World& world) { return world.Context<StorePage>().open; }

void RateGameUI::Show(int32_t type) {
    rateGameType = type;
    // Off and on again, so that OnEnable runs with the new type even when the prompt is already
    // showing.
    GetObject().SetActive(false);
    GetObject().SetActive(true);
}

void RateGameUI::RateNow() {
    PlayerData::SetPlayerRateGame(1);
    if (const auto& open = StorePageOf(GetWorld())) open();
    else nk::log_warning("rate: the store's review page is not part of this build");
    if (rateGameType == 1) Wallet::Earn(ItemType::Gold, kRewardCoins);
    Close();
}

void RateGameUI::Close() { GetObject().SetActive(false); }

RateGameUI& EnsureRatePrompt(nk::World& w) {
    // Close only deactivates the object, so an earlier prompt can be used again.
    if (auto* existing = w.FindObjectOfType<RateGameUI>(true)) return *existing;
    nk::Object* canvasObj = w.Create("RateCanvas");
    auto* canvas = canvasObj->Add<nk::UiCanvas>();
    canvas->sortingOrder = 60;  // over the shop's counters
    nk::Object* win = menu::Dialog(w, canvasObj, "RateGame", {1000, 620});
    // The component sits on the window's parent, so Close hides everything under it and not the
    // window alone.
    nk::Object* root = win->Parent();
    auto* ui = root->Add<RateGameUI>();
    nk::Handle<RateGameUI> h(ui);
    // Upright the window is a little narrower and taller, the words in narrower lines.
    auto upright = std::make_shared<nk::UiArrangement>();
    upright->Add(win, {{0, 0}, std::nullopt, 1, nk::Vec2{920, 700}});
    auto group = [&](const char* name, const char* title, const char* text) {
        nk::Object* g = w.Create(name, win);
        nk::Label* t = screen::Label(w, g, title, {0, 200}, nk::TextSize(nk::TextRole::Heading),
                                     nk::Color::Bytes(255, 226, 120));
        t->shadow = true;
        nk::Label* body = screen::Label(w, g, text, {0, 60}, 36);
        body->wrap = true;
        body->size = {820, 160};
        upright->Add(&body->GetObject(), {{0, 60}, std::nullopt, 1, nk::Vec2{740, 160}});
        for (int i = 0; i < 5; ++i)
            screen::Picture(w, g, "ui_star_yellow", {(i - 2) * 90.0f, -60}, {80, 80});
        return nk::Handle<nk::Object>(g);
    };
    ui->groupRateNormal = group("Normal", "Enjoying Nockout?", "A rating on the store helps other archers find the game.");
    // The 8000 in the text is written out by hand and has to change together with kRewardCoins.
    ui->groupRate5stars = group("FiveStars", "Rate us 5 stars!",
                                "Rate the game on the store and take 8000 coins as our thanks.");
    menu::Button(w, win, "ui_btn_green", "RATE NOW", {-200, -195}, {340, 120}, [h] {
        if (RateGameUI* r = h.get()) r->RateNow();
    });
    menu::Button(w, win, "ui_btn_normal", "LATER", {200, -195}, {340, 120}, [h] {
        if (RateGameUI* r = h.get()) r->Close();
    });
    // The buttons are looked up by caption, so a changed caption has to change here too. Upright,
    // x goes from 200 to 190 on either side and the row drops from -195 to -225.
    for (const char* name : {"RATE NOW", "LATER"})
        if (nk::Object* b = win->Find(name)) upright->Add(b, {{b->LocalPosition().x * 0.95f, -225}});
    nk::ArrangeForPortrait(*root, {1040, 820}, upright);
    return *ui;
}

}  // namespace nockout
