/*
 * Draws duel plans from seeds, plays each in a world of its own and spreads many of them over
 * worker threads. PlayDuelsOnThreads gives each worker a DuelThread, which swaps in that thread's
 * store and tables, and lets the workers take job numbers from a shared counter. A job is planned,
 * stepped to its result by PlayDuel and reported under a lock. PlayDuel needs the thread's store
 * and tables in place first, and resets the thread's statics before the next duel.
 */
#include "balance/duel_sim.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "combat/stickman.h"
#include "data/item_catalogue.h"
#include "data/player_data.h"
#include "match/animated_background_controller.h"
#include "match/match_autopilot.h"
#include "match/two_players_mode.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "services/goad.h"
#include "services/shop_link.h"

namespace nockout {

namespace {

// Gives 0 when no item has the rank. In that case r is not advanced, so the later picks of the
// same seed shift.
template <class List>
int pick(const List& items, int rank, nk::Random& r) {
    std::vector<int> ids;
    for (const auto& t : items)
        if (t.equipment.Rank == rank) ids.push_back(t.equipment.ID);
    if (ids.empty()) return 0;
    return ids[static_cast<size_t>(r.Range(0, static_cast<int>(ids.size())))];
}

// The order of the picks is part of what a seed means: swapping two lines changes the loadouts
// that known seeds give.
Loadout draw(const ItemCatalogue& c, int rank, int level, nk::Random& r) {
    Loadout l;
    l.outfit = pick(c.Outfits(), rank, r);
    l.bow = pick(c.Bows(), rank, r);
    l.jewel = pick(c.Jewels(), rank, r);
    l.outfitLevel = l.bowLevel = l.jewelLevel = level;
    return l;
}

// What a duel leaves behind in this thread's statics is cleared before the next one.
void forget_the_duel() {
    AnimatedBackgroundController::instance = nullptr;
    GOAD::instance = nullptr;
    ShopLink::Reset();
    PlayerData::OnMusicChange.Clear();
}

}  // namespace

// "1,3-5" gives 1, 3, 4, 5. Repeats are kept, so "1,1,2" makes PlanDuel favour 1. On false, out
// may already hold the parts read before the bad one.
bool ParseNumberList(const std::string& text, int lo, int hi, std::vector<int>& out) {
    out.clear();
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        int a = 0, b = 0;
        char dash = 0;
        std::stringstream ps(part);
        if (!(ps >> a)) return false;
        b = a;
        if (ps >> dash) {
            if (dash != '-' || !(ps >> b)) return false;
        }
        // Blanks after a part are accepted; other leftovers, as in "1-5x", fail the eof test.
        ps >> std::ws;
        if (!ps.eof() || a > b || a < lo || b > hi) return false;
        for (int v = a; v <= b; ++v) out.push_back(v);
    }
    return !out.empty();
}

DuelPlan PlanDuel(const ItemCatalogue& catalogue, const DuelGrid& grid, uint64_t seed) {
    nk::Random r(seed);
    DuelPlan p;
    p.seed = seed;
    p.rank = grid.ranks.empty() ? 1 : grid.ranks[static_cast<size_t>(r.Range(0, static_cast<int>(grid.ranks.size())))];
    p.level = grid.levels.empty() ? 0 : grid.levels[static_cast<size_t>(r.Range(0, static_cast<int>(grid.levels.size())))];
    p.left = draw(catalogue, p.rank, p.level, r);
    p.right = draw(catalogue, p.rank, p.level, r);
    return p;
}

DuelOutcome PlayDuel(const DuelPlan& plan) {
    DuelOutcome out;
    out.seed = plan.seed;
    out.rank = plan.rank;
    out.level = plan.level;
    out.left = plan.left;
    out.right = plan.right;
    {
        nk::World w;
        w.GetInput().screenSize = {1280, 720};
        FightOf(w).onDamage = [&out](Stickman* attacker, Stickman* victim, DamageSource src, float amount) {
            // Damage is the attacker's; a fall with no attacker is the victim's foe's.
            const Stickman* by = attacker ? attacker : nullptr;
            // Team 0 is the left side, index 0. A victim of team 0 without an attacker credits
            // index 1; with neither known, the amount goes to index 0.
            const int side = by ? (by->teamID == 0 ? 0 : 1) : (victim && victim->teamID == 0 ? 1 : 0);
            out.damage[side][static_cast<int>(src)] += amount;
        };
        MatchLaunch launch;
        launch.autoplay = true;
        launch.matches = 1;
        launch.headless = true;
        launch.seed = plan.seed;
        launch.left = plan.left;
        launch.right = plan.right;
        // The duel offers its interstitial at the end; the simulator's never shows.
        MakeAdvertising(w, AdsMode::Off);
        BuildTwoPlayersScene(w, launch, 0);
        w.Step(0);  // the scene's objects start
        if (auto* pilot = w.FindObjectOfType<MatchAutopilot>()) pilot->report = [](const std::string&) {};
        TwoPlayersMode* m = w.FindObjectOfType<TwoPlayersMode>();
        const float dt = 1.0f / 60.0f;
        // A duel is 60 seconds; the cap only guards against a duel that never ends.
        const int limit = 60 * (TwoPlayersMode::kMatchSeconds + 30);
        double startTime = -1;
        // Without a mode object the loop is skipped and the outcome keeps its zeros, which read as
        // a draw. A duel stopped by the cap reports the score as it stands.
        while (m && out.frames < limit) {
            w.Step(dt);
            ++out.frames;
            // Set once, on the first frame in play, so the duration leaves out whatever runs
            // before it.
            if (startTime < 0 && m->GameState() == Gameplay_State::Ingame) startTime = w.Time().time;
            if (m->GameState() == Gameplay_State::PostGame) break;
        }
        if (m) {
            out.winSide = m->winSide;
            out.kills[0] = m->leftKill;
            out.kills[1] = m->rightKill;
            out.headshots[0] = m->leftHeadshot;
            out.headshots[1] = m->rightHeadshot;
            out.seconds = startTime < 0 ? 0.0f : static_cast<float>(w.Time().time - startTime);
        }
    }
    // The block above has destroyed the world by now, so the statics are reset after its objects
    // are gone.
    forget_the_duel();
    return out;
}

// Remembers the thread's former store and tables before installing its own. It must live on the
// thread that plays the duels.
DuelThread::DuelThread(const GameData& tables)
    : store_(nk::make_memory_store()), tables_(tables), outerStore_(nk::current_store()), outerTables_(GameData::instance) {
    tables_.worldHooks.reset();  // the hooks of a world on another thread are not this thread's to call
    nk::set_store(store_.get());
    GameData::instance = &tables_;
}

// The old pointers go back before the members are destroyed, so the thread is not left pointing at
// a dead store or tables. Nested ones must end in reverse order.
DuelThread::~DuelThread() {
    GameData::instance = outerTables_;
    nk::set_store(outerStore_);
}

bool PlayDuelsOnThreads(const GameData& tables, int count, int threads, const std::function<DuelPlan(int job)>& plan,
                        const std::function<void(int job, const DuelOutcome& outcome)>& done, std::string& error) {
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex m;  // done() and the error, one worker at a time
    auto work = [&] {
        try {
            DuelThread own(tables);
            // Each job number goes to exactly one worker. A failure is noticed only between jobs,
            // so duels under way still finish and are reported.
            for (int job = next++; job < count && !failed; job = next++) {
                // plan runs outside the lock and may be called by several workers at once; done,
                // under the lock, may not.
                const DuelOutcome out = PlayDuel(plan(job));
                std::lock_guard lock(m);
                done(job, out);
            }
        } catch (const std::exception& e) {
            std::lock_guard lock(m);
            // Only the first failure keeps its message. If done threw, unwinding has already
            // released the lock, so taking it again here cannot deadlock.
            if (!failed.exchange(true)) error = std::string("a duel stopped: ") + e.what();
        }
    };
    std::vector<std::thread> pool;
    // 8 threads for 3 duels start 3; a count of 0 still starts one, which finds no job.
    const int n = std::max(1, std::min(threads, count));
    pool.reserve(static_cast<size_t>(n));
    try {
        for (int i = 0; i < n; ++i) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had (a browser page has none): the ones started share the work.
    }
    // With no thread started, the caller plays all the duels itself.
    if (pool.empty()) work();
    for (std::thread& t : pool) t.join();
    return !failed;
}

const char* DamageSourceName(int source) noexcept {
    // The order must follow the values of DamageSource, which PlayDuel uses as indexes.
    static const char* names[kDamageSources] = {"arrow", "critical", "lethal", "burn", "poison", "reflect", "skill"};
    return source >= 0 && source < kDamageSources ? names[source] : "";
}

}  // namespace nockout
