// End-to-end runs of the real executable.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct RunResult {
    int code = -1;
    std::string output;
};

RunResult run(const std::string& env, const std::string& args) {
    std::string cmd = env + " " + NOCKOUT_BINARY + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A new folder of its own: other checkouts on the machine may run these tests at the same time.
// The folders the tests made, removed when the test program ends (a run left ~30 of them behind).
struct MadeFolders {
    std::vector<std::filesystem::path> paths;
    ~MadeFolders() {
        std::error_code ec;
        for (const auto& p : paths) std::filesystem::remove_all(p, ec);
    }
};
MadeFolders made_folders;

std::filesystem::path temp_dir(const char* name) {
    std::string made = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(made.data())) return std::filesystem::temp_directory_path() / name;
    made_folders.paths.push_back(made);
    return made;
}

}  // namespace

TEST(Executable, HeadlessRunStopsAfterItsFrames) {
    auto dir = temp_dir("nockout-app-headless");
    RunResult r = run("", "--headless --frames 120 --seed 5 --scene demo --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "settings.sqlite"));
}

// A headless run plays on the silent device: its duels never compose a sound (the effect table
// made at the first hit would cost as much as the duel's own frames).
TEST(Executable, AHeadlessRunMakesNoSound) {
    auto dir = temp_dir("nockout-app-silent");
    RunResult r = run("", "--headless --verbose --frames 30 --seed 5 --scene demo --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("sound: the device plays nothing: no sound is made"), std::string::npos) << r.output;
}

TEST(Executable, WithoutADisplayItPointsAtHeadless) {
    auto dir = temp_dir("nockout-app-nodisplay");
    RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "--frames 5 --data-dir " + dir.string());
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(Executable, WithNoDisplayAtAllItSaysSoInOneLine) {
    // SDL picks its own driver here, as on a player's machine; it would fall back to one that
    // shows nothing and the game would run invisibly.
    auto dir = temp_dir("nockout-app-nodriver");
    RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER",
                      "--frames 5 --data-dir " + dir.string());
    EXPECT_NE(r.code, 0);
    const auto lines = lines_of(r.output);
    ASSERT_EQ(lines.size(), 1u) << r.output;
    EXPECT_NE(lines[0].find("--headless"), std::string::npos) << r.output;
}

TEST(Executable, DriversThatShowNothingRunWhenAskedForByName) {
    for (const char* driver : {"offscreen", "dummy"}) {
        auto dir = temp_dir("nockout-app-named-driver");
        // The offscreen driver's EGL stack keeps allocations of its own at exit; they are not the game's.
        RunResult r = run(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=") + driver,
                          "--frames 5 --scene demo --data-dir " + dir.string());
        EXPECT_EQ(r.code, 0) << driver << "\n" << r.output;
    }
}

TEST(Executable, ARunPrintsDebugLinesOnlyWhenVerbose) {
    auto has_line = [](const std::string& output, const std::string& prefix) {
        for (const auto& line : lines_of(output)) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    };
    const std::string args = "--headless --frames 30 --seed 5 --data-dir ";
    RunResult quiet = run("", args + temp_dir("nockout-app-quiet").string());
    EXPECT_EQ(quiet.code, 0) << quiet.output;
    EXPECT_FALSE(has_line(quiet.output, "debug:")) << quiet.output;
    EXPECT_FALSE(has_line(quiet.output, "info:")) << quiet.output;
    RunResult verbose = run("", args + temp_dir("nockout-app-verbose").string() + " --verbose");
    EXPECT_EQ(verbose.code, 0) << verbose.output;
    EXPECT_TRUE(has_line(verbose.output, "debug:")) << verbose.output;
}

TEST(Executable, BadCommandLinesAreRefused) {
    const char* cases[] = {"--frames", "--frames ten", "--size 10", "--bogus", "--headless --screenshot x.png",
                           "--headless --level 1-1", "--headless --scene gameplay-campaign --level 1-0",
                           "--headless --scene gameplay-campaign --level 1-2x",
                           "--headless --scene gameplay-campaign --level 9-1",
                           "--headless --scene gameplay-campaign --level 1-99"};
    for (const char* args : cases) {
        RunResult r = run("", std::string(args) + " --data-dir " + temp_dir("nockout-app-bad").string());
        EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
    }
}

TEST(Executable, AnAutoplayedCampaignRunPrintsAMatchLineEachAndGoesOnFromTheStore) {
    const std::string dir = temp_dir("nockout-app-campaign").string();
    RunResult r = run("", "--headless --autoplay --scene gameplay-campaign --level 1-1 --matches 2 --seed 1 --data-dir " + dir);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("match 1/2: campaign 1-1: "), std::string::npos) << r.output;
    // The second match is the next level after a win, the same one after a loss.
    const bool won = r.output.find("match 1/2: campaign 1-1: win") != std::string::npos;
    EXPECT_NE(r.output.find(won ? "match 2/2: campaign 1-2: " : "match 2/2: campaign 1-1: "), std::string::npos)
        << r.output;
    RunResult s = run("", "--headless --autoplay --scene gameplay-survival --matches 1 --seed 1 --data-dir " + dir);
    ASSERT_EQ(s.code, 0) << s.output;
    EXPECT_NE(s.output.find("match 1/1: survival 1: "), std::string::npos) << s.output;
}

TEST(Executable, AutoplayWithoutASceneDuelsAndEnds) {
    // The README's soak command: without --scene it plays duels and stops after the last.
    RunResult r = run("timeout 120", "--headless --autoplay --matches 2 --seed 1 --data-dir " +
                                         temp_dir("nockout-app-autoplay").string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("match 1/2: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("match 2/2: "), std::string::npos) << r.output;
}

TEST(Executable, ADamagedStoreStopsTheGameAndIsKept) {
    auto dir = temp_dir("nockout-app-damaged");
    auto file = dir / "settings.sqlite";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("this is not a database, and it is the player's", f);
        std::fclose(f);
    }
    auto before = std::filesystem::file_size(file);
    RunResult r = run("", "--headless --frames 5 --data-dir " + dir.string());
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("settings.sqlite"), std::string::npos) << r.output;
    EXPECT_EQ(std::filesystem::file_size(file), before);
}

namespace {

RunResult shell(const std::string& cmd) {
    RunResult r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

// The desktop entry starts the game without a terminal: a store that stops the start is also told
// in a message window, and the file is left as it was.
TEST(Executable, AStoreThatStopsTheStartIsToldInAWindow) {
    auto dir = temp_dir("nockout-app-window");
    auto file = dir / "settings.sqlite";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("this is not a database, and it is the player's", f);
        std::fclose(f);
    }
    const auto before = std::filesystem::file_size(file);
    // The game runs on a virtual display of its own; the window's title is looked for, then the
    // game is stopped. The server picks a free display itself (-displayfd): xvfb-run -a can hand
    // two parallel runs the same number, and the game then meets the other run's display.
    const auto script = dir / "look.sh";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>'%s/display' 2>/dev/null & xpid=$!\n"
                     "for i in $(seq 300); do [ -s '%s/display' ] && break; sleep 0.1; done\n"
                     "export DISPLAY=:$(cat '%s/display')\n"
                     "env -u SDL_VIDEODRIVER '%s' --data-dir '%s' & pid=$!\n"
                     "shown=no\n"
                     "for i in $(seq 300); do\n"
                     "  if xwininfo -root -tree | grep -q 'Nockout cannot start'; then shown=yes; break; fi\n"
                     "  sleep 0.1\n"
                     "done\n"
                     "kill $pid 2>/dev/null || echo 'the game had ended'; wait $pid; echo game=$?; kill $xpid; wait $xpid; echo shown=$shown\n",
                     dir.c_str(), dir.c_str(), dir.c_str(), NOCKOUT_BINARY, dir.c_str());
        std::fclose(f);
    }
    RunResult r = shell("timeout 120 sh " + script.string());
    EXPECT_NE(r.output.find("shown=yes"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("settings.sqlite"), std::string::npos) << r.output;
    EXPECT_EQ(std::filesystem::file_size(file), before);
    // Headless runs never wait on a window.
    RunResult headless = run("timeout 60", "--headless --frames 5 --data-dir " + dir.string());
    EXPECT_EQ(headless.code, 1) << headless.output;
}

TEST(Executable, FrameStatsWriteOneLineOfTimingsPerFrameOrRefuseAFileTheyCannotWrite) {
    auto dir = temp_dir("nockout-app-frame-stats");
    const auto csv = dir / "frames.csv";
    RunResult r = run("", "--headless --autoplay --frames 90 --seed 3 --data-dir " + dir.string() + " --frame-stats " +
                              csv.string());
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(csv);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "frame,update_ms,draw_ms,present_ms,physics_steps");
    long frames = 0, steps = 0, previous = 0;
    while (std::getline(in, line)) {
        long frame = 0, stepCount = -1;
        double update = -1, draw = -1, present = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%ld,%lf,%lf,%lf,%ld", &frame, &update, &draw, &present, &stepCount), 5) << line;
        EXPECT_EQ(frame, previous + 1);
        EXPECT_GE(update, 0);
        EXPECT_GE(draw, 0);
        EXPECT_GE(present, 0);
        EXPECT_GE(stepCount, 0);
        previous = frame;
        steps += stepCount;
        ++frames;
    }
    EXPECT_EQ(frames, 90);
    // Headless frames are exactly one physics step long.
    EXPECT_EQ(steps, 90);

    RunResult bad = run("", "--headless --frames 5 --data-dir " + dir.string() + " --frame-stats " +
                                (dir / "no-such-folder" / "frames.csv").string());
    EXPECT_EQ(bad.code, 2) << bad.output;
    EXPECT_NE(bad.output.find("cannot write the frame timings"), std::string::npos) << bad.output;
}

TEST(Executable, AnAutoplayedMatchPastTheWatchdogsBoundStopsTheRunWithOneLine) {
    // No match of any mode ends within 5 s of game time: each run stops at its first match.
    struct Case {
        const char* args;
        const char* line;
    };
    const Case cases[] = {
        {"--scene gameplay-campaign --level 2-3 --seed 4", "autoplay: campaign level 2-3, seed 4, match 1 of 3 has not ended after 5 s"},
        {"--scene gameplay-survival --seed 5", "autoplay: survival level 1, seed 5, match 1 of 3 has not ended after 5 s"},
        {"--seed 6", "autoplay: duel, seed 6, match 1 of 3 has not ended after 5 s"},
    };
    for (const Case& c : cases) {
        const std::string dir = temp_dir("nockout-app-watchdog").string();
        RunResult r = run("timeout 120", std::string("--headless --autoplay --matches 3 --hang-after 5 ") + c.args +
                                             " --data-dir " + dir);
        EXPECT_EQ(r.code, 3) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string("error: ") + c.line), std::string::npos) << r.output;
        size_t lines = 0;
        for (size_t at = r.output.find("has not ended"); at != std::string::npos; at = r.output.find("has not ended", at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << r.output;
        EXPECT_EQ(r.output.find("match 1/3"), std::string::npos) << r.output;
    }
    // The bound must be a positive number of seconds.
    EXPECT_EQ(run("", "--headless --autoplay --hang-after 0").code, 2);
}
