/*
 * Checks the random generator's ranges, edge cases and repeatability through its static functions.
 * The generator belongs to the App, so the fixture holds one for each test. Range tests draw many
 * times and look at the bounds and the spread, while sequence tests reseed first, because each
 * draw moves the shared state on.
 */
#include "engine/core/random.h"

#include "engine/core/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <set>
#include <vector>

namespace {

constexpr int kDraws = 20000;

struct IntRange {
    int min;
    int maxExclusive;
};

class RandomTest : public ::testing::Test {
protected:
    engine::App app{engine::AppOptions{.headless = true}};  // owns the generator
};

TEST_F(RandomTest, IntegerDrawsStayInsideAndReachEveryValue) {
    engine::Random::Seed(7);
    // Covers a range from zero, one across zero, one holding a single value and one wholly
    // negative.
    for (const IntRange range : {IntRange{0, 2}, IntRange{-3, 4}, IntRange{10, 11}, IntRange{-5, -1}}) {
        std::set<int> seen;
        for (int i = 0; i < kDraws; ++i) {
            const int draw = engine::Random::RangeInt(range.min, range.maxExclusive);
            ASSERT_GE(draw, range.min);
            ASSERT_LT(draw, range.maxExclusive);
            seen.insert(draw);
        }
        // The draws are known to be in range, so this many distinct ones means each value came up:
        // -3 to 4 must give 7.
        EXPECT_EQ(static_cast<int>(seen.size()), range.maxExclusive - range.min) << range.min << ".." << range.maxExclusive;
    }
}

TEST_F(RandomTest, EmptyOrReversedIntegerRangeGivesMin) {
    // No value fits these ranges, so min comes back even when it is not below the upper bound.
    for (const IntRange range : {IntRange{5, 5}, IntRange{0, 0}, IntRange{5, 2}, IntRange{INT_MAX, INT_MIN}}) {
        EXPECT_EQ(engine::Random::RangeInt(range.min, range.maxExclusive), range.min);
    }
}

TEST_F(RandomTest, FullIntegerRangeDoesNotOverflow) {
    engine::Random::Seed(3);
    for (int i = 0; i < 1000; ++i) {
        // The width is 4294967295, too large for an int. The lower bound needs no check, as no int
        // is below INT_MIN.
        const int draw = engine::Random::RangeInt(INT_MIN, INT_MAX);
        ASSERT_LT(draw, INT_MAX);
    }
}

TEST_F(RandomTest, RealDrawsIncludeBothEnds) {
    engine::Random::Seed(11);
    // Each starts at the opposite end, so the first draws replace them.
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < kDraws; ++i) {
        const float value = engine::Random::Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        const float ranged = engine::Random::RangeFloat(-2.5f, 4.0f);
        ASSERT_GE(ranged, -2.5f);
        ASSERT_LE(ranged, 4.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // The ends are allowed but an exact hit is not demanded; coming within 0.01 of each is enough.
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    EXPECT_EQ(engine::Random::RangeFloat(2.0f, 2.0f), 2.0f);
    const float reversed = engine::Random::RangeFloat(3.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 3.0f);
}

// Reseeds the shared generator and mixes both kinds of draw, so the comparison covers them in one
// stream. Integers below 1000 convert to float exactly.
std::vector<float> Sequence(std::uint64_t seed) {
    engine::Random::Seed(seed);
    std::vector<float> draws;
    for (int i = 0; i < 50; ++i) {
        draws.push_back(static_cast<float>(engine::Random::RangeInt(0, 1000)));
        draws.push_back(engine::Random::RangeFloat(-1.0f, 1.0f));
    }
    return draws;
}

TEST_F(RandomTest, SameSeedGivesSameSequence) {
    const std::vector<float> first = Sequence(42);
    EXPECT_EQ(Sequence(42), first);
    EXPECT_NE(Sequence(43), first);
}

TEST_F(RandomTest, SeededSequenceIsStableAcrossBuilds) {
    // Pinned draws: a change here breaks every recorded --seed run.
    engine::Random::Seed(1);
    std::array<int, 5> draws{};
    for (int& draw : draws) {
        draw = engine::Random::RangeInt(0, 100);
    }
    EXPECT_EQ(draws, (std::array<int, 5>{28, 62, 30, 46, 84}));
    // This is the sixth draw after the seed, so its value depends on the five before it.
    EXPECT_FLOAT_EQ(engine::Random::Value(), 0.575810075f);
}

}  // namespace
