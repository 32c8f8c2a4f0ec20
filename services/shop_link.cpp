#include "services/shop_link.h"

#include <string>

#include "data/player_data.h"
#include "data/wallet.h"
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

bool ShopLink::CheckEnoughCoin(int64_t amount) { return Wallet::Has(ItemType::Gold, amount); }

void ShopLink::SetRateGameType(int32_t type) {
    remoteRateGameType = type;
    if (setRateGameType) setRateGameType(type);
}

void ShopLink::Reset() {
    setRateGameType = nullptr;
    remoteRateGameType = 0;
    showCurrency = nullptr;
    openRateGame = nullptr;
}

}  // namespace nockout
