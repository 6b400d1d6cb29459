#include "effect/CoreEnvelope.h"

#include "audio/dsp/LaneWidth.h"

#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using Envelope = Tavrel::Audio::DSP::Algorithm::ShapedEnvelopeProc<double>;

namespace {

// Range 0 and shape mix 1 make p the constant 1; the level is what these
// tests look at. Range 1, threshold 0, ceiling 1 make p the level itself.
Envelope MakeEnvelope(double attackSamples, double attackExponent, double releaseSamples, double releaseExponent)
{
    Envelope envelope;
    envelope.Setup(attackSamples, attackExponent, releaseSamples, releaseExponent);
    envelope.SetRange(1.0);
    envelope.SetThreshold(0.0);
    envelope.SetCeiling(1.0);
    envelope.SetShapeMix(1.0);
    return envelope;
}

} // namespace

TEST(ShapedEnvelopeTest, NewEnvelopeHasZeroCoefficientsAndUnitExponents)
{
    const Envelope envelope;
    EXPECT_EQ(0.0, envelope.GetAttackCoefficient());
    EXPECT_EQ(0.0, envelope.GetReleaseCoefficient());
    EXPECT_EQ(1.0, envelope.GetAttackExponent());
    EXPECT_EQ(1.0, envelope.GetReleaseExponent());
    EXPECT_EQ(0, envelope.GetHoldLength());
    const Envelope::CState state;
    EXPECT_EQ(0, state.holdCount);
    EXPECT_EQ(0.0, state.level);
}

TEST(ShapedEnvelopeTest, CoefficientsFollowTheNinetyPercentRule)
{
    const struct
    {
        double samples;
        double expected;
    } cases[] = {
        {0.0, 1.0},
        {1.0, 0.9},
        {441.0, 1.0 - std::pow(0.1, 1.0 / 441.0)},
        {220500.0, 1.0 - std::pow(0.1, 1.0 / 220500.0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.samples);
        Envelope envelope;
        envelope.Setup(c.samples, 1.0, c.samples, 1.0);
        EXPECT_NEAR(c.expected, envelope.GetAttackCoefficient(), 1e-15 + 1e-12 * c.expected);
        EXPECT_NEAR(c.expected, envelope.GetReleaseCoefficient(), 1e-15 + 1e-12 * c.expected);
    }
}

// With exponent 1 a step is covered by 90 % after the attack time, and a
// fall by 90 % after the release time: (1 - a)^N = 10^(-1).
TEST(ShapedEnvelopeTest, StepReachesNinetyPercentAfterTheAttackAndReleaseTimes)
{
    for (int samples : {1, 5, 48, 441, 4800})
    {
        SCOPED_TRACE(samples);
        const Envelope envelope = MakeEnvelope(samples, 1.0, 2 * samples, 1.0);
        Envelope::CState state;
        for (int n = 0; n < samples; ++n)
            envelope.Process(state, n % 2 == 0 ? 1.0 : -1.0); // the magnitude counts
        EXPECT_NEAR(0.9, state.level, 1e-12);

        Envelope::CState falling;
        falling.level = 1.0;
        for (int n = 0; n < 2 * samples; ++n)
            envelope.Process(falling, 0.0);
        EXPECT_NEAR(0.1, falling.level, 1e-12);
    }
}

TEST(ShapedEnvelopeTest, ZeroAttackJumpsToTheInputAtOnce)
{
    const Envelope envelope = MakeEnvelope(0.0, 1.0, 100.0, 1.0);
    Envelope::CState state;
    EXPECT_EQ(0.7, envelope.Process(state, 0.7));
    EXPECT_EQ(0.7, state.level);
    envelope.Process(state, -0.9);
    EXPECT_EQ(0.9, state.level);
}

// Exponent 0: the level moves by the whole coefficient per step, never past
// the input on the way up and never below 0 on the way down (0^0 counts as
// 1, so a level equal to its input falls by the release coefficient).
TEST(ShapedEnvelopeTest, ExponentZeroMovesByTheCoefficientPerStep)
{
    Envelope envelope = MakeEnvelope(10.0, 0.0, 10.0, 0.0);
    envelope.SetAttackCoefficient(0.15);
    envelope.SetReleaseCoefficient(0.2);
    Envelope::CState state;
    const double rising[] = {0.15, 0.3, 0.45, 0.5, 0.3};
    for (double expected : rising)
    {
        envelope.Process(state, 0.5);
        EXPECT_NEAR(expected, state.level, 1e-15);
    }
    const double falling[] = {0.1, 0.0, 0.0};
    for (double expected : falling)
    {
        envelope.Process(state, 0.0);
        EXPECT_NEAR(expected, state.level, 1e-15);
    }
    EXPECT_FALSE(std::signbit(state.level));
}

TEST(ShapedEnvelopeTest, ExponentTwoSlowsSmallDifferences)
{
    Envelope envelope = MakeEnvelope(10.0, 2.0, 10.0, 2.0);
    envelope.SetAttackCoefficient(0.5);
    Envelope::CState state;
    envelope.Process(state, 0.2);
    EXPECT_NEAR(0.5 * 0.2 * 0.2, state.level, 1e-15);
}

// Shaped steps against the rule written with the library's power: every
// step's level within 1e-11 of the rule's (relative) for exponents across
// their range, on a signal with large and tiny differences; inputs that are
// infinite or not a number give what the rule gives.
TEST(ShapedEnvelopeTest, ShapedStepsFollowTheRuleWithTheLibrarysPower)
{
    const auto ruleStep = [](const Envelope& envelope, double level, double x) {
        x = std::fabs(x);
        if (x > level)
        {
            level = level + envelope.GetAttackCoefficient() * std::pow(x - level, envelope.GetAttackExponent());
            if (level > x)
                level = x;
        }
        else
        {
            level = level - envelope.GetReleaseCoefficient() * std::pow(level - x, envelope.GetReleaseExponent());
            if (level < 0.0)
                level = 0.0;
        }
        return std::fabs(level) < 0x1p-1021 ? 0.0 : level;
    };
    for (double attackExponent : {0.0, 0.01, 0.37, 0.999, 1.5, 1.93, 2.0})
        for (double releaseExponent : {0.0, 0.5, 1.0, 1.77, 2.0})
        {
            SCOPED_TRACE(::testing::Message() << attackExponent << ", " << releaseExponent);
            const Envelope envelope = MakeEnvelope(30.0, attackExponent, 300.0, releaseExponent);
            Envelope::CState state;
            for (int n = 0; n < 4000; ++n)
            {
                // Bursts, silences and a stretch of tiny values. Each step
                // starts from the level the envelope holds: the error of a
                // step is measured against the size of its terms (a falling
                // level may cancel most of itself).
                const double scale = n % 1000 < 400 ? 1.0 : (n % 1000 < 700 ? 1e-150 : 0.0);
                const double x = scale * std::sin(0.07 * n) * std::sin(0.0031 * n);
                const double previous = state.level;
                envelope.Process(state, x);
                const double expected = ruleStep(envelope, previous, x);
                ASSERT_NEAR(expected, state.level, 1e-11 * (previous + std::fabs(x))) << "n = " << n;
                ASSERT_FALSE(std::signbit(state.level));
            }
            // The library's power where the lanes have no meaning.
            for (double x : {std::numeric_limits<double>::infinity(), 0.25, std::numeric_limits<double>::quiet_NaN()})
            {
                Envelope::CState from = state;
                envelope.Process(from, x);
                const double expected = ruleStep(envelope, state.level, x);
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(from.level)) << x;
                else if (std::isinf(expected))
                    EXPECT_EQ(expected, from.level) << x;
                else
                    EXPECT_NEAR(expected, from.level, 1e-11 * std::fabs(expected)) << x;
            }
        }
}

// The shaped steps' power against the library's, in both forms (the plain
// one, and the fused one the four-double lanes choose): within 2e-13
// (relative, in long double) for positive normal bases over the whole range
// and the exponents of the shapes, the table edges included (fractions just
// below and above each 64th); the library's own value, bit for bit, for
// bases that are 0, subnormal, infinite or not a number and for powers
// beyond the normal range.
TEST(ShapedEnvelopeTest, ShapedPowerFollowsTheLibrarysPower)
{
    using Tavrel::Audio::DSP::Algorithm::ShapedPower;
    namespace Lanes = Tavrel::Audio::DSP::Lanes;
    std::vector<double> bases = {1.0, 0x1p-1022, DBL_MAX, 0.5, 2.0, 1e-150, 1e150, 0.1, 3.0};
    for (int i = 0; i <= 64; ++i)
    {
        const double edge = 1.0 + i / 64.0;
        bases.push_back(std::nextafter(edge, 0.0));
        bases.push_back(edge);
    }
    for (int e = -1022; e <= 1023; e += 17)
        bases.push_back(std::ldexp(1.618, e > 1022 ? 1022 : e));
    const bool wideLanes = Lanes::WideLanes();
    for (bool wide : {false, true})
    {
        if (wide && !wideLanes)
            continue;
        Lanes::AllowWideLanes(wide);
        double worst = 0.0;
        for (double e : {0.0, 1e-9, 0.01, 0.37, 0.5, 0.999, 1.5, 1.93, 2.0})
            for (double v : bases)
            {
                const long double exact = std::pow(static_cast<long double>(v), static_cast<long double>(e));
                const double value = ShapedPower(v, e);
                if (std::isnormal(static_cast<double>(exact)) && std::fabs(e * std::log(v)) <= 708.0)
                {
                    const double error = static_cast<double>(std::fabs((value - exact) / exact));
                    EXPECT_LE(error, 2e-13) << v << "^" << e << (wide ? " fused" : " plain");
                    worst = std::max(worst, error);
                }
                else
                {
                    const double library = std::pow(v, e);
                    EXPECT_EQ(0, std::memcmp(&library, &value, sizeof(double))) << v << "^" << e;
                }
            }
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (double v : {0.0, DBL_TRUE_MIN, 1e-310, inf, nan})
            for (double e : {0.0, 0.5, 2.0})
            {
                const double library = std::pow(v, e);
                const double value = ShapedPower(v, e);
                EXPECT_EQ(0, std::memcmp(&library, &value, sizeof(double))) << v << "^" << e;
            }
        std::printf("largest relative difference from the library's power (%s): %.3g\n", wide ? "fused" : "plain",
                    worst);
    }
    Lanes::AllowWideLanes(true);
}

TEST(ShapedEnvelopeTest, HoldKeepsAFallingLevelForTheHoldLength)
{
    Envelope envelope = MakeEnvelope(0.0, 1.0, 1.0, 1.0);
    envelope.SetHoldLength(2);
    Envelope::CState state;
    envelope.Process(state, 1.0);
    envelope.Process(state, 0.0);
    EXPECT_EQ(1.0, state.level);
    envelope.Process(state, 0.0);
    EXPECT_EQ(1.0, state.level);
    EXPECT_EQ(2, state.holdCount);
    envelope.Process(state, 0.0);
    EXPECT_NEAR(0.1, state.level, 1e-15);
    // A rise restarts the hold.
    envelope.Process(state, 0.5);
    EXPECT_EQ(0, state.holdCount);
}

TEST(ShapedEnvelopeTest, ShapeAmountMapsTheLevelBetweenThresholdAndCeiling)
{
    const struct
    {
        double range, threshold, ceiling, mix, level, expected;
    } cases[] = {
        // Range 0: the shape mix, whatever the level.
        {0.0, 0.2, 0.6, 0.8, 0.0, 0.8},
        {0.0, 0.2, 0.6, 0.8, 0.9, 0.8},
        // Range 1: none below the threshold, full from the ceiling up.
        {1.0, 0.2, 0.6, 1.0, 0.1, 0.0},
        {1.0, 0.2, 0.6, 1.0, 0.4, 0.5},
        {1.0, 0.2, 0.6, 1.0, 0.8, 1.0},
        // In between: (t range + 1 - range) mix.
        {0.5, 0.2, 0.6, 0.8, 0.3, (0.25 * 0.5 + 0.5) * 0.8},
        // Threshold equal to the ceiling: 1 at or above it (0 / 0 counts as
        // 1), 0 below.
        {1.0, 0.5, 0.5, 1.0, 0.5, 1.0},
        {1.0, 0.5, 0.5, 1.0, 0.7, 1.0},
        {1.0, 0.5, 0.5, 1.0, 0.3, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " level " << c.level);
        Envelope envelope = MakeEnvelope(0.0, 1.0, 0.0, 1.0);
        envelope.SetRange(c.range);
        envelope.SetThreshold(c.threshold);
        envelope.SetCeiling(c.ceiling);
        envelope.SetShapeMix(c.mix);
        Envelope::CState state;
        double shapeAmount = -1.0;
        envelope.Process(state, c.level, shapeAmount);
        EXPECT_EQ(c.level, state.level);
        EXPECT_NEAR(c.expected, shapeAmount, 1e-15);
    }
}

TEST(ShapedEnvelopeTest, TinyLevelsBecomePositiveZero)
{
    const Envelope envelope = MakeEnvelope(0.0, 1.0, 0.0, 1.0);
    for (double tiny : {1e-310, 0x1p-1022, 0x1.fffffp-1022, std::numeric_limits<double>::denorm_min()})
    {
        Envelope::CState state;
        envelope.Process(state, tiny);
        EXPECT_EQ(0.0, state.level) << tiny;
        EXPECT_FALSE(std::signbit(state.level));
    }
    Envelope::CState state;
    envelope.Process(state, 0x1p-1020);
    EXPECT_EQ(0x1p-1020, state.level);
}

TEST(ShapedEnvelopeTest, ResetClearsTheState)
{
    Envelope::CState state;
    state.holdCount = 3;
    state.level = 0.4;
    state.Reset();
    EXPECT_EQ(0, state.holdCount);
    EXPECT_EQ(0.0, state.level);
}

TEST(ShapedEnvelopeTest, StepsAllocateNothing)
{
    const Envelope envelope = MakeEnvelope(48.0, 0.5, 4800.0, 1.5);
    Envelope::CState state;
    double shapeAmount = 0.0;
    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int n = 0; n < 10000; ++n)
        envelope.Process(state, std::sin(0.01 * n), shapeAmount);
    const long long allocations = counter.GetCount();
    EXPECT_EQ(0, allocations);
    EXPECT_TRUE(std::isfinite(shapeAmount));
}

// The straight shapes' step, as written: a rising input is followed by the
// attack coefficient and never passed, a falling one held for the hold
// length and then followed by the release coefficient down to 0 at most.
// The follower gives exactly these values, tiny levels and a hold included.
TEST(ShapedEnvelopeTest, StraightShapesFollowTheStepExactly)
{
    for (int holdLength : {0, 7})
    {
        Envelope envelope;
        envelope.Setup(3.0, 1.0, 25.0, 1.0);
        envelope.SetHoldLength(holdLength);
        envelope.SetRange(0.8);
        envelope.SetThreshold(0.1);
        envelope.SetCeiling(0.6);
        envelope.SetShapeMix(0.9);
        Envelope::CState state;
        double level = 0.0;
        int hold = 0;
        for (int n = 0; n < 2000; ++n)
        {
            const double x = n % 400 < 150 ? std::sin(0.05 * n) : (n % 400 < 300 ? 1e-310 * (n % 3) : 0.0);
            const double a = std::fabs(x);
            if (a > level)
            {
                hold = 0;
                level = level + envelope.GetAttackCoefficient() * (a - level);
                if (level > a)
                    level = a;
            }
            else if (hold < holdLength)
                ++hold;
            else
            {
                level = level - envelope.GetReleaseCoefficient() * (level - a);
                if (level < 0.0)
                    level = 0.0;
            }
            level = std::fabs(level) < 0x1p-1021 ? 0.0 : level;
            double t = (level - 0.1) / (0.6 - 0.1);
            t = t > 1.0 ? 1.0 : (t < 0.0 ? 0.0 : t);
            const double p = (t * 0.8 + (1.0 - 0.8)) * 0.9;

            const double shape = envelope.Process(state, x);
            ASSERT_EQ(0, std::memcmp(&level, &state.level, sizeof(double))) << n;
            ASSERT_EQ(hold, state.holdCount) << n;
            ASSERT_EQ(0, std::memcmp(&p, &shape, sizeof(double))) << n;
        }
    }
}

// A ramping run's frames through the recorded settings give, frame by
// frame, the shape amounts of Setup and Process with those settings, bit for
// bit, and leave the envelope as the last rebuild set it up: frames timed
// (times of 0 among them), kept without times before and after timed ones,
// not kept at all, straight and shaped exponents, with and without a hold,
// runs ending inside and at the end of a group of four frames.
TEST(ShapedEnvelopeTest, RampRunsMatchSettingUpBeforeEveryFrame)
{
    using Ramp = Tavrel::Audio::DSP::Algorithm::CShapedEnvelopeRamp;
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "no four-double lanes";
    std::unique_ptr<Ramp> ramp(new Ramp);
    for (int frames : {1, 6, 8, 128})
    for (int hold : {0, 3})
    {
        Envelope reference = MakeEnvelope(30.0, 1.4, 200.0, 0.6);
        reference.SetHoldLength(hold);
        reference.SetRange(0.7);
        reference.SetThreshold(0.1);
        reference.SetCeiling(0.8);
        Envelope recorded = reference;
        Envelope::CState referenceState;
        referenceState.level = 0.3;
        Envelope::CState recordedState = referenceState;
        std::vector<double> x(frames), expected(frames), amounts(frames, -1.0);
        for (int s = 0; s < frames; ++s)
            x[s] = 0.5 + 0.45 * std::sin(0.37 * s) * std::cos(0.051 * s);
        ramp->Start(recorded);
        for (int s = 0; s < frames; ++s)
        {
            expected[s] = reference.Process(referenceState, x[s]);
            // The rebuild after frame s, for frame s + 1.
            const int next = s + 1;
            const int kind = next % 5;
            if (kind == 4)
                continue; // not kept: no rebuild
            Envelope* targets[] = {&reference, &recorded};
            const double attack = next % 7 == 0 ? 0.0 : 10.0 + 3.0 * next;
            const double release = next % 11 == 0 ? 0.0 : 400.0 - 2.5 * next;
            const double attackExponent = next > frames / 2 ? 1.0 : 0.5 + 0.01 * next;
            const double releaseExponent = next > frames / 2 ? 1.0 : 1.9 - 0.01 * next;
            if (kind != 0 && kind != 3 && next != 1)
            {
                reference.Setup(attack, attackExponent, release, releaseExponent);
                ramp->Times(next, attack, release);
                recorded.SetAttackExponent(attackExponent);
                recorded.SetReleaseExponent(releaseExponent);
            }
            for (Envelope* target : targets)
            {
                target->SetRange(0.5 + 0.003 * next);
                target->SetThreshold(0.05 + 0.001 * next);
                target->SetCeiling(kind == 3 ? target->GetThreshold() : 0.9 - 0.001 * next);
                target->SetShapeMix(1.0 - 0.002 * next);
            }
            ramp->Keep(next, recorded);
        }
        const double last = ramp->Run(recorded, recordedState, x.data(), amounts.data(), frames);
        for (int s = 0; s < frames; ++s)
            ASSERT_EQ(expected[s], amounts[s]) << frames << " frames, frame " << s;
        EXPECT_EQ(expected[frames - 1], last);
        EXPECT_EQ(referenceState.level, recordedState.level);
        EXPECT_EQ(referenceState.holdCount, recordedState.holdCount);
        EXPECT_EQ(reference.GetAttackCoefficient(), recorded.GetAttackCoefficient());
        EXPECT_EQ(reference.GetReleaseCoefficient(), recorded.GetReleaseCoefficient());
        EXPECT_EQ(reference.GetAttackExponent(), recorded.GetAttackExponent());
        EXPECT_EQ(reference.GetShapeMix(), recorded.GetShapeMix());
        EXPECT_EQ(reference.GetCeiling(), recorded.GetCeiling());
    }
}
