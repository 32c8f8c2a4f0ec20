// The local services: each request is counted and written to the debug log, never dropped.
#include <gtest/gtest.h>

#include <string>

#include "data/player_data.h"
#include "data/wallet.h"
#include "platform/core/log.h"
#include "platform/store/settings_store.h"
#include "services/shop_link.h"

using namespace nockout;

namespace {

bool Logged(const std::string& part) {
    for (const auto& l : nk::take_log_lines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(ShopLink, CoinCheckWithoutAShopComparesTheStoredCoins) {
    auto store = nk::make_memory_store();
    nk::set_store(store.get());
    nk::set_log_quiet(true);
    ShopLink::Reset();
    PlayerData::SetCoin(299);
    (void)nk::take_log_lines();
    EXPECT_FALSE(ShopLink::CheckEnoughCoin(300));
    EXPECT_TRUE(Logged("coin counter would flash"));
    PlayerData::SetCoin(300);
    EXPECT_TRUE(ShopLink::CheckEnoughCoin(300));
    // An installed shop hears the shortfall instead of the log.
    int asked = 0;
    const nk::Subscription heard = Wallet::OnNotEnough.Subscribe([&](ItemType, int64_t) { ++asked; });
    (void)nk::take_log_lines();
    EXPECT_FALSE(ShopLink::CheckEnoughCoin(301));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Logged("coin counter would flash"));
    Wallet::OnNotEnough.Unsubscribe(heard);
    nk::set_store(nullptr);
}
