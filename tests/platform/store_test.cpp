/*
 * Checks that a settings store keeps what it was given: every kind of value, nested transactions,
 * and the file's fate when it is damaged, read-only, out of room or its writer is killed. Both the
 * SQLite file store and the memory store go through the same value checks and transaction cases,
 * so they must agree. File tests work in a temporary folder of their own and usually close a store
 * before opening it again, so that what they read comes from disk. Where a process has to die,
 * lose its rights or hit a size limit, a forked child does it and the parent judges by a pipe, the
 * exit status and a fresh open.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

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
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/nk-store-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // SetUp does not create "nested", so the first open of this path also has to create the parent
    // folder.
    fs::path file() const { return dir_ / "nested" / "settings.db"; }

    fs::path dir_;
};

void write_every_kind(nk::SettingsStore& s) {
    s.SetInt("coins", -123456);
    s.SetInt("max", 2147483647);
    // 15000001 is below 2^24, so a float holds it exactly, but it needs eight digits: a store that
    // went through six-digit text would give back 15000000.
    s.SetFloat("gold", 1.5e7f + 1.0f);
    s.SetFloat("tiny", 0.1f);
    s.SetString("text", "a'b\"c; DROP TABLE settings; --");
    s.SetString("empty", "");
    s.SetString("unicode", "M\xC3\xA9lanie \xE2\x9C\x93");
    // The explicit length 3 keeps the byte after the NUL; built from the bare literal, the string
    // would end at "a".
    s.SetString("nul", std::string("a\0b", 3));
}

void expect_every_kind(const nk::SettingsStore& s) {
    EXPECT_EQ(s.GetInt("coins"), -123456);
    EXPECT_EQ(s.GetInt("max"), 2147483647);
    EXPECT_EQ(s.GetFloat("gold"), 1.5e7f + 1.0f);
    EXPECT_EQ(s.GetFloat("tiny"), 0.1f);
    EXPECT_EQ(s.GetString("text"), "a'b\"c; DROP TABLE settings; --");
    // The non-empty default tells a stored empty string from a missing key: only a store that lost
    // the entry would answer "def".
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
        // Changing a key's kind must replace the entry. After reopening, GetInt falls back to -1,
        // which shows that the old number is not left beside the text.
        s->SetInt("overwritten", 1);
        s->SetString("overwritten", "now text");
        s->SetInt("deleted", 5);
        s->DeleteKey("deleted");
    }
    // The first store went out of scope above, so these reads cannot be answered from its memory.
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
    // The garbage is written before any store has been opened, so the test has to make the folder
    // itself.
    fs::create_directories(file().parent_path());
    std::string garbage;
    // A fixed formula gives the same bytes on each run: 13 for i = 0, then 7932 % 251 = 151 for i
    // = 1. The largest product, 8191 * 7919, still fits in an int.
    for (int i = 0; i < 8192; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) % 251));
    {
        std::ofstream out(file(), std::ios::binary);
        out << garbage;
    }
    try {
        auto s = nk::open_sqlite_store(file());
        // FAIL returns from the test instead of throwing, so the handler below only sees an error
        // raised by the open.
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
        // 2000 values of 100 characters are at least 200,000 bytes, which spreads the data over
        // many pages and leaves a middle to damage.
        for (int i = 0; i < 2000; ++i) s->SetString("key" + std::to_string(i), std::string(100, 'x'));
    }
    // Fold the write-ahead log into the file first, so the damage lands in the pages that are read.
    fs::remove(fs::path(file().string() + "-wal"));
    // fs::remove returns false for a file that is not there, so it does not matter whether closing
    // the store already removed it.
    fs::remove(fs::path(file().string() + "-shm"));
    const auto size = fs::file_size(file());
    // With more than 8192 bytes, the half-way point lies past the first 4096 and the 4096 bytes of
    // junk end before the end of the file. The start of the file stays valid and its size does not
    // change.
    ASSERT_GT(size, 8192u);
    {
        std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size / 2));
        const std::string junk(4096, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    // The open itself must throw; finding the damage only at a later read would fail this test.
    EXPECT_THROW((void)nk::open_sqlite_store(file()), nk::StoreError);
}

TEST_F(StoreTest, FolderThatCannotBeCreatedIsReported) {
    fs::create_directories(dir_);
    // The temporary stream is closed at the end of this statement, so a regular file stands where
    // the open below needs a folder.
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
    // The store was opened and closed again before the fork: an SQLite connection must not be
    // carried into a child, so each process opens its own.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        auto s = nk::open_sqlite_store(file());
        for (int i = 0;; ++i) {
            // The order matters: the numbered key first, then "last", then the report. A number
            // that reaches the parent therefore stands for two writes that have both returned.
            s->SetInt("k" + std::to_string(i), i);
            s->SetInt("last", i);
            // An int is far below the size up to which pipe writes are atomic, so the kill cannot
            // leave half a number for the parent to read.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    // The parent must give up its own write end, or the draining loop below would never see the
    // end of the pipe and would hang.
    close(fds[1]);
    int last = -1, got = 0;
    while (last < 40 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    // SIGKILL cannot be caught, so no destructor in the child gets to close the store or flush
    // anything.
    kill(child, SIGKILL);
    // Drain what the child reported before it died.
    while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Rules out a child that ended by itself, for example through _exit(1) after a failed report.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 40);

    auto s = nk::open_sqlite_store(file());
    // At least, not equal: the child may have stored a further number and been killed before
    // reporting it.
    EXPECT_GE(s->GetInt("last", -1), last);
    for (int i = 0; i <= last; ++i) ASSERT_EQ(s->GetInt("k" + std::to_string(i), -1), i) << i;
}

// --- Transactions: the same rules for the file store and the memory store ---

struct StoreKind {
    const char* name;
    bool file;
};

class TransactionTest : public StoreTest, public ::testing::WithParamInterface<StoreKind> {
protected:
    void SetUp() override {
        // The base goes first because reopen needs dir_ for the file store's path.
        StoreTest::SetUp();
        reopen();
    }
    void TearDown() override {
        // Closes the store while its folder still exists; the base then deletes the folder.
        s_.reset();
        StoreTest::TearDown();
    }
    // The file store is read back from disk; the memory store lives on.
    void reopen() {
        if (GetParam().file) {
            // Without this reset the new store would be opened while the old one still held the
            // file, since the right side of the assignment runs before the old pointer is
            // released.
            s_.reset();
            s_ = nk::open_sqlite_store(file());
        } else if (!s_) {
            s_ = nk::make_memory_store();
        }
    }
    nk::SettingsStore& s() { return *s_; }

    std::unique_ptr<nk::SettingsStore> s_;
};

// A type of its own, so the cases swallow just the exception they threw and anything the store
// throws still fails the test.
struct Boom : std::runtime_error {
    Boom() : std::runtime_error("boom") {}
};

TEST_P(TransactionTest, WritesLandTogetherOrNotAtAll) {
    s().SetInt("coins", 2000);
    s().SetString("deal", "old");
    struct Case {
        const char* name;
        std::function<void(nk::SettingsStore&)> run;
        int coins;          // after reopening
        const char* deal;   // after reopening
        bool chest;         // key "chest" present after reopening
    };
    const Case cases[] = {
        {"committed", [](nk::SettingsStore& st) {
             st.Atomically([&] { st.SetInt("coins", 0); st.SetInt("chest", 1); st.SetString("deal", "new"); });
         }, 0, "new", true},
        {"thrown out of", [](nk::SettingsStore& st) {
             try {
                 st.Atomically([&] { st.SetInt("coins", 0); st.SetInt("chest", 1); st.DeleteKey("deal"); throw Boom(); });
             } catch (const Boom&) {}
         }, 2000, "old", false},
        {"scope left without commit", [](nk::SettingsStore& st) {
             // No Commit is called, so the destructor at the end of the lambda has to undo both
             // writes.
             nk::StoreTransaction tx(st);
             st.SetInt("coins", 0);
             st.SetInt("chest", 1);
         }, 2000, "old", false},
        {"rolled back by hand then written", [](nk::SettingsStore& st) {
             nk::StoreTransaction tx(st);
             st.SetInt("coins", 0);
             tx.Rollback();
             st.SetInt("chest", 1);  // outside any transaction now: commits on its own
         }, 2000, "old", true},
        {"delete all undone", [](nk::SettingsStore& st) {
             nk::StoreTransaction tx(st);
             st.DeleteAll();
         }, 2000, "old", false},
        {"inner thrown, outer committed", [](nk::SettingsStore& st) {
             // The inner block takes back only its own writes: coins returns to 2000 and deal to
             // "old", while chest, set by the outer block before it, is committed.
             st.Atomically([&] {
                 st.SetInt("chest", 1);
                 try {
                     st.Atomically([&] { st.SetInt("coins", 0); st.SetString("deal", "inner"); throw Boom(); });
                 } catch (const Boom&) {}
             });
         }, 2000, "old", true},
        {"inner committed, outer thrown", [](nk::SettingsStore& st) {
             try {
                 st.Atomically([&] {
                     // An inner commit only hands its writes to the enclosing transaction, so the
                     // throw that follows undoes them too.
                     st.Atomically([&] { st.SetInt("coins", 0); st.SetInt("chest", 1); });
                     throw Boom();
                 });
             } catch (const Boom&) {}
         }, 2000, "old", false},
        {"three deep, middle undone", [](nk::SettingsStore& st) {
             // Middle ends without a commit and takes with it its own coins = 5 and the chest that
             // inner had committed into it. Only deal = "outer" belongs to the outermost level and
             // survives.
             nk::StoreTransaction outer(st);
             st.SetString("deal", "outer");
             {
                 nk::StoreTransaction middle(st);
                 st.SetInt("coins", 5);
                 {
                     nk::StoreTransaction inner(st);
                     st.SetInt("chest", 1);
                     inner.Commit();
                 }
             }
             outer.Commit();
         }, 2000, "outer", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so each starts by putting back the values that the one before
        // may have changed.
        s().SetInt("coins", 2000);
        s().SetString("deal", "old");
        s().DeleteKey("chest");
        c.run(s());
        // Checked before reopening, because a new file store would start at depth 0 and hide a
        // transaction left open.
        EXPECT_EQ(s().TransactionDepth(), 0);
        reopen();
        EXPECT_EQ(s().GetInt("coins", -1), c.coins);
        // The default "gone" tells a deal that stayed deleted from one that was restored to "old".
        EXPECT_EQ(s().GetString("deal", "gone"), c.deal);
        EXPECT_EQ(s().HasKey("chest"), c.chest);
    }
}

TEST_P(TransactionTest, ReadsInsideSeeTheTransactionsOwnWrites) {
    s().SetInt("coins", 10);
    // Atomically passes on what the callable returns: 10 - 4 = 6, read back before the commit.
    const int seen = s().Atomically([&] {
        s().SetInt("coins", s().GetInt("coins") - 4);
        EXPECT_EQ(s().TransactionDepth(), 1);
        return s().GetInt("coins");
    });
    EXPECT_EQ(seen, 6);
    EXPECT_EQ(s().TransactionDepth(), 0);
}

TEST_P(TransactionTest, CommittingTwiceIsRefused) {
    nk::StoreTransaction tx(s());
    tx.Commit();
    // The refused second commit must not lower the depth again, hence the check for 0 after it.
    EXPECT_THROW(tx.Commit(), nk::StoreError);
    EXPECT_EQ(s().TransactionDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, TransactionTest,
                         ::testing::Values(StoreKind{"File", true}, StoreKind{"Memory", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reports over a pipe how far the child got, then waits to be killed.
void child_report(int fd, char what) {
    // _exit ends the child at once, without running the exit handlers or flushing the buffers it
    // inherited from the test program.
    if (write(fd, &what, 1) != 1) _exit(1);
}

// A process killed in the middle of a transaction leaves none of it on disk.
TEST_F(StoreTest, AKilledTransactionLeavesNothing) {
    {
        auto s = nk::open_sqlite_store(file());
        s->SetInt("coins", 2000);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        auto s = nk::open_sqlite_store(file());
        nk::StoreTransaction tx(*s);
        s->SetInt("coins", 0);
        for (int i = 0; i < 500; ++i) s->SetString("item" + std::to_string(i), std::string(200, 'x'));
        child_report(fds[1], 'w');
        // Holds the child inside the open transaction: tx is neither committed nor destroyed, so
        // the kill is what ends it.
        pause();
        _exit(0);
    }
    close(fds[1]);
    char got = 0;
    // Blocks until the child has made all its writes. If the child dies earlier, the read returns
    // 0 and the test fails instead of hanging, because the parent has closed its own write end.
    ASSERT_EQ(read(fds[0], &got, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto s = nk::open_sqlite_store(file());
    EXPECT_EQ(s->GetInt("coins", -1), 2000);
    EXPECT_FALSE(s->HasKey("item0"));
    EXPECT_FALSE(s->HasKey("item499"));
}

// A disk that fills up: the file may not grow. The child reports each step as an exit code.
// 0: the commit failed with StoreError, the store still holds the old values and takes new small
// writes once space is free again.
TEST_F(StoreTest, ACommitTheDiskRefusesKeepsNothingOfItAndTheStoreGoesOn) {
    {
        auto s = nk::open_sqlite_store(file());
        s->SetInt("coins", 2000);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills a process that writes past its file size limit. Ignored,
        // the write fails with an error that the store can report.
        signal(SIGXFSZ, SIG_IGN);
        auto s = nk::open_sqlite_store(file());
        const std::string wal = file().string() + "-wal";
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // The limit applies to each file separately, so the larger of the two sets it, plus 4096
        // bytes. The 200,000 bytes of values below cannot fit in that. The hard limit stays as it
        // was, so that the soft one can be raised again later.
        const rlimit small{static_cast<rlim_t>(std::max(fs::file_size(file()), fs::file_size(wal)) + 4096),
                           limit.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(10);
        bool refused = false;
        try {
            s->Atomically([&] {
                s->SetInt("coins", 0);
                for (int i = 0; i < 400; ++i) s->SetString("item" + std::to_string(i), std::string(500, 'x'));
            });
        } catch (const nk::StoreError&) {
            refused = true;
        }
        if (!refused) _exit(11);
        // A failed commit must also end the transaction, or the later writes would be nested in
        // one that never finishes.
        if (s->TransactionDepth() != 0) _exit(12);
        if (s->GetInt("coins", -1) != 2000) _exit(13);
        if (s->HasKey("item0")) _exit(14);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(15);
        try {
            s->Atomically([&] { s->SetInt("coins", 1500); s->SetInt("chest", 1); });
        } catch (const nk::StoreError&) {
            _exit(16);
        }
        // Leaves without destroying the store, so the parent finds the second transaction on disk
        // although the store was never closed in order.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto s = nk::open_sqlite_store(file());
    EXPECT_EQ(s->GetInt("coins", -1), 1500);
    EXPECT_EQ(s->GetInt("chest", -1), 1);
    EXPECT_FALSE(s->HasKey("item0"));
}

// A store the player may not write is reported as such, naming the path, and left as it is.
// Tests run as root, which may write anything: the check runs in a child that gives that up.
TEST_F(StoreTest, AStoreThatCannotBeWrittenSaysSoAndNamesThePath) {
    {
        auto s = nk::open_sqlite_store(file());
        s->SetInt("coins", 2000);
    }
    const fs::path folder = file().parent_path();
    struct Case {
        const char* name;
        mode_t folderMode, fileMode;
        // The path the message has to contain: the folder when the folder is read-only, the file
        // when the file is.
        std::string named;
    };
    const Case cases[] = {
        {"read-only folder", 0555, 0666, folder.string()},
        {"read-only file", 0777, 0444, file().string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mkdtemp creates the folder for its owner alone; a child that has given up root could not
        // even reach the store inside it.
        ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        // The store's side files get the same mode as the main one; they may not exist after a
        // close, hence the check.
        for (const char* end : {"", "-wal", "-shm"}) {
            const fs::path f = file().string() + end;
            if (fs::exists(f)) {
                ASSERT_EQ(chmod(f.c_str(), c.fileMode), 0);
            }
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // The group has to go first: once the user is no longer root, the process may not
            // change its group. When the tests do not run as root, the modes already apply and
            // nothing is dropped.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(20);
            // Sent as it is if the open succeeds, so the parent's checks fail and print "opened".
            std::string message = "opened";
            try {
                auto s = nk::open_sqlite_store(file());
            } catch (const nk::StoreError& e) {
                message = e.what();
            }
            if (write(fds[1], message.data(), message.size()) < 0) _exit(21);
            _exit(0);
        }
        close(fds[1]);
        std::string message;
        char buf[512];
        // Reads until the child's end of the pipe is closed, so a message longer than the buffer
        // still arrives whole.
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(message.find("cannot be written"), std::string::npos) << message;
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
        // Missing rights must not be mistaken for a damaged file.
        EXPECT_EQ(message.find("damaged"), std::string::npos) << message;
    }
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    for (const char* end : {"", "-wal", "-shm"}) {
        const fs::path f = file().string() + end;
        if (fs::exists(f)) {
            ASSERT_EQ(chmod(f.c_str(), 0666), 0);
        }
    }
    auto s = nk::open_sqlite_store(file());
    EXPECT_EQ(s->GetInt("coins", -1), 2000);
}

TEST(DataDir, FollowsTheEnvironmentInOrder) {
    const char* keep_nk = std::getenv("NOCKOUT_DATA_DIR");
    const char* keep_xdg = std::getenv("XDG_DATA_HOME");
    const char* keep_home = std::getenv("HOME");
    // Copies the values, because setenv may invalidate what getenv returned. The pointers are used
    // later only to tell a variable that was set from one that was not.
    const std::string nk_v = keep_nk ? keep_nk : "", xdg_v = keep_xdg ? keep_xdg : "",
                      home_v = keep_home ? keep_home : "";

    setenv("NOCKOUT_DATA_DIR", "/tmp/nk-a", 1);
    setenv("XDG_DATA_HOME", "/tmp/nk-x", 1);
    setenv("HOME", "/tmp/nk-h", 1);
    EXPECT_EQ(nk::default_data_dir(), fs::path("/tmp/nk-a"));
    unsetenv("NOCKOUT_DATA_DIR");
    // The program's own variable is taken as the folder itself, while the shared locations get a
    // "nockout" folder below them.
    EXPECT_EQ(nk::default_data_dir(), fs::path("/tmp/nk-x/nockout"));
    // A relative path here is passed over, and the result falls through to HOME as if the variable
    // were not set.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(nk::default_data_dir(), fs::path("/tmp/nk-h/.local/share/nockout"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(nk::default_data_dir(), fs::path("/tmp/nk-h/.local/share/nockout"));

    auto restore = [](const char* name, const char* had, const std::string& v) {
        // A variable that was not set before is removed again, not left empty: the environment
        // belongs to the whole process, and later tests would see the difference.
        if (had) setenv(name, v.c_str(), 1); else unsetenv(name);
    };
    restore("NOCKOUT_DATA_DIR", keep_nk, nk_v);
    restore("XDG_DATA_HOME", keep_xdg, xdg_v);
    restore("HOME", keep_home, home_v);
}

}  // namespace
