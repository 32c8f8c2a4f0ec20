// Every screen of the game, checked by the game itself at the phone, desktop, tablet, tall and very
// wide window sizes: `--layout-check` on each menu panel and each match screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct RunResult {
    int code = -1;
    std::string output;
};

RunResult run(const std::string& args) {
    std::string cmd = std::string(NOCKOUT_BINARY) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::filesystem::path temp_dir(const std::string& name) {
    std::string made = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!mkdtemp(made.data())) return std::filesystem::temp_directory_path() / name;
    return made;
}

// The screens: every panel `--help` lists, and every screen of the three match scenes.
std::vector<std::string> screens() {
    std::vector<std::string> out;
    std::istringstream help(run("--help").output);
    bool panels = false;
    for (std::string line; std::getline(help, line);) {
        if (line.find("panels and overlays") != std::string::npos) {
            panels = true;
            continue;
        }
        if (!panels || line.size() < 3) continue;
        std::istringstream words(line);
        std::string name;
        words >> name;
        out.push_back("--scene menu --panel " + name);
    }
    for (const char* scene : {"gameplay-campaign", "gameplay-survival"})
        for (const char* s : {"pregame", "ingame", "pause", "revive", "win", "lose", "wheel"})
            out.push_back(std::string("--scene ") + scene + " --match-screen " + s);
    for (const char* s : {"pregame", "ingame", "pause", "postgame", "online", "online-no-server", "online-join",
                          "online-room", "online-lobby"})
        out.push_back(std::string("--scene gameplay-2players --match-screen ") + s);
    return out;
}

// Screens still unfinished at a size (each fails the check with the problems it prints). The list
// only shrinks: a mended screen passes, and the test asks for its line to go.
const std::set<std::string> kUnfinished = {};

class LayoutCheck : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(LayoutCheck, EveryScreenIsFinished) {
    const std::string size = GetParam();
    const std::vector<std::string> all = screens();
    ASSERT_GT(all.size(), 30u);
    // Two at a time (the six sizes run side by side already): each run is its own process with
    // its own store.
    std::vector<RunResult> results(all.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < all.size();) {
                const auto dir = temp_dir("nockout-layout");
                results[i] = run("--layout-check " + all[i] + " --size " + size + " --seed 3 --data-dir " + dir.string());
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
            }
        });
    for (std::thread& t : workers) t.join();
    for (size_t i = 0; i < all.size(); ++i) {
        const RunResult& r = results[i];
        SCOPED_TRACE(all[i] + " at " + size);
        // The last line counts what was checked; the lines before it name the problems.
        EXPECT_NE(r.output.find(" at " + size + ": "), std::string::npos) << r.output;
        const bool unfinished = kUnfinished.count(size + " " + all[i]) != 0;
        if (unfinished)
            EXPECT_EQ(r.code, 1) << "mended: take it off the list of unfinished screens\n" << r.output;
        else
            EXPECT_EQ(r.code, 0) << r.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutCheck,
                         ::testing::Values("2340x1080", "1920x1080", "1280x720", "1024x768", "800x1000", "3000x1000"),
                         [](const auto& info) { return std::string(info.param); });

TEST(LayoutCheck, AScreenThatDoesNotExistIsRefused) {
    RunResult r = run("--layout-check --scene gameplay-2players --match-screen wheel");
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("has no screen \"wheel\""), std::string::npos) << r.output;
    r = run("--layout-check --scene menu --match-screen win");
    EXPECT_EQ(r.code, 2) << r.output;
}
