#pragma once
// The armory: the loadout view (the fighter wearing what is equipped, its health and damage, the
// three equipped items and the owned ones) and the forge view (three items of one kind forged
// into one, with the chance of a higher rank).
#include <array>
#include <string>
#include <vector>

#include "data/equipment.h"
#include "data/inventory_item.h"
#include "menus/armory_slot.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/grid.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/widget.h"

namespace nockout {

class ArmoryItemStatsUI;
class CraftCongratsUI;
class PanelsController;
class Stickman;

// The forge's offer for three chosen items of one kind.
struct ForgeOffer {
    int32_t bestRank = 0;  // the rank offered
    float chance = 0;      // percent that the forge gives it (else one rank lower)
    std::string text;      // the chance line with its colour
};
[[nodiscard]] ForgeOffer MakeForgeOffer(const std::array<int32_t, 3>& ranks, ItemType kind);

class ArmoryUI : public nk::Behaviour {
public:
    nk::Handle<nk::Object> dummy;
    nk::Handle<Stickman> dummyStickman;
    nk::Handle<ArmorySlot> stickSlot, bowSlot, jewelSlot;
    nk::Handle<nk::Grid> gridSlot;
    nk::Handle<nk::ScrollView> scrViewInventory;
    nk::Handle<ArmoryItemStatsUI> statPanel;
    nk::Handle<PanelsController> controller;
    nk::Handle<nk::Bar> sprHP, sprDMG;
    nk::Handle<nk::UiSprite> sprCraftButton;
    nk::Handle<nk::Label> lbHP, lbDMG, lbCraft, lbChance, lbTip, lbNamePanel, lbEmpty;
    nk::Handle<nk::Object> playerStat, craftItem;
    std::array<nk::Handle<ArmorySlot>, 3> CraftSlots;
    nk::Handle<CraftCongratsUI> craftCongratsUI;
    std::vector<nk::Handle<ArmorySlot>> ItemSlots;
    float chanceToCraft = 0;
    int32_t bestRank = 0;

    void ShowLoadOut(bool changeFlag);
    void ShowCraft();
    void ShowInventory();
    void ShowCharacter(bool changeFlag);
    void CheckShowInventory();
    void ShowItemData(const InventoryItem& item, const Equipment& equimentData);
    void ClickCraftButton();
    void CraftNow();
    void BackToMenu();
    [[nodiscard]] bool InLoadout() const;
    [[nodiscard]] bool InForge() const;
    // The routine that rebuilds the inventory list.
    nk::Routine cShowInventory();

    void OnEnable() override;

private:
    void show_loadout_tile(const nk::Handle<ArmorySlot>& tile, int32_t usingID);
    void set_craft_button(bool on);
};

// Builds the armory as panel 4 of the switcher, with its detail and result panels.
ArmoryUI* BuildArmoryPanel(nk::World& w, nk::Object* panels, nk::Object* overlays, PanelsController* pc);

}  // namespace nockout
