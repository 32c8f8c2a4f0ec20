// Headless duels, both sides under computer control, back to back: how much faster than real
// time a duel runs, and whether memory stays flat over many duels.
//
//   match_bench [duels=20]
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "data/game_data.h"
#include "match/scenes.h"
#include "match/two_players_mode.h"
#include "menus/art/game_art.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/particles.h"
#include "platform/store/settings_store.h"

namespace {

long rss_kb() {
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            f >> kb;
            return kb;
        }
        std::getline(f, key);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int duels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    auto store = nk::make_memory_store();
    nk::set_store(store.get());
    nk::set_log_quiet(true);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    nk::rng().Seed(7);

    nk::World world;
    world.GetInput().screenSize = {1920, 1080};
    nockout::MatchLaunch launch;
    launch.autoplay = true;
    launch.headless = true;
    nockout::GameData& tables = nockout::BattleTables();
    nockout::RegisterGameArt(&tables.catalogue, std::max(1, tables.GetWorldCount()));
    nockout::RegisterMatchScenes(world, launch);
    world.LoadScene(nockout::kTwoPlayersScene);

    const float dt = 1.0f / 60.0f;
    double gameSeconds = 0, wallSeconds = 0;
    long startRss = 0;
    for (int d = 0; d < duels; ++d) {
        // The first frames load and show the pre-game screen; the autopilot starts the duel.
        auto* mode = world.FindObjectOfType<nockout::TwoPlayersMode>();
        while (!mode || mode->GameState() != nockout::Gameplay_State::Ingame) {
            world.Step(dt);
            mode = world.FindObjectOfType<nockout::TwoPlayersMode>();
        }
        const double t0 = world.Time().time;
        const auto w0 = clock::now();
        while (mode->GameState() == nockout::Gameplay_State::Ingame) {
            world.Step(dt);
            nk::SimulateParticles(world);
        }
        wallSeconds += std::chrono::duration<double>(clock::now() - w0).count();
        gameSeconds += world.Time().time - t0;
        std::printf("duel %d: %s, kills %d-%d, rss %ld kB, heap in use %zu kB\n", d + 1,
                    nockout::TwoPlayersMode::ResultText(mode->winSide), mode->leftKill, mode->rightKill, rss_kb(),
                    mallinfo2().uordblks / 1024);
        if (d == 0) startRss = rss_kb();
        // On to the next: the autopilot replays from the post-game screen.
        // (A handle, not the address: the next scene's controller may reuse the old one's memory.)
        nk::Handle<nockout::TwoPlayersMode> old(mode);
        while (old) world.Step(dt);
    }
    std::printf("%d duels: %.1f s of game time in %.2f s of wall time: %.0fx real time, %.3f ms per frame\n", duels,
                gameSeconds, wallSeconds, gameSeconds / wallSeconds, 1000.0 * wallSeconds / (gameSeconds * 60.0));
    std::printf("memory: %ld kB after the first duel, %ld kB after the last\n", startRss, rss_kb());
    nk::set_store(nullptr);
    return 0;
}
