#pragma once
// What the services and the potion button need from the shop: the rating prompt's kind from the
// remote settings, and the coin check that flashes the coin counter. The shop listens when it
// exists; the kind is kept here too for a shop built later.
#include <cstdint>

#include "platform/core/event.h"

namespace nockout {

struct ShopLink {
    // The rating prompt's kind from the remote settings: 0 normal, 1 five stars with coins, 2 none.
    static inline thread_local int32_t remoteRateGameType = 0;
    // Raised with every kind the remote settings give; the shop takes it as its `RateGameType`.
    static inline thread_local nk::Event<int32_t> OnRateGameType;

    // `ShopUI.CheckEnoughCoin(amount)`: true when the player has the coins; otherwise the wallet's
    // not-enough event flashes the shop's counter (a line in the log without a shop).
    [[nodiscard]] static bool CheckEnoughCoin(int64_t amount);
    // `ShopUI.RateGameType = type`; kept here too for a shop built later.
    static void SetRateGameType(int32_t type);
    // Forgets the kept kind (tests, and the simulator between duels).
    static void Reset();
};

}  // namespace nockout
