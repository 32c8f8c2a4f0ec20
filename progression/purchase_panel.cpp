/*
 * Builds the shop window, with its chest and free-reward tabs, and the energy window, and turns
 * taps in them into purchases. A tap on a chest hands ShopUI::OpenChest the chest's kind and a
 * payment function, either a spend or a timer restart, so that paying and granting are settled
 * together. Offers for a video go through RewardedVideo::Show and are paid in its completion
 * callback. Build fills the panels' handles and leaves the panels hidden; switching one on
 * refreshes its figures through OnEnable, and ShopUI's timer keeps the chest countdowns moving.
 */
#include "progression/purchase_panel.h"

#include "data/player_data.h"
#include "data/settlement.h"
#include "data/wallet.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "progression/chests.h"
#include "progression/rewarded_video.h"
#include "progression/shop_ui.h"
#include "progression/ui_kit.h"

namespace nockout {

namespace {

constexpr const char* kTabOn = "ui_shop_tab_select";
constexpr const char* kTabOff = "ui_shop_tab_unselect";

// The dark picture has to stay the card's first child: the upright layouts reach it through
// Children().front() to give it another size. Whatever else a card holds is added after it.
nk::Object* card(nk::World& w, nk::Object* parent, nk::Vec2 at, nk::Vec2 size) {
    nk::Object* o = w.Create("Card", parent);
    o->SetLocalPosition(at);
    ui::Pic(w, o, "ui_panel_dark", {0, 0}, size, true)->sliceBorder = 0.2f;
    return o;
}

// A price on a button: the currency icon and the amount side by side.
void priceCaption(nk::World& w, nk::Button* b, const std::string& icon, const std::string& amount) {
    // The button's own caption is emptied so that it does not lie over the icon and the amount,
    // which are added as children of the button.
    ui::SetCaption(b, "");
    ui::Pic(w, &b->GetObject(), icon, {-62, 2}, {58, 58});
    ui::Text(w, &b->GetObject(), amount, {28, 4}, 38, 150);
}

}  // namespace

PurchasePanelUI* PurchasePanelUI::Build(nk::World& w, nk::Object* parent, ShopUI& shop) {
    nk::Object* holder = w.Create("ShopPanel", parent);
    auto* p = holder->Add<PurchasePanelUI>();
    p->controller = &shop;
    // The callbacks hold this handle instead of the raw pointer and test it first, so a tap that
    // arrives after the panel is gone does nothing.
    nk::Handle<PurchasePanelUI> hp(p);
    ui::Window win = ui::MakeWindow(w, holder, "Window", "Shop", {1560, 800}, [hp] {
        if (hp) hp->BackToMenu();
    });
    nk::Object* body = win.body;
    // Upright the window stands tall: the cards lie in rows, the picture left of the words.
    auto upright = std::make_shared<nk::UiArrangement>();

    // Tabs.
    nk::Button* tabChest = ui::Btn(w, body, kTabOn, "Chests", {-560, 290}, {330, 100}, [hp] {
        if (hp) hp->SelectChestTab();
    });
    nk::Button* tabFree = ui::Btn(w, body, kTabOff, "Free rewards", {-210, 290}, {330, 100}, [hp] {
        if (hp) hp->SelectFreeTab();
    });
    upright->Add(&tabChest->GetObject(), {{-200, 425}});
    upright->Add(&tabFree->GetObject(), {{150, 425}});
    p->sprChest = tabChest->GetObject().Get<nk::UiSprite>();
    p->sprFree = tabFree->GetObject().Get<nk::UiSprite>();

    // Chest tab: one card per kind.
    nk::Object* chests = w.Create("GroupChest", body);
    p->GroupChest = chests;
    // What differs between the three chest cards, so that one loop builds them. The timer, buy and
    // free pointers lead to the panel's handles, which the loop fills; onBuy and onFree are
    // methods, called later through the panel's handle.
    struct Kind {
        const char* name;
        const char* picture;
        const char* icon;
        std::string price;
        nk::Handle<nk::Label>* timer;
        nk::Handle<nk::Button>* buy;
        nk::Handle<nk::Button>* free;
        void (PurchasePanelUI::*onBuy)();
        void (PurchasePanelUI::*onFree)();
        const char* freeCaption;
    };
    // The prices come from the same constants the buy methods spend, so caption and charge agree.
    // The common chest's free button speaks of a video because FreeOpenCommonChest shows one
    // first; the other two open at once.
    const Kind kinds[] = {
        {"Common chest", "ui_chest_common", "ui_mainmenu_header_icon_gold", std::to_string(kCommonChestCoins), &p->lbCommonTime,
         &p->btnCommonBuy, &p->btnCommonFree, &PurchasePanelUI::BuyCommonChest, &PurchasePanelUI::FreeOpenCommonChest,
         "Watch video: Free"},
        {"Rare chest", "ui_chest_rare", "ui_mainmenu_header_icon_diamond", std::to_string(kRareChestDiamonds), &p->lbRareTime,
         &p->btnRareBuy, &p->btnRareFree, &PurchasePanelUI::BuyRareChest, &PurchasePanelUI::FreeOpenRareChest, "Open free"},
        {"Epic chest", "ui_chest_epic", "ui_mainmenu_header_icon_diamond", std::to_string(kEpicChestDiamonds), &p->lbEpicTime,
         &p->btnEpicBuy, &p->btnEpicFree, &PurchasePanelUI::BuyEpicChest, &PurchasePanelUI::FreeOpenEpicChest, "Open free"},
    };
    for (int i = 0; i < 3; ++i) {
        const Kind& k = kinds[i];
        // The cards are 440 wide and their centres lie at -480, 0 and 480, which leaves gaps of
        // 40. Upright they are stacked at 230, -50 and -330, each 270 tall, with gaps of 10.
        nk::Object* c = card(w, chests, {-480.0f + 480.0f * i, -60}, {440, 560});
        upright->Add(c, {{0, 230.0f - 280.0f * i}});
        upright->Add(c->Children().front().get(), {{0, 0}, std::nullopt, 1, nk::Vec2{820, 270}});
        upright->Add(&ui::Text(w, c, k.name, {0, 228}, 44, 400)->GetObject(), {{140, 80}});
        nk::UiSprite* glow = ui::Pic(w, c, "ui_glow", {0, 80}, {300, 300});
        glow->color = {1, 0.9f, 0.6f, 0.45f};
        upright->Add(&glow->GetObject(), {{-250, 0}, std::nullopt, 0.85f});
        upright->Add(&ui::Pic(w, c, k.picture, {0, 80}, {260, 236})->GetObject(), {{-250, 0}, std::nullopt, 0.85f});
        *k.timer = ui::Text(w, c, "", {0, -90}, 28, 410);
        upright->Add(&k.timer->get()->GetObject(), {{140, 22}});
        // Copied out of the table because the button's callback outlives it: kinds ends with
        // Build, and a reference into it would dangle.
        auto onBuy = k.onBuy;
        auto onFree = k.onFree;
        nk::Button* buy = ui::Btn(w, c, "ui_btn_blue", "", {0, -190}, {300, 100}, [hp, onBuy] {
            if (hp) (hp.get()->*onBuy)();
        });
        priceCaption(w, buy, k.icon, k.price);
        // Lies on the same spot as the buy button, in both layouts; ShowTimeChest leaves just one
        // of the two active.
        nk::Button* free = ui::Btn(w, c, "ui_btn_green", k.freeCaption, {0, -190}, {300, 100}, [hp, onFree] {
            if (hp) (hp.get()->*onFree)();
        });
        *k.buy = buy;
        *k.free = free;
        upright->Add(&buy->GetObject(), {{140, -65}});
        upright->Add(&free->GetObject(), {{140, -65}});
    }

    // Free-rewards tab: coins and diamonds for videos, a few a day.
    nk::Object* freeGroup = w.Create("GroupFreeReward", body);
    p->GroupFreeReward = freeGroup;
    struct Offer {
        const char* icon;
        const char* text;
        nk::Handle<nk::Label>* left;
        nk::Handle<nk::Button>* button;
        void (PurchasePanelUI::*watch)();
    };
    // The amounts in these captions are plain text, while the payment uses kVideoCoins and
    // kVideoDiamonds: a change to one needs the same change in the other.
    const Offer offers[] = {
        {"ui_mainmenu_header_icon_gold", "+1200 coins", &p->lbVideoCoinLeft, &p->btnVideoCoin, &PurchasePanelUI::WatchVideoGetCoin},
        {"ui_mainmenu_header_icon_diamond", "+5 diamonds", &p->lbVideoDiamondLeft, &p->btnVideoDiamond,
         &PurchasePanelUI::WathVideoGetDiamond},
    };
    for (int i = 0; i < 2; ++i) {
        const Offer& o = offers[i];
        // Two cards, 520 wide, at -300 and 300, with a gap of 80. Upright they lie at 155 and
        // -265, each 400 tall, with a gap of 20.
        nk::Object* c = card(w, freeGroup, {-300.0f + 600.0f * i, -60}, {520, 560});
        upright->Add(c, {{0, 155.0f - 420.0f * i}});
        upright->Add(c->Children().front().get(), {{0, 0}, std::nullopt, 1, nk::Vec2{820, 400}});
        nk::UiSprite* glow = ui::Pic(w, c, "ui_glow", {0, 110}, {300, 300});
        glow->color = {1, 0.9f, 0.6f, 0.45f};
        upright->Add(&glow->GetObject(), {{-230, 0}});
        upright->Add(&ui::Pic(w, c, o.icon, {0, 110}, {190, 190})->GetObject(), {{-230, 0}});
        upright->Add(&ui::Text(w, c, o.text, {0, -30}, 50, 460)->GetObject(), {{130, 95}});
        *o.left = ui::Text(w, c, "", {0, -100}, 32, 460);
        upright->Add(&o.left->get()->GetObject(), {{130, 25}});
        auto watch = o.watch;
        *o.button = ui::Btn(w, c, "ui_btn_green", "Watch video", {0, -195}, {340, 100}, [hp, watch] {
            if (hp) (hp.get()->*watch)();
        });
        upright->Add(&o.button->get()->GetObject(), {{130, -95}});
    }
    ui::ArrangeUpright(win, {960, 1100}, upright);
    // Left hidden with its timers and counts still blank; OnEnable fills them when the panel is
    // shown.
    holder->SetActive(false);
    return p;
}

// Brings counts and timers up to date at once, instead of leaving old figures until the shop's
// next tick, which can be a second away.
void PurchasePanelUI::OnEnable() {
    ShowNumVideoLeft();
    ShowTimeChest(FreeOpenChestCounter::GetTimeLeftChest(0), FreeOpenChestCounter::GetTimeLeftChest(1),
                  FreeOpenChestCounter::GetTimeLeftChest(2));
}

// Takes the time left for the common, rare and epic chest; zero or less means that the free one is
// ready. With 90, 0 and -5 the common card shows its price button and a white timer, and the other
// two show the free button and a green label. OnEnable calls it, and ShopUI::ChestTimer does so
// every second.
void PurchasePanelUI::ShowTimeChest(int64_t c, int64_t r, int64_t e) {
    auto one = [](int64_t t, nk::Handle<nk::Label>& label, nk::Handle<nk::Button>& buy, nk::Handle<nk::Button>& free) {
        if (buy) buy->GetObject().SetActive(t > 0);
        if (free) free->GetObject().SetActive(t <= 0);
        if (label) {
            label->text = FreeOpenChestCounter::TimerText(t);
            label->color = t <= 0 ? nk::Color::Bytes(140, 255, 140) : nk::kWhite;
        }
    };
    one(c, lbCommonTime, btnCommonBuy, btnCommonFree);
    one(r, lbRareTime, btnRareBuy, btnRareFree);
    one(e, lbEpicTime, btnEpicBuy, btnEpicFree);
}

// The groups and the tab pictures change together, so the lit tab matches the cards on view. The
// timers need no refresh here, since the shop's routine updates them even while this group is
// hidden.
void PurchasePanelUI::SelectChestTab() {
    if (GroupChest) GroupChest->SetActive(true);
    if (GroupFreeReward) GroupFreeReward->SetActive(false);
    if (sprChest) sprChest->picture = kTabOn;
    if (sprFree) sprFree->picture = kTabOff;
}

// The counts are read afresh here because no routine pushes them, as one does with the chest
// times.
void PurchasePanelUI::SelectFreeTab() {
    if (GroupChest) GroupChest->SetActive(false);
    if (GroupFreeReward) GroupFreeReward->SetActive(true);
    if (sprChest) sprChest->picture = kTabOff;
    if (sprFree) sprFree->picture = kTabOn;
    ShowNumVideoLeft();
}

namespace {

// A free chest is paid by starting its kind's timer again.
ChestPayment free_claim(int32_t kind) {
    // Nothing is restarted yet: the returned function runs as the chest's payment. OpenChest gives
    // up before using it when there are no game tables, and the timer then stays as it was. It
    // returns true in every case, as there is no balance that could fall short.
    return [kind] {
        FreeOpenChestCounter::SetNewTimeChest(kind);
        return true;
    };
}

}  // namespace

// The spend is handed over as a function and not made here, so that the chest is drawn first and
// paid for as its rewards are settled. If OpenChest stops for want of game tables, no coins have
// been taken.
void PurchasePanelUI::BuyCommonChest() {
    ShopUI* s = controller.get();
    if (!s) return;
    s->OpenChest(kCommonChest, [] { return Wallet::Spend(ItemType::Gold, kCommonChestCoins); });
}

void PurchasePanelUI::FreeOpenCommonChest() {
    if (FreeOpenChestCounter::GetTimeLeftChest(kCommonChest) > 0) return;  // not ready: the button is hidden
    nk::Handle<ShopUI> hs = controller;
    // The chest is opened from the completion callback, so a video closed early leaves the timer
    // alone. The callback needs the shop and not this panel, and tests the handle because the shop
    // may be gone when the video ends.
    RewardedVideo::Show(GetWorld(), [hs] {
        if (!hs) return;
        hs->OpenChest(kCommonChest, free_claim(kCommonChest));
    });
}

void PurchasePanelUI::BuyRareChest() {
    ShopUI* s = controller.get();
    if (!s) return;
    s->OpenChest(kRareChest, [] { return Wallet::Spend(ItemType::Diamond, kRareChestDiamonds); });
}

// After a claim the free button can stay visible until the next refresh, up to a second later. The
// timer has already been restarted by then, so this check turns a second tap away.
void PurchasePanelUI::FreeOpenRareChest() {
    ShopUI* s = controller.get();
    if (!s || FreeOpenChestCounter::GetTimeLeftChest(kRareChest) > 0) return;
    s->OpenChest(kRareChest, free_claim(kRareChest));
}

void PurchasePanelUI::BuyEpicChest() {
    ShopUI* s = controller.get();
    if (!s) return;
    s->OpenChest(kEpicChest, [] { return Wallet::Spend(ItemType::Diamond, kEpicChestDiamonds); });
}

void PurchasePanelUI::FreeOpenEpicChest() {
    ShopUI* s = controller.get();
    if (!s || FreeOpenChestCounter::GetTimeLeftChest(kEpicChest) > 0) return;
    s->OpenChest(kEpicChest, free_claim(kEpicChest));
}

// The two offers are judged separately: with 0 coin videos and 3 diamond videos left, only the
// coin button takes the plain picture and is set as unavailable. Must be called after a payment,
// since the labels do not follow the counts by themselves.
void PurchasePanelUI::ShowNumVideoLeft() {
    const int32_t coins = PlayerData::NumVideoCoinLeft(), diamonds = PlayerData::NumVideoDiamondLeft();
    if (lbVideoCoinLeft) lbVideoCoinLeft->text = "Today's left: " + std::to_string(coins);
    if (lbVideoDiamondLeft) lbVideoDiamondLeft->text = "Today's left: " + std::to_string(diamonds);
    ui::SetButton(btnVideoCoin.get(), coins > 0 ? "ui_btn_green" : "ui_btn_normal", coins > 0);
    ui::SetButton(btnVideoDiamond.get(), diamonds > 0 ? "ui_btn_green" : "ui_btn_normal", diamonds > 0);
}

// Static, so a finished video can be paid even when the panel is gone. The count is tested at the
// moment of paying: with one left, the first call earns 1200 coins and sets it to 0, and the next
// call returns false and earns nothing.
bool PurchasePanelUI::PayCoinVideo() {
    if (PlayerData::NumVideoCoinLeft() <= 0) return false;
    // The coins and the count are one settlement.
    return Settle([] {
        Wallet::Earn(ItemType::Gold, kVideoCoins);
        PlayerData::SetNumVideoCoinLeft(PlayerData::NumVideoCoinLeft() - 1);
        return true;
    });
}

// Has its own daily count, so used-up coin videos do not block it. Earning and counting down share
// one settlement, so the diamonds are not granted apart from the count that limits them.
bool PurchasePanelUI::PayDiamondVideo() {
    if (PlayerData::NumVideoDiamondLeft() <= 0) return false;
    return Settle([] {
        Wallet::Earn(ItemType::Diamond, kVideoDiamonds);
        PlayerData::SetNumVideoDiamondLeft(PlayerData::NumVideoDiamondLeft() - 1);
        return true;
    });
}

// This first check only spares the player a video that would pay nothing; the one that decides is
// in PayCoinVideo, when the video has ended. The handle is needed for the labels alone, not for
// the payment.
void PurchasePanelUI::WatchVideoGetCoin() {
    if (PlayerData::NumVideoCoinLeft() <= 0) return;
    nk::Handle<PurchasePanelUI> self(this);
    RewardedVideo::Show(GetWorld(), [self] {
        // Counted again at completion: a second tap while the video played must not pay twice.
        if (!PayCoinVideo()) return;
        if (self) self->ShowNumVideoLeft();
    });
}

void PurchasePanelUI::WathVideoGetDiamond() {
    if (PlayerData::NumVideoDiamondLeft() <= 0) return;
    nk::Handle<PurchasePanelUI> self(this);
    RewardedVideo::Show(GetWorld(), [self] {
        if (!PayDiamondVideo()) return;
        if (self) self->ShowNumVideoLeft();
    });
}

// The panel is hidden and not destroyed: ShopUI keeps its handle and switches the same one on
// again.
void PurchasePanelUI::BackToMenu() { GetObject().SetActive(false); }

// --- Energy ---

PurchaseEnergyUI* PurchaseEnergyUI::Build(nk::World& w, nk::Object* parent) {
    nk::Object* holder = w.Create("EnergyPanel", parent);
    auto* p = holder->Add<PurchaseEnergyUI>();
    nk::Handle<PurchaseEnergyUI> hp(p);
    ui::Window win = ui::MakeWindow(w, holder, "Window", "Energy", {1400, 760}, [hp] {
        if (hp) hp->Close();
    });
    p->lbEnergyNow = ui::Text(w, win.body, "", {0, 270}, 38, 1100);
    p->lbShort = ui::Text(w, win.body, "", {0, 222}, 32, 1100);
    p->lbShort->color = nk::Color::Bytes(255, 140, 120);
    // Upright the window stands tall: the three offers in rows, the picture beside the words.
    auto upright = std::make_shared<nk::UiArrangement>();
    upright->Add(&p->lbEnergyNow->GetObject(), {{0, 420}});
    upright->Add(&p->lbShort->GetObject(), {{0, 370}});
    // An empty icon marks the offer that costs no currency: its price text becomes the button's
    // caption, while the others get icon and amount from priceCaption.
    struct Offer {
        const char* gain;
        const char* icon;
        std::string price;
        void (PurchaseEnergyUI::*buy)();
    };
    // These are the figures on show. The amounts charged and added are written again in the Buy
    // methods, and the prices also in Update, so they have to be changed together.
    const Offer offers[] = {{"+6", "ui_mainmenu_header_icon_gold", std::to_string(2500), &PurchaseEnergyUI::Buy6Energy},
                            {"+15", "", "Watch video", &PurchaseEnergyUI::Buy15Energy},
                            {"+30", "ui_mainmenu_header_icon_diamond", "100", &PurchaseEnergyUI::Buy30Energy}};
    for (int i = 0; i < 3; ++i) {
        const Offer& o = offers[i];
        // Centres at -440, 0 and 440 with a width of 400 leave gaps of 40; upright the rows lie at
        // 205, -60 and -325, each 245 tall, with gaps of 20.
        nk::Object* c = card(w, win.body, {-440.0f + 440.0f * i, -60}, {400, 500});
        upright->Add(c, {{0, 205.0f - 265.0f * i}});
        upright->Add(c->Children().front().get(), {{0, 0}, std::nullopt, 1, nk::Vec2{820, 245}});
        nk::UiSprite* glow = ui::Pic(w, c, "ui_glow", {0, 90}, {280, 280});
        glow->color = {0.7f, 1, 0.7f, 0.45f};
        upright->Add(&glow->GetObject(), {{-250, 0}, std::nullopt, 0.75f});
        upright->Add(&ui::Pic(w, c, "ui_mainmenu_header_icon_energy", {0, 90}, {170, 170})->GetObject(),
                     {{-250, 0}, std::nullopt, 0.9f});
        upright->Add(&ui::Text(w, c, std::string(o.gain) + " energy", {0, -50}, 50, 360)->GetObject(), {{110, 50}});
        auto buy = o.buy;
        nk::Button* b = ui::Btn(w, c, i == 1 ? "ui_btn_green" : "ui_btn_blue", *o.icon ? "" : o.price, {0, -170},
                                {300, 100}, [hp, buy] {
                                    if (hp) (hp.get()->*buy)();
                                });
        if (*o.icon) priceCaption(w, b, o.icon, o.price);
        upright->Add(&b->GetObject(), {{110, -55}});
        // Only the offers paid from a balance are kept, because Update recolours them; the video
        // offer in the middle keeps its green.
        if (i == 0) p->btnCoins = b;
        if (i == 2) p->btnDiamonds = b;
    }
    ui::ArrangeUpright(win, {960, 1100}, upright);
    holder->SetActive(false);
    return p;
}

// Clears the refusal left from an earlier visit and fills in the figures at once.
void PurchaseEnergyUI::OnEnable() {
    if (lbShort) lbShort->text = "";
    Update();
}

// Reads the balances anew each time, so a change made while the window is open shows up. Only the
// picture turns grey: the button still takes taps, and the Buy method then says what is lacking.
// Exactly 2500 coins or 100 diamonds is enough.
void PurchaseEnergyUI::Update() {
    // An offer the balance cannot pay wears the grey of a button that cannot act.
    if (nk::Button* b = btnCoins.get())
        if (auto* s = b->GetObject().Get<nk::UiSprite>()) s->picture = PlayerData::Coin() >= 2500 ? "ui_btn_blue" : "ui_btn_normal";
    if (nk::Button* b = btnDiamonds.get())
        if (auto* s = b->GetObject().Get<nk::UiSprite>()) s->picture = PlayerData::Diamond() >= 100 ? "ui_btn_blue" : "ui_btn_normal";
    if (lbEnergyNow)
        lbEnergyNow->text = "Energy: " + std::to_string(PlayerData::Energy()) + "/" + std::to_string(PlayerData::MaxEnergy()) +
                            "   (a match costs 3)";
}

// The common end of the three purchases, called once the energy has been added. The action is
// copied before the panel closes, so it can run even if it sets another one or brings down the
// panel that held it.
void PurchaseEnergyUI::done() {
    // The waiting action runs after the panel closed: it may load another scene.
    std::function<void()> e = onPurchaseSuccess;
    Close();
    if (e) e();
}

// Price and energy share one settlement, and the spend comes first: with 2499 coins it returns
// false before any energy is added, and the panel stays open with the reason.
void PurchaseEnergyUI::Buy6Energy() {
    if (!Settle([] {
            if (!Wallet::SpendQuietly(ItemType::Gold, 2500)) return false;
            PlayerData::SetEnergy(PlayerData::Energy() + 6);
            return true;
        })) {
        // A settlement can fail for other causes than the price, so the message appears only when
        // the coins really fall short.
        if (lbShort && PlayerData::Coin() < 2500) lbShort->text = "Not enough coins: this offer costs 2500";
        return;
    }
    done();
}

// The energy is added before the handle is tested, so a video watched to the end counts even if
// the panel no longer exists. In that case the waiting action is not run.
void PurchaseEnergyUI::Buy15Energy() {
    nk::Handle<PurchaseEnergyUI> self(this);
    RewardedVideo::Show(GetWorld(), [self] {
        PlayerData::SetEnergy(PlayerData::Energy() + 15);
        if (self) self->done();
    });
}

// Follows the same order as Buy6Energy: a balance of exactly 100 diamonds pays and leaves 0, while
// 99 adds nothing and leads to the message.
void PurchaseEnergyUI::Buy30Energy() {
    if (!Settle([] {
            if (!Wallet::SpendQuietly(ItemType::Diamond, 100)) return false;
            PlayerData::SetEnergy(PlayerData::Energy() + 30);
            return true;
        })) {
        if (lbShort && PlayerData::Diamond() < 100) lbShort->text = "Not enough diamonds: this offer costs 100";
        return;
    }
    done();
}

// The close button ends here too, without a purchase; the waiting action is then not run, since
// only done calls it.
void PurchaseEnergyUI::Close() { GetObject().SetActive(false); }

}  // namespace nockout
