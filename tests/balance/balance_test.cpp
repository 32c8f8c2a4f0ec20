// The balance simulator: duels drawn at equal power, duels that do not leak into each other,
// and the table's rates, intervals and verdicts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "balance/balance_table.h"
#include "balance/duel_sim.h"
#include "data/game_data.h"
#include "platform/core/log.h"
#include "platform/store/settings_store.h"

using namespace nockout;

namespace {

// Gives each test a fresh memory store and points the global tables at one shared copy. TearDown
// clears both global pointers while store_ is still alive, so neither is left pointing at a
// destroyed store.
class BalanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = nk::make_memory_store();
        nk::set_store(store_.get());
        nk::set_log_quiet(true);
        GameData::instance = &Tables();
    }
    void TearDown() override {
        GameData::instance = nullptr;
        nk::set_store(nullptr);
    }
    static GameData& Tables() {
        // Loaded once, at first use, and shared by the tests of this program. The reference is
        // mutable, so a test that changes the tables has to undo it before it ends.
        static GameData data = GameData::LoadContent(GameData::DefaultContentDir());
        return data;
    }
    std::unique_ptr<nk::SettingsStore> store_;
};

// Returns the outfit's rank after checking that bow and jewel have the same one. The lookups are
// dereferenced directly, so the loadout must hold ids that exist in the catalogue.
int rank_of(const ItemCatalogue& c, const Loadout& l) {
    const int r = c.Outfit(l.outfit)->equipment.Rank;
    EXPECT_EQ(c.BowTemplate(l.bow)->equipment.Rank, r);
    EXPECT_EQ(c.JewelTemplate(l.jewel)->equipment.Rank, r);
    return r;
}

// Compares damage exactly, without a tolerance: a replayed duel has to repeat the same arithmetic,
// not merely come close. The seed and the loadouts are not compared.
bool same(const DuelOutcome& a, const DuelOutcome& b) {
    if (a.winSide != b.winSide || a.frames != b.frames) return false;
    for (int s = 0; s < 2; ++s) {
        if (a.kills[s] != b.kills[s] || a.headshots[s] != b.headshots[s]) return false;
        for (int k = 0; k < kDamageSources; ++k)
            if (a.damage[s][k] != b.damage[s][k]) return false;
    }
    return true;
}

}  // namespace

TEST(BalanceGrid, ParsesListsAndRanges) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<int> values;
    };
    const Case cases[] = {{"1,3,5", true, {1, 3, 5}}, {"2-4", true, {2, 3, 4}}, {"5", true, {5}},
                          {"1-2,5", true, {1, 2, 5}}, {"", false, {}},         {"0", false, {}},
                          {"6", false, {}},           {"3-1", false, {}},      {"1,x", false, {}},
                          {"1;2", false, {}}};
    for (const Case& c : cases) {
        std::vector<int> out;
        // The accepted range is 1 to 5, so "0" and "6" fail on range, "3-1" because it runs
        // backwards, and the last two on their characters. The output list is compared only after
        // a success.
        EXPECT_EQ(ParseNumberList(c.text, 1, 5, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.values) << c.text;
        }
    }
}

TEST_F(BalanceTest, DuelsAreDrawnAtEqualPower) {
    DuelGrid grid;
    grid.ranks = {2, 5};
    grid.levels = {0, 10};
    std::set<int> ranks, levels;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        const DuelPlan p = PlanDuel(Tables().catalogue, grid, seed);
        EXPECT_EQ(rank_of(Tables().catalogue, p.left), p.rank);
        EXPECT_EQ(rank_of(Tables().catalogue, p.right), p.rank);
        for (const Loadout* l : {&p.left, &p.right}) {
            EXPECT_EQ(l->outfitLevel, p.level);
            EXPECT_EQ(l->bowLevel, p.level);
            EXPECT_EQ(l->jewelLevel, p.level);
        }
        ranks.insert(p.rank);
        levels.insert(p.level);
        // The same seed must draw the same loadouts again, since a duel is identified by its plan.
        const DuelPlan again = PlanDuel(Tables().catalogue, grid, seed);
        EXPECT_EQ(again.left, p.left);
        EXPECT_EQ(again.right, p.right);
    }
    // Over 200 seeds each listed rank and level must turn up and nothing between them may: {2, 5}
    // is a list of choices, not a range from 2 to 5.
    EXPECT_EQ(ranks, (std::set<int>{2, 5}));
    EXPECT_EQ(levels, (std::set<int>{0, 10}));
}

TEST_F(BalanceTest, ADuelIsTheSameWhateverRanBeforeIt) {
    const DuelPlan a = PlanDuel(Tables().catalogue, {}, 11);
    const DuelPlan b = PlanDuel(Tables().catalogue, {}, 12);
    const DuelOutcome first = PlayDuel(a);
    EXPECT_NEAR(first.seconds, 60.0f, 0.1f);
    // Kills and damage must be above zero, or two empty duels would compare equal and the check at
    // the end would show nothing.
    EXPECT_GT(first.kills[0] + first.kills[1], 0);
    float dealt = 0;
    for (auto& side : first.damage)
        for (float d : side) dealt += d;
    EXPECT_GT(dealt, 0.0f);
    (void)PlayDuel(b);
    // Duel b was played in between, so state left behind by it would change this second run of a.
    EXPECT_TRUE(same(PlayDuel(a), first));
}

TEST_F(BalanceTest, TwoDuelsAtOnceOnTwoThreadsEndAsOneAfterTheOther) {
    const DuelPlan a = PlanDuel(Tables().catalogue, {}, 31);
    const DuelPlan b = PlanDuel(Tables().catalogue, {}, 32);
    const DuelOutcome aAlone = PlayDuel(a);
    const DuelOutcome bAlone = PlayDuel(b);
    ASSERT_FALSE(same(aAlone, bAlone));  // two different duels, or the check below proves nothing

    // The calling thread's tables start this world's scenes; a worker's copy must not reach them.
    nk::World here;
    // An empty loader is enough to make these tables able to load scenes. That gives the workers'
    // check something to differ from.
    HooksOf(here).loadScene = [](const std::string&) {};
    Tables().UseHooksOf(here);
    DuelOutcome aThere, bThere;
    std::atomic<int> workersThatCouldLoad{0};
    std::latch start(2);
    auto play = [&](const DuelPlan& plan, DuelOutcome& out) {
        // Built on the worker itself and kept until the duel is over, because the next line and
        // PlayDuel work with what it sets up for this thread.
        DuelThread own(Tables());
        // Counted in an atomic and checked after the joins, since both workers may reach this line
        // together.
        if (GameData::instance->CanLoadScenes()) ++workersThatCouldLoad;
        start.arrive_and_wait();  // both worlds step at the same time
        out = PlayDuel(plan);
    };
    // std::thread copies its arguments, so the plans and results go in as reference wrappers. The
    // outcomes may be read only after both joins.
    std::thread left(play, std::cref(a), std::ref(aThere));
    std::thread right(play, std::cref(b), std::ref(bThere));
    left.join();
    right.join();
    EXPECT_TRUE(same(aThere, aAlone));
    EXPECT_TRUE(same(bThere, bAlone));
    EXPECT_EQ(workersThatCouldLoad, 0);
    EXPECT_TRUE(Tables().CanLoadScenes());
    // The shared tables outlive the local world, so its hooks are taken off before the world is
    // destroyed and before another test uses the tables.
    Tables().worldHooks.reset();
    // This thread's store and tables are as they were.
    EXPECT_EQ(nk::current_store(), store_.get());
    EXPECT_EQ(GameData::instance, &Tables());
}

TEST_F(BalanceTest, TheWorkerThreadsPlayEveryJobOnceWithItsOwnPlan) {
    constexpr int kJobs = 4;
    auto plan = [](int job) { return PlanDuel(Tables().catalogue, {}, 40 + static_cast<uint64_t>(job)); };
    std::map<int, DuelOutcome> heard;
    std::string error;
    // emplace reports a job heard twice, and the size check below finds one that is missing;
    // together they show that jobs 0 to 3 each arrive once. The callback writes the map without a
    // lock, so calls to it must not overlap.
    ASSERT_TRUE(PlayDuelsOnThreads(
        Tables(), kJobs, 3, plan, [&](int job, const DuelOutcome& out) { EXPECT_TRUE(heard.emplace(job, out).second) << job; },
        error))
        << error;
    ASSERT_EQ(heard.size(), static_cast<size_t>(kJobs));
    for (const auto& [job, out] : heard) {
        EXPECT_EQ(out.seed, plan(job).seed);
        // The plan is played again on this thread, so an outcome filed under the wrong job or
        // altered by a neighbouring duel would differ.
        EXPECT_TRUE(same(out, PlayDuel(plan(job)))) << job;
    }

    // A duel that throws stops the run with its message.
    heard.clear();
    EXPECT_FALSE(PlayDuelsOnThreads(
        Tables(), kJobs, 2,
        [&](int job) {
            if (job == 0) throw std::runtime_error("no such bow");
            return plan(job);
        },
        [&](int job, const DuelOutcome& out) { heard.emplace(job, out); }, error));
    EXPECT_NE(error.find("no such bow"), std::string::npos) << error;
    // Only job 0 is checked: the other jobs may or may not have finished before the run stopped.
    EXPECT_EQ(heard.count(0), 0u);
}

TEST(BalanceTable, RatesIntervalsAndVerdicts) {
    const Interval half = Wilson95(50, 100);
    // At 50 of 100 the 95 % interval is 0.5 plus or minus about 0.096, which gives 0.404 and
    // 0.596.
    EXPECT_NEAR(half.low, 0.404, 0.002);
    EXPECT_NEAR(half.high, 0.596, 0.002);
    // No games means no knowledge: the interval is the whole range from 0 to 1, with no division
    // by zero.
    const Interval none = Wilson95(0, 0);
    EXPECT_EQ(none.low, 0);
    EXPECT_EQ(none.high, 1);

    ItemCatalogue c;
    auto add_outfit = [&](int id, std::vector<Equipment_Effect> fx) {
        OutfitTemplate t;
        t.equipment.ID = id;
        t.equipment.EquipmentName = "O" + std::to_string(id);
        t.equipment.eEffects = std::move(fx);
        c.MutableOutfits().push_back(t);
    };
    add_outfit(0, {});
    add_outfit(1, {{Equipment_Effect_Type::Critical, 10}});
    BalanceTable table(c);
    // Outfit 1 (with Critical) wins 7 of 10 against outfit 0; a mirror duel says nothing.
    for (int i = 0; i < 10; ++i) {
        DuelOutcome d;
        d.left.outfit = 1;
        d.right.outfit = 0;
        // Outfit 1 is on the left, which is side 1: i = 0 to 6 are its wins, 7 and 8 its losses,
        // and 9 is a draw.
        d.winSide = i < 7 ? 1 : i < 9 ? 2 : 0;
        table.Add(d);
    }
    DuelOutcome mirror;
    mirror.left.outfit = mirror.right.outfit = 1;
    mirror.winSide = 1;
    table.Add(mirror);
    // The mirror duel counts among the 11 duels but adds no game to Critical, which stays at 10.
    EXPECT_EQ(table.Duels(), 11);
    const WinCount crit = table.Effects().at("Critical");
    EXPECT_EQ(crit.games, 10);
    // A draw is worth half a win: (7 + 0.5) / 10 = 0.75 for outfit 1 and (2 + 0.5) / 10 = 0.25 for
    // outfit 0.
    EXPECT_DOUBLE_EQ(crit.Rate(), 0.75);
    EXPECT_DOUBLE_EQ(table.Items().at("outfit 0 O0").Rate(), 0.25);
    const auto strong = table.TooStrong();
    // The verdict goes by the rate itself: with ten games the lower end of the interval at 0.75 is
    // only about 0.44, below the 55 % line.
    EXPECT_EQ(strong, (std::vector<std::string>{"Critical", "outfit 1 O1"}));
    EXPECT_NE(table.Text().find("above 55 % at equal power: Critical, outfit 1 O1"), std::string::npos);
    // One row per duel, as many fields as the header.
    auto fields = [](const std::string& s) { return std::count(s.begin(), s.end(), ',') + 1; };
    // Fields are counted by commas, so this holds only while no value contains one.
    EXPECT_EQ(fields(CsvRow(mirror)), fields(CsvHeader()));
}
