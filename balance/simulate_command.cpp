/*
 * Runs a whole balance simulation and returns the exit code: 2 for a bad rank or level list, 1 for
 * a failed file or duel, 0 otherwise. The tables are loaded once, PlayDuelsOnThreads plays the
 * jobs, and each outcome goes into a BalanceTable and, if asked for, a CSV file. Outcomes arrive
 * one at a time, so the counters and the table need no lock here.
 */
#include "balance/simulate_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "balance/balance_table.h"
#include "balance/duel_sim.h"
#include "data/game_data.h"
#include "platform/core/byte_files.h"
#include "platform/core/log.h"
#include "platform/core/workers.h"

namespace nockout {

namespace {

// Redraws one line by returning to its start. When stderr is not a terminal, only the finished bar
// is written, which keeps logs short.
void progress(int done, int total, double seconds, bool terminal) {
    if (!terminal && done != total) return;
    constexpr int kWidth = 40;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = 0;
    const double perMinute = seconds > 0 ? done * 60.0 / seconds : 0;
    std::fprintf(stderr, "\r[%s] %d/%d duels, %.0f a minute%s", bar, done, total, perMinute, done == total ? "\n" : "");
    std::fflush(stderr);
}

}  // namespace

int RunBalanceSimulation(const SimulateSettings& s) {
    DuelGrid grid;
    // An empty text skips the parser and leaves the grid's default ranks.
    if (!s.ranks.empty() && !ParseNumberList(s.ranks, 1, 5, grid.ranks)) {
        std::fprintf(stderr, "nockout: --ranks needs ranks from 1 to 5, e.g. 1,3,5 or 1-5\n");
        return 2;
    }
    if (!s.levels.empty() && !ParseNumberList(s.levels, 0, 200, grid.levels)) {
        std::fprintf(stderr, "nockout: --levels needs levels from 0 to 200, e.g. 0,10\n");
        return 2;
    }
    nk::set_log_quiet(true);
    // Each worker thread plays with its own copy of these tables and an empty store of its own.
    const GameData tables = GameData::LoadContent(GameData::DefaultContentDir());

    nk::LineWriter csv;
    if (!s.csv.empty()) {
        std::string error;
        if (!csv.Open(s.csv, error) || !csv.Write(CsvHeader())) {
            // A failed header write leaves error empty, so a message is made from the path.
            std::fprintf(stderr, "nockout: %s\n", error.empty() ? ("cannot write " + s.csv).c_str() : error.c_str());
            return 1;
        }
    }

    const int workers = s.workers > 0 ? s.workers : nk::core_count();
    BalanceTable table(tables.catalogue);
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    const auto t0 = std::chrono::steady_clock::now();
    int done = 0, lastShown = -1;
    bool writeFailed = false;
    std::string error;
    const bool ok = PlayDuelsOnThreads(
        tables, s.duels, workers, [&](int job) { return PlanDuel(tables.catalogue, grid, MatchSeed(s.seed, job)); },
        [&](int, const DuelOutcome& out) {
            table.Add(out);
            if (csv.IsOpen() && !csv.Write(CsvRow(out))) writeFailed = true;
            ++done;
            // Progress moves in 200 steps: with 1000 duels the bar is redrawn at every fifth.
            const int shown = done * 200 / s.duels;
            if (shown != lastShown || done == s.duels) {
                lastShown = shown;
                progress(done, s.duels,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), terminal);
            }
        },
        error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Closing can fail too, so it counts before the exit code is chosen.
    if (!csv.Close()) writeFailed = true;

    // Printed even after an early stop, for the duels that did finish.
    std::printf("%s", table.Text().c_str());
    std::printf("%d duels in %.1f s on %d threads: %.0f duels a minute\n", done, seconds, workers,
                seconds > 0 ? done * 60.0 / seconds : 0.0);
    if (writeFailed) {
        std::fprintf(stderr, "nockout: cannot write %s\n", s.csv.c_str());
        return 1;
    }
    if (!ok) {
        std::fprintf(stderr, "nockout: the simulation stopped early: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace nockout
