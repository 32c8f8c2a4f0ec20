// Start-up cost of the presentation (painting the atlas, synthesising the sounds) and the CPU
// cost of one frame of the showcase, headless and through the SDL renderer.
//
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy render_bench
//   (NK_BENCH_SAMPLED_ROWS=1: backdrop rows sampled, not drawn from colours; NK_BENCH_SCENE)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "data/item_catalogue.h"
#include "data/sound/sound_bank.h"
#include "menus/art/game_art.h"
#include "menus/showcase.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/render/atlas.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"

namespace {

nockout::ItemCatalogue Items() {
    try {
        return nockout::ItemCatalogue::Load(std::string(NOCKOUT_CONTENT_DIR) + "/items.json");
    } catch (...) {
        return {};
    }
}

// The first start: every sound made and every picture painted and packed, once.
void BM_StartupArtAndSound(benchmark::State& state) {
    const nockout::ItemCatalogue items = Items();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(nockout::EffectClips().size());
        for (int w = 0; w < 6; ++w) {
            benchmark::DoNotOptimize(nockout::MusicClip(w, 0).get());
            benchmark::DoNotOptimize(nockout::MusicClip(w, 1).get());
        }
        auto t1 = std::chrono::steady_clock::now();
        nockout::RegisterGameArt(&items, 6);
        nk::atlas().Build();
        auto t2 = std::chrono::steady_clock::now();
        state.counters["sound_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.counters["atlas_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.counters["pictures"] = static_cast<double>(nk::atlas().Names().size());
        size_t pixels = 0;
        for (const auto& p : nk::atlas().Pages()) pixels += p.pixels.size();
        state.counters["atlas_mpx"] = pixels / 1e6;
        double used = 0;
        for (const auto& n : nk::atlas().Names()) {
            nk::Vec2 sz = nk::atlas().PictureSize(n);
            used += sz.x * sz.y;
        }
        state.counters["pictures_mpx"] = used / 1e6;
    }
}
BENCHMARK(BM_StartupArtAndSound)->Iterations(1)->Unit(benchmark::kMillisecond);

// Painting again (the sounds are made once per run; the atlas can be painted again).
void BM_PaintAtlas(benchmark::State& state) {
    const nockout::ItemCatalogue items = Items();
    for (auto _ : state) {
        nockout::RegisterGameArt(&items, 6);
        nk::atlas().Build();
    }
}
BENCHMARK(BM_PaintAtlas)->Unit(benchmark::kMillisecond);

struct Showcase {
    nk::World world;
    std::unique_ptr<nk::Renderer> renderer;
    explicit Showcase(bool sdl) {
        nockout::RegisterShowcaseScene(world);
        const char* scene = std::getenv("NK_BENCH_SCENE");  // another gallery page to time
        world.LoadScene(scene ? scene : "showcase");
        if (sdl) {
            std::string error;
            nk::WindowConfig cfg;
            cfg.width = 1920;
            cfg.height = 1080;
            cfg.vsync = false;
            renderer = nk::make_sdl_renderer(cfg, error);
        }
        if (!renderer) renderer = nk::make_null_renderer({1920, 1080});
        // NK_BENCH_SAMPLED_ROWS=1: the backdrop's sky and hill bodies sampled from their
        // pictures instead of drawn from colours (the floor of that change).
        if (const char* v = std::getenv("NK_BENCH_SAMPLED_ROWS"); v && *v == '1') renderer->bandedRows = false;
        for (int i = 0; i < 120; ++i) frame(true);  // effects under way, text cached
    }
    void frame(bool present) {
        renderer->PumpEvents(world.GetInput());
        world.Frame(1.0f / 60);
        nk::SimulateParticles(world);
        renderer->Draw(world);
        if (present) renderer->Present();
        world.EndFrame();
    }
};

// Update, effects and drawing of one showcase frame; Present is left out (it waits on the GPU,
// or on the software rasteriser of the offscreen driver) and measured separately below.
void BM_ShowcaseFrame(benchmark::State& state) {
    Showcase s(state.range(0) != 0);
    if (state.range(0) && s.renderer->Headless()) {
        state.SkipWithError("no display for the SDL renderer");
        return;
    }
    for (auto _ : state) s.frame(false);
    state.SetLabel(s.renderer->Headless() ? "headless" : "sdl");
}
BENCHMARK(BM_ShowcaseFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ShowcaseFramePresented(benchmark::State& state) {
    Showcase s(true);
    if (s.renderer->Headless()) {
        state.SkipWithError("no display for the SDL renderer");
        return;
    }
    for (auto _ : state) s.frame(true);
}
BENCHMARK(BM_ShowcaseFramePresented)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
