#pragma once
// Plays duels without a person: presses start on the pre-game screen, and once a duel is over
// writes its summary line, then replays or ends the run after the asked number of duels.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "match/autoplay_watchdog.h"

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace nockout {

class TwoPlayersMode;
struct MatchRecord;

class MatchAutopilot : public nk::Behaviour {
public:
    nk::Handle<TwoPlayersMode> mode;
    MatchRecord* record = nullptr;
    int matches = 0;          // 0 plays on without end
    float startDelay = 0.5f;  // real seconds on the pre-game screen
    float resultDelay = 3.0f; // real seconds on the post-game screen before the next duel
    // Called with the summary line of every finished duel; prints it by default.
    std::function<void(const std::string&)> report;
    // Called once the asked number of duels has been played.
    std::function<void()> onDone;
    // The run's seed, named when the watchdog stops a duel that does not end.
    std::optional<uint64_t> seed;
    AutoplayWatchdog watchdog;

    // "match 3/200: Player 1 Wins, left 4 kills 1 headshots, right 2 kills 0 headshots, ..."
    [[nodiscard]] static std::string SummaryLine(int index, int total, const TwoPlayersMode& m, long frames);

    void Update() override;

private:
    float waited_ = 0;
    bool started_ = false;
    bool reported_ = false;
    long startFrame_ = 0;
};

}  // namespace nockout
