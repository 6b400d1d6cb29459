/*
 * Drives the gain filter through whole audio blocks and compares its output with a per-sample
 * calculation redone in the tests, mostly bit for bit. Gains reach the filter in two ways: set
 * directly between blocks, which makes the factor jump, or handed over with a block as variations,
 * which makes it ramp from a start to an end value. One helper keeps such variations and the audio
 * buffers from block to block and has to commit a change before the next one begins. Another
 * supplies hand-made variation points, so that steps and end values can be chosen independently.
 * Further tests cover channel counts, published curves, cloning and memory allocation.
 */
#include "audio/filters/GainFilter.h"
#include "audio/filters/tests/support/FilterMeasures.h"
#include "audio/filters/tests/support/FilterTestDriving.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "math/FunctionsLibrary.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CDynamicParamsValues;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IConstFilterProperties;
using Tavrel::Audio::DSP::IConstFilterPropertiesVariations;
using Tavrel::Audio::DSP::IConstVariationPoints;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::Filters::CGain;
using Tavrel::Containers::IConstValueVector;

namespace {

using FilterTesting::Bits;
using FilterTesting::Text;

// Passed to Init and used nowhere else: no expected value here depends on the sample rate.
const double kSampleRate = 44100.0;

// 10^(x / 20), written out here rather than taken from the library.
double DecibelsToGain(double dB) { return std::pow(10.0, dB / 20.0); }

// `channels` plain streams of `samples` floats.
struct CStreams
{
    // The streams hold raw pointers into `buffers`, so the vectors may be refilled but must not
    // grow after construction, or the list would point at released memory. With zero samples the
    // streams are simply empty.
    CStreams(int channels, int samples) : buffers(channels, std::vector<float>(samples, 0.0f)), list(channels)
    {
        for (int c = 0; c < channels; ++c)
            list.GetStream(c).SetBuffer(buffers[c].data(), samples, 1);
    }

    // One vector per channel. Tests read and write samples here, while the filter reaches the same
    // memory through `list`.
    std::vector<std::vector<float>> buffers;
    CAudioStreams list;
};

// A count of -1 leaves the number of channels to the filter's own settings: the clone test
// initialises a two-channel gain this way and reads back two inputs.
CAudioInitSettings Settings(bool applyDefaults, int inputs = -1, int outputs = -1)
{
    CAudioInitSettings settings;
    settings.applyDefaults = applyDefaults;
    settings.inputsCount = inputs;
    settings.outputsCount = outputs;
    return settings;
}

// Changes the channel count alone, so the tests built on this run with the default range of -60 to
// 60 dB.
CGain::CSettings GainSettings(int channels)
{
    CGain::CSettings settings;
    settings.channelsCount = channels;
    return settings;
}

// Drives blocks the way the plug-in core does: values written into the end
// set with their flags, variations computed, the block processed, the
// changes committed.
class CBlockDriver
{
public:
    // Keeps a reference to the filter, which must therefore outlive the driver. The variations are
    // set up from this filter's parameters; another filter passed to Process later has to have the
    // same ones.
    CBlockDriver(IFilter& filter, int channels, int samples)
        : m_filter(filter), inputs(channels, samples), outputs(channels, samples), m_samples(samples)
    {
        m_variations.Init(filter, 1);
    }

    // Has no effect on the filter until the next processed block. Calling it again for the same
    // index before that block replaces the pending value, and the start set is left alone, so the
    // ramp still begins at the last committed value.
    void SetValue(int index, double value)
    {
        m_variations.GetEndProperties().GetParams().SetValue(index, value);
        // The value alone is not the whole change: its dirty flag is set along with it, as the
        // variations carry both.
        m_variations.GetEndProperties().GetDirtyFlags(0).GetItem(index).SetDirty();
        m_changed = true;
    }

    // The returned block points at this driver's streams and variations, so it can be used only
    // while the driver lives. Without a pending change `propertiesVariations` stays null, which
    // the filter takes as a block without a ramp.
    CProcessingBlock Block()
    {
        CProcessingBlock block;
        block.inputs = &inputs.list;
        block.outputs = &outputs.list;
        block.samplesCount = m_samples;
        if (m_changed)
        {
            // Runs again on every call while a change is pending. Start and end sets stay as they
            // are until Commit, so two filters processed one after the other get the same ramp.
            m_variations.ComputeVariations(m_samples);
            block.propertiesVariations = &m_variations;
        }
        return block;
    }

    // Processes one block through `filter` (the driver's own by default).
    void Process(IFilter* filter = nullptr)
    {
        const CProcessingBlock block = Block();
        (filter != nullptr ? *filter : m_filter).Process(block);
    }

    // Call this once all filters that share the block have processed it. Until then the change
    // stays pending, and the next Block would hand out the same ramp again.
    void Commit()
    {
        if (m_changed)
            m_variations.CommitChanges();
        m_changed = false;
    }

    void ProcessAndCommit()
    {
        Process();
        Commit();
    }

private:
    // The filter used when Process is called without an argument.
    IFilter& m_filter;
    CFilterPropertiesVariations m_variations;

public:
    // Public so that tests can fill the inputs before a block and read the outputs after it. Both
    // keep their contents between blocks, so an input written once is reused by later calls.
    CStreams inputs;
    CStreams outputs;

private:
    int m_samples;
    // True from SetValue to Commit; decides whether Block attaches the variations.
    bool m_changed = false;
};

// Sets one parameter value directly, as a host's parameter change outside a
// block would.
void SetGain(IFilter& filter, double dB)
{
    // A full property set is built for the call and dropped afterwards. The new factor applies at
    // once, with no ramp, and a CBlockDriver on the same filter does not learn of it: its own
    // start and end sets keep their values.
    CFilterProperties properties;
    properties.Init(filter);
    properties.GetParams().SetValue(0, dB);
    filter.SetProperties(properties);
}

// Start and end values of the one parameter with any number of variation
// points, for blocks the framework itself never makes.
class CManyPointsVariations : public IConstFilterPropertiesVariations
{
public:
    // `points` holds decibels per sample, lowest order first: {0.1, 0.01} is a step of 0.1 dB that
    // itself grows by 0.01 dB each sample. Nothing ties the points to `start` and `end`, so a test
    // can ask for a ramp that does not arrive at its end value.
    CManyPointsVariations(const IFilter& filter, double start, double end, const std::vector<double>& points)
    {
        // Init comes before SetValue in both sets, since it gives them the filter's parameter
        // layout that index 0 refers to.
        m_start.Init(filter);
        m_start.GetParams().SetValue(0, start);
        m_end.Init(filter);
        m_end.GetParams().SetValue(0, end);
        for (double value : points)
            m_points.values.push_back(CDynamicParamsValues(1, &value));
    }

    const IConstFilterProperties& GetStartProperties() const override { return m_start; }
    const IConstFilterProperties& GetEndProperties() const override { return m_end; }
    const IConstVariationPoints& GetVariationPoints(int kind) const override
    {
        // The points are reported for kind 0; any other kind gets an empty list instead of an
        // error.
        return kind == 0 ? static_cast<const IConstVariationPoints&>(m_points) : m_none;
    }

private:
    struct CPoints : IConstVariationPoints
    {
        int GetCount() const override { return static_cast<int>(values.size()); }
        // The index is not checked, so callers have to stay below GetCount.
        const IConstValueVector<double>& GetItem(int index) const override { return values[index]; }
        // The position in this vector is the order of the variation minus one, and each entry has
        // length 1 because the filter has a single parameter.
        std::vector<CDynamicParamsValues> values;
    };

    CFilterProperties m_start;
    CFilterProperties m_end;
    CPoints m_points;
    // Stays empty for the object's whole life; it exists so that GetVariationPoints has something
    // to return a reference to.
    CPoints m_none;
};

} // namespace

// Pins down what a host sees before any audio runs: settings, parameter description, channel
// layout, curve axes and product data, for a default filter and for a stage with its own range.
TEST(GainFilterTest, DescribesItsParameterCurvesAndProduct)
{
    CGain::CSettings settings;
    EXPECT_EQ(settings.channelsCount, 1);
    EXPECT_EQ(settings.minGain, -60.0);
    EXPECT_EQ(settings.maxGain, 60.0);
    EXPECT_STREQ(settings.valueFormat.GetString(), "%+.2f");

    const CGain defaults(settings);
    const auto& gain = defaults.GetInputParamInfos();
    // An assertion that ends the test, since the checks below would otherwise ask for an item that
    // does not exist.
    ASSERT_EQ(gain.GetCount(), 1);
    EXPECT_STREQ(gain.GetItem(0).GetName(), "Gain");
    EXPECT_STREQ(gain.GetItem(0).GetUnit(), "dB");
    EXPECT_STREQ(gain.GetItem(0).GetComment(), "");
    EXPECT_EQ(gain.GetItem(0).GetType(), Tavrel::DataModel::Objects::kParamTypeReal);
    EXPECT_EQ(gain.GetItem(0).GetMin(), -60.0);
    EXPECT_EQ(gain.GetItem(0).GetMax(), 60.0);
    EXPECT_EQ(gain.GetItem(0).GetDefault(), 0.0);
    // The plus flag in the format forces a sign, so even zero is shown as +0.00.
    EXPECT_EQ(Text(gain.GetItem(0), 0.0), "+0.00");
    EXPECT_EQ(Text(gain.GetItem(0), -6.0), "-6.00");
    // The mapping is linear over the range: (30 - (-60)) / 120 = 0.75.
    EXPECT_DOUBLE_EQ(gain.GetItem(0).GetPositionMapper().ValueToPosition(30.0), 0.75);

    // The effect chain's gain stages.
    settings.channelsCount = 2;
    // The same settings object is changed and reused for a second filter, while `defaults` remains
    // alive for the product comparison further down.
    settings.minGain = -40.0;
    settings.maxGain = 40.0;
    settings.valueFormat = "%+.1f";
    const CGain stage(settings);
    EXPECT_EQ(stage.GetInputParamInfos().GetItem(0).GetMin(), -40.0);
    EXPECT_EQ(stage.GetInputParamInfos().GetItem(0).GetMax(), 40.0);
    EXPECT_EQ(Text(stage.GetInputParamInfos().GetItem(0), 12.34), "+12.3");
    EXPECT_EQ(stage.GetProcessInfo().GetInputs().GetCount(), 2);
    EXPECT_EQ(stage.GetProcessInfo().GetOutputs().GetCount(), 2);
    EXPECT_EQ(stage.GetProcessInfo().GetIOConfigurations().GetCount(), 0);
    EXPECT_EQ(stage.GetProcessInfo().GetDefaultConfigurationIndex(), -1);
    EXPECT_EQ(stage.GetOutputParamInfos().GetCount(), 0);
    EXPECT_EQ(stage.GetTailSize(), 0);
    EXPECT_EQ(stage.GetLatency(), 0);

    const auto& curves = stage.GetOutputCurveInfos();
    ASSERT_EQ(curves.GetCount(), 2);
    EXPECT_STREQ(curves.GetItem(0).GetName(), "Frequency Response (Gain)");
    EXPECT_STREQ(curves.GetItem(1).GetName(), "Frequency Response (Phase)");
    // Both curves share one frequency axis, so a single loop checks them.
    for (int i = 0; i < 2; ++i)
    {
        const auto& x = curves.GetItem(i).GetXInfo();
        EXPECT_STREQ(x.GetName(), "Frequency");
        EXPECT_STREQ(x.GetUnit(), "Hz");
        EXPECT_EQ(x.GetMin(), 20.0);
        EXPECT_EQ(x.GetMax(), 22000.0);
        EXPECT_EQ(x.GetDefault(), 20.0);
    }
    const auto& magnitude = curves.GetItem(0).GetYInfo();
    EXPECT_STREQ(magnitude.GetName(), "Gain");
    EXPECT_STREQ(magnitude.GetUnit(), "dB");
    // The vertical axis is held as linear factors: 0.01 and 100 correspond to -40 and 40 dB, the
    // stage's own range, and 1.0 is 0 dB. They match 10^(x / 20), hence the comparison that allows
    // for rounding.
    EXPECT_DOUBLE_EQ(magnitude.GetMin(), 0.01);
    EXPECT_DOUBLE_EQ(magnitude.GetMax(), 100.0);
    EXPECT_DOUBLE_EQ(magnitude.GetDefault(), 1.0);
    const auto& phase = curves.GetItem(1).GetYInfo();
    EXPECT_STREQ(phase.GetName(), "Phase");
    EXPECT_STREQ(phase.GetUnit(), "");
    EXPECT_EQ(phase.GetMin(), 0.0);
    EXPECT_EQ(phase.GetMax(), 1.0);

    const auto& product = stage.GetProductInfo();
    // Compares addresses: two filters with different settings must return the very same product
    // object.
    EXPECT_EQ(&product, &defaults.GetProductInfo());
    EXPECT_STREQ(product.GetVendor(), "Orvane Audio");
    EXPECT_STREQ(product.GetVersion(), "2.0");
    EXPECT_STREQ(product.GetComment(), "");
    EXPECT_EQ(product.GetCategory(), 13);
}

// From -6 to 0 dB in 100 samples is 0.06 dB per sample, a step factor of about 1.00693. Sample 0
// gets the start factor itself and sample 99 stands at -0.06 dB, so the target is first heard in
// the following block.
TEST(GainFilterTest, RampFollowsEqualDecibelStepsAndEndsOnTheTarget)
{
    const int N = 100;
    const double a = -6.0;
    const double b = 0.0;
    CGain filter(GainSettings(1));
    filter.Init(kSampleRate, Settings(true));
    CBlockDriver driver(filter, 1, N);
    SetGain(filter, a);
    // The start set of the driver's first block holds -6 dB too.
    driver.SetValue(0, a);
    // This block runs on silent input. Its commit makes -6 dB the start of the measured ramp,
    // which SetGain could not do, as it reaches the filter but not the driver's sets.
    driver.ProcessAndCommit();
    for (int s = 0; s < N; ++s)
        driver.inputs.buffers[0][s] = 0.25f + 0.5f * static_cast<float>(std::sin(0.1 * s));
    driver.SetValue(0, b);
    driver.ProcessAndCommit();

    // Single precision: the start factor, multiplied by the step factor once
    // per sample.
    float factor = static_cast<float>(DecibelsToGain(a));
    // The division is done in double and only the finished factor is rounded to float. Rounding
    // earlier would give other bits and fail the exact comparison below.
    const float step = static_cast<float>(DecibelsToGain((b - a) / N));
    for (int s = 0; s < N; ++s)
    {
        const float x = driver.inputs.buffers[0][s];
        const float y = driver.outputs.buffers[0][s];
        EXPECT_EQ(Bits(y), Bits(x * factor)) << "sample " << s;
        // The same within float accuracy of the closed form.
        EXPECT_NEAR(y, x * DecibelsToGain(a) * std::pow(DecibelsToGain((b - a) / N), s), 1e-6) << "sample " << s;
        // Multiplied after the sample has been used; moving this up would shift the expected ramp
        // by one sample.
        factor *= step;
    }
    // Exactly 1, although a hundred float multiplications leave a small rounding error: after the
    // ramp the factor is set from the end value and not carried over from the product.
    EXPECT_EQ(filter.GetGainFactor(), 1.0f);

    // The next block starts exactly at the target: no parameter change, no
    // ramp, output equal to input.
    driver.ProcessAndCommit();
    for (int s = 0; s < N; ++s)
        EXPECT_EQ(Bits(driver.outputs.buffers[0][s]), Bits(driver.inputs.buffers[0][s])) << "sample " << s;
}

TEST(GainFilterTest, BlockWithoutChangesKeepsTheFactorConstant)
{
    CGain filter(GainSettings(2));
    filter.Init(kSampleRate, Settings(true));
    SetGain(filter, -20.0);
    CBlockDriver driver(filter, 2, 64);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 64; ++s)
            driver.inputs.buffers[c][s] = (c == 0 ? 1.0f : -0.5f) * static_cast<float>(s + 1);
    // Taken apart from Process so that the missing variations can be asserted first. Otherwise a
    // ramp with equal ends could pass for a constant factor.
    CProcessingBlock block = driver.Block();
    ASSERT_EQ(block.propertiesVariations, nullptr);
    filter.Process(block);
    const float factor = static_cast<float>(DecibelsToGain(-20.0));
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 64; ++s)
            EXPECT_EQ(driver.outputs.buffers[c][s], driver.inputs.buffers[c][s] * factor);
}

// Blocks without a ramp give what multiplying frame by frame gives, for
// contiguous, strided and single-cell streams, and for an output that is
// another channel's input (read before it is written, frame by frame).
TEST(GainFilterTest, BlocksWithoutARampMatchTheFrameByFrameProduct)
{
    // Not a multiple of 2, 4, 8 or 16, so a filter that works on groups of samples also has
    // leftovers to handle.
    const int n = 37;
    const float factor = static_cast<float>(DecibelsToGain(-7.5));
    // The mask selects the exponent bits of a float. They are all zero for zeros and for
    // subnormals, so 1e-39 and -0 both become +0, while normal values, infinities and NaN pass
    // unchanged.
    auto flushed = [](float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        return (bits & 0x7F800000u) == 0 ? 0.0f : v;
    };
    // Samples 3, 14, 25 and 36 are subnormal and the rest follow a sine. The channels differ in
    // sign, size and phase, so mixed-up channels would show.
    auto input = [](int c, int s) {
        return s % 11 == 3 ? 1e-39f : (c == 0 ? 0.75f : -1.25f) * static_cast<float>(std::sin(0.3 * s + c));
    };
    enum ELayout
    {
        kContiguous,
        kInterleaved,
        kCell,
        kCrossed
    };
    for (int layout = kContiguous; layout <= kCrossed; ++layout)
    {
        SCOPED_TRACE(layout);
        CGain filter(GainSettings(2));
        filter.Init(kSampleRate, Settings(true));
        SetGain(filter, -7.5);
        // Room for two inputs and two outputs of n samples each; the layouts below divide it up in
        // their own ways.
        std::vector<float> memory(static_cast<size_t>(4 * n), 0.0f);
        CAudioStreams inputs(2);
        CAudioStreams outputs(2);
        // A separate copy of the inputs for the expected values, needed because the crossed layout
        // overwrites part of its input memory.
        std::vector<float> in[2] = {std::vector<float>(n), std::vector<float>(n)};
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < n; ++s)
                in[c][s] = input(c, s);
        if (layout == kContiguous || layout == kCell)
        {
            for (int c = 0; c < 2; ++c)
            {
                std::copy(in[c].begin(), in[c].end(), memory.begin() + c * n);
                inputs.GetStream(c).SetBuffer(memory.data() + c * n, n, 1);
                // The single-cell output has length 1 and stride 0, so each frame is written to
                // the same float.
                outputs.GetStream(c).SetBuffer(memory.data() + (2 + c) * n, layout == kCell ? 1 : n,
                                               layout == kCell ? 0 : 1);
            }
        }
        else if (layout == kInterleaved)
        {
            for (int c = 0; c < 2; ++c)
            {
                for (int s = 0; s < n; ++s)
                    memory[static_cast<size_t>(2 * s + c)] = in[c][s];
                inputs.GetStream(c).SetBuffer(memory.data() + c, 2 * n, 2);
                outputs.GetStream(c).SetBuffer(memory.data() + 2 * n + c, 2 * n, 2);
            }
        }
        else
        {
            // Output 0 writes over input 1; output 1 has memory of its own.
            std::copy(in[0].begin(), in[0].end(), memory.begin());
            std::copy(in[1].begin(), in[1].end(), memory.begin() + n);
            inputs.GetStream(0).SetBuffer(memory.data(), n, 1);
            inputs.GetStream(1).SetBuffer(memory.data() + n, n, 1);
            // If channel 0 were finished before channel 1 was read, output 1 would hold input 0
            // times the factor squared instead of input 1 times the factor.
            outputs.GetStream(0).SetBuffer(memory.data() + n, n, 1);
            outputs.GetStream(1).SetBuffer(memory.data() + 2 * n, n, 1);
        }
        CProcessingBlock block;
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.samplesCount = n;
        filter.Process(block);
        for (int c = 0; c < 2; ++c)
        {
            const float* out = outputs.GetStream(c).GetData();
            const int stride = outputs.GetStream(c).GetStride();
            if (layout == kCell)
            {
                // Each frame overwrites the one before, which leaves the product of the last
                // frame.
                EXPECT_EQ(flushed(in[c][n - 1] * factor), out[0]);
                continue;
            }
            for (int s = 0; s < n; ++s)
            {
                const float expected = flushed(in[c][s] * factor);
                // Compares bytes because == treats -0 and +0 as equal, and a flushed result has to
                // be +0.
                ASSERT_EQ(0, std::memcmp(&expected, &out[s * stride], sizeof(float))) << c << " " << s;
            }
        }
    }
}

// The filter is built for four channels and initialised with fewer inputs or outputs. Surplus
// inputs are dropped, and outputs without an input are filled with zeros.
TEST(GainFilterTest, ChannelCountsBelowTheLayoutDropOrZeroTheExtraChannels)
{
    struct Case
    {
        int inputs;
        int outputs;
    };
    const Case cases[] = {{4, 2}, {2, 4}, {1, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.inputs << " inputs into " << c.outputs << " outputs");
        CGain filter(GainSettings(4));
        filter.Init(kSampleRate, Settings(true, c.inputs, c.outputs));
        ASSERT_EQ(filter.GetInputsCount(), c.inputs);
        ASSERT_EQ(filter.GetOutputsCount(), c.outputs);
        SetGain(filter, 6.0);
        // The lists keep four streams in each case, so the filter has to go by the counts given to
        // Init and not by the length of the lists.
        CStreams in(4, 8);
        CStreams out(4, 8);
        for (int ch = 0; ch < 4; ++ch)
            for (int s = 0; s < 8; ++s)
            {
                // Channel numbers as samples show which input reached an output, and 99 marks
                // memory that nobody wrote.
                in.buffers[ch][s] = static_cast<float>(ch + 1);
                out.buffers[ch][s] = 99.0f;
            }
        CProcessingBlock block;
        block.inputs = &in.list;
        block.outputs = &out.list;
        block.samplesCount = 8;
        filter.Process(block);

        const float factor = static_cast<float>(DecibelsToGain(6.0));
        for (int ch = 0; ch < 4; ++ch)
            for (int s = 0; s < 8; ++s)
            {
                float expected = 99.0f; // not an output: untouched
                // With 2 inputs into 4 outputs, channels 0 and 1 hold 1 and 2 times about 1.995
                // and channels 2 and 3 hold zero. With 4 into 2, channels 2 and 3 keep their 99.
                if (ch < c.outputs)
                    expected = ch < c.inputs ? static_cast<float>(ch + 1) * factor : 0.0f;
                EXPECT_EQ(out.buffers[ch][s], expected) << "channel " << ch << " sample " << s;
            }
    }
}

// A block without samples has no ramp to run, yet its parameter change must not be lost: the
// factor afterwards is that of the end value, about 0.251 for -12 dB.
TEST(GainFilterTest, ZeroSampleBlockAppliesStartThenEndValues)
{
    CGain filter(GainSettings(1));
    filter.Init(kSampleRate, Settings(true));
    CBlockDriver driver(filter, 1, 0);
    driver.SetValue(0, -12.0);
    driver.ProcessAndCommit();
    EXPECT_EQ(filter.GetGainFactor(), static_cast<float>(DecibelsToGain(-12.0)));
}

TEST(GainFilterTest, SubnormalAndNegativeZeroProductsComeOutAsPositiveZero)
{
    CGain filter(GainSettings(1));
    filter.Init(kSampleRate, Settings(true));
    SetGain(filter, -40.0);
    CStreams in(1, 5);
    CStreams out(1, 5);
    // 1e-37 x 0.01 falls below the smallest normal float; -0 stays -0 when
    // multiplied; -1e-37 gives a negative subnormal.
    in.buffers[0] = {1e-37f, -0.0f, -1e-37f, 1e-30f, -2.0f};
    CProcessingBlock block;
    block.inputs = &in.list;
    block.outputs = &out.list;
    block.samplesCount = 5;
    filter.Process(block);
    const float factor = static_cast<float>(DecibelsToGain(-40.0));
    // Compared as bits, since a plain comparison would accept -0 for the required +0.
    EXPECT_EQ(Bits(out.buffers[0][0]), 0u);
    EXPECT_EQ(Bits(out.buffers[0][1]), 0u);
    EXPECT_EQ(Bits(out.buffers[0][2]), 0u);
    // About 1e-32 is small but still a normal float, so it must not be flushed.
    EXPECT_EQ(out.buffers[0][3], 1e-30f * factor);
    EXPECT_EQ(out.buffers[0][4], -2.0f * factor);
}

// Follows the factor through construction, Init and Reset. Values sent before Init are dropped,
// not stored for later, and Init replaces the factor only when it is told to apply defaults.
TEST(GainFilterTest, ValuesBeforeInitAreIgnoredAndTheDefaultAppliesAtInit)
{
    CGain filter(GainSettings(1));
    // Defined from construction on: the factor of 0 dB, neutral ramps.
    EXPECT_EQ(filter.GetGainFactor(), 1.0f);
    // Set 1 is the factor's step per sample and set 2 the step of that step. At 1.0 neither moves
    // anything.
    EXPECT_EQ(filter.GetParameterSets()[1], 1.0f);
    EXPECT_EQ(filter.GetParameterSets()[2], 1.0f);

    SetGain(filter, -20.0);
    EXPECT_EQ(filter.GetGainFactor(), 1.0f);

    // Init without defaults keeps the factor; a block processed before any
    // parameter update passes the signal through unchanged.
    filter.Init(kSampleRate, Settings(false));
    EXPECT_EQ(filter.GetGainFactor(), 1.0f);
    CStreams in(1, 4);
    CStreams out(1, 4);
    in.buffers[0] = {0.1f, -0.2f, 0.3f, -0.4f};
    CProcessingBlock block;
    block.inputs = &in.list;
    block.outputs = &out.list;
    block.samplesCount = 4;
    filter.Process(block);
    // Equality can be exact here because multiplying a normal float by 1.0 returns it unchanged.
    EXPECT_EQ(out.buffers[0], in.buffers[0]);

    SetGain(filter, -20.0);
    EXPECT_EQ(filter.GetGainFactor(), static_cast<float>(DecibelsToGain(-20.0)));
    // Init with defaults applies 0 dB.
    filter.Init(kSampleRate, Settings(true));
    EXPECT_EQ(filter.GetGainFactor(), 1.0f);
    // Reset keeps the factor.
    SetGain(filter, 3.0);
    // Set to 3 dB first, so that a Reset falling back to the 0 dB default would be noticed.
    filter.Reset();
    EXPECT_EQ(filter.GetGainFactor(), static_cast<float>(DecibelsToGain(3.0)));
}

TEST(GainFilterTest, ValueVectorsOfAnotherLengthAndSetsOutsideTheThreeAreIgnored)
{
    CGain filter(GainSettings(1));
    filter.Init(kSampleRate, Settings(true));
    // Starts with -6 dB, so a filter that took just the first value of an overlong vector would
    // leave a factor of 1.0 and fail.
    const double two[] = {-6.0, -12.0};
    filter.ReadParams(CDynamicParamsValues(2, two), 0);
    filter.ReadParams(CDynamicParamsValues(0), 0);
    EXPECT_EQ(filter.GetGainFactor(), 1.0f);
    const double one[] = {-6.0};
    // The length is right this time and the set is wrong: 3 and -1 lie just outside the valid
    // indices 0 to 2.
    filter.ReadParams(CDynamicParamsValues(1, one), 3);
    filter.ReadParams(CDynamicParamsValues(1, one), -1);
    filter.AdvanceRamp(2);
    filter.AdvanceRamp(-1);
    for (int k = 0; k < CGain::CParameterSets::kCount; ++k)
        EXPECT_EQ(filter.GetParameterSets()[k], 1.0f) << "set " << k;
}

TEST(GainFilterTest, VariationPointsBeyondTheSecondOrderAreIgnored)
{
    const int N = 32;
    CGain two(GainSettings(1));
    CGain three(GainSettings(1));
    two.Init(kSampleRate, Settings(true));
    three.Init(kSampleRate, Settings(true));
    const double d1 = 0.1;
    const double d2 = 0.01;
    // Sample 1 stands at -9.89 dB (step 0.11), sample 2 at -9.77 dB (step 0.12) and sample 31 at
    // -1.94 dB. The ramp thus runs past its -5 dB end value, which shows that the filter follows
    // the points it is given.
    const CManyPointsVariations twoPoints(two, -10.0, -5.0, {d1, d2});
    // A third order that, if used, would blow the ramp up.
    const CManyPointsVariations threePoints(three, -10.0, -5.0, {d1, d2, 100.0, 100.0});

    CStreams in(1, N);
    // With an input of 1.0 the output is the factor itself.
    for (int s = 0; s < N; ++s)
        in.buffers[0][s] = 1.0f;
    CStreams outTwo(1, N);
    CStreams outThree(1, N);
    CProcessingBlock block;
    block.inputs = &in.list;
    block.samplesCount = N;
    block.outputs = &outTwo.list;
    block.propertiesVariations = &twoPoints;
    two.Process(block);
    // The block is reused with the other filter's output and variations; input and length stay the
    // same, so the two results can be compared.
    block.outputs = &outThree.list;
    block.propertiesVariations = &threePoints;
    three.Process(block);

    // Second order: the step factor grows by FromdB (d2) each sample.
    float factor = static_cast<float>(DecibelsToGain(-10.0));
    float step = static_cast<float>(DecibelsToGain(d1));
    const float stepOfStep = static_cast<float>(DecibelsToGain(d2));
    for (int s = 0; s < N; ++s)
    {
        EXPECT_EQ(Bits(outTwo.buffers[0][s]), Bits(factor)) << "sample " << s;
        EXPECT_EQ(Bits(outThree.buffers[0][s]), Bits(factor)) << "sample " << s;
        // The step moves before it is applied, so sample 1 already includes one second-order
        // increment. Swapping these two lines would describe a different curve.
        step *= stepOfStep;
        factor *= step;
    }
    // The end value wins over wherever the ramp had got to: -5 dB, not the -1.5 dB or so that one
    // more step would give.
    EXPECT_EQ(two.GetGainFactor(), static_cast<float>(DecibelsToGain(-5.0)));
    EXPECT_EQ(three.GetGainFactor(), static_cast<float>(DecibelsToGain(-5.0)));
    // The second-order step is still in its set after the block, so this shows that it came from
    // the second point and not from a later one.
    EXPECT_EQ(three.GetParameterSets()[2], static_cast<float>(DecibelsToGain(d2)));
}

// Ramps over successive blocks, each starting where the last ended, give
// the plain per-sample definition bit for bit: the start factor, the output
// sample x x factor flushed, then the step factor moved by its own step
// (second order) and the factor by the step: for block sizes from 1 to
// 600, first- and second-order ramps, blocks without a change among them,
// and contiguous, interleaved and in-place streams.
TEST(GainFilterTest, RampsOverSuccessiveBlocksFollowThePlainPerSampleDefinition)
{
    using Tavrel::Math::FunctionsLibrary;
    const int kLargest = 600;
    // The fixed sizes lie on and next to multiples of 4, 8, 16 and 64. The -1 asks for a length
    // that changes from block to block.
    const int kSizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 64, 65, 600, -1};
    // One target per block. Those at positions 3, 7 and 11 are not used, as these blocks carry no
    // change. Position 9 repeats 6 dB, which gives a block with variations whose step is 0 dB.
    const double kTargets[] = {-12.0, 3.5, -40.0, -40.0, 0.0, 24.0, -0.25, -60.0, 6.0, 6.0, -3.0, 12.0};
    // The routed layouts are the plain ones as a chain hands them to its
    // members, through routing tables the block carries.
    enum ELayout
    {
        kContiguous,
        kInterleaved,
        kInPlace,
        kRoutedContiguous,
        kRoutedInterleaved,
        kRoutedInPlace
    };
    auto flushed = [](float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        return (bits & 0x7F800000u) == 0 ? 0.0f : v;
    };
    // One or two channels, ramps of first or second order.
    for (int routedLayout = kContiguous; routedLayout <= kRoutedInPlace; ++routedLayout)
        for (int kind = 0; kind < 4; ++kind)
            for (int size : kSizes)
            {
                // `kind` encodes both choices: 0 and 1 use one channel, 2 and 3 use two, and odd
                // values are second order.
                const int channels = 1 + kind / 2;
                const int orders = 1 + kind % 2;
                const bool routed = routedLayout >= kRoutedContiguous;
                // Maps a routed layout to its plain counterpart, 4 to 1 for instance, so that the
                // buffers are set up by the same code.
                const int layout = routed ? routedLayout - kRoutedContiguous : routedLayout;
                SCOPED_TRACE("layout " + std::to_string(routedLayout) + ", channels " + std::to_string(channels) +
                             ", order " + std::to_string(orders) + ", blocks of " + std::to_string(size));
                CGain filter(GainSettings(channels));
                FilterTesting::CRoutedBlock routing;
                CAudioInitSettings settings = Settings(true);
                // Must cover the longest block processed below.
                settings.maxBlockSize = kLargest;
                filter.Init(kSampleRate, settings);
                std::vector<float> memory(static_cast<size_t>(4 * kLargest));
                double current = 0.0;
                // The plain definition's factor, carried across blocks.
                float factor = static_cast<float>(FunctionsLibrary::FromdB(current));
                // Position in the whole signal. It keeps the sine and the spacing of the tiny
                // samples continuous when a new block begins.
                long long t = 0;
                for (int b = 0; b < 12; ++b)
                {
                    // For the varying size, blocks have 1, 152, 303, 454, 5, 156 and so on
                    // samples, at most 600, so short and long blocks follow each other.
                    const int n = size > 0 ? size : 1 + (b * 151) % kLargest;
                    const double target = kTargets[b];
                    CAudioStreams inputs(channels);
                    CAudioStreams outputs(channels);
                    // The expected values are computed from this copy, because in-place processing
                    // overwrites the samples in `memory`.
                    std::vector<float> in[2] = {std::vector<float>(n), std::vector<float>(n)};
                    for (int c = 0; c < channels; ++c)
                        for (int s = 0; s < n; ++s)
                            in[c][s] = (s + t) % 13 == 5 ? 1e-39f
                                                         : (c == 0 ? 0.9f : -0.6f) *
                                                               static_cast<float>(std::sin(0.05 * (s + t) + c));
                    for (int c = 0; c < channels; ++c)
                    {
                        const int stride = layout == kInterleaved ? 2 : 1;
                        // Interleaved channels start one float apart and the others n floats
                        // apart. Outputs that are not in place begin behind both input channels,
                        // so they do not overlap.
                        float* base = layout == kInterleaved ? memory.data() + c : memory.data() + c * n;
                        for (int s = 0; s < n; ++s)
                            base[s * stride] = in[c][s];
                        inputs.GetStream(c).SetBuffer(base, n * stride, stride);
                        float* out = layout == kInPlace ? base
                                     : layout == kInterleaved ? memory.data() + 2 * kLargest + c
                                                              : memory.data() + (2 + c) * n;
                        outputs.GetStream(c).SetBuffer(out, n * stride, stride);
                    }
                    CProcessingBlock block;
                    block.inputs = &inputs;
                    // In place means the same list object on both sides, not just streams that
                    // share memory.
                    block.outputs = layout == kInPlace ? &inputs : &outputs;
                    block.samplesCount = n;
                    // Every fourth block changes nothing.
                    const bool changes = b % 4 != 3;
                    const double d1 = (target - current) / n;
                    // For block 0 with n = 4, d1 is -3 dB and d2 is -0.375 dB. One step past
                    // sample 3 the ramp would be at -15.75 dB instead of the -12 dB target, so a
                    // filter that kept the ramp's result as its end value would fail.
                    const double d2 = orders == 2 ? 0.5 * d1 / n : 0.0;
                    const CManyPointsVariations variations(filter, current, target,
                                                           orders == 2 ? std::vector<double>{d1, d2}
                                                                       : std::vector<double>{d1});
                    // Routed blocks take every other change as the variations
                    // object a chain hands its members.
                    CFilterPropertiesVariations plainVariations;
                    // Among the blocks with a change, the even ones use the copied object and the
                    // odd ones the hand-made class, so a filter that treats the two types
                    // differently has to give the same samples for both.
                    if (changes && routed && b % 2 == 0)
                    {
                        plainVariations.Assign(variations);
                        block.propertiesVariations = &plainVariations;
                    }
                    else if (changes)
                        block.propertiesVariations = &variations;
                    filter.Process(routed ? routing.Route(block) : block);

                    // Steps are converted with FromdBByExp and levels with FromdB. The filter is
                    // held to the same split, and comparing bits leaves no room for two
                    // conversions that round differently.
                    float step = static_cast<float>(FunctionsLibrary::FromdBByExp(d1));
                    const float change = static_cast<float>(FunctionsLibrary::FromdBByExp(d2));
                    if (changes)
                        factor = static_cast<float>(FunctionsLibrary::FromdB(current));
                    // In place, `outputs` has its streams set as well but is not part of the
                    // block, so the results are read through the inputs.
                    CAudioStreams& written = layout == kInPlace ? inputs : outputs;
                    for (int s = 0; s < n; ++s)
                    {
                        for (int c = 0; c < channels; ++c)
                        {
                            // Both channels of a frame use one factor; it moves on after the inner
                            // loop.
                            const float expected = flushed(in[c][s] * factor);
                            const float* out = written.GetStream(c).GetData();
                            const float actual = out[s * written.GetStream(c).GetStride()];
                            ASSERT_EQ(Bits(expected), Bits(actual)) << "block " << b << " sample " << s << " channel " << c;
                        }
                        if (changes)
                        {
                            if (orders == 2)
                                step *= change;
                            factor *= step;
                        }
                    }
                    if (changes)
                    {
                        // The end value exactly.
                        current = target;
                        factor = static_cast<float>(FunctionsLibrary::FromdB(current));
                    }
                    // Checked for blocks without a change too, where the factor has to stay as it
                    // was.
                    EXPECT_EQ(Bits(filter.GetGainFactor()), Bits(factor)) << "block " << b;
                    t += n;
                }
            }
}

// The factor of a value is FromdB's, rounded to a float, bit for bit: over
// a sweep of values from far below to far above the float's normal range,
// and at values whose factor lies next to a point halfway between two
// floats, across the binades.
TEST(GainFilterTest, TheFactorIsTheDecibelDefinitionRoundedToAFloat)
{
    using Tavrel::Math::FunctionsLibrary;
    CGain filter(GainSettings(1));
    filter.Init(kSampleRate, Settings(true));
    std::vector<double> values;
    // At -800 dB the factor is 1e-40, a subnormal float, and at 800 dB it is 1e40, more than a
    // float can hold. The values lie far outside the parameter's -60 to 60 dB, so the check also
    // requires that the filter does not clamp them.
    for (double dB = -800.0; dB <= 800.0; dB += 0.0213)
        values.push_back(dB);
    for (int i = 0; i < 4000; ++i)
    {
        // The mantissa runs upward from 1 and the exponent from -100 to 99, so the points are
        // spread over 200 powers of two.
        const float f = std::ldexp(1.0f + static_cast<float>(i % 4096) / 4096.0f, i % 200 - 100);
        // The midpoint of two neighbouring floats is exact in double, as it needs just one more
        // mantissa bit. There the smallest error in the factor can tip the rounding to the other
        // float.
        const double halfway =
            0.5 * (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2.0f * f)));
        values.push_back(20.0 * std::log10(halfway));
        // The nearest double below the midpoint, to test the other side of the rounding limit.
        values.push_back(20.0 * std::log10(std::nextafter(halfway, 0.0)));
    }
    for (double dB : values)
    {
        SetGain(filter, dB);
        ASSERT_EQ(Bits(static_cast<float>(FunctionsLibrary::FromdB(dB))), Bits(filter.GetGainFactor())) << dB;
    }

    // A ramp of plain variations over direct channels (routed, as a chain
    // hands them to its members): its step factor is
    // FromdBByExp's, rounded to a float, and the end value's factor FromdB's,
    // for steps and end values next to halfway points and far from them.
    const int n = 4;
    std::vector<float> in(n, 0.5f);
    std::vector<float> out(n);
    CAudioStreams inputs(1);
    CAudioStreams outputs(1);
    inputs.GetStream(0).SetBuffer(in.data(), n, 1);
    outputs.GetStream(0).SetBuffer(out.data(), n, 1);
    CProcessingBlock block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.samplesCount = n;
    FilterTesting::CRoutedBlock routing;
    double current = 0.0;
    // Puts the filter at the value that the first ramp names as its start.
    SetGain(filter, current);
    std::vector<double> steps;
    for (int i = 0; i < 3000; ++i)
    {
        // Within 2^6 of 1, and the sweep's values within 40 dB.
        const float f = std::ldexp(1.0f + static_cast<float>(i % 4096) / 4096.0f, i % 13 - 6);
        const double halfway =
            0.5 * (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2.0f * f)));
        steps.push_back(20.0 * std::log10(halfway));
        // Taking the remainder keeps the sign and brings the sweep's values within 40 dB either
        // way.
        steps.push_back(std::fmod(values[static_cast<size_t>(i) * 7 % values.size()], 40.0));
    }
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const double step = steps[i];
        // Walks backwards in fives, so it begins with the halfway values and reaches the sweep
        // later. There are 6000 steps, so 5 * i stays below 30000 and the unsigned subtraction
        // cannot wrap in a list of over 80000 values.
        const double target = values[(values.size() - 1 - 5 * i) % values.size()];
        // The step is unrelated to the distance between `current` and `target`, so a filter that
        // worked it out from the two ends would fail.
        const CManyPointsVariations ramp(filter, current, target, {step});
        CFilterPropertiesVariations plain;
        plain.Assign(ramp);
        block.propertiesVariations = &plain;
        filter.Process(routing.Route(block));
        // A first-order ramp leaves its step as it is, so the step can still be read here after
        // the block.
        ASSERT_EQ(Bits(static_cast<float>(FunctionsLibrary::FromdBByExp(step))), Bits(filter.GetParameterSets()[1]))
            << step;
        ASSERT_EQ(Bits(static_cast<float>(FunctionsLibrary::FromdB(target))), Bits(filter.GetGainFactor())) << target;
        // The next ramp has to start where this one ended.
        current = target;
    }
}

// The curve is published on request: a new gain changes the filter's factor at once, but the curve
// and its flag change when UpdateOutputData finds a value other than the one already published.
TEST(GainFilterTest, MagnitudeCurveFollowsThePublishedGainWithItsDirtyFlag)
{
    CGain filter(GainSettings(1));
    filter.Init(kSampleRate, Settings(true));
    auto& flags = filter.GetOutputCurvesDirty();
    ASSERT_EQ(flags.GetCount(), 2);
    EXPECT_FALSE(flags.GetItem(0).IsDirty());
    EXPECT_FALSE(flags.GetItem(1).IsDirty());
    const auto& curves = filter.GetOutputCurves();
    ASSERT_EQ(curves.GetCount(), 2);

    // 0 dB is what the curve already holds.
    filter.UpdateOutputData();
    EXPECT_FALSE(flags.GetItem(0).IsDirty());
    EXPECT_EQ(curves.GetValue(0).Evaluate(1000.0), 1.0);

    SetGain(filter, -6.0);
    EXPECT_EQ(curves.GetValue(0).Evaluate(1000.0), 1.0); // only on request
    filter.UpdateOutputData();
    EXPECT_TRUE(flags.GetItem(0).IsDirty());
    EXPECT_FALSE(flags.GetItem(1).IsDirty());
    // The curve holds the float factor widened to double. The unrounded double would differ in the
    // lower digits and fail the exact comparisons.
    const double published = static_cast<double>(static_cast<float>(DecibelsToGain(-6.0)));
    // A gain acts alike at all frequencies, so both ends of the axis give the same value.
    EXPECT_EQ(curves.GetValue(0).Evaluate(20.0), published);
    EXPECT_EQ(curves.GetValue(0).Evaluate(22000.0), published);
    EXPECT_EQ(curves.GetValue(1).Evaluate(1000.0), 0.0);

    // The flag is cleared by the reader, not by the filter. With the gain unchanged, the next
    // update must leave it clear.
    flags.GetItem(0).ClearDirty();
    filter.UpdateOutputData();
    EXPECT_FALSE(flags.GetItem(0).IsDirty());
    EXPECT_FALSE(flags.GetItem(1).IsDirty());
}

// A clone has to take over the running state, not just the settings: source and clone get the same
// ramp and must give the same bytes and end on the same factor.
TEST(GainFilterTest, CloneContinuesExactlyWhereItsSourceStands)
{
    const int N = 50;
    CGain source(GainSettings(2));
    source.Init(kSampleRate, Settings(true));
    SetGain(source, -3.0);
    // Publishes -3 dB first, so the clone has a curve other than the default to take over.
    source.UpdateOutputData();

    // Clone hands over ownership, so the pointer goes straight into a unique_ptr; `copy` is a
    // second view of the same object and must not be deleted.
    std::unique_ptr<IFilter> clone(source.Clone());
    CGain* copy = dynamic_cast<CGain*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(clone->GetProcessInfo().GetInputs().GetCount(), 2);
    EXPECT_EQ(clone->GetProcessInfo().GetOutputs().GetCount(), 2);
    EXPECT_EQ(copy->GetInputsCount(), 2);
    EXPECT_EQ(clone->GetInputParamInfos().GetCount(), 1);
    EXPECT_EQ(clone->GetOutputCurveInfos().GetCount(), 2);
    // Its curves are its own, holding the source's published gain.
    EXPECT_NE(&clone->GetOutputCurves().GetValue(0), &source.GetOutputCurves().GetValue(0));
    EXPECT_EQ(clone->GetOutputCurves().GetValue(0).Evaluate(100.0),
              source.GetOutputCurves().GetValue(0).Evaluate(100.0));
    // The source's change was published just before, and the clone still starts with a clear flag.
    EXPECT_FALSE(clone->GetOutputCurvesDirty().GetItem(0).IsDirty());

    CBlockDriver driver(source, 2, N);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < N; ++s)
            driver.inputs.buffers[c][s] = static_cast<float>(std::cos(0.3 * s + c));
    driver.SetValue(0, 4.0);
    driver.Process(&source);
    // A copy of the samples, because the next Process writes to the same output buffers.
    const std::vector<std::vector<float>> fromSource = driver.outputs.buffers;
    driver.Process(clone.get());
    // Held back until both filters are done: committing between the two calls would leave the
    // clone with a block that has no change.
    driver.Commit();
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(0, std::memcmp(fromSource[c].data(), driver.outputs.buffers[c].data(), N * sizeof(float)))
            << "channel " << c;
    EXPECT_EQ(copy->GetGainFactor(), source.GetGainFactor());
}

TEST(GainFilterTest, ProcessingAllocatesNothingAfterInit)
{
    const int N = 512;
    CGain filter(GainSettings(2));
    filter.Init(kSampleRate, Settings(true));
    CBlockDriver driver(filter, 2, N);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < N; ++s)
            driver.inputs.buffers[c][s] = 0.5f;
    // One ramping block first, so that every lazily made buffer exists.
    driver.SetValue(0, -1.0);
    driver.ProcessAndCommit();

    long long allocations = 0;
    for (int block = 0; block < 4000; ++block)
    {
        // Alternating targets make each block a real ramp, so the branch without variations cannot
        // stand in for it.
        driver.SetValue(0, (block % 2 == 0) ? -24.0 : 6.0);
        const CProcessingBlock ramp = driver.Block();
        // Starts after the block has been built and is read before the commit, so allocations made
        // by the driver do not count against the filter.
        Tavrel::Testing::CScopedAllocationCounter counter;
        filter.Process(ramp);
        // Part of the measured section because a new gain each time gives it a curve to publish.
        filter.UpdateOutputData();
        allocations += counter.GetCount();
        driver.Commit();
    }
    EXPECT_EQ(allocations, 0);
}
