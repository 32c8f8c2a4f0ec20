/*
 * Runs the armory screen: the left side shows either the loadout with a preview fighter or the
 * forge, the right side a scrolling list of the owned items. The mode isn't stored; it is read
 * from which of the two left-hand objects is active, and ShowLoadOut and ShowCraft switch them.
 * Taps on tiles of the list, the loadout and the forge all arrive at ShowItemData, which opens the
 * detail panel in one mode and fills or empties a forge place in the other. After a change to the
 * places, CheckShowInventory renews the marks, the chance and the button, and CraftNow uses the
 * chance and rank it stored. BuildArmoryPanel creates the parts and wires them for a wide and an
 * upright window.
 */
#include "menus/armory_ui.h"

#include "progression/shop_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "combat/bow.h"
#include "combat/jewel.h"
#include "combat/stickman.h"
#include "data/format_error.h"
#include "data/game_data.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "match/battle_templates.h"
#include "menus/armory_item_stats_ui.h"
#include "menus/craft_congrats_ui.h"
#include "menus/menu_kit.h"
#include "menus/panels_controller.h"
#include "menus/ui_world_anchor.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/ui/ui_arrange.h"
#include "platform/ui/ui_canvas.h"
#include "progression/chests.h"
#include "progression/ui_kit.h"

namespace nockout {

namespace {

// The length of a full HP or DMG fill; the frame around it is 8 wider.
constexpr float kBarWidth = 405;
// Must stay below the grid's cells, 250 by 245 or 245 by 245 upright, or neighbouring tiles touch.
constexpr float kTile = 220;
constexpr nk::Vec2 kInventoryView{1040, 640};
constexpr nk::Vec2 kUprightView{980, 460};  // on a window taller than wide

// An empty armory's hint says where items come from, and when the next free chest is ready.
class EmptyArmoryHint : public nk::Behaviour {
public:
    nk::Handle<nk::Label> label;
    // The text is written anew on each update, so the clock counts down without anyone refreshing
    // the panel.
    void Update() override {
        nk::Label* l = label.get();
        if (!l) return;
        int64_t left = 0;
        try {
            left = FreeOpenChestCounter::GetTimeLeftChest(0);
        } catch (const StoredDataError&) {
            left = -1;  // the shop says what is wrong with the stored time
        }
        l->text = std::string(kHead) + (left <= 0 ? "a free chest is ready now." : "the next free chest comes in " + ui::Clock(left) + ".");
    }
    static constexpr const char* kHead = "No items yet. Win campaign levels for gift chests, or open chests in the shop: ";
};

// On a window taller than the upright arrangement needs, the owned items take the height left
// over: the fighter's block moves up with the title, the view grows down towards the corners.
class TallInventory : public nk::Behaviour {
public:
    nk::Handle<nk::UiFit> fit;
    nk::Handle<nk::Object> stat, forge, back, view, tip, empty;
    // The unstretched upright places and sizes. They repeat the numbers BuildArmoryPanel gives to
    // the arrangement, and the two sets must be changed together, or the parts jump when the extra
    // height is applied.
    nk::Vec2 statAt, backAt, tipAt, emptyAt, backSize, viewSize;
    float extra = 0;  // pixels of height beyond the arrangement's, last laid out
    // The extra height is the visible height in the panel's own units less kUprightRoom. With 1550
    // visible at scale 1, extra is 200 and up is 100: the fighter's block goes from y 555 to 655,
    // the tip from -505 to -605, and the view's height from 460 to 660. A shorter window gives 0,
    // so nothing shrinks.
    void LateUpdate() override {
        nk::UiFit* f = fit.get();
        if (!f || !f->Portrait()) {
            // The arrangement put the rest back; the forge's block is this one's alone.
            if (extra != 0)
                if (nk::Object* o = forge.get()) o->SetLocalPosition({0, 0});
            // Forgetting the height makes a later return to a tall upright window count as a
            // change and be laid out again.
            extra = 0;
            return;
        }
        auto* canvas = GetObject().GetInParent<nk::UiCanvas>();
        const float scale = std::fabs(GetObject().LocalScale().y);
        // The scale is a divisor below, so zero has to stop here.
        if (!canvas || scale <= 0) return;
        const float now = std::max(0.0f, canvas->VisibleSize().y / scale - kUprightRoom);
        // Under half a pixel of change is ignored, which spares a new layout and a halted scroll
        // on each frame. An unchanged height must still go on when the arrangement has reset the
        // parts.
        if (std::fabs(now - extra) < 0.5f && !moved()) return;
        extra = now;
        const float up = extra / 2;
        if (nk::Object* o = stat.get()) o->SetLocalPosition(statAt + nk::Vec2{0, up});
        if (nk::Object* o = forge.get()) o->SetLocalPosition({0, up});
        if (nk::Object* o = back.get()) {
            // The position stays as it is and the height alone grows by the whole of `extra`,
            // while the parts above and below move by half of it each.
            o->SetLocalPosition(backAt);
            if (auto* s = o->Get<nk::UiSprite>()) s->size = backSize + nk::Vec2{0, extra};
        }
        if (nk::Object* o = view.get()) {
            o->SetLocalPosition(backAt);
            if (auto* sv = o->Get<nk::ScrollView>()) {
                sv->viewSize = viewSize + nk::Vec2{0, extra};
                sv->StopMotion();
                if (nk::Object* g = sv->Content()) {
                    // The first cell is set 130 in from the view's left edge and 125 down from its
                    // top, so it has to follow each change of size: a 980 by 460 view gives (-360,
                    // 105), and 200 more height gives (-360, 205).
                    g->SetLocalPosition({-sv->viewSize.x * 0.5f + 130, sv->viewSize.y * 0.5f - 125});
                    if (auto* grid = g->Get<nk::Grid>()) grid->Reposition();
                }
            }
        }
        if (nk::Object* o = tip.get()) o->SetLocalPosition(tipAt - nk::Vec2{0, up});
        if (nk::Object* o = empty.get()) o->SetLocalPosition(emptyAt);
    }
    static constexpr float kUprightRoom = 1350;

private:
    // The arrangement put the parts back (a turn): lay them out again.
    bool moved() {
        // The tip stands for all the parts. With extra 200 it belongs at y -605; if it is found
        // back at -505, the difference of 100 shows that the arrangement has run. With extra 0
        // both places agree and there is nothing to redo.
        nk::Object* o = tip.get();
        return o && std::fabs(o->LocalPosition().y - (tipAt.y - extra / 2)) > 0.5f;
    }
};

const char* kind_word(ItemType t) {
    switch (t) {
        case ItemType::Bow: return "bow";
        case ItemType::Outfit: return "outfit";
        case ItemType::Jewel: return "jewel";
        default: return "null";
    }
}

void set(const nk::Handle<nk::Label>& l, const std::string& t) {
    if (nk::Label* label = l.get()) label->text = t;
}

// A place or loadout tile counts as filled while its own object is active. A hidden tile still
// holds its last item, so ask this before reading `item`.
bool shown(const nk::Handle<ArmorySlot>& s) {
    ArmorySlot* slot = s.get();
    return slot && slot->GetObject().ActiveSelf();
}

}  // namespace

// The rank on offer is one above the bestRank the inventory system hands back, with the chance
// turned from a fraction into percent. A bestRank of 3 with 0.25 becomes "4-stars" at 25.00. At 5
// there is no higher rank, so the offer stays at 5 and the chance becomes 100.
ForgeOffer MakeForgeOffer(const std::array<int32_t, 3>& ranks, ItemType kind) {
    ForgeOffer o;
    o.chance = InventorySystem::GetChanceToGetHigherItem({ranks[0], ranks[1], ranks[2]}, o.bestRank) * 100.0f;
    if (o.bestRank < 5) o.bestRank += 1;
    else o.chance = 100;
    // The limits belong to the upper band: exactly 30 takes the second colour and exactly 65 the
    // third.
    const char* tag = o.chance < 30 ? "[FF3838FF]" : o.chance < 65 ? "[FCFF38FF]" : "[38FF4AFF]";
    char num[32];
    std::snprintf(num, sizeof num, "%.2f", static_cast<double>(o.chance));
    o.text = "Chance to get " + std::to_string(o.bestRank) + "-stars " + kind_word(kind) + ": " + tag + num + "[-]%";
    return o;
}

// Looks at the object's own switch, so the mode stays known while the whole panel is hidden.
bool ArmoryUI::InLoadout() const {
    nk::Object* p = playerStat.get();
    return p && p->ActiveSelf();
}

bool ArmoryUI::InForge() const {
    nk::Object* c = craftItem.get();
    return c && c->ActiveSelf();
}

// Enabling the panel renews the list alone; the left side stays as ShowLoadOut or ShowCraft last
// set it.
void ArmoryUI::OnEnable() { StartRoutine(cShowInventory()); }

void ArmoryUI::show_loadout_tile(const nk::Handle<ArmorySlot>& tile, int32_t usingID) {
    ArmorySlot* s = tile.get();
    if (!s) return;
    // Default items get no tile: with id 1 in use the bow tile is hidden, and its OnDisable brings
    // the caption "Bow" back.
    if (usingID < 3) {
        s->GetObject().SetActive(false);
        return;
    }
    auto item = InventorySystem::GetInventoryItemByID(usingID);
    if (!item) {
        nk::log_warning("armory: the item in use " + std::to_string(usingID) + " is not in the inventory");
        s->GetObject().SetActive(false);
        return;
    }
    s->GetObject().SetActive(true);
    s->SetItem(*item, this);
}

// `changeFlag` must be true when an item in use has changed, or the preview fighter keeps its old
// gear. The three tiles are renewed either way.
void ArmoryUI::ShowLoadOut(bool changeFlag) {
    set(lbNamePanel, "Armory");
    if (nk::Object* p = playerStat.get()) p->SetActive(true);
    if (nk::Object* c = craftItem.get()) c->SetActive(false);
    set(lbTip, "Tap item to check its stats");
    set(lbCraft, "Craft");
    show_loadout_tile(stickSlot, PlayerData::UsingOutfitUniqueID());
    show_loadout_tile(bowSlot, PlayerData::UsingBowUniqueID());
    show_loadout_tile(jewelSlot, PlayerData::UsingJewelUniqueID());
    ShowCharacter(changeFlag);
}

// Builds the preview fighter when there is none or when `changeFlag` asks for a new one; otherwise
// the existing one is kept and just the figures are read again.
void ArmoryUI::ShowCharacter(bool changeFlag) {
    GameData* g = GameData::instance;
    nk::Object* anchor = dummy.get();
    if (!g || !anchor) return;
    if (!dummyStickman.get() || changeFlag) {
        if (Stickman* old = dummyStickman.get()) old->GetObject().Destroy();
        // Emptied before the lookups, so each early return below leaves no fighter behind and the
        // next call tries again.
        dummyStickman = {};
        auto outfit = InventorySystem::GetInventoryItemByID(PlayerData::UsingOutfitUniqueID());
        auto bow = InventorySystem::GetInventoryItemByID(PlayerData::UsingBowUniqueID());
        auto jewel = InventorySystem::GetInventoryItemByID(PlayerData::UsingJewelUniqueID());
        // Default items are looked up here too, so the inventory has to hold them although the
        // armory shows no tiles for them.
        if (!outfit || !bow || !jewel) {
            nk::log_warning("armory: an item in use is missing from the inventory; no preview fighter");
            return;
        }
        FighterTemplates t = MakeBattleTemplates(*g, 1.0f);
        nk::World& w = GetWorld();
        Stickman* s = t.stickman(w, outfit->itemID, true);
        if (!s) {
            nk::log_warning("armory: no outfit template " + std::to_string(outfit->itemID));
            return;
        }
        nk::Object& so = s->GetObject();
        so.SetParent(anchor, false);
        s->teamID = 0;
        Bow* b = t.bow(w, bow->itemID, &so);
        Jewel* j = t.jewel(w, jewel->itemID, &so);
        s->Level = outfit->level;
        // Either template may yield nothing; the fighter is then still equipped, with a null in
        // that place.
        if (b) b->Level = bow->level;
        if (j) j->Level = jewel->level;
        s->EquipPlayer(b, j);
        so.SetLocalPosition({0, -30});
        s->SetDummyMode();
        s->SetSide(Player_Side::Left);
        // The size is set to 50 but the sign of x is kept, so a fighter mirrored through a
        // negative scale goes on facing the same way.
        so.SetLocalScale({(so.LocalScale().x < 0 ? -1.0f : 1.0f) * 50, 50});
        dummyStickman = nk::Handle<Stickman>(s);
    }
    Stickman* s = dummyStickman.get();
    if (!s) return;
    const float hp = s->GetPlayerMaxHP(), dmg = s->PlayerDamage;
    set(lbHP, std::to_string(nk::RoundToInt(hp)));
    set(lbDMG, std::to_string(nk::RoundToInt(dmg)));
    // A full bar stands for 5000: 1000 HP fills 0.2 of 405, which is 81. Above 5000 the bar stays
    // full while the label goes on showing the real number.
    if (nk::Bar* b = sprHP.get()) b->SetFillWidth(static_cast<float>(nk::RoundToInt(std::clamp(hp / 5000.0f, 0.0f, 1.0f) * kBarWidth)));
    if (nk::Bar* b = sprDMG.get()) b->SetFillWidth(static_cast<float>(nk::RoundToInt(std::clamp(dmg / 5000.0f, 0.0f, 1.0f) * kBarWidth)));
}

// The new list may not be there when this returns, because the routine pauses if there are old
// tiles to remove.
void ArmoryUI::ShowInventory() { StartRoutine(cShowInventory()); }

// Destroys the old tiles, waits one physics step and then builds the new ones, so the removal and
// the new layout don't fall into the same step. With no old tiles it goes straight on to building.
nk::Routine ArmoryUI::cShowInventory() {
    const int32_t size = InventorySystem::GetInventorySize();
    // The count covers the whole inventory, with the default items and those in use, so it can be
    // larger than the number of tiles listed.
    PlayerData::SetLastSeenArmoryCount(size);
    if (!ItemSlots.empty()) {
        for (auto& h : ItemSlots)
            if (ArmorySlot* s = h.get()) s->GetObject().Destroy();
        ItemSlots.clear();
        co_await nk::next_physics_step();
    }
    ItemSlots.clear();
    nk::Grid* grid = gridSlot.get();
    if (!grid) co_return;
    const int32_t usingIDs[] = {PlayerData::UsingOutfitUniqueID(), PlayerData::UsingBowUniqueID(),
                                PlayerData::UsingJewelUniqueID()};
    nk::World& w = GetWorld();
    // Read again instead of using `size`, as the inventory may have changed during the pause.
    const int32_t count = InventorySystem::GetInventorySize();
    for (int32_t i = 0; i < count; ++i) {
        auto item = InventorySystem::GetInventoryItemByOrder(i);
        if (!item || item->uniqueID <= 2) continue;
        // Items in use have their own tiles in the loadout. Leaving them out here also keeps them
        // from being picked for the forge, which is filled from this list.
        if (std::find(std::begin(usingIDs), std::end(usingIDs), item->uniqueID) != std::end(usingIDs)) continue;
        ArmorySlot* s = MakeArmorySlot(w, &grid->GetObject(), "Item " + std::to_string(item->uniqueID), {}, kTile, true);
        s->GetObject().SetLocalScale({1, 1});
        s->SetItem(*item, this);
        if (auto* b = s->GetObject().Get<nk::Button>()) b->touchSize = {220, 220};
        ItemSlots.emplace_back(s);
    }
    // The hint depends on the tiles listed, so it also appears when everything owned is a default
    // item or in use.
    if (nk::Label* l = lbEmpty.get()) l->GetObject().SetActive(ItemSlots.empty());
    if (nk::ScrollView* sv = scrViewInventory.get()) {
        sv->StopMotion();
        // Brings the list back to its top. The wide view of 1040 by 640 puts the first cell at
        // (-390, 195).
        grid->GetObject().SetLocalPosition({-sv->viewSize.x * 0.5f + 130, sv->viewSize.y * 0.5f - 125});
    }
    grid->Reposition();
    // The forge keeps its choice marked on the new tiles.
    if (InForge()) CheckShowInventory();
}

// Picture and touch change together, so a button that looks disabled can't be pressed.
void ArmoryUI::set_craft_button(bool on) {
    nk::UiSprite* s = sprCraftButton.get();
    if (!s) return;
    s->picture = on ? "ui_btn_green" : "ui_btn_normal";
    if (auto* b = s->GetObject().Get<nk::Button>()) b->SetTouchEnabled(on);
}

// Must run after each change to the forge's places and after the list is rebuilt, since new tiles
// start unmarked. Tiles are matched by unique id, so of two equal bows just the chosen one is
// marked.
void ArmoryUI::CheckShowInventory() {
    for (auto& h : ItemSlots) {
        ArmorySlot* tile = h.get();
        if (!tile) continue;
        bool chosen = false;
        for (auto& c : CraftSlots)
            if (shown(c) && c.get()->item.uniqueID == tile->item.uniqueID) chosen = true;
        if (chosen) tile->SetCheckedOnCraft();
        else tile->SetUncheckedOnCraft();
    }
    int n = 0;
    for (auto& c : CraftSlots) n += shown(c) ? 1 : 0;
    if (n < 3) {
        set(lbChance, "");
        // bestRank and chanceToCraft keep their former values here; the disabled button and
        // CraftNow's own check keep them from being used.
        set_craft_button(false);
        return;
    }
    // Three filled places were counted above, so the handles can be followed without a test. The
    // first place speaks for the kind of all three, because ShowItemData admits one kind at a
    // time.
    ForgeOffer offer = MakeForgeOffer(
        {CraftSlots[0].get()->equimentData.Rank, CraftSlots[1].get()->equimentData.Rank, CraftSlots[2].get()->equimentData.Rank},
        CraftSlots[0].get()->item.type);
    bestRank = offer.bestRank;
    chanceToCraft = offer.chance;
    set(lbChance, offer.text);
    set_craft_button(true);
}

// In the loadout a tap opens the detail panel. In the forge it is a toggle: an item already placed
// is taken out, another of the same kind goes into the first free place, and one of a different
// kind is ignored. Tapping a filled place sends its own item here and so empties it.
void ArmoryUI::ShowItemData(const InventoryItem& item, const Equipment& equimentData) {
    if (InLoadout()) {
        if (ArmoryItemStatsUI* p = statPanel.get()) {
            // The component sits below the object that is shown and hidden, so it is the parent
            // that is switched on and handed to the overlay stack.
            nk::Object* root = p->GetObject().Parent();
            root->SetActive(true);
            p->SetShow(item, equimentData, this);
            if (PanelsController* pc = controller.get()) {
                nk::Handle<ArmoryItemStatsUI> h(p);
                pc->PushOverlay(root, [h] {
                    if (ArmoryItemStatsUI* s = h.get()) s->Close();
                });
            }
        }
        return;
    }
    if (!InForge()) return;
    for (auto& c : CraftSlots) {
        if (!shown(c)) continue;
        // The id is compared before the kind. With bows 7 and 9 placed, a tap on 9 passes the
        // first place, as the kind agrees, and is found in the second; a tap on an outfit ends at
        // the first.
        if (c.get()->item.uniqueID == item.uniqueID) {
            c.get()->GetObject().SetActive(false);
            CheckShowInventory();
            return;
        }
        if (c.get()->item.type != item.type) return;
    }
    // A gap is filled before later places: take the first of three out, and the next choice lands
    // there. With all three filled, no place is found and the tap does nothing.
    for (auto& c : CraftSlots) {
        ArmorySlot* s = c.get();
        if (!s || s->GetObject().ActiveSelf()) continue;
        s->GetObject().SetActive(true);
        s->SetItem(item, this);
        CheckShowInventory();
        return;
    }
}

// Going back passes false, as moving between the two modes changes no item in use and the fighter
// can stay. The list is rebuilt after either switch.
void ArmoryUI::ClickCraftButton() {
    if (InLoadout()) ShowCraft();
    else if (InForge()) ShowLoadOut(false);
    ShowInventory();
}

// Relies on the chance and rank CheckShowInventory stored for the present three items, so the
// places must not change without that call.
void ArmoryUI::CraftNow() {
    for (auto& c : CraftSlots)
        if (!shown(c)) return;
    std::vector<InventoryItem> inputs;
    std::vector<int32_t> ids;
    for (auto& c : CraftSlots) {
        // Copied before the forging call, because the congratulations panel shows the three inputs
        // afterwards, when the inventory may no longer hold them.
        inputs.push_back(c.get()->item);
        ids.push_back(c.get()->item.uniqueID);
    }
    auto result = InventorySystem::GetNewItemWithCraft(ids, chanceToCraft, bestRank, inputs[0].type);
    // The places stay filled on this path, so the player can choose differently.
    if (!result) {
        nk::log_warning("armory: the tables hold no item to forge of that rank and kind; nothing was used");
        return;
    }
    if (CraftCongratsUI* c = craftCongratsUI.get()) {
        c->ShowPanel(inputs, *result, this);
        if (PanelsController* pc = controller.get()) {
            nk::Handle<CraftCongratsUI> h(c);
            pc->PushOverlay(&c->GetObject(), [h] {
                if (CraftCongratsUI* u = h.get()) u->Continue();
            });
        }
    }
}

// The forge opens empty each time. It counts as open once craftItem is active, which is what makes
// the list routine refresh the marks.
void ArmoryUI::ShowCraft() {
    set(lbNamePanel, "Forge");
    set(lbTip, "Tap item to choose for crafting");
    set(lbCraft, "Inventory");
    if (nk::Object* p = playerStat.get()) p->SetActive(false);
    if (nk::Object* c = craftItem.get()) c->SetActive(true);
    for (auto& c : CraftSlots)
        if (ArmorySlot* s = c.get()) s->GetObject().SetActive(false);
    set(lbChance, "");
    set_craft_button(false);
    // With the places emptied, a mark left on a tile would point at an item that is no longer
    // chosen.
    for (auto& h : ItemSlots)
        if (ArmorySlot* t = h.get()) t->SetUncheckedOnCraft();
}

void ArmoryUI::BackToMenu() {
    if (PanelsController* p = controller.get()) p->ShowOutMenu();
}

// --- the panel ---

ArmoryUI* BuildArmoryPanel(nk::World& w, nk::Object* panels, nk::Object* overlays, PanelsController* pc) {
    nk::Object* p = menu::Panel(w, panels, "Armory");
    pc->panels[PanelsController::kArmory] = nk::Handle<nk::Object>(p);
    auto* ui = p->Add<ArmoryUI>();
    ui->controller = nk::Handle<PanelsController>(pc);
    pc->armory = nk::Handle<ArmoryUI>(ui);
    ui->lbNamePanel = nk::Handle<nk::Label>(menu::Title(w, p, "Armory"));
    // The buttons' callbacks hold `ui` as a plain pointer; it is a component of the panel the
    // buttons are built under.
    menu::BackButton(w, p, [ui] { ui->BackToMenu(); });

    // Left: the fighter and its loadout, or the forge. The fighter is drawn by the battle camera
    // in front of the backdrop, so nothing of the interface is laid behind it.
    auto back = [&](nk::Object* parent, nk::Vec2 at, nk::Vec2 size) {
        nk::UiSprite* b = screen::Picture(w, parent, "ui_panel_dark", at, size);
        // Sliced drawing keeps the border from being stretched, so one picture serves boxes as
        // different as 720 by 300 and 720 by 700.
        b->drawMode = nk::DrawMode::Sliced;
        b->sliceBorder = 0.08f;
        b->color = nk::Color{1, 1, 1, 0.95f};
        return b;
    };
    // Upright: the fighter beside its loadout (or the forge laid across) under the title, the
    // owned items under them, Back and Craft in the bottom corners.
    auto upright = std::make_shared<nk::UiArrangement>();
    nk::Object* stat = w.Create("PlayerStat", p);
    ui->playerStat = nk::Handle<nk::Object>(stat);
    back(stat, {-540, -320}, {720, 300});
    // The block moves as a whole and its children keep their own offsets: its backdrop at (-540,
    // -320) lands at (150, 235).
    upright->Add(stat, {{690, 555}});
    // Made without a parent, outside the interface tree, because the fighter is drawn in the
    // world; the anchor on DummySpot ties the two together.
    nk::Object* dummy = w.Create("ArmoryDummy");
    dummy->SetActive(false);
    ui->dummy = nk::Handle<nk::Object>(dummy);
    nk::Object* spot = w.Create("DummySpot", stat);
    spot->SetLocalPosition({-540, -85});
    // Measured inside the moved block: (690, 555) plus (-1090, -495) gives (-400, 60), to the left
    // of the loadout's backdrop.
    upright->Add(spot, {{-1090, -495}});
    auto* anchor = spot->Add<UiWorldAnchor>();
    anchor->target = nk::Handle<nk::Object>(dummy);
    // Comes to 330 / 245, about 1.35. The 50 is the scale ShowCharacter gives the fighter, so a
    // change there belongs here as well.
    anchor->pixelsPerUnit = 330.0f / (4.9f * 50.0f);
    auto bar = [&](float y, const std::string& name, const std::string& fill, nk::Handle<nk::Bar>& bh,
                   nk::Handle<nk::Label>& lh) {
        nk::Label* n = screen::Label(w, stat, name, {-860, y}, 34);
        n->pivot = {0, 0.5f};
        nk::Bar* b = screen::Bar(w, stat, {-700, y}, {kBarWidth + 8, 40}, fill);
        bh = nk::Handle<nk::Bar>(b);
        // The bar starts at -700, and 203 further on is the middle of its 405, so the number sits
        // centred on it.
        nk::Label* v = screen::Label(w, stat, "", {-497, y}, 34);
        v->depth = 3;
        lh = nk::Handle<nk::Label>(v);
    };
    bar(-210, "HP", "ui_bar_fill_green", ui->sprHP, ui->lbHP);
    bar(-262, "DMG", "ui_bar_fill_red", ui->sprDMG, ui->lbDMG);
    const char* slotNames[] = {"Outfit", "Bow", "Jewel"};
    nk::Handle<ArmorySlot>* slots[] = {&ui->stickSlot, &ui->bowSlot, &ui->jewelSlot};
    for (int i = 0; i < 3; ++i) {
        // The tiles stand at x -760, -540 and -320, centred on the backdrop's -540.
        const nk::Vec2 at{-760 + i * 220.0f, -380};
        nk::UiSprite* empty = screen::Picture(w, stat, "ui_armory_slot_gray", at, {150, 150});
        empty->color = nk::Color{1, 1, 1, 0.35f};
        nk::Label* cap = screen::Label(w, &empty->GetObject(), slotNames[i], {0, 0}, 34, nk::Color{1, 1, 1, 0.7f});
        cap->depth = 1;
        ArmorySlot* s = MakeArmorySlot(w, stat, std::string("Using ") + slotNames[i], at, 150, true);
        // The caption belongs to the faint frame under the tile, not to the tile, so it can show
        // while the tile is hidden.
        s->placeholder = nk::Handle<nk::Object>(&cap->GetObject());
        s->GetObject().SetActive(false);
        *slots[i] = nk::Handle<ArmorySlot>(s);
    }

    nk::Object* forge = w.Create("CraftItem", p);
    ui->craftItem = nk::Handle<nk::Object>(forge);
    // Upright, this backdrop also gets a new size, 1040 by 360, as the places and the button then
    // lie side by side.
    upright->Add(&back(forge, {-540, -110}, {720, 700})->GetObject(), {{0, 230}, std::nullopt, 1, nk::Vec2{1040, 360}});
    // The panel thus starts in loadout mode.
    forge->SetActive(false);
    for (int i = 0; i < 3; ++i) {
        const nk::Vec2 at{-760 + i * 220.0f, 5};
        // Gives x -390, -175 and 40; the hint and the chance are centred on the same -175, which
        // leaves the right side for the FORGE button.
        const nk::Vec2 uprightAt{-390 + i * 215.0f, 225};
        nk::UiSprite* place = screen::Picture(w, forge, "ui_armory_slot_gray", at, {200, 200});
        upright->Add(&place->GetObject(), {uprightAt});
        place->color = nk::Color{1, 1, 1, 0.35f};
        nk::Label* plus = screen::Label(w, &place->GetObject(), "+", {0, 0}, 90, nk::Color{1, 1, 1, 0.6f});
        plus->depth = 1;
        ArmorySlot* s = MakeArmorySlot(w, forge, "Craft " + std::to_string(i), at, 200, true);
        // The tile needs the same upright place as the frame beneath it, or the two come apart
        // when the window turns.
        upright->Add(&s->GetObject(), {uprightAt});
        s->placeholder = nk::Handle<nk::Object>(&plus->GetObject());
        s->GetObject().SetActive(false);
        ui->CraftSlots[static_cast<size_t>(i)] = nk::Handle<ArmorySlot>(s);
    }
    nk::Label* chance = screen::Label(w, forge, "", {-540, -140}, 34);
    chance->wrap = true;
    chance->size = {660, 100};
    ui->lbChance = nk::Handle<nk::Label>(chance);
    upright->Add(&chance->GetObject(), {{-175, 85}});
    // The hint breaks into lines inside the panel's frame, above the three places.
    nk::Label* hint = screen::Label(w, forge, "Three items of one kind make one new item.", {-540, 145}, 33,
                                    nk::Color::Bytes(220, 225, 240));
    hint->wrap = true;
    hint->size = {560, 80};
    upright->Add(&hint->GetObject(), {{-175, 362}});
    nk::Button* craft = menu::Button(w, forge, "ui_btn_normal", "FORGE", {-540, -300}, {380, 130}, [ui] { ui->CraftNow(); });
    upright->Add(&craft->GetObject(), {{330, 225}, std::nullopt, 1, nk::Vec2{300, 130}});
    // Kept so that set_craft_button can change the picture and find the button on the same object.
    ui->sprCraftButton = nk::Handle<nk::UiSprite>(craft->GetObject().Get<nk::UiSprite>());

    // Right: the owned items.
    nk::UiSprite* rightBack = screen::Picture(w, p, "ui_panel_dark", {400, -110}, kInventoryView + nk::Vec2{60, 60});
    rightBack->drawMode = nk::DrawMode::Sliced;
    rightBack->sliceBorder = 0.08f;
    rightBack->color = nk::Color{1, 1, 1, 0.95f};
    // The frame is 60 larger than the view each way, which leaves a margin of 30 on every side.
    upright->Add(&rightBack->GetObject(), {{0, -215}, std::nullopt, 1, kUprightView + nk::Vec2{60, 60}});
    nk::Object* svObj = w.Create("Inventory", p);
    svObj->SetLocalPosition({400, -110});
    // Gives the place alone; the view's size is set in the callback passed to ArrangeForPortrait.
    upright->Add(svObj, {{0, -215}});
    auto* sv = svObj->Add<nk::ScrollView>();
    sv->movement = nk::ScrollView::Movement::Vertical;
    sv->viewSize = kInventoryView;
    ui->scrViewInventory = nk::Handle<nk::ScrollView>(sv);
    nk::Object* gridObj = w.Create("Grid", svObj);
    auto* grid = gridObj->Add<nk::Grid>();
    grid->cellSize = {250, 245};
    // Four cells of 250 take 1000 of the wide view's 1040; upright, four of 245 fill the 980
    // exactly.
    grid->maxPerLine = 4;
    ui->gridSlot = nk::Handle<nk::Grid>(grid);
    // An empty armory says where items come from and offers the ways there.
    nk::Label* empty = screen::Label(w, p, EmptyArmoryHint::kHead, {400, -60}, 34, nk::Color::Bytes(220, 225, 240));
    empty->GetObject().Add<EmptyArmoryHint>()->label = nk::Handle<nk::Label>(empty);
    empty->wrap = true;
    empty->size = {800, 160};
    ui->lbEmpty = nk::Handle<nk::Label>(empty);
    upright->Add(&empty->GetObject(), {{0, -160}});
    // Placed under the hint's label, so both buttons appear and vanish with it.
    nk::Object* ways = w.Create("Ways", &empty->GetObject());
    ways->SetLocalPosition({0, -150});
    menu::Button(w, ways, "ui_btn_green", "CAMPAIGN", {-180, 0}, {320, 100}, [ui] {
        if (PanelsController* pc = ui->controller.get()) pc->ShowPanel(PanelsController::kCampaign);
    });
    menu::Button(w, ways, "ui_btn_yellow", "SHOP", {180, 0}, {320, 100}, [ui] {
        ShopUI::Ensure(ui->GetWorld()).OpenShopChest();
    });
    nk::Label* tip = screen::Label(w, p, "", {400, -485}, 34, nk::Color::Bytes(255, 236, 170));
    ui->lbTip = nk::Handle<nk::Label>(tip);
    upright->Add(&tip->GetObject(), {{0, -505}});

    nk::Object* tr = screen::Anchored(w, p, "Toggle", {1, 1}, {-200, -215});
    // The switch leaves the top right corner for the bottom right one, hence the new anchor (1,
    // -1) and the upward offset of 80.
    upright->Add(tr, {{-200, 80}, nk::Vec2{1, -1}});
    nk::Button* toggle = menu::Button(w, tr, "ui_btn_yellow", "", {0, 0}, {300, 100}, [ui] { ui->ClickCraftButton(); });
    nk::Label* tl = screen::Label(w, &toggle->GetObject(), "Craft", {0, 2}, 42);
    tl->depth = 1;
    toggle->GetObject().name = "Toggle";
    ui->lbCraft = nk::Handle<nk::Label>(tl);

    auto* tall = p->Add<TallInventory>();
    tall->fit = p->Get<nk::UiFit>();
    tall->stat = stat;
    tall->forge = forge;
    tall->back = &rightBack->GetObject();
    tall->view = svObj;
    tall->tip = &tip->GetObject();
    tall->empty = &empty->GetObject();
    // From here on the values repeat the upright entries above for the same parts; moving one of
    // them means changing both.
    tall->statAt = {690, 555};
    tall->backAt = {0, -215};
    tall->tipAt = {0, -505};
    tall->emptyAt = {0, -160};
    tall->backSize = kUprightView + nk::Vec2{60, 60};
    tall->viewSize = kUprightView;
    // The owned items fill the view of the arrangement shown, four to a row.
    nk::Handle<nk::ScrollView> hsv(sv);
    nk::Handle<nk::Grid> hgrid(grid);
    // The callback may outlive the view or the grid, so it holds handles and gives up when either
    // is gone.
    nk::ArrangeForPortrait(*p, {1080, 1350}, upright, [hsv, hgrid](bool portrait) {
        nk::ScrollView* v = hsv.get();
        nk::Grid* g = hgrid.get();
        if (!v || !g) return;
        v->viewSize = portrait ? kUprightView : kInventoryView;
        g->cellSize = {portrait ? 245.0f : 250.0f, 245};
        v->StopMotion();
        // The first cell depends on the view's size, so it is placed after viewSize is set. A tall
        // upright window then gets its extra height from TallInventory.
        g->GetObject().SetLocalPosition({-v->viewSize.x * 0.5f + 130, v->viewSize.y * 0.5f - 125});
        g->Reposition();
    });

    // Both panels are built under the overlays instead of this panel, so they are reached through
    // handles.
    ui->statPanel = nk::Handle<ArmoryItemStatsUI>(BuildItemStatsPanel(w, overlays));
    ui->craftCongratsUI = nk::Handle<CraftCongratsUI>(BuildCraftCongrats(w, overlays));
    return ui;
}

}  // namespace nockout
