#pragma once
// One seedable random source for the whole game, so a seeded run replays identically.
#include <cstdint>

namespace nk {

class Random {
public:
    explicit Random(uint64_t seed = 1) noexcept { Seed(seed); }
    void Seed(uint64_t seed) noexcept;

    // Integer in [lo, hi); returns lo when lo >= hi.
    [[nodiscard]] int Range(int lo, int hi) noexcept;
    // Float in the closed range [lo, hi].
    [[nodiscard]] float Range(float lo, float hi) noexcept;
    // Uniform float in [0, 1].
    [[nodiscard]] float Value() noexcept;
    // The sign of a uniform value in [-1, 1]; zero counts as +1.
    [[nodiscard]] int Sign() noexcept;
    // True when a float drawn from [0, 100] is below chance.
    [[nodiscard]] bool Percent(float chance) noexcept;

private:
    uint64_t next() noexcept;
    uint64_t s_[4]{};
};

// The game's shared source, seeded by --seed.
Random& rng() noexcept;

// Round to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
[[nodiscard]] int RoundToInt(float v) noexcept;
[[nodiscard]] float RoundHalfEven(float v) noexcept;

}  // namespace nk
