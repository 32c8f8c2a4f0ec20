// The relay's rules against a transport that only writes down what it was asked to do.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "relay/relay_core.h"

using nlohmann::json;
using namespace relay;

namespace {

struct FakeTransport : Transport {
    std::map<ConnId, std::vector<json>> sent;
    std::map<ConnId, std::pair<int, std::string>> closed;
    std::map<ConnId, size_t> queued;
    // Parsing at once means that text which is not JSON throws here and fails the test that caused
    // it.
    void Send(ConnId id, const std::string& text) override { sent[id].push_back(json::parse(text)); }
    // emplace keeps the first close of an id and ignores later ones, so a test sees the reason
    // that came first. An id that was closed once cannot show a second, different close.
    void Close(ConnId id, int code, const std::string& reason) override { closed.emplace(id, std::make_pair(code, reason)); }
    // The backlog is zero until a test writes one into `queued`, which is how it plays a client
    // that has stopped reading.
    size_t Queued(ConnId id) const override {
        auto it = queued.find(id);
        return it == queued.end() ? 0 : it->second;
    }
    // The messages of `op` sent to `id`, oldest first.
    std::vector<json> Of(ConnId id, const std::string& op) {
        std::vector<json> found;
        // Indexing adds an empty list for an id that was sent nothing, so the answer is then empty
        // rather than an error, and the method cannot be const. The lookup below needs each
        // message to carry an "op".
        for (const json& m : sent[id])
            if (m["op"] == op) found.push_back(m);
        return found;
    }
};

// One relay's view of a room list held in common. Directories built on the same map stand for
// relays on one store; the map is held by reference, so it has to outlive them.
struct MapDirectory : RoomDirectory {
    std::map<std::string, std::string>& shared;
    std::string self;
    MapDirectory(std::map<std::string, std::string>& s, std::string me) : shared(s), self(std::move(me)) {}
    // emplace inserts nothing when the code is there already, so the first claim wins and a second
    // one is refused, even from the same holder.
    bool Claim(const std::string& code) override { return shared.emplace(code, self).second; }
    std::optional<std::string> Holder(const std::string& code) override {
        auto it = shared.find(code);
        return it == shared.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void Release(const std::string& code) override {
        // Only the holder can give a code up; a release by another relay leaves the entry as it
        // is.
        if (auto it = shared.find(code); it != shared.end() && it->second == self) shared.erase(it);
    }
};

// Time is the plain number `now`, passed into each call, so grace periods and limits pass only
// when a test moves it. `core` is declared after the transport, directory and counter it works
// with, so it is destroyed before them.
struct RelayFixture : ::testing::Test {
    FakeTransport transport;
    LocalDirectory local;
    uint64_t counter = 12345;
    RelayConfig config;
    std::unique_ptr<RelayCore> core;
    double now = 100;

    // Builds a new core with no rooms. A test that changes `config` calls this again, because
    // SetUp has already built one from the defaults.
    void Make(RoomDirectory* directory = nullptr) {
        // The numbers come from a fixed start and a fixed rule, so codes and tokens are the same
        // on each run.
        core = std::make_unique<RelayCore>(config, transport, directory ? *directory : local, [this] {
            counter = counter * 6364136223846793005ULL + 1;
            return counter;
        });
    }
    void SetUp() override { Make(); }
    void Say(ConnId id, const json& m) { core->Received(id, m.dump(), false, now); }
    // A room with its creator on connection 1 and a joiner on 2; returns the code.
    std::string Pair(ConnId a = 1, ConnId b = 2, const std::string& address = "10.0.0.1") {
        core->Opened(a, address, now);
        core->Opened(b, address, now);
        Say(a, {{"op", "create"}, {"hello", {{"name", "Ann"}}}});
        const std::string code = transport.Of(a, "room").back()["code"];
        Say(b, {{"op", "join"}, {"code", code}, {"hello", {{"name", "Bo"}}}});
        return code;
    }
};

}  // namespace

TEST(RelayCode, ReadsWhatPeopleType) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ABCDEF", "ABCDEF"}, {" abc def ", "ABCDEF"}, {"ABCDE", ""}, {"ABCDEFG", ""},
        {"ABCDE0", ""},  // no zero: it reads as O
        {"ABCDEO", ""},  // and no O
        {"ABCD1E", ""},  {"ABCDIE", ""}, {"ABC-EF", ""}, {"", ""}};
    for (const auto& [typed, want] : cases) EXPECT_EQ(NormalCode(typed), want) << typed;
}

TEST_F(RelayFixture, CreateAndJoinIntroduceBothSides) {
    const std::string code = Pair();
    EXPECT_EQ(code.size(), kCodeLength);
    for (char c : code) EXPECT_NE(kCodeAlphabet.find(c), std::string_view::npos);
    // The creator sits on side 0 and the joiner on side 1; the stamps on forwarded messages use
    // the same numbers.
    EXPECT_EQ(transport.Of(1, "room").back()["side"], 0);
    EXPECT_EQ(transport.Of(2, "room").back()["side"], 1);
    ASSERT_EQ(transport.Of(1, "peer").size(), 1u);
    EXPECT_EQ(transport.Of(1, "peer")[0]["hello"]["name"], "Bo");
    EXPECT_EQ(transport.Of(2, "peer")[0]["hello"]["name"], "Ann");
    // The token is what claims a seat on resume, so two players with the same one could take each
    // other's place.
    EXPECT_NE(transport.Of(1, "room")[0]["token"], transport.Of(2, "room")[0]["token"]);

    // A third person finds the room full.
    core->Opened(3, "10.0.0.2", now);
    Say(3, {{"op", "join"}, {"code", code}});
    EXPECT_EQ(transport.closed.at(3).first, close_code::kRoomTaken);
}

TEST_F(RelayFixture, ForwardsStampedWithTheSendersOwnSide) {
    Pair();
    // The client claims to be the other side inside its data; the stamp is the relay's.
    Say(2, {{"op", "send"}, {"side", 0}, {"data", {{"side", 0}, {"step", 7}}}});
    Say(1, {{"op", "send"}, {"data", "hi"}});
    ASSERT_EQ(transport.Of(1, "from").size(), 1u);
    EXPECT_EQ(transport.Of(1, "from")[0]["side"], 1);
    EXPECT_EQ(transport.Of(1, "from")[0]["data"]["step"], 7);
    // Each side spoke once and each heard exactly one message, so a sender does not get its own
    // words back.
    ASSERT_EQ(transport.Of(2, "from").size(), 1u);
    EXPECT_EQ(transport.Of(2, "from")[0]["side"], 0);
    EXPECT_EQ(transport.Of(2, "from")[0]["data"], "hi");
    // The extra "side" is passed over, not punished: neither connection was closed for it.
    EXPECT_TRUE(transport.closed.empty());
}

TEST_F(RelayFixture, RefusesWhatIsNotTheProtocol) {
    struct Case {
        std::string text;
        bool binary;
        int code;
    };
    // Each case isolates one reason. The ping is valid text and fails only for being binary. The
    // 5000 spaces are no JSON either, yet must give kTooBig, so size is judged before content.
    // ZZZZZZ is a well-formed code that no room has.
    const std::vector<Case> cases = {
        {"\xff\xfe garbage", false, close_code::kMalformed},
        {"[1,2,3]", false, close_code::kMalformed},
        {R"({"op":42})", false, close_code::kMalformed},
        {R"({"op":"fly"})", false, close_code::kMalformed},
        {R"({"op":"send","data":1})", false, close_code::kMalformed},  // not in a room
        {R"({"op":"create","hello":"me"})", false, close_code::kMalformed},
        {R"({"op":"join"})", false, close_code::kMalformed},
        {R"({"op":"ping"})", true, close_code::kMalformed},
        {std::string(5000, ' '), false, close_code::kTooBig},
        {R"({"op":"join","code":"ZZZZZZ"})", false, close_code::kUnknownRoom},
    };
    ConnId id = 10;
    for (const Case& c : cases) {
        // Each case gets its own address, so one refusal cannot count against the next.
        core->Opened(id, "10.9.9." + std::to_string(id), now);
        core->Received(id, c.text, c.binary, now);
        ASSERT_EQ(transport.closed.count(id), 1u) << c.text;
        EXPECT_EQ(transport.closed.at(id).first, c.code) << c.text;
        // Once refused, nothing it sends does anything.
        Say(id, {{"op", "create"}});
        EXPECT_TRUE(transport.Of(id, "room").empty());
        // The core asks for the close, but the connection stays in its books until the transport
        // reports it closed, as here.
        core->Closed(id, now);
        ++id;
    }
    // Refused connections leave neither a room nor a connection behind.
    EXPECT_EQ(core->Stats().rooms, 0u);
    EXPECT_EQ(core->Stats().connections, 0u);
}

TEST_F(RelayFixture, GuessingCodesIsCutOffWhileHonestPlayersPlayOn) {
    const std::string code = Pair(1, 2, "10.0.0.1");
    int refusedForRate = 0;
    // Each guess comes on a new connection from one address, so the count has to belong to the
    // address. The clock moves 0.001 a turn, 10 seconds over the loop, which must fit in the
    // failure window for one allowance to cover it all.
    for (ConnId id = 100; id < 10100; ++id) {
        core->Opened(id, "10.6.6.6", now);
        Say(id, {{"op", "join"}, {"code", "QQQQQQ"}});
        if (transport.closed.at(id).second == "too many join attempts") ++refusedForRate;
        core->Closed(id, now);
        now += 0.001;
    }
    // The first joinFailuresAllowed guesses are answered as unknown rooms and the rest are refused
    // for rate. With 10 allowed, that would be 9990.
    EXPECT_EQ(refusedForRate, 10000 - config.joinFailuresAllowed);
    // Even the right code is refused to that address until its window passes.
    core->Opened(20000, "10.6.6.6", now);
    // The token is wrong too, but the answer is kRateLimit, not kUnknownRoom: resume is held to
    // the same limit as join, and the limit is looked at first.
    Say(20000, {{"op", "resume"}, {"code", code}, {"token", "x"}});
    EXPECT_EQ(transport.closed.at(20000).first, close_code::kRateLimit);

    Say(1, {{"op", "send"}, {"data", 1}});
    EXPECT_EQ(transport.Of(2, "from").size(), 1u);
    EXPECT_EQ(transport.closed.count(1) + transport.closed.count(2), 0u);
    now += config.joinFailureWindow + 1;
    core->Tick(now);
    core->Opened(20001, "10.6.6.6", now);
    Say(20001, {{"op", "join"}, {"code", "QQQQQQ"}});
    // Being told the room is unknown, and not that the rate is passed, shows that the address has
    // its allowance back.
    EXPECT_EQ(transport.closed.at(20001).first, close_code::kUnknownRoom);
}

TEST_F(RelayFixture, AFloodIsCutAtTheRateLimit) {
    Pair();
    int sent = 0;
    // The clock stands still, so no allowance comes back during the flood. The bound of 10000 ends
    // the loop if the limit fails to act.
    while (transport.closed.count(2) == 0 && sent < 10000) {
        Say(2, {{"op", "send"}, {"data", sent++}});
    }
    EXPECT_EQ(transport.closed.at(2).first, close_code::kRateLimit);
    // With a burst of 100, the join uses 1, then 99 sends pass and the next one closes the
    // connection. That refused send has been counted too, so `sent` is 100.
    EXPECT_EQ(sent, static_cast<int>(config.messageBurst));  // the join took one of the burst
    // A steady game's pace is never cut.
    core->Opened(5, "a", now);
    Say(5, {{"op", "create"}});
    // 600 pings at 70 a second last about 8.6 seconds.
    for (int i = 0; i < 600; ++i) {
        now += 1.0 / 70;
        Say(5, {{"op", "ping"}, {"t", i}});
    }
    EXPECT_EQ(transport.closed.count(5), 0u);
    EXPECT_EQ(transport.Of(5, "pong").back()["t"], 599);
}

TEST_F(RelayFixture, ADroppedSeatIsKeptForItsPlayerAndGetsWhatWasSaid) {
    const std::string code = Pair();
    const std::string token = transport.Of(2, "room")[0]["token"];
    core->Closed(2, now);
    ASSERT_EQ(transport.Of(1, "away").size(), 1u);
    Say(1, {{"op", "send"}, {"data", "while you were away"}});

    // Someone else with a made-up token does not get the seat.
    core->Opened(3, "10.0.0.3", now);
    Say(3, {{"op", "resume"}, {"code", code}, {"token", "0000"}});
    // A wrong token gets the same close code as a room that does not exist.
    EXPECT_EQ(transport.closed.at(3).first, close_code::kUnknownRoom);

    // One second short of the grace, a Tick must leave the seat alone.
    now += config.seatGraceSeconds - 1;
    core->Tick(now);
    core->Opened(4, "10.0.0.1", now);
    // The seat goes by code and token, not by connection: id 4 takes over what id 2 had, side
    // included.
    Say(4, {{"op", "resume"}, {"code", code}, {"token", token}});
    EXPECT_EQ(transport.Of(4, "room")[0]["side"], 1);
    // The message said to the empty seat was held and is delivered once, on the resume.
    ASSERT_EQ(transport.Of(4, "from").size(), 1u);
    EXPECT_EQ(transport.Of(4, "from")[0]["data"], "while you were away");
    EXPECT_EQ(transport.Of(1, "back").size(), 1u);

    // Past the grace the seat is given up and the other side told.
    core->Closed(4, now);
    now += config.seatGraceSeconds + 1;
    core->Tick(now);
    ASSERT_EQ(transport.Of(1, "gone").size(), 1u);
    EXPECT_EQ(transport.Of(1, "gone")[0]["side"], 1);
    core->Opened(6, "10.0.0.1", now);
    Say(6, {{"op", "resume"}, {"code", code}, {"token", token}});
    EXPECT_EQ(transport.closed.at(6).first, close_code::kUnknownRoom);
}

// A close that says it is going away (a closed tab) is leaving: no grace, and no way back.
TEST_F(RelayFixture, APlayerGoingAwayGivesTheSeatUpAtOnce) {
    const std::string code = Pair();
    const std::string token = transport.Of(2, "room")[0]["token"];
    // WentAway comes first and gives up the seat; the Closed that follows must add nothing, hence
    // one "gone" and no "away".
    core->WentAway(2, now);
    core->Closed(2, now);
    EXPECT_TRUE(transport.Of(1, "away").empty());
    ASSERT_EQ(transport.Of(1, "gone").size(), 1u);
    EXPECT_EQ(transport.Of(1, "gone")[0]["side"], 1);
    core->Opened(3, "10.0.0.1", now);
    Say(3, {{"op", "resume"}, {"code", code}, {"token", token}});
    EXPECT_EQ(transport.closed.at(3).first, close_code::kUnknownRoom);
}

TEST_F(RelayFixture, RoomsEndWhenTheirPlayersHaveGoneAndMemoryStaysBounded) {
    config.maxRooms = 3;
    Make();
    for (ConnId id = 1; id <= 4; ++id) {
        core->Opened(id, "a", now);
        Say(id, {{"op", "create"}});
    }
    EXPECT_EQ(core->Stats().rooms, 3u);
    EXPECT_EQ(transport.closed.at(4).first, close_code::kFull);
    // Leaving ends a room with nobody else in it at once, so three rooms become two. A mere drop,
    // below, keeps the room until the grace is over and a Tick has run.
    Say(1, {{"op", "leave"}});
    core->Closed(1, now);
    EXPECT_EQ(core->Stats().rooms, 2u);
    core->Closed(2, now);  // dropped, kept for the grace
    EXPECT_EQ(core->Stats().rooms, 2u);
    now += config.seatGraceSeconds + 1;
    core->Tick(now);
    EXPECT_EQ(core->Stats().rooms, 1u);

    // What is held for an away seat never passes its bound.
    const std::string code = Pair(10, 11);
    core->Closed(11, now);
    const std::string big(3000, 'x');
    // This offers about three million characters to the empty seat.
    for (int i = 0; i < 1000; ++i) {
        now += 0.01;
        Say(10, {{"op", "send"}, {"data", big}});
    }
    core->Opened(12, "10.0.0.1", now);
    // The token is read from what connection 11 was sent; the fake transport keeps its records
    // after the connection is closed.
    Say(12, {{"op", "resume"}, {"code", code}, {"token", transport.Of(11, "room")[0]["token"]}});
    size_t bytes = 0;
    for (const json& m : transport.Of(12, "from")) bytes += m.dump().size();
    EXPECT_LE(bytes, config.maxHeldBytes);
    // The lower bound matters as well: a relay that threw away all it held on reaching the limit
    // would pass the check above.
    EXPECT_GT(bytes, config.maxHeldBytes / 2);
}

TEST_F(RelayFixture, IdleAndSlowConnectionsAreDropped) {
    Pair();
    // With an idle limit of 30, connection 1 pings at 15 and the Tick comes at 31. It has then
    // been silent for 16 seconds, while 2 has said nothing since its join, 31 seconds before.
    now += config.idleSeconds / 2;
    Say(1, {{"op", "ping"}});
    now += config.idleSeconds / 2 + 1;
    core->Tick(now);
    EXPECT_EQ(transport.closed.count(1), 0u);
    EXPECT_EQ(transport.closed.at(2).first, close_code::kIdle);

    core->Opened(7, "b", now);
    core->Opened(8, "b", now);
    Say(7, {{"op", "create"}});
    Say(8, {{"op", "join"}, {"code", transport.Of(7, "room")[0]["code"]}});
    // The backlog is looked at when a message is to be forwarded, with no Tick needed, and it is
    // the slow reader that is closed, not the sender.
    transport.queued[8] = config.maxHeldBytes;  // 8 stopped reading
    Say(7, {{"op", "send"}, {"data", 1}});
    EXPECT_EQ(transport.closed.at(8).first, close_code::kSlow);
}

TEST_F(RelayFixture, TheTestDelayHoldsMessagesInOrder) {
    config.delayMs = 150;
    config.jitterMs = 50;
    // Pair below reads the room code straight after the create, with no Tick between, so that
    // reply is not held back by the delay.
    Make();
    Pair();
    for (int i = 0; i < 50; ++i) {
        Say(1, {{"op", "send"}, {"data", i}});
        now += 0.005;
    }
    const size_t before = transport.Of(2, "from").size();
    EXPECT_EQ(before, 0u);
    // The 50 sends moved the clock on by 0.25, so this sets it back to 0.101 after the first of
    // them.
    now += 0.101 - 0.25;  // nothing is due before 100 ms
    core->Tick(now);
    EXPECT_EQ(transport.Of(2, "from").size(), 0u);
    now += 1;
    core->Tick(now);
    const auto got = transport.Of(2, "from");
    ASSERT_EQ(got.size(), 50u);
    // The sends are 5 ms apart but the jitter is 50 ms. A message held for 200 ms is due at 200,
    // and the next one, held for 100 ms, at 105; it must still wait its turn.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(got[i]["data"], i);
}

TEST(RelayDirectory, AJoinOnAnotherRelayIsSentToTheHolder) {
    std::map<std::string, std::string> shared;
    MapDirectory dirA(shared, "ws://a:1"), dirB(shared, "ws://b:2");
    FakeTransport ta, tb;
    RelayConfig ca, cb;
    ca.publicUrl = "ws://a:1";
    cb.publicUrl = "ws://b:2";
    uint64_t n = 1;
    // Both relays draw from the same `n`, so they do not walk through the same run of codes and
    // tokens.
    RelayCore a(ca, ta, dirA, [&] { return n = n * 6364136223846793005ULL + 1442695040888963407ULL; });
    RelayCore b(cb, tb, dirB, [&] { return n = n * 6364136223846793005ULL + 1442695040888963407ULL; });
    a.Opened(1, "x", 0);
    a.Received(1, R"({"op":"create"})", false, 0);
    const std::string code = ta.Of(1, "room")[0]["code"];
    EXPECT_EQ(shared.at(code), "ws://a:1");
    // Connection ids belong to each relay, so this 1 is not the creator, who is 1 on the other
    // relay.
    b.Opened(1, "y", 0);
    b.Received(1, json{{"op", "join"}, {"code", code}}.dump(), false, 0);
    ASSERT_EQ(tb.Of(1, "redirect").size(), 1u);
    EXPECT_EQ(tb.Of(1, "redirect")[0]["url"], "ws://a:1");
    EXPECT_EQ(tb.closed.at(1).first, close_code::kRedirect);
    // A redirect is no failed guess.
    for (ConnId id = 2; id < 40; ++id) {
        b.Opened(id, "y", 0);
        b.Received(id, json{{"op", "join"}, {"code", code}}.dump(), false, 0);
        EXPECT_EQ(tb.closed.at(id).first, close_code::kRedirect);
    }
    a.Received(1, R"({"op":"leave"})", false, 0);
    a.Closed(1, 0);
    // When the last player leaves, the code goes back to the shared directory, and another relay
    // could claim it.
    EXPECT_EQ(shared.count(code), 0u);
}
