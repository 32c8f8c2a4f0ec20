/*
 * Gives the progression screens names under which a menu or the command line can open them and ask
 * whether they are up, and close them, chest openings aside. Registering only stores callbacks; a
 * screen is built when its open callback first needs it. The daily and today screens are looked up
 * in the world, while the shop, energy and chest panels belong to the one ShopUI and are reached
 * through its instance.
 */
#include "progression/progression_panels.h"

#include "data/game_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/panel_registry.h"
#include "platform/ui/ui_canvas.h"
#include "progression/daily_screens.h"
#include "progression/purchase_panel.h"
#include "progression/chest_panel.h"
#include "progression/shop_ui.h"
#include "progression/today_offers.h"

namespace nockout {

namespace {


// An entry given no close callback stores an empty function, which cannot be called; the chest
// openings are such entries.
void add(nk::PanelRegistry& r, const char* name, const char* help, std::function<void(nk::World&)> open,
         std::function<bool(nk::World&)> isOpen = {}, std::function<void(nk::World&)> close = {}) {
    r.Add({name, help, std::move(open), std::move(isOpen), std::move(close)});
}

// The canvas of the scene's progression screens: over the scene's own screens, under the shop's.
nk::Object* screens(nk::World& w) {
    // The canvas is recognised by its name alone, so this name and the one given to Create below
    // must stay equal, or another canvas would be made for the next screen.
    for (nk::UiCanvas* c : w.FindObjectsOfType<nk::UiCanvas>(true))
        if (c->GetObject().name == "ProgressionScreens") return &c->GetObject();
    nk::Object* o = w.Create("ProgressionScreens");
    // Below the shop's canvas, which BuildShop puts at 50.
    o->Add<nk::UiCanvas>()->sortingOrder = 10;
    return o;
}

// The scene's one screen of type T, built on first use.
template <class T>
T& screen(nk::World& w) {
    if (T* t = w.FindObjectOfType<T>(true)) return *t;
    // The shop is made before the screen, so that whatever the screen does while it is built can
    // count on ShopUI::instance.
    ShopUI::Ensure(w);
    return *T::Build(w, screens(w));
}

template <class T>
bool shown(nk::World& w) {
    // Finding the screen is not enough: hide only switches it off, so a closed one still exists.
    T* t = w.FindObjectOfType<T>(true);
    return t && t->GetObject().ActiveInHierarchy();
}

template <class T>
void hide(nk::World& w) {
    if (T* t = w.FindObjectOfType<T>(true)) t->GetObject().SetActive(false);
}

// T picks the panel at compile time; for a type not listed t stays null and the answer is false.
// The world is ignored because the shop is held in a static instance.
template <class T>
bool shopPanelShown(nk::World&) {
    if (!ShopUI::instance) return false;
    T* t = nullptr;
    if constexpr (std::is_same_v<T, PurchasePanelUI>) t = ShopUI::instance->purchaseUI.get();
    if constexpr (std::is_same_v<T, PurchaseEnergyUI>) t = ShopUI::instance->energyUI.get();
    if constexpr (std::is_same_v<T, CongratsPanelUI>) t = ShopUI::instance->chestPanel.get();
    return t && t->GetObject().ActiveInHierarchy();
}

// Closes through the panel's own method, the same one its window's close button calls.
template <class T>
void shopPanelHide(nk::World& w) {
    if (!ShopUI::instance) return;
    (void)w;
    if constexpr (std::is_same_v<T, PurchasePanelUI>) {
        if (auto* t = ShopUI::instance->purchaseUI.get()) t->BackToMenu();
    }
    if constexpr (std::is_same_v<T, PurchaseEnergyUI>) {
        if (auto* t = ShopUI::instance->energyUI.get()) t->Close();
    }
}

}  // namespace

void RegisterProgressionPanels(nk::PanelRegistry& r) {
    add(r, "daily-missions", "today's three missions, their claims and the set's chest",
        [](nk::World& w) { screen<DailyMissionUI>(w).GetObject().SetActive(true); }, shown<DailyMissionUI>,
        hide<DailyMissionUI>);
    add(r, "daily-reward", "the daily reward: seven days, plain or doubled claim",
        [](nk::World& w) { screen<DailyRewardUI>(w).GetObject().SetActive(true); }, shown<DailyRewardUI>,
        hide<DailyRewardUI>);
    add(r, "today-deal", "today's deal: a bow and an outfit for coins until midnight",
        [](nk::World& w) { screen<TodayDealUI>(w).ShowDealPanel(); }, shown<TodayDealUI>, hide<TodayDealUI>);
    add(r, "today-try", "today's try: a strong loadout in survival, then a chest",
        [](nk::World& w) { screen<TodayTryUI>(w).GetObject().SetActive(true); }, shown<TodayTryUI>, hide<TodayTryUI>);
    add(r, "shop", "the shop on its chest tab (buy or open free chests)",
        [](nk::World& w) { ShopUI::Ensure(w).OpenShopChest(); }, shopPanelShown<PurchasePanelUI>,
        shopPanelHide<PurchasePanelUI>);
    add(r, "chests", "the shop on its chest tab (same as shop)", [](nk::World& w) { ShopUI::Ensure(w).OpenShopChest(); },
        shopPanelShown<PurchasePanelUI>, shopPanelHide<PurchasePanelUI>);
    add(r, "free-rewards", "the shop on its free-rewards tab (videos for coins and diamonds)",
        [](nk::World& w) { ShopUI::Ensure(w).OpenShopFree(); }, shopPanelShown<PurchasePanelUI>,
        shopPanelHide<PurchasePanelUI>);
    // Null means that no action waits for the purchase; the panel then just closes after it.
    add(r, "energy", "the energy panel", [](nk::World& w) { ShopUI::Ensure(w).OpenShopEnergy(nullptr); },
        shopPanelShown<PurchaseEnergyUI>, shopPanelHide<PurchaseEnergyUI>);
    // No payment is passed, unlike the shop's buttons, which hand over a spend or a timer restart.
    // The kinds are 0 common, 1 rare and 2 epic.
    add(r, "chest-common", "a common chest opening (owned as it opens)", [](nk::World& w) { ShopUI::Ensure(w).OpenChest(0); },
        shopPanelShown<CongratsPanelUI>);
    add(r, "chest-rare", "a rare chest opening (owned as it opens)", [](nk::World& w) { ShopUI::Ensure(w).OpenChest(1); },
        shopPanelShown<CongratsPanelUI>);
    add(r, "chest-epic", "an epic chest opening (owned as it opens)", [](nk::World& w) { ShopUI::Ensure(w).OpenChest(2); },
        shopPanelShown<CongratsPanelUI>);
}

const nk::PanelRegistry& ProgressionPanels() {
    // Filled on the first call, and once only even if two threads come first together, so no name
    // is added twice.
    static nk::PanelRegistry r = [] {
        nk::PanelRegistry reg;
        RegisterProgressionPanels(reg);
        return reg;
    }();
    return r;
}


}  // namespace nockout
