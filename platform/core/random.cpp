#include "platform/core/random.h"

#include <cmath>
#include <limits>

namespace nk {
namespace {

uint64_t splitmix64(uint64_t& state) noexcept {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t rotl(uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) noexcept {
    uint64_t state = seed;
    for (auto& word : s_) word = splitmix64(state);
}

uint64_t Random::next() noexcept {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::Range(int lo, int hi) noexcept {
    if (lo >= hi) return lo;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    // Rejection keeps every value equally likely; the rejected band is tiny for int spans.
    const uint64_t limit = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % span;
    uint64_t x = next();
    while (x >= limit) x = next();
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(x % span));
}

float Random::Value() noexcept {
    // 24 bits over 2^24 - 1 reaches both 0 and 1 exactly: the range is closed.
    const uint32_t bits = static_cast<uint32_t>(next() >> 40);
    return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float Random::Range(float lo, float hi) noexcept {
    if (!(lo < hi)) return lo;
    const float v = lo + (hi - lo) * Value();
    // Rounding in the product must not step outside the closed range.
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

int Random::Sign() noexcept { return Range(-1.0f, 1.0f) >= 0.0f ? 1 : -1; }

bool Random::Percent(float chance) noexcept { return Range(0.0f, 100.0f) < chance; }

Random& rng() noexcept {
    // One stream per thread: a match runs on one thread, and two matches on two threads
    // draw from streams of their own.
    thread_local Random source;
    return source;
}

float RoundHalfEven(float v) noexcept {
    if (!std::isfinite(v)) return v;
    const float floor = std::floor(v);
    const float diff = v - floor;
    if (diff < 0.5f) return floor;
    if (diff > 0.5f) return floor + 1.0f;
    // Exactly half: go to the even neighbour.
    return std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1.0f;
}

int RoundToInt(float v) noexcept {
    if (std::isnan(v)) return 0;
    const float r = RoundHalfEven(v);
    if (r >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (r <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

}  // namespace nk
