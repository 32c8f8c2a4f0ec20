/*
 * Turns the system clock into local wall time counted in ticks, and converts such counts to and
 * from calendar fields. Now splits the result of NowTicks with FromTicks, while the real clock's
 * reading is built up through ToTicks. A single atomic override replaces the real clock for all
 * threads while it is set. Because the count follows local wall time, it can jump when the zone's
 * offset changes.
 */
#include "platform/core/local_clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace nk {
namespace {

// Days from 0001-01-01 in the proleptic Gregorian calendar (H. Hinnant's civil-day algorithm,
// shifted from 1970 to year 1).
constexpr int64_t kDaysFromYear1To1970 = 719162;

// Years are counted from March, which puts the leap day last and lets one formula cover the month
// lengths. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
// 135080 - 719468 is 0, leaving 719162.
constexpr int64_t days_from_civil(int64_t y, int m, int d) noexcept {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kDaysFromYear1To1970;  // 719468: 0000-03-01 to 1970
}

struct Civil {
    int64_t y;
    int m, d;
};

// The inverse of days_from_civil. Day 0 gives z 306, era 0, yoe 0, doy 306 and mp 10, which is day
// 1 of month 1; the year goes up by one for January and February, giving year 1.
constexpr Civil civil_from_days(int64_t days_since_year1) noexcept {
    int64_t z = days_since_year1 - kDaysFromYear1To1970 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

static_assert(days_from_civil(1, 1, 1) == 0);
static_assert(days_from_civil(1970, 1, 1) == kDaysFromYear1To1970);

// This one value means "use the real clock", so it cannot itself serve as a frozen time.
constexpr int64_t kNoOverride = INT64_MIN;
std::atomic<int64_t> g_override{kNoOverride};

int64_t real_now_ticks() noexcept {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto since_epoch = duration_cast<nanoseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(since_epoch / 1'000'000'000);
    int64_t sub_ticks = (since_epoch % 1'000'000'000) / 100;
    // Division truncates toward zero, so times before 1970 leave a negative rest: 0.3 s before it
    // gives -3,000,000 ticks, which becomes 7,000,000 with one second borrowed.
    if (sub_ticks < 0) {
        sub_ticks += kTicksPerSecond;
        --secs;
    }
    std::tm local{};
    if (localtime_r(&secs, &local) == nullptr) {
        // No time zone data: fall back to UTC rather than failing the caller.
        gmtime_r(&secs, &local);
    }
    const LocalDateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour, local.tm_min, local.tm_sec};
    return LocalClock::ToTicks(t) + sub_ticks;
}

}  // namespace

int64_t LocalClock::NowTicks() {
    const int64_t forced = g_override.load();
    return forced != kNoOverride ? forced : real_now_ticks();
}

LocalDateTime LocalClock::Now() { return FromTicks(NowTicks()); }

int64_t LocalClock::ToTicks(const LocalDateTime& t) noexcept {
    const int64_t days = days_from_civil(t.year, t.month, t.day);
    const int64_t secs = days * 86400 + int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 + t.second;
    return secs * kTicksPerSecond;
}

LocalDateTime LocalClock::FromTicks(int64_t ticks) noexcept {
    int64_t days = ticks / kTicksPerDay;
    int64_t rest = ticks % kTicksPerDay;
    // The same borrowing for counts before year 1: tick -1 is the last tick of day -1.
    if (rest < 0) {
        rest += kTicksPerDay;
        --days;
    }
    const Civil c = civil_from_days(days);
    // Anything below a second is dropped, so a round trip through ToTicks lands on the whole
    // second.
    const int64_t secs = rest / kTicksPerSecond;
    return {static_cast<int>(c.y), c.m, c.d, static_cast<int>(secs / 3600),
            static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60)};
}

void LocalClock::SetNowForTesting(std::optional<int64_t> ticks) noexcept {
    g_override.store(ticks ? *ticks : kNoOverride);
}

void LocalClock::AdvanceForTesting(int64_t ticks) noexcept {
    // Advancing the real clock first freezes it at its current value.
    int64_t current = g_override.load();
    if (current == kNoOverride) current = real_now_ticks();
    g_override.store(current + ticks);
}

}  // namespace nk
