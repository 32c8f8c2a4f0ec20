// The online lobby as a player meets it: ONLINE on the two-player pre-game, the code typed on the
// key pad and the keyboard, the room, both players with their loadouts, START pressed by both,
// the duel opened afresh, and a rematch in the same room. The relay is played by the test over a
// message channel of its own; the other device by the test's answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "match/match_fixture.h"
#include "match/two_players_ui.h"
#include "online/online_session.h"
#include "platform/net/web_socket.h"
#include "platform/ui/ui_canvas.h"
#include "replay/match_tape.h"
#include "replay/replay_file.h"

using namespace nockout;
using namespace nockout::testing;
using nlohmann::json;

namespace {

// The relay's end of the game's connection: what the game sent, and what the test answers.
struct FakeRelay {
    std::vector<json> sent;
    std::deque<std::string> answers;
    bool open = true;
    void Say(const json& m) { answers.push_back(m.dump()); }
    // What the other player says, through the relay.
    void FromPeer(const json& data) { Say(json{{"op", "from"}, {"data", data}}); }
    // The game's messages to the other player of one kind, in order.
    std::vector<json> ToPeer(const std::string& kind) const {
        std::vector<json> out;
        for (const json& m : sent)
            if (m.value("op", "") == "send" && m["data"].value("k", "") == kind) out.push_back(m["data"]);
        return out;
    }
};

class FakeChannel : public nk::MessageChannel {
public:
    explicit FakeChannel(FakeRelay& r) : relay_(r) {}
    void Send(std::string text) override { relay_.sent.push_back(json::parse(text)); }
    std::optional<std::string> Receive() override {
        if (relay_.answers.empty()) return std::nullopt;
        std::string m = std::move(relay_.answers.front());
        relay_.answers.pop_front();
        return m;
    }
    State GetState() const override { return relay_.open ? State::Open : State::Closed; }
    std::string CloseReason() const override { return {}; }
    int CloseCode() const override { return 0; }
    void Close() override {}

private:
    FakeRelay& relay_;
};

class LobbyTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        Make("ws://relay.test");
    }
    void Make(const std::string& relay) {
        OnlineSettings s;
        s.relay = relay;
        s.name = "Ada";
        s.headless = true;
        s.loadout = [] { return Loadout{8, 3, 9, 3, 10, 3}; };
        s.channel = [this](const std::string&) { return std::make_unique<FakeChannel>(relay_); };
        session_ = std::make_unique<OnlineSession>(std::move(s));
        session_->Attach(W());
        W().RegisterScene(kTwoPlayersScene, [](nk::World& w) { BuildTwoPlayersScene(w, MatchLaunch{}); });
        W().LoadScene(kTwoPlayersScene);
        Frames(3);
    }
    void TearDown() override {
        world_.reset();
        session_.reset();
        MatchTest::TearDown();
    }
    // Frames as the engine runs them: the session first, then the world unless it is held.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            const float length = session_->BeforeFrame(W(), kFrame);
            if (length >= 0) W().Step(length);
            session_->AfterFrame(W());
            answerFrames();
        }
    }
    // The other device: every frame of ours is answered with one of its own, without events.
    void answerFrames() {
        if (!answering_) return;
        for (; answered_ < relay_.sent.size(); ++answered_) {
            const json& m = relay_.sent[answered_];
            if (m.value("op", "") != "send" || m["data"].value("k", "") != "in") continue;
            const json& d = m["data"];
            const uint32_t from = d["f"], count = static_cast<uint32_t>(d["fs"].size());
            relay_.FromPeer(json{{"k", "in"}, {"d", d["d"]}, {"a", from + count}, {"f", from},
                                 {"fs", json(std::vector<json>(count, json::array()))}});
        }
    }
    // A tap on the screen where the button of this name stands: pressed, then let go a frame later.
    void Tap(const std::string& name) {
        nk::Button* b = nullptr;
        for (nk::Button* x : W().FindObjectsOfType<nk::Button>())
            if (x->GetObject().name == name && !x->GetObject().PendingDestroy()) b = x;
        ASSERT_NE(b, nullptr) << name;
        nk::UiCanvas* canvas = b->GetObject().GetInParent<nk::UiCanvas>();
        ASSERT_NE(canvas, nullptr);
        const nk::Vec2 at = canvas->UiToScreen(b->GetObject().Position());
        W().GetInput().Press(0, at);
        Frames(1);
        W().GetInput().Release(0, at);
        Frames(2);
    }
    void Type(nk::Key k) {
        W().GetInput().KeyPress(k);
        Frames(2);
    }
    // Whether a label of the lobby shows exactly this text.
    bool Shows(const std::string& text) {
        for (nk::Label* l : W().FindObjectsOfType<nk::Label>())
            if (l->text == text && !l->GetObject().PendingDestroy()) return true;
        return false;
    }
    json PeerHello() {
        return json{{"name", "Robin"}, {"loadout", {{"outfit", 11}, {"outfitLevel", 4}, {"bow", 10}, {"bowLevel", 6},
                                                    {"jewel", 9}, {"jewelLevel", 2}}},
                    {"computer", false}, {"w", 1920}, {"h", 1080}, {"version", GameVersion()}, {"seed", "77"},
                    {"matches", 0}, {"world", 2}};
    }
    // Into the lobby of room K7WQ2M as its guest (the right side).
    void JoinAsGuest() {
        Tap("ONLINE");
        Tap("JOIN");
        for (const char* key : {"K", "7", "W", "Q", "2", "M"}) Tap(key);
        Tap("JOIN");
        relay_.Say(json{{"op", "room"}, {"code", "K7WQ2M"}, {"side", 1}, {"token", "t"}});
        relay_.Say(json{{"op", "peer"}, {"hello", PeerHello()}});
        relay_.Say(json{{"op", "pong"}, {"t", 0}});
        Frames(3);
    }

    FakeRelay relay_;
    std::unique_ptr<OnlineSession> session_;
    size_t answered_ = 0;
    bool answering_ = true;  // the other device's frames come
};

using Stage = OnlineSession::Stage;

TEST(RoomCode, LettersReadAloudOnly) {
    struct Case {
        char typed, letter;
    };
    for (const Case c : {Case{'a', 'A'}, {'k', 'K'}, {'Z', 'Z'}, {'2', '2'}, {'9', '9'}, {'0', 0}, {'O', 0}, {'o', 0},
                         {'1', 0}, {'I', 0}, {'i', 0}, {' ', 0}, {'-', 0}})
        EXPECT_EQ(RoomCodeLetter(c.typed), c.letter) << c.typed;
    const std::string letters = kRoomCodeLetters;
    EXPECT_EQ(letters.size(), 32u);
    for (char c : letters) EXPECT_EQ(letters.find(c), letters.rfind(c)) << c;
}

TEST_F(LobbyTest, TheCodeIsTypedOnTheKeyPadAndTheKeyboard) {
    Tap("ONLINE");
    EXPECT_EQ(session_->GetStage(), Stage::Choosing);
    Tap("JOIN");
    ASSERT_EQ(session_->GetStage(), Stage::Typing);
    Tap("K");
    Tap("7");
    Tap("H");
    Tap("DEL");
    EXPECT_EQ(session_->Typed(), "K7");
    EXPECT_TRUE(Shows("K 7 _ _ _ _"));
    // A letter no code holds is not taken; lower case is read as upper case.
    for (nk::Key k : {nk::Key::O, nk::Key::W, nk::Key::Q, nk::Key::Num1, nk::Key::Num2}) Type(k);
    EXPECT_EQ(session_->Typed(), "K7WQ2");
    // JOIN acts only on a whole code: nothing goes to the relay before.
    Tap("JOIN");
    EXPECT_EQ(session_->GetStage(), Stage::Typing);
    EXPECT_TRUE(relay_.sent.empty());
    Type(nk::Key::M);
    Type(nk::Key::Backspace);
    Type(nk::Key::M);
    Type(nk::Key::P);  // a seventh letter has no room
    EXPECT_EQ(session_->Typed(), "K7WQ2M");
    Tap("JOIN");
    ASSERT_FALSE(relay_.sent.empty());
    EXPECT_EQ(relay_.sent[0].value("op", ""), "join");
    EXPECT_EQ(relay_.sent[0].value("code", ""), "K7WQ2M");
    EXPECT_EQ(relay_.sent[0]["hello"].value("name", ""), "Ada");
}

TEST_F(LobbyTest, BothPressStartThenTheDuelStartsAfreshAndARematchStaysInTheRoom) {
    // This world has run a while before: the duel must not notice.
    W().Time().time += 5000;
    JoinAsGuest();
    ASSERT_EQ(session_->GetStage(), Stage::Lobby);
    EXPECT_TRUE(Shows("Robin"));
    EXPECT_TRUE(Shows("Ada (you)"));
    EXPECT_TRUE(Shows("Room K7WQ2M"));
    const GameData& data = Tables();
    EXPECT_TRUE(Shows("Bow: " + data.GetBowTemplate(10)->equipment.EquipmentName + " +6"));

    // The other player pressed START first; this side has not yet.
    relay_.FromPeer(json{{"k", "ready"}, {"n", 0}});
    Frames(3);
    EXPECT_TRUE(Shows("READY"));
    EXPECT_EQ(session_->GetStage(), Stage::Lobby);
    Tap("START");
    ASSERT_EQ(relay_.ToPeer("ready").size(), 1u);
    EXPECT_EQ(relay_.ToPeer("ready")[0].value("n", -1), 0);
    Frames(2);
    ASSERT_EQ(session_->GetStage(), Stage::Playing);
    EXPECT_EQ(W().CurrentScene(), OnlineSession::kDuelScene);
    TwoPlayersMode* duel = FindDuel(W());
    ASSERT_NE(duel, nullptr);
    EXPECT_LT(W().Time().time, 1.0);  // the duel's own clock
    EXPECT_EQ(duel->GameState(), Gameplay_State::Ingame);
    EXPECT_EQ(duel->leftBow, 10);  // the room's creator on the left, with what it brought
    EXPECT_EQ(duel->rightBow, 9);
    EXPECT_EQ(duel->matchSeed, MatchSeed(77, 0));
    EXPECT_EQ(duel->currentWorld, 2);  // the world the creator chose

    // The whole duel, the other device answering every frame.
    for (int i = 0; i < 200 && session_->GetStage() == Stage::Playing; ++i) Frames(60);
    ASSERT_EQ(session_->GetStage(), Stage::Results);
    ASSERT_NE(FindDuel(W()), nullptr);
    EXPECT_EQ(FindDuel(W())->GameState(), Gameplay_State::PostGame);

    Tap("REMATCH");
    Frames(5);
    ASSERT_EQ(session_->GetStage(), Stage::Lobby);
    EXPECT_EQ(W().CurrentScene(), kTwoPlayersScene);
    EXPECT_TRUE(Shows("Room K7WQ2M"));
    EXPECT_FALSE(Shows("READY"));
    Tap("START");
    ASSERT_EQ(relay_.ToPeer("ready").size(), 2u);
    EXPECT_EQ(relay_.ToPeer("ready")[1].value("n", -1), 1);
    relay_.FromPeer(json{{"k", "ready"}, {"n", 1}});
    Frames(3);
    ASSERT_EQ(session_->GetStage(), Stage::Playing);
    ASSERT_NE(FindDuel(W()), nullptr);
    EXPECT_EQ(FindDuel(W())->matchSeed, MatchSeed(77, 1));
    // One room all along: a single join.
    int joins = 0;
    for (const json& m : relay_.sent) joins += m.value("op", "") == "join";
    EXPECT_EQ(joins, 1);
}

TEST_F(LobbyTest, AStalledDeviceIsWaitedForAndOneThatLeavesLeavesTheWinToTheOneWhoStayed) {
    JoinAsGuest();
    // The other player's READY arrives while this one's finger is on START: the press still counts.
    relay_.FromPeer(json{{"k", "ready"}, {"n", 0}});
    Tap("START");
    Frames(2);
    ASSERT_EQ(session_->GetStage(), Stage::Playing);
    Frames(300);
    // The other device stops sending, still connected: the duel waits, and says so.
    answering_ = false;
    Frames(200);
    const long ran = session_->Deck()->FramesRun();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Frames(3);
    EXPECT_EQ(session_->Deck()->FramesRun(), ran);
    EXPECT_TRUE(Shows("Waiting for the other player..."));
    // Then it leaves: its last frames are run, and the duel is this side's.
    relay_.Say(json{{"op", "gone"}});
    Frames(5);
    TwoPlayersMode* duel = FindDuel(W());
    ASSERT_NE(duel, nullptr);
    EXPECT_EQ(duel->GameState(), Gameplay_State::PostGame);
    EXPECT_EQ(duel->winSide, 2);  // the guest plays the right side
    Frames(2);
    EXPECT_TRUE(Shows("The other player left: the match is yours"));
}

TEST_F(LobbyTest, WhatTheOtherPlayerSendsCannotStopTheGame) {
    // A hello of the right version whose other fields are all of the wrong kind: the defaults.
    Tap("ONLINE");
    Tap("JOIN");
    for (const char* key : {"K", "7", "W", "Q", "2", "M"}) Tap(key);
    Tap("JOIN");
    relay_.Say(json{{"op", "room"}, {"code", "K7WQ2M"}, {"side", 1}, {"token", "t"}});
    relay_.Say(json{{"op", "peer"},
                    {"hello", {{"name", 7}, {"loadout", "all"}, {"computer", "yes"}, {"w", "wide"}, {"h", -5},
                               {"version", GameVersion()}, {"seed", 12}, {"matches", "many"}, {"world", "x"}}}});
    relay_.Say(json{{"op", "pong"}, {"t", 0}});
    Frames(3);
    ASSERT_EQ(session_->GetStage(), Stage::Lobby);
    EXPECT_TRUE(Shows("PLAYER 1"));  // no name: the side's
    // Messages of every wrong shape, in the lobby and in the duel.
    const std::vector<json> junk = {json(5), json("in"), json::array({1, 2}), json{{"k", 7}}, json{{"k", "ready"}, {"n", "zero"}},
                                    json{{"k", "ready"}, {"n", 99}}, json{{"k", "in"}, {"d", "x"}, {"f", -1}, {"fs", 3}},
                                    json{{"k", "in"}, {"d", 0}, {"f", 0}, {"fs", {{{"x"}}, 5, {{9, 1, 2, 3, 4}}}}},
                                    json{{"k", "in"}, {"d", 0}, {"h", {{"a", "b"}, 4}}}};
    for (const json& j : junk) relay_.FromPeer(j);
    Frames(3);
    EXPECT_FALSE(session_->PeerStartPressed());  // a START for a duel not yet played is not one
    relay_.FromPeer(json{{"k", "ready"}, {"n", 0}});
    Tap("START");
    Frames(3);
    ASSERT_EQ(session_->GetStage(), Stage::Playing);
    for (const json& j : junk) relay_.FromPeer(j);
    Frames(400);
    EXPECT_EQ(session_->GetStage(), Stage::Playing);
    EXPECT_GT(session_->Deck()->FramesRun(), 60);
}

// Turning the window in the middle of a stage moves the lobby's parts and keeps what they hold:
// the letters typed, the key under a finger (its press lands when let go on it), the other
// player's READY; turned back, every part stands where it stood.
TEST_F(LobbyTest, TurningTheWindowMidStageKeepsTheStageAndWhatWasTyped) {
    auto button = [this](const std::string& name) -> nk::Object* {
        for (nk::Button* x : W().FindObjectsOfType<nk::Button>())
            if (x->GetObject().name == name && !x->GetObject().PendingDestroy()) return &x->GetObject();
        return nullptr;
    };
    auto onScreen = [](const nk::Object& o) { return o.GetInParent<nk::UiCanvas>()->UiToScreen(o.Position()); };
    Tap("ONLINE");
    Tap("JOIN");
    Tap("K");
    Tap("7");
    nk::Object* w = button("W");
    ASSERT_NE(w, nullptr);
    const nk::Handle<nk::Object> kept(w);
    const nk::Vec2 wide = w->LocalPosition();
    W().GetInput().Press(0, onScreen(*w));
    Frames(1);
    W().GetInput().screenSize = {800, 1000};
    Frames(2);
    ASSERT_TRUE(kept) << "the key under the finger is the same key";
    EXPECT_EQ(session_->GetStage(), Stage::Typing);
    EXPECT_TRUE(Shows("K 7 _ _ _ _"));
    EXPECT_GT(std::fabs(w->LocalPosition().x - wide.x) + std::fabs(w->LocalPosition().y - wide.y), 50)
        << "upright the keys stand six a row";
    W().GetInput().Release(0, onScreen(*w));
    Frames(2);
    EXPECT_EQ(session_->Typed(), "K7W");
    EXPECT_TRUE(Shows("K 7 W _ _ _"));
    W().GetInput().screenSize = {1920, 1080};
    Frames(2);
    ASSERT_TRUE(kept);
    EXPECT_FLOAT_EQ(w->LocalPosition().x, wide.x);
    EXPECT_FLOAT_EQ(w->LocalPosition().y, wide.y);
    for (const char* key : {"Q", "2", "M"}) Tap(key);
    EXPECT_EQ(session_->Typed(), "K7WQ2M");

    // In the room: the other player is READY; turned upright, still so, and START still starts.
    Tap("JOIN");
    relay_.Say(json{{"op", "room"}, {"code", "K7WQ2M"}, {"side", 1}, {"token", "t"}});
    relay_.Say(json{{"op", "peer"}, {"hello", PeerHello()}});
    relay_.Say(json{{"op", "pong"}, {"t", 0}});
    relay_.FromPeer(json{{"k", "ready"}, {"n", 0}});
    Frames(3);
    ASSERT_EQ(session_->GetStage(), Stage::Lobby);
    nk::Object* start = button("START");
    ASSERT_NE(start, nullptr);
    const nk::Handle<nk::Object> startKept(start);
    W().GetInput().screenSize = {800, 1000};
    Frames(2);
    ASSERT_TRUE(startKept);
    EXPECT_EQ(session_->GetStage(), Stage::Lobby);
    EXPECT_TRUE(Shows("READY"));
    EXPECT_TRUE(Shows("Room K7WQ2M"));
    Tap("START");
    Frames(2);
    EXPECT_EQ(session_->GetStage(), Stage::Playing);
}

TEST_F(LobbyTest, TheLobbySaysWhatHappened) {
    JoinAsGuest();
    ASSERT_EQ(session_->GetStage(), Stage::Lobby);
    relay_.Say(json{{"op", "gone"}});
    Frames(3);
    EXPECT_EQ(session_->GetStage(), Stage::Ended);
    EXPECT_TRUE(Shows("The other player left the room"));
    Tap("OK");
    EXPECT_EQ(session_->GetStage(), Stage::Idle);
    EXPECT_EQ(W().FindByName("OnlineLobby"), nullptr);
}

TEST_F(LobbyTest, WithoutAServerOnlineSaysSo) {
    world_ = std::make_unique<nk::World>();
    W().GetInput().screenSize = {1920, 1080};
    Make("");
    Tap("ONLINE");
    EXPECT_EQ(session_->GetStage(), Stage::NoServer);
    EXPECT_TRUE(Shows("No online server is set"));
    EXPECT_TRUE(relay_.sent.empty());
    Tap("OK");
    EXPECT_EQ(session_->GetStage(), Stage::Idle);
}

}  // namespace
