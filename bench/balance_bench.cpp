// The balance simulator's speed. The floor is a world with no scene stepped through the same
// 3,720 frames a duel takes (the frame loop alone); one simulated duel on one core is measured
// against it, and the whole simulator on N worker threads (what --simulate does) and on N child
// processes (what it did before) gives duels a minute.
//
//   balance_bench [--benchmark_filter=...]   (run it on a quiet machine; say how loaded it was)
#include <benchmark/benchmark.h>

#include <string>

#include "balance/duel_sim.h"
#include "data/game_data.h"
#include "platform/core/log.h"
#include "platform/core/workers.h"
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

}  // namespace

BENCHMARK(BM_FloorEmptyWorldFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDuelOneCore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorEmptyWorldFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulatorEveryCore)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SimulatorThreads)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
