#include "online/online_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "data/game_data.h"
#include "match/screen_kit.h"
#include "match/two_players_mode.h"
#include "match/two_players_ui.h"
#include "platform/app/engine.h"
#include "platform/core/byte_files.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_canvas.h"
#include "replay/match_hash.h"
#include "replay/match_tape.h"
#include "replay/tape_deck.h"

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
Loadout LoadoutFrom(const json& j) {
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

uint64_t RandomSeed() {
    std::random_device rd;
    return static_cast<uint64_t>(rd()) << 32 | rd();
}

// The lobby stages, where the pre-game shows the lobby's screen over it.
bool ShowsLobby(OnlineSession::Stage s) {
    using S = OnlineSession::Stage;
    return s != S::Idle && s != S::Playing && s != S::Results;
}

}  // namespace

char RoomCodeLetter(char typed) noexcept {
    const char c = typed >= 'a' && typed <= 'z' ? static_cast<char>(typed - 'a' + 'A') : typed;
    for (const char* p = kRoomCodeLetters; *p; ++p)
        if (*p == c) return c;
    return 0;
}

OnlineSession::OnlineSession(OnlineSettings settings) : settings_(std::move(settings)) {}

OnlineSession::~OnlineSession() = default;

void OnlineSession::Attach(nk::World& world) {
    world_ = &world;
    world.RegisterScene(kDuelScene, [this](nk::World& w) { BuildTwoPlayersScene(w, duelLaunch_, 0); });
    OnlineEntryOf(world).open = [this](nk::World&) { Open(); };
}

void OnlineSession::Hook(nk::Engine& engine) {
    engine_ = &engine;
    auto before = std::move(engine.beforeFrame);
    engine.beforeFrame = [this, before](nk::World& w, float dt) {
        const float length = BeforeFrame(w, dt);
        // The online duel's frames are the deck's; any other frame goes to what was hooked before.
        if (stage_ == Stage::Playing || !before) return length;
        return before(w, dt);
    };
    auto after = std::move(engine.onFrame);
    engine.onFrame = [this, after](nk::World& w) {
        AfterFrame(w);
        if (after) after(w);
    };
}

const json& OnlineSession::helloOf(int side) const {
    static const json none = json::object();
    if (side == side_) return hello_;
    if (!link_) return previewPeer_.is_object() ? previewPeer_ : none;
    return link_->PeerHello();
}

std::string OnlineSession::NameOf(int side) const {
    const json& h = helloOf(side);
    std::string name = TextField(h, "name");
    if (name.empty()) name = side == 0 ? "PLAYER 1" : "PLAYER 2";
    return name.substr(0, 24);
}

Loadout OnlineSession::LoadoutOf(int side) const {
    const json& h = helloOf(side);
    return LoadoutFrom(h.is_object() && h.contains("loadout") ? h["loadout"] : json::object());
}

// --- The lobby's buttons ---

std::string OnlineSession::AutoRoom() const {
    if (settings_.autoRoom.empty() || settings_.autoRoom == "create") return settings_.autoRoom;
    std::string code;
    for (char c : settings_.autoRoom) code += RoomCodeLetter(c) ? RoomCodeLetter(c) : '?';
    return code;
}

bool OnlineSession::Preview(const std::string& screen) {
    const Loadout mine = settings_.loadout ? settings_.loadout() : Loadout{};
    hello_ = json{{"name", settings_.name}, {"loadout", LoadoutJson(mine)}};
    previewPeer_ = json{{"name", "Robin"}, {"loadout", LoadoutJson(Loadout{11, 4, 10, 6, 9, 2})}};
    previewCode_ = "K7WQ2M";
    side_ = 0;
    if (screen == "online") stage_ = Stage::Choosing;
    else if (screen == "online-no-server") stage_ = Stage::NoServer;
    else if (screen == "online-join") {
        stage_ = Stage::Typing;
        typed_ = "K7W";
    } else if (screen == "online-room") stage_ = Stage::Waiting;
    else if (screen == "online-lobby") {
        stage_ = Stage::Lobby;
        peerReady_ = 0;
    } else {
        return false;
    }
    return true;
}

void OnlineSession::Open() {
    if (stage_ != Stage::Idle && stage_ != Stage::Ended) return;
    problem_.clear();
    stage_ = settings_.relay.empty() ? Stage::NoServer : Stage::Choosing;
}

void OnlineSession::Close() {
    leaveRoom();
    stage_ = Stage::Idle;
    if (nk::Object* p = panel_.get()) p->Destroy();
    panel_ = {};
}

void OnlineSession::StartTyping() {
    if (stage_ != Stage::Choosing) return;
    typed_.clear();
    stage_ = Stage::Typing;
}

void OnlineSession::TypeLetter(char typed) {
    if (stage_ != Stage::Typing || typed_.size() >= kRoomCodeLength) return;
    if (const char c = RoomCodeLetter(typed)) typed_ += c;
}

void OnlineSession::EraseLetter() {
    if (stage_ == Stage::Typing && !typed_.empty()) typed_.pop_back();
}

void OnlineSession::CreateRoom() {
    if (stage_ != Stage::Choosing) return;
    connect({});
}

void OnlineSession::Join(const std::string& code) {
    if (stage_ != Stage::Choosing && stage_ != Stage::Typing) return;
    std::string clean;
    for (char c : code)
        if (const char l = RoomCodeLetter(c)) clean += l;
    if (clean.size() != kRoomCodeLength) return;
    typed_ = clean;
    connect(clean);
}

void OnlineSession::connect(const std::string& code) {
    const bool creating = code.empty();
    const Loadout mine = settings_.loadout ? settings_.loadout() : Loadout{};
    const nk::Vec2 screen = world_ ? world_->GetInput().screenSize : nk::Vec2{1280, 720};
    hello_ = json{{"name", settings_.name}, {"loadout", LoadoutJson(mine)}, {"computer", settings_.autoplay},
                  {"w", static_cast<int>(screen.x)}, {"h", static_cast<int>(screen.y)}, {"version", GameVersion()}};
    // What the duels are made of comes from the room's creator: the seed, the screen, how many
    // duels the run plays (with the computer on both sides that changes the pace between duels).
    if (creating) {
        hello_["seed"] = std::to_string(settings_.seed.value_or(RandomSeed()));
        hello_["matches"] = settings_.matches;
        // The world chosen on the creator's pre-game.
        if (world_)
            if (const TwoPlayersMode* mode = FindDuel(*world_)) hello_["world"] = mode->currentWorld;
    }
    link_ = std::make_unique<OnlineLink>(settings_.relay, code, hello_, settings_.channel);
    deck_.reset();
    duel_ = 0;
    peerReady_ = -1;
    startPressed_ = false;
    printedCode_ = false;
    announced_ = false;
    roomSince_ = RealNow();
    stage_ = Stage::Connecting;
}

void OnlineSession::PressStart() {
    if (stage_ != Stage::Lobby || startPressed_ || !link_) return;
    startPressed_ = true;
    link_->Send(json{{"k", "ready"}, {"n", duel_}});
}

void OnlineSession::Rematch() {
    // After the results, or after a duel the other player left.
    const bool alone = stage_ == Stage::Playing && deck_ && deck_->GetStatus() != LockstepDeck::Status::Playing;
    if ((stage_ != Stage::Results && !alone) || !link_) return;
    stage_ = link_->GetPhase() == OnlineLink::Phase::Ended || link_->PeerGone() ? Stage::Ended : Stage::Lobby;
    if (stage_ == Stage::Ended && problem_.empty()) problem_ = "The other player left the room";
    startPressed_ = false;
    if (world_) world_->LoadSceneAsync(kTwoPlayersScene);
}

void OnlineSession::LeaveToMenu() {
    leaveRoom();
    stage_ = Stage::Idle;
    if (GameData* gd = GameData::instance; gd && gd->CanLoadScenes()) gd->LoadMenu();
    else if (world_ && world_->HasScene("menu")) world_->LoadSceneAsync("menu");
    else if (world_) world_->LoadSceneAsync(kTwoPlayersScene);
}

void OnlineSession::leaveRoom() {
    if (!link_) return;
    if (deck_) deck_->FlushAll(RealNow());
    link_->Leave();
}

void OnlineSession::end(const std::string& why) {
    problem_ = why;
    stage_ = Stage::Ended;
    if (!settings_.autoRoom.empty() && settings_.headless && engine_ && !quitting_) {
        // The command line asked for this room: without it there is nothing to run.
        quitting_ = true;
        std::fprintf(stderr, "nockout: online: %s\n", why.c_str());
        code_ = 1;
        engine_->Quit(1);
    }
}

// --- Frames ---

float OnlineSession::BeforeFrame(nk::World& world, float dt) {
    const double now = RealNow();
    if (stage_ == Stage::Playing && deck_) {
        const float length = deck_->BeforeFrame(world, now);
        if (length >= 0 || lastRun_ < 0) lastRun_ = now;
        showOverlay(world, now);
        return length;
    }
    if (link_) {
        link_->Pump(now);
        if (deck_) deck_->Drain(now);
    }
    lobby(world, now);
    if (stage_ == Stage::Playing && deck_) {
        const float length = deck_->BeforeFrame(world, now);
        showOverlay(world, now);
        return length;
    }
    if (stage_ == Stage::Results) showOverlay(world, now);
    // A headless lobby waits on the network, not on the processor.
    if (settings_.headless && link_ && (stage_ == Stage::Connecting || stage_ == Stage::Waiting || stage_ == Stage::Lobby))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return dt;
}

void OnlineSession::readLobbyMessages() {
    std::vector<json> keep;
    while (auto m = link_->Receive()) {
        if (!m->is_object()) continue;
        const std::string kind = TextField(*m, "k");
        const long n = NumberField(*m, "n", -1);
        const long d = NumberField(*m, "d", 0);
        if (kind == "ready" && n >= 0 && n <= duel_) peerReady_ = std::max(peerReady_, static_cast<int>(n));
        // The next duel's first frames, from a device that started it first.
        else if (kind == "in" && d >= duel_) keep.push_back(std::move(*m));
    }
    if (!keep.empty()) link_->PutBack(std::move(keep));
}

void OnlineSession::lobby(nk::World& world, double now) {
    // The pre-game is looked for only when something is to be done with it: a search of the whole
    // world every frame cost a headless duel more than its physics.
    auto findPregame = [&world] { return world.FindObjectOfType<TwoPlayersPregameUI>(); };
    // The command line's room, as soon as the pre-game shows: its ONLINE button is pressed, and
    // the lobby's screen presses the rest (see AutoRoom).
    TwoPlayersPregameUI* pregame = nullptr;
    if (!settings_.autoRoom.empty() && !autoDone_ && stage_ == Stage::Idle && (pregame = findPregame())) {
        autoDone_ = true;
        nk::Object* online = pregame->GetObject().Find("ONLINE");
        nk::Button* button = online ? online->Get<nk::Button>() : nullptr;
        if (!button || !button->Touchable()) return end("the two-player screen has no ONLINE button");
        button->Click();
    }
    if (link_ && ShowsLobby(stage_) && stage_ != Stage::Ended) {
        if (link_->GetPhase() == OnlineLink::Phase::Ended) {
            const std::string why = link_->Problem();
            end(why.empty() || why == "left" ? "The relay closed the room" : why);
        } else if (link_->PeerGone()) {
            end("The other player left the room");
        } else {
            if (!printedCode_ && !link_->Code().empty() && link_->Side() == 0) {
                printedCode_ = true;
                std::printf("room: %s\n", link_->Code().c_str());
                std::fflush(stdout);
            }
            if (stage_ == Stage::Connecting && link_->GetPhase() != OnlineLink::Phase::Connecting) stage_ = Stage::Waiting;
            if (stage_ == Stage::Waiting && link_->GetPhase() == OnlineLink::Phase::Paired) {
                side_ = link_->Side();
                const std::string theirs = TextField(link_->PeerHello(), "version", "?");
                if (theirs != GameVersion()) {
                    link_->Leave();
                    end("The other player's game is version " + theirs + ", this one " + GameVersion());
                } else {
                    stage_ = Stage::Lobby;
                }
            }
            if (!settings_.autoRoom.empty() && stage_ != Stage::Lobby && stage_ != Stage::Ended) {
                // A created room waits for its guest as long as the relay keeps it; a join is answered fast.
                const bool creating = settings_.autoRoom == "create";
                if (now - roomSince_ > (creating ? 600 : 30))
                    end(creating ? "nobody joined the room" : "the relay did not answer");
            }
        }
    }
    if (link_ && stage_ == Stage::Lobby) {
        readLobbyMessages();
        // Both pressed START for this duel: it starts on the next frame of each device, from the
        // duel's first frame, once any scene still loading here has come.
        if (startPressed_ && peerReady_ >= duel_ && !world.PendingLoad() && (link_->PingMs() > 0 || now - roomSince_ > 3))
            startDuel(world);
    } else if (link_ && stage_ == Stage::Results) {
        readLobbyMessages();
    }
    // The lobby's screen over the pre-game while a lobby is open.
    if (ShowsLobby(stage_) && !panel_ && (pregame || (pregame = findPregame()))) {
        panel_ = BuildOnlineLobby(world, &pregame->GetObject(), *this);
    } else if (!ShowsLobby(stage_) && panel_) {
        if (nk::Object* p = panel_.get()) p->Destroy();
        panel_ = {};
    }
}

void OnlineSession::startDuel(nk::World& world) {
    const json& creator = helloOf(0);
    const json& joiner = helloOf(1);
    const int width = static_cast<int>(std::clamp(NumberField(creator, "w", 1280), 320L, 8192L));
    const int height = static_cast<int>(std::clamp(NumberField(creator, "h", 720), 240L, 8192L));
    uint64_t seed = 1;
    try {
        seed = std::stoull(TextField(creator, "seed", "1"));
    } catch (...) {
        seed = 1;
    }
    const bool leftComputer = FlagField(creator, "computer", false);
    const bool rightComputer = FlagField(joiner, "computer", false);
    MatchLaunch l;
    l.seed = MatchSeed(seed, duel_);
    l.left = LoadoutOf(0);
    l.right = LoadoutOf(1);
    l.autoplay = leftComputer && rightComputer;
    l.versusComputer = rightComputer && !leftComputer;
    l.matches = l.autoplay ? static_cast<int>(std::clamp(NumberField(creator, "matches", 0), 0L, 100000L)) : 0;
    l.headless = settings_.headless;
    l.screen = "ingame";
    l.world = static_cast<int>(std::clamp(NumberField(creator, "world", 0), 0L, 99L));
    l.onRematch = [this] { Rematch(); };
    l.onLeave = [this] { LeaveToMenu(); };
    duelLaunch_ = l;
    ReplayFile setup = RecordingSetup(l, width, height);
    setup.startsInPlay = true;
    // The input delay: a person's drag must reach the other device before its frame runs. A
    // headless pair plays far faster than real time and takes a long lead instead.
    const double frameMs = 1000.0 / kFrameUnitsPerSecond;
    const int delay = settings_.headless ? 120 : std::clamp(static_cast<int>(link_->PingMs() / frameMs) + 2, 3, 20);
    if (!announced_) {
        announced_ = true;
        std::printf("online: room %s, side %s, ping %.0f ms, input delay %d frames, against %s\n", link_->Code().c_str(),
                    side_ == 0 ? "left" : "right", link_->PingMs(), delay, NameOf(1 - side_).c_str());
        std::fflush(stdout);
    }
    // Whatever this device did before, the duel starts as on the other one: its own scene on a
    // clock from 0, with no finger or key held over from the lobby.
    panel_ = {};
    world.GetInput().screenSize = {static_cast<float>(width), static_cast<float>(height)};
    world.LoadSceneAfresh(kDuelScene);
    deck_ = std::make_unique<LockstepDeck>(*link_, setup, side_, delay, duel_);
    ++duel_;
    startPressed_ = false;
    duelOver_ = false;
    statusHandled_ = false;
    overlayDuel_ = nullptr;
    framesAlone_ = 0;
    lastRun_ = -1;
    stage_ = Stage::Playing;
}

void OnlineSession::showOverlay(nk::World& world, double now) {
    TwoPlayersMode* duel = FindDuel(world);
    if (!duel || !deck_ || !link_) return;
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
            if (stage_ == Stage::Playing && outage > 0.3) {
                const int left = std::max(0, static_cast<int>(std::ceil(OnlineLink::kGraceSeconds - outage)));
                notice = (link_->Reconnecting() ? "Reconnecting... " : "Waiting for the other player... ") +
                         std::to_string(left);
            } else if (stage_ == Stage::Playing && lastRun_ >= 0 && now - lastRun_ > 0.5) {
                // Still connected, but its frames do not come (a device that has stalled).
                notice = "Waiting for the other player...";
            }
    }
    if (nk::Label* n = notice_.get()) {
        n->text = notice;
        const bool results = duel->GameState() == Gameplay_State::PostGame;
        n->GetObject().SetLocalPosition({0, results ? 215.0f : 120.0f});
        n->fontSize = results ? 48.0f : 64.0f;
    }
}

void OnlineSession::AfterFrame(nk::World& world) {
    if (stage_ == Stage::Playing && deck_) duelFrame(world);
}

void OnlineSession::duelFrame(nk::World& world) {
    deck_->AfterFrame(world);
    TwoPlayersMode* duel = FindDuel(world);
    const ReplayFile& file = deck_->Recording();
    if (!settings_.record.empty() && !recordWritten_ && file.result.finished) {
        recordWritten_ = true;
        std::string error;
        if (!nk::write_bytes_file(settings_.record, EncodeReplay(file), error)) {
            std::fprintf(stderr, "nockout: %s\n", error.c_str());
            code_ = 1;
        } else {
            std::printf("record: %s, %zu frames, %zu seconds\n", settings_.record.c_str(), file.frameUnits.size(),
                        file.hashes.size());
        }
    }
    // The final hash of every duel, beside the summary line the duel prints.
    if (duel && !duelOver_ && duel->GameState() == Gameplay_State::PostGame) {
        duelOver_ = true;
        ++reported_;
        std::printf("match %d hash: %08x\n", reported_, MatchStateHash(world, *duel));
        std::fflush(stdout);
        // What the other device still needs of this duel goes now; the results are this device's own.
        deck_->FlushAll(RealNow());
        if (deck_->GetStatus() == LockstepDeck::Status::Playing) {
            stage_ = Stage::Results;
            return;
        }
    }
    // Left alone, a headless run ends once its forfeited duel has printed its result.
    if (statusHandled_ && settings_.headless && deck_->GetStatus() == LockstepDeck::Status::PeerLeft && duel &&
        duel->GameState() == Gameplay_State::PostGame && ++framesAlone_ > 2) {
        if (engine_) engine_->Quit(0);
        return;
    }
    if (statusHandled_ || deck_->GetStatus() == LockstepDeck::Status::Playing) return;
    statusHandled_ = true;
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
            if (settings_.headless && engine_) engine_->Quit(5);
            return;
        }
        case LockstepDeck::Status::PeerLeft:
            std::printf("online: the other player left; the match is yours\n");
            std::fflush(stdout);
            if (duel && duel->GameState() != Gameplay_State::PostGame) duel->Forfeit(side_);
            return;
        case LockstepDeck::Status::ConnectionLost:
            std::fprintf(stderr, "online: %s\n", link_->Problem().c_str());
            code_ = 6;
            if (settings_.headless && engine_) engine_->Quit(6);
            return;
        default: return;
    }
}

int OnlineSession::Finish(int engineCode) {
    leaveRoom();
    if (code_ != 0) return code_;
    return engineCode;
}

}  // namespace nockout
