// The settlements as a calculation (fixed rolls, no world) and as one payment that is kept whole
// or not at all.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "data/game_data.h"
#include "data/player_data.h"
#include "match/settlement.h"
#include "platform/store/settings_store.h"

namespace nockout {
namespace {

// Checks the settlements in two halves: earnings calculated from a hand-made MatchPlay and
// scripted dice, then finished CampaignEarnings paid into a store that can fail part way. The dice
// hand out prepared answers in order and log each range asked for, so a test pins the sequence of
// rolls as well as the result. The failing store wraps a memory store and throws at a chosen
// write, after which the player's balances must read as they did before the payment.
class ListDice final : public SettlementDice {
public:
    explicit ListDice(std::vector<int> answers) : answers_(std::move(answers)) {}
    // Once the answers run out it returns the low bound, so an unexpected extra roll does not stop
    // the test but shows up as a surplus pair in asked.
    int Range(int lo, int hi) override {
        asked.emplace_back(lo, hi);
        return next_ < answers_.size() ? answers_[next_++] : lo;
    }
    std::vector<std::pair<int, int>> asked;

private:
    std::vector<int> answers_;
    size_t next_ = 0;
};

CampaignMission Goal(Campaign_Mission_Type t, int amount, ItemType reward, int prize) {
    CampaignMission g;
    g.cType = t;
    g.mAmount = amount;
    g.rType = static_cast<int>(reward);
    g.rAmount = prize;
    return g;
}

TEST(Settlement, ACampaignMatchEarnsFromItsGoalsTheWinAndTheRolls) {
    Level lv;
    // Two goals count kills: the 4 kills played meet the first (3) and miss the third (9), so a
    // win earns two stars, not three.
    lv.missionList = {Goal(Campaign_Mission_Type::Kill, 3, ItemType::Gold, 300),
                      Goal(Campaign_Mission_Type::Headshot, 2, ItemType::Diamond, 4),
                      Goal(Campaign_Mission_Type::Kill, 9, ItemType::Gold, 500)};
    struct Case {
        const char* what;
        bool win, replayed;
        float bonus;
        // Answers in the order the calculation rolls; the last one is the video multiple, which
        // the loop reads with back().
        std::vector<int> rolls;
        int coins, diamonds, stars;
        std::vector<std::pair<int, int>> asked;
        // Prizes as shown for each goal, met or not. On a replay 300 becomes 120, 500 becomes 200
        // and 4 diamonds become 2 (from 1.6), while the diamonds earned stay at 6.
        std::vector<int> prizes;
    };
    const Case cases[] = {
        {"a win meets two goals: their prizes, the headshots as diamonds", true, false, 1.0f, {7}, 300, 4 + 2, 2,
         {{3, 10}}, {300, 4, 500}},
        {"the equipment's bonus on the goals' coins", true, false, 1.5f, {3}, 450, 6, 2, {{3, 10}}, {300, 4, 500}},
        {"a replay pays 40 % of the coins and shows 40 % prizes", true, true, 1.0f, {3}, 120, 6, 2, {{3, 10}},
         {120, 2, 200}},
        {"a loss: no goal, a consolation rolled from the first prize", false, false, 1.0f, {222, 9}, 222, 0, 0,
         {{50, 300}, {3, 10}}, {300, 4, 500}},
    };
    const std::vector<int> played = {4, 2, 4};  // kills, headshots, kills
    for (const Case& c : cases) {
        MatchPlay play;
        play.win = c.win;
        play.hasPlayer = true;
        play.kills = 4;
        play.headshots = 2;
        play.bonusGold = c.bonus;
        ListDice dice(c.rolls);
        const CampaignEarnings e = CalculateCampaignEarnings(lv, play, played, c.replayed, dice);
        EXPECT_EQ(e.coins, c.coins) << c.what;
        EXPECT_EQ(e.diamonds, c.diamonds) << c.what;
        EXPECT_EQ(e.stars, c.stars) << c.what;
        EXPECT_EQ(e.goalPrize, c.prizes) << c.what;
        // The order matters on a loss: the consolation is rolled before the video multiple, and
        // swapping them would give 9 coins instead of 222.
        EXPECT_EQ(dice.asked, c.asked) << c.what;
        EXPECT_EQ(e.videoMultiple, c.rolls.back()) << c.what;
    }
    // A first argument of 3 leaves the 7 as it is, while 4 adds 20 to it.
    EXPECT_EQ(CampaignWheelLevel(3, 7), 7);
    EXPECT_EQ(CampaignWheelLevel(4, 7), 27);
}

TEST(Settlement, ASurvivalMatchEarnsTheModesGoldAndTheHeadshotsOfAWin) {
    MatchPlay play;
    play.headshots = 3;
    // Both calculations share these dice and roll once each: 5 goes to the loss, 8 to the win.
    ListDice dice({5, 8});
    const SurvivalEarnings lost = CalculateSurvivalEarnings(play, 273, dice);
    EXPECT_EQ(lost.coins, 273);
    EXPECT_EQ(lost.diamonds, 0);
    EXPECT_EQ(lost.videoMultiple, 5);
    play.win = true;
    const SurvivalEarnings won = CalculateSurvivalEarnings(play, 684, dice);
    EXPECT_EQ(won.diamonds, 3);
    EXPECT_EQ(won.videoMultiple, 8);
    EXPECT_EQ(dice.asked, (std::vector<std::pair<int, int>>{{3, 10}, {3, 10}}));
}

// A store whose disk gives out at the nth write of a transaction.
class FailingStore final : public nk::SettingsStore {
public:
    explicit FailingStore(int failAt) : failAt_(failAt), inner_(nk::make_memory_store()) {}
    int32_t GetInt(const std::string& k, int32_t d) const override { return inner_->GetInt(k, d); }
    float GetFloat(const std::string& k, float d) const override { return inner_->GetFloat(k, d); }
    std::string GetString(const std::string& k, const std::string& d) const override { return inner_->GetString(k, d); }
    bool HasKey(const std::string& k) const override { return inner_->HasKey(k); }
    void SetInt(const std::string& k, int32_t v) override { count(); inner_->SetInt(k, v); }
    void SetFloat(const std::string& k, float v) override { count(); inner_->SetFloat(k, v); }
    void SetString(const std::string& k, const std::string& v) override { count(); inner_->SetString(k, v); }
    void DeleteKey(const std::string& k) override { inner_->DeleteKey(k); }
    void DeleteAll() override { inner_->DeleteAll(); }
    void Save() override { inner_->Save(); }
    void BeginTransaction() override { inner_->BeginTransaction(); }
    void CommitTransaction() override { inner_->CommitTransaction(); }
    void RollbackTransaction() noexcept override { inner_->RollbackTransaction(); }
    int TransactionDepth() const noexcept override { return inner_->TransactionDepth(); }

    int failAt_ = 0, writes = 0;

private:
    // Counts only writes inside a transaction and throws before the value reaches the inner store.
    // The first write makes the count 1, so a failAt of 0 never fires.
    void count() {
        if (inner_->TransactionDepth() > 0 && ++writes == failAt_) throw nk::StoreError("the disk is full");
    }
    std::unique_ptr<nk::SettingsStore> inner_;
};

TEST(Settlement, APaymentIsKeptWholeOrNotAtAll) {
    GameData tables = GameData::LoadContent(GameData::DefaultContentDir());  // for the next level
    GameData::instance = &tables;
    MatchPlay play;
    play.win = true;
    play.kills = 5;
    play.headshots = 2;
    CampaignEarnings e;
    e.coins = 300;
    e.diamonds = 6;
    e.stars = 2;
    // Stopping at the first, fourth and sixth write cuts the payment at different depths, which
    // needs at least six counted writes in it; 0 is the run that succeeds.
    for (int failAt : {1, 4, 6, 0}) {
        FailingStore store(failAt);
        nk::set_store(&store);
        PlayerData::SetCoin(100);
        PlayerData::SetEnergy(10);
        // Restarts the count so that failAt refers to the payment's writes, whatever the setup
        // did.
        store.writes = 0;
        if (failAt > 0) {
            EXPECT_THROW(PayCampaign(play, e, 0, 0), nk::StoreError) << failAt;
            // Read back through the same store, so a write left standing after the throw would
            // show.
            EXPECT_EQ(PlayerData::Coin(), 100) << failAt;
            EXPECT_EQ(PlayerData::Diamond(), 0) << failAt;
            EXPECT_EQ(PlayerData::Energy(), 10) << failAt;
            EXPECT_EQ(PlayerData::PlayerTotalKills(), 0) << failAt;
            EXPECT_EQ(PlayerData::GetCampaignStar(0, 0), 0) << failAt;
        } else {
            PayCampaign(play, e, 0, 0);
            EXPECT_EQ(PlayerData::Coin(), 400);
            EXPECT_EQ(PlayerData::Diamond(), 6);
            EXPECT_EQ(PlayerData::Energy(), 12);
            EXPECT_EQ(PlayerData::PlayerTotalWins(), 1);
            EXPECT_EQ(PlayerData::PlayerTotalKills(), 5);
            EXPECT_EQ(PlayerData::PlayerTotalHeadshots(), 2);
            EXPECT_EQ(PlayerData::GetCampaignStar(0, 0), 2);
            EXPECT_EQ(PlayerData::GetCampaignStar(0, 1), 0);  // the next level opened
        }
        // The store dies with this pass, so the global pointer is cleared first; the local tables
        // get the same treatment after the loop.
        nk::set_store(nullptr);
    }
    GameData::instance = nullptr;
}

}  // namespace
}  // namespace nockout
