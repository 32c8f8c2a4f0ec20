#pragma once
// The owner of the player's coins and diamonds. Every purchase and every reward goes through here:
// a purchase checks once, writes once and raises one change event; a purchase the player cannot
// afford writes nothing and raises `OnNotEnough`, which the shop turns into its counter's flash.
#include <cstdint>

#include "data/types.h"
#include "platform/core/event.h"

namespace nockout {

class Wallet {
public:
    // (currency, price) of a purchase the player could not afford: ItemType::Gold or ItemType::Diamond.
    static inline thread_local nk::Event<ItemType, int64_t> OnNotEnough;

    // The coins (ItemType::Gold) or diamonds (ItemType::Diamond) held; 0 for any other type.
    [[nodiscard]] static int64_t Balance(ItemType currency);
    // True when the player holds `price`; otherwise raises OnNotEnough (a line in the log when
    // nothing listens) and returns false.
    [[nodiscard]] static bool Has(ItemType currency, int64_t price);
    // Takes `price` when the player holds it and returns true; otherwise writes nothing, raises
    // OnNotEnough and returns false.
    static bool Spend(ItemType currency, int64_t price);
    // As Spend, without the not-enough event: for offers that simply stay shut when short.
    static bool SpendQuietly(ItemType currency, int64_t price);
    // Adds `amount` (a reward). A negative amount is refused with a warning: taking goes through Spend.
    static void Earn(ItemType currency, int64_t amount);
};

}  // namespace nockout
