// End-to-end runs of the real executable.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

std::filesystem::path temp_dir(const char* name) {
    auto d = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

}  // namespace

TEST(Executable, HeadlessRunStopsAfterItsFrames) {
    auto dir = temp_dir("nockout-app-headless");
    RunResult r = run("", "--headless --frames 120 --seed 5 --scene demo --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "settings.sqlite"));
}

TEST(Executable, WithoutADisplayItPointsAtHeadless) {
    auto dir = temp_dir("nockout-app-nodisplay");
    RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "--frames 5 --data-dir " + dir.string());
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(Executable, BadCommandLinesAreRefused) {
    const char* cases[] = {"--frames", "--frames ten", "--size 10", "--bogus", "--headless --screenshot x.png"};
    for (const char* args : cases) {
        RunResult r = run("", std::string(args) + " --data-dir " + temp_dir("nockout-app-bad").string());
        EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
    }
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
