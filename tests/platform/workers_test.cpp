// Jobs in child processes: every result comes back, none of them touched the parent's memory,
// and a child that dies is reported.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <map>
#include <set>

#include "platform/core/workers.h"

TEST(Workers, EveryJobRunsInAChildAndComesBack) {
    int touched = 0;
    std::map<int, std::string> results;
    std::string error;
    const bool ok = nk::run_in_workers(
        23, 4,
        [&](int job) {
            ++touched;  // the child's copy
            return std::to_string(job * job) + ":" + std::to_string(::getpid()) + std::string(job * 1000 + 1, 'x');
        },
        [&](int job, const std::string& r) { results[job] = r; }, error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(touched, 0);
    ASSERT_EQ(results.size(), 23u);
    std::set<std::string> pids;
    for (auto& [job, r] : results) {
        EXPECT_EQ(r.substr(0, r.find(':')), std::to_string(job * job));
        EXPECT_EQ(r.size() - r.find('x'), static_cast<size_t>(job * 1000 + 1));
        const std::string pid = r.substr(r.find(':') + 1, r.find('x') - r.find(':') - 1);
        EXPECT_NE(pid, std::to_string(::getpid()));
        pids.insert(pid);
    }
    EXPECT_EQ(pids.size(), 4u);
}

TEST(Workers, AChildThatDiesIsReported) {
    std::string error;
    int got = 0;
    const bool ok = nk::run_in_workers(
        6, 2,
        [](int job) {
            if (job == 3) std::raise(SIGKILL);
            return std::string("fine");
        },
        [&](int, const std::string&) { ++got; }, error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("signal"), std::string::npos) << error;
    EXPECT_EQ(got, 4);  // the other child's three, and the dead child's job before it
}
