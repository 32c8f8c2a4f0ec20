#pragma once
// The online duel in lockstep: both devices run the same world from the same seed, frame by frame,
// on the same inputs. Each device sends its player's pointer and key events tagged with the frame
// they belong to, `delay` frames ahead of the frame it is about to run; a frame runs only once
// both sides' events for it are known, and each frame is exactly one physics step. A hash of the
// duel each second goes to the other side: the first one that differs ends the match for both.
//
// In: the local input of each real frame; the other side's frames and hashes from the link.
// State: the frames run, our frames sent (kept until the other side has them, for a connection
// that comes back), the other side's frames received, both sides' hashes, and the whole run as a
// recording (both sides' events merged), so any match can be kept and played again.
// Out: the events fed to the world's input before each frame, a frame length of 1/60 s or a hold
// (the world waits, drawn but not run), and the status.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "online/online_link.h"
#include "platform/core/math.h"
#include "replay/replay_file.h"

namespace nk {
class World;
}

namespace nockout {

class LockstepDeck {
public:
    enum class Status { Playing, OutOfStep, PeerLeft, ConnectionLost, Done };

    // `setup` is the recording header both devices agreed on (seed, screen, loadouts, sides);
    // `side` is ours, 0 left, 1 right; `duel` counts the duels of the room from 0 (the messages
    // of another duel are left to whoever reads the link next, or dropped when they are older).
    LockstepDeck(OnlineLink& link, ReplayFile setup, int side, int delayFrames, int duel = 0);

    // The engine's hooks: before the world's frame (returns the length to run, or -1 to hold),
    // and after it. `now` is real seconds.
    float BeforeFrame(nk::World& world, double now);
    void AfterFrame(nk::World& world);

    [[nodiscard]] Status GetStatus() const noexcept { return status_; }
    [[nodiscard]] long FramesRun() const noexcept { return static_cast<long>(run_); }
    // The recording of the run so far: frames, both sides' events, hashes.
    [[nodiscard]] const ReplayFile& Recording() const noexcept { return file_; }
    // The hash each side gave for the first second that differs (Status::OutOfStep).
    [[nodiscard]] int OutOfStepSecond() const noexcept { return outOfStepAt_; }
    [[nodiscard]] int Delay() const noexcept { return delay_; }
    // Held frames: how many real frames waited for the other side.
    [[nodiscard]] long Holds() const noexcept { return holds_; }
    // The event ids of one side's pointers, so two people's fingers never share one.
    [[nodiscard]] static int PointerOf(int side, int pointer) noexcept { return side * 16 + (pointer & 15); }
    // The duel ended early: the other side left or the connection was lost for good.
    void End(Status why);
    // After the duel's last frame: what the other side has not yet confirmed goes again, and its
    // confirmations are read; true while some of our frames are still unconfirmed.
    bool Drain(double now);
    // Sends every frame closed so far at once (before leaving the room).
    void FlushAll(double now) { flush(now, true); }

    // What is sent per message at most: a window of frames and the hashes since the last one.
    static constexpr size_t kMaxFramesPerMessage = 120;
    static constexpr size_t kMaxMessageBytes = 2500;

private:
    struct Frame {
        std::vector<ReplayEvent> events;  // frame numbers unset
    };
    void capture(nk::World& world);
    void closeFrames();
    void flush(double now, bool force);
    void receive(double now);
    void compareHashes();

    OnlineLink& link_;
    ReplayFile file_;
    int side_;
    int delay_;
    int duel_;
    Status status_ = Status::Playing;

    std::vector<ReplayEvent> pending_;   // local events not yet given a frame
    std::map<uint32_t, Frame> ours_;     // closed, kept until the other side has them
    uint32_t nextClose_ = 0;             // our next frame to close
    uint32_t sentUpTo_ = 0;              // our frames below this have been sent at least once
    uint32_t peerAck_ = 0;               // the other side has all our frames below this
    std::map<uint32_t, Frame> theirs_;   // received, not yet run
    uint32_t theirsUpTo_ = 0;            // we have all their frames below this
    uint32_t run_ = 0;                   // frames run
    std::map<uint32_t, Frame> oursKept_; // our frames until they are run (to merge)
    std::vector<uint32_t> hashes_;       // ours, per second
    std::map<int, uint32_t> peerHashes_;
    size_t hashesSent_ = 0;
    int hashesCompared_ = 0;
    int outOfStepAt_ = 0;
    double lastSend_ = -1;
    double lastAckMoved_ = -1;  // when the other side last confirmed more of our frames
    double lastResend_ = -1;
    double startTime_ = 0;
    bool started_ = false;
    long holds_ = 0;
};

[[nodiscard]] const char* StatusText(LockstepDeck::Status s) noexcept;

}  // namespace nockout
