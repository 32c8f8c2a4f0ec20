#pragma once
// What makes a recorded duel: the game's version, the match seed, how the duel was set up (the
// screen, who the computer plays, both loadouts with their levels), the length of every frame,
// every pointer and key event with its frame, and a hash of the match once a second.
//
// On disk: "NKRP", the format number, the version text, then the rest deflated. Numbers are
// varints; frame lengths are runs of equal lengths; pointer positions are whole pixels, moves
// and releases written as the step from the pointer's last position. A 60-second duel of
// ordinary play stays well under 2 KB.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "match/scenes.h"

namespace nockout {

// Frame lengths are whole physics steps of 1/60 s while recording: one to a frame on a 60 Hz
// screen, the odd 0 or 2 when a frame comes early or late. Finer lengths would make the file of a
// window run on a busy machine three times larger for motion no one can see.
inline constexpr int kFrameUnitsPerSecond = 60;
// The layout of the file after its version text; a file of another format is refused.
inline constexpr uint8_t kReplayFormat = 2;

struct ReplayEvent {
    enum class Kind : uint8_t { Press = 0, Move = 1, Release = 2, Key = 3 };
    uint32_t frame = 0;
    Kind kind = Kind::Press;
    int pointer = 0;   // pointer events
    int x = 0, y = 0;  // pointer events: screen pixels
    int key = 0;       // key events: the nk::Key value
    friend bool operator==(const ReplayEvent&, const ReplayEvent&) = default;
};

// How the duel ended, as the recording saw it.
struct ReplayResult {
    bool finished = false;  // the duel reached its results before the recording stopped
    int winSide = 0, leftKill = 0, leftHeadshot = 0, rightKill = 0, rightHeadshot = 0;
    uint32_t finalHash = 0;
    friend bool operator==(const ReplayResult&, const ReplayResult&) = default;
};

struct ReplayFile {
    std::string version;
    uint64_t seed = 0;
    int screenWidth = 1280, screenHeight = 720;
    bool computerLeft = false, computerRight = false;
    int computerLevel = 400;
    bool quickPilot = false;  // both sides computer, duels back to back without waits
    // The duel opened under way, on a clock from 0, from its first frame (an online duel, whose
    // start was pressed in its lobby): playing back starts once the duel is built.
    bool startsInPlay = false;
    Loadout left, right;
    std::vector<uint32_t> frameUnits;  // one per frame
    std::vector<ReplayEvent> events;   // in frame order, and in feed order within a frame
    std::vector<uint32_t> hashes;      // hashes[k] after second k + 1 of the recording
    ReplayResult result;
    friend bool operator==(const ReplayFile&, const ReplayFile&) = default;
};

// The version this build writes and accepts.
[[nodiscard]] const char* GameVersion() noexcept;

[[nodiscard]] std::string EncodeReplay(const ReplayFile& file);
// nullopt with `error` set for a file that is not a recording, is cut short, or comes from
// another version of the game (the message names both versions).
[[nodiscard]] std::optional<ReplayFile> DecodeReplay(const std::string& bytes, std::string& error);

}  // namespace nockout
