// How fast the music and effects are made, against how long they play: a world's two layers
// must be ready on the worker long before the first match needs them.
#include <benchmark/benchmark.h>

#include "data/sound/music.h"
#include "data/sound/synth.h"

namespace {

void BM_ComposeWorldMusic(benchmark::State& state) {
    const int world = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        nk::ClipRef a = nockout::ComposeMusic(world, 0);
        nk::ClipRef b = nockout::ComposeMusic(world, 1);
        seconds = a->Length();
        benchmark::DoNotOptimize(b.get());
    }
    // Seconds of music (both layers) made per second of work.
    state.counters["x_real_time"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ComposeWorldMusic)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The floor: the same number of samples through the cheapest voice there is, one sine.
void BM_FloorOneSinePerSample(benchmark::State& state) {
    nockout::synth::Buffer b(nockout::kMusicRate, 71.0f);
    for (auto _ : state) {
        float p = 0;
        for (float& s : b.s) {
            p += 440.0f / nockout::kMusicRate;
            if (p >= 1.0f) p -= 1.0f;
            s = nockout::synth::sine(p);
        }
        benchmark::DoNotOptimize(b.s.data());
    }
}
BENCHMARK(BM_FloorOneSinePerSample)->Unit(benchmark::kMillisecond);

void BM_LoudnessOfAnEffect(benchmark::State& state) {
    nockout::synth::Buffer b(44100, 1.0f);
    nockout::synth::tone(b, 0, 1.0f, 440, 440, 0.5f, nockout::synth::Wave::Saw, 0.01f, 0.3f);
    for (auto _ : state) benchmark::DoNotOptimize(nockout::synth::loudnessDb(b.s, b.rate));
}
BENCHMARK(BM_LoudnessOfAnEffect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
