#pragma once
// Recording a duel as it is played, and playing a recording back, one frame at a time. Whoever
// drives the world (the engine, a test) calls BeforeFrame after the input was fed and before
// the world's frame, and AfterFrame once the frame ran.
//
// Recording: the frame's pointer events are tidied before the game sees them (positions to
// whole pixels, several moves of one pointer in a frame to the last), frame lengths are rounded
// to whole physics steps (1/60 s) with the remainder carried into the next frame, so what the game ran on is
// exactly what is written. A hash of the duel is taken each time the recording's game time
// passes a whole second, and the recording is complete when the duel reaches its results.
//
// Playing back: live input is dropped, the recorded events and frame lengths are fed instead;
// each hash is compared and the first second that differs stops the playback.
#include <cstdint>
#include <string>

#include "replay/replay_file.h"

namespace nk {
class World;
class Input;
}

namespace nockout {

class TwoPlayersMode;

class MatchRecorder {
public:
    // `setup` carries the version, seed, screen, sides and loadouts; frames, events and hashes
    // are filled in as the duel goes.
    explicit MatchRecorder(ReplayFile setup);
    float BeforeFrame(nk::World& world, float realDelta);
    // True once the duel has reached its results (the recording is complete).
    bool AfterFrame(nk::World& world);
    [[nodiscard]] const ReplayFile& File() const noexcept { return file_; }
    [[nodiscard]] bool Complete() const noexcept { return file_.result.finished; }

private:
    ReplayFile file_;
    double carry_ = 0;
    double startTime_ = 0;
    bool started_ = false;
};

class MatchPlayer {
public:
    enum class Status { Playing, Finished, Diverged, Ended };

    explicit MatchPlayer(ReplayFile file);
    float BeforeFrame(nk::World& world, float realDelta);
    Status AfterFrame(nk::World& world);
    [[nodiscard]] Status GetStatus() const noexcept { return status_; }
    // The first second whose hash differs (Diverged), counted from 1.
    [[nodiscard]] int DivergedSecond() const noexcept { return divergedAt_; }
    [[nodiscard]] int SecondsChecked() const noexcept { return checked_; }
    // One line on how the playback ended.
    [[nodiscard]] std::string Summary() const;
    [[nodiscard]] const ReplayFile& File() const noexcept { return file_; }

private:
    ReplayFile file_;
    Status status_ = Status::Playing;
    size_t frame_ = 0;
    size_t nextEvent_ = 0;
    double startTime_ = 0;
    bool started_ = false;
    int checked_ = 0;
    int divergedAt_ = 0;
    ReplayResult seen_;
};

// Feeds one recorded event to the input, as it was first fed.
void FeedRecordedEvent(nk::Input& in, const ReplayEvent& e);

// The duel controller of the world's scene, or null.
[[nodiscard]] TwoPlayersMode* FindDuel(const nk::World& world);

}  // namespace nockout
