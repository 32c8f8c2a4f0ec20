// Two games duel online through the relay: both run the same world in lockstep, so both print the
// same result lines and the same final hashes, over a quick link, a slow one, a cut one, and
// through two relays sharing Redis.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Owns one child process and the read end of its stdout pipe: the destructor ends and reaps the
// process, so a test that stops early leaves none running.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string text;
    ~Child() { Stop(); }
    void Stop() {
        // kill with a pid of -1 would signal every process the user may signal, so -1 must not
        // reach it. Resetting pid also makes a second Stop do nothing.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (out >= 0) close(out), out = -1;
    }
    // Reads what it printed so far (without waiting).
    void Read() {
        char buf[4096];
        while (out >= 0) {
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return;
            const ssize_t n = read(out, buf, sizeof buf);
            if (n <= 0) return;
            text.append(buf, static_cast<size_t>(n));
        }
    }
    // Waits for the process to end; its exit code, or -1 after `seconds`.
    int Wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // Emptying the pipe on each turn keeps a talkative child from blocking on a full pipe
            // and never ending.
            Read();
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // The process is reaped, so its pid may be reused and Stop must not signal it. The
                // pipe outlives the process, and the Read after this collects its last lines.
                pid = -1;
                Read();
                // Death by a signal becomes 128 plus its number, so SIGTERM (15) gives 143 and is
                // not taken for success.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    // Searches the whole text from its start on each turn, so a line printed before the call is
    // found too. good() is false when getline met the end of the text before a newline, so a
    // half-read `room: AB` is not returned. Gives an empty string after `seconds`.
    std::string WaitForLine(const std::string& prefix, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            Read();
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                if (line.rfind(prefix, 0) == 0 && in.good()) return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {};
    }
    // The lines starting with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> found;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }
};

// Runs args[0], which must be a path since execv does not search PATH, with its stdout going to
// c.out; stderr stays the test's own. ASSERT_EQ needs the void return type.
void Start(Child& c, const std::vector<std::string>& args) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    c.pid = fork();
    if (c.pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the static destructors that exit would run: in this forked copy,
        // made_folders would delete the test's folders.
        _exit(127);
    }
    close(fds[1]);
    c.out = fds[0];
}

// Port 0 in the zeroed address lets the kernel choose; getsockname reads the choice, and closing
// frees the port for the server about to start.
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

// Port 0 leaves the choice to the relay, whose printed address is returned, or an empty string if
// no line came in 10 s. The cut-connection test reads the port after the address's last colon.
std::string StartRelay(Child& relay, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{NOCKOUT_RELAY, "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    Start(relay, args);
    const std::string line = relay.WaitForLine("relay: listening on ", 10);
    return line.empty() ? std::string{} : line.substr(std::string("relay: listening on ").size());
}

// The folders the tests made, removed when the test program ends.
struct MadeFolders {
    std::vector<fs::path> paths;
    ~MadeFolders() {
        std::error_code ec;
        for (const auto& p : paths) fs::remove_all(p, ec);
    }
};
MadeFolders made_folders;

// The pid keeps parallel test programs apart. A name used twice in one program empties the earlier
// folder, so each use needs its own.
fs::path TempDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("nockout-online-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    made_folders.paths.push_back(dir);
    return dir;
}

struct Pair {
    Child creator, joiner;
    // Starts both sides through the given relays; false if the room never appeared.
    bool Play(const std::string& name, const std::string& relayA, const std::string& relayB, int matches,
              std::vector<std::string> extra = {}, std::vector<std::string> creatorOnly = {}) {
        const fs::path dir = TempDir(name);
        std::vector<std::string> common{"--headless", "--autoplay", "--matches", std::to_string(matches)};
        common.insert(common.end(), extra.begin(), extra.end());
        std::vector<std::string> a{NOCKOUT_BINARY, "--online", "create", "--relay", relayA, "--seed", "11",
                                   "--data-dir", (dir / "a").string()};
        a.insert(a.end(), common.begin(), common.end());
        a.insert(a.end(), creatorOnly.begin(), creatorOnly.end());
        Start(creator, a);
        // The joiner needs the room that the creator prints, so the creator must start first;
        // substr(6) below drops `room: `.
        const std::string room = creator.WaitForLine("room: ", 30);
        if (room.empty()) return false;
        std::vector<std::string> b{NOCKOUT_BINARY, "--online", room.substr(6), "--relay", relayB,
                                   "--data-dir", (dir / "b").string()};
        b.insert(b.end(), common.begin(), common.end());
        Start(joiner, b);
        return true;
    }
    void ExpectSameMatches(int matches, double seconds) {
        EXPECT_EQ(creator.Wait(seconds), 0) << creator.text;
        EXPECT_EQ(joiner.Wait(seconds), 0) << joiner.text;
        const auto results = creator.Lines("match ");
        // Two lines per match are expected, so three matches make six, and `match 1 hash` is among
        // them; comparing the lists checks their order too.
        EXPECT_EQ(results.size(), static_cast<size_t>(2 * matches)) << creator.text;
        EXPECT_EQ(results, joiner.Lines("match ")) << creator.text << "\n---\n" << joiner.text;
        EXPECT_EQ(creator.Lines("match 1 hash").size(), 1u);
    }
};

}  // namespace

TEST(OnlineDuel, ThreeMatchesPlayTheSameOnBothDevices) {
    Child relay;
    const std::string url = StartRelay(relay);
    ASSERT_FALSE(url.empty());
    Pair pair;
    ASSERT_TRUE(pair.Play("three", url, url, 3));
    pair.ExpectSameMatches(3, 300);
    EXPECT_EQ(pair.joiner.Lines("online: room").size(), 1u);
}

TEST(OnlineDuel, ASlowJitteryLinkPlaysTheSameMatchAndItsRecordingReplays) {
    Child relay;
    const std::string url = StartRelay(relay, {"--delay-ms", "150", "--jitter-ms", "50"});
    ASSERT_FALSE(url.empty());
    Pair pair;
    const fs::path tape = TempDir("tape") / "online.nkr";
    ASSERT_TRUE(pair.Play("slow", url, url, 1, {}, {"--record", tape.string()}));
    pair.ExpectSameMatches(1, 300);
    ASSERT_TRUE(fs::exists(tape));
    Child replay;
    Start(replay, {NOCKOUT_BINARY, "--headless", "--replay", tape.string(), "--data-dir", TempDir("replay").string()});
    EXPECT_EQ(replay.Wait(120), 0) << replay.text;
    EXPECT_NE(replay.text.find("every hash equal"), std::string::npos) << replay.text;
}

TEST(OnlineDuel, TwoRelaysSharingRedisMeetThePlayers) {
    const std::string server = "/usr/bin/redis-server";
    if (access(server.c_str(), X_OK) != 0) GTEST_SKIP() << "redis-server is not installed (scripts/setup installs it)";
    const int port = FreePort();
    Child redis;
    Start(redis, {server, "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no"});
    // Nothing is read from Redis to tell that it is ready, so this pause gives it time to listen
    // before the relays start.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string directory = "redis://127.0.0.1:" + std::to_string(port);
    Child relayA, relayB;
    const std::string a = StartRelay(relayA, {"--redis", directory});
    const std::string b = StartRelay(relayB, {"--redis", directory});
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    Pair pair;
    // The players sit on different relays, so the joiner has to find the room through what the
    // relays share in Redis.
    ASSERT_TRUE(pair.Play("redis", a, b, 1));
    pair.ExpectSameMatches(1, 300);
}

TEST(OnlineDuel, ACutConnectionComesBackAndTheMatchGoesOn) {
    Child relay;
    const std::string url = StartRelay(relay, {"--delay-ms", "5"});
    ASSERT_FALSE(url.empty());
    // A small proxy in front of the relay for the joiner: the test cuts its connections mid-match.
    const int relayPort = std::stoi(url.substr(url.rfind(':') + 1));
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string proxyUrl = "ws://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    // The test thread and the proxy thread share these, hence the atomics: the test sets stop and
    // cutNow, the proxy counts.
    std::atomic<bool> stop{false};
    std::atomic<int> cuts{0}, connections{0};
    std::atomic<bool> cutNow{false};
    std::thread proxy([&] {
        std::vector<std::pair<int, int>> links;
        while (!stop) {
            // Rebuilt each turn from links: slot 0 is the listener, and link i has its joiner side
            // at 1 + 2i and its relay side at 2 + 2i, so link 1 uses slots 3 and 4.
            std::vector<pollfd> fds{{listener, POLLIN, 0}};
            for (auto [c, r] : links) fds.push_back({c, POLLIN, 0}), fds.push_back({r, POLLIN, 0});
            // The 5 ms limit lets the loop notice stop and cutNow when no bytes flow.
            poll(fds.data(), fds.size(), 5);
            // exchange clears the request as it is read, so one request makes one cut. After the
            // cut fds names closed sockets, so the turn ends there.
            if (cutNow.exchange(false)) {
                for (auto [c, r] : links) close(c), close(r);
                links.clear();
                ++cuts;
                continue;
            }
            if (fds[0].revents & POLLIN) {
                const int c = accept(listener, nullptr, nullptr);
                const int r = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(static_cast<uint16_t>(relayPort));
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (connect(r, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                    links.emplace_back(c, r);
                    ++connections;
                } else {
                    close(c), close(r);
                }
                // The new link has no slots in this turn's fds, so the forwarding loop must not
                // index it yet.
                continue;
            }
            for (size_t i = 0; i < links.size(); ++i) {
                for (int dir = 0; dir < 2; ++dir) {
                    const pollfd& p = fds[1 + 2 * i + dir];
                    if (!(p.revents & (POLLIN | POLLHUP))) continue;
                    char buf[8192];
                    const ssize_t n = read(p.fd, buf, sizeof buf);
                    const int other = dir == 0 ? links[i].second : links[i].first;
                    // An end, an error or a short write closes both sides, so neither game nor
                    // relay keeps half a link.
                    if (n <= 0 || write(other, buf, static_cast<size_t>(n)) != n) {
                        close(links[i].first), close(links[i].second);
                        links.erase(links.begin() + static_cast<long>(i));
                        // The erase shifts later links away from their slots, so both loops are
                        // left; unread data on other links shows up again in the next poll.
                        goto next;
                    }
                }
            }
        next:;
        }
    });
    Pair pair;
    ASSERT_TRUE(pair.Play("cut", url, proxyUrl, 1));
    // Cut the joiner's connection once the match is under way.
    ASSERT_FALSE(pair.joiner.WaitForLine("online: room", 60).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cutNow = true;
    pair.ExpectSameMatches(1, 300);
    // The proxy must have ended before the listener it polls is closed, and a std::thread must be
    // joined before it is destroyed.
    stop = true;
    proxy.join();
    close(listener);
    EXPECT_EQ(cuts.load(), 1);
    EXPECT_GE(connections.load(), 2);  // the first connection and the one that came back
}

TEST(OnlineDuel, WithoutARelayOnlineSaysNoServerIsSet) {
    Child game;
    // Start's child inherits this environment, so a relay address set on the machine must be
    // removed first.
    unsetenv("NOCKOUT_RELAY");
    Start(game, {NOCKOUT_BINARY, "--headless", "--online", "create", "--data-dir", TempDir("none").string()});
    EXPECT_EQ(game.Wait(30), 2);
}
