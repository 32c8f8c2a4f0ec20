#pragma once
// `nockout --simulate N`: N computer duels at equal power on every core, a progress bar, one CSV
// row per duel, and the table of win rates at the end.
#include <cstdint>
#include <string>

namespace nockout {

struct SimulateSettings {
    int duels = 0;
    std::string csv;     // empty: no file
    std::string ranks;   // "1,3,5"; empty: every rank
    std::string levels;  // "0,10"; empty: level 0
    int workers = 0;     // 0: every core
    uint64_t seed = 0;   // the first duel's seed; the others follow from it
};

// Returns the process exit code; prints the table on stdout and the progress on stderr.
int RunBalanceSimulation(const SimulateSettings& settings);

}  // namespace nockout
