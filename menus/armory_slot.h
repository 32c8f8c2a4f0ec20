#pragma once
// One item tile: its rank frame, the picture of its kind, its stars and its level. Used by the
// armory's lists and loadout, the forge and its result, and by other screens that show an item.
#include <array>
#include <optional>
#include <string>

#include "data/equipment.h"
#include "data/inventory_item.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/grid.h"
#include "platform/ui/widget.h"

namespace nockout {

class ArmoryUI;

inline constexpr int kTileStars = 5;

// The frame picture of a rank; empty for a rank outside 1 to 5.
[[nodiscard]] std::string RankFrame(int32_t rank);
// The picture of an item: "char7", "bow7" or "7_item"; empty for other kinds.
[[nodiscard]] std::string ItemPicture(ItemType type, int32_t itemID);
// The item's template from the game tables (the outfit's player-side variant); none for a kind
// that is not an item or an id the tables lack.
[[nodiscard]] std::optional<Equipment> ItemTemplate(const InventoryItem& item);
// Unique ids 0, 1 and 2 are the default loadout: never listed, never forged.
[[nodiscard]] inline bool IsDefaultItem(int32_t uniqueID) noexcept { return uniqueID >= 0 && uniqueID <= 2; }

// Shows the icon of one kind among three and the stars of a rank (shared by tile and detail panel).
void ShowItemLook(const InventoryItem& item, int32_t rank, nk::UiSprite* bg, nk::UiSprite* iconBow,
                  nk::UiSprite* iconChar, nk::UiSprite* iconJewel, nk::Grid* gridStar,
                  const std::array<nk::Handle<nk::Object>, kTileStars>& stars);

class ArmorySlot : public nk::Behaviour {
public:
    nk::Handle<nk::UiSprite> sprBG, sprIconBow, sprIconChar, sprIconJewel;
    nk::Handle<nk::Grid> gridStar;
    std::array<nk::Handle<nk::Object>, kTileStars> starObject;
    nk::Handle<nk::Label> lbLevel;
    InventoryItem item;
    nk::Handle<ArmoryUI> armory;
    Equipment equimentData;
    bool hasData = false;
    // What an empty place shows (a caption, a "+"); hidden while the tile is shown over it.
    nk::Handle<nk::Object> placeholder;

    void OnEnable() override;
    void OnDisable() override;
    void SetItem(const InventoryItem& ii, ArmoryUI* controller);
    void ClickItem();
    void SetCheckedOnCraft();
    void SetUncheckedOnCraft();
    [[nodiscard]] bool CheckedOnCraft() const;
};

// Builds a tile of `size` (a square) under `parent`; with `tap` the tile is a button.
ArmorySlot* MakeArmorySlot(nk::World& w, nk::Object* parent, const std::string& name, nk::Vec2 pos, float size,
                           bool tap);

}  // namespace nockout
