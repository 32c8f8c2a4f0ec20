// The wallet: a purchase checks once and writes once; a short purchase writes nothing and is heard.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "data/wallet.h"
#include "data_fixture.h"

namespace nockout {
namespace {

using testing::DataTest;

// Records every shortfall and balance event as a pair in arrival order, so a test can count them
// and check their values. The lists also catch events raised by a test's own setup calls, so a
// test either clears them first or counts those in.
class WalletTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        heard_ = Wallet::OnNotEnough.Subscribe([this](ItemType c, int64_t price) { shortfalls.emplace_back(c, price); });
        PlayerData::OnCoinChange.Subscribe([this](int64_t total, int64_t change) { coinEvents.emplace_back(total, change); });
        PlayerData::OnDiamondChange.Subscribe([this](int64_t total, int64_t change) { diamondEvents.emplace_back(total, change); });
    }
    // The listener captures this fixture, so it is removed before the base class tears down.
    void TearDown() override {
        Wallet::OnNotEnough.Unsubscribe(heard_);
        DataTest::TearDown();
    }
    std::vector<std::pair<ItemType, int64_t>> shortfalls;
    std::vector<std::pair<int64_t, int64_t>> coinEvents, diamondEvents;
    // Kept as a member so that a test can drop the listener early and see what happens when nobody
    // hears a shortfall.
    nk::Subscription heard_ = 0;
};

TEST_F(WalletTest, ASpendIsOneCheckOneWriteAndOneEventOrNothingButTheShortfall) {
    struct Case {
        ItemType currency;
        int64_t held, price;
        bool paid;
    };
    // The pairs sit on the boundary: 500 held pays 500 and leaves 0, while 499 is one short. A
    // price of 0 with nothing held still counts as paid, with its one write and one event.
    const Case cases[] = {{ItemType::Gold, 500, 500, true},    {ItemType::Gold, 499, 500, false},
                          {ItemType::Diamond, 20, 7, true},    {ItemType::Diamond, 6, 7, false},
                          {ItemType::Gold, 0, 0, true},        {ItemType::ManaPotion, 9, 1, false}};
    for (const Case& c : cases) {
        PlayerData::SetCoin(c.currency == ItemType::Gold ? c.held : 0);
        PlayerData::SetDiamond(c.currency == ItemType::Diamond ? c.held : 0);
        // Cleared only after the balances are set, because those setters raise events and write
        // too; what is counted below then comes from the spend alone.
        shortfalls.clear();
        coinEvents.clear();
        diamondEvents.clear();
        store_->writes = 0;
        EXPECT_EQ(Wallet::Spend(c.currency, c.price), c.paid) << c.held << " for " << c.price;
        EXPECT_EQ(store_->writes, c.paid ? 1 : 0);
        EXPECT_EQ(Wallet::Balance(c.currency), c.currency == ItemType::ManaPotion ? 0 : c.paid ? c.held - c.price : c.held);
        EXPECT_EQ(coinEvents.size() + diamondEvents.size(), c.paid ? 1u : 0u);
        // Stops the test on a wrong count, since the first entry is read just below.
        ASSERT_EQ(shortfalls.size(), c.paid ? 0u : 1u);
        if (!c.paid) {
            EXPECT_EQ(shortfalls[0], std::make_pair(c.currency, c.price));
        }
    }
    EXPECT_EQ(PlayerData::ManaPotion(), 0);  // potions are no currency
}

TEST_F(WalletTest, AQuietSpendStaysShutWithoutAFlash) {
    PlayerData::SetCoin(2499);
    store_->writes = 0;
    EXPECT_FALSE(Wallet::SpendQuietly(ItemType::Gold, 2500));
    EXPECT_EQ(store_->writes, 0);
    EXPECT_TRUE(shortfalls.empty());
    PlayerData::SetCoin(2500);
    EXPECT_TRUE(Wallet::SpendQuietly(ItemType::Gold, 2500));
    EXPECT_EQ(PlayerData::Coin(), 0);
}

TEST_F(WalletTest, EarningAddsAndAShortfallWithNobodyListeningIsLogged) {
    PlayerData::SetDiamond(3);
    Wallet::Earn(ItemType::Diamond, 5);
    Wallet::Earn(ItemType::Gold, 1200);
    EXPECT_EQ(PlayerData::Diamond(), 8);
    EXPECT_EQ(PlayerData::Coin(), 1200);
    // Two events: setting the balance to 3 raised the first, earning 5 the second, which carries
    // the new total 8 and the change 5.
    ASSERT_EQ(diamondEvents.size(), 2u);
    EXPECT_EQ(diamondEvents.back(), std::make_pair(int64_t{8}, int64_t{5}));
    // Taking is no reward: the balance stays.
    store_->writes = 0;
    Wallet::Earn(ItemType::Gold, -100);
    EXPECT_EQ(PlayerData::Coin(), 1200);
    EXPECT_EQ(store_->writes, 0);

    Wallet::OnNotEnough.Unsubscribe(heard_);
    (void)nk::take_log_lines();
    // Asking for 9 with 8 held reports the shortfall by itself, without any spend.
    EXPECT_FALSE(Wallet::Has(ItemType::Diamond, 9));
    bool logged = false;
    for (const auto& l : nk::take_log_lines()) logged |= l.find("diamond counter would flash") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace nockout
