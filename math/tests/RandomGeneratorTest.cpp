/*
 * Compares the generator with std::mt19937, output by output, for its default seed, for chosen
 * seeds and for the clock. The range functions are checked with a second generator in the same
 * state: it supplies the raw output from which the test computes the expected value. Both must
 * draw equally often, or all later comparisons fail.
 */
#include <cstdint>
#include <ctime>
#include <random>

#include <gtest/gtest.h>

#include "math/RandomGenerator.h"

using Tavrel::Math::CMersenneTwister;

TEST(RandomGeneratorTest, UnseededGeneratorGivesTheSequenceOfSeed5489)
{
    CMersenneTwister generator;
    std::mt19937 reference;
    EXPECT_EQ(generator.NextUInt32(), 3499211612u);
    // Discards the first output, already checked against a literal, to keep both engines in step.
    reference();
    for (int i = 2; i < 10000; ++i)
        ASSERT_EQ(generator.NextUInt32(), reference()) << "output " << i;
    EXPECT_EQ(generator.NextUInt32(), 4123659995u); // the 10000th
}

TEST(RandomGeneratorTest, SeededSequencesEqualTheStandardEngine)
{
    for (std::uint32_t seed : {0u, 1u, 5489u, 19650218u, 0xFFFFFFFFu})
    {
        CMersenneTwister generator;
        generator.Seed(seed);
        std::mt19937 reference(seed);
        // The state holds 624 words, so new blocks are needed after outputs 624 and 1248.
        for (int i = 0; i < 1500; ++i) // crosses two regenerations
            ASSERT_EQ(generator.NextUInt32(), reference()) << "seed " << seed << ", output " << i;

        // Seeding again restarts the sequence.
        generator.Seed(seed);
        std::mt19937 again(seed);
        EXPECT_EQ(generator.NextUInt32(), again());
    }
}

TEST(RandomGeneratorTest, ClockSeedIsTheCalendarSecond)
{
    // Retried in the rare case the second changes between the two readings.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const std::time_t before = std::time(nullptr);
        CMersenneTwister a;
        CMersenneTwister b;
        a.Seed();
        b.Seed();
        const std::time_t after = std::time(nullptr);
        if (before != after)
            continue;
        // The seed is the time cut to its low 32 bits, so generators seeded within one second give
        // the same sequence.
        std::mt19937 reference(static_cast<std::uint32_t>(before));
        for (int i = 0; i < 700; ++i)
        {
            const std::uint32_t expected = reference();
            ASSERT_EQ(a.NextUInt32(), expected);
            ASSERT_EQ(b.NextUInt32(), expected);
        }
        return;
    }
    FAIL() << "the clock kept changing seconds";
}

TEST(RandomGeneratorTest, UniformIntMapsOneOutputIntoTheRange)
{
    CMersenneTwister generator;
    CMersenneTwister lockstep;
    generator.Seed(42);
    lockstep.Seed(42);

    struct Case
    {
        std::uint32_t a, b;
    };
    // In the last case b - a wraps to 4294967289. An output of 4294967295 then leaves remainder 6
    // and gives 16, outside both bounds, so the range check below is skipped for it.
    const Case cases[] = {{0, 10}, {5, 6}, {100, 1000}, {0, 0xFFFFFFFFu}, {10, 3}};
    for (const Case& c : cases)
    {
        for (int i = 0; i < 2000; ++i)
        {
            const std::uint32_t u = lockstep.NextUInt32();
            const std::uint32_t value = generator.UniformInt(c.a, c.b);
            // With a = 100 and b = 1000, an output of 950 leaves remainder 50 and gives 150.
            ASSERT_EQ(value, static_cast<std::uint32_t>(c.a + u % static_cast<std::uint32_t>(c.b - c.a)));
            if (c.b > c.a)
            {
                ASSERT_GE(value, c.a);
                ASSERT_LT(value, c.b);
            }
        }
    }
    // An empty range answers a and still draws an output.
    EXPECT_EQ(generator.UniformInt(5, 5), 5u);
    lockstep.NextUInt32();
    EXPECT_EQ(generator.NextUInt32(), lockstep.NextUInt32());
}

TEST(RandomGeneratorTest, UniformDoubleReachesBothEnds)
{
    // Dividing by the largest output, not by 2^32, lets that output reach b exactly.
    const double factor = 1.0 / 4294967295.0;
    EXPECT_EQ(factor, 2.3283064370807974e-10);
    EXPECT_EQ((1.0 - 0.0) * factor * 4294967295.0 + 0.0, 1.0);
    EXPECT_EQ((1.0 - 0.0) * factor * 0.0 + 0.0, 0.0);

    CMersenneTwister generator;
    CMersenneTwister lockstep;
    for (int i = 0; i < 5000; ++i)
    {
        const double u = static_cast<double>(lockstep.NextUInt32());
        const double value = generator.UniformDouble(-3.0, 5.0);
        ASSERT_EQ(value, (8.0 * factor) * u + -3.0);
        ASSERT_GE(value, -3.0);
        ASSERT_LE(value, 5.0);
    }
    // Reversed bounds give values within [b, a].
    for (int i = 0; i < 1000; ++i)
    {
        // The span is -1 here: output 0 gives 2.0 and the largest gives 1.0.
        const double value = generator.UniformDouble(2.0, 1.0);
        ASSERT_GE(value, 1.0);
        ASSERT_LE(value, 2.0);
    }
}

TEST(RandomGeneratorTest, UniformFloatComputesInSinglePrecision)
{
    CMersenneTwister generator;
    CMersenneTwister lockstep;
    generator.Seed(7);
    lockstep.Seed(7);
    for (int i = 0; i < 5000; ++i)
    {
        // The double holds all 32 bits exactly, so rounding happens once, on the way to float.
        const float u = static_cast<float>(static_cast<double>(lockstep.NextUInt32()));
        const float value = generator.UniformFloat(0.0f, 1.0f);
        ASSERT_EQ(value, (1.0f * 2.3283064365386963e-10f) * u + 0.0f);
        ASSERT_GE(value, 0.0f);
        // The upper bound is included, because outputs from 4294967168 up round to 2^32.
        ASSERT_LE(value, 1.0f);
    }
    // An output that rounds up to 2^32 gives b itself.
    EXPECT_EQ(static_cast<float>(4294967295.0) * 2.3283064365386963e-10f, 1.0f);
}
