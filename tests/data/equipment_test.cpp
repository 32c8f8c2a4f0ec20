/*
 * Pins the arithmetic and texts of equipment and the small shared helpers, mostly through tables
 * of input and expected output. No store or content is loaded: items and effects are built in
 * place and passed straight to the code under test. The clock and the random generator are the
 * shared state used here, so the tests that need them set them first, and the clock override is
 * removed again at the end of its test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/equipment.h"
#include "data/format_error.h"
#include "data/game_utils.h"
#include "platform/core/local_clock.h"
#include "platform/core/random.h"
#include "platform/render/markup.h"

namespace nockout {
namespace {

using T = Equipment_Effect_Type;
using Effects = std::vector<Equipment_Effect>;

TEST(GameUtils, SummaryAddsAmountsPerTypeInFirstSeenOrder) {
    struct Case {
        const char* name;
        Effects body, weapon, jewel, expected;
    };
    // In the second case Life Steal is 5 on the body and 3 on the weapon, giving 8 in the first
    // slot; Dodge gives 10 + 5 = 15, and Critical follows because it first appears on the weapon.
    // In the last case Lethal shows that the limit applies at each addition: INT32_MIN - 1 stays
    // at INT32_MIN, and adding 5 then gives INT32_MIN + 5, where an exact total would be one
    // lower.
    const Case cases[] = {
        {"all empty", {}, {}, {}, {}},
        {"spread over three items",
         {{T::Life_Steal, 5}, {T::Dodge, 10}},
         {{T::Critical, 15}, {T::Life_Steal, 3}},
         {{T::Dodge, 5}},
         {{T::Life_Steal, 8}, {T::Dodge, 15}, {T::Critical, 15}}},
        {"one item lists a type twice", {{T::Dodge, 5}, {T::Dodge, 5}}, {}, {}, {{T::Dodge, 10}}},
        {"zero amount still makes an entry", {}, {}, {{T::Immortal, 0}}, {{T::Immortal, 0}}},
        {"bow types come before new jewel types",
         {},
         {{T::Burn, 20}},
         {{T::Freeze, 5}, {T::Burn, 1}},
         {{T::Burn, 21}, {T::Freeze, 5}}},
        {"no clamp on sums", {{T::Damage_Reduce, 90}}, {}, {{T::Damage_Reduce, 90}}, {{T::Damage_Reduce, 180}}},
        {"sums stop at the ends of 32 bits",
         {{T::Critical, INT32_MAX}, {T::Lethal, INT32_MIN}},
         {{T::Critical, 1}, {T::Lethal, -1}},
         {{T::Critical, INT32_MAX}, {T::Lethal, 5}},
         {{T::Critical, INT32_MAX}, {T::Lethal, INT32_MIN + 5}}},
    };
    for (const auto& c : cases) {
        // Vectors compare element by element, so a wrong order fails as well as a wrong amount.
        EXPECT_EQ(GameUtils::SumarizeEquipmentEffect(c.body, c.weapon, c.jewel), c.expected) << c.name;
    }
}

TEST(EquipmentEffect, TextsCarryTheAmountAndColourMarkup) {
    struct Case {
        // The type is a plain int so that the table can also hold 19 and -1, which lie outside the
        // named effects and must give an empty text.
        int type, amount;
        const char* text;
    };
    const Case cases[] = {
        {0, 5, "Life Steal: [C22727FF]5[-]%"},
        {1, 7, "Mana Steal: [1F7BD1FF]7[-]"},
        {5, 40, "Burn target for [FF7F27FF]40[-]% weapon damage"},
        {12, 100, "Attacker takes [4D3B1CFF]100[-]% damage"},
        {15, 99, "Can't be frozen"},
        {16, 0, "Immunue to Lethal"},
        {17, 3, "Respawn once each game"},
        {18, 25, "Bonus Gold On Kill: [FFFF00FF]25[-]%"},
        {11, -3, "Reduce Mana Cost: [1F7BD1FF]-3[-]%"},
        {19, 5, ""},
        {-1, 5, ""},
    };
    for (const auto& c : cases) {
        const Equipment_Effect e{static_cast<T>(c.type), c.amount};
        EXPECT_EQ(e.ToString(), c.text) << c.type;
    }
}

// The armory draws effect lines with a black outline; every amount the markup colours must stay
// readable against the edge it is drawn with (Lethal's black and the reflection's dark brown
// vanished into their outline before).
TEST(EquipmentEffect, EveryColouredAmountStandsApartFromItsEdge) {
    const nk::Color outline{0, 0, 0, 0.9f};
    int coloured = 0;
    for (int type = 0; type <= 18; ++type) {
        const Equipment_Effect e{static_cast<T>(type), 7};
        for (const nk::TextRun& run : nk::ParseMarkup(e.ToString(), nk::kWhite)) {
            // Plain text keeps the white passed to ParseMarkup, so white runs are skipped and the
            // coloured ones are measured.
            if (run.color.r == 1 && run.color.g == 1 && run.color.b == 1) continue;
            ++coloured;
            EXPECT_GE(nk::LightnessContrast(run.color, nk::ReadableEdge(run.color, outline)), 3.0f)
                << e.ToString();
        }
    }
    // Without this floor the test would pass with nothing checked if the markup stopped producing
    // colours.
    EXPECT_GE(coloured, 15);
}

TEST(Equipment, StatsGrowWithLevelExceptMana) {
    Equipment e;
    e.baseDamage = 40;
    e.basePrice = 1000;
    e.baseHealth = 50;
    e.baseMana = 12;
    EXPECT_EQ(e.Price(), 1000);
    EXPECT_FLOAT_EQ(e.Damage(), 40.0f);
    e.Level = 10;
    // The multiplier is left at its default, and the figures match 1.05 per level: 1.05^10 is
    // about 1.62889, so 40 becomes 65.16 and 50 becomes 81.44. The price, 1628.89, is cut to 1628
    // and not rounded.
    EXPECT_NEAR(e.Damage(), 65.16f, 0.01f);
    EXPECT_NEAR(e.Health(), 81.44f, 0.01f);
    EXPECT_EQ(e.Price(), 1628);
    EXPECT_EQ(e.Mana(), 12.0f);
    e.levelMultiple = 1.0f;
    EXPECT_EQ(e.Price(), 1000);

    EXPECT_FALSE(e.CanDamageAttacker());
    // The effect counts by its presence: it is second in the list and its amount is 0.
    e.eEffects = {{T::Dodge, 3}, {T::Damage_Attacker, 0}};
    EXPECT_TRUE(e.CanDamageAttacker());
}

TEST(GameUtils, TickSplitsForCountdowns) {
    // A tick is 100 ns, so an hour is 3600 * 10,000,000 ticks. The 90,000,000,000 below is 2.5
    // hours and splits into 2, 30 and 0.
    constexpr int64_t hour = 36'000'000'000;
    EXPECT_EQ(GameUtils::GetHours(90'000'000'000), 2);
    EXPECT_EQ(GameUtils::GetMinutes(90'000'000'000), 30);
    EXPECT_EQ(GameUtils::GetSeconds(90'000'000'000), 0);
    EXPECT_EQ(GameUtils::GetHours(int64_t{30} * hour), 30);
    // One tick short of 5:08:00, to show that the seconds are cut to 59 and do not carry into the
    // minutes.
    const int64_t span = 5 * hour + int64_t{7} * 600'000'000 + 59 * nk::kTicksPerSecond + 9'999'999;
    EXPECT_EQ(GameUtils::GetHours(span), 5);
    EXPECT_EQ(GameUtils::GetMinutes(span), 7);
    EXPECT_EQ(GameUtils::GetSeconds(span), 59);
}

TEST(GameUtils, TimeLeftAndDates) {
    // .NET's DateTime(2020, 2, 29).Ticks: the same epoch and calendar.
    EXPECT_EQ(GameUtils::DateToTicks({2020, 2, 29}), 637185312000000000);
    const int64_t t = nk::LocalClock::ToTicks({2026, 12, 31, 23, 59, 30});
    // Now is exactly one day after t, so an allowance of one day leaves 0 and an allowance of none
    // leaves minus one day: an expired time is negative, not held at 0.
    nk::LocalClock::SetNowForTesting(t + nk::kTicksPerDay);
    EXPECT_EQ(GameUtils::GetTimeLeftInTicks(t, 1), 0);
    EXPECT_EQ(GameUtils::GetTimeLeftInTicks(t, 0), -nk::kTicksPerDay);
    EXPECT_EQ(GameUtils::GetTimeInSecondsNow(), (t + nk::kTicksPerDay) / nk::kTicksPerSecond);
    // The date form counts from midnight: 2027-01-02 00:00 is 30 s after "now", 2027-01-01 23:59:30.
    EXPECT_EQ(GameUtils::GetTimeLeftInTicks(nk::LocalDate{2027, 1, 1}, 1), 30 * nk::kTicksPerSecond);
    EXPECT_EQ(nk::LocalClock::FromTicks(t + nk::kTicksPerDay).Date(), (nk::LocalDate{2027, 1, 1}));
    // This test has no fixture to do it, and a frozen clock would leak into the tests that run
    // after it.
    nk::LocalClock::SetNowForTesting(std::nullopt);

    EXPECT_EQ(GameUtils::GetDate("2017:12:20:0"), (nk::LocalDate{2017, 12, 20}));
    EXPECT_EQ(GameUtils::GetDate("2024:2:29"), (nk::LocalDate{2024, 2, 29}));
    // Covers missing fields, text that is not a number, a 29 February outside a leap year, month
    // 13, a space before a number and year 0.
    for (const char* bad : {"2017:12", "", "2017:12:x:0", "2023:2:29", "2017:13:1", "2017: 12:1", "0:1:1"}) {
        EXPECT_THROW((void)GameUtils::GetDate(bad), FormatError) << bad;
    }
}

TEST(GameUtils, PercentRollBounds) {
    nk::rng().Seed(5);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        ASSERT_FALSE(GameUtils::CanTriggerThis(0.0f));
        ASSERT_TRUE(GameUtils::CanTriggerThis(100.01f));
        hits += GameUtils::CanTriggerThis(50.0f);
    }
    // With a fair 50 percent roll the standard deviation over 4000 tries is about 32, so 200
    // allows more than six of them.
    EXPECT_NEAR(hits, 2000, 200);
}

TEST(GameUtils, CampaignIds) {
    // The id is world * 100 + level, so 2 and 7 give 207. Splitting it again works while the level
    // stays below 100.
    EXPECT_EQ(GameUtils::GetCampaignID(2, 7), 207);
    EXPECT_EQ(GameUtils::GetWordID(207), 2);
    EXPECT_EQ(GameUtils::GetLevelID(207), 7);
    EXPECT_EQ(GameUtils::GetWordID(99), 0);
    EXPECT_EQ(GameUtils::GetWordID(100), 1);
    EXPECT_EQ(GameUtils::GetLevelID(519), 19);
}

TEST(TeamColours, AreTheBytesAsFloats) {
    EXPECT_FLOAT_EQ(GameUtils::BlueTeam.r, 19 / 255.0f);
    EXPECT_FLOAT_EQ(GameUtils::BlueTeam.b, 163 / 255.0f);
    EXPECT_FLOAT_EQ(GameUtils::RedTeam.r, 163 / 255.0f);
    EXPECT_FLOAT_EQ(GameUtils::RedTeam.g, 34 / 255.0f);
    EXPECT_FLOAT_EQ(GameUtils::RedTeam.a, 1.0f);
}

}  // namespace
}  // namespace nockout
