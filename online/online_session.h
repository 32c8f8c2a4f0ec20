#pragma once
// The online duel from the game's side. ONLINE on the two-player pre-game opens the lobby: CREATE
// ROOM (the room's six-character code is shown, to be read aloud) or JOIN (the code typed on a key
// pad or the keyboard). Paired, both players see each other's name and the loadout each brings,
// and each presses START. The duel then starts afresh on both devices, whatever each played
// before: a new duel scene, the world's clock from 0, no pointer held, the duel's own seed; it
// runs in lockstep (LockstepDeck) until its results, which offer a rematch in the same room.
//
// In: the player's presses on the lobby (through the lobby screen), the relay's messages (read
// once a frame, never waited for), the engine's frames.
// State: the room (OnlineLink), where the lobby stands, who pressed START for which duel, the
// duel in play (its deck), the duels played in the room.
// Out: the lobby's screens, the duel's frames, "room: CODE" once a created room exists, the
// "online: room ..." line once a room's first duel starts, and "match N hash: XXXXXXXX" after
// every duel; with the command line's --online the room is created or joined by itself.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "match/loadout.h"
#include "match/scenes.h"
#include "online/lockstep_deck.h"
#include "online/online_link.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/ui/widget.h"

namespace nk {
class Engine;
class World;
}  // namespace nk

namespace nockout {

// The letters of a room's code: no 0 or O, no 1 or I, so a code can be read aloud.
inline constexpr char kRoomCodeLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr size_t kRoomCodeLength = 6;
// The code letter a typed character stands for (lower case reads as upper case), or 0.
[[nodiscard]] char RoomCodeLetter(char typed) noexcept;

struct OnlineSettings {
    std::string relay;                    // empty: no server is set
    std::string name = "Player";          // what the other player sees
    std::function<Loadout()> loadout;     // what this player brings (read when the room is made)
    bool headless = false;
    bool autoplay = false;                // the computer plays our side and presses START itself
    int matches = 0;                      // a creator's: duels the room plays, then the run ends
    std::optional<uint64_t> seed;         // a creator's: the room's first seed (else a random one)
    std::string record;                   // the room's first duel is recorded into this file
    // The command line's --online: "create" or a code, done as soon as the pre-game shows; a
    // room that cannot be had then ends the run.
    std::string autoRoom;
    // How the connection to the relay is made (tests give their own); empty: a WebSocket.
    OnlineLink::ChannelMaker channel;
};

class OnlineSession {
public:
    enum class Stage {
        Idle,        // no lobby open
        Choosing,    // CREATE ROOM or JOIN
        NoServer,    // ONLINE without a relay
        Typing,      // the code being typed
        Connecting,  // to the relay, the room asked for
        Waiting,     // our room made, the other seat empty
        Lobby,       // both in the room: names, loadouts, START
        Playing,     // the duel runs in lockstep
        Results,     // the duel's results, on this device alone
        Ended        // the room is gone: Problem() says why
    };
    static constexpr const char* kDuelScene = "gameplay-2players-online";

    explicit OnlineSession(OnlineSettings settings);
    ~OnlineSession();
    OnlineSession(const OnlineSession&) = delete;
    OnlineSession& operator=(const OnlineSession&) = delete;

    // Into the world: the duel's scene, ONLINE on the pre-game.
    void Attach(nk::World& world);
    // Into the engine's frames, keeping the hooks set before for the frames that are not the
    // online duel's; the engine also ends a command line's run that cannot have its room.
    void Hook(nk::Engine& engine);
    // The engine's hooks (tests call them around the world's frame): the length of the frame to
    // run (negative: hold the world), and after the frame.
    float BeforeFrame(nk::World& world, float dt);
    void AfterFrame(nk::World& world);

    // What the lobby's buttons do.
    void Open();
    void Close();  // back to the local pre-game, leaving any room
    void CreateRoom();
    void StartTyping();
    void TypeLetter(char typed);
    void EraseLetter();
    void Join(const std::string& code);
    void PressStart();
    void Rematch();
    void LeaveToMenu();
    // Opens the lobby on one of its screens for a look at it, with a sample room and player where
    // it needs them ("online", "online-no-server", "online-join", "online-room", "online-lobby");
    // false for another name.
    bool Preview(const std::string& screen);
    // Gives the room up with this reason (a command line's room that cannot be had ends the run).
    void Abandon(const std::string& why) {
        leaveRoom();
        end(why);
    }

    // The command line's room ("create" or the code in capitals, '?' for what no code holds),
    // which the lobby's screen presses its way to, START too when the computer plays.
    [[nodiscard]] std::string AutoRoom() const;
    [[nodiscard]] bool AutoStarts() const noexcept { return settings_.autoplay; }
    [[nodiscard]] Stage GetStage() const noexcept { return stage_; }
    [[nodiscard]] std::string Code() const { return link_ ? link_->Code() : previewCode_; }
    [[nodiscard]] const std::string& Typed() const noexcept { return typed_; }
    [[nodiscard]] bool StartPressed() const noexcept { return startPressed_; }
    [[nodiscard]] bool PeerStartPressed() const noexcept { return peerReady_ >= duel_; }
    [[nodiscard]] int Side() const noexcept { return side_; }
    // Once paired: the name and loadout of a side (0 left, the room's creator).
    [[nodiscard]] std::string NameOf(int side) const;
    [[nodiscard]] Loadout LoadoutOf(int side) const;
    [[nodiscard]] const std::string& Problem() const noexcept { return problem_; }
    [[nodiscard]] int DuelsPlayed() const noexcept { return duel_; }
    [[nodiscard]] const LockstepDeck* Deck() const noexcept { return deck_.get(); }

    // After the run: leaves the room; the exit code (non-zero after out of step or a lost link).
    int Finish(int engineCode);

private:
    void lobby(nk::World& world, double now);
    void readLobbyMessages();
    void startDuel(nk::World& world);
    void duelFrame(nk::World& world);
    void showOverlay(nk::World& world, double now);
    void end(const std::string& why);
    void leaveRoom();
    void connect(const std::string& code);
    [[nodiscard]] const nlohmann::json& helloOf(int side) const;

    OnlineSettings settings_;
    nk::Engine* engine_ = nullptr;
    nk::World* world_ = nullptr;
    Stage stage_ = Stage::Idle;
    std::unique_ptr<OnlineLink> link_;
    std::unique_ptr<LockstepDeck> deck_;
    nlohmann::json hello_, previewPeer_;
    std::string previewCode_;
    MatchLaunch duelLaunch_;
    std::string typed_, problem_;
    int side_ = 0;
    int duel_ = 0;            // duels started in this room
    int peerReady_ = -1;      // the last duel the other player pressed START for
    bool startPressed_ = false;
    bool announced_ = false;  // the "online: room" line of the room
    bool autoDone_ = false;
    bool printedCode_ = false;
    bool recordWritten_ = false;
    bool duelOver_ = false;
    bool statusHandled_ = false;
    bool quitting_ = false;
    double roomSince_ = 0;
    double lastRun_ = -1;  // real time of the duel's last frame run
    int reported_ = 0;
    int framesAlone_ = 0;
    int code_ = 0;
    nk::Handle<nk::Object> panel_;
    nk::Handle<nk::Label> ping_, notice_;
    const void* overlayDuel_ = nullptr;
};

// The lobby's screen over the two-player pre-game (built by the session when a lobby is open).
nk::Object* BuildOnlineLobby(nk::World& world, nk::Object* parent, OnlineSession& session);

}  // namespace nockout
