/*
 * Turns an inventory item into something to look at: its template is looked up in the game tables
 * by kind and id, and the template's rank picks the frame and the number of stars. MakeArmorySlot
 * builds a tile with hidden icons, and SetItem then fills it and can be called again to reuse it.
 * A tap goes through ClickItem to the ArmoryUI given to SetItem, which decides what the tap means.
 * The forge's mark on a tile is held in its background colour and nowhere else.
 */
#include "menus/armory_slot.h"

#include "data/game_data.h"
#include "match/screen_kit.h"
#include "menus/armory_ui.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"

namespace nockout {

namespace {
// The mark is recognised by this very colour, so nothing else may tint a tile's background with
// it.
const nk::Color kChecked{0.6f, 0.6f, 0.6f, 0.5f};
}

std::string RankFrame(int32_t rank) {
    switch (rank) {
        case 1: return "ui_armory_slot_gray";
        case 2: return "ui_armory_slot_green";
        case 3: return "ui_armory_slot_blue";
        case 4: return "ui_slot_purple";
        case 5: return "ui_armory_slot_yellow";
        default: return "";
    }
}

std::string ItemPicture(ItemType type, int32_t itemID) {
    switch (type) {
        case ItemType::Outfit: return "char" + std::to_string(itemID);
        case ItemType::Bow: return "bow" + std::to_string(itemID);
        case ItemType::Jewel: return std::to_string(itemID) + "_item";
        default: return "";
    }
}

// Hands back a copy of the template's equipment, so the caller holds no pointer into the tables.
// With no GameData instance the answer is none, the same as for an unknown id.
std::optional<Equipment> ItemTemplate(const InventoryItem& item) {
    const GameData* g = GameData::instance;
    if (!g) return std::nullopt;
    switch (item.type) {
        case ItemType::Outfit:
            if (auto* t = g->GetStickmanTemplate(item.itemID, true)) return t->equipment;
            break;
        case ItemType::Bow:
            if (auto* t = g->GetBowTemplate(item.itemID)) return t->equipment;
            break;
        case ItemType::Jewel:
            if (auto* t = g->GetJewelTemplate(item.itemID)) return t->equipment;
            break;
        default: break;
    }
    return std::nullopt;
}

void ShowItemLook(const InventoryItem& item, int32_t rank, nk::UiSprite* bg, nk::UiSprite* iconBow,
                  nk::UiSprite* iconChar, nk::UiSprite* iconJewel, nk::Grid* gridStar,
                  const std::array<nk::Handle<nk::Object>, kTileStars>& stars) {
    const std::string pic = ItemPicture(item.type, item.itemID);
    auto show = [&](nk::UiSprite* s, ItemType t) {
        if (!s) return;
        // One icon at most stays active; for a kind outside the three, all of them are hidden.
        s->GetObject().SetActive(item.type == t);
        if (item.type == t) s->picture = pic;
    };
    show(iconBow, ItemType::Bow);
    show(iconChar, ItemType::Outfit);
    show(iconJewel, ItemType::Jewel);
    if (bg) bg->picture = RankFrame(rank);
    // Star i shows while i < rank: rank 3 lights stars 0, 1 and 2, and rank 0 lights none.
    for (int i = 0; i < kTileStars; ++i)
        if (nk::Object* s = stars[static_cast<size_t>(i)].get()) s->SetActive(i < rank);
    if (gridStar) gridStar->Reposition();
}

// Switching the tile's object on or off is enough to swap it with its caption, so callers don't
// touch the placeholder themselves.
void ArmorySlot::OnEnable() {
    if (nk::Object* o = placeholder.get()) o->SetActive(false);
}

void ArmorySlot::OnDisable() {
    if (nk::Object* o = placeholder.get()) o->SetActive(true);
}

// The mark is cleared first, so a reused tile doesn't keep the one of its former item. When the
// lookup fails, `item` is already the new one while equimentData still holds the old values;
// hasData tells the two cases apart.
void ArmorySlot::SetItem(const InventoryItem& ii, ArmoryUI* controller) {
    SetUncheckedOnCraft();
    item = ii;
    armory = nk::Handle<ArmoryUI>(controller);
    auto data = ItemTemplate(ii);
    hasData = data.has_value();
    if (!data) {
        // Not an item kind (or an id the tables lack): the tile stays blank.
        for (auto* s : {sprIconBow.get(), sprIconChar.get(), sprIconJewel.get()})
            if (s) s->GetObject().SetActive(false);
        return;
    }
    equimentData = *data;
    ShowItemLook(ii, equimentData.Rank, sprBG.get(), sprIconBow.get(), sprIconChar.get(), sprIconJewel.get(),
                 gridStar.get(), starObject);
    // Levels are stored from 0 and shown from 1: a stored 4 reads "Level 5".
    if (nk::Label* l = lbLevel.get()) l->text = "Level " + std::to_string(ii.level + 1);
}

void ArmorySlot::ClickItem() {
    // Both tests are needed: the armory may be gone, and a tile without data has no equipment to
    // pass on.
    if (ArmoryUI* a = armory.get(); a && hasData) a->ShowItemData(item, equimentData);
}

void ArmorySlot::SetCheckedOnCraft() {
    if (nk::UiSprite* s = sprBG.get()) s->color = kChecked;
}

void ArmorySlot::SetUncheckedOnCraft() {
    if (nk::UiSprite* s = sprBG.get()) s->color = nk::kWhite;
}

bool ArmorySlot::CheckedOnCraft() const {
    const nk::UiSprite* s = sprBG.get();
    return s && s->color == kChecked;
}

// Every measure follows from `size`: a tile of 200 gets icons of 124, stars of 30 and a level text
// of 26. The icons lie at depth 1, the stars and the level at 2, so the picture can't cover them.
ArmorySlot* MakeArmorySlot(nk::World& w, nk::Object* parent, const std::string& name, nk::Vec2 pos, float size,
                           bool tap) {
    nk::UiSprite* bg = screen::Picture(w, parent, "ui_armory_slot_gray", pos, {size, size});
    nk::Object* o = &bg->GetObject();
    o->name = name;
    auto* slot = o->Add<ArmorySlot>();
    slot->sprBG = nk::Handle<nk::UiSprite>(bg);
    const float icon = size * 0.62f;
    auto mk = [&](float h) {
        nk::UiSprite* s = screen::Picture(w, o, "white", {0, size * 0.06f}, {icon, icon * h});
        s->depth = 1;
        s->GetObject().SetActive(false);
        return nk::Handle<nk::UiSprite>(s);
    };
    slot->sprIconBow = mk(1);
    slot->sprIconChar = mk(1);
    slot->sprIconJewel = mk(1);
    nk::Object* stars = w.Create("Stars", o);
    stars->SetLocalPosition({0, size * 0.36f});
    auto* grid = stars->Add<nk::Grid>();
    grid->cellSize = {size * 0.15f, size * 0.15f};
    grid->centered = true;
    slot->gridStar = nk::Handle<nk::Grid>(grid);
    for (int i = 0; i < kTileStars; ++i) {
        nk::UiSprite* s = screen::Picture(w, stars, "ui_star_yellow", {}, {size * 0.15f, size * 0.15f});
        s->depth = 2;
        slot->starObject[static_cast<size_t>(i)] = nk::Handle<nk::Object>(&s->GetObject());
    }
    nk::Label* lv = screen::Label(w, o, "", {0, -size * 0.36f}, size * 0.13f);
    lv->depth = 2;
    slot->lbLevel = nk::Handle<nk::Label>(lv);
    if (tap) {
        auto* b = o->Add<nk::Button>();
        b->touchSize = {size, size};
        // The callback holds a handle, not the pointer, so a tap arriving after the tile is
        // destroyed does nothing.
        nk::Handle<ArmorySlot> h(slot);
        b->onClick.Subscribe([h] {
            if (ArmorySlot* s = h.get()) s->ClickItem();
        });
    }
    return slot;
}

}  // namespace nockout
