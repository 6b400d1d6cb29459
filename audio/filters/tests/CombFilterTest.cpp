#include "audio/filters/CombFilter.h"
#include "audio/filters/tests/support/FilterMeasures.h"
#include "audio/filters/tests/support/FilterTestDriving.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include "audio/dsp/LaneWidth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::Filters::CCombFilter;

namespace {

using FilterTesting::Bits;
using FilterTesting::InitSettings;
using FilterTesting::SetParams;
using FilterTesting::Text;

const double kPi = 3.141592653589793;

CCombFilter::CSettings Settings(int channels)
{
    CCombFilter::CSettings settings;
    settings.channelsCount = channels;
    return settings;
}

// |1 + w e^(-j omega D)|: the comb's transfer function at f Hz.
double CombMagnitude(double wet, double delay, double f, double fs)
{
    return std::abs(1.0 + wet * std::polar(1.0, -2.0 * kPi * f * delay / fs));
}

using FilterTesting::Amplitude;
using FilterTesting::CBlockDriver;
using FilterTesting::CStreams;

} // namespace

TEST(CombFilterTest, DescribesParametersCurvesAndProduct)
{
    const CCombFilter filter(Settings(2));
    const auto& params = filter.GetInputParamInfos();
    ASSERT_EQ(params.GetCount(), 2);
    EXPECT_STREQ(params.GetItem(0).GetName(), "Freq");
    EXPECT_STREQ(params.GetItem(0).GetUnit(), "Hz");
    EXPECT_EQ(params.GetItem(0).GetMin(), 20.0);
    EXPECT_EQ(params.GetItem(0).GetMax(), 22000.0);
    EXPECT_EQ(params.GetItem(0).GetDefault(), 20.0);
    EXPECT_NEAR(params.GetItem(0).GetPositionMapper().ValueToPosition(std::sqrt(20.0 * 22000.0)), 0.5, 1e-12);
    EXPECT_STREQ(params.GetItem(1).GetName(), "Mix");
    EXPECT_STREQ(params.GetItem(1).GetUnit(), "%");
    EXPECT_EQ(params.GetItem(1).GetMin(), -100.0);
    EXPECT_EQ(params.GetItem(1).GetMax(), 100.0);
    EXPECT_EQ(params.GetItem(1).GetDefault(), 0.0);
    EXPECT_EQ(Text(params.GetItem(1), 25.0), "+25");
    EXPECT_EQ(Text(params.GetItem(1), -100.0), "-100");

    const auto& curves = filter.GetOutputCurveInfos();
    ASSERT_EQ(curves.GetCount(), 2);
    EXPECT_STREQ(curves.GetItem(0).GetName(), "Frequency Response (Gain)");
    EXPECT_STREQ(curves.GetItem(0).GetYInfo().GetUnit(), "");
    EXPECT_EQ(curves.GetItem(0).GetYInfo().GetMin(), 0.0);
    EXPECT_EQ(curves.GetItem(0).GetYInfo().GetMax(), 2.0);
    EXPECT_EQ(curves.GetItem(0).GetYInfo().GetDefault(), 1.0);
    EXPECT_STREQ(curves.GetItem(1).GetName(), "Frequency Response (Gain dB)");
    EXPECT_STREQ(curves.GetItem(1).GetYInfo().GetUnit(), "dB");
    EXPECT_EQ(&curves, &CCombFilter(Settings(1)).GetOutputCurveInfos());

    EXPECT_STREQ(filter.GetProductInfo().GetName(), "Comb Filter");
    EXPECT_STREQ(filter.GetProductInfo().GetVendor(), "Orvane Audio");
    EXPECT_STREQ(filter.GetProductInfo().GetVersion(), "1.0");
    EXPECT_EQ(filter.GetProductInfo().GetCategory(), 13);
    EXPECT_EQ(filter.GetDelayLines().GetSize(), 2);
    EXPECT_FALSE(const_cast<CCombFilter&>(filter).GetOutputCurvesDirty().GetItem(0).IsDirty());
}

// Steady-state sines through the comb: peaks of 1 + |w| at the harmonics of
// the delay, notches of 1 - |w| halfway between (or the other way round for
// a negative mix), and the transfer function everywhere else.
TEST(CombFilterTest, PeaksAndNotchesFollowTheCombTransferFunction)
{
    const double fs = 44100.0;
    const double freq = 441.0; // a delay of exactly 100 samples
    const int samples = 8820;
    const double mixes[] = {100.0, -100.0, 50.0, -30.0};
    const double probes[] = {441.0, 882.0, 4410.0, 220.5, 661.5, 2425.5, 1234.0, 17000.0};
    for (double mix : mixes)
        for (double f : probes)
        {
            SCOPED_TRACE(::testing::Message() << "mix " << mix << " at " << f << " Hz");
            CCombFilter filter(Settings(1));
            filter.Init(fs, InitSettings());
            SetParams(filter, {freq, mix});
            filter.Reset();
            ASSERT_NEAR(filter.GetCurrentDelay(), 100.0, 1e-9);
            CBlockDriver driver(filter, 1, samples);
            const double w = 2.0 * kPi * f / fs;
            for (int n = 0; n < samples; ++n)
                driver.inputs.buffers[0][n] = static_cast<float>(0.4 * std::sin(w * n));
            driver.ProcessAndCommit();
            const double gain = Amplitude(driver.outputs.buffers[0], 200, w) / Amplitude(driver.inputs.buffers[0], 200, w);
            const double expected = CombMagnitude(mix / 100.0, 100.0, f, fs);
            EXPECT_NEAR(gain, expected, 2e-6);
            const double k = f / freq;
            if (k == std::floor(k))
            {
                EXPECT_NEAR(expected, 1.0 + mix / 100.0, 1e-9);
            }
            else if (2.0 * k == std::floor(2.0 * k))
            {
                EXPECT_NEAR(expected, 1.0 - mix / 100.0, 1e-9);
            }

            // The published curve is the same function.
            filter.UpdateOutputData();
            EXPECT_NEAR(filter.GetOutputCurves().GetValue(0).Evaluate(f), expected, 1e-9);
        }
}

TEST(CombFilterTest, FractionalDelaysInterpolateBetweenNeighbours)
{
    const double fs = 44100.0;
    CCombFilter filter(Settings(1));
    filter.Init(fs, InitSettings());
    SetParams(filter, {fs / 100.25, 80.0});
    filter.Reset();
    EXPECT_EQ(filter.GetIntegerDelay(), 100);
    EXPECT_NEAR(filter.GetFractionalDelay(), 0.25, 1e-9);
    EXPECT_EQ(filter.GetTailSize(), 100);

    CBlockDriver driver(filter, 1, 256);
    driver.inputs.buffers[0][0] = 1.0f;
    driver.ProcessAndCommit();
    const auto& y = driver.outputs.buffers[0];
    EXPECT_EQ(y[0], 1.0f);
    for (int n = 1; n < 256; ++n)
    {
        double expected = 0.0;
        if (n == 100)
            expected = 0.8 * 0.75;
        else if (n == 101)
            expected = 0.8 * 0.25;
        EXPECT_NEAR(y[n], expected, 1e-6) << "sample " << n;
    }
}

TEST(CombFilterTest, MixZeroPassesTheSignal)
{
    CCombFilter filter(Settings(2));
    filter.Init(48000.0, InitSettings());
    SetParams(filter, {1000.0, 0.0});
    CBlockDriver driver(filter, 2, 128);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 128; ++n)
            driver.inputs.buffers[c][n] = static_cast<float>(std::sin(0.3 * n + c));
    driver.ProcessAndCommit();
    driver.ProcessAndCommit();
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 128; ++n)
            EXPECT_EQ(Bits(driver.outputs.buffers[c][n]), Bits(driver.inputs.buffers[c][n]));
}

// 50 ms of delay at every rate, plus the interpolation's second tap: the
// line never wraps onto the sample just written.
TEST(CombFilterTest, DelayLinesHoldTheLongestDelayAndItsSecondTap)
{
    struct Case
    {
        double fs;
        int size;
    };
    // 40949 Hz: 50 ms rounds to 2047 samples, so the second tap of the
    // longest delay lies 2048 samples back and needs a longer line.
    // Above the highest supported rate (768 kHz: 38400 + 2 samples) a forged
    // rate gets that rate's lines, not lines of its own size; a negative
    // rate gets the smallest.
    const Case cases[] = {{44100.0, 4096},     {48000.0, 4096},    {96000.0, 8192},
                          {40949.0, 4096},     {0.0, 2},           {768000.0, 65536},
                          {12288000.0, 65536}, {-44100.0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.fs << " Hz");
        CCombFilter filter(Settings(2));
        filter.Init(c.fs, InitSettings());
        ASSERT_EQ(filter.GetDelayLines().GetSize(), 2);
        EXPECT_EQ(filter.GetDelayLines().GetCapacity(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(filter.GetDelayLines()[i].GetCount(), c.size);
        if (c.fs == 0.0)
        {
            EXPECT_EQ(filter.GetSmoothingCoefficient(), 1.0);
            EXPECT_EQ(filter.GetGainFunction().invSampleRate, 0.0);
        }
    }

    // The longest delay at 40949 Hz: 2047.45 samples.
    CCombFilter filter(Settings(1));
    filter.Init(40949.0, InitSettings());
    SetParams(filter, {20.0, 100.0});
    filter.Reset();
    EXPECT_EQ(filter.GetIntegerDelay(), 2047);
    CBlockDriver driver(filter, 1, 4096);
    driver.inputs.buffers[0][0] = 1.0f;
    driver.ProcessAndCommit();
    const auto& y = driver.outputs.buffers[0];
    EXPECT_EQ(y[0], 1.0f);
    EXPECT_NEAR(y[2047], 0.55, 1e-6);
    EXPECT_NEAR(y[2048], 0.45, 1e-6);
    EXPECT_EQ(y[2049], 0.0f);

    // At a forged rate the longest delay is what the lines hold.
    {
        CCombFilter forged(Settings(1));
        forged.Init(12288000.0, InitSettings());
        SetParams(forged, {20.0, 100.0});
        EXPECT_EQ(forged.GetTargetDelay(), 65534.0);
    }

    // Frequencies below the range are held at the longest delay the lines
    // can read; negative ones give no delay.
    SetParams(filter, {5.0, 100.0});
    EXPECT_EQ(filter.GetTargetDelay(), 4094.0);
    SetParams(filter, {-50.0, 100.0});
    EXPECT_EQ(filter.GetTargetDelay(), 0.0);
    // A frequency of 0 leaves the target where it is.
    SetParams(filter, {0.0, 100.0});
    EXPECT_EQ(filter.GetTargetDelay(), 0.0);
}

TEST(CombFilterTest, DelayGlidesNinetyPercentIn50MsAndResetJumps)
{
    const double fs = 48000.0;
    CCombFilter filter(Settings(1));
    filter.Init(fs, InitSettings());
    // The defaults: 20 Hz, so 2400 samples.
    EXPECT_NEAR(filter.GetCurrentDelay(), 2400.0, 1e-9);
    EXPECT_NEAR(filter.GetSmoothingCoefficient(), 1.0 - std::exp(2.3025851249694824 / (fs * -0.05)), 1e-15);

    // Once audio has run, a new value glides.
    const int steps = static_cast<int>(fs * 0.05);
    CBlockDriver driver(filter, 1, steps);
    driver.ProcessAndCommit();
    EXPECT_NEAR(filter.GetCurrentDelay(), 2400.0, 1e-9);
    SetParams(filter, {480.0, 50.0}); // target 100 samples
    driver.ProcessAndCommit();
    const double covered = (2400.0 - filter.GetCurrentDelay()) / (2400.0 - 100.0);
    EXPECT_NEAR(covered, 0.9, 1e-6);
    EXPECT_EQ(filter.GetTailSize(), static_cast<int>(filter.GetCurrentDelay()));

    filter.Reset();
    EXPECT_NEAR(filter.GetCurrentDelay(), 100.0, 1e-9);
    EXPECT_EQ(filter.GetIntegerDelay(), 100);
}

// Values that arrive before the first frame after Init or Reset have no
// audio to glide over: an impulse echoes at the new delay (441 Hz, 100
// samples) from the first block on, however the values came.
TEST(CombFilterTest, ValuesBeforeTheFirstFrameTakeEffectAtOnce)
{
    const double fs = 44100.0;
    enum EHow
    {
        kProperties,   // SetProperties after Init
        kBlockStart,   // the first block's start values
        kAfterReset,   // SetProperties after audio and a Reset
        kEmptyBlock,   // a block of 0 samples carries them
    };
    struct Case
    {
        const char* name;
        bool defaults;
        EHow how;
    };
    const Case cases[] = {
        {"after Init with defaults", true, kProperties},
        {"after Init without defaults", false, kProperties},
        {"as the first block's start values", false, kBlockStart},
        {"after Reset", true, kAfterReset},
        {"through a block of 0 samples", true, kEmptyBlock},
    };
    const int impulseAt = 220; // 5 ms
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCombFilter filter(Settings(1));
        filter.Init(fs, InitSettings(c.defaults));
        CBlockDriver driver(filter, 1, 512);
        if (c.how == kAfterReset)
        {
            SetParams(filter, {4000.0, 100.0});
            driver.inputs.buffers[0][3] = 0.5f;
            driver.ProcessAndCommit();
            driver.inputs.buffers[0][3] = 0.0f;
            filter.Reset();
        }
        // Start and end values 441 Hz, +100 %, held through the block.
        CFilterPropertiesVariations held;
        held.Init(filter, 1);
        for (CFilterProperties* properties : {&held.GetStartProperties(), &held.GetEndProperties()})
        {
            properties->GetParams().SetValue(CCombFilter::kParamFreq, 441.0);
            properties->GetParams().SetValue(CCombFilter::kParamMix, 100.0);
            for (int i = 0; i < CCombFilter::kParamsCount; ++i)
                properties->GetDirtyFlags(0).GetItem(i).SetDirty();
        }
        held.ComputeVariations(512);
        if (c.how == kProperties || c.how == kAfterReset)
            SetParams(filter, {441.0, 100.0});
        else if (c.how == kEmptyBlock)
        {
            CStreams none(1, 0);
            CProcessingBlock block;
            block.inputs = &none.list;
            block.outputs = &none.list;
            block.propertiesVariations = &held;
            filter.Process(block);
        }
        if (c.how != kBlockStart)
        {
            EXPECT_EQ(filter.GetCurrentDelay(), 100.0);
        }
        driver.inputs.buffers[0][impulseAt] = 1.0f;
        CProcessingBlock block;
        block.inputs = &driver.inputs.list;
        block.outputs = &driver.outputs.list;
        block.samplesCount = 512;
        block.propertiesVariations = c.how == kBlockStart ? &held : nullptr;
        filter.Process(block);
        EXPECT_EQ(filter.GetCurrentDelay(), 100.0);
        const auto& y = driver.outputs.buffers[0];
        for (int n = 0; n < 512; ++n)
        {
            const float expected = n == impulseAt || n == impulseAt + 100 ? 1.0f : 0.0f;
            ASSERT_EQ(y[n], expected) << "sample " << n;
        }
    }
}

TEST(CombFilterTest, CurvesShowTheTargetDelayAndFloorTheNotches)
{
    const double fs = 44100.0;
    CCombFilter filter(Settings(1));
    filter.Init(fs, InitSettings());
    filter.UpdateOutputData();
    for (int i = 0; i < 2; ++i)
        filter.GetOutputCurvesDirty().GetItem(i).ClearDirty();

    SetParams(filter, {300.0, -100.0});
    filter.UpdateOutputData();
    EXPECT_TRUE(filter.GetOutputCurvesDirty().GetItem(0).IsDirty());
    EXPECT_TRUE(filter.GetOutputCurvesDirty().GetItem(1).IsDirty());
    const auto& curves = filter.GetOutputCurves();
    const double delay = 44100.0 / 300.0;
    EXPECT_DOUBLE_EQ(filter.GetGainFunction().delay, delay);
    for (double f : {100.0, 150.0, 450.0, 1000.0})
    {
        const double expected = CombMagnitude(-1.0, delay, f, fs);
        EXPECT_NEAR(curves.GetValue(0).Evaluate(f), expected, 1e-9) << f;
        EXPECT_NEAR(curves.GetValue(1).Evaluate(f), 20.0 * std::log10(expected), 1e-9) << f;
    }
    // The exact notch at 0 Hz: the dB curve shows its floor, not -inf.
    EXPECT_EQ(curves.GetValue(0).Evaluate(0.0), 0.0);
    EXPECT_NEAR(curves.GetValue(1).Evaluate(0.0), CCombFilter::kGainFloordB, 1e-9);

    // Nothing changed: nothing flagged.
    for (int i = 0; i < 2; ++i)
        filter.GetOutputCurvesDirty().GetItem(i).ClearDirty();
    filter.UpdateOutputData();
    EXPECT_FALSE(filter.GetOutputCurvesDirty().GetItem(0).IsDirty());
}

// A copy taken while the delay glides keeps gliding with the same smoothing
// and continues bit for bit, ramps included.
TEST(CombFilterTest, CloneKeepsItsDelaySmoothingAndContinuesBitExactly)
{
    const double fs = 44100.0;
    const int samples = 300;
    CCombFilter filter(Settings(2));
    filter.Init(fs, InitSettings());
    CBlockDriver driver(filter, 2, samples);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < samples; ++n)
            driver.inputs.buffers[c][n] = static_cast<float>(std::sin(0.07 * n * (c + 1)) + 0.2 * std::sin(2.1 * n));
    driver.SetValue(0, 441.0);
    driver.SetValue(1, 70.0);
    driver.ProcessAndCommit();
    driver.SetValue(0, 3000.0);
    driver.ProcessAndCommit(); // a ramp, then the glide towards 14.7 samples
    driver.ProcessAndCommit();
    ASSERT_GT(std::fabs(filter.GetCurrentDelay() - filter.GetTargetDelay()), 1.0);

    std::unique_ptr<IFilter> cloneOwner(filter.Clone());
    CCombFilter& clone = dynamic_cast<CCombFilter&>(*cloneOwner);
    EXPECT_EQ(clone.GetSmoothingCoefficient(), filter.GetSmoothingCoefficient());
    EXPECT_EQ(clone.GetCurrentDelay(), filter.GetCurrentDelay());
    EXPECT_EQ(clone.GetTargetDelay(), filter.GetTargetDelay());
    EXPECT_EQ(clone.GetTailSize(), filter.GetTailSize());
    EXPECT_FALSE(clone.GetOutputCurvesDirty().GetItem(0).IsDirty());
    EXPECT_EQ(&clone.GetOutputCurves().GetValue(0), &static_cast<const Tavrel::Math::IFunction&>(clone.GetGainFunction()));

    for (int b = 0; b < 5; ++b)
    {
        if (b % 2 == 1)
        {
            driver.SetValue(0, 200.0 + 700.0 * b);
            driver.SetValue(1, -60.0 + 25.0 * b);
        }
        driver.Process();
        const std::vector<std::vector<float>> original = driver.outputs.buffers;
        driver.Process(&clone);
        driver.Commit();
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < samples; ++n)
                ASSERT_EQ(Bits(driver.outputs.buffers[c][n]), Bits(original[c][n]))
                    << "block " << b << " channel " << c << " sample " << n;
    }
    EXPECT_EQ(clone.GetCurrentDelay(), filter.GetCurrentDelay());
}

TEST(CombFilterTest, ProcessingAllocatesNothingAfterInit)
{
    CCombFilter filter(Settings(2));
    filter.Init(44100.0, InitSettings());
    CBlockDriver driver(filter, 2, 64);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 64; ++n)
            driver.inputs.buffers[c][n] = static_cast<float>(std::sin(0.2 * n + c));
    driver.ProcessAndCommit();

    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int b = 0; b < 4000; ++b)
    {
        if (b % 3 != 2)
        {
            driver.SetValue(0, 20.0 + (b * 53) % 21980);
            driver.SetValue(1, -100.0 + (b * 17) % 201);
        }
        driver.ProcessAndCommit();
    }
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
}

namespace {

// Blocks of the comb through run and frame paths with ramps of both
// parameters: Values (b) gives block b's end frequency (Hz) and mix (%).
struct CRampSchedule
{
    static void Values(int block, double& frequency, double& mix)
    {
        frequency = 200.0 * std::pow(1.6, block % 7);
        mix = block % 3 == 0 ? -90.0 : 70.0 - 10.0 * block;
    }
};

} // namespace

// Frequency and mix ramping in blocks several runs long: every frame's
// target delay is one period of the frame's frequency, the delay glides
// 90 % in 50 ms towards it, the output is x + mix x (n - delay) with the
// delayed sample read by linear interpolation; non-finite inputs read 0.
TEST(CombFilterTest, RampsOfFrequencyAndMixFollowTheGlideAndTheLaw)
{
    const double fs = 44100.0;
    const int N = 200;
    for (int channels : {1, 2, 3})
    {
        SCOPED_TRACE(channels);
        CCombFilter filter(Settings(channels));
        filter.Init(fs, InitSettings(true));
        CBlockDriver driver(filter, channels, N);
        double frequency = 500.0;
        double mix = 0.0;
        driver.SetValue(0, frequency);
        driver.SetValue(1, mix);
        // Silence from the defaults to the start values; the glide goes on
        // from where it stands.
        driver.ProcessAndCommit();

        // The glide's own rate (90 % in 50 ms) is held by its own test.
        const double k = filter.GetSmoothingCoefficient();
        double delay = filter.GetCurrentDelay();
        // The lines hold silence as far back as they reach.
        std::vector<std::vector<double>> history(channels, std::vector<double>(4096, 0.0));
        unsigned seed = 3;
        for (int block = 0; block < 6; ++block)
        {
            double toFrequency;
            double toMix;
            CRampSchedule::Values(block, toFrequency, toMix);
            for (int c = 0; c < channels; ++c)
                for (int s = 0; s < N; ++s)
                {
                    seed = seed * 1664525u + 1013904223u;
                    driver.inputs.buffers[c][s] =
                        static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 24);
                }
            driver.inputs.buffers[channels - 1][block * 13] = std::nanf("");
            driver.SetValue(0, toFrequency);
            driver.SetValue(1, toMix);
            driver.ProcessAndCommit();
            for (int s = 0; s < N; ++s)
            {
                const double t = static_cast<double>(s) / N;
                const double f = frequency + (toFrequency - frequency) * t;
                const double w = (mix + (toMix - mix) * t) * 0.01;
                delay += (fs / f - delay) * k;
                const int whole = static_cast<int>(delay);
                const double fraction = delay - whole;
                for (int c = 0; c < channels; ++c)
                {
                    const float in = driver.inputs.buffers[c][s];
                    const double x = std::isfinite(in) ? in : 0.0;
                    history[c].push_back(x);
                    const size_t now = history[c].size() - 1;
                    const double a = history[c][now - whole];
                    const double b = history[c][now - whole - 1];
                    const double expected = x + w * (a + (b - a) * fraction);
                    ASSERT_NEAR(driver.outputs.buffers[c][s], expected, 1e-6 * std::fabs(expected) + 1e-7)
                        << "block " << block << " channel " << c << " frame " << s;
                }
            }
            EXPECT_NEAR(filter.GetCurrentDelay(), delay, 1e-9 * delay) << "block " << block;
            frequency = toFrequency;
            mix = toMix;
        }
    }
}

// The runs give the frame loop's values bit for bit, ramps included: the
// second comb writes its first output over its second input, a layout only
// the frame loop takes (it reads each frame whole before writing it).
TEST(CombFilterTest, RunsMatchTheFrameLoopBitForBit)
{
    const double fs = 44100.0;
    const int N = 150;
    // After the schedule's blocks, frequencies at the edges, each for a
    // number of blocks: 0 (the target stays), below the range (the delay
    // glides all the way to the longest the lines take, whose taps lie
    // just behind the positions written next), negative (no delay) and
    // high.
    struct CEdge
    {
        double frequency;
        int blocks;
    };
    const CEdge kEdges[] = {{0.0, 2}, {1.0, 64}, {2.0, 4}, {0.0, 2}, {-50.0, 4}, {20000.0, 4}, {1.5, 8}, {700.0, 4}};
    std::vector<double> edgeFrequencies;
    for (const CEdge& edge : kEdges)
        edgeFrequencies.insert(edgeFrequencies.end(), edge.blocks, edge.frequency);
    const int kEdgeBlocks = static_cast<int>(edgeFrequencies.size());
    // In the two-double lanes, then (where the processor has them) in the
    // wide lanes.
    const bool wideLanes = Tavrel::Audio::DSP::Lanes::WideLanes();
    for (int wide = 0; wide < (wideLanes ? 2 : 1); ++wide)
    {
        SCOPED_TRACE(wide == 1 ? "wide lanes" : "two-double lanes");
        Tavrel::Audio::DSP::Lanes::AllowWideLanes(wide == 1);
        CCombFilter runs(Settings(2));
        CCombFilter frames(Settings(2));
        CFilterPropertiesVariations variations;
        for (CCombFilter* filter : {&runs, &frames})
            filter->Init(fs, InitSettings(true));
        variations.Init(runs, 1);
        CStreams in(2, N);
        CStreams out(2, N);
        std::vector<float> shared(N);
        std::vector<float> second(N);
        CAudioStreams framesIn(2);
        CAudioStreams framesOut(2);
        framesIn.GetStream(0).SetBuffer(in.buffers[0].data(), N, 1);
        framesIn.GetStream(1).SetBuffer(shared.data(), N, 1);
        framesOut.GetStream(0).SetBuffer(shared.data(), N, 1);
        framesOut.GetStream(1).SetBuffer(second.data(), N, 1);
        unsigned seed = 11;
        for (int block = 0; block < 12 + kEdgeBlocks; ++block)
        {
            double frequency;
            double mix;
            CRampSchedule::Values(block, frequency, mix);
            if (block >= 12)
                frequency = edgeFrequencies[block - 12];
            // Every third block keeps its values: no ramp.
            if (block % 3 != 2)
            {
                variations.GetEndProperties().GetParams().SetValue(0, frequency);
                variations.GetEndProperties().GetParams().SetValue(1, mix);
                variations.GetEndProperties().GetDirtyFlags(0).GetItem(0).SetDirty();
                variations.GetEndProperties().GetDirtyFlags(0).GetItem(1).SetDirty();
                variations.ComputeVariations(N);
            }
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < N; ++s)
                {
                    seed = seed * 1664525u + 1013904223u;
                    in.buffers[c][s] = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 23);
                }
            in.buffers[1][block % N] = INFINITY;
            shared = in.buffers[1];

            CProcessingBlock block1;
            block1.inputs = &in.list;
            block1.outputs = &out.list;
            block1.samplesCount = N;
            block1.propertiesVariations = block % 3 != 2 ? &variations : nullptr;
            CProcessingBlock block2 = block1;
            block2.inputs = &framesIn;
            block2.outputs = &framesOut;
            runs.Process(block1);
            frames.Process(block2);
            if (block % 3 != 2)
                variations.CommitChanges();
            ASSERT_EQ(0, std::memcmp(out.buffers[0].data(), shared.data(), N * sizeof(float))) << "block " << block;
            ASSERT_EQ(0, std::memcmp(out.buffers[1].data(), second.data(), N * sizeof(float))) << "block " << block;
            ASSERT_EQ(runs.GetCurrentDelay(), frames.GetCurrentDelay());
        }
    }
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
}
