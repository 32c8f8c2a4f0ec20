#pragma once
// What the match and the potion button need from the shop: the currency header, the rating
// prompt's match count and the coin check that flashes the coin counter. The shop fills these in
// when it exists; until then each call logs what it would do, and the coin check compares the
// stored coins itself.
#include <cstdint>
#include <functional>

namespace nockout {

struct ShopLink {
    static inline std::function<void(bool show)> showCurrency;
    static inline std::function<void()> openRateGame;
    // The rating prompt's kind from the remote settings: 0 normal, 1 five stars with coins, 2 none.
    static inline std::function<void(int32_t type)> setRateGameType;
    static inline int32_t remoteRateGameType = 0;

    // `ShopUI.ShowCurrenncy(flag)`.
    static void ShowCurrenncy(bool show);
    // `ShopUI.OpenRateGame()`: counts the match and may offer the rating prompt.
    static void OpenRateGame();
    // `ShopUI.CheckEnoughCoin(amount)`: true when the player has the coins; otherwise the wallet's
    // not-enough event flashes the shop's counter (a line in the log without a shop).
    [[nodiscard]] static bool CheckEnoughCoin(int64_t amount);
    // `ShopUI.RateGameType = type`; kept here too for a shop built later.
    static void SetRateGameType(int32_t type);
    static void Reset();
};

}  // namespace nockout
