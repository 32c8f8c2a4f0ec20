#include "menus/menu_scene.h"

#include <algorithm>
#include <tuple>
#include <exception>

#include "data/game_data.h"
#include "data/inventory_system.h"
#include "match/animated_background_controller.h"
#include "match/plain_backdrop.h"
#include "menus/armory_ui.h"
#include "menus/campaign_ui.h"
#include "menus/leaderboard_ui.h"
#include "menus/menu_animation.h"
#include "menus/menu_kit.h"
#include "menus/menu_link.h"
#include "menus/rate_game_ui.h"
#include "menus/out_menu_ui.h"
#include "menus/panels_controller.h"
#include "menus/settings_panel_ui.h"
#include "platform/app/engine.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/panel_registry.h"
#include "platform/ui/ui_arrange.h"
#include "progression/ui_kit.h"
#include "platform/ui/ui_canvas.h"
#include "progression/chest_panel.h"
#include "progression/chests.h"
#include "progression/purchase_panel.h"
#include "progression/daily_mission.h"
#include "progression/progression_links.h"
#include "progression/progression_panels.h"
#include "progression/shop_ui.h"
#include "services/boot.h"
#include "services/rava.h"

namespace nockout {

namespace {


PanelsController* controller_in(nk::World& w) {
    auto* c = w.FindObjectOfType<PanelsController>();
    if (!c) nk::log_warning("menu: this screen opens in the menu scene only (--scene menu)");
    return c;
}

// Opens one of the six panels by index.
nk::PanelEntry panel_entry(const char* name, const char* help, int index) {
    return {name, help, [index](nk::World& w) {
                if (PanelsController* c = controller_in(w)) c->ShowPanel(index);
            }};
}

// --- main menu ---

void build_out_menu(nk::World& w, nk::Object* panels, PanelsController* pc) {
    nk::Object* p = menu::Panel(w, panels, "OutMenu");
    // Three columns side by side; the window's edges carry the outer two.
    nk::FitToWindow(*p, {1560, 1080});
    pc->panels[PanelsController::kOutMenu] = nk::Handle<nk::Object>(p);
    auto* ui = p->Add<OutMenuUI>();
    ui->panels = nk::Handle<PanelsController>(pc);
    ui->runArrivalStep = true;
    AttachProgressionToMenu(w, *ui, *pc);

    auto* anim = p->Add<MenuAnimation>();
    auto pop = [](nk::Button* b, float seconds) {
        nk::Tween* t = nk::TweenScale(b->GetObject(), {0, 0}, {1, 1}, seconds);
        t->curve = nk::TweenCurve::EaseOut;
        t->ignoreTimeScale = true;
        return nk::Handle<nk::Tween>(t);
    };

    // Upright, the three modes stand under the title and the other buttons in three columns
    // under them, each a little smaller.
    auto upright = std::make_shared<nk::UiArrangement>();
    upright->spread = 2;  // a tall phone spreads the two blocks over its height
    constexpr float kModesTop = 280, kColumnsTop = -185;  // the blocks' upper edges
    nk::Object* top = screen::Anchored(w, p, "Top", {0, 1}, {0, -235});
    upright->Add(top, {{0, -255}});
    nk::Label* title = screen::Label(w, top, "NOCKOUT", {0, 0}, 150, nk::Color::Bytes(255, 226, 120));
    title->shadow = true;
    title->outlineWidth = 6;
    screen::Label(w, top, "archery duels", {0, -100}, nk::TextSize(nk::TextRole::Heading), nk::Color::Bytes(230, 236, 255));
    nk::Tween* ta = nk::TweenAlpha(title->GetObject(), 0, 1, 0.45f);
    nk::Tween* ts = nk::TweenScale(title->GetObject(), {1.5f, 1.5f}, {1, 1}, 0.45f);
    ts->curve = nk::TweenCurve::EaseOut;
    ta->ignoreTimeScale = ts->ignoreTimeScale = true;
    anim->tittleAlpha = nk::Handle<nk::Tween>(ta);
    anim->titleScaler = nk::Handle<nk::Tween>(ts);
    // The buttons come in once the title has landed.
    ts->onFinished = [h = nk::Handle<MenuAnimation>(anim)] {
        if (MenuAnimation* a = h.get()) {
            a->ShowButtons();
            a->ShowButtons2();
        }
    };

    // The three modes in the middle.
    for (auto [caption, picture, y, uprightY, f] :
         {std::tuple{"CAMPAIGN", "ui_btn_green", 90.0f, 210.0f, &OutMenuUI::PlayCampaign},
          std::tuple{"SURVIVAL", "ui_btn_blue", -80.0f, 60.0f, &OutMenuUI::PlaySurvival},
          std::tuple{"2 PLAYERS", "ui_btn_yellow", -250.0f, -90.0f, &OutMenuUI::PlayTwoPlayers}}) {
        nk::Button* b = menu::Button(w, p, picture, caption, {0, y}, {560, 140}, [ui, f = f] { (ui->*f)(); });
        anim->tweeners.push_back(pop(b, 0.3f));
        upright->Add(&b->GetObject(), nk::UiSpot{{0, uprightY}}.SpreadFrom(kModesTop));
    }

    // Left column: the fighter's things. Right column: the shop and the day's offers.
    nk::Object* left = screen::Anchored(w, p, "Left", {-1, 0}, {250, 0});
    nk::Button* armory = menu::Button(w, left, "ui_btn_blue", "ARMORY", {0, 170}, {380, 120}, [ui] { ui->ShowArmory(); });
    nk::Button* forge = menu::Button(w, left, "ui_btn_blue", "FORGE", {0, 20}, {380, 120}, [ui] { ui->ShowCraft(); });
    nk::Button* missions =
        menu::Button(w, left, "ui_btn_blue", "MISSIONS", {0, -130}, {380, 120}, [ui] { ui->ShowDailyMissions(); });
    ui->ArmoryIconAlert = nk::Handle<nk::Object>(menu::Badge(w, &armory->GetObject()));
    ui->missionIconAlert = nk::Handle<nk::Object>(menu::Badge(w, &missions->GetObject()));

    nk::Object* right = screen::Anchored(w, p, "Right", {1, 0}, {-250, -20});
    // Upright: three columns of buttons at 0.84 under the modes, their tops in one line.
    constexpr float kColumnScale = 0.84f;
    upright->Add(left, nk::UiSpot{{-350, -378}, nk::Vec2{0, 0}, kColumnScale}.SpreadFrom(kColumnsTop));
    upright->Add(right, nk::UiSpot{{350, -437}, nk::Vec2{0, 0}, kColumnScale}.SpreadFrom(kColumnsTop));
    auto glow = [&](nk::Vec2 at) {
        nk::UiSprite* g = screen::Picture(w, right, "ui_glow", at, {520, 240});
        // Upright the glow stays off the middle column.
        upright->Add(&g->GetObject(), {at, std::nullopt, 1, nk::Vec2{420, 220}});
        g->color = nk::Color::Bytes(255, 240, 150);
        nk::TweenAlpha(g->GetObject(), 0.25f, 0.9f, 0.8f, nk::TweenStyle::PingPong)->ignoreTimeScale = true;
        g->GetObject().SetActive(false);
        return nk::Handle<nk::Object>(&g->GetObject());
    };
    anim->objectDeal = glow({0, -25});
    anim->objectTry = glow({0, -160});
    nk::Button* shop = menu::Button(w, right, "ui_btn_yellow", "SHOP", {0, 245}, {380, 110}, [ui] { ui->ShowShop(); });
    nk::Button* reward = menu::Button(w, right, "ui_btn_green", "DAILY REWARD", {0, 110}, {380, 110},
                                      [ui] { ui->ShowDailyReward(); }, 38);
    nk::Button* deal = menu::Button(w, right, "ui_btn_green", "TODAY'S DEAL", {0, -25}, {380, 110},
                                    [ui] { ui->ShowTodayDeal(); }, 38);
    nk::Button* tryFree = menu::Button(w, right, "ui_btn_green", "TODAY'S TRY", {0, -160}, {380, 110},
                                       [ui] { ui->ShowTodayTry(); }, 38);
    ui->ShopIconAlert = nk::Handle<nk::Object>(menu::Badge(w, &shop->GetObject()));
    ui->DailyDealAlert = nk::Handle<nk::Object>(menu::Badge(w, &deal->GetObject()));
    ui->TryFreeAlert = nk::Handle<nk::Object>(menu::Badge(w, &tryFree->GetObject()));

    // Bottom corners.
    nk::Object* bl = screen::Anchored(w, p, "BottomLeft", {-1, -1}, {180, 110});
    nk::Button* settings =
        menu::Button(w, bl, "ui_btn_normal", "SETTINGS", {0, 0}, {300, 100}, [ui] { ui->ShowSetting(); }, 38);
    nk::Object* br = screen::Anchored(w, p, "BottomRight", {1, -1}, {-200, 110});
    nk::Button* board =
        menu::Button(w, br, "ui_btn_normal", "LEADERBOARD", {0, 0}, {340, 100}, [ui] { ui->ShowLeaderboards(); }, 38);
    // The middle column, level with the first two rows of the others.
    upright->Add(bl, nk::UiSpot{{0, -235}, nk::Vec2{0, 0}, kColumnScale}.SpreadFrom(kColumnsTop));
    upright->Add(br, nk::UiSpot{{0, -361}, nk::Vec2{0, 0}, kColumnScale}.SpreadFrom(kColumnsTop));
    nk::ArrangeForPortrait(*p, {1080, 1350}, upright);
    for (nk::Button* b : {armory, shop, forge, reward, missions, deal, tryFree, settings, board})
        anim->tweeners2.push_back(pop(b, 0.22f));
    // Once every button is in, the offers that wait are lit.
    anim->onButtonsShown = [ui, anim] {
        if (nk::Object* d = ui->DailyDealAlert.get(); d && d->ActiveSelf()) anim->ShowLightTodayDeal();
        if (nk::Object* t = ui->TryFreeAlert.get(); t && t->ActiveSelf()) anim->ShowLightTryFree();
    };

    pc->onArrive = [ui] { ui->ArriveInMenu(); };
}

// --- settings ---

void build_settings(nk::World& w, nk::Object* panels, PanelsController* pc) {
    nk::Object* p = menu::Panel(w, panels, "Settings");
    // Four rows under the title: the rows take the room a tall window gives.
    nk::FitToWindow(*p, {1000, 1080});
    pc->panels[PanelsController::kSettings] = nk::Handle<nk::Object>(p);
    auto* ui = p->Add<SettingsPanelUI>();
    ui->controller = nk::Handle<PanelsController>(pc);
    nk::UiSprite* win = screen::Picture(w, p, "ui_panel", {0, -90}, {820, 640});
    win->drawMode = nk::DrawMode::Sliced;
    win->sliceBorder = 0.12f;
    win->blocksPointer = true;
    menu::Title(w, p, "Settings");
    auto row = [&](float y, std::function<void()> f) {
        nk::Button* b = menu::Button(w, p, "ui_btn_blue", "", {0, y}, {600, 112}, std::move(f));
        nk::Label* l = screen::Label(w, &b->GetObject(), "", {0, 2}, 48);
        l->depth = 1;
        // Dark letters on a pale edge: the dark red of OFF reads on the blue plate.
        l->color = nk::Color::Bytes(30, 24, 48);
        l->outlineColor = nk::Color{1, 1, 1, 0.95f};
        l->outlineWidth = 5;
        return nk::Handle<nk::Label>(l);
    };
    // The rows sit inside the window's gold frame, centred between its edges.
    ui->lbSound = row(100, [ui] { ui->Sound(); });
    ui->lbMusic = row(-30, [ui] { ui->Music(); });
    ui->lbBlood = row(-160, [ui] { ui->Blood(); });
    ui->lbLanguage = row(-290, [ui] { ui->Language(); });
    // On a tall phone the window grows with the height and its rows spread out inside it.
    auto upright = std::make_shared<nk::UiArrangement>();
    upright->spread = nockout::ui::kTallSpread;
    upright->Place(&win->GetObject(), {0, -90});
    upright->Size(win, {820, 640}, true);
    for (auto* l : {ui->lbSound.get(), ui->lbMusic.get(), ui->lbBlood.get(), ui->lbLanguage.get()}) {
        nk::Object* b = l->GetObject().Parent();
        upright->Place(b, b->LocalPosition());
    }
    nk::ArrangeForPortrait(*p, {1000, 1080}, upright);
    // The four rows come in one after another.
    auto* staged = p->Add<PanelAnimations>();
    staged->delayTime = 0.07f;
    for (auto* l : {ui->lbSound.get(), ui->lbMusic.get(), ui->lbBlood.get(), ui->lbLanguage.get()}) {
        nk::Object* b = l->GetObject().Parent();
        nk::Tween* t = nk::TweenScale(*b, {0.2f, 0.2f}, {1, 1}, 0.2f);
        t->curve = nk::TweenCurve::EaseOut;
        t->ignoreTimeScale = true;
        staged->tweener.emplace_back(t);
    }
    menu::BackButton(w, p, [ui] { ui->Close(); });
}

// --- the quit question ---

void build_quit(nk::World& w, nk::Object* overlays, PanelsController* pc) {
    nk::Object* win = menu::Dialog(w, overlays, "QuitDialog", {900, 460});
    nk::Object* root = win->Parent();
    screen::Label(w, win, "Leave the game?", {0, 110}, nk::TextSize(nk::TextRole::Heading));
    screen::Label(w, win, "Your progress is saved.", {0, 30}, nk::TextSize(nk::TextRole::Body),
                  nk::Color::Bytes(220, 225, 240));
    nk::Handle<nk::Object> h(root);
    menu::Button(w, win, "ui_btn_red", "QUIT", {-190, -120}, {300, 110}, [] {
        nk::log_info("menu: quit from the main menu");
        if (nk::Engine* e = nk::Engine::Current()) e->Quit(0);
    });
    menu::Button(w, win, "ui_btn_green", "STAY", {190, -120}, {300, 110}, [h] {
        if (nk::Object* o = h.get()) o->SetActive(false);
    });
    pc->askQuit = [pc, h] {
        nk::Object* o = h.get();
        if (!o) return;
        o->SetActive(true);
        pc->PushOverlay(o, nullptr);
    };
}

// The shop's screens, told apart by their panels, so Escape can close them like any overlay.
// Entries that already say when they are open and how they close are left as they are.
void add_shop_back_keys(nk::PanelRegistry& r) {
    auto shown = [](nk::Behaviour* b) { return b && b->GetObject().ActiveInHierarchy(); };
    auto purchase = [] { return ShopUI::instance ? ShopUI::instance->purchaseUI.get() : nullptr; };
    auto energy = [] { return ShopUI::instance ? ShopUI::instance->energyUI.get() : nullptr; };
    auto chest = [] { return ShopUI::instance ? ShopUI::instance->chestPanel.get() : nullptr; };
    // Escape acts on the top one: a chest being opened, then the energy panel, then the shop.
    auto closeTop = [=](nk::World&) {
        if (CongratsPanelUI* c = chest(); shown(c)) {
            // A chest is opened before it can be left; once open, Escape takes its rewards.
            if (c->Revealed()) c->Continue();
            else c->OpenChest();
        } else if (PurchaseEnergyUI* e = energy(); shown(e)) {
            e->Close();
        } else if (PurchasePanelUI* p = purchase(); shown(p)) {
            p->BackToMenu();
        }
    };
    auto refine = [&](const char* name, std::function<bool()> open) {
        const nk::PanelEntry* e = r.Find(name);
        if (!e || (e->isOpen && e->close)) return;
        nk::PanelEntry copy = *e;
        if (!copy.isOpen) copy.isOpen = [open](nk::World&) { return open(); };
        copy.close = closeTop;
        r.Add(std::move(copy));
    };
    for (const char* name : {"shop", "chests", "free-rewards"}) refine(name, [=] { return shown(purchase()); });
    refine("energy", [=] { return shown(energy()); });
    for (const char* name : {"chest-common", "chest-rare", "chest-epic"}) refine(name, [=] { return shown(chest()); });
}

// A new profile owns nothing to show in the detail panel: it gets the bow whose name takes the
// most room, the hardest case for the panel.
void give_longest_named_bow(ArmoryUI& armory) {
    const GameData* g = GameData::instance;
    const BowTemplateData* longest = nullptr;
    if (g)
        for (const BowTemplateData& b : g->catalogue.Bows())
            if (!longest || b.equipment.EquipmentName.size() > longest->equipment.EquipmentName.size()) longest = &b;
    if (!longest || !InventorySystem::AddItem(ItemType::Bow, longest->equipment.ID, 1)) return;
    nk::log_info("menu: the inventory was empty; it now holds a " + longest->equipment.EquipmentName + " to show");
    armory.ShowInventory();
}

void show_rate_prompt(nk::World& w, int32_t type) {
    RateGameUI& r = EnsureRatePrompt(w);
    r.Show(type);
    if (auto* pc = w.FindObjectOfType<PanelsController>()) pc->PushOverlay(&r.GetObject(), nullptr);
}

}  // namespace

nk::PanelRegistry& MenuPanels() {
    static nk::PanelRegistry reg = [] {
        nk::PanelRegistry r;
        r.Add(panel_entry("main-menu", "the main menu (without the arrival step)", PanelsController::kOutMenu));
        r.Add({"armory", "the armory: the fighter, its loadout and the owned items", [](nk::World& w) {
                   if (PanelsController* c = controller_in(w)) {
                       c->ShowPanel(PanelsController::kArmory);
                       c->ShowLoadout();
                   }
               }});
        r.Add({"armory-item", "the armory's detail panel of the first listed item (an empty inventory is given "
                                  "the bow of the longest name)",
               [](nk::World& w) {
                   PanelsController* c = controller_in(w);
                   if (!c) return;
                   c->ShowPanel(PanelsController::kArmory);
                   c->ShowLoadout();
                   ArmoryUI* a = c->armory.get();
                   if (a && a->ItemSlots.empty()) give_longest_named_bow(*a);
                   ArmorySlot* first = a && !a->ItemSlots.empty() ? a->ItemSlots.front().get() : nullptr;
                   if (first) first->ClickItem();
                   else nk::log_warning("menu: the inventory lists no item to show");
               }});
        r.Add({"forge", "the armory's forge: three items into one", [](nk::World& w) {
                   if (PanelsController* c = controller_in(w)) {
                       c->ShowPanel(PanelsController::kArmory);
                       c->ShowCraft();
                   }
               }});
        r.Add(panel_entry("campaign", "the campaign map, a page of levels per world", PanelsController::kCampaign));
        r.Add(panel_entry("settings", "sound, music, blood and language", PanelsController::kSettings));
        r.Add({"leaderboard", "the player's records, kept on this device", [](nk::World& w) {
                   if (PanelsController* c = controller_in(w)) {
                       c->ShowOutMenu();
                       if (auto* ui = w.FindObjectOfType<OutMenuUI>()) ui->ShowLeaderboards();
                   }
               }});
        r.Add({"rate-game", "the rating prompt", [](nk::World& w) { show_rate_prompt(w, 0); }});
        r.Add({"rate-game-5stars", "the rating prompt with its coin reward", [](nk::World& w) { show_rate_prompt(w, 1); }});
        r.Add({"quit", "the question asked before quitting from the main menu", [](nk::World& w) {
                   if (PanelsController* c = controller_in(w)) {
                       c->ShowOutMenu();
                       if (c->askQuit) c->askQuit();
                   }
               }});
        r.Add({"loading", "the loading panel held at 60% with a tip, as it stands between two scenes",
               [](nk::World&) {
                   if (GameLoader* l = GameLoader::instance) l->Hold(0.6f);
                   else nk::log_warning("menu: no loader to show its panel");
               }});
        // The shop, the chests, the missions and the day's offers.
        RegisterProgressionPanels(r);
        add_shop_back_keys(r);
        return r;
    }();
    return reg;
}

namespace {
// The panel the next menu opens on (--panel), kept by the world until that menu takes it.
struct MenuStart {
    std::string panel;
};
}  // namespace

void SetMenuStartPanel(nk::World& world, const std::string& name) { world.Context<MenuStart>().panel = name; }

PanelsController* BuildMenuScene(nk::World& w) {
    w.Time().timeScale = 1;
    nk::Object* camObj = w.Create("Main Camera");
    auto* cam = camObj->Add<nk::Camera>();
    cam->size = kBattleCameraSize;
    cam->background = nk::Color::Bytes(40, 48, 64);
    int worlds = GameData::instance ? std::max(1, GameData::instance->GetWorldCount()) : 1;
    // The backdrop is kept across scenes: the menu shows the world it shows.
    EnsureBackgroundController(w, worlds);

    nk::Object* canvas = w.Create("Canvas");
    canvas->Add<nk::UiCanvas>();
    auto* pc = canvas->Add<PanelsController>();
    pc->registry = &MenuPanels();
    pc->startPanel = w.Context<MenuStart>().panel;
    w.Context<MenuStart>().panel.clear();

    nk::Object* panels = w.Create("Panels", canvas);
    // The menu's own overlays draw on a canvas of their own, over every panel.
    nk::Object* overlays = w.Create("Overlays");
    overlays->Add<nk::UiCanvas>()->sortingOrder = 20;
    build_out_menu(w, panels, pc);
    build_settings(w, panels, pc);
    BuildArmoryPanel(w, panels, overlays, pc);
    BuildCampaignPanel(w, panels, pc);
    build_quit(w, overlays, pc);
    if (auto* ui = w.FindObjectOfType<OutMenuUI>(true)) {
        // The shop of the run, the badges' questions, the daily reward's next day, the armory
        // badge after a chest and the currency counters.
        AttachProgressionToMenu(w, *ui, *pc);
        LeaderboardUI* board = BuildLeaderboard(w, overlays);
        nk::Handle<nk::Object> h(&board->GetObject());
        ui->showLeaderboards = [pc, h] {
            if (nk::Object* o = h.get()) {
                o->SetActive(true);
                pc->PushOverlay(o, nullptr);
            }
        };
    }
    return pc;
}

void RegisterMenuScene(nk::World& world) {
    (void)MenuPanels();
    world.RegisterScene(kMenuScene, [](nk::World& w) { BuildMenuScene(w); });
    // The shop asks for the rating prompt after some matches, in whatever scene is shown.
    nk::World* wp = &world;
    LinksOf(world).showRatePrompt = [wp](int32_t type) { show_rate_prompt(*wp, type); };
    RateGameUI::StorePageOf(world) = [] {
        if (RAVA* r = RAVA::Find()) r->Rate();
    };
}

}  // namespace nockout
