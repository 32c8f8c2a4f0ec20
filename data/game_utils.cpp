/*
 * Merges equipment effects, does tick and date arithmetic, and packs a world and level into one
 * campaign id. A deadline can start as text in GetDate, become ticks at local midnight in
 * DateToTicks, and be set against the local clock in GetTimeLeftInTicks; GetHours, GetMinutes and
 * GetSeconds then split what remains. A tick is 100 nanoseconds.
 */
#include "data/game_utils.h"

#include <algorithm>

#include "data/format_error.h"
#include "data/text_format.h"
#include "platform/core/random.h"

namespace nockout {
namespace {
constexpr int64_t kTicksPerHour = 36'000'000'000;
constexpr int64_t kTicksPerMinute = 600'000'000;

// The month is checked before it indexes kDays. Century years are leap only when divisible by 400:
// 2000 has a 29 February, 1900 does not.
bool is_calendar_date(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}
}  // namespace

std::vector<Equipment_Effect> GameUtils::SumarizeEquipmentEffect(const std::vector<Equipment_Effect>& body,
                                                                  const std::vector<Equipment_Effect>& weapon,
                                                                  const std::vector<Equipment_Effect>& jewel) {
    std::vector<Equipment_Effect> summary;
    for (const auto* list : {&body, &weapon, &jewel}) {
        for (const Equipment_Effect& e : *list) {
            bool found = false;
            for (Equipment_Effect& s : summary) {
                // summary holds one entry per type, so at most one entry matches. Burn 5 on the
                // body and Burn 3 on the jewel end as a single Burn 8.
                if (s.eType != e.eType) continue;
                // Extreme authored amounts stop at the ends of the 32-bit range.
                s.Effect_Amount = nk::SaturatingAdd(s.Effect_Amount, e.Effect_Amount);
                found = true;
            }
            if (!found) summary.push_back(e);
        }
    }
    return summary;
}

bool GameUtils::CanTriggerThis(float chance) noexcept { return nk::rng().Percent(chance); }

int64_t GameUtils::GetTimeNowInTicks() { return nk::LocalClock::NowTicks(); }

int64_t GameUtils::GetTimeInSecondsNow() { return GetTimeNowInTicks() / nk::kTicksPerSecond; }

int64_t GameUtils::GetTimeLeftInTicks(int64_t inputDate, int dayCount) {
    const int64_t due = nk::SaturatingAdd(inputDate, int64_t{dayCount} * nk::kTicksPerDay);
    return nk::SaturatingSub(due, GetTimeNowInTicks());
}

int64_t GameUtils::DateToTicks(const nk::LocalDate& date) noexcept {
    return nk::LocalClock::ToTicks({date.year, date.month, date.day, 0, 0, 0});
}

// The count starts at the midnight that opens the date: 10 May with dayCount 1 runs out at 00:00
// on 11 May.
int64_t GameUtils::GetTimeLeftInTicks(const nk::LocalDate& inputDate, int dayCount) {
    return GetTimeLeftInTicks(DateToTicks(inputDate), dayCount);
}

nk::LocalDate GameUtils::GetDate(const std::string& input) {
    const auto parts = text::Split(input, ':');
    if (parts.size() < 3) throw FormatError("\"" + input + "\" is not a date year:month:day");
    const int y = text::ParseInt32(parts[0]);
    const int m = text::ParseInt32(parts[1]);
    const int d = text::ParseInt32(parts[2]);
    if (!is_calendar_date(y, m, d)) throw FormatError("\"" + input + "\" is not a calendar date");
    return {y, m, d};
}

// 90061 seconds' worth of ticks splits into 25 hours, 1 minute and 1 second. Division cuts toward
// zero, so minus 90 seconds gives 0, -1 and -30.
int32_t GameUtils::GetHours(int64_t ticks) noexcept { return static_cast<int32_t>(ticks / kTicksPerHour); }

int32_t GameUtils::GetMinutes(int64_t ticks) noexcept {
    return static_cast<int32_t>(ticks % kTicksPerHour / kTicksPerMinute);
}

int32_t GameUtils::GetSeconds(int64_t ticks) noexcept {
    return static_cast<int32_t>(ticks % kTicksPerHour % kTicksPerMinute / nk::kTicksPerSecond);
}

int32_t GameUtils::GetCampaignID(int32_t world, int32_t level) noexcept {
    // Worlds too far out for a 32-bit id give the nearest end of the range: no level has that id.
    const int64_t id = int64_t{level} + int64_t{world} * 100;
    return static_cast<int32_t>(std::clamp<int64_t>(id, INT32_MIN, INT32_MAX));
}

// Level 100 of world 0 would share id 100 with level 0 of world 1, hence the bound on level. The
// last pair accepted is world 21474836, level 47.
bool GameUtils::IsCampaignLevel(int32_t world, int32_t level) noexcept {
    return world >= 0 && level >= 0 && level < 100 && int64_t{world} * 100 + level <= INT32_MAX;
}

int32_t GameUtils::GetWordID(int32_t campaign) noexcept {
    return static_cast<int32_t>(static_cast<float>(campaign) / 100.0f);
}

// Gives back the level of any pair IsCampaignLevel accepts: 307 gives 7.
int32_t GameUtils::GetLevelID(int32_t campaign) noexcept { return campaign % 100; }

}  // namespace nockout
