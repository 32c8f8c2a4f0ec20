/*
 * Checks the seeded random source and the rounding helpers. Each random test builds its own
 * generator from a fixed seed, so a run repeats exactly and the statistical limits cannot fail by
 * chance from one run to the next. The rounding test needs no generator and walks a table of
 * inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/random.h"

namespace {

TEST(Random, IntegerRangeStaysInsideHalfOpenBounds) {
    struct Case { int lo, hi; };
    const Case cases[] = {{0, 1}, {0, 2}, {-3, 3}, {5, 5}, {7, 3}, {0, 100}, {-2147483647 - 1, 2147483647}};
    nk::Random r(42);
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.lo, c.hi);
            // An empty or reversed range yields its lower bound: {7, 3} must give 7 on every draw.
            if (c.lo >= c.hi) {
                ASSERT_EQ(v, c.lo) << c.lo << ".." << c.hi;
                continue;
            }
            ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
            ASSERT_LT(v, c.hi) << c.lo << ".." << c.hi;
            seen.insert(v);
        }
        // Small spans are covered completely: the lower bound is reachable, the upper is not.
        if (c.hi > c.lo && int64_t{c.hi} - c.lo <= 6) {
            EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo);
        }
    }
}

TEST(Random, FloatRangeIsClosedAndReachesBothEnds) {
    nk::Random r(7);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const float v = r.Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
        const float u = r.Value();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    // Of 200000 even draws about 20 should land within 1e-4 of each end.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.0f - 1e-4f);
    EXPECT_EQ(r.Range(4.0f, 4.0f), 4.0f);
}

TEST(Random, SignAndPercentRolls) {
    nk::Random r(3);
    int plus = 0, hits = 0;
    for (int i = 0; i < 10000; ++i) {
        const int s = r.Sign();
        ASSERT_TRUE(s == 1 || s == -1);
        plus += s == 1;
        ASSERT_FALSE(r.Percent(0.0f));
        ASSERT_TRUE(r.Percent(100.5f));
        hits += r.Percent(25.0f);
    }
    // The spread of this count is about 50, so 300 allows six deviations.
    EXPECT_NEAR(plus, 5000, 300);
    EXPECT_NEAR(hits, 2500, 250);
}

TEST(Random, SameSeedReplaysTheSameSequence) {
    nk::Random a(99), b(99), c(100);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000000);
        ASSERT_EQ(x, b.Range(0, 1000000));
        // Two seeds may agree on a single draw, so one difference anywhere is enough.
        differs |= x != c.Range(0, 1000000);
    }
    EXPECT_TRUE(differs);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case { float in; int out; };
    // At 8388609 floats are 1 apart, so rounding by adding 0.5 would give 8388610.
    const Case cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},   {3.5f, 4},  {-0.5f, 0},
                          {-1.5f, -2}, {-2.5f, -2}, {2.4999f, 2}, {2.5001f, 3}, {-2.6f, -3},
                          {7.0f, 7},   {0.0f, 0},   {1e9f, 1000000000}, {8388609.0f, 8388609}};
    for (const auto& c : cases) {
        EXPECT_EQ(nk::RoundToInt(c.in), c.out) << c.in;
        EXPECT_EQ(nk::RoundHalfEven(c.in), static_cast<float>(c.out)) << c.in;
    }
    // Out-of-range values clamp to the int limits; a plain cast would be undefined.
    EXPECT_EQ(nk::RoundToInt(3e9f), 2147483647);
    EXPECT_EQ(nk::RoundToInt(-3e9f), -2147483647 - 1);
    EXPECT_EQ(nk::RoundToInt(NAN), 0);
}

}  // namespace
