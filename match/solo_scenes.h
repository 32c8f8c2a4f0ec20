#pragma once
// The campaign and survival battle scenes and the autopilot that plays them without a person.
#include <string>

#include "match/scenes.h"
#include "progression/progress_pilot.h"

namespace nockout {

class SoloMode;

inline constexpr const char* kCampaignScene = "gameplay-campaign";
inline constexpr const char* kSurvivalScene = "gameplay-survival";

// What the solo autopilot has played in this run.
struct SoloRecord {
    int played = 0, wins = 0;
    // The player-like spending of --autoplay-progress: the profile's clock, started by the first match.
    PilotClock clock;
    bool clockStarted = false;
};
[[nodiscard]] const SoloRecord& PlayedSoloMatches(nk::World& world);
// "campaign level 1-18", "survival level 5": the match as the watchdog's line names it.
[[nodiscard]] std::string SoloMatchName(const SoloMode& mode);

// Registers "gameplay-campaign" and "gameplay-survival".
void RegisterSoloScenes(nk::World& world, const MatchLaunch& launch);
// Builds one of them into the world as it stands (tests call them directly).
void BuildCampaignScene(nk::World& world, const MatchLaunch& launch);
void BuildSurvivalScene(nk::World& world, const MatchLaunch& launch);

// "campaign 1-3: win, 2 stars, +140 coins, +1 diamonds" (levels as the map counts them).
[[nodiscard]] std::string SoloSummary(const SoloMode& mode);

}  // namespace nockout
