#include "online/lockstep_deck.h"

#include <algorithm>
#include <cmath>

#include "match/two_players_mode.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "replay/match_hash.h"
#include "replay/match_tape.h"

namespace nockout {

using nlohmann::json;

const char* StatusText(LockstepDeck::Status s) noexcept {
    switch (s) {
        case LockstepDeck::Status::Playing: return "playing";
        case LockstepDeck::Status::OutOfStep: return "out of step";
        case LockstepDeck::Status::PeerLeft: return "the other player left";
        case LockstepDeck::Status::ConnectionLost: return "the connection was lost";
        case LockstepDeck::Status::Done: return "done";
    }
    return "?";
}

namespace {

constexpr float kStep = 1.0f / kFrameUnitsPerSecond;

json EventJson(const ReplayEvent& e) {
    if (e.kind == ReplayEvent::Kind::Key) return json::array({static_cast<int>(e.kind), e.key});
    return json::array({static_cast<int>(e.kind), e.pointer, e.x, e.y});
}

// One event of the other side, checked: a malformed one is dropped rather than fed to the world.
bool EventOf(const json& j, int side, ReplayEvent& e) {
    if (!j.is_array() || j.empty() || !j[0].is_number_integer()) return false;
    const int kind = j[0].get<int>();
    if (kind == static_cast<int>(ReplayEvent::Kind::Key)) {
        if (j.size() != 2 || !j[1].is_number_integer()) return false;
        e.kind = ReplayEvent::Kind::Key;
        e.key = j[1].get<int>();
        return true;
    }
    if (kind < 0 || kind > 2 || j.size() != 4) return false;
    for (size_t i = 1; i < 4; ++i)
        if (!j[i].is_number_integer()) return false;
    e.kind = static_cast<ReplayEvent::Kind>(kind);
    // Pointer ids come from the side, whatever the message says, so one side's finger can never
    // move the other's archer.
    e.pointer = LockstepDeck::PointerOf(side, j[1].get<int>());
    e.x = std::clamp(j[2].get<int>(), -100000, 100000);
    e.y = std::clamp(j[3].get<int>(), -100000, 100000);
    return true;
}

}  // namespace

LockstepDeck::LockstepDeck(OnlineLink& link, ReplayFile setup, int side, int delayFrames, int duel)
    : link_(link), file_(std::move(setup)), side_(side), delay_(std::max(1, delayFrames)), duel_(duel) {
    file_.frameUnits.clear();
    file_.events.clear();
    file_.hashes.clear();
    file_.result = {};
}

void LockstepDeck::End(Status why) {
    if (status_ == Status::Playing) status_ = why;
}

void LockstepDeck::capture(nk::World& world) {
    nk::Input& in = world.GetInput();
    // The player's window may differ from the duel's screen: the duel is shown whole in it
    // (letterboxed), and a finger's position is read back through the same fit.
    const nk::Letterbox fit = nk::Letterbox::Fit(
        {static_cast<float>(file_.screenWidth), static_cast<float>(file_.screenHeight)}, in.screenSize);
    for (const nk::PointerEvent& p : in.TakeQueued()) {
        ReplayEvent e;
        e.kind = p.phase == nk::PointerPhase::Press  ? ReplayEvent::Kind::Press
                 : p.phase == nk::PointerPhase::Move ? ReplayEvent::Kind::Move
                                                     : ReplayEvent::Kind::Release;
        e.pointer = p.pointer & 15;
        const nk::Vec2 at = fit.ToScreen(p.screen);
        e.x = static_cast<int>(std::lround(at.x));
        e.y = static_cast<int>(std::lround(at.y));
        // Of a run of moves of one pointer only the last is sent.
        if (e.kind == ReplayEvent::Kind::Move && !pending_.empty()) {
            auto last = std::find_if(pending_.rbegin(), pending_.rend(),
                                     [&](const ReplayEvent& q) { return q.pointer == e.pointer && q.kind != ReplayEvent::Kind::Key; });
            if (last != pending_.rend() && last->kind == ReplayEvent::Kind::Move) {
                last->x = e.x, last->y = e.y;
                continue;
            }
        }
        pending_.push_back(e);
    }
    for (nk::Key k : in.TakeKeys()) {
        ReplayEvent e;
        e.kind = ReplayEvent::Kind::Key;
        e.key = static_cast<int>(k);
        pending_.push_back(e);
    }
    in.screenSize = {static_cast<float>(file_.screenWidth), static_cast<float>(file_.screenHeight)};
}

void LockstepDeck::closeFrames() {
    // One frame of ours a real frame, at most `delay` ahead of the frame to run.
    if (nextClose_ >= run_ + static_cast<uint32_t>(delay_)) return;
    Frame f;
    f.events = std::move(pending_);
    pending_.clear();
    ours_[nextClose_] = f;
    oursKept_[nextClose_] = std::move(f);
    ++nextClose_;
}

void LockstepDeck::receive(double now) {
    std::vector<json> others;
    while (auto data = link_.Receive()) {
        const json& m = *data;
        if (!m.is_object()) continue;
        const long duel = NumberField(m, "d", 0);
        const bool frames = TextField(m, "k") == "in";
        if (!frames || duel != duel_) {
            // The lobby's words, or the next duel's frames from a device that is already there.
            if (!frames || duel > duel_) others.push_back(std::move(*data));
            continue;
        }
        if (m.contains("a") && m["a"].is_number_unsigned()) {
            const uint32_t ack = m["a"].get<uint32_t>();
            if (ack > peerAck_) {
                peerAck_ = ack;
                lastAckMoved_ = now;
            }
            ours_.erase(ours_.begin(), ours_.lower_bound(peerAck_));
        }
        if (m.contains("f") && m["f"].is_number_unsigned() && m.contains("fs") && m["fs"].is_array()) {
            uint32_t f = m["f"].get<uint32_t>();
            for (const json& list : m["fs"]) {
                if (f >= theirsUpTo_ && theirs_.count(f) == 0 && list.is_array() && f < run_ + 100000) {
                    Frame frame;
                    for (const json& ej : list) {
                        ReplayEvent e;
                        if (EventOf(ej, 1 - side_, e)) frame.events.push_back(e);
                    }
                    theirs_[f] = std::move(frame);
                }
                ++f;
            }
            while (theirs_.count(theirsUpTo_) != 0) ++theirsUpTo_;
        }
        if (m.contains("h") && m["h"].is_array()) {
            for (const json& h : m["h"]) {
                if (h.is_array() && h.size() == 2 && h[0].is_number_integer() && h[1].is_number_unsigned())
                    peerHashes_[h[0].get<int>()] = h[1].get<uint32_t>();
            }
        }
    }
    if (!others.empty()) link_.PutBack(std::move(others));
}

bool LockstepDeck::Drain(double now) {
    receive(now);
    if (peerAck_ >= run_) return false;
    flush(now, false);
    return true;
}

void LockstepDeck::flush(double now, bool force) {
    // What the other side has not confirmed for a while goes again: a message lost on the way
    // (a connection cut between two writes) would otherwise hold both devices for ever.
    if (peerAck_ < sentUpTo_ && lastAckMoved_ >= 0 && now - lastAckMoved_ > 0.5 && now - lastResend_ > 0.5) {
        lastResend_ = now;
        sentUpTo_ = peerAck_;
    }
    const bool news = nextClose_ > sentUpTo_ || hashesSent_ < hashes_.size();
    // A word now and then even with no news, so the other side learns what we have.
    const bool keepAlive = lastSend_ < 0 || now - lastSend_ > 0.25;
    if (!news && !keepAlive) return;
    // A message every few milliseconds carries every frame closed since: a headless pair runs far
    // faster than real time without flooding the relay.
    if (!force && lastSend_ >= 0 && now - lastSend_ < 0.008 && nextClose_ - sentUpTo_ < static_cast<uint32_t>(delay_)) return;
    lastSend_ = now;
    do {
        json m{{"k", "in"}, {"d", duel_}, {"a", theirsUpTo_}};
        const uint32_t from = sentUpTo_;
        const uint32_t last = std::min<uint32_t>(nextClose_, from + kMaxFramesPerMessage);
        json frames = json::array();
        // Within the relay's frame limit: a busy drag's frames are cut into several messages.
        size_t bytes = 0;
        uint32_t to = from;
        for (; to < last && (to == from || bytes < kMaxMessageBytes); ++to) {
            json list = json::array();
            auto it = ours_.find(to);
            if (it != ours_.end())
                for (const ReplayEvent& e : it->second.events) list.push_back(EventJson(e));
            bytes += 3 + 20 * list.size();
            frames.push_back(std::move(list));
        }
        m["f"] = from;
        m["fs"] = std::move(frames);
        json hs = json::array();
        for (; hashesSent_ < hashes_.size(); ++hashesSent_) hs.push_back(json::array({hashesSent_, hashes_[hashesSent_]}));
        if (!hs.empty()) m["h"] = std::move(hs);
        link_.Send(m);
        sentUpTo_ = to;
    } while (sentUpTo_ < nextClose_);
    (void)force;
}

float LockstepDeck::BeforeFrame(nk::World& world, double now) {
    const bool wasReconnecting = link_.Reconnecting();
    link_.Pump(now);
    // A connection taken up again: what the other side may have missed goes again.
    if (wasReconnecting && !link_.Reconnecting()) sentUpTo_ = peerAck_;
    if (lastAckMoved_ < 0) lastAckMoved_ = now;
    receive(now);
    if (status_ != Status::Playing) {
        // The match goes on alone on this device (its results, a way back to the menu).
        (void)world.GetInput();
        return kStep;
    }
    capture(world);
    closeFrames();
    flush(now, false);
    if (run_ >= nextClose_ || run_ >= theirsUpTo_) {
        // The other side's frames that came before it left are still run: only once they are
        // used up does this device go on alone.
        if (link_.PeerGone() || (link_.PeerAway() && link_.OutageSeconds(now) > OnlineLink::kGraceSeconds)) {
            End(Status::PeerLeft);
            return kStep;
        }
        if (link_.GetPhase() == OnlineLink::Phase::Ended) {
            End(Status::ConnectionLost);
            return kStep;
        }
        ++holds_;
        return -1;
    }
    if (!started_) {
        started_ = true;
        startTime_ = world.Time().time;
    }
    // Both sides' events of this frame, left's first: the same order on both devices.
    nk::Input& in = world.GetInput();
    auto& mine = oursKept_[run_].events;
    auto& other = theirs_[run_].events;
    std::vector<ReplayEvent> merged;
    for (int s = 0; s < 2; ++s) {
        if (s == side_) {
            for (ReplayEvent e : mine) {
                if (e.kind != ReplayEvent::Kind::Key) e.pointer = PointerOf(side_, e.pointer);
                merged.push_back(e);
            }
        } else {
            merged.insert(merged.end(), other.begin(), other.end());
        }
    }
    for (ReplayEvent& e : merged) {
        e.frame = run_;
        FeedRecordedEvent(in, e);
        file_.events.push_back(e);
    }
    file_.frameUnits.push_back(1);
    oursKept_.erase(run_);
    theirs_.erase(run_);
    ++run_;
    return kStep;
}

void LockstepDeck::AfterFrame(nk::World& world) {
    if (!started_) return;
    TwoPlayersMode* m = FindDuel(world);
    if (!m) return;
    const int seconds = static_cast<int>(std::floor(world.Time().time - startTime_ + 1e-9));
    while (static_cast<int>(hashes_.size()) < seconds) hashes_.push_back(MatchStateHash(world, *m));
    file_.hashes = hashes_;
    if (m->GameState() == Gameplay_State::PostGame && !file_.result.finished) {
        file_.result.finished = true;
        file_.result.winSide = m->winSide;
        file_.result.leftKill = m->leftKill;
        file_.result.leftHeadshot = m->leftHeadshot;
        file_.result.rightKill = m->rightKill;
        file_.result.rightHeadshot = m->rightHeadshot;
        file_.result.finalHash = MatchStateHash(world, *m);
    }
    compareHashes();
}

void LockstepDeck::compareHashes() {
    while (status_ == Status::Playing && hashesCompared_ < static_cast<int>(hashes_.size())) {
        auto it = peerHashes_.find(hashesCompared_);
        if (it == peerHashes_.end()) return;
        if (it->second != hashes_[static_cast<size_t>(hashesCompared_)]) {
            outOfStepAt_ = hashesCompared_ + 1;
            status_ = Status::OutOfStep;
            return;
        }
        peerHashes_.erase(it);
        ++hashesCompared_;
    }
}

}  // namespace nockout
