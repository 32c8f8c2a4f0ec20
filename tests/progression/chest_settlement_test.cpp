// A chest is paid for and granted before its reveal: a game killed between the payment and
// Continue loses nothing. Each case runs in a forked game with its own connection to the store
// file; the game is killed while the chest is still dropping in, and the store is read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/wallet.h"
#include "failing_store.h"
#include "services/save_notice.h"
#include "platform/store/settings_store.h"
#include "progression/daily_mission.h"
#include "progression/daily_screens.h"
#include "progression/today_offers.h"
#include "progression_fixture.h"

namespace nockout {
namespace {

class ChestSettlementTest : public testing::ProgressionTest {
public:
    // The cases' taps reach the shop and the screens.
    using testing::ProgressionTest::Shop;
    template <class T>
    T& Build() {
        Shop();
        nk::Object* canvas = W().Create("Screens");
        return *T::Build(W(), canvas);
    }

protected:
    // What the rewards shown add up to.
    struct Totals {
        int64_t coins = 0, diamonds = 0;
        int items = 0;
    };
    static Totals Sum(const std::vector<ChestReward>& rewards) {
        Totals t;
        for (const ChestReward& r : rewards) {
            if (r.type == ItemType::Gold) t.coins += r.amount;
            else if (r.type == ItemType::Diamond) t.diamonds += r.amount;
            else if (r.type == ItemType::Bow || r.type == ItemType::Outfit || r.type == ItemType::Jewel) ++t.items;
        }
        return t;
    }
};

struct Case {
    const char* name;
    std::function<void()> before;  // in the parent, saved before the game starts
    std::function<void(ChestSettlementTest&)> open;  // in the forked game: the player's tap
    std::function<void()> paid;    // after the kill: the payment is in the store
    int64_t coinsBefore, diamondsBefore;
};

// Runs one case in a forked game; returns the rewards the panel showed.
TEST_F(ChestSettlementTest, AGameKilledBeforeContinueKeepsThePaymentAndTheItems) {
    GameData& gd = *GameData::instance;
    const Case cases[] = {
        {"common chest bought with exactly 2,000 coins",
         [] { Wallet::Earn(ItemType::Gold, 2000); },
         [](ChestSettlementTest& t) {
             t.Shop().OpenShopChest();
             t.Shop().purchaseUI->BuyCommonChest();
         },
         [] { EXPECT_GE(FreeOpenChestCounter::GetTimeLeftChest(kCommonChest), 0); },
         2000, 0},
        {"free rare chest",
         [] { FreeOpenChestCounter::SetLastTimeRareChest("0"); },
         [](ChestSettlementTest& t) {
             t.Shop().OpenShopChest();
             t.Shop().purchaseUI->FreeOpenRareChest();
         },
         [] { EXPECT_EQ(FreeOpenChestCounter::GetTimeLeftChest(kRareChest), 3 * nk::kTicksPerDay); },
         0, 0},
        {"today's try gift",
         [&gd] {
             gd.CheckAndSetupNewTodayTry();
             GameData::ModifyTryDate(1, 0);
         },
         [](ChestSettlementTest& t) { t.Build<TodayTryUI>().ClaimReward(); },
         [] { EXPECT_EQ(GameData::TryClaim(), 1); },
         0, 0},
        {"the mission set's chest",
         [&gd] {
             StartDailyMissions(gd);
             for (DailyMission& m : gd.dmController->todayMissions) {
                 gd.dmController->AddMissionProgress(m.type, 1e6f);
             }
             for (int i = 0; i < DailyMissionController::kMissionCount; ++i) gd.dmController->CollectPrize(i);
         },
         [](ChestSettlementTest& t) { t.Build<DailyMissionUI>().ClaimAllDoneReward(); },
         [&gd] {
             StartDailyMissions(gd);
             EXPECT_TRUE(gd.dmController->IsCollectAllMission());
         },
         -1, -1},
        {"the day-7 chest",
         [] {},
         [](ChestSettlementTest& t) {
             DailyRewardUI& r = t.Build<DailyRewardUI>();
             r.prize = {0, 0, 0, 0, 0, 0, 0};  // a chest on every day
             DailyRewardUI::checkOrder = 6;
             r.Claim();
         },
         [] {
             EXPECT_EQ(PlayerData::GetDailyRewardRecord().nextIndex, 0);
             EXPECT_EQ(PlayerData::GetDailyRewardRecord().date, nk::LocalClock::Today());
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nk::store().DeleteAll();
        InventorySystem::DeleteInventory();
        InventorySystem::Load();
        c.before();
        const int64_t coins = c.coinsBefore >= 0 ? c.coinsBefore : PlayerData::Coin();
        const int64_t diamonds = c.diamondsBefore >= 0 ? c.diamondsBefore : PlayerData::Diamond();
        ASSERT_EQ(PlayerData::Coin(), coins);
        const int items = InventorySystem::GetInventorySize();

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // The game's own connection to the file: a connection is never shared across a fork.
            auto own = nk::open_sqlite_store(dir_ / "settings.db");
            nk::set_store(own.get());
            InventorySystem::Load();
            c.open(*this);
            Step(20);  // the chest drops in; Continue is not reachable yet
            CongratsPanelUI* panel = ShopUI::instance ? ShopUI::instance->chestPanel.get() : nullptr;
            std::ostringstream out;
            if (panel && panel->GetObject().ActiveSelf() && !panel->Revealed()) {
                for (const ChestReward& r : panel->rewards)
                    out << static_cast<int>(r.type) << ' ' << r.id << ' ' << r.amount << '\n';
            } else {
                out << "no reveal\n";
            }
            const std::string text = out.str() + "end\n";
            if (write(fds[1], text.data(), text.size()) < 0) _exit(3);
            pause();
            _exit(0);
        }
        close(fds[1]);
        std::string text;
        char buf[256];
        while (text.find("end\n") == std::string::npos) {
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << text;
        ASSERT_EQ(text.find("no reveal"), std::string::npos) << text;
        std::vector<ChestReward> shown;
        std::istringstream in(text);
        for (int type, id, amount; in >> type >> id >> amount;) shown.emplace_back(static_cast<ItemType>(type), id, amount);
        ASSERT_FALSE(shown.empty()) << text;

        // Read back from the file, as the next start would.
        InventorySystem::DeleteInventory();
        InventorySystem::Load();
        const Totals t = Sum(shown);
        const int64_t price = std::string(c.name).find("2,000") != std::string::npos ? 2000 : 0;
        EXPECT_EQ(PlayerData::Coin(), coins - price + t.coins);
        EXPECT_EQ(PlayerData::Diamond(), diamonds + t.diamonds);
        EXPECT_EQ(InventorySystem::GetInventorySize(), items + t.items);
        c.paid();
    }
}

// A disk that is full when the chest is paid: nothing is taken, nothing granted, no reveal, and
// the player is told why.
TEST_F(ChestSettlementTest, AChestTheDiskCannotSaveIsNeitherPaidNorShown) {
    Wallet::Earn(ItemType::Gold, 2500);
    FreeOpenChestCounter::SetLastTimeRareChest("0");
    SaveFailureNotice* notice = MakeSaveFailureNotice(W());
    ShopUI& shop = Shop();
    shop.OpenShopChest();
    testing::FailingStore full(nk::store());
    nk::set_store(&full);
    full.full = true;
    const int items = InventorySystem::GetInventorySize();
    const std::string rareTimer = FreeOpenChestCounter::LastTimeRareChest();
    shop.purchaseUI->BuyCommonChest();
    shop.purchaseUI->FreeOpenRareChest();
    EXPECT_GE(full.refused, 2);
    EXPECT_FALSE(shop.chestPanel->GetObject().ActiveSelf());
    EXPECT_EQ(PlayerData::Coin(), 2500);
    EXPECT_EQ(FreeOpenChestCounter::LastTimeRareChest(), rareTimer);
    EXPECT_EQ(InventorySystem::GetInventorySize(), items);
    EXPECT_TRUE(notice->Showing());
    EXPECT_NE(notice->lbWhy->text.find("disk is full"), std::string::npos);
    // Room again: the same tap buys the chest.
    full.full = false;
    notice->Close();
    shop.purchaseUI->BuyCommonChest();
    EXPECT_TRUE(shop.chestPanel->GetObject().ActiveSelf());
    EXPECT_EQ(PlayerData::Coin(), 500 + Sum(shop.chestPanel->rewards).coins);
    nk::set_store(store_.get());
}

}  // namespace
}  // namespace nockout
