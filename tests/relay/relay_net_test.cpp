// The relay on real sockets: game clients through nk::OpenWebSocket, hostile ones beside them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/web_socket.h"
#include "relay/lws_relay.h"

using nlohmann::json;

namespace {

// Looks every 2 ms until `done` holds or the time is up, then once more, so a result that arrives
// during the last sleep still counts. `done` runs many times and must bear repeating.
bool WaitFor(const std::function<bool()>& done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

struct RunningRelay {
    relay::LwsRelay server;
    std::thread thread;
    // The port is set to 0 before the server is built, so the system picks a free one and several
    // relays can run side by side. The thread starts only if the server came up; tests check Ok()
    // themselves.
    explicit RunningRelay(relay::ServerOptions options) : server([&] {
        options.port = 0;
        return options;
    }()) {
        if (server.Ok()) thread = std::thread([this] { server.Run(); });
    }
    ~RunningRelay() {
        // Stop ends Run on the other thread, and the join has to follow before the members go: the
        // loop uses `server`, and destroying a thread that is still joinable ends the program.
        server.Stop();
        if (thread.joinable()) thread.join();
    }
};

// A game's side of the conversation: what it has been told, by op.
struct Client {
    std::unique_ptr<nk::MessageChannel> channel;
    std::vector<json> seen;
    explicit Client(const std::string& url) : channel(nk::OpenWebSocket(url)) {}
    // The tests speak straight after opening, so the channel has to keep messages until the
    // handshake is done.
    void Say(const json& m) { channel->Send(m.dump()); }
    void Pump() {
        while (auto text = channel->Receive()) seen.push_back(json::parse(*text));
    }
    // Gives the nth message of `op`, counting from 0. `nth` goes down only on a match, since &&
    // stops early: for room, from, from and nth 1, the first "from" brings it to 0 and the second
    // is returned. Messages stay in `seen`, so asking again gives the same answer.
    std::optional<json> Find(const std::string& op, size_t nth = 0) {
        Pump();
        for (const json& m : seen)
            if (m["op"] == op && nth-- == 0) return m;
        return std::nullopt;
    }
    size_t Count(const std::string& op) {
        Pump();
        size_t n = 0;
        for (const json& m : seen) n += m["op"] == op ? 1 : 0;
        return n;
    }
    bool Closed() const { return channel->GetState() == nk::MessageChannel::State::Closed; }
};

// A pair in a room of their own; returns the code.
std::string Pair(Client& a, Client& b) {
    a.Say({{"op", "create"}, {"hello", {{"name", "Ann"}}}});
    EXPECT_TRUE(WaitFor([&] { return a.Find("room").has_value(); }));
    // ASSERT cannot be used in a function that returns a value, so the test goes on after a failed
    // wait; the default keeps that from reading an empty optional.
    const std::string code = a.Find("room").value_or(json{{"code", ""}})["code"];
    b.Say({{"op", "join"}, {"code", code}, {"hello", {{"name", "Bo"}}}});
    // Waiting for both introductions means that either side can speak when this returns. `a` has
    // side 0 and `b` side 1.
    EXPECT_TRUE(WaitFor([&] { return b.Find("peer").has_value() && a.Find("peer").has_value(); }));
    return code;
}

// Returns a connected socket that the caller must close, or -1, in which case nothing is left
// open.
int RawConnect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Binding to port 0 makes the system choose, and getsockname tells which port it was. The socket
// is closed again because the program to be started has to bind that port itself.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace

TEST(RelayNet, AnHonestPairPlaysOnWhileHostileClientsAreRefused) {
    relay::ServerOptions options;
    RunningRelay relay(options);
    ASSERT_TRUE(relay.server.Ok()) << relay.server.Error();
    const std::string url = relay.server.Url();
    Client ann(url), bo(url);
    // The pair must be seated before the guessers start. All clients here come from the loopback
    // address and so share one count of failed joins.
    Pair(ann, bo);
    ASSERT_EQ(ann.Find("peer")->at("hello")["name"], "Bo");

    // Garbage that is not even a WebSocket handshake, then garbage inside one.
    const int raw = RawConnect(relay.server.Port());
    ASSERT_GE(raw, 0);
    const char junk[] = "\x16\x03\x01\xff\xff garbage garbage\r\n\r\n";
    ASSERT_GT(write(raw, junk, sizeof junk), 0);

    Client big(url), liar(url), noise(url);
    big.Say({{"op", "create"}});
    // 65536 characters are well over what one message may hold.
    big.Say({{"op", "send"}, {"data", std::string(64 * 1024, 'x')}});
    noise.Say({{"op", "fly"}, {"to", "moon"}});
    liar.Say({{"op", "create"}});
    // A send outside a room is refused as malformed, so the liar needs its own room first, or it
    // would be closed for the wrong reason.
    ASSERT_TRUE(WaitFor([&] { return liar.Find("room").has_value(); }));
    // Claims to be the other side, and to speak in Ann's room: the relay stamps its own seat.
    liar.Say({{"op", "send"}, {"side", 1}, {"room", ann.Find("room")->at("code")}, {"data", "boo"}});
    std::vector<std::unique_ptr<Client>> guessers;
    for (int i = 0; i < 40; ++i) {
        guessers.push_back(std::make_unique<Client>(url));
        guessers.back()->Say({{"op", "join"}, {"code", "QQQQQQ"}});
    }

    // Meanwhile the pair keeps talking, in order, both ways.
    for (int step = 0; step < 120; ++step) {
        ann.Say({{"op", "send"}, {"data", {{"step", step}}}});
        bo.Say({{"op", "send"}, {"data", {{"step", step}}}});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(WaitFor([&] { return ann.Count("from") == 120 && bo.Count("from") == 120; }));
    for (size_t i = 0; i < 120; ++i) {
        // The nth message carries step n, so none was lost, doubled or overtaken on the way to
        // Ann.
        EXPECT_EQ(ann.Find("from", i)->at("data")["step"], i);
        EXPECT_EQ(ann.Find("from", i)->at("side"), 1);
        EXPECT_EQ(bo.Find("from", i)->at("side"), 0);
    }
    EXPECT_FALSE(ann.Closed());
    EXPECT_FALSE(bo.Closed());

    EXPECT_TRUE(WaitFor([&] { return big.Closed() && noise.Closed(); }));
    EXPECT_EQ(big.channel->CloseCode(), relay::close_code::kTooBig);
    EXPECT_EQ(noise.channel->CloseReason(), "malformed message");
    EXPECT_FALSE(liar.Closed());  // it only spoke in its own empty room
    // Nobody sits opposite the liar, and its own words do not come back to it.
    EXPECT_EQ(liar.Count("from"), 0u);
    int rateRefused = 0;
    for (auto& g : guessers) {
        EXPECT_TRUE(WaitFor([&] { return g->Closed(); }));
        rateRefused += g->channel->CloseReason() == "too many join attempts" ? 1 : 0;
    }
    // The options were left at their defaults, so a default RelayConfig has the limit in force.
    // Which guesses arrive first does not matter, as only the sum is checked.
    EXPECT_EQ(rateRefused, 40 - relay::RelayConfig{}.joinFailuresAllowed);
    // The relay answers the junk with an HTTP error at most, then hangs up.
    timeval wait{5, 0};
    // With a timeout, read gives -1 after 5 seconds of silence instead of blocking for good. The
    // loop then ends with 0 only if the relay hung up.
    setsockopt(raw, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(raw, buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<size_t>(got));
    EXPECT_EQ(got, 0) << "still open";
    // 101 is the HTTP status that accepts a change to WebSocket, so it must not appear in the
    // answer.
    EXPECT_EQ(answer.find("101"), std::string::npos) << answer;
    close(raw);
}

TEST(RelayNet, APlayerWhoseSocketIsCutComesBackToTheSameSeat) {
    RunningRelay relay(relay::ServerOptions{});
    ASSERT_TRUE(relay.server.Ok());
    const std::string url = relay.server.Url();
    // Held by pointer so that the client can be destroyed in the middle of the test.
    auto ann = std::make_unique<Client>(url);
    Client bo(url);
    const std::string code = Pair(*ann, bo);
    const std::string token = ann->Find("room")->at("token");
    ann.reset();  // the socket is gone without a word
    // "away" shows that the relay has noticed the loss; what Bo says next is then held for the
    // empty seat.
    ASSERT_TRUE(WaitFor([&] { return bo.Find("away").has_value(); }));
    bo.Say({{"op", "send"}, {"data", "still there?"}});
    Client back(url);
    back.Say({{"op", "resume"}, {"code", code}, {"token", token}});
    ASSERT_TRUE(WaitFor([&] { return back.Find("from").has_value(); }));
    // Ann made the room, so the seat that comes back is side 0, on a new connection.
    EXPECT_EQ(back.Find("room")->at("side"), 0);
    EXPECT_EQ(back.Find("from")->at("data"), "still there?");
    EXPECT_TRUE(WaitFor([&] { return bo.Find("back").has_value(); }));
}

// A game that says it leaves and quits in the same breath: its last words go out before its
// close, so the other side hears it has gone instead of waiting for it to come back.
TEST(RelayNet, APlayerWhoLeavesAndQuitsAtOnceIsGoneNotAway) {
    RunningRelay relay(relay::ServerOptions{});
    ASSERT_TRUE(relay.server.Ok());
    auto ann = std::make_unique<Client>(relay.server.Url());
    Client bo(relay.server.Url());
    Pair(*ann, bo);
    ann->Say({{"op", "leave"}});
    ann->channel->Close();
    ann.reset();
    // Waits for either answer, so a wrong "away" ends the wait at once and the checks below name
    // it.
    ASSERT_TRUE(WaitFor([&] { return bo.Find("gone").has_value() || bo.Find("away").has_value(); }));
    EXPECT_TRUE(bo.Find("gone").has_value());
    EXPECT_FALSE(bo.Find("away").has_value());
}

TEST(RelayNet, TwoRelaysShareTheirRoomsThroughRedis) {
    const std::string server = "/usr/bin/redis-server";
    if (access(server.c_str(), X_OK) != 0) GTEST_SKIP() << "redis-server is not installed (scripts/setup installs it)";
    const int port = FreePort();
    const pid_t redis = fork();
    if (redis == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        // Only the child's standard output is silenced; what Redis writes to its error stream
        // still reaches the test log.
        dup2(quiet, 1);
        const std::string p = std::to_string(port);
        execl(server.c_str(), server.c_str(), "--port", p.c_str(), "--bind", "127.0.0.1", "--save", "",
              "--appendonly", "no", "--loglevel", "warning", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves without running the exit handlers and buffered
        // output copied from the test program.
        _exit(127);
    }
    ASSERT_GT(redis, 0);
    // A failed ASSERT returns early, so stopping Redis is left to a destructor. It is declared
    // before the relays and so runs after theirs: they shut down while Redis is still up.
    struct Reap {
        pid_t pid;
        ~Reap() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } reap{redis};
    // Redis needs a moment to start listening; a connection that succeeds shows it is ready for
    // the relays.
    ASSERT_TRUE(WaitFor([&] {
        const int fd = RawConnect(port);
        if (fd >= 0) close(fd);
        return fd >= 0;
    }));
    relay::ServerOptions options;
    options.redisUrl = "redis://127.0.0.1:" + std::to_string(port);
    // Both relays get the same Redis address, but each has its own port and so its own URL.
    RunningRelay a(options), b(options);
    ASSERT_TRUE(a.server.Ok()) << a.server.Error();
    ASSERT_TRUE(b.server.Ok()) << b.server.Error();

    Client ann(a.server.Url());
    ann.Say({{"op", "create"}, {"hello", {{"name", "Ann"}}}});
    ASSERT_TRUE(WaitFor([&] { return ann.Find("room").has_value(); }));
    const std::string code = ann.Find("room")->at("code");
    Client asking(b.server.Url());
    asking.Say({{"op", "join"}, {"code", code}, {"hello", {{"name", "Bo"}}}});
    ASSERT_TRUE(WaitFor([&] { return asking.Find("redirect").has_value(); }));
    EXPECT_EQ(asking.Find("redirect")->at("url"), a.server.Url());
    // The redirect gives only an address. The client has to open a new connection there and send
    // its join again, with the same code.
    Client bo(asking.Find("redirect")->at("url").get<std::string>());
    bo.Say({{"op", "join"}, {"code", code}, {"hello", {{"name", "Bo"}}}});
    ASSERT_TRUE(WaitFor([&] { return bo.Find("peer").has_value(); }));
    bo.Say({{"op", "send"}, {"data", 5}});
    ASSERT_TRUE(WaitFor([&] { return ann.Find("from").has_value(); }));
    EXPECT_EQ(ann.Find("from")->at("data"), 5);
}

TEST(RelayNet, TheProgramTellsItsAddressAndStopsOnASignal) {
    const int port = FreePort();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        const std::string p = std::to_string(port);
        execl(NOCKOUT_RELAY, NOCKOUT_RELAY, "--port", p.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a program that dies silently gives end of file, and the
    // read below returns 0 instead of waiting for good.
    close(out[1]);
    char line[128] = {};
    // One byte is left out of the read so that the line stays zero-terminated.
    ASSERT_GT(read(out[0], line, sizeof line - 1), 0);
    EXPECT_EQ(std::string(line), "relay: listening on ws://127.0.0.1:" + std::to_string(port) + "\n");
    // The address is printed only once the port is open, so a client can connect as soon as the
    // line is read.
    Client c("ws://127.0.0.1:" + std::to_string(port));
    c.Say({{"op", "ping"}, {"t", 3}});
    EXPECT_TRUE(WaitFor([&] { return c.Find("pong").has_value(); }));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // The program has to catch the signal and return 0; being killed by SIGTERM would make
    // WIFEXITED false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(out[0]);
    // One option has a value that is no number, the other lacks its value. Status 2 also tells a
    // refusal from a program that could not be started, which gives 127.
    for (const char* bad : {"--port=x", "--max-rooms"}) {
        const pid_t child = fork();
        if (child == 0) {
            execl(NOCKOUT_RELAY, NOCKOUT_RELAY, bad, static_cast<char*>(nullptr));
            _exit(127);
        }
        waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
    }
}
