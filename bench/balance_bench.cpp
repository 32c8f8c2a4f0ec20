// The balance simulator's speed. The floor is a world with no scene stepped through the same
// 3,720 frames a duel takes (the frame loop alone); one simulated duel on one core is measured
// against it, and the whole simulator on N worker threads (what --simulate does) and on N child
// processes (what it did before) gives duels a minute. The paired benchmarks play one duel or one
// campaign match, then step a bare world through exactly the frames it took, and give the ratio of
// the two CPU times (min, median and max over the iterations).
//
//   balance_bench [--benchmark_filter=...]   (run it on a quiet machine; say how loaded it was)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "balance/duel_sim.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "match/solo_mode.h"
#include "match/solo_scenes.h"
#include "menus/art/game_art.h"
#include "platform/core/log.h"
#include "platform/core/workers.h"
#include "platform/input/input.h"
#include "platform/core/world.h"
#include "platform/store/settings_store.h"

namespace {

struct Setup {
    Setup() {
        nk::set_log_quiet(true);
        store = nk::make_memory_store();
        nk::set_store(store.get());
        tables = std::make_unique<nockout::GameData>(nockout::GameData::LoadContent(nockout::GameData::DefaultContentDir()));
        nockout::GameData::instance = tables.get();
    }
    std::unique_ptr<nk::SettingsStore> store;
    std::unique_ptr<nockout::GameData> tables;
};

Setup& setup() {
    static Setup s;
    return s;
}

uint64_t g_seed = 1;

void BM_FloorEmptyWorldFrames(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        nk::World w;
        for (int i = 0; i < 3720; ++i) w.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(w.Time().time);
    }
}

void BM_OneDuelOneCore(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        const nockout::DuelOutcome out = nockout::PlayDuel(nockout::PlanDuel(s.tables->catalogue, {}, g_seed++));
        benchmark::DoNotOptimize(out.winSide);
    }
    state.counters["duels_per_minute"] = benchmark::Counter(static_cast<double>(state.iterations()) * 60, benchmark::Counter::kIsRate);
}

// The simulator on `workers` workers, 20 duels each a round: `play(duels, workers, plan, done)`
// plays them, calling done() once a duel.
template <class Play>
void simulator(benchmark::State& state, Play play) {
    Setup& s = setup();
    const int workers = static_cast<int>(state.range(0));
    const int duels = workers * 20;
    long done = 0;
    for (auto _ : state) {
        const uint64_t base = g_seed;
        g_seed += static_cast<uint64_t>(duels);
        play(duels, workers, [&](int job) { return nockout::PlanDuel(s.tables->catalogue, {}, base + static_cast<uint64_t>(job)); },
             [&] { ++done; });
    }
    state.counters["duels_per_minute"] = benchmark::Counter(static_cast<double>(done) * 60, benchmark::Counter::kIsRate);
    state.counters["per_core_per_minute"] =
        benchmark::Counter(static_cast<double>(done) * 60 / workers, benchmark::Counter::kIsRate);
}

// Child processes, as the simulator did before it had threads.
void BM_SimulatorEveryCore(benchmark::State& state) {
    simulator(state, [](int duels, int workers, auto plan, auto done) {
        std::string error;
        nk::run_in_workers(
            duels, workers,
            [&](int job) {
                const auto out = nockout::PlayDuel(plan(job));
                return std::string(reinterpret_cast<const char*>(&out), sizeof out);
            },
            [&](int, const std::string&) { done(); }, error);
    });
}

void BM_SimulatorThreads(benchmark::State& state) {
    simulator(state, [](int duels, int workers, auto plan, auto done) {
        std::string error;
        nockout::PlayDuelsOnThreads(*setup().tables, duels, workers, plan, [&](int, const nockout::DuelOutcome&) { done(); },
                                    error);
    });
}

// The thread's CPU time: the machine is shared, and a match and its floor run on one thread.
struct Clock {
    using time_point = double;
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};

double seconds_since(double t0) { return Clock::now() - t0; }

// A bare world through `frames` frames: the floor of a match of that length.
double floor_seconds(int frames) {
    const auto t0 = Clock::now();
    nk::World w;
    for (int i = 0; i < frames; ++i) w.Step(1.0f / 60.0f);
    benchmark::DoNotOptimize(w.Time().time);
    return seconds_since(t0);
}

// Ratio counters of paired runs: min, median and max of cost / floor, and the mean costs.
void report_pairs(benchmark::State& state, std::vector<double> ratios, double cost, double floor, long frames) {
    std::sort(ratios.begin(), ratios.end());
    const auto n = static_cast<double>(ratios.size());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
    state.counters["ms_each"] = cost * 1000 / n;
    state.counters["floor_ms_each"] = floor * 1000 / n;
    state.counters["frames_each"] = static_cast<double>(frames) / n;
}

void BM_DuelAgainstFloorPaired(benchmark::State& state) {
    Setup& s = setup();
    std::vector<double> ratios;
    double cost = 0, floor = 0;
    long frames = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const nockout::DuelOutcome out = nockout::PlayDuel(nockout::PlanDuel(s.tables->catalogue, {}, g_seed++));
        const double duel = seconds_since(t0);
        const double bare = floor_seconds(out.frames);
        ratios.push_back(duel / bare);
        cost += duel;
        floor += bare;
        frames += out.frames;
    }
    report_pairs(state, ratios, cost, floor, frames);
}

// One campaign match as the autopilot plays it, from its start to its results screen; the
// levels go round the whole campaign with the starting gear, so later ones are mostly lost.
void BM_CampaignMatchAgainstFloorPaired(benchmark::State& state) {
    Setup& s = setup();
    static bool art = false;
    if (!art) {
        nockout::RegisterGameArt(&s.tables->catalogue, std::max(1, s.tables->GetWorldCount()));
        art = true;
    }
    nockout::MatchLaunch launch;
    launch.autoplay = true;
    launch.headless = true;
    launch.matches = 1;  // no waits on the screens
    std::vector<double> ratios;
    double cost = 0, floor = 0;
    long frames = 0;
    int level = 0;
    for (auto _ : state) {
        nockout::PlayerData::SetLastPlayedCampaign((level / 20) * 100 + level % 20);
        level = (level + 7) % 120;
        nk::World w;
        w.GetInput().screenSize = {1920, 1080};
        launch.seed = g_seed++;
        const auto t0 = Clock::now();
        nockout::BuildCampaignScene(w, launch);
        auto* mode = w.FindObjectOfType<nockout::SoloMode>();
        int n = 0;
        while (mode && mode->GameState() != nockout::Gameplay_State::PostGame && n < 60 * 60 * 20) {
            w.Step(1.0f / 60.0f);
            ++n;
        }
        const double match = seconds_since(t0);
        const double bare = floor_seconds(n);
        ratios.push_back(match / bare);
        cost += match;
        floor += bare;
        frames += n;
    }
    report_pairs(state, ratios, cost, floor, frames);
}

}  // namespace

BENCHMARK(BM_DuelAgainstFloorPaired)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_CampaignMatchAgainstFloorPaired)->Unit(benchmark::kMillisecond)->Iterations(24);
BENCHMARK(BM_FloorEmptyWorldFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDuelOneCore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorEmptyWorldFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulatorEveryCore)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SimulatorThreads)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
