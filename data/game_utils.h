#pragma once
// Small helpers every part of the game shares: the effect summary, the percent roll, time
// arithmetic in ticks, the team colours and campaign ids.
#include <cstdint>
#include <string>
#include <vector>

#include "data/equipment.h"
#include "platform/core/local_clock.h"
#include "platform/core/math.h"

namespace nockout {

class GameUtils {
public:
    static constexpr nk::Color BlueTeam = nk::Color::Bytes(19, 46, 163, 255);
    static constexpr nk::Color RedTeam = nk::Color::Bytes(163, 34, 19, 255);

    // One entry per type: amounts of a type are added, types keep the order they first appear in
    // (outfit, then bow, then jewel).
    [[nodiscard]] static std::vector<Equipment_Effect> SumarizeEquipmentEffect(
        const std::vector<Equipment_Effect>& body, const std::vector<Equipment_Effect>& weapon,
        const std::vector<Equipment_Effect>& jewel);

    // True when a float drawn from [0, 100] on the game's random source is below chance.
    [[nodiscard]] static bool CanTriggerThis(float chance) noexcept;

    // Local wall-clock seconds since 0001-01-01.
    [[nodiscard]] static int64_t GetTimeInSecondsNow();
    [[nodiscard]] static int64_t GetTimeNowInTicks();
    // Ticks left until dayCount days after inputDate; negative once that moment has passed.
    [[nodiscard]] static int64_t GetTimeLeftInTicks(int64_t inputDate, int dayCount);
    [[nodiscard]] static int64_t GetTimeLeftInTicks(const nk::LocalDate& inputDate, int dayCount);
    [[nodiscard]] static int64_t DateToTicks(const nk::LocalDate& date) noexcept;

    // "year:month:day[:more...]" -> that date. Throws FormatError when the first three parts are
    // not integers or do not make a calendar date.
    [[nodiscard]] static nk::LocalDate GetDate(const std::string& input);

    // Spans split for countdowns: hours are not wrapped at 24.
    [[nodiscard]] static int32_t GetHours(int64_t ticks) noexcept;
    [[nodiscard]] static int32_t GetMinutes(int64_t ticks) noexcept;
    [[nodiscard]] static int32_t GetSeconds(int64_t ticks) noexcept;

    // Campaign ids: world * 100 + level, both counted from 0.
    [[nodiscard]] static int32_t GetCampaignID(int32_t world, int32_t level) noexcept;
    // True when the pair names a place in a campaign id: neither negative, level under 100 and the
    // id within 32 bits.
    [[nodiscard]] static bool IsCampaignLevel(int32_t world, int32_t level) noexcept;
    [[nodiscard]] static int32_t GetWordID(int32_t campaign) noexcept;
    [[nodiscard]] static int32_t GetLevelID(int32_t campaign) noexcept;
    // Moves to the next level of the campaign held by GameData::instance; false (and both values
    // unchanged) at the last level of the last world or when no tables are loaded.
    static bool GetNextWorld(int32_t& world, int32_t& level);
};

}  // namespace nockout
