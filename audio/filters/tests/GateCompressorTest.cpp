/*
 * Checks a gate and a compressor filter against their gain law, which the tests write out
 * themselves in double precision, and checks envelope timing, parameter ramps, cloning, reset and
 * allocation too. Filters mostly come from one factory and run through IFilter, so a single test
 * body can cover both kinds; concrete types appear where internal state is inspected. Parameters
 * reach a filter either at once through SetParams or as ramps through CBlockDriver, which needs
 * the order SetValue, Block, Process, Commit. Envelopes carry over from block to block, so the
 * order of blocks within a test matters. The attenuation is published on request, through the
 * Attenuation helper, rather than by processing itself.
 */
#include "audio/filters/GateCompressor.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include "audio/dsp/LaneWidth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CDynamicParamsValues;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::Filters::CDynamicsParameterSet;
using Tavrel::Audio::DSP::Filters::CSimpleCompressor;
using Tavrel::Audio::DSP::Filters::CSimpleGate;
using Tavrel::DataModel::Objects::IConstParamInfo;

namespace {

// At this rate the times used in the tests fall on whole samples, for example 10 ms is exactly 441
// samples and 400 ms is 17640.
const double kSampleRate = 44100.0;

// Written out here rather than taken from the library.
double DecibelsToGain(double dB) { return std::pow(10.0, dB / 20.0); }
// Needs a gain above 0, since a gain of 0 would give minus infinity. A gain of 0.1 gives -20 dB.
double GainToDecibels(double gain) { return 20.0 * std::log10(gain); }

// Returns the text the parameter shows for a value. The converter hands over a new[] array through
// a reference, so this helper owns it and copies it into a string before releasing it.
std::string Text(const IConstParamInfo& info, double value)
{
    // Starts as null so that the test below is defined even if no text is set; the result is then
    // an empty string.
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    std::string result = text != nullptr ? text : "";
    // Must come after the copy above. Deleting a null pointer does nothing, so no branch is
    // needed.
    delete[] text;
    return result;
}

// Counts of -1 leave the channel count to the one given to the filter's constructor: the reset
// test builds a compressor for 2 channels, passes no counts and finds 2 envelopes. The channel
// tests pass explicit counts to make inputs and outputs differ.
CAudioInitSettings Settings(bool applyDefaults, int inputs = -1, int outputs = -1)
{
    CAudioInitSettings settings;
    settings.applyDefaults = applyDefaults;
    settings.inputsCount = inputs;
    settings.outputsCount = outputs;
    return settings;
}

// The fields stand in the order of the parameter indices 0 to 3 and are filled by position in the
// braces of the tests, so reordering them would silently swap values. Threshold is in dB and the
// times in ms. The ratio is the slope in dB beyond the threshold: 1 to 30 for the gate, 0 to 1 for
// the compressor, where 0.25 stands for 4:1.
struct CParams
{
    double threshold;
    double ratio;
    double attack;
    double release;
};

// Sets the four parameters at once, without a ramp. Values given before the filter's Init are
// ignored, as the parameter set test checks, so call this after Init.
void SetParams(IFilter& filter, const CParams& params)
{
    CFilterProperties properties;
    // Prepares the property set for this filter's parameters; the four indices below are only
    // meaningful after it.
    properties.Init(filter);
    properties.GetParams().SetValue(0, params.threshold);
    properties.GetParams().SetValue(1, params.ratio);
    properties.GetParams().SetValue(2, params.attack);
    properties.GetParams().SetValue(3, params.release);
    filter.SetProperties(properties);
}

// `channels` plain streams of `samples` floats.
struct CStreams
{
    // The streams refer to the vectors' storage, so a test can rewrite samples after construction
    // and the filter sees them. That holds only while the storage stays put: assigning the same
    // number of samples is fine, growing a buffer is not.
    CStreams(int channels, int samples) : buffers(channels, std::vector<float>(samples, 0.0f)), list(channels)
    {
        for (int c = 0; c < channels; ++c)
            list.GetStream(c).SetBuffer(buffers[c].data(), samples, 1);
    }

    // Declared before the stream list because the constructor fills the list from these vectors'
    // addresses.
    std::vector<std::vector<float>> buffers;
    CAudioStreams list;
};

// Runs one block without parameter changes.
void ProcessBlock(IFilter& filter, CStreams& in, CStreams& out, int samples)
{
    // The ramp pointer is left at its default, which is how a block says that no parameter moves.
    CProcessingBlock block;
    block.inputs = &in.list;
    block.outputs = &out.list;
    block.samplesCount = samples;
    filter.Process(block);
}

// Publishes first and then reads the only private output parameter. Without the update the value
// would be that of the last publication, not of the last processed block.
double Attenuation(IFilter& filter)
{
    filter.UpdateOutputParams();
    return filter.GetPrivateOutputParamValues().GetValue(0);
}

// Drives blocks with parameter ramps the way the plug-in core does.
class CBlockDriver
{
public:
    // The sample count is fixed for the driver's lifetime: both buffer sets are sized by it and
    // each ramp spans exactly that many frames.
    CBlockDriver(const IFilter& filter, int channels, int samples)
        : inputs(channels, samples), outputs(channels, samples), m_samples(samples)
    {
        m_variations.Init(filter, 1);
    }

    // Stages the value the parameter reaches at the end of the next block and flags it as changed.
    // The filter learns of it only when the block from Block() is processed.
    void SetValue(int index, double value)
    {
        m_variations.GetEndProperties().GetParams().SetValue(index, value);
        m_variations.GetEndProperties().GetDirtyFlags(0).GetItem(index).SetDirty();
        m_changed = true;
    }

    // The returned block points into this driver, so it must be used while the driver lives and
    // before Commit moves the ramp's start. With nothing staged it carries no variations and is
    // processed as a block without ramps.
    CProcessingBlock Block()
    {
        CProcessingBlock block;
        block.inputs = &inputs.list;
        block.outputs = &outputs.list;
        block.samplesCount = m_samples;
        if (m_changed)
        {
            m_variations.ComputeVariations(m_samples);
            block.propertiesVariations = &m_variations;
        }
        return block;
    }

    // Makes the end values the start of the next ramp. Call it after every filter that shares the
    // block has processed it; clearing the flag then lets the next block run without ramps unless
    // a value is staged again.
    void Commit()
    {
        if (m_changed)
            m_variations.CommitChanges();
        m_changed = false;
    }

    // Tests fill and read these directly. The same buffers serve each block, so the outputs hold
    // only the latest result and must be copied if they are needed later.
    CStreams inputs;
    CStreams outputs;

private:
    CFilterPropertiesVariations m_variations;
    int m_samples;
    bool m_changed = false;
};

// Gives both kinds the same owner type, so a test can loop over the flag. The channel count is the
// one the filter falls back on when Init receives none.
std::unique_ptr<IFilter> MakeFilter(bool gate, int channels)
{
    if (gate)
        return std::unique_ptr<IFilter>(new CSimpleGate(channels));
    return std::unique_ptr<IFilter>(new CSimpleCompressor(channels));
}

template <class T>
const T& As(const IFilter& filter)
{
    return dynamic_cast<const T&>(filter);
}

} // namespace

// Pins the user-visible contract: names, units, ranges, defaults, display texts and the mapping
// between values and control positions. The ranges of threshold and ratio differ between the two
// kinds, while the times are the same.
TEST(GateCompressorTest, DescribesParametersAsTheEditorShowsThem)
{
    struct Expected
    {
        const char* name;
        const char* unit;
        double min;
        double max;
        double defaultValue;
    };
    struct Case
    {
        bool gate;
        const char* product;
        Expected params[4];
    };
    const Case cases[] = {
        {true,
         "Simple Gate",
         {{"Threshold", "dB", -80, 0, -60}, {"Ratio", "", 1, 30, 1}, {"Attack", "ms", 0, 1000, 10},
          {"Release", "ms", 0, 1000, 400}}},
        {false,
         "Simple Compressor",
         {{"Threshold", "dB", -60, 0, 0}, {"Ratio", "", 0, 1, 1}, {"Attack", "ms", 0, 1000, 10},
          {"Release", "ms", 0, 1000, 400}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.product);
        const std::unique_ptr<IFilter> filter = MakeFilter(c.gate, 2);
        const auto& infos = filter->GetInputParamInfos();
        // An ASSERT rather than an EXPECT, because the loop below indexes four items and must not
        // run with fewer.
        ASSERT_EQ(infos.GetCount(), 4);
        for (int i = 0; i < 4; ++i)
        {
            const IConstParamInfo& info = infos.GetItem(i);
            EXPECT_STREQ(info.GetName(), c.params[i].name);
            EXPECT_STREQ(info.GetUnit(), c.params[i].unit);
            EXPECT_STREQ(info.GetComment(), "");
            EXPECT_EQ(info.GetType(), Tavrel::DataModel::Objects::kParamTypeReal);
            EXPECT_EQ(info.GetMin(), c.params[i].min);
            EXPECT_EQ(info.GetMax(), c.params[i].max);
            EXPECT_EQ(info.GetDefault(), c.params[i].defaultValue);
        }
        EXPECT_EQ(Text(infos.GetItem(0), -60.0), "-60.0");
        EXPECT_EQ(Text(infos.GetItem(2), 10.0), "10.0");
        EXPECT_EQ(Text(infos.GetItem(3), 400.0), "400.0");
        // The threshold maps linearly: -30 lies 50 dB above the gate's minimum of -80, giving 50 /
        // 80 = 0.625, and 30 dB above the compressor's -60, giving 30 / 60 = 0.5.
        EXPECT_DOUBLE_EQ(infos.GetItem(0).GetPositionMapper().ValueToPosition(-30.0), c.gate ? 0.625 : 0.5);

        // Times: position = ln(1 + v) / ln(1001), value = 1001^position - 1.
        for (int i = 2; i < 4; ++i)
        {
            // Adding 1 before the logarithm lets the scale start at 0 ms, where a plain logarithm
            // is undefined. Position 0.5 is the square root of 1001 minus 1, about 30.6 ms, so
            // short times get most of the travel.
            const auto& mapper = infos.GetItem(i).GetPositionMapper();
            for (double v : {0.0, 1.0, 10.0, 400.0, 1000.0})
                EXPECT_NEAR(mapper.ValueToPosition(v), std::log(1.0 + v) / std::log(1001.0), 1e-12) << v;
            for (double p : {0.0, 0.25, 0.5, 1.0})
                EXPECT_NEAR(mapper.PositionToValue(p), std::pow(1001.0, p) - 1.0, 1e-9) << p;
        }

        const auto& outputs = filter->GetPrivateOutputParamInfos();
        ASSERT_EQ(outputs.GetCount(), 1);
        EXPECT_STREQ(outputs.GetItem(0).GetName(), "Attenuation");
        EXPECT_STREQ(outputs.GetItem(0).GetUnit(), "dB");
        EXPECT_EQ(outputs.GetItem(0).GetMin(), -60.0);
        EXPECT_EQ(outputs.GetItem(0).GetMax(), 0.0);
        EXPECT_EQ(outputs.GetItem(0).GetDefault(), 0.0);
        EXPECT_EQ(filter->GetPrivateOutputParamValues().GetCount(), 1);
        EXPECT_EQ(filter->GetPrivateOutputParamValues().GetValue(0), 0.0);
        EXPECT_EQ(filter->GetOutputParamInfos().GetCount(), 0);
        // The attenuation is exposed only as a private output; the public outputs and the curves
        // stay empty.
        EXPECT_EQ(filter->GetOutputCurveInfos().GetCount(), 0);

        const auto& product = filter->GetProductInfo();
        EXPECT_STREQ(product.GetVendor(), "Orvane Audio");
        EXPECT_STREQ(product.GetName(), c.product);
        EXPECT_STREQ(product.GetVersion(), "1.0");
        EXPECT_STREQ(product.GetComment(), "");
        EXPECT_EQ(product.GetCategory(), 13);
        EXPECT_EQ(filter->GetProcessInfo().GetInputs().GetCount(), 2);
        EXPECT_EQ(filter->GetProcessInfo().GetOutputs().GetCount(), 2);
        EXPECT_EQ(filter->GetProcessInfo().GetIOConfigurations().GetCount(), 0);
    }

    // The gate's ratio is shown as it is stored, after "1:", with a shorter text for exactly 1.
    // Its mapping is linear over 1 to 30, so 15.5 sits at 14.5 / 29 = 0.5.
    const CSimpleGate gate(1);
    const auto& gateRatio = gate.GetInputParamInfos().GetItem(1);
    EXPECT_EQ(Text(gateRatio, 1.0), "1:1");
    EXPECT_EQ(Text(gateRatio, 10.0), "1:10.0");
    EXPECT_DOUBLE_EQ(gateRatio.GetPositionMapper().ValueToPosition(30.0), 1.0);
    EXPECT_DOUBLE_EQ(gateRatio.GetPositionMapper().ValueToPosition(15.5), 0.5);

    // The compressor stores the slope but shows its reciprocal: 0.25 reads 1 / 0.25 = 4.00. A
    // slope of 0 has no finite reciprocal and gets its own text.
    const CSimpleCompressor compressor(1);
    const auto& compressorRatio = compressor.GetInputParamInfos().GetItem(1);
    EXPECT_EQ(Text(compressorRatio, 0.0), "oo:1");
    EXPECT_EQ(Text(compressorRatio, 1.0), "1:1");
    EXPECT_EQ(Text(compressorRatio, 0.25), "4.00:1");
    // Position 0 is "1:1", position 1 is "oo:1".
    EXPECT_DOUBLE_EQ(compressorRatio.GetPositionMapper().ValueToPosition(1.0), 0.0);
    // The mapping is reversed, position = 1 - slope, so that turning the control up compresses
    // more.
    EXPECT_DOUBLE_EQ(compressorRatio.GetPositionMapper().ValueToPosition(0.25), 0.75);
    EXPECT_DOUBLE_EQ(compressorRatio.GetPositionMapper().PositionToValue(1.0), 0.0);
}

// With instant attack and release the envelope is the input's magnitude, so
// a constant-level signal shows the static law: output level T + r (L - T)
// in dB on the reducing side of the threshold, L on the other.
TEST(GateCompressorTest, StaticLawOverASweepOfLevels)
{
    struct Case
    {
        bool gate;
        double threshold;
        double ratio;
    };
    // Gate ratios are at or above 1 and compressor ratios at or below 1. For example, a gate at
    // -40 dB with ratio 2 turns -50 dB into -40 + 2 * (-10) = -60 dB, and a compressor at -20 dB
    // with ratio 0.25 turns 0 dB into -15 dB.
    const Case cases[] = {{true, -40.0, 1.0},  {true, -40.0, 2.0},  {true, -20.0, 4.0},  {true, 0.0, 1.5},
                          {false, -30.0, 1.0}, {false, -30.0, 0.5}, {false, -20.0, 0.25}, {false, -40.0, 0.0}};
    const int N = 16;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << (c.gate ? "gate" : "compressor") << " T " << c.threshold << " r "
                                          << c.ratio);
        const std::unique_ptr<IFilter> filter = MakeFilter(c.gate, 1);
        filter->Init(kSampleRate, Settings(true));
        SetParams(*filter, {c.threshold, c.ratio, 0.0, 0.0});
        // The same filter serves the whole sweep without a reset. This works because both times
        // are 0, so no envelope from the previous level is left at the first sample.
        for (double level = -70.0; level <= 0.0; level += 2.5)
        {
            SCOPED_TRACE(::testing::Message() << "level " << level);
            CStreams in(1, N);
            CStreams out(1, N);
            // A square wave: the peak detector sees the same level every
            // sample whatever the sign.
            const float amplitude = static_cast<float>(DecibelsToGain(level));
            for (int s = 0; s < N; ++s)
                in.buffers[0][s] = (s % 2 == 0) ? amplitude : -amplitude;
            ProcessBlock(*filter, in, out, N);

            // Taken from the float amplitude that was really sent, not from the nominal level, so
            // the rounding to float does not count as an error of the filter.
            const double L = GainToDecibels(amplitude);
            // Rounding can put a level nominally at the threshold on either side of it. That does
            // no harm here, since both branches of the law meet at that point.
            const bool reduced = c.gate ? L < c.threshold : L > c.threshold;
            const double expected = reduced ? c.threshold + c.ratio * (L - c.threshold) : L;
            for (int s = 0; s < N; ++s)
            {
                // The next check looks only at magnitudes, so the sign is compared separately: the
                // gain may shrink a sample but must not invert it.
                ASSERT_EQ(std::signbit(out.buffers[0][s]), std::signbit(in.buffers[0][s])) << "sample " << s;
                ASSERT_NEAR(GainToDecibels(std::fabs(out.buffers[0][s])), expected, 1e-4) << "sample " << s;
            }
            // Attenuation: the gain of the last frame in dB, 0 down to -60;
            // always 0 for ratio 1.
            double attenuation = expected - L;
            if (c.ratio == 1.0)
                attenuation = 0.0;
            // The published value is limited although the audio is not. The gate at -20 dB with
            // ratio 4 turns -70 dB into -220 dB, a change of -150 dB that reads as -60.
            attenuation = std::max(std::min(attenuation, 0.0), -60.0);
            EXPECT_NEAR(Attenuation(*filter), attenuation, 1e-6);
        }
    }
}

// Uses the strongest ratio of each kind, 30 for the gate and 0 for the compressor, and compares
// exactly. At an envelope equal to the threshold the gain has to be exactly 1, not merely close to
// it.
TEST(GateCompressorTest, LevelsAtTheThresholdPassUnchanged)
{
    for (bool gate : {true, false})
    {
        SCOPED_TRACE(gate ? "gate" : "compressor");
        const std::unique_ptr<IFilter> filter = MakeFilter(gate, 1);
        filter->Init(kSampleRate, Settings(true));
        // 0 dB is exactly 1.0, so the envelope equals the threshold.
        SetParams(*filter, {0.0, gate ? 30.0 : 0.0, 0.0, 0.0});
        CStreams in(1, 8);
        CStreams out(1, 8);
        for (int s = 0; s < 8; ++s)
            in.buffers[0][s] = (s % 2 == 0) ? 1.0f : -1.0f;
        ProcessBlock(*filter, in, out, 8);
        EXPECT_EQ(out.buffers[0], in.buffers[0]);
        EXPECT_EQ(Attenuation(*filter), 0.0);
    }
}

// With ratio 1 the exponent ratio - 1 is 0, so the gain is 1 wherever the envelope lies. That is
// why the output is compared bit for bit even with nonzero attack and release times.
TEST(GateCompressorTest, GateRatioOneIsTransparentAndSilenceClosesAHigherRatio)
{
    CSimpleGate gate(2);
    gate.Init(kSampleRate, Settings(true));
    CStreams in(2, 256);
    CStreams out(2, 256);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 256; ++s)
            in.buffers[c][s] = static_cast<float>(0.001 * (c + 1) * std::sin(0.05 * s));
    // The two channels peak at about -60 and -54 dB, so the signal rises above the first threshold
    // and stays below the other two.
    for (double threshold : {-80.0, -40.0, 0.0})
    {
        SetParams(gate, {threshold, 1.0, 10.0, 400.0});
        ProcessBlock(gate, in, out, 256);
        EXPECT_EQ(out.buffers, in.buffers) << "threshold " << threshold;
        EXPECT_EQ(Attenuation(gate), 0.0);
    }

    // Silence under a ratio above 1: gain 0, read as the floor rather than
    // minus infinity.
    SetParams(gate, {-40.0, 2.0, 0.0, 0.0});
    // Release is 0 now, so the envelopes left by the sine drop to 0 on the first silent sample and
    // the gain becomes (0 / threshold)^1 = 0.
    CStreams silence(2, 16);
    ProcessBlock(gate, silence, out, 16);
    EXPECT_EQ(gate.GetGainComputer().currentGain, 0.0);
    EXPECT_EQ(Attenuation(gate), -60.0);
}

// Every publication reads the attenuation from the gain where it stands,
// whether the gain moved since the last one or not: 20 log10 (gain) between
// -60 and 0 dB, the floor for a gain of 0.
TEST(GateCompressorTest, EveryPublicationReadsTheAttenuationOfTheCurrentGain)
{
    struct Step
    {
        float level; // of a constant block; negative: no block
        int samples;
    };
    // Mixes moving gains, pauses without a block and one-sample blocks. The long silent step lasts
    // more than five of the 20 ms release times, which takes the gate's gain far below -60 dB and
    // so exercises the floor.
    const Step steps[] = {{0.5f, 16}, {-1.0f, 0}, {0.5f, 16}, {0.02f, 64}, {-1.0f, 0}, {0.0f, 4800},
                          {-1.0f, 0}, {1.0f, 1},  {1.0f, 1},  {0.001f, 16}, {0.9f, 4800}};
    for (bool gate : {true, false})
    {
        SCOPED_TRACE(gate ? "gate" : "compressor");
        const std::unique_ptr<IFilter> filter = MakeFilter(gate, 1);
        filter->Init(kSampleRate, Settings(true));
        SetParams(*filter, {-20.0, gate ? 3.0 : 0.25, 1.0, 20.0});
        // The gain computer is reachable only on the concrete classes, hence the casts. The lambda
        // reads the gain afresh on each call, because every step may change it.
        const auto gain = [&]() {
            return gate ? dynamic_cast<CSimpleGate&>(*filter).GetGainComputer().currentGain
                        : dynamic_cast<CSimpleCompressor&>(*filter).GetGainComputer().currentGain;
        };
        int index = 0;
        for (const Step& step : steps)
        {
            SCOPED_TRACE(::testing::Message() << "step " << index++);
            if (step.level >= 0.0f)
            {
                CStreams in(1, step.samples);
                CStreams out(1, step.samples);
                for (float& sample : in.buffers[0])
                    sample = step.level;
                ProcessBlock(*filter, in, out, step.samples);
            }
            // Read before publishing, so the expected value comes from the gain the block left
            // behind. The comparison is exact because the same formula is applied to the same
            // double.
            const double g = gain();
            const double expected = g > 0.0 ? std::min(std::max(20.0 * std::log10(g), -60.0), 0.0) : -60.0;
            EXPECT_EQ(Attenuation(*filter), expected) << "gain " << g;
            // Publishes again with no block in between: the result must not depend on the gain
            // having moved.
            EXPECT_EQ(Attenuation(*filter), expected) << "gain " << g;
        }
    }
}

// With ratio 0 the gain is threshold / level, so any level above the threshold comes out at the
// threshold itself, including levels above full scale.
TEST(GateCompressorTest, CompressorAtRatioZeroHoldsTheThresholdAndAttenuationStopsAtTheFloor)
{
    CSimpleCompressor compressor(1);
    compressor.Init(kSampleRate, Settings(true));
    SetParams(compressor, {-30.0, 0.0, 0.0, 0.0});
    const double threshold = DecibelsToGain(-30.0);
    for (float level : {0.1f, 0.5f, 1.0f, 2.0f, 50.0f})
    {
        CStreams in(1, 4);
        CStreams out(1, 4);
        for (int s = 0; s < 4; ++s)
            in.buffers[0][s] = level;
        ProcessBlock(compressor, in, out, 4);
        EXPECT_NEAR(out.buffers[0][3], threshold, threshold * 1e-6) << level;
        EXPECT_NEAR(compressor.GetGainComputer().currentGain, threshold / level, 1e-12) << level;
        // For a level of 50 the gain is about -64 dB. The output still lands on the threshold, but
        // the published value stops at -60.
        const double expected = std::max(GainToDecibels(threshold / level), -60.0);
        EXPECT_NEAR(Attenuation(compressor), expected, 1e-9) << level;
    }
}

// After N samples of a constant input the envelope has covered 90 % of the
// way to it (rising with the attack time, falling with the release time).
TEST(GateCompressorTest, EnvelopeCoversNinetyPercentInTheAttackAndReleaseTimes)
{
    const double attackMs = 10.0;
    const double releaseMs = 100.0;
    // 10 ms at 44100 Hz is 441 samples and 100 ms is 4410, so the 90 % points fall exactly on
    // sample boundaries.
    const int attackSamples = 441;
    const int releaseSamples = 4410;
    const float A = 0.5f;
    for (bool gate : {true, false})
    {
        SCOPED_TRACE(gate ? "gate" : "compressor");
        const std::unique_ptr<IFilter> filter = MakeFilter(gate, 1);
        filter->Init(kSampleRate, Settings(true));
        // The gate at ratio 2 and threshold 0 dB multiplies by the envelope
        // itself; the compressor at ratio 0 by threshold / envelope.
        const double T = DecibelsToGain(-60.0);
        SetParams(*filter, {gate ? 0.0 : -60.0, gate ? 2.0 : 0.0, attackMs, releaseMs});
        // Recovers the envelope from input x and output y by inverting each law: the gate gives y
        // = x * m, the compressor y = x * T / m. The second holds only while the envelope is above
        // T; it does from the first sample, where the envelope is already about 0.0026 against a
        // threshold of 0.001.
        const std::function<double(double x, double y)> envelope = [&](double x, double y) {
            return gate ? y / x : T * x / y;
        };

        CStreams in(1, attackSamples);
        CStreams out(1, attackSamples);
        for (int s = 0; s < attackSamples; ++s)
            in.buffers[0][s] = A;
        ProcessBlock(*filter, in, out, attackSamples);
        // The per-sample factor whose 441st power is 0.1. After s + 1 samples the distance still
        // to go is that power of the factor, which leaves 10 % after the whole attack time.
        const double coefficient = std::exp(std::log(0.1) / attackSamples);
        for (int s : {0, 100, 220, attackSamples - 1})
            EXPECT_NEAR(envelope(A, out.buffers[0][s]), A * (1.0 - std::pow(coefficient, s + 1)), A * 1e-6)
                << "sample " << s;
        EXPECT_NEAR(envelope(A, out.buffers[0][attackSamples - 1]), 0.9 * A, A * 1e-6);

        // Settle on A, then let it fall for the release time on silence.
        for (int block = 0; block < 20; ++block)
            ProcessBlock(*filter, in, out, attackSamples);
        CStreams silence(1, releaseSamples);
        CStreams tail(1, releaseSamples);
        // Silent input gives silent output whatever the gain, so the samples cannot reveal the
        // envelope here and the published attenuation has to.
        ProcessBlock(*filter, silence, tail, releaseSamples);
        // The last frame's gain tells the envelope: (m / 1)^1 for the gate,
        // T / m for the compressor.
        const double attenuation = Attenuation(*filter);
        // The envelope should be 0.05 by now. That makes the gate's gain about -26 dB and the
        // compressor's about -34 dB, both inside the published range, so the limits do not distort
        // the result.
        const double m = gate ? DecibelsToGain(attenuation) : T / DecibelsToGain(attenuation);
        EXPECT_NEAR(m, 0.1 * A, A * 1e-6);
    }
}

// The tail is four times the release length in whole samples: 400 ms gives 17640 samples and a
// tail of 70560. After four release times an envelope is down to 0.0001 of its start, which is -80
// dB.
TEST(GateCompressorTest, TailSizeFollowsTheReleaseTime)
{
    struct Case
    {
        double releaseMs;
        int releaseLength;
        int tail;
    };
    // The last case is 0.441 samples long, which becomes a length of 0 and so gives no tail.
    const Case cases[] = {{400.0, 17640, 70560}, {0.0, 0, 0}, {1000.0, 44100, 176400}, {0.01, 0, 0}};
    for (const Case& c : cases)
    {
        CSimpleCompressor compressor(1);
        compressor.Init(kSampleRate, Settings(true));
        SetParams(compressor, {-20.0, 0.5, 10.0, c.releaseMs});
        EXPECT_EQ(compressor.GetGainComputer().follower.GetReleaseLength(), c.releaseLength) << c.releaseMs;
        EXPECT_EQ(compressor.GetTailSize(), c.tail) << c.releaseMs;
        // With no release time the coefficient is 0, so the envelope takes the new level at once.
        if (c.releaseMs == 0.0)
        {
            EXPECT_EQ(compressor.GetGainComputer().follower.GetReleaseCoefficient(), 0.0);
        }
    }
    // Instant attack and release track steps within one sample.
    CSimpleCompressor compressor(1);
    compressor.Init(kSampleRate, Settings(true));
    SetParams(compressor, {-20.0, 0.0, 0.0, 0.0});
    CStreams in(1, 4);
    CStreams out(1, 4);
    // All four levels lie above the threshold of 0.1, so at ratio 0 each one must come out at 0.1.
    // Any lag in the envelope would show right after a step.
    in.buffers[0] = {1.0f, 0.5f, 1.0f, 0.25f};
    ProcessBlock(compressor, in, out, 4);
    const float T = static_cast<float>(DecibelsToGain(-20.0));
    for (int s = 0; s < 4; ++s)
        EXPECT_NEAR(out.buffers[0][s], T, 1e-7) << s;
}

// Detection and writing use different channel counts. The detector is linked, so one loud channel
// sets the gain for the others, even when that channel itself has no output.
TEST(GateCompressorTest, ExtraChannelsAreDetectedButNotWritten)
{
    // A loud fourth input opens the gate for the two written channels.
    const int N = 32;
    CStreams in(4, N);
    for (int s = 0; s < N; ++s)
    {
        in.buffers[0][s] = 0.003f;
        in.buffers[1][s] = -0.003f;
        in.buffers[3][s] = 1.0f;
    }
    // Filled with 7, a value the filter would not produce from these inputs, so an untouched
    // buffer can be told from one that was written.
    CStreams out(4, N);
    for (auto& buffer : out.buffers)
        buffer.assign(N, 7.0f);

    CSimpleGate wide(4);
    wide.Init(kSampleRate, Settings(true, 4, 2));
    // Four inputs and two outputs give four detector channels. Two inputs and four outputs,
    // further down, also give four, so the larger count decides.
    EXPECT_EQ(wide.GetGainComputer().follower.GetChannelsCount(), 4);
    SetParams(wide, {-20.0, 4.0, 0.0, 0.0});
    ProcessBlock(wide, in, out, N);
    // The envelope of 1.0 lies above the threshold of 0.1, so the gate's gain is exactly 1 and the
    // quiet channels pass bit for bit.
    EXPECT_EQ(out.buffers[0], in.buffers[0]);
    EXPECT_EQ(out.buffers[1], in.buffers[1]);
    EXPECT_EQ(out.buffers[2], std::vector<float>(N, 7.0f));
    EXPECT_EQ(out.buffers[3], std::vector<float>(N, 7.0f));

    // Without the loud channel the same two channels are gated down.
    CSimpleGate narrow(4);
    narrow.Init(kSampleRate, Settings(true, 2, 2));
    SetParams(narrow, {-20.0, 4.0, 0.0, 0.0});
    ProcessBlock(narrow, in, out, N);
    const double level = GainToDecibels(0.003f);
    // An input of 0.003 is about -50.5 dB, some 30.5 dB below the threshold, so at ratio 4 the
    // output is close to -142 dB.
    EXPECT_NEAR(GainToDecibels(out.buffers[0][N - 1]), -20.0 + 4.0 * (level + 20.0), 1e-4);

    // More outputs than inputs: the extra outputs are zeros.
    CSimpleCompressor compressor(4);
    compressor.Init(kSampleRate, Settings(true, 2, 4));
    EXPECT_EQ(compressor.GetGainComputer().follower.GetChannelsCount(), 4);
    for (auto& buffer : out.buffers)
        buffer.assign(N, 7.0f);
    // This compressor keeps its defaults, threshold 0 dB and ratio 1, so the written channels
    // equal the inputs. The buffers held 7 before, so the zeros in the extra outputs must have
    // been written by the filter.
    ProcessBlock(compressor, in, out, N);
    EXPECT_EQ(out.buffers[0], in.buffers[0]);
    EXPECT_EQ(out.buffers[2], std::vector<float>(N, 0.0f));
    EXPECT_EQ(out.buffers[3], std::vector<float>(N, 0.0f));
}

TEST(GateCompressorTest, ParameterSetsAreDefinedAndValuesBeforeInitAreIgnored)
{
    CSimpleGate gate(1);
    // Converted defaults in set 0, increments that move nothing above it.
    EXPECT_DOUBLE_EQ(gate.GetParameterSet(0).thresholdGain, DecibelsToGain(-60.0));
    EXPECT_EQ(gate.GetParameterSet(0).ratio, 1.0);
    // The threshold is kept as a gain and steps by multiplication, so its neutral increment is 1;
    // the other three step by addition and have 0.
    for (int k = 1; k < 3; ++k)
    {
        EXPECT_EQ(gate.GetParameterSet(k).thresholdGain, 1.0) << k;
        EXPECT_EQ(gate.GetParameterSet(k).ratio, 0.0) << k;
        EXPECT_EQ(gate.GetParameterSet(k).attack, 0.0) << k;
        EXPECT_EQ(gate.GetParameterSet(k).release, 0.0) << k;
    }

    // Before Init the values have no effect: set 0 keeps its defaults, the gain computer its
    // initial state, and the tail stays 0.
    SetParams(gate, {-20.0, 10.0, 5.0, 5.0});
    EXPECT_DOUBLE_EQ(gate.GetParameterSet(0).thresholdGain, DecibelsToGain(-60.0));
    EXPECT_EQ(gate.GetGainComputer().threshold, 1.0);
    EXPECT_EQ(gate.GetGainComputer().exponent, 1.0);
    EXPECT_EQ(gate.GetTailSize(), 0);

    gate.Init(kSampleRate, Settings(true));
    EXPECT_DOUBLE_EQ(gate.GetGainComputer().threshold, DecibelsToGain(-60.0));
    // The gain computer holds ratio - 1, so the default ratio of 1 appears as 0.
    EXPECT_EQ(gate.GetGainComputer().exponent, 0.0);
    EXPECT_EQ(gate.GetTailSize(), 70560);

    // Short vectors and sets outside the three change nothing.
    const double values[] = {-10.0, 2.0, 1.0, 1.0};
    // Three values are too few for the four parameters, and 3 is past the last set, index 2. The
    // rejected values differ from what the sets hold, so taking them over would show in the checks
    // below.
    gate.ReadParams(CDynamicParamsValues(3, values), 0);
    gate.ReadParams(CDynamicParamsValues(4, values), 3);
    gate.AdvanceRamp(2);
    EXPECT_DOUBLE_EQ(gate.GetParameterSet(0).thresholdGain, DecibelsToGain(-60.0));
    EXPECT_EQ(gate.GetParameterSet(2).ratio, 0.0);
}

TEST(GateCompressorTest, ThresholdRampsLinearlyInDecibelsAndEndsExactly)
{
    const int N = 100;
    CSimpleGate gate(1);
    gate.Init(kSampleRate, Settings(true));
    CBlockDriver driver(gate, 1, N);
    // Ratio 2 with instant times: y = x (x / threshold), so each frame's
    // threshold is x^2 / y.
    driver.SetValue(0, -60.0);
    // This first block ramps from the defaults over silence. It is there only to bring the filter
    // to the start values, so that after Commit the second block moves nothing but the threshold.
    driver.SetValue(1, 2.0);
    driver.SetValue(2, 0.0);
    driver.SetValue(3, 0.0);
    gate.Process(driver.Block());
    driver.Commit();

    // At -80 dB the signal stays below the threshold for the whole ramp, so each frame is reduced
    // and its threshold can be worked out from the output.
    const float x = static_cast<float>(DecibelsToGain(-80.0));
    for (int s = 0; s < N; ++s)
        driver.inputs.buffers[0][s] = x;
    driver.SetValue(0, -40.0);
    gate.Process(driver.Block());
    driver.Commit();
    for (int s = 0; s < N; ++s)
    {
        const double threshold = static_cast<double>(x) * x / driver.outputs.buffers[0][s];
        // 20 dB over 100 frames is 0.2 dB per frame. Frame 0 still uses the start value and frame
        // 99 uses -40.2 dB; the end value is reached only after the block.
        const double expected = DecibelsToGain(-60.0 + 0.2 * s);
        EXPECT_NEAR(threshold, expected, expected * 1e-6) << "frame " << s;
    }
    // Compared exactly: a product of 100 rounded steps could miss the end value in its last bits,
    // so the block has to finish on the converted end value itself.
    EXPECT_EQ(gate.GetParameterSet(0).thresholdGain, DecibelsToGain(-40.0));
    EXPECT_EQ(gate.GetGainComputer().threshold, DecibelsToGain(-40.0));
    // Set 1 holds the step per frame, a factor of 10^(0.2 / 20), about 1.0233.
    EXPECT_NEAR(gate.GetParameterSet(1).thresholdGain, DecibelsToGain(0.2), 1e-15);
}

// Reset clears what the signal left behind, that is envelopes, hold counters and gain, but keeps
// the parameters and the coefficients derived from them.
TEST(GateCompressorTest, ResetClearsEnvelopesAndAttenuation)
{
    CSimpleCompressor compressor(2);
    compressor.Init(kSampleRate, Settings(true));
    SetParams(compressor, {-40.0, 0.25, 10.0, 400.0});
    CStreams in(2, 512);
    CStreams out(2, 512);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 512; ++s)
            in.buffers[c][s] = 0.9f;
    ProcessBlock(compressor, in, out, 512);
    // Makes sure there is something to clear. After 512 samples the envelope is near -1.5 dB,
    // about 38.5 dB over the threshold, and 0.75 of that gives roughly -29 dB.
    ASSERT_LT(Attenuation(compressor), -10.0);
    const double attack = compressor.GetGainComputer().follower.GetAttackCoefficient();

    compressor.Reset();
    const auto& channels = compressor.GetGainComputer().follower.GetChannels();
    ASSERT_EQ(channels.GetSize(), 2);
    for (int c = 0; c < channels.GetSize(); ++c)
    {
        EXPECT_EQ(channels[c].envelope, 0.0);
        EXPECT_EQ(channels[c].holdCounter, 0);
    }
    // Zero without a new block in between means that Reset also puts the gain back to 1.
    EXPECT_EQ(Attenuation(compressor), 0.0);
    EXPECT_EQ(compressor.GetGainComputer().follower.GetAttackCoefficient(), attack);
    EXPECT_EQ(compressor.GetParameterSet(0).ratio, 0.25);
}

// A clone has to take over the running state as well as the parameters; otherwise its first blocks
// would start from empty envelopes and drift from the source.
TEST(GateCompressorTest, CloneContinuesExactlyWhereItsSourceStands)
{
    const int N = 300;
    for (bool gate : {true, false})
    {
        SCOPED_TRACE(gate ? "gate" : "compressor");
        const std::unique_ptr<IFilter> source = MakeFilter(gate, 2);
        source->Init(kSampleRate, Settings(true));
        CBlockDriver driver(*source, 2, N);
        unsigned seed = 12345;
        // A repeatable generator relying on the defined wrap-around of unsigned arithmetic. The
        // upper 24 bits, shifted down by 2^23 and divided by 2^23, give values from -1 up to just
        // below 1.
        auto noise = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
        };
        auto fill = [&](int block) {
            const float scale = (block % 3 == 0) ? 0.01f : 0.8f;
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < N; ++s)
                    driver.inputs.buffers[c][s] = scale * noise();
        };
        // The periods of the four parameters differ, so successive blocks ramp between changing
        // combinations. For the gate the thresholds run from -50 to -38 dB and the ratios from 2
        // to 4.
        auto ramp = [&](int block) {
            driver.SetValue(0, gate ? -50.0 + 3.0 * (block % 5) : -30.0 + 4.0 * (block % 4));
            driver.SetValue(1, gate ? 2.0 + block % 3 : 0.2 + 0.1 * (block % 4));
            driver.SetValue(2, 1.0 + block % 7);
            driver.SetValue(3, 20.0 + 10.0 * (block % 3));
        };
        // Mid-signal: envelopes charged, a ramp just finished.
        for (int block = 0; block < 6; ++block)
        {
            fill(block);
            ramp(block);
            source->Process(driver.Block());
            driver.Commit();
        }
        // Clone returns a raw pointer that the caller owns.
        const std::unique_ptr<IFilter> clone(source->Clone());
        ASSERT_NE(clone.get(), nullptr);
        EXPECT_STREQ(clone->GetProductInfo().GetName(), source->GetProductInfo().GetName());
        EXPECT_EQ(clone->GetTailSize(), source->GetTailSize());
        EXPECT_EQ(Attenuation(*clone), Attenuation(*source));

        // Even blocks ramp and odd ones do not, so the clone is compared with its source in both
        // kinds of processing.
        for (int block = 6; block < 12; ++block)
        {
            fill(block);
            if (block % 2 == 0)
                ramp(block);
            const CProcessingBlock processing = driver.Block();
            source->Process(processing);
            // A copy is needed because the clone writes into the same output buffers next.
            const std::vector<std::vector<float>> fromSource = driver.outputs.buffers;
            clone->Process(processing);
            // Only after both filters have run: committing between them would give the clone a
            // ramp with a different start.
            driver.Commit();
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(0, std::memcmp(fromSource[c].data(), driver.outputs.buffers[c].data(), N * sizeof(float)))
                    << "block " << block << " channel " << c;
            ASSERT_EQ(Attenuation(*clone), Attenuation(*source)) << "block " << block;
        }
    }
}

// Runs 3000 ramping blocks and expects no allocation in either processing or publication,
// including the first block after Init.
TEST(GateCompressorTest, ProcessingAllocatesNothingAfterInit)
{
    const int N = 441;
    for (bool gate : {true, false})
    {
        SCOPED_TRACE(gate ? "gate" : "compressor");
        const std::unique_ptr<IFilter> filter = MakeFilter(gate, 2);
        filter->Init(kSampleRate, Settings(true));
        CBlockDriver driver(*filter, 2, N);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < N; ++s)
                driver.inputs.buffers[c][s] = static_cast<float>(0.3 * std::sin(0.01 * s * (c + 1)));
        long long allocations = 0;
        for (int block = 0; block < 3000; ++block)
        {
            // The values cycle through the edge cases as well: times of 0, the gate's ratio of 1
            // and the compressor's ratio of 0.
            driver.SetValue(0, gate ? -70.0 + (block % 20) : -50.0 + (block % 20));
            driver.SetValue(1, gate ? 1.0 + (block % 10) : 0.1 * (block % 10));
            driver.SetValue(2, 5.0 * (block % 4));
            driver.SetValue(3, 100.0 * (block % 5));
            const CProcessingBlock ramp = driver.Block();
            // Created after Block() has computed the ramps, so the driver's own work is not
            // counted.
            Tavrel::Testing::CScopedAllocationCounter counter;
            filter->Process(ramp);
            filter->UpdateOutputParams();
            // Read before Commit for the same reason. The sum is checked once at the end, so one
            // allocation in any block fails the test.
            allocations += counter.GetCount();
            driver.Commit();
        }
        EXPECT_EQ(allocations, 0);
    }
}

// A block without ramps takes the run form; the same block with ramps that
// keep every value where it is takes the frame loop (whose ratio-1 shortcut
// is checked against the library's pow in the other tests). Both give the same
// samples and the same attenuation, bit for bit, over blocks of odd lengths
// (shorter and longer than a run), a closing gate, a working compressor,
// values the products flush and samples that are not numbers.
TEST(GateCompressorTest, BlocksWithoutRampsMatchTheFrameLoopBitForBit)
{
    const int kLengths[] = {1, 7, 63, 64, 65, 129, 300, 3, 513};
    // Must equal the largest entry above, since all buffers are sized by it.
    const int kLongest = 513;
    for (int kind = 0; kind < 4; ++kind)
    {
        // The last two at a ratio of 1, which takes no power.
        const bool gate = kind % 2 == 0;
        const bool unity = kind >= 2;
        SCOPED_TRACE(std::string(gate ? "gate" : "compressor") + (unity ? " at ratio 1" : ""));
        CParams params = gate ? CParams{-30.0, 4.0, 2.0, 40.0} : CParams{-20.0, 0.3, 1.0, 30.0};
        if (unity)
            params.ratio = 1.0;
        const std::unique_ptr<IFilter> runs = MakeFilter(gate, 2);
        const std::unique_ptr<IFilter> frames = MakeFilter(gate, 2);
        for (IFilter* filter : {runs.get(), frames.get()})
        {
            filter->Init(kSampleRate, Settings(true));
            SetParams(*filter, params);
        }
        // Start and end are given the same values below, so the ramps exist but every step per
        // frame is neutral.
        CFilterPropertiesVariations variations;
        variations.Init(*frames, 1);
        const double values[] = {params.threshold, params.ratio, params.attack, params.release};
        for (int i = 0; i < 4; ++i)
        {
            variations.GetStartProperties().GetParams().SetValue(i, values[i]);
            variations.GetEndProperties().GetParams().SetValue(i, values[i]);
        }
        CStreams in(2, kLongest);
        CStreams outRuns(2, kLongest);
        CStreams outFrames(2, kLongest);
        unsigned seed = 99;
        int position = 0;
        double lowest = 0.0;
        // Three rounds through the lengths make 27 blocks. Both filters keep their state
        // throughout, so a difference in the state one block leaves can also surface in a later
        // one.
        for (int b = 0; b < 3 * static_cast<int>(sizeof(kLengths) / sizeof(kLengths[0])); ++b)
        {
            const int n = kLengths[b % (sizeof(kLengths) / sizeof(kLengths[0]))];
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < n; ++s, ++position)
                {
                    seed = seed * 1664525u + 1013904223u;
                    const float noise = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 23);
                    // Loud, quiet (the gate closes) and tiny stretches.
                    const int stretch = (position / 700) % 3;
                    // The smallest normal float is about 1.18e-38, so in the tiny stretch noise
                    // below roughly 0.12 already gives subnormal samples.
                    const float scale = stretch == 0 ? 0.9f : stretch == 1 ? 0.003f : 1e-37f;
                    in.buffers[c][s] = scale * noise;
                }
            // Blocks 5 and 6 have 129 and 300 frames, so both of the samples replaced here lie
            // inside the processed range.
            if (b == 5)
                in.buffers[0][2] = std::nanf("");
            if (b == 6)
                in.buffers[1][0] = INFINITY;
            // The streams are set to the current length for each block, while the storage keeps
            // its full size.
            for (int c = 0; c < 2; ++c)
                for (CStreams* out : {&outRuns, &outFrames})
                    out->list.GetStream(c).SetBuffer(out->buffers[c].data(), n, 1);
            for (int c = 0; c < 2; ++c)
                in.list.GetStream(c).SetBuffer(in.buffers[c].data(), n, 1);

            CProcessingBlock block;
            block.inputs = &in.list;
            block.outputs = &outRuns.list;
            block.samplesCount = n;
            // Runs before the variations are attached to the same block object; afterwards the
            // block would count as one with ramps.
            runs->Process(block);

            for (int i = 0; i < 4; ++i)
                variations.GetEndProperties().GetDirtyFlags(0).GetItem(i).SetDirty();
            variations.ComputeVariations(n);
            block.outputs = &outFrames.list;
            block.propertiesVariations = &variations;
            frames->Process(block);
            variations.CommitChanges();

            // Compares bytes rather than values, so that even zeros of different sign count as a
            // difference.
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(0, std::memcmp(outRuns.buffers[c].data(), outFrames.buffers[c].data(), n * sizeof(float)))
                    << "block " << b << " channel " << c;
            ASSERT_EQ(Attenuation(*runs), Attenuation(*frames)) << "block " << b;
            // Keeps the deepest attenuation seen. Without it two filters that never reduced
            // anything would also match and prove little.
            lowest = std::min(lowest, Attenuation(*runs));
        }
        // The gain computer worked: the gate closed or the compressor pressed
        // (at a ratio of 1 nothing moves).
        if (unity)
            EXPECT_EQ(lowest, 0.0);
        else
            EXPECT_LT(lowest, -1.0);
    }
}

namespace {

// The gate's and the compressor's law written out for one block whose
// parameters move linearly (the threshold in dB) from `from` at frame 0 by
// (to - from) / n per frame: linked peak envelopes of 90 % in the attack
// and release times, then (m / threshold)^(ratio - 1) on the reduced side.
std::vector<std::vector<double>> RampedLaw(bool gate, const CParams& from, const CParams& to,
                                           const std::vector<std::vector<float>>& input, int n,
                                           std::vector<double>& envelopes)
{
    // The envelopes are both input and output: they need one entry per channel, start where the
    // caller left them and end at the state after the last frame.
    std::vector<std::vector<double>> output(input.size(), std::vector<double>(n, 0.0));
    for (int s = 0; s < n; ++s)
    {
        // Runs from 0 to (n - 1) / n, so the end values are not used by any frame of the block.
        // With 300 frames from -40 to -20 dB, frame 150 has -30 dB.
        const double t = static_cast<double>(s) / n;
        const double threshold = DecibelsToGain(from.threshold + (to.threshold - from.threshold) * t);
        const double ratio = from.ratio + (to.ratio - from.ratio) * t;
        // Converts ms into samples and leaves the result fractional: 1 ms is 44.1 samples.
        const double attack = (from.attack + (to.attack - from.attack) * t) * 0.001 * kSampleRate;
        const double release = (from.release + (to.release - from.release) * t) * 0.001 * kSampleRate;
        double m = 0.0;
        for (size_t c = 0; c < input.size(); ++c)
        {
            // A NaN or an infinity counts as silence. Letting it in would spoil the envelope for
            // all later frames.
            const double x = std::isfinite(input[c][s]) ? std::fabs(input[c][s]) : 0.0;
            // Each channel chooses between attack and release by its own level; the channels are
            // linked only through the maximum taken further down.
            const double time = x > envelopes[c] ? attack : release;
            // A time of 0 needs its own branch to avoid the division, and 0 makes the envelope
            // equal to the input. For 44.1 samples the coefficient is about 0.949.
            const double coefficient = time > 0.0 ? std::exp(std::log(0.1) / time) : 0.0;
            envelopes[c] = x + coefficient * (envelopes[c] - x);
            m = std::max(m, envelopes[c]);
        }
        const bool reduced = gate ? m < threshold : m > threshold;
        // For the gate an envelope at half the threshold with ratio 3 gives 0.5^2 = 0.25. For the
        // compressor four times the threshold with ratio 0.5 gives 4^-0.5 = 0.5.
        const double gain = reduced ? std::pow(m / threshold, ratio - 1.0) : 1.0;
        // A second pass over the channels, because the gain is known only once all envelopes of
        // the frame have been updated.
        for (size_t c = 0; c < input.size(); ++c)
            output[c][s] = std::isfinite(input[c][s]) ? input[c][s] * gain : 0.0;
    }
    return output;
}

} // namespace

// Each parameter ramping alone, and all of them at once, in blocks long
// enough for several runs of frames: the output follows the law within the
// float output's rounding (the ramps' own sums and the power through exp
// and log stay far below it), non-finite samples read as 0, and the block
// ends on the exact end values.
TEST(GateCompressorTest, RampsOfEachParameterFollowTheLaw)
{
    struct CCase
    {
        const char* name;
        bool gate;
        CParams from;
        CParams to;
    };
    const CCase kCases[] = {
        {"gate threshold", true, {-40.0, 4.0, 1.0, 20.0}, {-20.0, 4.0, 1.0, 20.0}},
        {"gate ratio", true, {-30.0, 2.0, 1.0, 20.0}, {-30.0, 12.0, 1.0, 20.0}},
        {"gate attack", true, {-30.0, 4.0, 0.5, 20.0}, {-30.0, 4.0, 8.0, 20.0}},
        {"gate release", true, {-30.0, 4.0, 1.0, 5.0}, {-30.0, 4.0, 1.0, 60.0}},
        {"gate release from 0", true, {-30.0, 3.0, 0.0, 0.0}, {-30.0, 3.0, 0.0, 10.0}},
        {"gate everything", true, {-50.0, 1.0, 0.0, 2.0}, {-10.0, 30.0, 20.0, 100.0}},
        {"compressor threshold", false, {-30.0, 0.3, 1.0, 20.0}, {-6.0, 0.3, 1.0, 20.0}},
        {"compressor ratio", false, {-20.0, 1.0, 1.0, 20.0}, {-20.0, 0.0, 1.0, 20.0}},
        {"compressor attack", false, {-20.0, 0.5, 0.0, 20.0}, {-20.0, 0.5, 5.0, 20.0}},
        {"compressor release", false, {-20.0, 0.5, 1.0, 40.0}, {-20.0, 0.5, 1.0, 2.0}},
        {"compressor everything", false, {-60.0, 0.9, 3.0, 1.0}, {0.0, 0.1, 0.0, 30.0}},
    };
    // At 300 frames the ramps last about 6.8 ms, and the special samples placed at frames 77 and
    // 151 fall inside the block.
    const int N = 300;
    for (const CCase& c : kCases)
    {
        for (int channels : {1, 2, 3})
        {
            SCOPED_TRACE(std::string(c.name) + ", channels " + std::to_string(channels));
            const std::unique_ptr<IFilter> filter = MakeFilter(c.gate, channels);
            CBlockDriver driver(*filter, channels, N);
            // Rendered in the two-double lanes, then (where the processor
            // has them) in the wide lanes, which give the same bits.
            const bool wideLanes = Tavrel::Audio::DSP::Lanes::WideLanes();
            std::vector<std::vector<float>> twoLanes;
            for (int wide = 0; wide < (wideLanes ? 2 : 1); ++wide)
            {
                Tavrel::Audio::DSP::Lanes::AllowWideLanes(wide == 1);
                // Starts each pass from the same state, with envelopes at 0, so the two outputs
                // can be compared bit for bit.
                filter->Init(kSampleRate, Settings(true));
                const double from[] = {c.from.threshold, c.from.ratio, c.from.attack, c.from.release};
                const double to[] = {c.to.threshold, c.to.ratio, c.to.attack, c.to.release};
                // The first block ramps to the start values of the case, whatever the driver held
                // before; after Commit the second block ramps from there.
                for (int i = 0; i < 4; ++i)
                    driver.SetValue(i, from[i]);
                // Silence sets the start values; the envelopes stay at 0.
                for (int ch = 0; ch < channels; ++ch)
                    std::fill(driver.inputs.buffers[ch].begin(), driver.inputs.buffers[ch].end(), 0.0f);
                filter->Process(driver.Block());
                driver.Commit();

                // Restarted in each pass so that both render the same input.
                unsigned seed = 7;
                for (int ch = 0; ch < channels; ++ch)
                    for (int s = 0; s < N; ++s)
                    {
                        seed = seed * 1664525u + 1013904223u;
                        const float noise =
                            static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 23);
                        // Loud, quiet and silent stretches: both sides of
                        // every threshold, and levels the lanes do not take.
                        const int stretch = (s / 50 + ch) % 3;
                        driver.inputs.buffers[ch][s] =
                            stretch == 0 ? 0.8f * noise : stretch == 1 ? 0.004f * noise : 0.0f;
                    }
                driver.inputs.buffers[0][77] = std::nanf("");
                driver.inputs.buffers[channels - 1][151] = -INFINITY;
                for (int i = 0; i < 4; ++i)
                    driver.SetValue(i, to[i]);
                filter->Process(driver.Block());
                driver.Commit();
                // The first pass keeps its output as the reference for the second.
                if (wide == 0)
                    twoLanes = driver.outputs.buffers;
                else
                    for (int ch = 0; ch < channels; ++ch)
                        ASSERT_EQ(0, std::memcmp(twoLanes[ch].data(), driver.outputs.buffers[ch].data(),
                                                 N * sizeof(float)))
                            << "channel " << ch;
            }
            // The setting is shared by the whole process, so it is put back before the checks
            // below, which can leave the test early.
            Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);

            // Zeros match the state of the filter, whose first block saw only silence.
            std::vector<double> envelopes(channels, 0.0);
            const auto expected = RampedLaw(c.gate, c.from, c.to, driver.inputs.buffers, N, envelopes);
            for (int ch = 0; ch < channels; ++ch)
                for (int s = 0; s < N; ++s)
                    ASSERT_NEAR(driver.outputs.buffers[ch][s], expected[ch][s], 1e-6 * std::fabs(expected[ch][s]) + 1e-12)
                        << "channel " << ch << " frame " << s;
            // The pointer form of the cast gives null when the filter is not of this type, in
            // which case the two checks of the end state are skipped.
            const auto& dynamics = dynamic_cast<const Tavrel::Audio::DSP::Filters::TSimpleDynamicsFilter<true>*>(
                filter.get());
            if (dynamics != nullptr)
            {
                // Exact again: after the block the state has to hold the converted end value, not
                // the sum of the steps.
                EXPECT_EQ(dynamics->GetParameterSet(0).thresholdGain, DecibelsToGain(c.to.threshold));
                EXPECT_EQ(dynamics->GetGainComputer().exponent, c.to.ratio - 1.0);
            }
        }
    }
}
