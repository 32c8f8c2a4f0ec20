#pragma once
// The executable's --record and --replay: hooks a recorder or a player into the engine's frames.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "match/scenes.h"
#include "replay/match_tape.h"

namespace nk {
class Engine;
}

namespace nockout {

// Reads and checks a recording; nullopt with a message naming the file.
[[nodiscard]] std::optional<ReplayFile> LoadRecording(const std::filesystem::path& file, std::string& error);
// The duel set-up a recording asks for.
void ApplyRecording(const ReplayFile& file, MatchLaunch& launch);
// The recording's header for a duel launched this way on a screen of this size.
[[nodiscard]] ReplayFile RecordingSetup(const MatchLaunch& launch, int width, int height);

class TapeDeck {
public:
    // Records the first duel of the run into `file`, written as soon as the duel has its result
    // (or, cut short, when the run ends).
    void Record(nk::Engine& engine, ReplayFile setup, std::filesystem::path file);
    // Plays `recording` back and stops the run at its end or at the first second that differs.
    void Play(nk::Engine& engine, ReplayFile recording);
    // After the run: writes what is left to write and prints how it went; returns the exit code
    // the run should end with (the engine's own unless the replay diverged or a write failed).
    int Finish(int engineCode);

private:
    bool write();
    std::unique_ptr<MatchRecorder> recorder_;
    std::unique_ptr<MatchPlayer> player_;
    std::filesystem::path file_;
    bool written_ = false;
    bool failed_ = false;
};

}  // namespace nockout
