// The local clock the per-day features count on: ticks of 100 ns since 0001-01-01.
#include <gtest/gtest.h>

#include <ctime>

#include "data/game_utils.h"
#include "platform/core/local_clock.h"

namespace nockout {
namespace {

TEST(LocalClock, TicksMatchTheCalendar) {
    struct Case {
        nk::LocalDateTime t;
        int64_t ticks;
    };
    // Values as .NET's DateTime(...).Ticks gives them.
    const Case cases[] = {
        {{1, 1, 1, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0}, 621355968000000000},
        {{2000, 2, 29, 0, 0, 0}, 630873792000000000},
        {{2017, 12, 20, 0, 0, 0}, 636493248000000000},
        {{2019, 10, 8, 13, 45, 30}, 637061391300000000},
        {{9999, 12, 31, 23, 59, 59}, 3155378975990000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nk::LocalClock::ToTicks(c.t), c.ticks) << c.t.year;
        // The added 9,999,999 ticks are one short of a second, so the second must come back
        // unchanged: FromTicks has to cut off the fraction, not round it.
        const nk::LocalDateTime back = nk::LocalClock::FromTicks(c.ticks + 9'999'999);
        EXPECT_EQ(back.Date(), c.t.Date());
        EXPECT_EQ(back.hour * 3600 + back.minute * 60 + back.second, c.t.hour * 3600 + c.t.minute * 60 + c.t.second);
    }
}

TEST(LocalClock, EveryDayRoundTrips) {
    // Only a start value below 0001-01-01. The 3,652,059 days of the years 1 to 9999 must then
    // give strictly rising dates that end on 9999-12-31.
    nk::LocalDate previous{0, 12, 31};
    for (int64_t day = 0; day < 3'652'059; day += 1) {
        const nk::LocalDate d = nk::LocalClock::FromTicks(day * nk::kTicksPerDay).Date();
        ASSERT_LT(previous, d) << day;
        ASSERT_EQ(GameUtils::DateToTicks(d), day * nk::kTicksPerDay) << d.year << "-" << d.month << "-" << d.day;
        previous = d;
    }
    EXPECT_EQ(previous, (nk::LocalDate{9999, 12, 31}));
}

TEST(LocalClock, NowIsTheLocalWallClockUnlessATestFreezesIt) {
    nk::LocalClock::SetNowForTesting(std::nullopt);
    const std::time_t secs = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&secs, &local), nullptr);
    // tm_year counts from 1900 and tm_mon from 0.
    const int64_t expected = nk::LocalClock::ToTicks(
        {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
    // The two clocks are read at different moments and std::time has no fraction, so 3 seconds are
    // allowed. A double is exact only to about 128 ticks at this size, which is far less.
    EXPECT_NEAR(static_cast<double>(nk::LocalClock::NowTicks()), static_cast<double>(expected), 3.0 * nk::kTicksPerSecond);

    nk::LocalClock::SetNowForTesting(1234);
    EXPECT_EQ(nk::LocalClock::NowTicks(), 1234);
    nk::LocalClock::AdvanceForTesting(nk::kTicksPerDay);
    // Tick 1234 lies in the first day, so one day more gives 0001-01-02.
    EXPECT_EQ(nk::LocalClock::Today(), (nk::LocalDate{1, 1, 2}));
    nk::LocalClock::SetNowForTesting(std::nullopt);
    EXPECT_GT(nk::LocalClock::NowTicks(), expected - nk::kTicksPerSecond);
}

}  // namespace
}  // namespace nockout
