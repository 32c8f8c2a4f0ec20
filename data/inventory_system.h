#pragma once
// The owned items. Held in memory, written to the settings store as one line after every change:
//   "3-0:0:0:0-1:1:0:0-2:2:0:0"   next unique id, then uniqueID:code:itemID:level per item
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/inventory_item.h"

namespace nockout {

class InventorySystem {
public:
    static inline const std::string kStoreKey = "MyItemInventory";
    static inline const std::string kLegacyFileName = "PlayerSave.txt";

    static inline thread_local std::vector<InventoryItem> inventory;
    static inline thread_local int32_t MaxInventorySize = 1000;
    static inline thread_local int32_t NextUniqueID = 0;
    static inline thread_local std::string dataPath;
    static inline thread_local bool fromPersistentPath = false;

    // Builds the inventory from the store key, else from the legacy file in the data directory,
    // else creates the default loadout (unique ids 0, 1, 2) and equips it. Throws StoredDataError
    // when the saved text does not parse; the inventory then stays empty and refuses every change,
    // so nothing is written over the saved text.
    static void Load();
    // Writes the saved text; an empty list writes nothing.
    static void Save();

    // None when refused: a negative level or item id, a type that is not an item, a full inventory.
    static std::optional<InventoryItem> AddItem(ItemType type, int32_t itemID, int32_t level);
    static void ModifyItem(int32_t uniqueID, int32_t level);
    // The default loadout (unique ids 0 to 2) is never removed.
    static void RemoveItem(int32_t uniqueID);
    // Empties the list (the reset); the stored text stays until the next change.
    static void DeleteInventory();

    [[nodiscard]] static bool IsInventoryFull() noexcept;
    [[nodiscard]] static int32_t GetInventorySize() noexcept;
    [[nodiscard]] static std::optional<InventoryItem> GetInventoryItemByOrder(int32_t order);
    [[nodiscard]] static std::optional<InventoryItem> GetInventoryItemByID(int32_t uniqueID);

    // True after a Load that failed: the stored text is kept as it is and changes are refused.
    [[nodiscard]] static bool IsBlocked() noexcept { return blocked_; }

    // Chance that forging items of these ranks gives the next rank (1 for equal ranks). maxRank is
    // raised to the largest rank given.
    [[nodiscard]] static float GetChanceToGetHigherItem(const std::vector<int32_t>& ranks, int32_t& maxRank);
    // Consumes the items (the default loadout stays) and adds a new item of the kind at
    // nextRankWillGet with `chance` percent, else one rank lower, at the highest level consumed.
    // None, consuming nothing, when the tables hold no item of the drawn rank and kind.
    static std::optional<InventoryItem> GetNewItemWithCraft(const std::vector<int32_t>& uniqIDs, float chance,
                                                            int32_t nextRankWillGet, ItemType itype);

    // Largest template rank among the owned bows / outfits, 0 when none.
    [[nodiscard]] static int32_t BestRankWeapon();
    [[nodiscard]] static int32_t BestRankOutfit();

    // The saved text of the current list; parsing of a saved text (throws FormatError).
    [[nodiscard]] static std::string SavedText();
    struct Parsed {
        int32_t nextUniqueID = 0;
        std::vector<InventoryItem> items;
    };
    [[nodiscard]] static Parsed ParseSavedText(const std::string& text);

private:
    static std::optional<InventoryItem> add_unsaved(ItemType type, int32_t itemID, int32_t level);
    static inline thread_local bool blocked_ = false;
};

}  // namespace nockout
