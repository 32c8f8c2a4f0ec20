#pragma once
// The item detail panel of the armory: name, level, health, mana and damage, every effect in its
// colours, and the Equip (or Unequip) and Upgrade buttons with the upgrade's price.
#include <array>
#include <vector>

#include "data/equipment.h"
#include "data/inventory_item.h"
#include "menus/armory_slot.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/particles.h"
#include "platform/ui/button.h"
#include "platform/ui/grid.h"
#include "platform/ui/widget.h"

namespace nockout {

class ArmoryUI;

// The unique id in use for an item's kind (-1 for kinds that are not items).
[[nodiscard]] int32_t UsingUniqueID(ItemType type);
// Sets it; the default item of the kind when `uniqueID` is none.
void SetUsingUniqueID(ItemType type, std::optional<int32_t> uniqueID);
// The default item of a kind: bow 0, outfit 1, jewel 2.
[[nodiscard]] int32_t DefaultUniqueID(ItemType type);

class ArmoryItemStatsUI : public nk::Behaviour {
public:
    static constexpr int kEffectLines = 8;

    nk::Handle<nk::Label> lbName, lbLevel, lbHP, lbMana, lbDamage, lbEquip, lbPriceUpgrade;
    std::array<nk::Handle<nk::Label>, kEffectLines> lbEffects;
    nk::Handle<nk::UiSprite> sprBG, sprIconBow, sprIconChar, sprIconJewel, sprEquip;
    nk::Handle<nk::UiSprite> sprUpgrade;  // grey while the coins fall short of the price
    nk::Handle<nk::Grid> gridStar, gridlbEffects;
    std::array<nk::Handle<nk::Object>, kTileStars> starObject;
    nk::Handle<nk::Object> upgradeEffect;  // plays its particles on an upgrade
    InventoryItem item;
    Equipment equimentData;
    nk::Handle<ArmoryUI> controller;
    bool equip = false;

    void SetShow(const InventoryItem& it, const Equipment& data, ArmoryUI* armory);
    void Upgrade();
    void Equip();
    void Close();
    void CloseAndChangeLoadout();

private:
    void show_numbers();
};

// Builds the detail panel (hidden) under `parent`.
ArmoryItemStatsUI* BuildItemStatsPanel(nk::World& w, nk::Object* parent);

}  // namespace nockout
