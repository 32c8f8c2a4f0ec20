#pragma once
// One owned outfit, bow or jewel.
#include <cstdint>
#include <string>

#include "data/types.h"

namespace nockout {

struct InventoryItem {
    int32_t uniqueID = 0;
    ItemType type = ItemType::Bow;
    int32_t itemID = 0;  // template id
    int32_t level = 0;

    InventoryItem() = default;
    InventoryItem(int32_t uniqueID_, ItemType type_, int32_t itemID_, int32_t level_) noexcept
        : uniqueID(uniqueID_), type(type_), itemID(itemID_), level(level_) {}

    // "uniqueID:code:itemID:level" with the saved codes 0 bow, 1 outfit, 2 jewel; empty for any
    // other type.
    [[nodiscard]] std::string ToString() const;

    friend bool operator==(const InventoryItem&, const InventoryItem&) = default;
};

}  // namespace nockout
