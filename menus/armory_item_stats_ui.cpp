#include "menus/armory_item_stats_ui.h"

#include "data/inventory_system.h"
#include "data/player_data.h"
#include "data/wallet.h"
#include "menus/armory_ui.h"
#include "menus/menu_kit.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/ui/ui_arrange.h"
#include "progression/ui_kit.h"
#include "services/shop_link.h"

namespace nockout {

int32_t UsingUniqueID(ItemType type) {
    switch (type) {
        case ItemType::Bow: return PlayerData::UsingBowUniqueID();
        case ItemType::Outfit: return PlayerData::UsingOutfitUniqueID();
        case ItemType::Jewel: return PlayerData::UsingJewelUniqueID();
        default: return -1;
    }
}

int32_t DefaultUniqueID(ItemType type) {
    switch (type) {
        case ItemType::Bow: return 0;
        case ItemType::Outfit: return 1;
        case ItemType::Jewel: return 2;
        default: return -1;
    }
}

void SetUsingUniqueID(ItemType type, std::optional<int32_t> uniqueID) {
    const int32_t id = uniqueID.value_or(DefaultUniqueID(type));
    switch (type) {
        case ItemType::Bow: PlayerData::SetUsingBowUniqueID(id); break;
        case ItemType::Outfit: PlayerData::SetUsingOutfitUniqueID(id); break;
        case ItemType::Jewel: PlayerData::SetUsingJewelUniqueID(id); break;
        default: break;
    }
}

namespace {
void set(const nk::Handle<nk::Label>& l, const std::string& t) {
    if (nk::Label* label = l.get()) label->text = t;
}
// "+120"; an item that costs health or damage reads "-18", never "+-18"
std::string plus(float v) {
    std::string s = std::to_string(nk::RoundToInt(v));
    if (s.front() != '-') s.insert(s.begin(), '+');
    return s;
}
}  // namespace

void ArmoryItemStatsUI::show_numbers() {
    set(lbLevel, "Level: " + std::to_string(item.level + 1));
    set(lbHP, plus(equimentData.Health()));
    set(lbMana, plus(equimentData.Mana()));
    set(lbDamage, plus(equimentData.Damage()));
    set(lbPriceUpgrade, std::to_string(equimentData.Price()));
    // Short of coins the button wears the grey of what cannot act; a tap still flashes the
    // coin counter, which says why.
    if (nk::UiSprite* s = sprUpgrade.get())
        s->picture = Wallet::Balance(ItemType::Gold) >= equimentData.Price() ? "ui_btn_yellow" : "ui_btn_normal";
}

void ArmoryItemStatsUI::SetShow(const InventoryItem& it, const Equipment& data, ArmoryUI* armory) {
    item = it;
    equimentData = data;
    controller = nk::Handle<ArmoryUI>(armory);
    const int32_t using_ = UsingUniqueID(it.type);
    if (using_ < 0) return;
    ShowItemLook(it, equimentData.Rank, nullptr, sprIconBow.get(), sprIconChar.get(), sprIconJewel.get(), nullptr,
                 starObject);
    equip = using_ == it.uniqueID;
    if (nk::UiSprite* s = sprEquip.get()) {
        // Unequip acts as well: blue, not the grey of a button that cannot.
        s->picture = equip ? "ui_btn_blue" : "ui_btn_green";
        set(lbEquip, equip ? "Unequip" : "Equip");
    }
    equimentData.Level = it.level;
    // A long name takes a smaller font, then a second line, inside the tile's column.
    ui::SetFitted(lbName.get(), equimentData.EquipmentName, 46, 440);
    show_numbers();
    for (size_t i = 0; i < lbEffects.size(); ++i) {
        nk::Label* l = lbEffects[i].get();
        if (!l) continue;
        const bool shown = i < equimentData.eEffects.size();
        l->GetObject().SetActive(shown);
        if (shown) l->text = equimentData.eEffects[i].ToString();
    }
    if (equimentData.eEffects.size() > lbEffects.size())
        nk::log_warning("armory: " + equimentData.EquipmentName + " has more effects than the panel shows");
    if (nk::Grid* g = gridlbEffects.get()) g->Reposition();
    ShowItemLook(it, equimentData.Rank, sprBG.get(), nullptr, nullptr, nullptr, gridStar.get(), starObject);
}

void ArmoryItemStatsUI::Upgrade() {
    const int64_t price = equimentData.Price();
    if (!Wallet::Spend(ItemType::Gold, price)) return;
    nk::log_info("Upgrade: " + std::to_string(item.uniqueID) + " to level: " + std::to_string(item.level + 1));
    InventorySystem::ModifyItem(item.uniqueID, item.level + 1);
    if (auto stored = InventorySystem::GetInventoryItemByID(item.uniqueID)) item = *stored;
    equimentData.Level = item.level;
    show_numbers();
    // An item in use changes the fighter's health and damage: the loadout behind is rebuilt.
    if (UsingUniqueID(item.type) == item.uniqueID)
        if (ArmoryUI* a = controller.get()) a->ShowLoadOut(true);
    if (nk::Object* fx = upgradeEffect.get()) {
        fx->SetActive(true);
        for (auto* t : fx->GetAllInChildren<nk::Tween>(true)) {
            t->ResetToBeginning();
            t->PlayForward();
        }
    }
}

void ArmoryItemStatsUI::Equip() {
    if (equip) SetUsingUniqueID(item.type, std::nullopt);
    else SetUsingUniqueID(item.type, item.uniqueID);
    CloseAndChangeLoadout();
}

void ArmoryItemStatsUI::CloseAndChangeLoadout() {
    if (ArmoryUI* a = controller.get()) {
        a->ShowLoadOut(true);
        a->ShowInventory();
    }
    GetObject().Parent()->SetActive(false);
}

void ArmoryItemStatsUI::Close() {
    if (ArmoryUI* a = controller.get()) {
        a->ShowLoadOut(false);
        a->ShowInventory();
    }
    GetObject().Parent()->SetActive(false);
}

ArmoryItemStatsUI* BuildItemStatsPanel(nk::World& w, nk::Object* parent) {
    nk::Object* win = menu::Dialog(w, parent, "ItemStats", {1320, 860});
    // A little low, so its close button stays clear of the counters along the top.
    win->SetLocalPosition({0, -40});
    auto* ui = win->Add<ArmoryItemStatsUI>();
    // Upright the window stands tall: the tile and its stats on top, the name, the effects and
    // the buttons under them.
    auto upright = std::make_shared<nk::UiArrangement>();
    // On a tall phone it grows with the height and what it holds spreads out inside it.
    upright->spread = nockout::ui::kTallSpread;
    nk::UiSpot tall{{0, -60}, std::nullopt, 1, nk::Vec2{960, 1120}};
    tall.stretches = true;
    upright->Add(win, tall);
    // A burst of light behind the tile on every upgrade.
    // Made before the tile, on the window: drawn over the window and under the tile.
    nk::UiSprite* glow = screen::Picture(w, win, "ui_glow", {-370, 100}, {520, 520});
    upright->Add(&glow->GetObject(), {{-250, 330}});
    glow->color = nk::Color::Bytes(255, 236, 140);
    nk::Object* fx = &glow->GetObject();
    fx->name = "UpgradeEffect";
    nk::Tween* grow = nk::TweenScale(*fx, {0.4f, 0.4f}, {1.3f, 1.3f}, 0.6f);
    grow->curve = nk::TweenCurve::EaseOut;
    nk::Tween* fade = nk::TweenAlpha(*fx, 1, 0, 0.6f);
    fade->onFinished = [h = nk::Handle<nk::Object>(fx)] {
        if (nk::Object* o = h.get()) o->SetActive(false);
    };
    fx->SetActive(false);
    ui->upgradeEffect = nk::Handle<nk::Object>(fx);
    // The tile on the left: frame, picture and stars.
    ArmorySlot* look = MakeArmorySlot(w, win, "Look", {-370, 100}, 340, false);
    upright->Add(&look->GetObject(), {{-250, 330}});
    ui->sprBG = look->sprBG;
    ui->sprIconBow = look->sprIconBow;
    ui->sprIconChar = look->sprIconChar;
    ui->sprIconJewel = look->sprIconJewel;
    ui->gridStar = look->gridStar;
    ui->starObject = look->starObject;
    if (nk::Label* l = look->lbLevel.get()) l->GetObject().SetActive(false);
    ui->lbName = nk::Handle<nk::Label>(screen::Label(w, win, "", {-370, -145}, 46));
    ui->lbLevel = nk::Handle<nk::Label>(screen::Label(w, win, "", {-370, -215}, 38, nk::Color::Bytes(255, 226, 120)));
    upright->Add(&ui->lbName->GetObject(), {{0, 110}});
    upright->Add(&ui->lbLevel->GetObject(), {{0, 50}});

    // Stats on the right.
    const char* names[] = {"Health", "Mana", "Damage"};
    const nk::Color colors[] = {nk::Color::Bytes(120, 230, 110), nk::Color::Bytes(110, 180, 255),
                                nk::Color::Bytes(255, 120, 100)};
    nk::Handle<nk::Label>* targets[] = {&ui->lbHP, &ui->lbMana, &ui->lbDamage};
    for (int i = 0; i < 3; ++i) {
        const float y = 290 - i * 62.0f;
        nk::Label* n = screen::Label(w, win, names[i], {-40, y}, 38);
        upright->Add(&n->GetObject(), {{-40, y + 150}});
        n->align = nk::TextAlign::Left;
        n->pivot = {0, 0.5f};
        nk::Label* v = screen::Label(w, win, "", {540, y}, 40, colors[i]);
        v->pivot = {1, 0.5f};
        upright->Add(&v->GetObject(), {{395, y + 150}});
        *targets[i] = nk::Handle<nk::Label>(v);
    }
    nk::Object* effects = w.Create("Effects", win);
    effects->SetLocalPosition({250, 90});
    upright->Add(effects, {{0, -10}});
    auto* eg = effects->Add<nk::Grid>();
    eg->arrangement = nk::Grid::Arrangement::Vertical;
    eg->maxPerLine = ArmoryItemStatsUI::kEffectLines;
    eg->cellSize = {580, 46};
    ui->gridlbEffects = nk::Handle<nk::Grid>(eg);
    for (int i = 0; i < ArmoryItemStatsUI::kEffectLines; ++i) {
        nk::Label* l = screen::Label(w, effects, "", {}, 32);
        l->outline = true;
        l->GetObject().SetActive(false);
        ui->lbEffects[static_cast<size_t>(i)] = nk::Handle<nk::Label>(l);
    }

    nk::Handle<ArmoryItemStatsUI> h(ui);
    nk::Button* eq = menu::Button(w, win, "ui_btn_green", "", {70, -300}, {300, 116}, [h] {
        if (ArmoryItemStatsUI* s = h.get()) s->Equip();
    });
    ui->sprEquip = nk::Handle<nk::UiSprite>(eq->GetObject().Get<nk::UiSprite>());
    upright->Add(&eq->GetObject(), {{-190, -415}});
    nk::Label* eqL = screen::Label(w, &eq->GetObject(), "Equip", {0, 2}, 48);
    eqL->depth = 1;
    ui->lbEquip = nk::Handle<nk::Label>(eqL);
    nk::Button* up = menu::Button(w, win, "ui_btn_yellow", "", {420, -300}, {320, 116}, [h] {
        if (ArmoryItemStatsUI* s = h.get()) s->Upgrade();
    });
    ui->sprUpgrade = nk::Handle<nk::UiSprite>(up->GetObject().Get<nk::UiSprite>());
    upright->Add(&up->GetObject(), {{190, -415}});
    nk::Label* upL = screen::Label(w, &up->GetObject(), "Upgrade", {0, 26}, 36);
    upL->depth = 1;
    nk::UiSprite* coin = screen::Picture(w, &up->GetObject(), "ui_mainmenu_header_icon_gold", {-70, -22}, {44, 44});
    coin->depth = 1;
    nk::Label* price = screen::Label(w, &up->GetObject(), "", {-40, -22}, 36, nk::Color::Bytes(255, 240, 160));
    price->pivot = {0, 0.5f};
    price->depth = 1;
    ui->lbPriceUpgrade = nk::Handle<nk::Label>(price);
    nk::Button* close = menu::Button(w, win, "ui_btn_close", "", {620, 385}, {110, 110}, [h] {
        if (ArmoryItemStatsUI* s = h.get()) s->Close();
    });
    close->GetObject().name = "Close";
    close->onEdge = true;  // on the window's corner
    upright->Add(&close->GetObject(), nk::UiSpot{{440, 515}}.SpreadFrom(560));  // stays on the top corner
    upright->SpreadOnlyIn({win->Parent(), win});
    // It spreads only on a window taller than a squat upright one (1080x1350 of the canvas), so its
    // close button stays clear of the counters there.
    nk::ArrangeForPortrait(*win->Parent(), {1080, 1350}, upright);
    if (auto* s = close->GetObject().Get<nk::UiSprite>()) s->drawMode = nk::DrawMode::Simple;

    return ui;
}

}  // namespace nockout
