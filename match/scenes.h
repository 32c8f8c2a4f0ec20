#pragma once
// The battle scenes of the match layer and how the executable starts them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "match/autoplay_watchdog.h"
#include <string>
#include <vector>

#include "data/scene_names.h"
#include "match/loadout.h"

namespace nk {
class World;
}

namespace nockout {

class GameData;

struct MatchLaunch {
    bool autoplay = false;        // both sides under computer control (attract mode, soak)
    // With autoplay in campaign and survival: between matches the autopilot spends as a player
    // would (claims, chests, equips, upgrades, forges, rewarded videos) on a clock of its own.
    bool progress = false;
    bool versusComputer = false;  // the right side under computer control
    int matches = 0;              // with autoplay: duels to play back to back, then quit (0: no end)
    bool headless = false;        // no window and no sound: the music is not made
    // The first duel's seed; each later duel of the run takes the next of a sequence drawn from
    // it. Without one the duel draws from whatever the start-up left in the random source.
    std::optional<uint64_t> seed;
    Loadout left, right;
    int computerLevel = 400;
    // The world the duel is fought in (its backdrop), -1 for the pre-game's own choice.
    int world = -1;
    // Opens the match on a screen for a look at it (see MatchScreens): "pregame" (the default),
    // "ingame", "pause", and the ends of each mode ("postgame" of a duel with sample results;
    // "revive", "win", "lose" and "wheel" of the campaign and survival). The duel's "online..."
    // screens belong to the online layer, which opens them over the pre-game.
    std::string screen;
    // With autoplay: a match still going after this much game time stops the run (the watchdog).
    double hangSeconds = kAutoplayHangSeconds;
    // An online duel: the results' replay asks the other player for a rematch in the same room,
    // and the way to the menu leaves the room, through these.
    std::function<void()> onRematch, onLeave;
};

// The two-player pre-game's way to the online duel: the online layer fills it, and the screen
// shows ONLINE beside its start while it is set.
struct OnlineEntry {
    std::function<void(nk::World&)> open;
};
[[nodiscard]] OnlineEntry& OnlineEntryOf(nk::World& world);

// What a run of duels has done so far (the autoplay summary and the soak read it).
struct MatchRecord {
    int played = 0;
    int leftWins = 0, rightWins = 0, draws = 0;
    long kills = 0, headshots = 0;
};

// The screens a match scene can be opened on (empty for a scene that is no match).
[[nodiscard]] std::vector<std::string> MatchScreens(const std::string& scene);

// World gravity of the battles: arrows fall at 2.5 times this, which makes the computer's rule of
// thumb (14 degrees of lift at 80 units) land for the bows' speeds.
inline constexpr float kBattleGravity = -2.2f;
// A fighter is 4.9 of its own units tall; the battlefield builds it this many times as large.
inline constexpr float kFighterScale = 2.5f;

// Registers "gameplay-2players". Makes the game tables' instance if there is none yet.
void RegisterMatchScenes(nk::World& world, const MatchLaunch& launch);
// The record of the duels this world has played.
[[nodiscard]] const MatchRecord& PlayedMatches(nk::World& world);
// The game tables of the run; a run that started straight in a battle (no boot scene yet) loads
// them here once.
GameData& BattleTables();

// Builds the battle scene into the world as it stands (tests call it directly). `matchIndex`
// counts the duels of a run from 0 and picks the duel's seed.
void BuildTwoPlayersScene(nk::World& world, const MatchLaunch& launch, int matchIndex = 0);
// The seed of the duel `index` of a run that began with `first`.
[[nodiscard]] uint64_t MatchSeed(uint64_t first, int index) noexcept;

}  // namespace nockout
