// The game fetching its remote settings from a plain HTTP server on a loopback port.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/store/settings_store.h"

namespace {

// Standard error is folded into the returned text, so a check can find log lines from either
// stream. The exit status is dropped, and a failed popen gives an empty string, which then fails
// the caller's search for a log line.
std::string run_game(const std::string& args) {
    const std::string cmd = std::string(NOCKOUT_BINARY) + " " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    pclose(p);
    return out;
}

// A loopback port that was free a moment ago and has nobody listening.
int closed_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    // The port in the zeroed address is 0, so bind lets the system pick a free one and getsockname
    // reads it back. If either call fails, the result stays 0, which the caller asserts against.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// A folder of its own: several checkouts may run this test at once.
std::filesystem::path fresh_dir() {
    std::string name = (std::filesystem::temp_directory_path() / "nockout-app-remote-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the string's own writable buffer.
    // Failure comes back as an empty path.
    if (!mkdtemp(name.data())) return {};
    return name;
}

}  // namespace

TEST(RemoteConfigRun, TheServedValuesAreInTheStoreAfterTheRun) {
    httplib::Server server;
    server.Get("/remote.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"game_time_show_ad": 0, "user_rate_gameplay": "2", "game_max_energy": "40"})",
                        "application/json");
    });
    // Binding before the thread starts makes the port known here, in time to build the URL.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread t([&] { server.listen_after_bind(); });
    // Waits at most 400 x 5 ms, about two seconds, for the server to come up.
    for (int i = 0; i < 400 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const auto dir = fresh_dir();
    ASSERT_FALSE(dir.empty());
    const std::string out = run_game("--headless --frames 600 --data-dir " + dir.string() +
                                     " --remote-config http://127.0.0.1:" + std::to_string(port) + "/remote.json");
    // listen_after_bind returns once the server is stopped, so stop has to come before join or the
    // join would block.
    server.stop();
    t.join();
    EXPECT_NE(out.find("Fetch completed successfully!"), std::string::npos) << out;
    auto store = nk::open_sqlite_store(dir / "settings.sqlite");
    // The default of -1 differs from the served values, so a missing key cannot pass. The number 0
    // is read back as a float and the string "40" as an int.
    EXPECT_EQ(store->GetFloat("TimeShowAds", -1), 0.0f);
    EXPECT_EQ(store->GetInt("MaxEnergy", -1), 40);
    EXPECT_TRUE(std::filesystem::exists(dir / "analytics.jsonl"));

    // A second start against nobody: the failure is logged and the fetched values stay.
    const int closed = closed_port();
    ASSERT_GT(closed, 0);
    // The test lets go of its store before a second process opens the same settings file.
    store.reset();
    const std::string out2 = run_game("--headless --frames 300 --data-dir " + dir.string() +
                                      " --remote-config http://127.0.0.1:" + std::to_string(closed) + "/remote.json");
    EXPECT_NE(out2.find("Fetch encountered an error."), std::string::npos) << out2;
    store = nk::open_sqlite_store(dir / "settings.sqlite");
    EXPECT_EQ(store->GetFloat("TimeShowAds", -1), 0.0f);
    EXPECT_EQ(store->GetInt("MaxEnergy", -1), 40);
    store.reset();
    std::filesystem::remove_all(dir);
}
