#pragma once
// Keeps an autoplayed run from spinning for ever: the autopilot of the match on show adds up its
// game time, and past a generous bound the run stops with one error line naming the match and a
// non-zero exit code, so a soak or a check reports the hang instead of waiting on it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nockout {

// Three hours of game time: ten times the longest autoplayed match seen (a survival match of about
// eighteen minutes).
inline constexpr double kAutoplayHangSeconds = 10800;
// The exit code of a run stopped by the watchdog.
inline constexpr int kAutoplayHangExitCode = 3;

class AutoplayWatchdog {
public:
    double bound = kAutoplayHangSeconds;
    // Told the error line once, when the bound is passed; without it the line goes to the log
    // and the running engine quits with kAutoplayHangExitCode.
    std::function<void(const std::string&)> onHang;

    // Adds a frame's game time; true from the frame the bound is passed on (the line is told
    // in that frame only). `describe` names the match for the line.
    bool Tick(double seconds, const std::function<std::string()>& describe);
    [[nodiscard]] double Elapsed() const noexcept { return elapsed_; }

    // "autoplay: campaign level 1-18, seed 2, match 18 of 25 has not ended after 10800 s of game
    // time; the run stops". `total` 0: a run without end.
    [[nodiscard]] static std::string Line(const std::string& match, std::optional<uint64_t> seed, int index, int total,
                                          double bound);

private:
    double elapsed_ = 0;
    bool tripped_ = false;
};

}  // namespace nockout
