/*
 * Runs two daily offers: a bow and an outfit sold for coins, and a loadout to play that earns a
 * chest. Both panels are built hidden and draw themselves from stored state, so the store, not the
 * widgets, decides what can still be bought, tried or claimed. The deal is one text record.
 * CheckToLoadNewDeal or the open panel's countdown replaces it on a later day, ShowDeal copies it
 * into the panel's ids and price, and BuyDeal charges that price and writes the record back as
 * bought, so ShowDeal must run before BuyDeal. The try panel works from a try count and a claim
 * flag held by GameData, which Refresh reads again each time.
 */
#include "progression/today_offers.h"

#include "data/game_data.h"
#include "data/game_utils.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "data/settlement.h"
#include "data/stored_text.h"
#include "data/text_format.h"
#include "data/wallet.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/store/settings_store.h"
#include "progression/chest_panel.h"
#include "progression/progression_links.h"
#include "progression/rewarded_video.h"
#include "progression/shop_ui.h"
#include "progression/ui_kit.h"

namespace nockout {

namespace {

// A reward tile used as a still picture of an offered item.
ChestRewardItem* itemTile(nk::World& w, nk::Object* parent, nk::Vec2 at) {
    ChestRewardItem* t = ChestRewardItem::Build(w, parent);
    t->GetObject().SetLocalPosition(at);
    return t;
}

// Sampling taph at 1 puts it at its end at once, so the tile stands as a finished picture instead
// of waiting for an animation.
void showTile(const nk::Handle<ChestRewardItem>& tile, ItemType type, int32_t id) {
    if (ChestRewardItem* t = tile.get()) {
        t->SetItem({type, id, 0});
        if (t->taph) t->taph->Sample(1);
    }
}

nk::Object* stage(nk::World& w, nk::Object* parent) {
    nk::Object* s = w.Create("Stage", parent);
    s->SetLocalPosition({-430, 10});
    ui::Pic(w, s, "ui_panel_dark", {0, 0}, {520, 560}, true)->sliceBorder = 0.2f;
    ui::Pic(w, s, "ui_glow", {0, 40}, {480, 480})->color = {1, 0.9f, 0.6f, 0.5f};
    // An empty anchor for the preview fighter. Both Build methods look it up by the name "dummy",
    // so the name must stay the same in all three places.
    nk::Object* d = w.Create("dummy", s);
    d->SetLocalPosition({0, -40});
    return s;
}

// Upright an offer's window stands tall: the figure top left, the two items beside it one over
// the other, the words and buttons under them across the window.
std::shared_ptr<nk::UiArrangement> uprightOffer(nk::Object* stage, nk::Object* right, nk::Label* title,
                                                ChestRewardItem* outfit, ChestRewardItem* bow) {
    // The right-hand group moves from {300, 40} to {0, 0}, so its children's offsets then count
    // from the same origin as the stage's. That is what lets the tiles at x 215 mirror the figure
    // at x -215.
    auto up = std::make_shared<nk::UiArrangement>();
    up->Add(stage, {{-215, 262}, std::nullopt, 0.8f});
    up->Add(right, {{0, 0}});
    up->Add(&title->GetObject(), {{0, -75}});
    up->Add(&outfit->GetObject(), {{215, 395}});
    up->Add(&bow->GetObject(), {{215, 130}});
    return up;
}

// The title breaks into lines inside the window it is shown in.
std::function<void(bool)> refitOfferTexts(nk::Label* title, nk::Label* note) {
    // The labels are held by handles because the returned function outlives this call and may run
    // after they are gone. A null note is allowed and skipped, which the try panel relies on.
    return [ht = nk::Handle<nk::Label>(title), hn = nk::Handle<nk::Label>(note)](bool portrait) {
        if (nk::Label* l = ht.get()) ui::SetFitted(l, l->text, 40, portrait ? 820 : 760);
        if (nk::Label* l = hn.get()) ui::SetFitted(l, l->text, 32, portrait ? 820 : 1300);
    };
}

}  // namespace

// --- Today's deal ---

std::string TodayDealUI::LastDealDate() { return stored_text::Read(kKey, kDefault); }
// Despite the name, v is the whole six-field record as FormatDeal writes it, not only a date.
void TodayDealUI::SetLastDealDate(const std::string& v) { nk::store().SetString(kKey, v); }

DealRecord TodayDealUI::GetDeal() {
    return stored_text::Parse<DealRecord>(kKey, kDefault, [](const std::string& t) {
        // The date comes from the same text through GetDate, and fields 3 to 5 are bow, outfit and
        // bought. Indexing up to v[5] relies on six numbers being delivered. The default text
        // gives 20 December 2017, bow 1, outfit 1, not bought.
        const std::vector<int32_t> v = text::ParseInts(t, ':', 6);
        DealRecord d;
        d.date = GameUtils::GetDate(t);
        d.bow = v[3];
        d.outfit = v[4];
        d.bought = v[5];
        return d;
    });
}

std::string TodayDealUI::FormatDeal(const DealRecord& d) {
    // The field order must match what GetDeal reads back. Numbers are not padded: 7 March 2024
    // with bow 4 and outfit 2, unsold, becomes "2024:3:7:4:2:0".
    return std::to_string(d.date.year) + ":" + std::to_string(d.date.month) + ":" + std::to_string(d.date.day) + ":" +
           std::to_string(d.bow) + ":" + std::to_string(d.outfit) + ":" + std::to_string(d.bought);
}

int32_t TodayDealUI::DealPrice(int32_t outfit, int32_t bow) {
    const GameData* gd = GameData::instance;
    const OutfitTemplate* o = gd ? gd->GetStickmanTemplate(outfit, true) : nullptr;
    const BowTemplateData* b = gd ? gd->GetBowTemplate(bow) : nullptr;
    // A price of 0 means there is nothing to sell, and BuyDeal refuses it, so a missing template
    // can never give the items away. With base prices of 100 and 140 the deal costs 5 x 240 =
    // 1200.
    if (!o || !b) return 0;
    return 5 * (o->equipment.BasePrice() + b->equipment.BasePrice());
}

void TodayDealUI::CheckToLoadNewDeal() {
    // The comparison is strict: a deal made today stays, and so does one dated ahead of the clock
    // after the clock is set back. The old default date makes the first check on a new profile
    // draw a deal.
    if (nk::LocalClock::Today() > GetDeal().date) LoadNewDeal();
}

void TodayDealUI::LoadNewDeal() {
    const GameData* gd = GameData::instance;
    if (!gd) {
        nk::log_warning("today's deal: no game tables, no new deal");
        return;
    }
    DealRecord d;
    d.date = nk::LocalClock::Today();
    // The limit is one rank above the best the player owns, so the deal can offer a step up: with
    // a best bow of rank 2, the draw reaches rank 3.
    d.bow = gd->GetRandomBowIDByRankEqualOrLower(InventorySystem::BestRankWeapon() + 1, false);
    d.outfit = gd->GetRandomStickmanIDByRankEqualOrLower(InventorySystem::BestRankOutfit() + 1, true, false);
    // A negative id means the draw found nothing. Leaving before the write keeps the previous
    // record whole, and the next check or countdown tick tries again.
    if (d.bow < 0 || d.outfit < 0) {
        nk::log_warning("today's deal: the tables hold no bow or outfit to offer");
        return;
    }
    d.bought = 0;
    SetLastDealDate(FormatDeal(d));
}

void TodayDealUI::ShowDeal() {
    const DealRecord d = GetDeal();
    BowID = d.bow;
    OutfitID = d.outfit;
    if (nk::Object* at = dummy.get()) {
        // The tiles are refilled only when the ids differ from those the preview holds. This test
        // has to come before preview.Show, which is given the new ids.
        if (preview.outfitID != OutfitID || preview.bowID != BowID) {
            showTile(outfitSlot, ItemType::Outfit, OutfitID);
            showTile(bowSlot, ItemType::Bow, BowID);
        }
        preview.Show(*at, OutfitID, BowID);
    }
    // This cached price is both what the label shows and what BuyDeal charges.
    price = DealPrice(OutfitID, BowID);
    const bool bought = d.bought == 1;
    if (groupBuy) groupBuy->SetActive(!bought);
    if (groupDone) groupDone->SetActive(bought);
    if (lbPrice) ui::SetFitted(lbPrice.get(), std::to_string(price), 48, 220);
    ui::SetButton(sprBuy.get(), bought ? "ui_btn_normal" : "ui_btn_green", !bought);
    if (nk::Button* b = sprBuy.get()) b->GetObject().SetActive(!bought);
}

void TodayDealUI::ShowDealPanel() {
    if (panelToShow) panelToShow->SetActive(true);
    ShowDeal();
    // A bought deal gets a fixed note and starts no countdown, which would write over that note.
    if (IsDealPurchased()) {
        if (lbBuy) ui::SetFitted(lbBuy.get(), kBoughtText, 32, noteWidth);
        return;
    }
    // Reopening the panel without closing it would otherwise leave two countdowns writing the same
    // label.
    StopRoutine(countdown_);
    countdown_ = StartRoutine(countTimeLeft());
}

nk::Routine TodayDealUI::countTimeLeft() {
    // The day is kept in a local, so the stored record is read again only after a rollover and not
    // on each tick.
    nk::LocalDate day = GetDeal().date;
    for (;;) {
        const int64_t left = GameUtils::GetTimeLeftInTicks(day, 1);
        // At exactly 0 the clock is still shown; the deal rolls over once the time is negative. If
        // LoadNewDeal could not draw, the old day stays and the next tick tries again. After a
        // rollover the note changes on the following tick, a second later.
        if (left < 0) {
            LoadNewDeal();
            ShowDeal();
            day = GetDeal().date;
        } else if (lbBuy) {
            ui::SetFitted(lbBuy.get(), "Limited-Time offer! Grab it before it expires: " + ui::Clock(left), 32, noteWidth);
        }
        // Waits in real time, so a paused or slowed game does not hold the countdown back.
        co_await nk::wait_real(1.0);
    }
}

void TodayDealUI::BuyDeal() {
    if (IsDealPurchased() || price <= 0) return;  // one purchase per deal, whatever the button says
    // The coins, the two items and the bought flag are one settlement.
    const int32_t bow = BowID, outfit = OutfitID;
    // The ids and price are copied before the settlement, so the coins taken, the items granted
    // and the record written all describe the same offer.
    const int64_t cost = price;
    if (!Settle([bow, outfit, cost] {
            // Paying comes first: returning false here ends the settlement before an item is added
            // or the record changes, and BuyDeal then leaves the panel as it was.
            if (!Wallet::Spend(ItemType::Gold, cost)) return false;  // the shop's coin counter flashes
            InventorySystem::AddItem(ItemType::Bow, bow, 0);
            InventorySystem::AddItem(ItemType::Outfit, outfit, 0);
            DealRecord d;
            // Stamped with the day of purchase, so CheckToLoadNewDeal keeps the bought record for
            // the rest of that day and replaces it on a later one.
            d.date = nk::LocalClock::Today();
            d.bow = bow;
            d.outfit = outfit;
            d.bought = 1;
            SetLastDealDate(FormatDeal(d));
            return true;
        }))
        return;
    // Has to stop before the bought note is set below, or the next tick would replace that note
    // with the time left.
    StopRoutine(countdown_);
    if (nk::Object* e = eff.get()) {
        e->SetActive(true);
        for (nk::Tween* t : e->GetAllInChildren<nk::Tween>()) {
            // Rewinding first lets the burst play from its start on a later purchase too, since
            // the tween stays at its end after a run.
            t->ResetToBeginning();
            t->PlayForward();
        }
    }
    if (groupBuy) groupBuy->SetActive(false);
    if (groupDone) groupDone->SetActive(true);
    ui::SetButton(sprBuy.get(), "ui_btn_normal", false);
    if (nk::Button* b = sprBuy.get()) b->GetObject().SetActive(false);
    if (lbBuy) ui::SetFitted(lbBuy.get(), kBoughtText, 32, noteWidth);
    // The alert is an optional link set elsewhere, so it is tested before the call; false turns it
    // off now that the deal is taken.
    if (const auto& badge = LinksOf(GetWorld()).dailyDealAlert) badge(false);
}

void TodayDealUI::Close() {
    // Build sets panelToShow to the object that carries this component, so hiding it also brings
    // OnDisable, which stops the countdown.
    if (panelToShow) panelToShow->SetActive(false);
}

// The id is not cleared, so the next ShowDealPanel passes the same one to StopRoutine again.
void TodayDealUI::OnDisable() { StopRoutine(countdown_); }

TodayDealUI* TodayDealUI::Build(nk::World& w, nk::Object* parent) {
    nk::Object* holder = w.Create("TodayDeal", parent);
    auto* p = holder->Add<TodayDealUI>();
    // The button callbacks hold this handle instead of the raw pointer, so a click that arrives
    // after the panel is destroyed does nothing.
    nk::Handle<TodayDealUI> hp(p);
    ui::Window win = ui::MakeWindow(w, holder, "Window", "Today's deal", {1500, 800}, [hp] {
        if (hp) hp->Close();
    });
    p->panelToShow = holder;
    nk::Object* st = stage(w, win.body);
    p->dummy = st->Find("dummy");
    nk::Object* right = w.Create("Offer", win.body);
    right->SetLocalPosition({300, 40});
    nk::Label* title = ui::Text(w, right, "A bow and an outfit, today only", {0, 250}, 40, 760);
    p->outfitSlot = itemTile(w, right, {-150, 60});
    p->bowSlot = itemTile(w, right, {150, 60});
    auto upright = uprightOffer(st, right, title, p->outfitSlot.get(), p->bowSlot.get());
    nk::Object* buy = w.Create("groupBuy", right);
    upright->Add(buy, {{0, -55}});
    p->groupBuy = buy;
    ui::Pic(w, buy, "ui_mainmenu_header_icon_gold", {-90, -120}, {70, 70});
    p->lbPrice = ui::Text(w, buy, "0", {-45, -120}, 48, 220, nk::TextAlign::Left);
    p->lbPrice->color = nk::Color::Bytes(255, 214, 80);
    nk::Object* done = w.Create("groupDone", right);
    p->groupDone = done;
    ui::Text(w, done, "Purchased!", {0, -120}, 52, 500)->color = nk::Color::Bytes(140, 255, 140);
    upright->Add(done, {{0, -55}});
    p->sprBuy = ui::Btn(w, right, "ui_btn_green", "Buy", {0, -230}, {320, 110}, [hp] {
        if (hp) hp->BuyDeal();
    });
    upright->Add(&p->sprBuy->GetObject(), {{0, -285}});
    // A burst of light over the items when the deal is bought.
    nk::Object* e = w.Create("eff", right);
    e->SetLocalPosition({0, 60});
    nk::UiSprite* flash = ui::Pic(w, e, "ui_rays", {0, 0}, {700, 700});
    flash->color = {1, 0.9f, 0.5f, 0};
    // The sprite starts with alpha 0 and its tween disabled, so nothing shows until BuyDeal plays
    // it: alpha jumps to 0.9 and fades out over 1.2 seconds, even while game time is paused.
    auto* fa = flash->GetObject().Add<nk::Tween>();
    fa->property = nk::TweenProperty::Alpha;
    fa->fromValue = 0.9f;
    fa->toValue = 0;
    fa->duration = 1.2f;
    fa->ignoreTimeScale = true;
    fa->SetEnabled(false);
    p->eff = e;
    // About halfway between the two upright tiles, which stand at y 395 and 130, so the burst
    // covers both.
    upright->Add(e, {{215, 260}});
    p->lbBuy = ui::Text(w, win.body, "", {0, -325}, 32, 1300);
    upright->Add(&p->lbBuy->GetObject(), {{0, -405}});
    ui::ArrangeUpright(win, {960, 1100}, upright, [refit = refitOfferTexts(title, p->lbBuy.get()), hp](bool portrait) {
        // Stored as well as applied, because the countdown fits the note again each second and
        // needs the width of the current layout.
        if (hp) hp->noteWidth = portrait ? 820 : 1300;
        refit(portrait);
    });
    holder->SetActive(false);
    return p;
}

// --- Today's try ---

void TodayTryUI::OnEnable() { Refresh(); }

void TodayTryUI::Refresh() {
    const TodayTry t = GameData::GetTodayTry();
    if (nk::Object* at = dummy.get()) {
        if (preview.outfitID != t.outfit || preview.bowID != t.bow) {
            showTile(outfitSlot, ItemType::Outfit, t.outfit);
            showTile(bowSlot, ItemType::Bow, t.bow);
        }
        preview.Show(*at, t.outfit, t.bow);
    }
    // Three states follow: before a try only the free button shows; after one, the video and claim
    // buttons; once claimed, the video button alone. The free and video buttons share one
    // position, so exactly one of them may be active.
    const bool tried = t.tryCount > 0, claimed = t.claim != 0;
    if (FreeTryButton) FreeTryButton->GetObject().SetActive(!tried);
    if (VideoTryButton) VideoTryButton->GetObject().SetActive(tried);
    if (ClaimRewardButton) ClaimRewardButton->GetObject().SetActive(tried && !claimed);
    const bool more = t.tryCount < kMaxTries;
    // With the tries used up, the video button stays in place but grey and disabled.
    ui::SetButton(VideoTryButton.get(), more ? "ui_btn_green" : "ui_btn_normal", more);
    // Fitted to their halves of the panel, so the two lines never run into each other.
    if (lbVideoLeft)
        ui::SetFitted(lbVideoLeft.get(), "Today's left: " + std::to_string(std::clamp(kMaxTries - t.tryCount, 0, kMaxTries)),
                      30, 330);
    if (lbClaimDesc)
        ui::SetFitted(lbClaimDesc.get(), !tried ? "Try once to get this gift" : claimed ? "Comeback tomorrow for more" : "",
                      30, 360);
}

void TodayTryUI::TryThisLoadout() {
    const TodayTry t = GameData::GetTodayTry();
    if (t.tryCount >= kMaxTries) return;
    // The try is stored before the match loads, so leaving the match early does not give it back.
    // The claim flag is passed through unchanged.
    GameData::ModifyTryDate(t.tryCount + 1, t.claim);
    if (GameData* gd = GameData::instance)
        gd->LoadGame(3, 0, 0);
    else
        nk::log_warning("today's try: no game data to start the match");
}

void TodayTryUI::WatchVideoToTryThisLoadout() {
    if (GameData::TryCount() > kMaxTries - 1) return;
    // The panel may be gone by the time the video ends, hence the handle. TryThisLoadout checks
    // the limit again, so a count that changed meanwhile still holds.
    nk::Handle<TodayTryUI> self(this);
    RewardedVideo::Show(GetWorld(), [self] {
        if (self) self->TryThisLoadout();
    });
}

void TodayTryUI::ClaimReward() {
    const TodayTry t = GameData::GetTodayTry();
    if (t.tryCount <= 0 || t.claim != 0) return;  // the gift comes once, after a try
    // The gift's flag is its payment: claimed and granted together.
    const int32_t tries = t.tryCount;
    ShopUI& shop = ShopUI::instance ? *ShopUI::instance : ShopUI::Ensure(GetWorld());
    // OpenChest runs this payment in the same store transaction as the rewards. If it cannot be
    // saved, the flag is not set either and the gift can still be claimed. The try count is
    // written back as it was.
    shop.OpenChest(kCommonChest, [tries] {
        GameData::ModifyTryDate(tries, 1);
        return true;
    });
    // Runs whether or not the chest opened, since it reads the stored flag: the claim button goes
    // only if the claim was really saved.
    Refresh();
}

void TodayTryUI::Close() { GetObject().SetActive(false); }

TodayTryUI* TodayTryUI::Build(nk::World& w, nk::Object* parent) {
    nk::Object* holder = w.Create("TodayTry", parent);
    auto* p = holder->Add<TodayTryUI>();
    nk::Handle<TodayTryUI> hp(p);
    ui::Window win = ui::MakeWindow(w, holder, "Window", "Today's try", {1500, 800}, [hp] {
        if (hp) hp->Close();
    });
    nk::Object* st = stage(w, win.body);
    p->dummy = st->Find("dummy");
    nk::Object* right = w.Create("Offer", win.body);
    right->SetLocalPosition({300, 40});
    nk::Label* title = ui::Text(w, right, "Play survival with this loadout!", {0, 250}, 40, 760);
    p->outfitSlot = itemTile(w, right, {-150, 60});
    p->bowSlot = itemTile(w, right, {150, 60});
    auto upright = uprightOffer(st, right, title, p->outfitSlot.get(), p->bowSlot.get());
    p->FreeTryButton = ui::Btn(w, right, "ui_btn_green", "Try for free", {-180, -140}, {330, 110}, [hp] {
        if (hp) hp->TryThisLoadout();
    });
    p->VideoTryButton = ui::Btn(w, right, "ui_btn_green", "Watch video: try", {-180, -140}, {330, 110}, [hp] {
        if (hp) hp->WatchVideoToTryThisLoadout();
    });
    p->sprVideoTry = p->VideoTryButton->GetObject().Get<nk::UiSprite>();
    p->lbVideoLeft = ui::Text(w, right, "", {-180, -225}, 30, 330);
    upright->Add(&p->FreeTryButton->GetObject(), {{-190, -200}});
    upright->Add(&p->VideoTryButton->GetObject(), {{-190, -200}});
    upright->Add(&p->lbVideoLeft->GetObject(), {{-190, -285}});
    // The gift waits here until the first try; the claim button covers it afterwards.
    nk::UiSprite* giftGlow = ui::Pic(w, right, "ui_glow", {180, -130}, {200, 200});
    giftGlow->color = {1, 0.9f, 0.6f, 0.5f};
    upright->Add(&giftGlow->GetObject(), {{190, -190}});
    upright->Add(&ui::Pic(w, right, "ui_chest_common", {180, -130}, {140, 128})->GetObject(), {{190, -190}});
    p->ClaimRewardButton = ui::Btn(w, right, "ui_btn_yellow", "", {180, -140}, {330, 110}, [hp] {
        if (hp) hp->ClaimReward();
    });
    ui::SetCaption(p->ClaimRewardButton.get(), "");
    // The picture and text are children of the button, so they appear and vanish with it when
    // Refresh switches it.
    ui::Pic(w, &p->ClaimRewardButton->GetObject(), "ui_chest_common", {-95, 6}, {96, 88});
    ui::Text(w, &p->ClaimRewardButton->GetObject(), "Claim gift", {40, 4}, 36, 190);
    p->lbClaimDesc = ui::Text(w, right, "", {180, -225}, 30, 360);
    upright->Add(&p->ClaimRewardButton->GetObject(), {{190, -200}});
    upright->Add(&p->lbClaimDesc->GetObject(), {{190, -285}});
    // Only the title is fitted again on a change of layout; the two status lines keep the fixed
    // widths Refresh gives them.
    ui::ArrangeUpright(win, {960, 1100}, upright, refitOfferTexts(title, nullptr));
    // Hidden as the last step, so that showing the panel brings OnEnable, whose Refresh picks the
    // right buttons; until then both the free and video buttons are active.
    holder->SetActive(false);
    return p;
}

}  // namespace nockout
