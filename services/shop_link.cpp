#include "services/shop_link.h"

#include <string>

#include "data/player_data.h"
#include "platform/core/log.h"

namespace nockout {

void ShopLink::ShowCurrenncy(bool show) {
    if (showCurrency) {
        showCurrency(show);
        return;
    }
    nk::log_debug(show ? "shop: the currency header would show" : "shop: the currency header would hide");
}

void ShopLink::OpenRateGame() {
    if (openRateGame) {
        openRateGame();
        return;
    }
    nk::log_debug("shop: the match would be counted for the rating prompt");
}

bool ShopLink::CheckEnoughCoin(int64_t amount) {
    if (checkEnoughCoin) return checkEnoughCoin(amount);
    if (PlayerData::Coin() >= amount) return true;
    nk::log_info("shop: not enough coins for " + std::to_string(amount) + "; the coin counter would flash");
    return false;
}

void ShopLink::SetRateGameType(int32_t type) {
    remoteRateGameType = type;
    if (setRateGameType) setRateGameType(type);
}

void ShopLink::Reset() {
    setRateGameType = nullptr;
    remoteRateGameType = 0;
    showCurrency = nullptr;
    openRateGame = nullptr;
    checkEnoughCoin = nullptr;
}

}  // namespace nockout
