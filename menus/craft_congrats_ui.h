#pragma once
// The forge's result: the three input tiles pop in, fly together and vanish, then the new item,
// the title and the Continue button appear.
#include <array>
#include <vector>

#include "data/inventory_item.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/tween.h"

namespace nockout {

class ArmoryUI;
class ArmorySlot;

class CraftCongratsUI : public nk::Behaviour {
public:
    struct InputTile {
        nk::Handle<ArmorySlot> slot;
        nk::Handle<nk::Tween> position, scale;
    };
    std::array<InputTile, 3> inputSlots;
    nk::Handle<ArmorySlot> outputSlot;
    nk::Handle<nk::Tween> outputScale, title, continueButton;
    nk::Handle<ArmoryUI> controller;

    void ShowPanel(const std::vector<InventoryItem>& items, const InventoryItem& resultItem, ArmoryUI* armory);
    nk::Routine ShowAnimate();
    void Continue();
    void HideOldItems();
};

// Builds the result panel (hidden) under `parent`; the panel's root is the returned behaviour's object.
CraftCongratsUI* BuildCraftCongrats(nk::World& w, nk::Object* parent);

}  // namespace nockout
