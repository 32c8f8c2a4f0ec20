/*
 * Asks the wallet about gold, and stores the rating kind before raising its event, so listeners
 * already read the new value.
 */
#include "services/shop_link.h"

#include "data/wallet.h"

namespace nockout {

bool ShopLink::CheckEnoughCoin(int64_t amount) { return Wallet::Has(ItemType::Gold, amount); }

void ShopLink::SetRateGameType(int32_t type) {
    remoteRateGameType = type;
    OnRateGameType(type);
}

void ShopLink::Reset() { remoteRateGameType = 0; }

}  // namespace nockout
