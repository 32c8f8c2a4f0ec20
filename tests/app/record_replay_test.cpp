// The executable records a duel, plays it back to the last hash, and refuses a file it cannot play.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace {

struct Ran {
    int code = -1;
    std::string output;
};

Ran nockout(const std::string& args) {
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + NOCKOUT_BINARY + " " + args + " 2>&1";
    Ran r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(RecordReplay, HeadlessDuelRecordsAndReplaysExactly) {
    // A folder of its own: other checkouts on the machine may run this test at the same time.
    std::string made = (std::filesystem::temp_directory_path() / "nockout-record-replay-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const std::filesystem::path dir = made;
    const std::string file = (dir / "duel.nkr").string();
    // The recording's profile has a history; the replay's is fresh: the duel must not care.
    Ran warm = nockout("--headless --frames 200 --seed 1 --data-dir " + (dir / "a").string());
    ASSERT_EQ(warm.code, 0) << warm.output;
    Ran rec = nockout("--headless --autoplay --matches 1 --seed 31 --record " + file + " --data-dir " + (dir / "a").string());
    ASSERT_EQ(rec.code, 0) << rec.output;
    EXPECT_NE(rec.output.find("record: " + file), std::string::npos) << rec.output;
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_LT(std::filesystem::file_size(file), 2048u);

    Ran play = nockout("--headless --replay " + file + " --data-dir " + (dir / "b").string());
    EXPECT_EQ(play.code, 0) << play.output;
    EXPECT_NE(play.output.find("every hash equal"), std::string::npos) << play.output;

    // A file of another version is refused before anything runs.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 6u);
    bytes[6] = bytes[6] == '9' ? '8' : '9';  // the first digit of the version text
    const std::string other = (dir / "other.nkr").string();
    std::ofstream(other, std::ios::binary) << bytes;
    Ran refused = nockout("--headless --replay " + other + " --data-dir " + (dir / "b").string());
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.output.find("was made by version"), std::string::npos) << refused.output;
    Ran missing = nockout("--headless --replay " + (dir / "none.nkr").string());
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.output.find("none.nkr"), std::string::npos) << missing.output;
    std::filesystem::remove_all(dir);
}

// Without --matches a recording run ends after the duel it records, and a headless autoplay plays
// one match and ends: the README's example runs to its end.
TEST(RecordReplay, RunsWithoutMatchesEndAfterOneDuel) {
    std::string made = (std::filesystem::temp_directory_path() / "nockout-record-end-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const std::filesystem::path dir = made;
    const std::string file = (dir / "duel.nkr").string();
    Ran rec = nockout("--headless --autoplay --seed 7 --record " + file + " --data-dir " + (dir / "a").string());
    ASSERT_EQ(rec.code, 0) << rec.output;
    EXPECT_NE(rec.output.find("record: " + file), std::string::npos) << rec.output;
    Ran play = nockout("--headless --replay " + file + " --data-dir " + (dir / "b").string());
    EXPECT_EQ(play.code, 0) << play.output;
    EXPECT_NE(play.output.find("every hash equal"), std::string::npos) << play.output;

    Ran one = nockout("--headless --autoplay --seed 7 --data-dir " + (dir / "c").string());
    EXPECT_EQ(one.code, 0) << one.output;
    EXPECT_NE(one.output.find("match 1/1: "), std::string::npos) << one.output;
    EXPECT_EQ(one.output.find("match 2/"), std::string::npos) << one.output;
    std::filesystem::remove_all(dir);
}
