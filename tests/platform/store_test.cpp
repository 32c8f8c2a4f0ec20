#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/store/settings_store.h"

namespace fs = std::filesystem;

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/nk-store-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file() const { return dir_ / "nested" / "settings.db"; }

    fs::path dir_;
};

void write_every_kind(nk::SettingsStore& s) {
    s.SetInt("coins", -123456);
    s.SetInt("max", 2147483647);
    s.SetFloat("gold", 1.5e7f + 1.0f);
    s.SetFloat("tiny", 0.1f);
    s.SetString("text", "a'b\"c; DROP TABLE settings; --");
    s.SetString("empty", "");
    s.SetString("unicode", "M\xC3\xA9lanie \xE2\x9C\x93");
    s.SetString("nul", std::string("a\0b", 3));
}

void expect_every_kind(const nk::SettingsStore& s) {
    EXPECT_EQ(s.GetInt("coins"), -123456);
    EXPECT_EQ(s.GetInt("max"), 2147483647);
    EXPECT_EQ(s.GetFloat("gold"), 1.5e7f + 1.0f);
    EXPECT_EQ(s.GetFloat("tiny"), 0.1f);
    EXPECT_EQ(s.GetString("text"), "a'b\"c; DROP TABLE settings; --");
    EXPECT_EQ(s.GetString("empty", "def"), "");
    EXPECT_TRUE(s.HasKey("empty"));
    EXPECT_EQ(s.GetString("unicode"), "M\xC3\xA9lanie \xE2\x9C\x93");
    EXPECT_EQ(s.GetString("nul"), std::string("a\0b", 3));
    // A read of another kind, or of a missing key, gets the default.
    EXPECT_EQ(s.GetInt("gold", 9), 9);
    EXPECT_EQ(s.GetFloat("coins", 2.5f), 2.5f);
    EXPECT_EQ(s.GetString("coins", "x"), "x");
    EXPECT_EQ(s.GetInt("missing", 4), 4);
    EXPECT_FALSE(s.HasKey("missing"));
}

TEST_F(StoreTest, EveryKindRoundTripsAndSurvivesReopening) {
    {
        auto s = nk::open_sqlite_store(file());
        write_every_kind(*s);
        expect_every_kind(*s);
        s->SetInt("overwritten", 1);
        s->SetString("overwritten", "now text");
        s->SetInt("deleted", 5);
        s->DeleteKey("deleted");
    }
    auto s = nk::open_sqlite_store(file());
    expect_every_kind(*s);
    EXPECT_EQ(s->GetInt("overwritten", -1), -1);
    EXPECT_EQ(s->GetString("overwritten"), "now text");
    EXPECT_FALSE(s->HasKey("deleted"));
    s->DeleteAll();
    EXPECT_FALSE(s->HasKey("coins"));
}

TEST(MemoryStore, BehavesLikeTheFileStore) {
    auto s = nk::make_memory_store();
    write_every_kind(*s);
    expect_every_kind(*s);
    s->DeleteAll();
    EXPECT_FALSE(s->HasKey("coins"));
}

TEST_F(StoreTest, DamagedFileIsReportedAndLeftUntouched) {
    fs::create_directories(file().parent_path());
    std::string garbage;
    for (int i = 0; i < 8192; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) % 251));
    {
        std::ofstream out(file(), std::ios::binary);
        out << garbage;
    }
    try {
        auto s = nk::open_sqlite_store(file());
        FAIL() << "a garbage file opened as a store";
    } catch (const nk::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(file().string()), std::string::npos) << e.what();
    }
    std::ifstream in(file(), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, garbage);
}

TEST_F(StoreTest, DamagedPageInsideAValidFileIsReported) {
    {
        auto s = nk::open_sqlite_store(file());
        for (int i = 0; i < 2000; ++i) s->SetString("key" + std::to_string(i), std::string(100, 'x'));
    }
    // Fold the write-ahead log into the file first, so the damage lands in the pages that are read.
    fs::remove(fs::path(file().string() + "-wal"));
    fs::remove(fs::path(file().string() + "-shm"));
    const auto size = fs::file_size(file());
    ASSERT_GT(size, 8192u);
    {
        std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size / 2));
        const std::string junk(4096, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    EXPECT_THROW((void)nk::open_sqlite_store(file()), nk::StoreError);
}

TEST_F(StoreTest, FolderThatCannotBeCreatedIsReported) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "plainfile") << "x";
    try {
        (void)nk::open_sqlite_store(dir_ / "plainfile" / "settings.db");
        FAIL();
    } catch (const nk::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("plainfile"), std::string::npos) << e.what();
    }
}

// A child writes as fast as it can and reports each write that returned; it is killed mid-burst.
// Every reported write must be there after reopening.
TEST_F(StoreTest, WritesThatReturnedSurviveAKill) {
    { auto s = nk::open_sqlite_store(file()); }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        auto s = nk::open_sqlite_store(file());
        for (int i = 0;; ++i) {
            s->SetInt("k" + std::to_string(i), i);
            s->SetInt("last", i);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    close(fds[1]);
    int last = -1, got = 0;
    while (last < 40 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    kill(child, SIGKILL);
    // Drain what the child reported before it died.
    while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 40);

    auto s = nk::open_sqlite_store(file());
    EXPECT_GE(s->GetInt("last", -1), last);
    for (int i = 0; i <= last; ++i) ASSERT_EQ(s->GetInt("k" + std::to_string(i), -1), i) << i;
}

TEST(DataDir, FollowsTheEnvironmentInOrder) {
    const char* keep_nk = std::getenv("NOCKOUT_DATA_DIR");
    const char* keep_xdg = std::getenv("XDG_DATA_HOME");
    const char* keep_home = std::getenv("HOME");
    const std::string nk_v = keep_nk ? keep_nk : "", xdg_v = keep_xdg ? keep_xdg : "",
                      home_v = keep_home ? keep_home : "";

    setenv("NOCKOUT_DATA_DIR", "/tmp/nk-a", 1);
    setenv("XDG_DATA_HOME", "/tmp/nk-x", 1);
    setenv("HOME", "/tmp/nk-h", 1);
    EXPECT_EQ(nk::default_data_dir(), fs::path("/tmp/nk-a"));
    unsetenv("NOCKOUT_DATA_DIR");
    EXPECT_EQ(nk::default_data_dir(), fs::path("/tmp/nk-x/nockout"));
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(nk::default_data_dir(), fs::path("/tmp/nk-h/.local/share/nockout"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(nk::default_data_dir(), fs::path("/tmp/nk-h/.local/share/nockout"));

    auto restore = [](const char* name, const char* had, const std::string& v) {
        if (had) setenv(name, v.c_str(), 1); else unsetenv(name);
    };
    restore("NOCKOUT_DATA_DIR", keep_nk, nk_v);
    restore("XDG_DATA_HOME", keep_xdg, xdg_v);
    restore("HOME", keep_home, home_v);
}

}  // namespace
