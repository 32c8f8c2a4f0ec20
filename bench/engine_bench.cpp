// The engine's own costs: a headless frame of the demo scene and one store write.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/app/demo_scene.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/render/particles.h"
#include "platform/store/settings_store.h"

namespace {

void BM_DemoSceneFrame(benchmark::State& state) {
    nk::rng().Seed(3);
    nk::World world;
    nk::RegisterDemoScene(world);
    world.LoadScene("demo");
    // Let a few ragdolls arrive and projectiles fly before measuring.
    for (int i = 0; i < 600; ++i) world.Step(1.0f / 60.0f);
    for (auto _ : state) {
        world.Frame(1.0f / 60.0f);
        nk::SimulateParticles(world);
        world.EndFrame();
    }
    state.counters["roots"] = static_cast<double>(world.Roots().size());
}
BENCHMARK(BM_DemoSceneFrame)->Unit(benchmark::kMicrosecond);

void BM_StoreWrite(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "nockout-bench-store";
    std::filesystem::remove_all(dir);
    auto store = nk::open_sqlite_store(dir / "settings.sqlite");
    int i = 0;
    for (auto _ : state) store->SetInt("PlayerCoin", i++);
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
