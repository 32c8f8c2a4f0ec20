/*
 * Adds up a run's game time frame by frame and, once the total passes the bound, hands one line to
 * the hook or else logs it and quits the engine.
 */
#include "match/autoplay_watchdog.h"

#include <cmath>

#include "platform/app/engine.h"
#include "platform/core/log.h"

namespace nockout {

bool AutoplayWatchdog::Tick(double seconds, const std::function<std::string()>& describe) {
    if (tripped_) return true;
    elapsed_ += seconds;
    // A total equal to the bound does not trip it yet, and a total that is not a number never
    // does, since every comparison with it is false.
    if (!(elapsed_ > bound)) return false;
    tripped_ = true;
    const std::string line = describe ? describe() : "autoplay: a match has not ended; the run stops";
    if (onHang) {
        onHang(line);
        return true;
    }
    nk::log_error(line);
    if (nk::Engine* e = nk::Engine::Current()) e->Quit(kAutoplayHangExitCode);
    return true;
}

std::string AutoplayWatchdog::Line(const std::string& match, std::optional<uint64_t> seed, int index, int total,
                                   double bound) {
    std::string s = "autoplay: " + match + ", seed " + (seed ? std::to_string(*seed) : std::string("none")) +
                    ", match " + std::to_string(index);
    if (total > 0) s += " of " + std::to_string(total);
    return s + " has not ended after " + std::to_string(std::llround(bound)) + " s of game time; the run stops";
}

}  // namespace nockout
