// A match reaches its random stream, its store and its kept log lines through the thread it runs
// on: what a second thread does to its own never shows on the first.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/store/settings_store.h"

namespace {

TEST(PerThread, StreamStoreAndLogAreTheThreadsOwn) {
    auto mine = nk::make_memory_store();
    nk::set_store(mine.get());
    nk::set_log_silent(true);
    (void)nk::take_log_lines();
    nk::rng().Seed(7);
    nk::Random expected(7);
    const int first = nk::rng().Range(0, 1 << 30);
    EXPECT_EQ(first, expected.Range(0, 1 << 30));

    nk::SettingsStore* seenThere = mine.get();
    std::vector<std::string> keptThere;
    std::thread other([&] {
        seenThere = nk::current_store();
        auto theirs = nk::make_memory_store();
        nk::set_store(theirs.get());
        nk::store().SetInt("Kills", 9);
        nk::rng().Seed(99);
        for (int i = 0; i < 100; ++i) (void)nk::rng().Range(0, 10);
        nk::RunLog run;
        nk::log_info("a line of the other run");
        keptThere = nk::take_log_lines();
        nk::set_store(nullptr);
    });
    other.join();

    EXPECT_EQ(seenThere, nullptr);  // a new thread starts with no store
    EXPECT_EQ(&nk::store(), mine.get());
    EXPECT_EQ(nk::store().GetInt("Kills", 0), 0);
    // This thread's stream goes on where it was.
    EXPECT_EQ(nk::rng().Range(0, 1 << 30), expected.Range(0, 1 << 30));
    ASSERT_EQ(keptThere.size(), 1u);
    EXPECT_EQ(keptThere[0], "info: a line of the other run");
    EXPECT_TRUE(nk::take_log_lines().empty());

    // Without a run's log the lines go to the process's, whichever thread logs them.
    std::thread plain([] { nk::log_warning("from a painting thread"); });
    plain.join();
    const auto lines = nk::take_log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "warning: from a painting thread");
    nk::set_log_silent(false);
    nk::set_store(nullptr);
}

}  // namespace
