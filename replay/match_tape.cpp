/*
 * Turns a live duel into a list of frame lengths, input events and once-a-second hashes, and
 * drives a later duel from that list. Both classes work in pairs of calls around the world's
 * frame: BeforeFrame settles the input and returns the delta to run with, AfterFrame looks at the
 * state that came out. Recorder and player share the helpers for feeding events, counting seconds
 * and reading the result, so both sides compute them alike.
 */
#include "replay/match_tape.h"

#include <cmath>
#include <utility>

#include "match/two_players_mode.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "replay/match_hash.h"

namespace nockout {

namespace {

// Seconds of the recording that have a hash once `elapsed` game seconds have run.
int whole_seconds(double elapsed) { return static_cast<int>(std::floor(elapsed + 1e-9)); }

ReplayResult result_of(const nk::World& world, const TwoPlayersMode& m) {
    ReplayResult r;
    r.finished = m.GameState() == Gameplay_State::PostGame;
    r.winSide = m.winSide;
    r.leftKill = m.leftKill;
    r.leftHeadshot = m.leftHeadshot;
    r.rightKill = m.rightKill;
    r.rightHeadshot = m.rightHeadshot;
    r.finalHash = MatchStateHash(world, m);
    return r;
}

}  // namespace

void FeedRecordedEvent(nk::Input& in, const ReplayEvent& e) {
    const nk::Vec2 at{static_cast<float>(e.x), static_cast<float>(e.y)};
    switch (e.kind) {
        case ReplayEvent::Kind::Press: in.Press(e.pointer, at); break;
        case ReplayEvent::Kind::Move: in.Move(e.pointer, at); break;
        case ReplayEvent::Kind::Release: in.Release(e.pointer, at); break;
        case ReplayEvent::Kind::Key: in.KeyPress(static_cast<nk::Key>(e.key)); break;
    }
}

TwoPlayersMode* FindDuel(const nk::World& world) { return world.FindObjectOfType<TwoPlayersMode>(true); }

// --- Recording ---

MatchRecorder::MatchRecorder(ReplayFile setup) : file_(std::move(setup)) {
    // Frame numbers come from the size of frameUnits, so it must start empty. A finished result
    // left in the setup would make Complete() true and nothing would be recorded.
    file_.frameUnits.clear();
    file_.events.clear();
    file_.hashes.clear();
    file_.result = {};
}

float MatchRecorder::BeforeFrame(nk::World& world, float realDelta) {
    nk::Input& in = world.GetInput();
    // Once complete, the queued input is left untouched and the real delta passes through.
    if (Complete()) return realDelta;
    if (!started_) {
        started_ = true;
        startTime_ = world.Time().time;
    }
    // Index of the length pushed at the end of this call; the player feeds an event when its own
    // frame counter reaches this number.
    const auto frame = static_cast<uint32_t>(file_.frameUnits.size());
    in.screenSize = {static_cast<float>(file_.screenWidth), static_cast<float>(file_.screenHeight)};

    // Pointer events: whole pixels; of a run of moves of one pointer only the last.
    std::vector<nk::PointerEvent> queued = in.TakeQueued();
    std::vector<ReplayEvent> tidy;
    for (const nk::PointerEvent& p : queued) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = p.phase == nk::PointerPhase::Press ? ReplayEvent::Kind::Press
                 : p.phase == nk::PointerPhase::Move ? ReplayEvent::Kind::Move
                                                     : ReplayEvent::Kind::Release;
        e.pointer = p.pointer;
        e.x = static_cast<int>(std::lround(p.screen.x));
        e.y = static_cast<int>(std::lround(p.screen.y));
        if (e.kind == ReplayEvent::Kind::Move) {
            bool replaced = false;
            // Looks back past other pointers to this pointer's latest event. Moves to (10,10) and
            // then (12,11) become one move to (12,11), in the first one's place. A press or
            // release in between ends the search, so moves on either side of it both stay.
            for (auto it = tidy.rbegin(); it != tidy.rend(); ++it) {
                if (it->pointer != e.pointer) continue;
                if (it->kind == ReplayEvent::Kind::Move) {
                    it->x = e.x, it->y = e.y;
                    replaced = true;
                }
                break;
            }
            if (replaced) continue;
        }
        tidy.push_back(e);
    }
    // Keys go after the frame's pointer events whatever order they arrived in; the file keeps this
    // order, so playback repeats it.
    for (nk::Key k : in.TakeKeys()) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = ReplayEvent::Kind::Key;
        e.key = static_cast<int>(k);
        tidy.push_back(e);
    }
    // The queue was emptied above, so the game gets the tidied events through the same function
    // that playback uses.
    for (const ReplayEvent& e : tidy) {
        FeedRecordedEvent(in, e);
        file_.events.push_back(e);
    }

    // The frame's length in whole units; what rounding leaves goes to the next frame.
    const double want = std::max(0.0, static_cast<double>(realDelta)) * kFrameUnitsPerSecond + carry_;
    // At 1.4 units a frame the lengths come out as 1, 2, 1 with carries 0.4, -0.2, 0.2. The carry
    // can be negative, so the clamp keeps a very short frame from going below zero before the
    // unsigned cast. A frame of zero units is still stored.
    const double units = std::max(0.0, std::round(want));
    carry_ = want - units;
    file_.frameUnits.push_back(static_cast<uint32_t>(units));
    return static_cast<float>(units / kFrameUnitsPerSecond);
}

bool MatchRecorder::AfterFrame(nk::World& world) {
    if (Complete() || !started_) return Complete();
    TwoPlayersMode* m = FindDuel(world);
    if (!m) return false;
    // A frame that takes game time from 1.9 to 3.1 seconds stores the same hash for seconds 2 and
    // 3; the player, given the same frame lengths, checks them the same way.
    const int seconds = whole_seconds(world.Time().time - startTime_);
    while (static_cast<int>(file_.hashes.size()) < seconds) file_.hashes.push_back(MatchStateHash(world, *m));
    if (m->GameState() == Gameplay_State::PostGame) file_.result = result_of(world, *m);
    return Complete();
}

// --- Playing back ---

MatchPlayer::MatchPlayer(ReplayFile file) : file_(std::move(file)) {}

float MatchPlayer::BeforeFrame(nk::World& world, float realDelta) {
    nk::Input& in = world.GetInput();
    (void)in.TakeQueued();
    (void)in.TakeKeys();
    // Live input has already been thrown away above, even while waiting for the duel or after
    // playback has ended.
    if (status_ != Status::Playing || frame_ >= file_.frameUnits.size()) return realDelta;
    if (!started_) {
        if (file_.startsInPlay) {
            // The recording began with the duel's first frame, on a clock of its own.
            if (!FindDuel(world)) return realDelta;
            // Must come before startTime_ is read below, so that seconds are counted on the
            // restarted clock.
            world.RestartClock();
            in.Forget();
        }
        started_ = true;
        startTime_ = world.Time().time;
    }
    // The loop below stops at the first event of another frame, so events must be sorted by frame,
    // as the recorder writes them.
    in.screenSize = {static_cast<float>(file_.screenWidth), static_cast<float>(file_.screenHeight)};
    while (nextEvent_ < file_.events.size() && file_.events[nextEvent_].frame == frame_) FeedRecordedEvent(in, file_.events[nextEvent_++]);
    return static_cast<float>(static_cast<double>(file_.frameUnits[frame_]) / kFrameUnitsPerSecond);
}

MatchPlayer::Status MatchPlayer::AfterFrame(nk::World& world) {
    if (status_ != Status::Playing || !started_) return status_;
    // Advances only after the world has run, and only once started, so frames spent waiting for
    // the duel use up no recorded ones.
    ++frame_;
    TwoPlayersMode* m = FindDuel(world);
    const int seconds = whole_seconds(world.Time().time - startTime_);
    while (m && checked_ < seconds && checked_ < static_cast<int>(file_.hashes.size())) {
        if (MatchStateHash(world, *m) != file_.hashes[static_cast<size_t>(checked_)]) {
            // checked_ counts from zero: a mismatch at hashes[0] is reported as second 1.
            divergedAt_ = checked_ + 1;
            return status_ = Status::Diverged;
        }
        ++checked_;
    }
    if (frame_ < file_.frameUnits.size()) return status_;
    // The last recorded frame: the duel must stand where the recording left it.
    if (m) seen_ = result_of(world, *m);
    // A recording that stopped early has no result to compare and ends as Ended. For a finished
    // one, a missing duel or a different result counts as divergence, reported one past the last
    // hash: 43 when there are 42.
    if (file_.result.finished && !(m && seen_ == file_.result)) {
        divergedAt_ = static_cast<int>(file_.hashes.size()) + 1;
        return status_ = Status::Diverged;
    }
    return status_ = file_.result.finished ? Status::Finished : Status::Ended;
}

std::string MatchPlayer::Summary() const {
    switch (status_) {
        case Status::Diverged:
            return "replay: the duel differs from its recording at second " + std::to_string(divergedAt_);
        case Status::Finished:
            return "replay: " + std::to_string(checked_) + " seconds, every hash equal; " +
                   TwoPlayersMode::ResultText(seen_.winSide) + ", left " + std::to_string(seen_.leftKill) + " kills " +
                   std::to_string(seen_.leftHeadshot) + " headshots, right " + std::to_string(seen_.rightKill) +
                   " kills " + std::to_string(seen_.rightHeadshot) + " headshots";
        case Status::Ended:
            return "replay: " + std::to_string(checked_) +
                   " seconds, every hash equal; the recording stopped before the duel ended";
        case Status::Playing: break;
    }
    return "replay: playing, " + std::to_string(checked_) + " seconds checked";
}

}  // namespace nockout
