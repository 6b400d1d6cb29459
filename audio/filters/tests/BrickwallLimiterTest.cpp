/*
 * Checks a peak limiter from outside: signals go through Process, and the output, gain, detector
 * state and published attenuation are compared with formulas recomputed here in double precision.
 * MakeLimiter builds the limiter for nearly all cases, while ExpectedLevel supplies the static
 * curve that the knee and ramp tests measure against. The detector remembers earlier peaks, so
 * tests that want only the static curve set the decay to 0, and the others replay the envelope or
 * run two limiters side by side. Ramps reach the limiter as variations attached to a block, and
 * each ramp source must start from the values its limiter already holds.
 */
#include "audio/filters/BrickwallLimiter.h"
#include "audio/filters/tests/support/FilterTestDriving.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IConstFilterPropertiesVariations;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::Filters::CBrickwallLimiter;

namespace {

using namespace FilterTesting;

// The output level of the gain computer for a detected peak p with the
// knee starting at k, written from the static law.
double ExpectedLevel(double p, double k)
{
    // Taking this branch first also covers k = 1, the hard knee: levels up to 1 return here and
    // higher ones fall through to the ceiling, so the division by 1 - k below is not reached with
    // a zero divisor.
    if (p <= k)
        return p;
    // The parabola joins both neighbours without a step. At p = k the subtracted term is 0, and at
    // p = 2 - k it is (2 - 2k)^2 / (4(1 - k)) = 1 - k, which leaves exactly 1. For k = 0.5 and p =
    // 1 the level is 1 - 0.25 / 2 = 0.875.
    if (p <= 2.0 - k)
        return p - (p - k) * (p - k) / (4.0 * (1.0 - k));
    return 1.0;
}

// Returns an initialized limiter that holds the given decay in milliseconds and knee in dB. The
// caller owns it.
std::unique_ptr<CBrickwallLimiter> MakeLimiter(int channels, double rate, double decayMs, double kneedB,
                                               bool privateOutputs = true)
{
    CBrickwallLimiter::CSettings settings;
    settings.channelsCount = channels;
    settings.privateOutputs = privateOutputs;
    std::unique_ptr<CBrickwallLimiter> limiter(new CBrickwallLimiter(settings));
    // Init has to come before the parameters: values set on an uninitialized limiter leave its
    // parameter sets neutral, as ValuesBeforeInitChangeNothing checks.
    InitFilter(*limiter, rate);
    SetParams(*limiter, {decayMs, kneedB});
    return limiter;
}

} // namespace

// The bound is exact, with no tolerance for rounding, and has to hold over static and ramping
// parameters alike.
TEST(BrickwallLimiterTest, OutputNeverExceedsTheCeilingOnLoudRandomSignals)
{
    const int samples = 256;
    for (double knee : {0.0, 3.0, 12.0, 30.0})
        for (double decay : {0.0, 5.0, 800.0})
        {
            SCOPED_TRACE(::testing::Message() << "knee " << knee << " dB, decay " << decay << " ms");
            std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(2, 44100.0, decay, knee);
            // The ramp source starts at the values the limiter was just given, so the first ramp
            // continues from them without a jump.
            CRamps ramps(*limiter, {decay, knee});
            CBuffers buffers(2, samples);
            // The seed depends on the combination, for example 1000 * 3 + 800 = 3800, so each pair
            // of settings gets its own signal and a failure can be repeated.
            std::mt19937 random(static_cast<unsigned>(1000 * knee + decay));
            std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
            // A rate of 0.5 gives a mean scale of 2, so the blocks range from near silence to
            // several times the ceiling.
            std::exponential_distribution<double> loudness(0.5);
            std::uniform_real_distribution<double> decays(0.0, 5000.0);
            std::uniform_real_distribution<double> knees(0.0, 30.0);
            float largest = 0.0f;
            for (int block = 0; block < 300; ++block)
            {
                const double scale = loudness(random);
                for (auto& channel : buffers.in)
                    for (float& x : channel)
                        x = static_cast<float>(scale * unit(random));
                // A burst: one sample far above everything else.
                buffers.in[block % 2][block % samples] = (block % 3 == 0 ? -1.0f : 1.0f) * 64.0f;
                // Every fifth block ramps to random parameters. The blocks between carry no
                // variations and run on the values the last ramp ended at.
                const IConstFilterPropertiesVariations* variations =
                    block % 5 == 4 ? ramps.Next({decays(random), knees(random)}, samples) : nullptr;
                limiter->Process(buffers.Block(samples, variations));
                for (const auto& channel : buffers.out)
                    for (float y : channel)
                        largest = std::fmax(largest, std::fabs(y));
            }
            EXPECT_LE(largest, 1.0f);
            EXPECT_GT(largest, 0.9f); // it did limit, it did not silence
        }
}

TEST(BrickwallLimiterTest, StaticCurveFollowsTheKneeLaw)
{
    // Decay 0: the detector reads |x| on every frame, so each frame shows
    // the static law.
    for (double knee : {0.0, 1.0, 6.0, 18.0, 30.0})
    {
        SCOPED_TRACE(::testing::Message() << "knee " << knee << " dB");
        // The knee in dB becomes the linear level where the curve starts to bend: 0 dB gives 1,
        // and 6 dB gives about 0.501.
        const double k = std::pow(10.0, -knee / 20.0);
        const int samples = 1201;
        std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(2, 48000.0, 0.0, knee);
        CBuffers buffers(2, samples);
        for (int n = 0; n < samples; ++n)
        {
            // The sweep runs from 0 to 3.0 in steps of 0.0025, past the widest knee's end near
            // 1.97, so it crosses all three branches of the law. The alternating sign shows that
            // detection uses the magnitude and that the output keeps the sign of the input.
            const float x = static_cast<float>(n * 0.0025) * (n % 2 == 0 ? 1.0f : -1.0f);
            buffers.in[0][n] = x;
            // At half the level this channel never sets the peak, so its output shows whether the
            // gain is shared between channels.
            buffers.in[1][n] = 0.5f * x;
        }
        limiter->Process(buffers.Block(samples));
        for (int n = 0; n < samples; ++n)
        {
            const double x = buffers.in[0][n];
            const double level = ExpectedLevel(std::fabs(x), k);
            ASSERT_NEAR(buffers.out[0][n], std::copysign(level, x), 1e-6) << "input " << x;
            // The quieter channel gets the same gain.
            const double gain = x != 0.0 ? level / std::fabs(x) : 1.0;
            ASSERT_NEAR(buffers.out[1][n], 0.5 * x * gain, 1e-6) << "input " << x;
        }
    }
}

TEST(BrickwallLimiterTest, HardKneeScalesEveryChannelByTheLoudestOnesGain)
{
    std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(2, 44100.0, 0.0, 0.0);
    CBuffers buffers(2, 1);
    buffers.in[0][0] = 2.0f;
    buffers.in[1][0] = 0.5f;
    limiter->Process(buffers.Block(1));
    EXPECT_EQ(buffers.out[0][0], 1.0f);
    EXPECT_EQ(buffers.out[1][0], 0.25f);
    EXPECT_EQ(limiter->GetCurrentGain(), 0.5);
}

TEST(BrickwallLimiterTest, KneeOf30dBStartsAtMinus30dBAndReachesTheCeilingAt2MinusK)
{
    std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(1, 44100.0, 0.0, 30.0);
    const double k = limiter->GetKneeFactor();
    EXPECT_NEAR(k, 0.0316, 5e-5);
    EXPECT_NEAR(2.0 - k, 1.9684, 5e-5);
    // Up to and including the knee start the gain must be exactly 1, so that quiet signals pass
    // unchanged. A peak of 0 belongs to this range and must not lead to a division by zero.
    EXPECT_EQ(CBrickwallLimiter::ComputeGain(k, k), 1.0);
    EXPECT_EQ(CBrickwallLimiter::ComputeGain(0.0, k), 1.0);
    // Gain times peak is the output level. It has to be 1 both where the knee ends and at 1.99,
    // which lies just above that point.
    EXPECT_NEAR(CBrickwallLimiter::ComputeGain(2.0 - k, k) * (2.0 - k), 1.0, 1e-15);
    EXPECT_NEAR(CBrickwallLimiter::ComputeGain(1.99, k) * 1.99, 1.0, 1e-15);
}

TEST(BrickwallLimiterTest, DetectorReleasesExponentiallyOverTheDecayTime)
{
    const double rate = 48000.0;
    const int decaySamples = 480; // 10 ms
    std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(1, rate, 10.0, 0.0);
    const int samples = 1000;
    CBuffers buffers(1, samples);
    // One peak of 4.0 followed by a constant 0.5 leaves the detector to fall undisturbed. The
    // steady part is below the ceiling, so any reduction after the first frame comes from the
    // release alone.
    buffers.in[0][0] = 4.0f;
    for (int n = 1; n < samples; ++n)
        buffers.in[0][n] = 0.5f;
    limiter->Process(buffers.Block(samples));

    // The per-sample factor is chosen so that c^480 = 0.1, meaning a tenth of the distance to the
    // input remains after the decay time.
    const double c = std::exp(std::log(0.1) / decaySamples);
    for (int n = 1; n < samples; ++n)
    {
        // The envelope covers 90 % of the way to the input in 480 samples.
        const double envelope = 0.5 + std::pow(c, n) * (4.0 - 0.5);
        // With a hard knee the gain is 1 / envelope while the envelope is above 1. It starts near
        // 4, which turns 0.5 into about 0.126, and drops below 1 at sample 406, where 3.5 * c^n
        // falls under 0.5. From there the input passes unchanged.
        const double expected = envelope > 1.0 ? 0.5 / envelope : 0.5;
        ASSERT_NEAR(buffers.out[0][n], expected, 1e-6) << "sample " << n;
    }
    // The attack is immediate: the very frame that holds the peak is already reduced to the
    // ceiling.
    EXPECT_EQ(buffers.out[0][0], 1.0f);
}

TEST(BrickwallLimiterTest, DecayTimeBecomesSamplesCoefficientAndTail)
{
    std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(2, 44100.0, 800.0, 0.0);
    // 800 ms at 44100 Hz is 0.8 * 44100 = 35280 samples.
    EXPECT_DOUBLE_EQ(limiter->GetParameterSets()[0].decayLength, 35280.0);
    EXPECT_EQ(limiter->GetFollower().GetReleaseLength(), 35280);
    EXPECT_NEAR(limiter->GetFollower().GetReleaseCoefficient(), std::exp(-std::log(10.0) / 35280.0), 1e-15);
    EXPECT_EQ(limiter->GetFollower().GetAttackCoefficient(), 0.0);
    EXPECT_EQ(limiter->GetFollower().GetHoldLength(), 0);
    // The tail is four decay times, 4 * 35280 samples, after which a ten-thousandth of the initial
    // distance is left.
    EXPECT_EQ(limiter->GetTailSize(), 141120); // 3.2 s

    // A decay of 0 has no length to divide by. The release coefficient must become 0, so the
    // detector drops to the input at once and no tail remains.
    SetParams(*limiter, {0.0, 0.0});
    EXPECT_EQ(limiter->GetFollower().GetReleaseCoefficient(), 0.0);
    EXPECT_EQ(limiter->GetTailSize(), 0);
}

TEST(BrickwallLimiterTest, AttenuationTableInterpolatesTheGainInDecibels)
{
    const double min = 0.001;
    const double max = 1.0;
    const int count = 2048;
    // Independent evaluation: the samples on the grid, linearly interpolated.
    auto expected = [&](double g) {
        // Maps the gain to a fractional index: min lands on 0 and max on 2047, with the whole part
        // choosing the grid point and the remainder the weight of the next one.
        const double position = (g - min) * ((count - 1) / (max - min));
        int i = static_cast<int>(position);
        if (i > count - 1)
            i = count - 1;
        const double f = position - i;
        const double a = 20.0 * std::log10(min + (max - min) * i / (count - 1));
        // The last grid point has no upper neighbour, so 0 dB stands in for it. That equals the
        // value at gain 1, so the interpolation stays flat there.
        const double b = i + 1 <= count - 1 ? 20.0 * std::log10(min + (max - min) * (i + 1) / (count - 1)) : 0.0;
        return a + (b - a) * f;
    };
    std::mt19937 random(41);
    std::uniform_real_distribution<double> gains(min, max);
    for (int n = 0; n < 2000; ++n)
    {
        const double g = gains(random);
        ASSERT_NEAR(CBrickwallLimiter::GainTodB(g), expected(g), 1e-9) << "gain " << g;
    }
    // The stride of 89 divides 2047 (23 * 89), so the loop visits both the first and the last grid
    // point as well as points between them.
    for (int i = 0; i < count; i += 89)
    {
        const double g = min + (max - min) * i / (count - 1);
        EXPECT_NEAR(CBrickwallLimiter::GainTodB(g), 20.0 * std::log10(g), 1e-9) << "grid point " << i;
    }

    EXPECT_EQ(CBrickwallLimiter::GainTodB(1.0), 0.0);
    EXPECT_NEAR(CBrickwallLimiter::GainTodB(0.5), -6.0206, 5e-5);
    EXPECT_NEAR(CBrickwallLimiter::GainTodB(0.1), -20.0000, 5e-5);
    // Anything at or below the table's lower end reads as its -60 dB floor. Zero and negative
    // gains have no logarithm and a NaN has no index, so they must be caught before the lookup.
    for (double low : {0.001, 0.0001, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_NEAR(CBrickwallLimiter::GainTodB(low), -60.0, 1e-9) << low;
    // A gain above 1 is held at the upper end of the table and reads 0 dB.
    EXPECT_EQ(CBrickwallLimiter::GainTodB(2.0), 0.0);
}

// The setting decides which of the two lists carries the attenuation. The other list must stay
// empty, both in its descriptions and in its values.
TEST(BrickwallLimiterTest, AttenuationIsPublishedInThePrivateOrThePublicList)
{
    for (bool privateOutputs : {true, false})
    {
        SCOPED_TRACE(privateOutputs ? "private" : "public");
        std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(2, 44100.0, 100.0, 0.0, privateOutputs);
        const auto& own = privateOutputs ? limiter->GetPrivateOutputParamInfos() : limiter->GetOutputParamInfos();
        const auto& other = privateOutputs ? limiter->GetOutputParamInfos() : limiter->GetPrivateOutputParamInfos();
        ASSERT_EQ(own.GetCount(), 1);
        EXPECT_EQ(other.GetCount(), 0);
        EXPECT_STREQ(own.GetItem(0).GetName(), "Attenuation");
        EXPECT_STREQ(own.GetItem(0).GetUnit(), "dB");
        EXPECT_EQ(own.GetItem(0).GetMin(), -60.0);
        EXPECT_EQ(own.GetItem(0).GetMax(), 0.0);

        const auto& values = privateOutputs ? limiter->GetPrivateOutputParamValues() : limiter->GetOutputParamValues();
        const auto& empty = privateOutputs ? limiter->GetOutputParamValues() : limiter->GetPrivateOutputParamValues();
        ASSERT_EQ(values.GetCount(), 1);
        EXPECT_EQ(empty.GetCount(), 0);
        // Before any processing the published value is 0 dB, the same as no reduction.
        EXPECT_EQ(values.GetValue(0), 0.0);

        CBuffers buffers(2, 1);
        // The peak of 2.0 gives a gain of 0.5, which is about -6.02 dB.
        buffers.in[0][0] = 2.0f;
        limiter->Process(buffers.Block(1));
        // The reading goes through the reference taken above, so the update has to refresh that
        // list in place.
        limiter->UpdateOutputParams();
        EXPECT_NEAR(values.GetValue(0), -6.0206, 5e-5);

        // With a decay of 100 ms the detector would still hold most of the peak. Reset has to
        // clear that, and the following update has to publish the cleared state.
        limiter->Reset();
        limiter->UpdateOutputParams();
        EXPECT_EQ(values.GetValue(0), 0.0);
    }
}

// Without a sample rate 800 ms has no length in samples, so both parameters stay neutral: length 0
// and knee factor 1, which is a 0 dB knee. The 30 dB knee is not taken over either.
TEST(BrickwallLimiterTest, ValuesBeforeInitChangeNothing)
{
    CBrickwallLimiter::CSettings settings;
    settings.channelsCount = 2;
    CBrickwallLimiter limiter(settings);
    SetParams(limiter, {800.0, 30.0});
    EXPECT_EQ(limiter.GetParameterSets()[0].decayLength, 0.0);
    EXPECT_EQ(limiter.GetParameterSets()[0].kneeFactor, 1.0);
    EXPECT_EQ(limiter.GetKneeFactor(), 1.0);
    EXPECT_EQ(limiter.GetTailSize(), 0);
    // The ramp sets start neutral, not undefined.
    EXPECT_EQ(limiter.GetParameterSets()[1].decayLength, 0.0);
    EXPECT_EQ(limiter.GetParameterSets()[1].kneeFactor, 1.0);
    EXPECT_EQ(limiter.GetParameterSets()[2].kneeFactor, 1.0);
}

TEST(BrickwallLimiterTest, ChannelCountsBelowTheConfiguration)
{
    CBrickwallLimiter::CSettings settings;
    settings.channelsCount = 2;
    {
        // More outputs than inputs: the extra output is silent.
        CBrickwallLimiter limiter(settings);
        CAudioInitSettings init;
        // One input is declared for a limiter configured with two channels, and the output count
        // is left at its default.
        init.inputsCount = 1;
        limiter.Init(44100.0, init);
        SetParams(limiter, {0.0, 0.0});
        CBuffers buffers(2, 2);
        buffers.in[0] = {2.0f, 0.5f};
        // The undeclared input holds 9.0 to show that it is not detected. If it were, the gain
        // would be 1 / 9 and the first output about 0.22 instead of 1.
        buffers.in[1] = {9.0f, 9.0f};
        // Filling the output with 7 beforehand proves that the limiter writes the zeros itself.
        buffers.out[1] = {7.0f, 7.0f};
        limiter.Process(buffers.Block(2));
        EXPECT_EQ(buffers.out[0][0], 1.0f);
        EXPECT_EQ(buffers.out[0][1], 0.5f);
        EXPECT_EQ(buffers.out[1][0], 0.0f);
        EXPECT_EQ(buffers.out[1][1], 0.0f);
    }
    {
        // More inputs than outputs: the extra input is detected, not written.
        CBrickwallLimiter limiter(settings);
        CAudioInitSettings init;
        init.outputsCount = 1;
        limiter.Init(44100.0, init);
        SetParams(limiter, {0.0, 0.0});
        CBuffers buffers(2, 1);
        buffers.in[0][0] = 0.5f;
        buffers.in[1][0] = 4.0f;
        // The marker has to survive, because this output channel is outside the declared count.
        buffers.out[1][0] = 7.0f;
        limiter.Process(buffers.Block(1));
        // The undriven channel's peak of 4.0 still sets the gain: 0.5 * 1 / 4 = 0.125.
        EXPECT_EQ(buffers.out[0][0], 0.125f);
        EXPECT_EQ(buffers.out[1][0], 7.0f);
    }
}

TEST(BrickwallLimiterTest, NonFiniteInputDoesNotDisableLimiting)
{
    // A NaN must not stick in its channel's detector: the quiet other
    // channel cannot hide a loud channel that is no longer detected. NaN and
    // infinities read as silence, so with a decay of 100 ms an infinity
    // cannot hold the gain near 0 either.
    std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(2, 44100.0, 100.0, 6.0);
    const int samples = 64;
    CBuffers buffers(2, samples);
    for (int n = 0; n < samples; ++n)
    {
        buffers.in[0][n] = 3.0f;
        buffers.in[1][n] = 0.1f;
    }
    buffers.in[0][0] = std::numeric_limits<float>::quiet_NaN();
    buffers.in[1][32] = std::numeric_limits<float>::infinity();
    buffers.in[1][40] = -std::numeric_limits<float>::infinity();
    limiter->Process(buffers.Block(samples));
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < samples; ++n)
        {
            ASSERT_TRUE(std::isfinite(buffers.out[c][n])) << c << ", " << n;
            ASSERT_LE(std::fabs(buffers.out[c][n]), 1.0f) << c << ", " << n;
        }
    // The affected samples themselves come out as 0, while the finite samples in the other channel
    // are still scaled and written.
    EXPECT_EQ(buffers.out[0][0], 0.0f);
    EXPECT_EQ(buffers.out[1][32], 0.0f);
    EXPECT_EQ(buffers.out[1][40], 0.0f);
    // Frame 0 is left out because its loud sample was the NaN: only the 0.1 of the other channel
    // is detected there, so the gain of 1 / 3 does not apply yet.
    for (int n = 1; n < samples; ++n)
    {
        // The loud channel stays at the ceiling; the quiet one keeps the
        // gain the loud one gives it.
        ASSERT_NEAR(buffers.out[0][n], 1.0f, 1e-6f) << "sample " << n;
        // These two frames hold the infinities and were checked for 0 above.
        if (n != 32 && n != 40)
        {
            ASSERT_NEAR(buffers.out[1][n], 0.1f / 3.0f, 1e-6f) << "sample " << n;
        }
    }
}

TEST(BrickwallLimiterTest, KneeRampMovesLinearlyInDecibels)
{
    const int samples = 100;
    std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(1, 44100.0, 0.0, 0.0);
    CRamps ramps(*limiter, {0.0, 0.0});
    CBuffers buffers(1, samples);
    // A level of 1.5 sits above a hard knee but moves into the soft one once the knee passes about
    // 6 dB, so the output changes while the input stays constant.
    for (float& x : buffers.in[0])
        x = 1.5f;
    limiter->Process(buffers.Block(samples, ramps.Next({0.0, 24.0}, samples)));
    for (int n = 0; n < samples; ++n)
    {
        // Frame n uses n / 100 of the way, so frame 0 still has the old knee and the target is
        // reached only after the block. At n = 50 the knee is 12 dB, k is about 0.251 and the
        // output about 0.979.
        const double k = std::pow(10.0, -(n * 24.0 / samples) / 20.0);
        ASSERT_NEAR(buffers.out[0][n], ExpectedLevel(1.5, k), 1e-6) << "sample " << n;
    }
    EXPECT_DOUBLE_EQ(limiter->GetKneeFactor(), std::pow(10.0, -24.0 / 20.0));
}

TEST(BrickwallLimiterTest, CloneContinuesExactlyWhereItsSourceStands)
{
    const int samples = 128;
    std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(2, 48000.0, 300.0, 6.0);
    CRamps ramps(*limiter, {300.0, 6.0});
    CBuffers buffers(2, samples);
    std::mt19937 random(43);
    std::uniform_real_distribution<float> loud(-4.0f, 4.0f);
    for (auto& channel : buffers.in)
        for (float& x : channel)
            x = loud(random);
    // A loud block with a ramp comes before the copy, so that the clone has to take over a charged
    // detector and changed parameters rather than a fresh state.
    limiter->Process(buffers.Block(samples, ramps.Next({200.0, 12.0}, samples)));

    std::unique_ptr<IFilter> copy(limiter->Clone());
    // The clone's ramps start at 200 ms and 12 dB, where the source's first ramp ended. Starting
    // elsewhere would make the two runs differ for reasons unrelated to Clone.
    CRamps copyRamps(*copy, {200.0, 12.0});
    CBuffers copyBuffers(2, samples);
    for (int block = 0; block < 6; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < samples; ++n)
                buffers.in[c][n] = copyBuffers.in[c][n] = loud(random) * (block % 2 == 0 ? 0.1f : 1.0f);
        // The first target equals the current values, so block 0 does not move. Later blocks
        // change both parameters, up to 450 ms and 2 dB in block 5.
        const std::vector<double> end = {200.0 + 50.0 * block, 12.0 - 2.0 * block};
        limiter->Process(buffers.Block(samples, ramps.Next(end, samples)));
        copy->Process(copyBuffers.Block(samples, copyRamps.Next(end, samples)));
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(0, std::memcmp(buffers.out[c].data(), copyBuffers.out[c].data(), samples * sizeof(float)))
                << "block " << block << ", channel " << c;
    }
    limiter->UpdateOutputParams();
    copy->UpdateOutputParams();
    EXPECT_EQ(limiter->GetPrivateOutputParamValues().GetValue(0), copy->GetPrivateOutputParamValues().GetValue(0));
}

TEST(BrickwallLimiterTest, ProcessingAllocatesNothingAfterInit)
{
    const int samples = 64;
    std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(2, 44100.0, 800.0, 0.0);
    CRamps ramps(*limiter, {800.0, 0.0});
    CBuffers buffers(2, samples);
    std::mt19937 random(47);
    std::uniform_real_distribution<float> loud(-3.0f, 3.0f);
    long long allocations = 0;
    for (int block = 0; block < 4000; ++block)
    {
        for (auto& channel : buffers.in)
            for (float& x : channel)
                x = loud(random);
        // The targets sweep 0 to 990 ms and 0 to 30 dB. The vector and the ramp are built before
        // the counter exists, so their own allocations are not counted.
        const std::vector<double> end = {10.0 * (block % 100), 0.5 * (block % 61)};
        const IConstFilterPropertiesVariations* variations = (block % 3 == 0) ? nullptr : ramps.Next(end, samples);
        // The counter lives until the end of the iteration and covers building the block,
        // processing it and publishing the output value.
        Tavrel::Testing::CScopedAllocationCounter counter;
        limiter->Process(buffers.Block(samples, variations));
        limiter->UpdateOutputParams();
        allocations += counter.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}

TEST(BrickwallLimiterTest, DescriptionsAndProductInfo)
{
    std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(2, 44100.0, 800.0, 0.0);
    const auto& params = limiter->GetInputParamInfos();
    // Decay is parameter 0 and knee is parameter 1, the order on which the {decay, knee} lists in
    // these tests depend.
    ASSERT_EQ(params.GetCount(), 2);
    EXPECT_STREQ(params.GetItem(0).GetName(), "Decay Time");
    EXPECT_STREQ(params.GetItem(0).GetUnit(), "ms");
    EXPECT_EQ(params.GetItem(0).GetMax(), 5000.0);
    EXPECT_EQ(params.GetItem(0).GetDefault(), 800.0);
    EXPECT_STREQ(params.GetItem(1).GetName(), "Knee");
    EXPECT_STREQ(params.GetItem(1).GetUnit(), "dB");
    EXPECT_EQ(params.GetItem(1).GetMax(), 30.0);
    EXPECT_EQ(params.GetItem(1).GetDefault(), 0.0);
    EXPECT_STREQ(limiter->GetProductInfo().GetName(), "Brickwall Limiter");
    EXPECT_STREQ(limiter->GetProductInfo().GetVersion(), "1");
    EXPECT_EQ(limiter->GetProductInfo().GetCategory(), 13);
    // The limiter does not look ahead, which fits the immediate attack: a peak is reduced in its
    // own frame.
    EXPECT_EQ(limiter->GetLatency(), 0);
    EXPECT_EQ(limiter->GetOutputCurves().GetCount(), 0);
}

TEST(BrickwallLimiterTest, HooksNeverReachPastTheParameterSets)
{
    std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(2, 44100.0, 800.0, 6.0);
    // This is a copy rather than a reference, so it keeps the old values for the comparison after
    // the calls.
    const CBrickwallLimiter::CParameterSets before = limiter->GetParameterSets();
    Tavrel::Audio::DSP::CParamsValues values(2);
    values.SetValue(0, 5.0);
    Tavrel::Audio::DSP::CParamsValues shortValues(1);
    // Set indices 3 and -1 are out of range, and such calls must leave the sets alone.
    limiter->ReadParams(values, 3);
    limiter->ReadParams(values, -1);
    // The index is valid here, but the list holds one value where the limiter has two parameters,
    // so set 1 must not be changed even in part.
    limiter->ReadParams(shortValues, 1);
    limiter->AdvanceRamp(2);
    limiter->AdvanceRamp(-1);
    for (int k = 0; k < CBrickwallLimiter::CParameterSets::kCount; ++k)
    {
        EXPECT_EQ(limiter->GetParameterSets()[k].decayLength, before[k].decayLength) << "set " << k;
        EXPECT_EQ(limiter->GetParameterSets()[k].kneeFactor, before[k].kneeFactor) << "set " << k;
    }
}

// The decay time and the knee ramping, alone and together, over blocks of
// several runs of frames: the output follows the law frame by frame (an
// envelope that rises at once and falls 90 % in the frame's decay time,
// the knee linear in dB), within the float output's rounding; non-finite
// samples read 0. A block that carries variations without a ramp gives the
// bits of a block without variations.
TEST(BrickwallLimiterTest, RampsOfDecayAndKneeFollowTheLaw)
{
    const double rate = 44100.0;
    const int N = 300;
    struct CCase
    {
        double decayTo;
        double kneeTo;
    };
    // The first case moves only the decay, the second only the knee, and the third moves both,
    // with the knee closing to 0 dB.
    for (const CCase& c : {CCase{40.0, 6.0}, CCase{5.0, 24.0}, CCase{0.5, 0.0}})
        for (int channels : {1, 2, 3})
        {
            SCOPED_TRACE(std::to_string(c.decayTo) + " ms, " + std::to_string(c.kneeTo) + " dB, channels " +
                         std::to_string(channels));
            std::unique_ptr<CBrickwallLimiter> limiter = MakeLimiter(channels, rate, 5.0, 6.0);
            std::unique_ptr<CBrickwallLimiter> plain = MakeLimiter(channels, rate, 5.0, 6.0);
            CRamps ramps(*limiter, {5.0, 6.0});
            CBuffers buffers(channels, N);
            CBuffers plainBuffers(channels, N);
            unsigned seed = 5;
            // The seed is captured by reference, so a second call continues the sequence and
            // yields a new signal.
            const auto fill = [&](CBuffers& target) {
                for (int ch = 0; ch < channels; ++ch)
                    for (int s = 0; s < N; ++s)
                    {
                        seed = seed * 1664525u + 1013904223u;
                        // The upper 24 bits are shifted into the range from -1 up to but not
                        // including 1.
                        const float noise = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 23);
                        // Loud and quiet stretches of 40 frames alternate, with neighbouring
                        // channels in opposite phase, so the channel that sets the peak keeps
                        // changing.
                        target.in[ch][s] = ((s / 40 + ch) % 2 == 0 ? 2.5f : 0.3f) * noise;
                    }
            };
            fill(buffers);
            plainBuffers.in = buffers.in;
            // The target equals the starting values. The block therefore carries variations that
            // do not move, and must match the limiter that received none.
            limiter->Process(buffers.Block(N, ramps.Next({5.0, 6.0}, N)));
            plain->Process(plainBuffers.Block(N));
            for (int ch = 0; ch < channels; ++ch)
                ASSERT_EQ(0, std::memcmp(buffers.out[ch].data(), plainBuffers.out[ch].data(), N * sizeof(float)));

            // The envelopes after the first block, as the law leaves them.
            std::vector<double> envelopes(channels, 0.0);
            // Advances the reference envelopes by one frame and returns the loudest. Each call
            // changes their state, so it must run once per frame and in order.
            const auto follow = [&](const std::vector<std::vector<float>>& in, int s, double decayMs) {
                const double samples = decayMs * 0.001 * rate;
                const double release = samples > 0.0 ? std::exp(std::log(0.1) / samples) : 0.0;
                double peak = 0.0;
                for (int ch = 0; ch < channels; ++ch)
                {
                    const double x = std::isfinite(in[ch][s]) ? std::fabs(in[ch][s]) : 0.0;
                    // A rise is taken over at once; otherwise the envelope keeps the release
                    // fraction of its distance to the input. With a release of 0 it becomes the
                    // input itself.
                    envelopes[ch] = x > envelopes[ch] ? x : x + release * (envelopes[ch] - x);
                    peak = std::max(peak, envelopes[ch]);
                }
                return peak;
            };
            // Replays the first block to bring the reference to the limiter's state. This has to
            // happen before the buffers are filled again, because it reads the old input.
            for (int s = 0; s < N; ++s)
                follow(buffers.in, s, 5.0);

            fill(buffers);
            buffers.in[0][33] = std::nanf("");
            // In the mono case both non-finite samples fall into the same channel.
            buffers.in[channels - 1][200] = INFINITY;
            limiter->Process(buffers.Block(N, ramps.Next({c.decayTo, c.kneeTo}, N)));
            for (int s = 0; s < N; ++s)
            {
                const double t = static_cast<double>(s) / N;
                // The decay time itself is linear over the block and the coefficient is derived
                // anew for each frame: halfway to 40 ms it is 22.5 ms, or 992.25 samples.
                const double peak = follow(buffers.in, s, 5.0 + (c.decayTo - 5.0) * t);
                const double k = std::pow(10.0, -(6.0 + (c.kneeTo - 6.0) * t) / 20.0);
                const double gain = peak > 0.0 ? ExpectedLevel(peak, std::min(k, 1.0)) / peak : 1.0;
                for (int ch = 0; ch < channels; ++ch)
                {
                    const double x = std::isfinite(buffers.in[ch][s]) ? buffers.in[ch][s] : 0.0;
                    // The tolerance is relative to the expected output, and the small absolute
                    // part covers expected values of 0.
                    ASSERT_NEAR(buffers.out[ch][s], x * gain, 1e-6 * std::fabs(x * gain) + 1e-12)
                        << "channel " << ch << " frame " << s;
                }
            }
            EXPECT_DOUBLE_EQ(limiter->GetKneeFactor(), std::pow(10.0, -c.kneeTo / 20.0));
        }
}

// Blocks as a chain hands them to its members (routing tables the block
// carries, in place or not) take the steps of the same blocks through plain
// streams, bit for bit: blocks of every length from 1 to 600, without
// variations, with variations that move nothing and with ramps of both
// parameters, in 1 to 3 channels, the detector's state carried across.
TEST(BrickwallLimiterTest, RoutedBlocksTakeTheStepsOfPlainOnes)
{
    const double rate = 44100.0;
    // Comparing bit patterns is stricter than comparing doubles: it tells +0 from -0 and finds
    // differences in the last digit.
    const auto bits = [](double value) {
        std::uint64_t word;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    };
    // Short blocks also follow the longest one, so state left by a long block is carried into
    // blocks of only a few frames.
    const int kSizes[] = {1, 2, 3, 7, 16, 17, 64, 65, 600, 5, 128, 1};
    // Non-finite values, a subnormal number and a negative zero are inputs for which two
    // processing paths could easily differ in their bits.
    const float kSpecial[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 1e-40f, -0.0f};
    const int kLargest = 600;
    enum EVariations
    {
        kNone,
        kStill,
        kMoving
    };
    for (int channels = 1; channels <= 3; ++channels)
        for (const bool inPlace : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << channels << " channels, in place " << inPlace);
            std::unique_ptr<CBrickwallLimiter> routed = MakeLimiter(channels, rate, 5.0, 6.0);
            std::unique_ptr<CBrickwallLimiter> plain = MakeLimiter(channels, rate, 5.0, 6.0);
            // Each limiter has its own ramp source, advanced by the same targets, so neither
            // depends on variations made for the other.
            CRamps routedRamps(*routed, {5.0, 6.0});
            CRamps plainRamps(*plain, {5.0, 6.0});
            CBuffers routedBuffers(channels, kLargest);
            CBuffers plainBuffers(channels, kLargest);
            CRoutedBlock routing;
            unsigned seed = 11;
            std::vector<double> values = {5.0, 6.0};
            int block = 0;
            for (int size : kSizes)
                for (int kind = kNone; kind <= kMoving; ++kind, ++block)
                {
                    SCOPED_TRACE(::testing::Message() << "block " << block << " of " << size);
                    for (int ch = 0; ch < channels; ++ch)
                        for (int s = 0; s < size; ++s)
                        {
                            seed = seed * 1664525u + 1013904223u;
                            const float noise =
                                static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 23);
                            // Loud stretches in some blocks, whole quiet
                            // blocks (gains of 1 once the detector fell) in
                            // the others.
                            const bool loud = block % 4 == 0 && (s / 5 + ch) % 3 == 0;
                            routedBuffers.in[ch][s] = (loud ? 2.5f : 0.3f) * noise;
                            // Now and then a sample the frame loop reads or
                            // writes as +0, among quiet ones.
                            if ((s + 3 * block + ch) % 23 == 0)
                                routedBuffers.in[ch][s] = kSpecial[(s + block) % 5];
                        }
                    // The copy is made before processing because an in-place run overwrites its
                    // input.
                    plainBuffers.in = routedBuffers.in;
                    // Both parameters switch between two settings, 5 and 40 ms, and 6 and 18 dB.
                    // The still kind passes the unchanged values, which is where the last moving
                    // block ended.
                    if (kind == kMoving)
                        values = {values[0] == 5.0 ? 40.0 : 5.0, values[1] == 6.0 ? 18.0 : 6.0};
                    const IConstFilterPropertiesVariations* routedVariations =
                        kind == kNone ? nullptr : routedRamps.Next(values, size);
                    const IConstFilterPropertiesVariations* plainVariations =
                        kind == kNone ? nullptr : plainRamps.Next(values, size);
                    CProcessingBlock routedBlock = routedBuffers.Block(size, routedVariations);
                    CProcessingBlock plainBlock = plainBuffers.Block(size, plainVariations);
                    // Pointing the outputs at the inputs makes the limiter write over what it
                    // reads, so the results are later taken from the input buffers.
                    if (inPlace)
                    {
                        routedBlock.outputs = routedBlock.inputs;
                        plainBlock.outputs = plainBlock.inputs;
                    }
                    routed->Process(routing.Route(routedBlock));
                    plain->Process(plainBlock);
                    const auto& routedWritten = inPlace ? routedBuffers.in : routedBuffers.out;
                    const auto& plainWritten = inPlace ? plainBuffers.in : plainBuffers.out;
                    // Only the frames of this block are compared; the buffers are 600 long and
                    // hold older data behind them.
                    for (int ch = 0; ch < channels; ++ch)
                        ASSERT_EQ(0, std::memcmp(routedWritten[ch].data(), plainWritten[ch].data(),
                                                 static_cast<size_t>(size) * sizeof(float)))
                            << "channel " << ch;
                    // The internal state is compared as well, since a difference in gain,
                    // coefficient or envelope might not reach the samples until a later block.
                    ASSERT_EQ(bits(routed->GetCurrentGain()), bits(plain->GetCurrentGain()));
                    ASSERT_EQ(bits(routed->GetKneeFactor()), bits(plain->GetKneeFactor()));
                    ASSERT_EQ(bits(routed->GetFollower().GetReleaseCoefficient()),
                              bits(plain->GetFollower().GetReleaseCoefficient()));
                    for (int ch = 0; ch < channels; ++ch)
                        ASSERT_EQ(bits(routed->GetFollower().GetChannels()[ch].envelope),
                                  bits(plain->GetFollower().GetChannels()[ch].envelope));
                }
        }
}
