/*
 * Keeps one shop for all scenes: the currency counters at the top right, the purchase, energy and
 * chest panels, and the path of a chest from draw to reveal. BuildShop makes the object tree.
 * Awake claims the static instance and listens for refused purchases and remote settings, while
 * Start subscribes to the balances, fills the counters and starts the chest timer. A balance
 * change arrives as the new value and the difference, whose sign picks the gain or spend effect.
 * Callers use Ensure, which builds the shop when there is none.
 */
#include "progression/shop_ui.h"

#include "data/game_data.h"
#include "data/player_data.h"
#include "data/wallet.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"
#include "progression/chest_panel.h"
#include "progression/progression_links.h"
#include "progression/purchase_panel.h"
#include "progression/ui_kit.h"
#include "services/shop_link.h"

namespace nockout {

namespace {

struct Counter {
    nk::Label* value;
    nk::Label* spend;
    nk::Object* gain;
    nk::Button* plus;
};

// Added switched off, so that nothing plays until restartAll rewinds and starts it. Ignoring the
// time scale lets the effects run while game time is stopped.
nk::Tween* idle(nk::Object& o, nk::TweenProperty p, float duration) {
    auto* t = o.Add<nk::Tween>();
    t->property = p;
    t->duration = duration;
    t->ignoreTimeScale = true;
    t->SetEnabled(false);
    return t;
}

Counter makeCounter(nk::World& w, nk::Object* parent, const std::string& icon, nk::Vec2 at, float width,
                    std::function<void()> onPlus) {
    nk::Object* o = w.Create(icon, parent);
    o->SetLocalPosition(at);
    ui::Pic(w, o, "ui_mainmenu_header_bar", {0, 0}, {width, 76}, true)->sliceBorder = 0.5f;
    nk::Object* glow = w.Create("Gain", o);
    glow->SetLocalPosition({-width / 2 + 10, 0});
    nk::UiSprite* g = ui::Pic(w, glow, "ui_glow", {0, 0}, {170, 170});
    // Alpha 0 keeps the glow unseen until its fade is first played; the spend label below starts
    // the same way.
    g->color = {1, 0.95f, 0.6f, 0};
    // The glow is the object's first tintable: the alpha tween acts on it.
    nk::Tween* fade = idle(g->GetObject(), nk::TweenProperty::Alpha, 0.7f);
    fade->fromValue = 1;
    fade->toValue = 0;
    nk::Tween* grow = idle(g->GetObject(), nk::TweenProperty::Scale, 0.7f);
    grow->fromVec = {0.5f, 0.5f};
    grow->toVec = {1.6f, 1.6f};
    grow->curve = nk::TweenCurve::EaseOut;
    ui::Pic(w, o, icon, {-width / 2 + 10, 0}, {78, 78});
    Counter c{};
    c.value = ui::Text(w, o, "0", {10, 2}, 36, width - 150);
    c.plus = ui::Btn(w, o, "ui_icon_plus", "", {width / 2 - 8, 0}, {62, 62}, std::move(onPlus));
    c.plus->onEdge = true;  // on the counter's end
    if (auto* s = c.plus->GetObject().Get<nk::UiSprite>()) s->drawMode = nk::DrawMode::Simple;
    c.spend = ui::Text(w, o, "", {10, -70}, 34, 0);
    c.spend->color = {1, 0.45f, 0.4f, 0};
    nk::Tween* a = idle(c.spend->GetObject(), nk::TweenProperty::Alpha, 1.1f);
    a->fromValue = 1;
    a->toValue = 0;
    a->curve = nk::TweenCurve::EaseIn;
    // Over the same 1.1 seconds as the fade, the amount sinks from 50 to 120 below the counter's
    // centre.
    nk::Tween* p = idle(c.spend->GetObject(), nk::TweenProperty::Position, 1.1f);
    p->fromVec = {10, -50};
    p->toVec = {10, -120};
    p->curve = nk::TweenCurve::EaseOut;
    c.gain = &g->GetObject();
    return c;
}

// Rewinds before playing, so a second change during a running effect starts it over, with fade and
// movement in step.
void restartAll(nk::Object& o) {
    for (nk::Tween* t : o.GetAllInChildren<nk::Tween>()) {
        t->ResetToBeginning();
        t->PlayForward();
    }
}

}  // namespace

ShopUI* BuildShop(nk::World& w) {
    nk::Object* root = w.Create("ShopUI");
    auto* canvas = root->Add<nk::UiCanvas>();
    canvas->sortingOrder = 50;  // over the screens of every scene
    auto* shop = root->Add<ShopUI>();
    // Awake has already run inside Add. If it found another shop it marked this object for
    // destruction, so no panels are built on it and the existing shop is returned.
    if (shop->GetObject().PendingDestroy()) return ShopUI::instance;

    // Panels first: the counters are drawn over them, so a purchase shows its effect at once.
    nk::Object* panels = w.Create("Panels", root);
    shop->purchaseUI = PurchasePanelUI::Build(w, panels, *shop);
    shop->energyUI = PurchaseEnergyUI::Build(w, panels);
    shop->chestPanel = CongratsPanelUI::Build(w, panels);

    nk::Object* group = w.Create("CurrencyGroup", root);
    auto* anchor = group->Add<nk::UiAnchor>();
    anchor->side = {1, 1};
    anchor->offset = {-40, -100};  // under the advert banner of the top centre
    // The counters read at the scale of the screen they sit over, as far as the window's width
    // leaves them whole (they reach 1119 pixels in from the right edge).
    nk::UiFit* fit = nk::FitToWindow(*group, {1150, 300});
    fit->followScreen = true;
    nk::Handle<ShopUI> hs(shop);
    // This counter reaches farthest left: centre at -925, its icon 115 left of that and half the
    // icon 39 more, which makes -1079; the group's offset of -40 brings it to 1119 from the edge.
    // Moving or widening it means checking the 1150 given to FitToWindow.
    Counter energy = makeCounter(w, group, "ui_mainmenu_header_icon_energy", {-925, 0}, 250, [hs] {
        if (hs) hs->OpenShopEnergy(nullptr);
    });
    Counter coin = makeCounter(w, group, "ui_mainmenu_header_icon_gold", {-565, 0}, 300, [hs] {
        if (hs) hs->OpenShopFree();
    });
    Counter diamond = makeCounter(w, group, "ui_mainmenu_header_icon_diamond", {-180, 0}, 300, [hs] {
        if (hs) hs->OpenShopChest();
    });
    shop->lbEnergy = energy.value;
    shop->lbCoin = coin.value;
    shop->lbDiamond = diamond.value;
    shop->lbEnergyEff = energy.spend;
    shop->lbCoinEff = coin.spend;
    shop->lbDiamondEff = diamond.spend;
    shop->energyAddEff = energy.gain;
    shop->coinAddEff = coin.gain;
    shop->diamondAddEff = diamond.gain;
    // The flash of a counter the player cannot afford from: red back to white.
    for (auto [label, slot] : {std::pair{coin.value, &shop->coinFlash}, std::pair{diamond.value, &shop->diamondFlash}}) {
        // Colour and scale tweens both sit on the value label, so TingTing plays them together by
        // restarting everything on it.
        nk::Tween* t = idle(label->GetObject(), nk::TweenProperty::Colour, 0.9f);
        t->fromColor = {1, 0.15f, 0.1f, 1};
        t->toColor = nk::kWhite;
        t->style = nk::TweenStyle::Once;
        *slot = t;
        nk::Tween* s = idle(label->GetObject(), nk::TweenProperty::Scale, 0.45f);
        s->fromVec = {1.35f, 1.35f};
        s->toVec = {1, 1};
    }
    shop->CurrencyGroup = group;

    return shop;
}

ShopUI& ShopUI::Ensure(nk::World& world) {
    if (instance) return *instance;
    return *BuildShop(world);
}

// Runs before the panels and counters exist, as BuildShop adds them afterwards. It may therefore
// claim the instance and subscribe, but what writes to the labels has to wait for Start.
void ShopUI::Awake() {
    if (instance && instance != this) {
        nk::log_debug("shop: a second shop removes itself");
        GetObject().Destroy();
        return;
    }
    instance = this;
    GetObject().DontDestroyOnLoad();
    // The namespace is spelled out because the plain name would mean the member function, which
    // returns nothing to assign.
    rates = nockout::SetupChestRate();
    // A purchase the player cannot afford flashes its counter, wherever it was made.
    notEnoughSub_ = Wallet::OnNotEnough.Subscribe([](ItemType currency, int64_t) {
        if (instance) instance->TingTing(currency);
    });
    // The remote settings' rating prompt, also when they answered before this shop was built.
    RateGameType = ShopLink::remoteRateGameType;
    // Goes through the static instance and not this, so a late call finds null and does nothing.
    rateTypeSub_ = ShopLink::OnRateGameType.Subscribe([](int32_t t) {
        if (instance) instance->RateGameType = t;
    });
    // Lets other code of this world open the energy panel and leave an action to run after the
    // purchase. OnDestroy empties the hook again.
    HooksOf(GetWorld()).openEnergyShop = [](std::function<void()> onBought) {
        if (instance) instance->OpenShopEnergy(std::move(onBought));
    };
}

// A surplus shop has no labels or panels and must not subscribe or start a timer.
void ShopUI::Start() {
    if (instance != this) return;
    // The flag prevents double subscriptions and tells OnDestroy whether the three ids were ever
    // set.
    if (!subscribed_) {
        subscribed_ = true;
        coinSub_ = PlayerData::OnCoinChange.Subscribe([this](int64_t v, int64_t d) { ShowCoin(v, d); });
        diamondSub_ = PlayerData::OnDiamondChange.Subscribe([this](int64_t v, int64_t d) { ShowDiamond(v, d); });
        energySub_ = PlayerData::OnEnergyChange.Subscribe([this](int32_t v, int32_t d) { ShowEnergy(v, d); });
    }
    // A change of 0 writes the figures without playing an effect.
    ShowCoin(PlayerData::Coin(), 0);
    ShowDiamond(PlayerData::Diamond(), 0);
    ShowEnergy(PlayerData::Energy(), 0);
    SetupChestRate();
    FreeOpenChestCounter::SetTimeForFirstTime();
    StartRoutine(ChestTimer());
}

// A surplus shop leaves at once: clearing the instance and the hook on its way out would cut off
// the shop still in use. The balance callbacks hold this, so they must be removed before the
// object is gone.
void ShopUI::OnDestroy() {
    if (instance != this) return;
    instance = nullptr;
    if (subscribed_) {
        PlayerData::OnCoinChange.Unsubscribe(coinSub_);
        PlayerData::OnDiamondChange.Unsubscribe(diamondSub_);
        PlayerData::OnEnergyChange.Unsubscribe(energySub_);
    }
    Wallet::OnNotEnough.Unsubscribe(notEnoughSub_);
    ShopLink::OnRateGameType.Unsubscribe(rateTypeSub_);
    HooksOf(GetWorld()).openEnergyShop = nullptr;
}

void ShopUI::ShowCurrenncy(bool flag) {
    if (CurrencyGroup) CurrencyGroup->SetActive(flag);
}

// The change is negative here and brings its own minus sign: -300 is shown as "-300".
void ShopUI::spend(nk::Handle<nk::Label>& label, int64_t change) {
    if (!label) return;
    label->text = std::to_string(change);
    restartAll(label->GetObject());
}

void ShopUI::gain(nk::Handle<nk::Object>& effect) {
    if (effect) restartAll(*effect);
}

// Going from 500 to 200 coins arrives as 200 and -300: the counter reads 200 and the spend label
// plays. A gain plays the glow instead.
void ShopUI::ShowCoin(int64_t coin, int64_t d) {
    if (lbCoin) ui::SetFitted(lbCoin.get(), std::to_string(coin), 36, 150);
    if (d > 0) gain(coinAddEff);
    if (d < 0) spend(lbCoinEff, d);
}

void ShopUI::ShowDiamond(int64_t diamond, int64_t d) {
    if (lbDiamond) ui::SetFitted(lbDiamond.get(), std::to_string(diamond), 36, 150);
    if (d > 0) gain(diamondAddEff);
    if (d < 0) spend(lbDiamondEff, d);
}

void ShopUI::ShowEnergy(int32_t energy, int32_t d) {
    if (lbEnergy) ui::SetFitted(lbEnergy.get(), std::to_string(energy) + "/" + std::to_string(PlayerData::MaxEnergy()), 36, 100);
    if (d > 0) gain(energyAddEff);
    if (d < 0) spend(lbEnergyEff, d);
}

bool ShopUI::CheckEnoughCoin(int64_t price) { return Wallet::Has(ItemType::Gold, price); }

bool ShopUI::CheckEnoughDiamond(int64_t price) { return Wallet::Has(ItemType::Diamond, price); }

// Only gold and diamonds have a flash; for other types the label is null and the hidden header
// stays hidden.
void ShopUI::TingTing(ItemType t) {
    nk::Label* l = t == ItemType::Gold ? lbCoin.get() : t == ItemType::Diamond ? lbDiamond.get() : nullptr;
    if (!l) return;
    // The header may be hidden (during a match): a flash must be seen to mean anything.
    if (CurrencyGroup) CurrencyGroup->SetActive(true);
    restartAll(l->GetObject());
}

// The count goes up before the checks, so matches count even when the prompt is switched off by
// type 2 or the player has rated. From a stored count of 4, RatePromptAt is asked about 5.
void ShopUI::OpenRateGame() {
    const int32_t count = PlayerData::PlayCount() + 1;
    PlayerData::SetPlayCount(count);
    if (RateGameType == 2 || PlayerData::PlayerRateGame() != 0 || !RatePromptAt(count)) return;
    if (const auto& prompt = LinksOf(GetWorld()).showRatePrompt)
        prompt(RateGameType);
    else
        nk::log_warning("shop: the rating prompt is due (match " + std::to_string(count) + ") but no prompt screen is set");
}

void ShopUI::OpenShopEnergy(std::function<void()> e) {
    PurchaseEnergyUI* p = energyUI.get();
    if (!p) {
        nk::log_warning("shop: no energy panel");
        return;
    }
    // Set even when e is empty, which clears an action left from an earlier opening that ended
    // without a purchase.
    p->SetOnPurchaseSuccess(std::move(e));
    p->GetObject().SetActive(true);
}

void ShopUI::OpenShopChest() {
    if (PurchasePanelUI* p = purchaseUI.get()) {
        // Shown first and then switched, because the panel keeps the tab it was left on.
        p->GetObject().SetActive(true);
        p->SelectChestTab();
    }
}

void ShopUI::OpenShopFree() {
    if (PurchasePanelUI* p = purchaseUI.get()) {
        p->GetObject().SetActive(true);
        p->SelectFreeTab();
    }
}

void ShopUI::ShowVictorySpin(int32_t level) {
    if (const auto& wheel = LinksOf(GetWorld()).showVictorySpin)
        wheel(level);  // the wheel of the battle scene
    else
        nk::log_warning("victory spin: no reward wheel in this scene; the win's spin is lost");
}

void ShopUI::SetupChestRate() { rates = nockout::SetupChestRate(); }

// Without game tables the result is a gold reward with zeros, so the caller gets a value and not a
// failure.
ChestReward ShopUI::GetOneChestReward(const std::vector<ChestOpenItem>& rate) const {
    if (!GameData::instance) return {ItemType::Gold, 0, 0};
    return nockout::GetOneChestReward(rate, *GameData::instance);
}

// Draws, settles, then reveals. False means that nothing was opened, for want of tables or because
// the settlement failed, and no panel appears.
bool ShopUI::OpenChest(int32_t id, const ChestPayment& pay) {
    if (!GameData::instance) {
        nk::log_warning("shop: no game tables, the chest cannot be drawn");
        return false;
    }
    std::vector<ChestReward> rewards = DrawChest(id, rates, *GameData::instance);
    // Paid and owned before the reveal starts: a game that dies during it loses nothing.
    if (!SettleChest(rewards, pay)) return false;
    CongratsPanelUI* panel = chestPanel.get();
    // Still a success: the rewards were settled above and only the reveal is left out.
    if (!panel) {
        nk::log_warning("shop: no chest panel; the chest's rewards are granted at once");
        return true;
    }
    panel->GetObject().SetActive(true);
    // The rewards are moved into the panel, so nothing may read them after this; the settlement
    // has to come earlier.
    panel->SetShow(std::move(rewards), id);
    return true;
}

// Waits in real time, so the countdown goes on while game time is stopped. The panel is fetched
// anew each round, since it may have gone during the wait.
nk::Routine ShopUI::ChestTimer() {
    for (;;) {
        if (PurchasePanelUI* p = purchaseUI.get())
            p->ShowTimeChest(FreeOpenChestCounter::GetTimeLeftChest(0), FreeOpenChestCounter::GetTimeLeftChest(1),
                             FreeOpenChestCounter::GetTimeLeftChest(2));
        co_await nk::wait_real(1.0);
    }
}

}  // namespace nockout
