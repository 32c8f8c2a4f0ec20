#include "app/online_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/options.h"
#include "match/solo_mode.h"
#include "match/two_players_mode.h"
#include "platform/app/engine.h"
#include "platform/core/world.h"
#include "platform/core/byte_files.h"
#include "platform/store/settings_store.h"
#include "replay/match_hash.h"
#include "replay/match_tape.h"
#include "replay/tape_deck.h"
#include "match/screen_kit.h"
#include "platform/ui/ui_canvas.h"

namespace nockout {

using nlohmann::json;

namespace {

double RealNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

json LoadoutJson(const Loadout& l) {
    return json{{"outfit", l.outfit}, {"outfitLevel", l.outfitLevel}, {"bow", l.bow},
                {"bowLevel", l.bowLevel}, {"jewel", l.jewel}, {"jewelLevel", l.jewelLevel}};
}

// The other side's loadout, each number checked; what does not read is the default item.
Loadout LoadoutOf(const json& j) {
    Loadout l;
    if (!j.is_object()) return l;
    auto get = [&](const char* key, int& out, int high) {
        if (j.contains(key) && j[key].is_number_integer()) {
            const long v = j[key].get<long>();
            if (v >= 0 && v <= high) out = static_cast<int>(v);
        }
    };
    get("outfit", l.outfit, 9999);
    get("outfitLevel", l.outfitLevel, 999);
    get("bow", l.bow, 9999);
    get("bowLevel", l.bowLevel, 999);
    get("jewel", l.jewel, 9999);
    get("jewelLevel", l.jewelLevel, 999);
    return l;
}

std::string PlayerName() {
    const char* user = std::getenv("USER");
    return user != nullptr && *user != '\0' ? std::string(user).substr(0, 24) : std::string("Player");
}

}  // namespace

std::string RelayAddress(const std::string& given) {
    if (!given.empty()) return given;
    const char* env = std::getenv("NOCKOUT_RELAY");
    return env != nullptr ? std::string(env) : std::string();
}

bool OnlineRun::Meet(const Options& opt, MatchLaunch& launch, std::string& error) {
    const std::string relay = RelayAddress(opt.relay);
    if (relay.empty()) {
        error = "no online server is set: give --relay URL or set NOCKOUT_RELAY";
        return false;
    }
    const bool creating = opt.online == "create";
    const Loadout mine = EquippedLoadout();
    json hello{{"name", PlayerName()}, {"loadout", LoadoutJson(mine)}, {"computer", opt.autoplay},
               {"w", opt.width}, {"h", opt.height}, {"version", GameVersion()}};
    // What the duel is made of comes from the room's creator: the seed, the screen, how many
    // duels the run plays (with the computer on both sides that changes the pace between duels).
    if (creating) {
        hello["seed"] = std::to_string(launch.seed.value_or(1));
        hello["matches"] = opt.matches;
    }
    link_ = std::make_unique<OnlineLink>(relay, creating ? std::string{} : opt.online, hello);
    bool printed = false, readySent = false, peerReady = false;
    std::vector<json> early;
    const double start = RealNow();
    // A created room waits for its guest as long as the relay keeps it; a join is answered fast.
    const double patience = creating ? 600 : 30;
    while (true) {
        const double now = RealNow();
        link_->Pump(now);
        if (link_->GetPhase() == OnlineLink::Phase::Ended) {
            error = link_->Problem();
            return false;
        }
        if (creating && !printed && !link_->Code().empty()) {
            printed = true;
            std::printf("room: %s\n", link_->Code().c_str());
            std::fflush(stdout);
        }
        if (link_->GetPhase() == OnlineLink::Phase::Paired && !readySent) {
            const json& peer = link_->PeerHello();
            if (peer.value("version", std::string{}) != GameVersion()) {
                link_->Leave();
                error = "the other player's game is version " + peer.value("version", std::string("?")) +
                        ", this one " + GameVersion();
                return false;
            }
            readySent = true;
            link_->Send(json{{"k", "ready"}});
        }
        while (auto m = link_->Receive()) {
            // The other side may already be playing: its first frames wait for the duel.
            if (m->is_object() && m->value("k", std::string{}) == "ready") peerReady = true;
            else early.push_back(std::move(*m));
        }
        if (readySent && peerReady && (link_->PingMs() > 0 || now - start > 3)) break;
        if (now - start > patience) {
            link_->Leave();
            error = creating ? "nobody joined the room" : "the relay did not answer";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    link_->PutBack(std::move(early));
    side_ = link_->Side();
    const json& peer = link_->PeerHello();
    const json& creator = side_ == 0 ? hello : peer;
    const bool leftComputer = side_ == 0 ? opt.autoplay : peer.value("computer", false);
    const bool rightComputer = side_ == 1 ? opt.autoplay : peer.value("computer", false);
    width_ = std::clamp(creator.value("w", 1280), 320, 8192);
    height_ = std::clamp(creator.value("h", 720), 240, 8192);
    try {
        launch.seed = std::stoull(creator.value("seed", std::string("1")));
    } catch (...) {
        launch.seed = 1;
    }
    launch.left = side_ == 0 ? mine : LoadoutOf(peer.value("loadout", json::object()));
    launch.right = side_ == 1 ? mine : LoadoutOf(peer.value("loadout", json::object()));
    launch.autoplay = leftComputer && rightComputer;
    launch.versusComputer = rightComputer && !leftComputer;
    launch.matches = std::clamp(creator.value("matches", 0), 0, 100000);
    // The input delay: a person's drag must reach the other device before its frame runs. A
    // headless pair plays far faster than real time and takes a long lead instead.
    const double frameMs = 1000.0 / kFrameUnitsPerSecond;
    delay_ = opt.headless ? 120 : std::clamp(static_cast<int>(link_->PingMs() / frameMs) + 2, 3, 20);
    std::printf("online: room %s, side %s, ping %.0f ms, input delay %d frames, against %s\n", link_->Code().c_str(),
                side_ == 0 ? "left" : "right", link_->PingMs(), delay_, peer.value("name", std::string("?")).c_str());
    std::fflush(stdout);
    setup_ = RecordingSetup(launch, width_, height_);
    return true;
}

void OnlineRun::Drive(nk::Engine& engine, const std::string& record) {
    record_ = record;
    headless_ = engine.GetRenderer().Headless();
    deck_ = std::make_unique<LockstepDeck>(*link_, setup_, side_, delay_);
    LockstepDeck* deck = deck_.get();
    engine.beforeFrame = [this, deck](nk::World& w, float) {
        const double now = RealNow();
        const float length = deck->BeforeFrame(w, now);
        showOverlay(w, now);
        return length;
    };
    engine.onFrame = [this, &engine](nk::World& w) { afterFrame(w, engine); };
}

void OnlineRun::showOverlay(nk::World& world, double now) {
    TwoPlayersMode* duel = FindDuel(world);
    if (!duel) return;
    if (duel != overlayDuel_) {
        // Built at the same frame of the duel on both devices, and only read by the eye: it has
        // no behaviour, so the two worlds stay alike.
        overlayDuel_ = duel;
        nk::Object* canvas = world.Create("OnlineOverlay");
        canvas->Add<nk::UiCanvas>();
        nk::Object* corner = screen::Anchored(world, canvas, "Ping", {1, -1}, {-170, 40});
        ping_ = nk::Handle<nk::Label>(screen::Label(world, corner, "", {0, 0}, 30));
        notice_ = nk::Handle<nk::Label>(screen::Label(world, canvas, "", {0, 120}, 64, nk::Color{1, 0.85f, 0.3f, 1}));
        if (nk::Label* n = notice_.get()) n->outline = true;
    }
    if (nk::Label* p = ping_.get()) p->text = "ping " + std::to_string(static_cast<int>(link_->PingMs() + 0.5)) + " ms";
    std::string notice;
    const double outage = link_->OutageSeconds(now);
    switch (deck_->GetStatus()) {
        case LockstepDeck::Status::OutOfStep: notice = "Out of step: the match is stopped"; break;
        case LockstepDeck::Status::PeerLeft: notice = "The other player left: the match is yours"; break;
        case LockstepDeck::Status::ConnectionLost: notice = "The connection was lost"; break;
        default:
            if (outage > 0.3) {
                const int left = std::max(0, static_cast<int>(std::ceil(OnlineLink::kGraceSeconds - outage)));
                notice = (link_->Reconnecting() ? "Reconnecting... " : "Waiting for the other player... ") +
                         std::to_string(left);
            }
    }
    if (nk::Label* n = notice_.get()) n->text = notice;
}

void OnlineRun::afterFrame(nk::World& world, nk::Engine& engine) {
    deck_->AfterFrame(world);
    TwoPlayersMode* duel = FindDuel(world);
    // The final hash of every duel, beside the summary line the duel prints.
    if (duel && duel != lastDuel_ && duel->GameState() == Gameplay_State::PostGame) {
        lastDuel_ = duel;
        ++reported_;
        std::printf("match %d hash: %08x\n", reported_, MatchStateHash(world, *duel));
        std::fflush(stdout);
    }
    const ReplayFile& file = deck_->Recording();
    if (!record_.empty() && !recordWritten_ && file.result.finished) {
        recordWritten_ = true;
        std::string error;
        if (!nk::write_bytes_file(record_, EncodeReplay(file), error)) {
            std::fprintf(stderr, "nockout: %s\n", error.c_str());
            code_ = 1;
        } else {
            std::printf("record: %s, %zu frames, %zu seconds\n", record_.c_str(), file.frameUnits.size(), file.hashes.size());
        }
    }
    // Left alone, a headless run ends once its forfeited duel has printed its result.
    if (ended_ && headless_ && deck_->GetStatus() == LockstepDeck::Status::PeerLeft && duel &&
        duel->GameState() == Gameplay_State::PostGame && ++framesAlone_ > 2) {
        engine.Quit(0);
        return;
    }
    if (ended_ || deck_->GetStatus() == LockstepDeck::Status::Playing) return;
    ended_ = true;
    switch (deck_->GetStatus()) {
        case LockstepDeck::Status::OutOfStep: {
            // Both sides' inputs are in the recording, so the developers can play it again.
            const std::string kept = (nk::data_dir() / ("out-of-step-" + link_->Code() + "-" +
                                                        (side_ == 0 ? "left" : "right") + ".nkr")).string();
            std::string error;
            const bool saved = nk::write_bytes_file(kept, EncodeReplay(file), error);
            std::fprintf(stderr, "online: out of step at second %d; %s\n", deck_->OutOfStepSecond(),
                         saved ? ("the recording is kept in " + kept).c_str() : error.c_str());
            code_ = 5;
            link_->Leave();
            if (headless_) engine.Quit(5);
            return;
        }
        case LockstepDeck::Status::PeerLeft:
            std::printf("online: the other player left; the match is yours\n");
            std::fflush(stdout);
            if (duel && duel->GameState() != Gameplay_State::PostGame) duel->Forfeit(1 - side_);
            return;
        case LockstepDeck::Status::ConnectionLost:
            std::fprintf(stderr, "online: %s\n", link_->Problem().c_str());
            code_ = 6;
            if (headless_) engine.Quit(6);
            return;
        default: return;
    }
}

int OnlineRun::Finish(int engineCode) {
    if (link_) link_->Leave();
    if (code_ != 0) return code_;
    return engineCode;
}

}  // namespace nockout
