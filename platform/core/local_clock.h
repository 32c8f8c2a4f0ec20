#pragma once
// The device's local date and time. Ticks are 100 ns since 1 January of year 1, local time.
#include <cstdint>
#include <optional>

namespace nk {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerDay = 864'000'000'000;

struct LocalDate {
    int year = 1, month = 1, day = 1;
    friend bool operator==(const LocalDate&, const LocalDate&) = default;
    friend auto operator<=>(const LocalDate&, const LocalDate&) = default;
};

struct LocalDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    [[nodiscard]] LocalDate Date() const noexcept { return {year, month, day}; }
};

class LocalClock {
public:
    // Ticks of the current local time (or of the time a test set).
    [[nodiscard]] static int64_t NowTicks();
    [[nodiscard]] static LocalDateTime Now();
    [[nodiscard]] static LocalDate Today() { return Now().Date(); }

    [[nodiscard]] static int64_t ToTicks(const LocalDateTime& t) noexcept;
    [[nodiscard]] static LocalDateTime FromTicks(int64_t ticks) noexcept;

    // Tests (and the development tools) can freeze "now"; nullopt returns to the real clock.
    static void SetNowForTesting(std::optional<int64_t> ticks) noexcept;
    static void AdvanceForTesting(int64_t ticks) noexcept;
};

}  // namespace nk
