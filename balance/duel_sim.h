#pragma once
// One computer-against-computer duel of the balance simulator: its plan (seed, rank, level and
// both loadouts, drawn from the catalogue at equal power) and what came of it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat_hooks.h"
#include "data/game_data.h"
#include "match/scenes.h"
#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace nockout {

class ItemCatalogue;

struct DuelPlan {
    uint64_t seed = 0;
    int rank = 1, level = 0;
    Loadout left, right;
};

// Plain data, handed from a worker thread to the caller as it is.
struct DuelOutcome {
    uint64_t seed = 0;
    int32_t rank = 1, level = 0;
    Loadout left, right;
    int32_t winSide = 0;  // 1 left, 2 right, 0 draw
    int32_t kills[2] = {0, 0}, headshots[2] = {0, 0};
    float damage[2][kDamageSources] = {};
    float seconds = 0;  // game time from the start to the result
    int32_t frames = 0;
};

// The grid the simulator draws from: ranks 1 to 5 and level 0 unless asked otherwise.
struct DuelGrid {
    std::vector<int> ranks{1, 2, 3, 4, 5};
    std::vector<int> levels{0};
};

// Parses "1,3,5" (and ranges such as "1-5"); false for anything else or a value outside lo..hi.
bool ParseNumberList(const std::string& text, int lo, int hi, std::vector<int>& out);

// The duel of this seed: a rank and level of the grid, then for each side an outfit, a bow and
// a jewel of that rank, all at that level. Items of rank 0 are never drawn.
[[nodiscard]] DuelPlan PlanDuel(const ItemCatalogue& catalogue, const DuelGrid& grid, uint64_t seed);

// Plays the duel to its result in a world of its own. The thread's game tables
// (GameData::instance) and store must be set (a DuelThread does both).
[[nodiscard]] DuelOutcome PlayDuel(const DuelPlan& plan);

// What a thread needs to play duels, its own for as long as it lives: an empty store, a copy of
// the game's tables and a log of its own, installed for the thread in place of what it had.
// A match reaches its store, tables, random stream and singletons through the thread it runs
// on, so two DuelThreads on two threads play two duels that never meet.
class DuelThread {
public:
    explicit DuelThread(const GameData& tables);
    ~DuelThread();
    DuelThread(const DuelThread&) = delete;
    DuelThread& operator=(const DuelThread&) = delete;

private:
    std::unique_ptr<nk::SettingsStore> store_;
    GameData tables_;
    nk::SettingsStore* outerStore_;
    GameData* outerTables_;
    nk::RunLog log_;
};

// Plays the duels of jobs 0 .. count - 1 (job j plays plan(j)) on `threads` worker threads, each
// with a DuelThread of its own. `done(job, outcome)` hears every duel, one at a time, in the
// order they finish, on whichever worker finished it. False (with a message) when a duel threw;
// the duels not begun by then are left.
bool PlayDuelsOnThreads(const GameData& tables, int count, int threads, const std::function<DuelPlan(int job)>& plan,
                        const std::function<void(int job, const DuelOutcome& outcome)>& done, std::string& error);

[[nodiscard]] const char* DamageSourceName(int source) noexcept;

}  // namespace nockout
