/*
 * Checks and moves the two currency balances, which are kept by PlayerData; no copy is held here.
 * Spend goes through Has, which announces a shortfall, while SpendQuietly makes the same
 * comparison in silence. A successful change reads the balance and writes the new total through
 * set_balance.
 */
#include "data/wallet.h"

#include <string>

#include "data/player_data.h"
#include "platform/core/log.h"

namespace nockout {
namespace {

bool is_currency(ItemType t) { return t == ItemType::Gold || t == ItemType::Diamond; }

// Whatever is not Gold lands in the diamonds, so callers must have ruled out other item types
// first: Spend does so through Has, the others through is_currency.
void set_balance(ItemType currency, int64_t value) {
    if (currency == ItemType::Gold) PlayerData::SetCoin(value);
    else PlayerData::SetDiamond(value);
}

}  // namespace

int64_t Wallet::Balance(ItemType currency) {
    if (currency == ItemType::Gold) return PlayerData::Coin();
    if (currency == ItemType::Diamond) return PlayerData::Diamond();
    return 0;
}

bool Wallet::Has(ItemType currency, int64_t price) {
    if (is_currency(currency) && Balance(currency) >= price) return true;
    // A type that is not a currency also ends here, whatever its price, and the event carries that
    // type.
    if (OnNotEnough.Count() > 0) {
        OnNotEnough(currency, price);
    } else {
        const bool coins = currency == ItemType::Gold;
        nk::log_info(std::string("shop: not enough ") + (coins ? "coins" : "diamonds") + " for " + std::to_string(price) +
                     "; the " + (coins ? "coin" : "diamond") + " counter would flash");
    }
    return false;
}

bool Wallet::Spend(ItemType currency, int64_t price) {
    if (!Has(currency, price)) return false;
    set_balance(currency, Balance(currency) - price);
    return true;
}

bool Wallet::SpendQuietly(ItemType currency, int64_t price) {
    if (!is_currency(currency)) return false;
    const int64_t held = Balance(currency);
    if (held < price) return false;
    set_balance(currency, held - price);
    return true;
}

void Wallet::Earn(ItemType currency, int64_t amount) {
    if (!is_currency(currency)) return;
    if (amount < 0) {
        nk::log_warning("wallet: a reward of " + std::to_string(amount) + " is refused; a spend goes through Spend");
        return;
    }
    set_balance(currency, Balance(currency) + amount);
}

}  // namespace nockout
