#pragma once
// Plays campaign or survival matches without a person: starts the match, takes the revive offer,
// waits out the reward wheel and takes its prize, prints one line per match and goes on with the
// button a player would press next (the next level after a win, the same level after a loss).
#include <cstdint>
// With `progress` it also does what a player does between matches: the post-game videos and gift,
// then the menus' claims, chests, equipment, upgrades and forge, each with a line of its own.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "progression/progress_pilot.h"

#include "match/autoplay_watchdog.h"

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace nockout {

class SoloMode;
struct SoloRecord;

class SoloAutopilot : public nk::Behaviour {
public:
    nk::Handle<SoloMode> mode;
    SoloRecord* record = nullptr;
    int matches = 0;          // 0 plays on without end
    float startDelay = 0.5f;  // real seconds on the pre-game screen
    float resultDelay = 2.0f; // real seconds on the results before the next match
    std::function<void(const std::string&)> report;
    std::function<void()> onDone;
    // The run's seed, named when the watchdog stops a match that does not end.
    std::optional<uint64_t> seed;
    AutoplayWatchdog watchdog;
    bool progress = false;
    // Seconds a rewarded video takes a player, counted on the profile's clock.
    static constexpr double kVideoSeconds = 30;
    // Seconds between two matches for the results, the menus and the loading.
    static constexpr double kBetweenMatchesSeconds = 20;

    void Update() override;

private:
    // The post-game extras one step a call; true once they are all done.
    bool extras(SoloMode& m);
    void say(const std::string& line) const;
    float waited_ = 0;
    int step_ = 0;
    int videosAsked_ = 0;
    long stepFrame_ = 0;
    int64_t coinsBefore_ = -1;
    int coinsTimes_ = 0;
    int32_t giftWins_ = 0;
    std::vector<VideoOffer> offers_;
    bool started_ = false, reported_ = false, done_ = false;
    long startFrame_ = 0;
    std::string wheel_;
};

}  // namespace nockout
