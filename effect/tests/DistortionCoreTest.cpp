#include "effect/DistortionCore.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/filters/tests/support/FilterMeasures.h"
#include "effect/CoreBlocks.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "math/FunctionsLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using PluginsFilters::CDrevakCore;
using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CDynamicParamsValues;
using Tavrel::Audio::DSP::CFilterProcessingState;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CParamsValues;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IConstFilterPropertiesVariations;
using Tavrel::Audio::DSP::IFilter;
using namespace PluginsFilters::DrevakCoreParams;

namespace {

typedef std::vector<double> CValues;

// Input and output streams: `inputs` x `samples` and `outputs` x `samples`.
struct CBuffers
{
    CBuffers(int inputsCount, int outputsCount, int samples)
        : in(inputsCount, std::vector<float>(samples, 0.0f)), out(outputsCount, std::vector<float>(samples, 0.0f)),
          inputs(inputsCount), outputs(outputsCount)
    {
        for (int c = 0; c < inputsCount; ++c)
            inputs.GetStream(c).SetBuffer(in[c].data(), samples, 1);
        for (int c = 0; c < outputsCount; ++c)
            outputs.GetStream(c).SetBuffer(out[c].data(), samples, 1);
    }

    CProcessingBlock Block(int samples, const IConstFilterPropertiesVariations* variations = nullptr)
    {
        CProcessingBlock block;
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.samplesCount = samples;
        block.propertiesVariations = variations;
        return block;
    }

    void Randomize(std::mt19937& random, float scale = 1.0f)
    {
        std::uniform_real_distribution<float> unit(-scale, scale);
        for (auto& channel : in)
            for (float& x : channel)
                x = unit(random);
    }

    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    CAudioStreams inputs;
    CAudioStreams outputs;
};

CValues Defaults(const IFilter& filter)
{
    CValues values;
    const auto& infos = filter.GetInputParamInfos();
    for (int i = 0; i < infos.GetCount(); ++i)
        values.push_back(infos.GetItem(i).GetDefault());
    return values;
}

void SetParams(IFilter& filter, const CValues& values)
{
    CFilterProperties properties;
    properties.Init(filter);
    for (size_t i = 0; i < values.size(); ++i)
        properties.GetParams().SetValue(static_cast<int>(i), values[i]);
    filter.SetProperties(properties);
}

std::unique_ptr<CDrevakCore> MakeCore(int channels, double rate, const CValues& values)
{
    std::unique_ptr<CDrevakCore> core(new CDrevakCore(channels));
    CAudioInitSettings settings;
    core->Init(rate, settings);
    SetParams(*core, values);
    return core;
}

// Block-by-block parameter ramps as the plug-in core drives them.
class CRamps
{
public:
    CRamps(IFilter& filter, const CValues& start, int points = 1) : m_current(start)
    {
        m_variations.Init(filter, points);
        for (size_t i = 0; i < start.size(); ++i)
        {
            m_variations.GetStartProperties().GetParams().SetValue(static_cast<int>(i), start[i]);
            m_variations.GetEndProperties().GetParams().SetValue(static_cast<int>(i), start[i]);
        }
    }

    // The variations of a block that ends on `end`.
    CFilterPropertiesVariations* Next(const CValues& end, int samples)
    {
        if (m_committed)
            m_variations.CommitChanges();
        m_committed = true;
        for (size_t i = 0; i < end.size(); ++i)
        {
            if (end[i] == m_current[i])
                continue;
            m_variations.GetEndProperties().GetParams().SetValue(static_cast<int>(i), end[i]);
            m_variations.GetEndProperties().GetDirtyFlags(0).GetItem(static_cast<int>(i)).SetDirty();
        }
        m_current = end;
        m_variations.ComputeVariations(samples);
        return &m_variations;
    }

private:
    CFilterPropertiesVariations m_variations;
    CValues m_current;
    bool m_committed = false;
};

// Values drawn inside every parameter's range.
CValues RandomValues(const IFilter& filter, std::mt19937& random)
{
    CValues values;
    const auto& infos = filter.GetInputParamInfos();
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        const auto& info = infos.GetItem(i);
        values.push_back(info.GetMin() + (info.GetMax() - info.GetMin()) * unit(random));
    }
    return values;
}

// A setting that uses every stage of the chain.
CValues BusySetting(const IFilter& filter)
{
    CValues v = Defaults(filter);
    v[kDynRange] = 70;
    v[kDynAttack] = 2;
    v[kDynRelease] = 40;
    v[kDynAttackShape] = 30;
    v[kDynReleaseShape] = -20;
    v[kDynThreshold] = 10;
    v[kDynCeiling] = 60;
    v[kOversample] = 2;
    v[kShiftFreq] = 800;
    v[kShiftAmount] = 7;
    v[kXPlusDown] = 0.2;
    v[kYPlusDown] = 0.3;
    v[kXPlusUp] = 0.6;
    v[kYPlusUp] = 0.7;
    v[kYPlusMax] = 0.8;
    v[kSymmetric] = 0;
    v[kXMinusDown] = -0.1;
    v[kYMinusDown] = -0.4;
    v[kXMinusUp] = -0.5;
    v[kYMinusUp] = -0.6;
    v[kYMinusMax] = -0.9;
    v[kSmooth] = 40;
    v[kRectify] = 25;
    v[kBitDepth] = 9;
    v[kShapeMix] = 90;
    v[kDrive] = 4;
    v[kDecimation] = 2;
    v[kAntiAlias] = 3;
    v[kMix] = 80;
    return v;
}

// Records set 0's drive gain at every frame while the real frame loop runs
// the core's hooks.
struct CDriveRecorder
{
    void ProcessFrame(double* frame)
    {
        gains.push_back(core->GetValueSets()[0][kDrive]);
        core->ProcessFrame(frame);
    }
    CDrevakCore* core;
    std::vector<double> gains;
};

// The transfers two cores hold (after a block: for the display and the next
// block) have the same fields, bit for bit.
void ExpectSameTransferFields(const CDrevakCore& expected, const CDrevakCore& actual, int block)
{
    PluginsFilters::CoreBlocks::CTransferFields left[2];
    PluginsFilters::CoreBlocks::FieldsOf(expected.GetTransferFunction(), left[0]);
    PluginsFilters::CoreBlocks::FieldsOf(actual.GetTransferFunction(), left[1]);
    EXPECT_EQ(0, std::memcmp(&left[0].positive, &left[1].positive, sizeof(left[0].positive))) << "block " << block;
    EXPECT_EQ(0, std::memcmp(&left[0].negative, &left[1].negative, sizeof(left[0].negative))) << "block " << block;
    EXPECT_EQ(left[0].rectify, left[1].rectify) << "block " << block;
    EXPECT_EQ(left[0].levels, left[1].levels) << "block " << block;
}

} // namespace

// ---------------------------------------------------------------------------
// Identity settings

TEST(DistortionCoreTest, DefaultsAndMixZeroPassTheInputUnchanged)
{
    struct CCase
    {
        const char* name;
        int channels;
        bool busy; // every stage in use, but Mix 0
        bool ramp; // every other parameter ramping as well
    };
    const CCase cases[] = {
        {"defaults, stereo", 2, false, false},
        {"defaults, mono", 1, false, false},
        {"mix 0, busy", 2, true, false},
        {"mix 0, busy, ramping", 2, true, true},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDrevakCore> probe(new CDrevakCore(c.channels));
        CValues values = c.busy ? BusySetting(*probe) : Defaults(*probe);
        // Without oversampling: an oversampled dry signal has been through
        // the oversampling filters (see the next test).
        if (c.busy)
        {
            values[kMix] = 0;
            values[kOversample] = 0;
        }
        std::unique_ptr<CDrevakCore> core = MakeCore(c.channels, 44100.0, values);
        CRamps ramps(*core, values);
        const int samples = 256;
        CBuffers buffers(2 * c.channels, c.channels, samples);
        std::mt19937 random(7);
        std::mt19937 paramsRandom(8);
        for (int block = 0; block < 20; ++block)
        {
            buffers.Randomize(random);
            const IConstFilterPropertiesVariations* variations = nullptr;
            if (c.ramp)
            {
                CValues end = RandomValues(*core, paramsRandom);
                end[kMix] = 0;
                end[kOversample] = 0;
                variations = ramps.Next(end, samples);
            }
            core->Process(buffers.Block(samples, variations));
            for (int ch = 0; ch < c.channels; ++ch)
                for (int s = 0; s < samples; ++s)
                    ASSERT_EQ(buffers.out[ch][s], buffers.in[ch][s]) << "block " << block << " channel " << ch;
        }
    }
}

namespace {

using FilterTesting::Amplitude;

// One channel of `input` through a core with the default (identity) curve
// at the given oversampling and mix.
std::vector<float> RenderIdentity(const std::vector<float>& input, int oversample, double mix)
{
    std::unique_ptr<CDrevakCore> probe(new CDrevakCore(1));
    CValues v = Defaults(*probe);
    v[kOversample] = oversample;
    v[kMix] = mix;
    std::unique_ptr<CDrevakCore> core = MakeCore(1, 44100.0, v);
    const int samples = static_cast<int>(input.size());
    CBuffers buffers(2, 1, samples);
    buffers.in[0] = input;
    core->Process(buffers.Block(samples));
    return buffers.out[0];
}

} // namespace

// With the identity curve the oversampled path is a linear filter, and so
// is the dry signal's path: every mix gives that filter's own response, with
// no notch where the two paths' delays would cancel.
TEST(DistortionCoreTest, MixKeepsTheOversampledPathsResponse)
{
    const double rate = 44100.0;
    const int samples = 4096;
    const double frequencies[] = {1000.0, 5000.0, 8000.0, 10000.0, 14000.0, 18000.0};
    const double mixes[] = {0.0, 25.0, 50.0, 90.0};
    for (int oversample = 1; oversample <= 2; ++oversample)
        for (double f : frequencies)
        {
            const double w = 6.283185307179586 * f / rate;
            std::vector<float> sine(samples);
            for (int n = 0; n < samples; ++n)
                sine[n] = static_cast<float>(0.5 * std::sin(w * n));
            const std::vector<float> wet = RenderIdentity(sine, oversample, 100.0);
            const double wetAmplitude = Amplitude(wet, 512, w);
            for (double mix : mixes)
            {
                SCOPED_TRACE(::testing::Message() << (1 << oversample) << "x, " << f << " Hz, mix " << mix);
                const std::vector<float> mixed = RenderIdentity(sine, oversample, mix);
                const double dB = 20.0 * std::log10(Amplitude(mixed, 512, w) / wetAmplitude);
                EXPECT_NEAR(dB, 0.0, 0.1);
                // Sample by sample, too: both paths are the same filter.
                for (int n = 0; n < samples; ++n)
                    ASSERT_NEAR(mixed[n], wet[n], 1e-6f) << "sample " << n;
            }
        }
}

namespace {

// Energy outside the harmonics that lie below half the rate (10 and 20 kHz
// at 44.1 kHz), relative to the whole output, in dB, for a 10 kHz sine
// driven into a hard knee: the harmonics above half the rate fold back onto
// other frequencies unless the shaping runs oversampled.
double AliasingdB(int oversample, const CValues& shape)
{
    const double rate = 44100.0;
    // 4410 samples hold exactly 1000 periods: every harmonic and every
    // folded harmonic (multiples of 100 Hz) lies on a bin of 10 Hz.
    const int settle = 4096;
    const int window = 4410;
    CValues v = shape;
    v[kOversample] = oversample;
    std::unique_ptr<CDrevakCore> core = MakeCore(1, rate, v);
    CBuffers buffers(2, 1, settle + window);
    const double w = 6.283185307179586 * 10000.0 / rate;
    for (int n = 0; n < settle + window; ++n)
        buffers.in[0][n] = static_cast<float>(0.9 * std::sin(w * n));
    core->Process(buffers.Block(settle + window));

    const std::vector<float> y(buffers.out[0].begin() + settle, buffers.out[0].end());
    double total = 0.0;
    for (float x : y)
        total += static_cast<double>(x) * x;
    double harmonic = 0.0;
    for (int k : {0, 1000, 2000})
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < window; ++n)
        {
            const double phase = 6.283185307179586 * k * n / window;
            re += y[n] * std::cos(phase);
            im += y[n] * std::sin(phase);
        }
        // Parseval: bin k of a real signal holds 2 |X_k|^2 / N of the
        // energy (|X_0|^2 / N for the mean).
        harmonic += (k == 0 ? 1.0 : 2.0) * (re * re + im * im) / window;
    }
    return 10.0 * std::log10((total - harmonic) / total);
}

} // namespace

TEST(DistortionCoreTest, OversamplingLowersTheAliasingOfADrivenSine)
{
    // A knee at 0.3 -> 0.7 (slope 0.5 above it, up to 0.8 at 1), moved down
    // by the drive: measured -8.0, -13.5 and -20.8 dB at 1x, 2x and 4x.
    CValues shape = Defaults(CDrevakCore(1));
    shape[kXPlusUp] = 0.3;
    shape[kYPlusUp] = 0.7;
    shape[kYPlusMax] = 0.8;
    shape[kDrive] = 6.0;
    const double once = AliasingdB(0, shape);
    const double twice = AliasingdB(1, shape);
    const double four = AliasingdB(2, shape);
    // Without oversampling the folded harmonics are a large part of the
    // output: the measure sees them.
    EXPECT_GT(once, -12.0);
    EXPECT_LT(twice, once - 3.0);
    EXPECT_LT(four, twice - 3.0);
    EXPECT_LT(four, once - 10.0);
}

// ---------------------------------------------------------------------------
// Parameter conversion

TEST(DistortionCoreTest, ShapingFollowsCurveChangesBetweenBlocks)
{
    // From the identity to a curve that shapes and back, between blocks
    // without ramps: each block renders what a core set up with its values
    // renders (the curve holds no memory at 1x), the identity the input.
    struct CCase
    {
        const char* name;
        int param;
        double value;
    };
    const CCase cases[] = {
        {"rectify", kRectify, 1.0},
        {"bit depth", kBitDepth, 4.0},
        {"Y+ Down", kYPlusDown, 0.05},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDrevakCore> probe(new CDrevakCore(2));
        const CValues defaults = Defaults(*probe);
        CValues shaping = defaults;
        shaping[static_cast<size_t>(c.param)] = c.value;
        std::unique_ptr<CDrevakCore> core = MakeCore(2, 44100.0, defaults);
        const int samples = 64;
        CBuffers buffers(4, 2, samples);
        std::mt19937 random(11);
        for (int round = 0; round < 2; ++round)
        {
            buffers.Randomize(random);
            core->Process(buffers.Block(samples));
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < samples; ++s)
                    ASSERT_EQ(buffers.in[ch][s], buffers.out[ch][s]) << "round " << round;

            SetParams(*core, shaping);
            buffers.Randomize(random);
            core->Process(buffers.Block(samples));
            std::unique_ptr<CDrevakCore> fresh = MakeCore(2, 44100.0, shaping);
            CBuffers expected(4, 2, samples);
            expected.in = buffers.in;
            fresh->Process(expected.Block(samples));
            bool shaped = false;
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < samples; ++s)
                {
                    ASSERT_EQ(expected.out[ch][s], buffers.out[ch][s]) << "round " << round;
                    shaped = shaped || buffers.out[ch][s] != buffers.in[ch][s];
                }
            EXPECT_TRUE(shaped) << "round " << round;
            SetParams(*core, defaults);
        }
    }
}

TEST(DistortionCoreTest, ReadParamsConvertsEveryFieldAndIgnoresOtherVectors)
{
    const double rate = 48000.0;
    std::unique_ptr<CDrevakCore> core(new CDrevakCore(2));
    core->Init(rate, CAudioInitSettings());
    CValues v = BusySetting(*core);
    v[kDynAttackShape] = -40;
    v[kShiftFreq] = 1234.5;
    CParamsValues values(kInputParamsCount, v.data());
    core->ReadParams(values, 0);
    core->ReadParams(values, 1);

    const double ms = 0.001 * rate;
    const double radians = 6.283185307179586 / rate;
    const struct
    {
        int k;
        double set0;
        double set1;
    } expected[] = {
        {kDynRange, 0.7, 0.7},
        {kDynAttack, 2 * ms, 2 * ms},
        {kDynRelease, 40 * ms, 40 * ms},
        {kDynAttackShape, 0.6, -0.4},
        {kDynReleaseShape, 0.8, -0.2},
        {kDynThreshold, 0.1, 0.1},
        {kDynCeiling, 0.6, 0.6},
        {kOversample, 2, 2},
        {kShiftFreq, 1234.5 * radians, 1234.5 * radians},
        {kShiftAmount, 7, 7},
        {kXPlusDown, 0.2, 0.2},
        {kYPlusMax, 0.8, 0.8},
        {kXMinusDown, 0.1, 0.1},
        {kYMinusUp, 0.6, 0.6},
        {kYMinusMax, 0.9, 0.9},
        {kSymmetric, 0, 0},
        {kSmooth, 0.4, 0.4},
        {kRectify, -0.5, -0.5},
        {kBitDepth, 9, 9},
        {kShapeMix, 0.9, 0.9},
        {kDrive, std::pow(10.0, -1.2), std::pow(10.0, -1.2)},
        {kDecimation, 2, 2},
        {kAntiAlias, 3, 3},
        {kMix, 0.8, 0.8},
    };
    for (const auto& e : expected)
    {
        EXPECT_NEAR(core->GetValueSets()[0][e.k], e.set0, 1e-12) << "field " << e.k;
        EXPECT_NEAR(core->GetValueSets()[1][e.k], e.set1, 1e-12) << "field " << e.k;
    }

    // Wrong lengths and sets outside the three leave every set as it was.
    const CDrevakCore::CValueSets before = core->GetValueSets();
    CValues shorter(v.begin(), v.end() - 1);
    CValues longer = v;
    longer.push_back(1.0);
    std::fill(v.begin(), v.end(), 3.0);
    core->ReadParams(CParamsValues(static_cast<int>(shorter.size()), shorter.data()), 0);
    core->ReadParams(CParamsValues(static_cast<int>(longer.size()), longer.data()), 1);
    core->ReadParams(CParamsValues(kInputParamsCount, v.data()), 3);
    core->ReadParams(CParamsValues(kInputParamsCount, v.data()), -1);
    EXPECT_EQ(0, std::memcmp(&before, &core->GetValueSets(), sizeof(before)));
}

TEST(DistortionCoreTest, AdvanceRampMovesEveryFieldByTheSetAbove)
{
    std::unique_ptr<CDrevakCore> core(new CDrevakCore(2));
    core->Init(44100.0, CAudioInitSettings());
    // A different value in every field of every set, so that a field moved
    // by its neighbour's increment shows.
    for (int set = 0; set < CDrevakCore::CValueSets::kCount; ++set)
    {
        CValues v(kInputParamsCount);
        for (int k = 0; k < kInputParamsCount; ++k)
            v[k] = (set + 1) * 0.37 + k * 0.011 * (set == 0 ? 1.0 : -1.0) + 1e-3 * k * k;
        core->ReadParams(CParamsValues(kInputParamsCount, v.data()), set);
    }
    const CDrevakCore::CValueSets before = core->GetValueSets();

    core->AdvanceRamp(1);
    core->AdvanceRamp(0);

    const CDrevakCore::CValueSets& after = core->GetValueSets();
    for (int k = 0; k < kInputParamsCount; ++k)
    {
        // The drive gain moves by its ratio, every other field by addition.
        const double one = k == kDrive ? before[1][k] * before[2][k] : before[1][k] + before[2][k];
        const double zero = k == kDrive ? before[0][k] * one : before[0][k] + one;
        EXPECT_EQ(one, after[1][k]) << "field " << k;
        EXPECT_EQ(zero, after[0][k]) << "field " << k;
        EXPECT_EQ(before[2][k], after[2][k]) << "field " << k;
    }

    // The last set and sets outside move nothing.
    const CDrevakCore::CValueSets moved = core->GetValueSets();
    core->AdvanceRamp(2);
    core->AdvanceRamp(-1);
    EXPECT_EQ(0, std::memcmp(&moved, &core->GetValueSets(), sizeof(moved)));
}

// A ramp's step over its orders (one pass of both orders in four-double
// lanes where the processor has them) leaves every set as AdvanceRamp from
// the highest order down does, bit for bit.
TEST(DistortionCoreTest, RampStepsOfEveryOrderAreAdvanceRampsFromTheTop)
{
    for (int orders = 0; orders < CDrevakCore::CValueSets::kCount; ++orders)
        for (bool wide : {false, true})
        {
            if (wide && !Tavrel::Audio::DSP::Lanes::WideLanes())
                continue;
            std::unique_ptr<CDrevakCore> stepped(new CDrevakCore(2));
            stepped->Init(44100.0, CAudioInitSettings());
            for (int set = 0; set < CDrevakCore::CValueSets::kCount; ++set)
            {
                CValues v(kInputParamsCount);
                for (int k = 0; k < kInputParamsCount; ++k)
                    v[k] = (set + 1) * 0.53 - k * 0.017 * (set == 2 ? -1.0 : 1.0) + 1e-3 * k * k;
                stepped->ReadParams(CParamsValues(kInputParamsCount, v.data()), set);
            }
            std::unique_ptr<CDrevakCore> reference(new CDrevakCore(*stepped));
            // Several steps, so that rounding differences would build up.
            for (int step = 0; step < 5; ++step)
            {
                stepped->AdvanceRamps(orders, wide);
                for (int k = orders - 1; k >= 0; --k)
                    reference->AdvanceRamp(k);
            }
            EXPECT_EQ(0, std::memcmp(&reference->GetValueSets(), &stepped->GetValueSets(),
                                     sizeof(CDrevakCore::CValueSets)))
                << orders << " orders" << (wide ? " (wide)" : "");
        }
}

TEST(DistortionCoreTest, ParameterUpdateSetsUpEveryStage)
{
    std::unique_ptr<CDrevakCore> core(new CDrevakCore(2));
    // Before initialisation an update changes nothing.
    SetParams(*core, BusySetting(*core));
    const CDrevakCore::CValueSets zero{};
    EXPECT_EQ(0, std::memcmp(&zero, &core->GetValueSets(), sizeof(zero)));

    core->Init(44100.0, CAudioInitSettings());
    CValues v = BusySetting(*core);
    SetParams(*core, v);
    EXPECT_EQ(2, core->GetOversampler().GetActiveCount());
    for (int ch = 0; ch < core->GetDecimatorsCount(); ++ch)
    {
        EXPECT_EQ(2, core->GetDecimator(ch).GetLevels());
        EXPECT_TRUE(core->GetDecimator(ch).GetAntiAlias());
    }
    EXPECT_EQ(256.0, core->GetTransferFunction().GetMaxValue());
    EXPECT_DOUBLE_EQ(0.5, core->GetTransferFunction().GetRectify());
    EXPECT_DOUBLE_EQ(0.9, core->GetEnvelope().GetShapeMix());
    EXPECT_DOUBLE_EQ(0.7, core->GetEnvelope().GetRange());
    // Shift Amount 7: three sections and the first-order stage.
    EXPECT_EQ(3, PluginsFilters::PhaseShifter::Sections(core->GetPhaseShifter()).GetSize());
    EXPECT_TRUE(core->GetPhaseShifter().IsOdd());

    // The processing curve carries the drive, the display curve does not.
    const double gain = std::pow(10.0, -1.2);
    EXPECT_DOUBLE_EQ(0.2 * gain, core->GetTransferFunction().GetResponseCurve().GetPositiveFunction().GetXDown());
    EXPECT_DOUBLE_EQ(0.2, core->GetDisplayCurve().GetPositiveFunction().GetXDown());
    EXPECT_DOUBLE_EQ(0.1, core->GetDisplayCurve().GetNegativeFunction().GetXDown());

    // Symmetric: the negative halves copy the positive ones; Bit Depth Off.
    v[kSymmetric] = 1;
    v[kBitDepth] = 32;
    SetParams(*core, v);
    EXPECT_DOUBLE_EQ(0.2, core->GetDisplayCurve().GetNegativeFunction().GetXDown());
    EXPECT_DOUBLE_EQ(0.2 * gain, core->GetTransferFunction().GetResponseCurve().GetNegativeFunction().GetXDown());
    EXPECT_EQ(CDrevakCore::CTransferFunction::kNoQuantization, core->GetTransferFunction().GetMaxValue());
}

// The core rebuilds only the parts whose values changed; whatever order the
// updates came in, it must hold what a core built at once from the last
// values holds, bit for bit: both curve halves, the envelope's coefficients
// and the phase shifter's design.
TEST(DistortionCoreTest, UpdatesInAnyOrderHoldWhatOneBuildFromTheLastValuesHolds)
{
    typedef CDrevakCore::CWaveShapingFunction CCurve;
    const auto curveFields = [](const CCurve& f) {
        return std::vector<double>{f.GetUpKnee(),          f.GetDownKnee(),          f.GetXUp(),
                                   f.GetYUp(),             f.GetUpRatio(),           f.GetMidRatio(),
                                   f.GetXDown(),           f.GetYDown(),             f.GetDownRatio(),
                                   f.GetUpKneeCurvature(), f.GetUpKneeSlope(),       f.GetDownKneeCurvature(),
                                   f.GetDownKneeSlope()};
    };
    const auto expectSameBits = [](const std::vector<double>& expected, const std::vector<double>& actual) {
        ASSERT_EQ(expected.size(), actual.size());
        EXPECT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(double)));
    };
    const auto expectSameBuild = [&](const CDrevakCore& expected, const CDrevakCore& actual) {
        const auto& a = expected.GetTransferFunction().GetResponseCurve();
        const auto& b = actual.GetTransferFunction().GetResponseCurve();
        expectSameBits(curveFields(a.GetPositiveFunction()), curveFields(b.GetPositiveFunction()));
        expectSameBits(curveFields(a.GetNegativeFunction()), curveFields(b.GetNegativeFunction()));
        const auto& ea = expected.GetEnvelope();
        const auto& eb = actual.GetEnvelope();
        expectSameBits({ea.GetAttackCoefficient(), ea.GetReleaseCoefficient(), ea.GetAttackExponent(),
                        ea.GetReleaseExponent()},
                       {eb.GetAttackCoefficient(), eb.GetReleaseCoefficient(), eb.GetAttackExponent(),
                        eb.GetReleaseExponent()});
        const auto& sa = PluginsFilters::PhaseShifter::Sections(expected.GetPhaseShifter());
        const auto& sb = PluginsFilters::PhaseShifter::Sections(actual.GetPhaseShifter());
        ASSERT_EQ(sa.GetSize(), sb.GetSize());
        EXPECT_EQ(0, std::memcmp(sa.GetData(), sb.GetData(), sa.GetSize() * sizeof(*sa.GetData())));
        EXPECT_EQ(expected.GetPhaseShifter().IsOdd(), actual.GetPhaseShifter().IsOdd());
    };

    CDrevakCore probe(2);
    const CValues busy = BusySetting(probe);
    const auto with = [&busy](std::initializer_list<std::pair<int, double>> changes) {
        CValues v = busy;
        for (const auto& change : changes)
            v[change.first] = change.second;
        return v;
    };
    struct CCase
    {
        const char* name;
        std::vector<CValues> updates;
    };
    const CCase cases[] = {
        // The negative half's own points never changed while it was a copy.
        {"asymmetric, symmetric, asymmetric again", {busy, with({{kSymmetric, 1}}), busy}},
        {"positive points moved while symmetric",
         {with({{kSymmetric, 1}}), with({{kSymmetric, 1}, {kXPlusUp, 0.65}}), busy}},
        {"only the drive moves", {busy, with({{kDrive, 5}}), with({{kDrive, 6}})}},
        {"only the envelope moves",
         {busy, with({{kDynAttack, 3}}), with({{kDynAttack, 3}, {kDynReleaseShape, 10}})}},
        {"only the negative points move", {busy, with({{kYMinusMax, -0.95}}), with({{kXMinusDown, -0.15}})}},
        {"only the shift moves",
         {busy, with({{kShiftAmount, 8.5}}), with({{kShiftAmount, 8.5}, {kShiftFreq, 900}})}},
        {"everything comes back",
         {busy, with({{kSymmetric, 1}, {kDrive, 6}, {kDynRelease, 80}, {kShiftAmount, 12}}), busy}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDrevakCore> stepped = MakeCore(2, 44100.0, c.updates.front());
        for (size_t k = 1; k < c.updates.size(); ++k)
            SetParams(*stepped, c.updates[k]);
        const std::unique_ptr<CDrevakCore> once = MakeCore(2, 44100.0, c.updates.back());
        expectSameBuild(*once, *stepped);
    }
}

TEST(DistortionCoreTest, InitialisationDerivesFactorsFromRateAndConfiguration)
{
    struct CCase
    {
        int channels;
        int configuration;
        double rate;
        int inputs;
        int outputs;
        int firstSideChain;
        double sideChainScale;
    };
    const CCase cases[] = {
        {2, -1, 48000.0, 4, 2, 2, 0.5},
        {2, 0, 44100.0, 2, 1, 1, 1.0},
        {1, -1, 96000.0, 2, 1, 1, 1.0},
        {3, 1, 32000.0, 4, 2, 2, 0.5},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, configuration " << c.configuration);
        CDrevakCore core(c.channels);
        CAudioInitSettings settings;
        settings.ioConfigurationIndex = c.configuration;
        core.Init(c.rate, settings);
        EXPECT_EQ(c.inputs, core.GetProcessingState().GetInputsCount());
        EXPECT_EQ(c.outputs, core.GetProcessingState().GetOutputsCount());
        EXPECT_EQ(c.outputs, core.GetDecimatorsCount());
        EXPECT_EQ(c.outputs, core.GetPhaseShifter().GetChannels().GetSize());
        EXPECT_EQ(c.firstSideChain, core.GetFirstSideChainInput());
        EXPECT_DOUBLE_EQ(c.sideChainScale, core.GetSideChainScale());
        EXPECT_DOUBLE_EQ(0.001 * c.rate, core.GetMsToSamples());
        EXPECT_DOUBLE_EQ(6.283185307179586 / c.rate, core.GetHzToRadians());
        EXPECT_EQ(static_cast<int>(2 * c.rate + 0.5), core.GetTailSize());
    }
}

// ---------------------------------------------------------------------------
// Ramps

TEST(DistortionCoreTest, DriveRampMultipliesTheGainByOneRatioEverySample)
{
    std::unique_ptr<CDrevakCore> core(new CDrevakCore(1));
    core->Init(44100.0, CAudioInitSettings());
    CValues start = Defaults(*core);
    SetParams(*core, start);
    CValues end = start;
    end[kDrive] = 11;
    const int samples = 200;
    CRamps ramps(*core, start);
    const IConstFilterPropertiesVariations* variations = ramps.Next(end, samples);

    // The real frame loop over the core's hooks.
    CFilterProcessingState<double> state(2, 1, 0);
    CDriveRecorder recorder{core.get(), {}};
    CBuffers buffers(2, 1, samples);
    state.ProcessBlock(*core, recorder, buffers.Block(samples, variations));

    ASSERT_EQ(static_cast<size_t>(samples), recorder.gains.size());
    EXPECT_EQ(1.0, recorder.gains[0]); // the first sample runs on the start values
    const double ratio = std::pow(10.0, -0.3 * 11.0 / samples);
    for (int s = 1; s < samples; ++s)
        ASSERT_NEAR(recorder.gains[s] / recorder.gains[s - 1], ratio, 1e-14) << "sample " << s;
    // One more step reaches the end value; the end properties then set it
    // exactly.
    EXPECT_NEAR(recorder.gains[samples - 1] * ratio, std::pow(10.0, -3.3), 1e-15);
    EXPECT_EQ(Tavrel::Math::FunctionsLibrary::FromdB(-6.0 * 11.0), core->GetValueSets()[0][kDrive]);
}

TEST(DistortionCoreTest, RampedDriveShapesEverySampleWithItsOwnCurve)
{
    // Curve with an off-diagonal down point: below it, y = x * yD / (xD g).
    std::unique_ptr<CDrevakCore> core(new CDrevakCore(1));
    core->Init(44100.0, CAudioInitSettings());
    CValues start = Defaults(*core);
    start[kXPlusDown] = 0.5;
    start[kYPlusDown] = 0.25;
    start[kDrive] = 1;
    SetParams(*core, start);
    CValues end = start;
    end[kDrive] = 3;
    const int samples = 64;
    CRamps ramps(*core, start);
    CBuffers buffers(2, 1, samples);
    for (int s = 0; s < samples; ++s)
        buffers.in[0][s] = 0.001f * static_cast<float>(s % 7 + 1);
    core->Process(buffers.Block(samples, ramps.Next(end, samples)));

    for (int s = 0; s < samples; ++s)
    {
        const double drive = 1.0 + 2.0 * s / samples;
        const double g = std::pow(10.0, -0.3 * drive);
        const double x = buffers.in[0][s];
        const double xDown = 0.5 * g;
        // Under the down point: the line through the origin.
        ASSERT_LT(x, xDown);
        ASSERT_NEAR(buffers.out[0][s], x * 0.25 / xDown, 1e-6 * std::fabs(x * 0.25 / xDown)) << "sample " << s;
    }
}

TEST(DistortionCoreTest, MoreThanTwoIncrementVectorsUseOnlyTheFirstTwo)
{
    const int samples = 128;
    std::mt19937 random(3);
    CBuffers buffers(4, 2, samples);
    buffers.Randomize(random, 0.8f);
    std::vector<std::vector<float>> outputs[2];
    for (int pointsCount : {2, 3})
    {
        std::unique_ptr<CDrevakCore> core(new CDrevakCore(2));
        core->Init(44100.0, CAudioInitSettings());
        CValues start = BusySetting(*core);
        SetParams(*core, start);
        CValues end = start;
        end[kDrive] = 9;
        end[kShiftAmount] = 12;
        end[kMix] = 40;
        CRamps ramps(*core, start, pointsCount);
        CFilterPropertiesVariations* variations = ramps.Next(end, samples);
        variations->SetPointsCount(pointsCount);
        auto& points = variations->GetPoints(0)->GetStorage();
        for (int p = 1; p < pointsCount; ++p)
            for (int k = 0; k < kInputParamsCount; ++k)
                points[p].SetValue(k, p == 1 ? 1e-6 : 1e9); // a wild third order
        core->Process(buffers.Block(samples, variations));
        outputs[pointsCount - 2] = buffers.out;
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(DistortionCoreTest, EmptyBlockAppliesStartAndEndValuesAndProcessesNothing)
{
    std::unique_ptr<CDrevakCore> core = MakeCore(2, 44100.0, Defaults(CDrevakCore(2)));
    CValues start = Defaults(*core);
    CValues end = start;
    end[kMix] = 25;
    end[kDrive] = 5;
    CRamps ramps(*core, start);
    CBuffers buffers(4, 2, 16);
    for (auto& channel : buffers.out)
        std::fill(channel.begin(), channel.end(), 7.0f);
    for (auto& channel : buffers.in)
        std::fill(channel.begin(), channel.end(), 0.5f);

    core->Process(buffers.Block(0, ramps.Next(end, 0)));
    core->Process(buffers.Block(0));
    for (const auto& channel : buffers.out)
        for (float y : channel)
            ASSERT_EQ(7.0f, y);
    EXPECT_DOUBLE_EQ(0.25, core->GetValueSets()[0][kMix]);
    EXPECT_DOUBLE_EQ(std::pow(10.0, -1.5), core->GetValueSets()[0][kDrive]);
    // Nothing reached the envelope or the histograms.
    EXPECT_EQ(0.0, core->GetEnvelopeState().level);
    EXPECT_EQ(0, core->GetDisplay().GetWaveform().GetCurrentIndex());

    // A block whose stream lists are too short is skipped the same way.
    CBuffers narrow(3, 2, 16);
    for (auto& channel : narrow.out)
        std::fill(channel.begin(), channel.end(), 7.0f);
    core->Process(narrow.Block(16));
    for (const auto& channel : narrow.out)
        for (float y : channel)
            ASSERT_EQ(7.0f, y);
}

// ---------------------------------------------------------------------------
// The signal chain against an independent computation

TEST(DistortionCoreTest, FrameChainMatchesAllPassCurveAndMix)
{
    // One second-order all-pass ("Shift Amount" 2) at 1 kHz, then a curve
    // that is the identity up to 0.5 and has slope 0.2 above, mixed 60 %.
    const double rate = 48000.0;
    const double frequency = 1000.0;
    const double mix = 0.6;
    std::unique_ptr<CDrevakCore> probe(new CDrevakCore(1));
    CValues v = Defaults(*probe);
    v[kShiftAmount] = 2;
    v[kShiftFreq] = frequency;
    v[kXPlusUp] = 0.5;
    v[kYPlusUp] = 0.5;
    v[kYPlusMax] = 0.6;
    v[kMix] = 100 * mix;
    std::unique_ptr<CDrevakCore> core = MakeCore(1, rate, v);

    const int samples = 2048;
    CBuffers buffers(2, 1, samples);
    std::mt19937 random(11);
    buffers.Randomize(random, 1.5f);
    core->Process(buffers.Block(samples));

    const double w = 6.283185307179586 * frequency / rate;
    const double m = std::sin(0.5 * 3.141592653589793 / 2.0) * std::sin(w);
    const double b0 = (1 - m) / (1 + m), b1 = -2 * std::cos(w) / (1 + m), b2 = 1.0;
    const double c1 = 2 * std::cos(w) / (1 + m), c2 = -(1 - m) / (1 + m);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int s = 0; s < samples; ++s)
    {
        const double dry = buffers.in[0][s];
        const double y = b0 * dry + b1 * x1 + b2 * x2 + c1 * y1 + c2 * y2;
        x2 = x1;
        x1 = dry;
        y2 = y1;
        y1 = y;
        const double a = std::fabs(y);
        const double shaped = std::copysign(a <= 0.5 ? a : 0.5 + (a - 0.5) * 0.2, y);
        const double expected = (shaped - dry) * mix + dry;
        ASSERT_NEAR(buffers.out[0][s], expected, 1e-6) << "sample " << s;
    }
}

TEST(DistortionCoreTest, SideChainLevelDrivesTheShapeAmount)
{
    std::unique_ptr<CDrevakCore> probe(new CDrevakCore(2));
    CValues v = Defaults(*probe);
    v[kDynRange] = 60;
    v[kDynAttack] = 0;
    v[kDynRelease] = 0;
    v[kDynThreshold] = 0;
    v[kDynCeiling] = 100;
    v[kShapeMix] = 80;
    std::unique_ptr<CDrevakCore> core = MakeCore(2, 44100.0, v);
    const int samples = 64;
    CBuffers buffers(4, 2, samples);

    // No side-chain signal: level 0, shape amount = Shape Mix x (1 - range).
    core->Process(buffers.Block(samples));
    core->UpdateOutputParams();
    EXPECT_EQ(0.0, core->GetPrivateOutputParamValues().GetValue(kDynLevel));
    EXPECT_NEAR(0.8 * 0.4 * 100, core->GetPrivateOutputParamValues().GetValue(kDistLevel), 1e-9);

    // Side chain 0.5 and -0.3: the mean magnitude is 0.4; attack 0 follows
    // at once.
    std::fill(buffers.in[2].begin(), buffers.in[2].end(), 0.5f);
    std::fill(buffers.in[3].begin(), buffers.in[3].end(), -0.3f);
    core->Process(buffers.Block(samples));
    core->UpdateOutputParams();
    const double level = (0.5 + static_cast<double>(0.3f)) / 2.0;
    EXPECT_NEAR(100 * level, core->GetPrivateOutputParamValues().GetValue(kDynLevel), 1e-6);
    EXPECT_NEAR(100 * (level * 0.6 + 0.4) * 0.8, core->GetPrivateOutputParamValues().GetValue(kDistLevel), 1e-6);

    // Reset clears the envelope.
    core->Reset();
    EXPECT_EQ(0.0, core->GetEnvelopeState().level);
}

TEST(DistortionCoreTest, ExtraOutputsStartFromSilenceEveryFrame)
{
    // The main configuration has 4 inputs and 2 outputs; initialised with a
    // single input, output 1 processes a frame entry that is 0 each sample.
    CDrevakCore core(2);
    CAudioInitSettings settings;
    settings.inputsCount = 1;
    core.Init(44100.0, settings);
    SetParams(core, Defaults(core));
    const int samples = 32;
    CBuffers buffers(1, 2, samples);
    std::fill(buffers.in[0].begin(), buffers.in[0].end(), 0.75f);
    for (int block = 0; block < 3; ++block)
    {
        core.Process(buffers.Block(samples));
        for (int s = 0; s < samples; ++s)
        {
            ASSERT_EQ(0.75f, buffers.out[0][s]);
            ASSERT_EQ(0.0f, buffers.out[1][s]);
        }
    }
}

// After a Reset no stage remembers the signal before it (the phase shifter's
// all-pass memories included): an impulse renders exactly what it renders
// through a fresh core.
TEST(DistortionCoreTest, ResetCoreRendersAnImpulseLikeAFreshCore)
{
    const CValues v = BusySetting(CDrevakCore(2));
    std::unique_ptr<CDrevakCore> used = MakeCore(2, 44100.0, v);
    const int samples = 256;
    CBuffers buffers(4, 2, samples);
    std::mt19937 random(17);
    for (int block = 0; block < 6; ++block)
    {
        buffers.Randomize(random, 0.9f);
        used->Process(buffers.Block(samples));
    }
    used->Reset();

    std::unique_ptr<CDrevakCore> fresh = MakeCore(2, 44100.0, v);
    CBuffers impulse(4, 2, samples);
    impulse.in[0][0] = 0.8f;
    impulse.in[1][0] = -0.5f;
    for (int block = 0; block < 3; ++block)
    {
        fresh->Process(impulse.Block(samples));
        const std::vector<std::vector<float>> expected = impulse.out;
        used->Process(impulse.Block(samples));
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(0, std::memcmp(expected[c].data(), impulse.out[c].data(), samples * sizeof(float)))
                << "block " << block << " channel " << c;
        impulse.in[0][0] = 0.0f;
        impulse.in[1][0] = 0.0f;
    }
}

// NaN and infinite samples, on the main and on the side-chain inputs, are
// read as 0 by every stage: the envelope, the all-pass memories, the
// oversampling filters and the decimator render exactly what zeros there
// render, and nothing non-finite comes out.
TEST(DistortionCoreTest, NonFiniteInputSamplesRenderAsZeros)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct CBad
    {
        int channel; // 0, 1 main; 2, 3 side chain
        int position;
        float value;
    };
    const CBad bad[] = {{0, 300, nan}, {1, 301, inf}, {2, 700, -inf}, {3, 900, nan}, {0, 1100, -inf}, {2, 1100, inf}};
    const CValues v = BusySetting(CDrevakCore(2));
    const int samples = 256;
    const int blocks = 12;
    auto render = [&](bool poison) {
        std::unique_ptr<CDrevakCore> core = MakeCore(2, 44100.0, v);
        CBuffers buffers(4, 2, samples);
        std::mt19937 random(23);
        std::vector<std::vector<float>> result(2);
        for (int block = 0; block < blocks; ++block)
        {
            buffers.Randomize(random, 0.9f);
            for (const CBad& b : bad)
                if (b.position / samples == block)
                    buffers.in[b.channel][b.position % samples] = poison ? b.value : 0.0f;
            core->Process(buffers.Block(samples));
            for (int c = 0; c < 2; ++c)
                result[c].insert(result[c].end(), buffers.out[c].begin(), buffers.out[c].end());
        }
        return result;
    };
    const std::vector<std::vector<float>> poisoned = render(true);
    const std::vector<std::vector<float>> zeroed = render(false);
    for (int c = 0; c < 2; ++c)
    {
        for (size_t s = 0; s < poisoned[c].size(); ++s)
            ASSERT_TRUE(std::isfinite(poisoned[c][s])) << "channel " << c << " sample " << s;
        EXPECT_EQ(0, std::memcmp(poisoned[c].data(), zeroed[c].data(), poisoned[c].size() * sizeof(float)))
            << "channel " << c;
    }
}

// ---------------------------------------------------------------------------
// Copies and allocation

TEST(DistortionCoreTest, CloneMidSignalRendersBitExactlyWhatTheSourceRenders)
{
    std::unique_ptr<CDrevakCore> source = MakeCore(2, 44100.0, BusySetting(CDrevakCore(2)));
    const int samples = 300;
    CBuffers buffers(4, 2, samples);
    std::mt19937 random(5);
    for (int block = 0; block < 10; ++block)
    {
        buffers.Randomize(random, 0.9f);
        source->Process(buffers.Block(samples));
    }

    std::unique_ptr<IFilter> copy(source->Clone());
    CValues start = BusySetting(*source);
    CRamps sourceRamps(*source, start);
    CRamps copyRamps(*copy, start);
    std::mt19937 paramsRandom(6);
    for (int block = 0; block < 12; ++block)
    {
        buffers.Randomize(random, 0.9f);
        CValues end = block % 3 == 1 ? RandomValues(*source, paramsRandom) : start;
        const IConstFilterPropertiesVariations* sv = block % 3 == 1 ? sourceRamps.Next(end, samples) : nullptr;
        const IConstFilterPropertiesVariations* cv = block % 3 == 1 ? copyRamps.Next(end, samples) : nullptr;
        if (block % 3 == 1)
            start = end;
        source->Process(buffers.Block(samples, sv));
        const std::vector<std::vector<float>> expected = buffers.out;
        copy->Process(buffers.Block(samples, cv));
        ASSERT_EQ(0, std::memcmp(expected[0].data(), buffers.out[0].data(), samples * sizeof(float)))
            << "block " << block;
        ASSERT_EQ(0, std::memcmp(expected[1].data(), buffers.out[1].data(), samples * sizeof(float)))
            << "block " << block;
    }
}

// Blocks whose parameters ramp at 2x and 4x run stage by stage over runs of
// frames; the real frame loop over the core's hooks takes them frame by
// frame. Both render the same bits, with one and two increment vectors,
// for one channel and a pair, over blocks longer and shorter than a run.
TEST(DistortionCoreTest, RampingRunsRenderTheFrameLoopsBits)
{
    for (int channels : {1, 2})
        for (double oversample : {1.0, 2.0})
            for (int pointsCount : {1, 2})
            {
                SCOPED_TRACE(::testing::Message() << channels << " channel(s), oversample " << oversample << ", "
                                                  << pointsCount << " point(s)");
                std::mt19937 random(41);
                const auto values = [&](bool symmetric) {
                    CValues v = RandomValues(CDrevakCore(channels), random);
                    v[kOversample] = oversample;
                    v[kSymmetric] = symmetric ? 1.0 : 0.0;
                    v[kShiftAmount] = v[kShiftAmount] * 0.1;
                    return v;
                };
                const CValues start = values(false);
                std::unique_ptr<CDrevakCore> runs = MakeCore(channels, 44100.0, start);
                std::unique_ptr<CDrevakCore> frames = MakeCore(channels, 44100.0, start);
                CRamps runRamps(*runs, start, pointsCount);
                CRamps frameRamps(*frames, start, pointsCount);
                CFilterProcessingState<double> state(2 * channels, channels, 0);
                for (int block = 0; block < 12; ++block)
                {
                    const int samples = block % 3 == 0 ? 150 : (block % 3 == 1 ? 64 : 23);
                    CBuffers runBuffers(2 * channels, channels, samples);
                    runBuffers.Randomize(random, 0.9f);
                    CBuffers frameBuffers(2 * channels, channels, samples);
                    frameBuffers.in = runBuffers.in;
                    const CValues end = values(block % 4 == 3);
                    CFilterPropertiesVariations* a = runRamps.Next(end, samples);
                    CFilterPropertiesVariations* b = frameRamps.Next(end, samples);
                    if (pointsCount == 2)
                        for (CFilterPropertiesVariations* v : {a, b})
                        {
                            v->SetPointsCount(2);
                            for (int k = 0; k < kInputParamsCount; ++k)
                                v->GetPoints(0)->GetStorage()[1].SetValue(k, k == kDrive ? 1.0 : 1e-6);
                        }
                    runs->Process(runBuffers.Block(samples, a));
                    state.ProcessBlock(*frames, *frames, frameBuffers.Block(samples, b));
                    for (int c = 0; c < channels; ++c)
                        for (int s = 0; s < samples; ++s)
                            ASSERT_EQ(frameBuffers.out[c][s], runBuffers.out[c][s])
                                << "block " << block << ", channel " << c << ", sample " << s;
                    ExpectSameTransferFields(*frames, *runs, block);
                }
                EXPECT_EQ(frames->GetEnvelopeState().level, runs->GetEnvelopeState().level);
                EXPECT_EQ(frames->GetTransferFunction().GetShapeAmount(), runs->GetTransferFunction().GetShapeAmount());
            }
}

// Blocks where everything but the curve ramps (its points, smoothing and
// drive held, zeros of either sign among them, symmetric or not) render the
// frame loop's bits through the runs too, with one and two increment
// vectors; the second vector's zero increments of the curve given with
// either sign.
TEST(DistortionCoreTest, RampsThatHoldTheCurveRenderTheFrameLoopsBits)
{
    const auto isCurve = [](int k) { return (k >= kXPlusDown && k <= kSmooth) || k == kDrive; };
    for (int pointsCount : {1, 2})
        for (double symmetric : {0.0, 1.0})
            for (double secondZero : {0.0, -0.0})
            {
                if (pointsCount == 1 && std::signbit(secondZero))
                    continue;
                SCOPED_TRACE(::testing::Message() << pointsCount << " point(s), symmetric " << symmetric
                                                  << ", second zero " << secondZero);
                std::mt19937 random(43);
                const auto values = [&]() {
                    CValues v = RandomValues(CDrevakCore(2), random);
                    v[kOversample] = 2.0;
                    v[kShiftAmount] = v[kShiftAmount] * 0.1;
                    return v;
                };
                CValues start = values();
                start[kSymmetric] = symmetric;
                start[kXMinusDown] = 0.0;
                start[kYMinusDown] = 0.0;
                start[kXPlusDown] = 0.0;
                std::unique_ptr<CDrevakCore> runs = MakeCore(2, 44100.0, start);
                std::unique_ptr<CDrevakCore> frames = MakeCore(2, 44100.0, start);
                CRamps runRamps(*runs, start, pointsCount);
                CRamps frameRamps(*frames, start, pointsCount);
                CFilterProcessingState<double> state(4, 2, 0);
                for (int block = 0; block < 8; ++block)
                {
                    const int samples = block % 2 == 0 ? 150 : 23;
                    CBuffers runBuffers(4, 2, samples);
                    runBuffers.Randomize(random, 0.9f);
                    CBuffers frameBuffers(4, 2, samples);
                    frameBuffers.in = runBuffers.in;
                    CValues end = values();
                    for (int k = 0; k < kInputParamsCount; ++k)
                        if (isCurve(k) || k == kSymmetric || k == kOversample)
                            end[k] = start[k];
                    CFilterPropertiesVariations* a = runRamps.Next(end, samples);
                    CFilterPropertiesVariations* b = frameRamps.Next(end, samples);
                    if (pointsCount == 2)
                        for (CFilterPropertiesVariations* v : {a, b})
                        {
                            v->SetPointsCount(2);
                            for (int k = 0; k < kInputParamsCount; ++k)
                                v->GetPoints(0)->GetStorage()[1].SetValue(
                                    k, k == kDrive ? 1.0 : (isCurve(k) || k == kSymmetric ? secondZero : 1e-6));
                        }
                    runs->Process(runBuffers.Block(samples, a));
                    state.ProcessBlock(*frames, *frames, frameBuffers.Block(samples, b));
                    start = end;
                    for (int c = 0; c < 2; ++c)
                        for (int s = 0; s < samples; ++s)
                            ASSERT_EQ(frameBuffers.out[c][s], runBuffers.out[c][s])
                                << "block " << block << ", channel " << c << ", sample " << s;
                }
            }
}

// A ramp whose curve values stop moving within a run (a point that reaches
// 1, where the per-sample step drops below half a unit in the last place)
// leaves the curve of the values it stopped at for the next run, as the
// frame by frame rebuilds do; the point's last moves turn the top segment's
// slope from a huge one (the point a unit in the last place below 1) into
// the middle one (the point at 1), which inputs above 1 show.
TEST(DistortionCoreTest, ARampThatStopsMovingWithinARunLeavesTheCurveItStoppedAt)
{
    constexpr int kSamples = 2 * PluginsFilters::CoreBlocks::kRunFrames;
    CValues start = Defaults(CDrevakCore(2));
    start[kOversample] = 2.0;
    start[kYPlusUp] = 0.8;
    start[kYPlusMax] = 0.9;
    start[kXPlusUp] = 1.0 - 0x1p-52;
    CValues end = start;
    // 0.6 units in the last place below 1 per sample: two steps up to 1,
    // then no more move.
    end[kXPlusUp] = start[kXPlusUp] + kSamples * (0.6 * 0x1p-53);
    std::unique_ptr<CDrevakCore> runs = MakeCore(2, 44100.0, start);
    std::unique_ptr<CDrevakCore> frames = MakeCore(2, 44100.0, start);
    CRamps runRamps(*runs, start);
    CRamps frameRamps(*frames, start);
    CFilterProcessingState<double> state(4, 2, 0);
    std::mt19937 random(3);
    CBuffers runBuffers(4, 2, kSamples);
    runBuffers.Randomize(random, 1.5f);
    CBuffers frameBuffers(4, 2, kSamples);
    frameBuffers.in = runBuffers.in;
    runs->Process(runBuffers.Block(kSamples, runRamps.Next(end, kSamples)));
    state.ProcessBlock(*frames, *frames, frameBuffers.Block(kSamples, frameRamps.Next(end, kSamples)));
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < kSamples; ++s)
            ASSERT_EQ(frameBuffers.out[c][s], runBuffers.out[c][s]) << "channel " << c << ", sample " << s;
}

// A block whose end values change nothing (no end update follows its runs)
// but whose second increments still move every value, after blocks that
// ramp, in blocks of one run and of several: the runs render the frame
// loop's bits, and the transfer each block leaves holds the frame loop's
// fields, symmetric or not, in either lane width.
TEST(DistortionCoreTest, BlocksEndingWithoutAnUpdateLeaveTheFrameLoopsTransfer)
{
    for (bool wide : {false, true})
        for (int samples : {23, 150})
            for (bool symmetric : {false, true})
            {
                Tavrel::Audio::DSP::Lanes::AllowWideLanes(wide);
                SCOPED_TRACE(::testing::Message() << (wide ? "wide" : "narrow") << " lanes, " << samples
                                                  << " samples, symmetric " << symmetric);
                std::mt19937 random(47);
                const auto values = [&]() {
                    CValues v = RandomValues(CDrevakCore(2), random);
                    v[kOversample] = 2.0;
                    v[kSymmetric] = symmetric ? 1.0 : 0.0;
                    v[kShiftAmount] = v[kShiftAmount] * 0.1;
                    return v;
                };
                CValues end = values();
                std::unique_ptr<CDrevakCore> runs = MakeCore(2, 44100.0, end);
                std::unique_ptr<CDrevakCore> frames = MakeCore(2, 44100.0, end);
                CRamps runRamps(*runs, end, 2);
                CRamps frameRamps(*frames, end, 2);
                CFilterProcessingState<double> state(4, 2, 0);
                for (int block = 0; block < 6; ++block)
                {
                    // Ramps, each followed by a block that holds its end.
                    const bool held = block % 2 == 1;
                    if (!held)
                        end = values();
                    CBuffers runBuffers(4, 2, samples);
                    runBuffers.Randomize(random, 0.9f);
                    CBuffers frameBuffers(4, 2, samples);
                    frameBuffers.in = runBuffers.in;
                    CFilterPropertiesVariations* a = runRamps.Next(end, samples);
                    CFilterPropertiesVariations* b = frameRamps.Next(end, samples);
                    if (held)
                        for (CFilterPropertiesVariations* v : {a, b})
                        {
                            v->SetPointsCount(2);
                            for (int k = 0; k < kInputParamsCount; ++k)
                                v->GetPoints(0)->GetStorage()[1].SetValue(k, k == kDrive ? 1.0 + 1e-6 : 1e-6);
                        }
                    runs->Process(runBuffers.Block(samples, a));
                    state.ProcessBlock(*frames, *frames, frameBuffers.Block(samples, b));
                    for (int c = 0; c < 2; ++c)
                        for (int s = 0; s < samples; ++s)
                            ASSERT_EQ(frameBuffers.out[c][s], runBuffers.out[c][s])
                                << "block " << block << ", channel " << c << ", sample " << s;
                    ExpectSameTransferFields(*frames, *runs, block);
                }
            }
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
}

// Along ramps of the shift the phase shifter takes the ramp's designs; the
// design left at a ramp's end stands for the end values (within the ramp
// designs' rounding), and the first frame that does not ramp finds the
// exact design of the settled values, bit for bit what a core built from
// them holds. Through the runs (2x, 4x) and the frame loop (1x), with the
// ramp continuing over several blocks first.
TEST(DistortionCoreTest, ShiftRampsSettleToTheExactDesignOfTheEndValues)
{
    for (double oversample : {0.0, 1.0, 2.0})
    {
        SCOPED_TRACE(::testing::Message() << "oversample " << oversample);
        CValues start = BusySetting(CDrevakCore(2));
        start[kOversample] = oversample;
        CValues end = start;
        std::unique_ptr<CDrevakCore> core = MakeCore(2, 44100.0, start);
        CRamps ramps(*core, start);
        CBuffers buffers(4, 2, 64);
        std::mt19937 random(5);
        buffers.Randomize(random, 0.8f);
        for (int block = 1; block <= 3; ++block)
        {
            end[kShiftAmount] = 6.6 + 2.1 * block; // an odd ceiling at the end: 13
            end[kShiftFreq] = 800.0 + 150.0 * block;
            core->Process(buffers.Block(64, ramps.Next(end, 64)));
        }
        const std::unique_ptr<CDrevakCore> settled = MakeCore(2, 44100.0, end);
        const auto& exact = PluginsFilters::PhaseShifter::Sections(settled->GetPhaseShifter());
        const auto& ramped = PluginsFilters::PhaseShifter::Sections(core->GetPhaseShifter());
        ASSERT_EQ(exact.GetSize(), ramped.GetSize());
        for (int k = 0; k < exact.GetSize(); ++k)
            for (double d : {ramped[k].a - exact[k].a, ramped[k].b - exact[k].b})
                EXPECT_LT(std::fabs(d), 1e-12) << "section " << k;

        core->Process(buffers.Block(1));
        ASSERT_EQ(exact.GetSize(), ramped.GetSize());
        EXPECT_EQ(0, std::memcmp(exact.GetData(), ramped.GetData(), exact.GetSize() * sizeof(*exact.GetData())));
        EXPECT_EQ(0, std::memcmp(&settled->GetPhaseShifter().GetFirstOrderCoefficients(),
                                 &core->GetPhaseShifter().GetFirstOrderCoefficients(),
                                 sizeof(core->GetPhaseShifter().GetFirstOrderCoefficients())));
        EXPECT_EQ(settled->GetPhaseShifter().GetStageWeight(), core->GetPhaseShifter().GetStageWeight());
    }
}

TEST(DistortionCoreTest, NoAllocationPerBlockWhileEveryParameterRamps)
{
    std::unique_ptr<CDrevakCore> core = MakeCore(2, 44100.0, BusySetting(CDrevakCore(2)));
    std::mt19937 random(9);
    CValues start = RandomValues(*core, random);
    start[kShiftAmount] = 100; // the phase shifter at its largest order
    SetParams(*core, start);
    const int samples = 128;
    CBuffers buffers(4, 2, samples);
    for (int pointsCount : {1, 2})
    {
        CRamps ramps(*core, start, pointsCount);
        for (int block = 0; block < 24; ++block)
        {
            buffers.Randomize(random);
            CFilterPropertiesVariations* variations = ramps.Next(RandomValues(*core, random), samples);
            if (pointsCount == 2)
            {
                variations->SetPointsCount(2);
                for (int k = 0; k < kInputParamsCount; ++k)
                    variations->GetPoints(0)->GetStorage()[1].SetValue(k, 0.0);
            }
            Tavrel::Testing::CScopedAllocationCounter counter;
            core->Process(buffers.Block(samples, variations));
            core->UpdateOutputParams();
            core->UpdateOutputData();
            const long long allocations = counter.GetCount();
            ASSERT_EQ(0, allocations) << "block " << block << ", " << pointsCount << " point(s)";
        }
    }
}
