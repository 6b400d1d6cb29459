/*
 * Drives the frame loop, CFilterProcessingState::ProcessBlock, with small hand-made filters and
 * frame processors and checks which hooks it calls, in what order and with what result. A block
 * carries input and output streams, a sample count and optional variations. With variations, the
 * start properties are applied, the points are read into the higher parameter sets, the ramp
 * advances after each frame and the end properties close the block. Further tests cover stream
 * layouts, sample conversion, missing data and allocations, then a filter built on the core base.
 * The last two compare the ways CRunCursors can map the same streams.
 */
#include "audio/dsp/AudioStreams.h"
#include "audio/filters/tests/support/FilterMeasures.h"
#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/RoutingTable.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "audio/filters/FrameLoop.h"
#include "datamodel/objects/DescriptionCollections.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CDynamicParamsValues;
using Tavrel::Audio::DSP::CFilterProcessingState;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IConstFilterProperties;
using Tavrel::Audio::DSP::IConstFilterPropertiesVariations;
using Tavrel::Audio::DSP::IConstVariationPoints;
using Tavrel::Audio::DSP::TFilterParameterSets;
using Tavrel::Containers::IConstValueVector;

namespace {

using FilterTesting::Bits;

// Start and end values of one parameter with any number of variation points
// (one value each), seen through the framework's variations interface.
class CTestVariations : public IConstFilterPropertiesVariations
{
public:
    // Point k of the list is what the loop is expected to read into parameter set k + 1: the first
    // is the step per frame, the second the change of that step. With no points given there is
    // nothing to ramp by.
    CTestVariations(double start, double end, const std::vector<double>& points = {})
    {
        m_start.GetParams().SetCount(1);
        m_start.GetParams().SetValue(0, start);
        m_end.GetParams().SetCount(1);
        m_end.GetParams().SetValue(0, end);
        for (double value : points)
            m_points.values.push_back(CDynamicParamsValues(1, &value));
    }

    // Start and end are handed out as references to members, so their addresses stay the same for
    // the life of the object. The tests rely on this to tell which of the two was applied.
    const IConstFilterProperties& GetStartProperties() const override { return m_start; }
    const IConstFilterProperties& GetEndProperties() const override { return m_end; }
    // Only kind 0 has points. Any other kind gets an empty list, so a loop that asked for the
    // wrong kind would see no ramp at all.
    const IConstVariationPoints& GetVariationPoints(int kind) const override
    {
        return kind == 0 ? static_cast<const IConstVariationPoints&>(m_points) : m_none;
    }

private:
    struct CPoints : IConstVariationPoints
    {
        int GetCount() const override { return static_cast<int>(values.size()); }
        const IConstValueVector<double>& GetItem(int index) const override { return values[index]; }
        std::vector<CDynamicParamsValues> values;
    };

    CFilterProperties m_start;
    CFilterProperties m_end;
    CPoints m_points;
    CPoints m_none;
};

// A filter with one parameter whose hooks log what the loop asks of them.
// The parameter set lies between two guards, so a write past the three sets
// shows.
class CTestFilter
{
public:
    struct CSet
    {
        double value;
    };

    void SetProperties(const IConstFilterProperties& properties)
    {
        // Only the address is kept, so the variations object must outlive any look at this log.
        propertiesApplied.push_back(&properties);
        // What UpdateParams does: set 0 and the coefficients from the values.
        ReadParams(properties.GetParamValues(), 0);
        coefficient = sets[0].value;
    }

    // The check both reports a bad index and prevents the write, so a faulty loop fails the test
    // without damaging memory. SetProperties also comes through here, so readParamsCalls counts
    // the start and end values as well as the points.
    void ReadParams(const IConstValueVector<double>& values, int set)
    {
        ++readParamsCalls;
        EXPECT_GE(set, 0);
        EXPECT_LT(set, TFilterParameterSets<CSet>::kCount);
        if (set >= 0 && set < TFilterParameterSets<CSet>::kCount)
            sets[set].value = values.GetValue(0);
        else
            wroteOutside = true;
    }

    // Adds the next higher set to this one, so it needs a set above it: with three sets only 0 and
    // 1 are valid. Called for 1 and then 0, it produces a quadratic ramp.
    void AdvanceRamp(int set)
    {
        ++advanceCalls;
        EXPECT_GE(set, 0);
        EXPECT_LT(set + 1, TFilterParameterSets<CSet>::kCount);
        if (set >= 0 && set + 1 < TFilterParameterSets<CSet>::kCount)
            sets[set].value += sets[set + 1].value;
        else
            wroteOutside = true;
    }

    void UpdateCoefficients()
    {
        // Until this runs, a ramp that has moved set 0 has no effect on the output, which lets the
        // tests tell advancing apart from rebuilding.
        coefficient = sets[0].value;
        // The processor raises framesProcessed inside ProcessFrame, so minus one gives the index
        // of the frame just finished: 0 stands for an update after the first frame.
        updatedAfterFrames.push_back(framesProcessed - 1);
    }

    // Members declared in this order lie at rising addresses, so a write just before or after the
    // sets would land in a guard and change its known value.
    double guardBefore = 12345.0;
    TFilterParameterSets<CSet> sets;
    double guardAfter = 54321.0;

    double coefficient = 0.0;
    int framesProcessed = 0;
    int readParamsCalls = 0;
    int advanceCalls = 0;
    bool wroteOutside = false;
    std::vector<const IConstFilterProperties*> propertiesApplied;
    std::vector<int> updatedAfterFrames;
};

// Records every frame as it enters, then writes the filter's coefficient
// plus the channel's input into each entry.
class CRecordingProcessor
{
public:
    // The width has to match the loop's frame, which is the larger of the input and output counts.
    // A smaller width would leave entries unrecorded and a larger one would read past the frame.
    CRecordingProcessor(CTestFilter& filter, int width) : m_filter(filter), m_width(width) {}

    // The copy is taken before anything is changed, so frames holds what the loop delivered and
    // not the result. The coefficient is logged at the same moment, which shows the value in force
    // for exactly this frame.
    void ProcessFrame(double* frame)
    {
        std::vector<double> entry(frame, frame + m_width);
        frames.push_back(entry);
        coefficients.push_back(m_filter.coefficient);
        ++m_filter.framesProcessed;
        // The coefficient is added instead of multiplied, so zero input still makes it visible in
        // the output: the ramp tests feed zeros and read the ramp straight from the output stream.
        for (int c = 0; c < m_width; ++c)
            frame[c] += m_filter.coefficient;
    }

    std::vector<std::vector<double>> frames;
    std::vector<double> coefficients;

private:
    CTestFilter& m_filter;
    int m_width;
};

// `channels` plain streams of `samples` floats each, filled with `fill`.
struct CPlainStreams
{
    // The streams point into the buffers, so a buffer may be rewritten in place but must not be
    // resized afterwards. The last argument of SetBuffer is the stride, 1 for contiguous samples.
    CPlainStreams(int channels, int samples, float fill) : buffers(channels, std::vector<float>(samples, fill)), list(channels)
    {
        for (int c = 0; c < channels; ++c)
            list.GetStream(c).SetBuffer(buffers[c].data(), samples, 1);
    }

    std::vector<std::vector<float>> buffers;
    CAudioStreams list;
};

// Null is a meaningful argument here: null variations give a block without a ramp, and a null list
// is how the tests build a block that has to be skipped.
CProcessingBlock MakeBlock(CAudioStreams* inputs, CAudioStreams* outputs, int samples,
                           const IConstFilterPropertiesVariations* variations)
{
    CProcessingBlock block;
    block.inputs = inputs;
    block.outputs = outputs;
    block.samplesCount = samples;
    block.propertiesVariations = variations;
    return block;
}

} // namespace

TEST(FrameLoopTest, FirstOrderRampEndsOnTheExactBlockEndValue)
{
    struct Case
    {
        int samples;
        double start;
        double end;
    };
    // 1/48 and 1/7 are not exact in binary: the accumulated ramp misses the
    // end value, the block-end properties do not.
    const Case cases[] = {{64, 0.0, 1.0}, {48, 0.0, 1.0}, {7, 0.3, -0.7}, {1, 5.0, 6.0}, {100, 2.0, 2.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.samples << " samples from " << c.start << " to " << c.end);
        // Frame 0 runs at the start value, so the ramp takes this many equal steps to arrive just
        // behind the last frame: 7 samples from 0.3 to -0.7 give a step of -1/7.
        const double step = (c.end - c.start) / c.samples;
        CTestVariations variations(c.start, c.end, {step});
        CTestFilter filter;
        CRecordingProcessor processor(filter, 1);
        CFilterProcessingState<double> state(1, 1, 0);
        CPlainStreams in(1, c.samples, 0.0f);
        // Filled with 9, a value the ramps do not produce, so an output sample that was left
        // unwritten is noticed.
        CPlainStreams out(1, c.samples, 9.0f);

        state.ProcessBlock(filter, processor, MakeBlock(&in.list, &out.list, c.samples, &variations));

        ASSERT_EQ(filter.propertiesApplied.size(), 2u);
        // Addresses are compared, not values. In the case from 2 to 2 both sets of properties hold
        // the same number, and only the address shows that the start came first and the end last.
        EXPECT_EQ(filter.propertiesApplied[0], &variations.GetStartProperties());
        EXPECT_EQ(filter.propertiesApplied[1], &variations.GetEndProperties());
        // An exact comparison is possible because the end properties are read into set 0 after the
        // last frame and replace the accumulated sum together with its rounding error.
        EXPECT_EQ(filter.sets[0].value, c.end);
        EXPECT_EQ(filter.coefficient, c.end);
        // With no second-order point the step itself must not move during the block.
        EXPECT_EQ(filter.sets[1].value, step);
        ASSERT_EQ(processor.coefficients.size(), static_cast<size_t>(c.samples));
        for (int s = 0; s < c.samples; ++s)
        {
            // Frame s runs with the start value advanced s times.
            EXPECT_NEAR(processor.coefficients[s], c.start + s * step, 1e-12) << "frame " << s;
            // The input is zero, so the output sample is just the coefficient narrowed to float.
            EXPECT_FLOAT_EQ(out.buffers[0][s], static_cast<float>(processor.coefficients[s])) << "frame " << s;
        }
        // Mask 0: coefficients follow the ramp after every frame.
        EXPECT_EQ(filter.updatedAfterFrames.size(), static_cast<size_t>(c.samples));
    }
}

TEST(FrameLoopTest, SecondOrderRampAdvancesTheHigherOrderFirst)
{
    const double a = 0.01;
    const double b = 0.001;
    CTestVariations variations(0.0, 1.0, {a, b});
    CTestFilter filter;
    CRecordingProcessor processor(filter, 1);
    CFilterProcessingState<double> state(1, 1, 0);
    CPlainStreams in(1, 16, 0.0f);
    CPlainStreams out(1, 16, 0.0f);

    state.ProcessBlock(filter, processor, MakeBlock(&in.list, &out.list, 16, &variations));

    ASSERT_EQ(processor.coefficients.size(), 16u);
    // The step grows before it is added. Frame 1 sees a + b = 0.011 and frame 2 sees 2a + 3b =
    // 0.023. If set 0 were advanced before set 1, frame 1 would see only 0.01, and the sum would
    // use s * (s - 1) / 2.
    for (int s = 0; s < 16; ++s)
        EXPECT_NEAR(processor.coefficients[s], s * a + b * s * (s + 1) / 2.0, 1e-12) << "frame " << s;
    // Set 1 has gained b after each of the 16 frames, which makes 0.01 + 0.016 = 0.026. Set 2 has
    // nothing above it and keeps its value.
    EXPECT_NEAR(filter.sets[1].value, a + 16 * b, 1e-12);
    EXPECT_EQ(filter.sets[2].value, b);
    // The ramp alone would have reached 16a + 136b = 0.296. The exact 1.0 shows that the end
    // properties decide the final value, even when the points do not lead there.
    EXPECT_EQ(filter.sets[0].value, 1.0);
    // Two advances for each of the 16 frames, one for each order.
    EXPECT_EQ(filter.advanceCalls, 32);
}

TEST(FrameLoopTest, PointsBeyondTheSecondOrderAreIgnored)
{
    // Five points are offered but there is room for two above set 0. Reading a third one would
    // need set 3, which lies outside the array.
    CTestVariations variations(0.0, 1.0, {0.5, 0.25, 0.125, 0.0625, 1.0});
    CTestFilter filter;
    CRecordingProcessor processor(filter, 1);
    CFilterProcessingState<double> state(1, 1, 0);
    CPlainStreams in(1, 4, 0.0f);
    CPlainStreams out(1, 4, 0.0f);

    state.ProcessBlock(filter, processor, MakeBlock(&in.list, &out.list, 4, &variations));

    // Three separate signs of an overrun are checked: an index that the hooks refused, and a
    // direct write that would have hit either guard.
    EXPECT_FALSE(filter.wroteOutside);
    EXPECT_EQ(filter.guardBefore, 12345.0);
    EXPECT_EQ(filter.guardAfter, 54321.0);
    // Set 0 twice (start and end), sets 1 and 2 once each.
    EXPECT_EQ(filter.readParamsCalls, 4);
    // Set 2 must hold the second point, 0.25, which shows that the surplus points did not
    // overwrite it. Four frames with two orders then give eight advances.
    EXPECT_EQ(filter.sets[2].value, 0.25);
    EXPECT_EQ(filter.advanceCalls, 8);
}

TEST(FrameLoopTest, UpdateMaskSelectsTheFramesAfterWhichCoefficientsAreRebuilt)
{
    struct Case
    {
        unsigned shift;
        std::vector<int> frames;
    };
    // The rule behind the lists is that coefficients are rebuilt after frame f when the low shift
    // bits of f are zero. Shift 3 gives every eighth frame, 0, 8 and 16 out of 20, while shift 5
    // would need frame 32 for a second update, so only frame 0 remains.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {1, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {3, {0, 8, 16}},
        {5, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "shift " << c.shift);
        // The step is 1/20, so the ramp covers the whole way from 0 to 1 in the 20 frames of the
        // block.
        CTestVariations variations(0.0, 1.0, {0.05});
        CTestFilter filter;
        CRecordingProcessor processor(filter, 1);
        CFilterProcessingState<double> state(1, 1, static_cast<std::uint8_t>(c.shift));
        CPlainStreams in(1, 20, 0.0f);
        CPlainStreams out(1, 20, 0.0f);

        state.ProcessBlock(filter, processor, MakeBlock(&in.list, &out.list, 20, &variations));

        EXPECT_EQ(filter.updatedAfterFrames, c.frames);
        // The ramp itself advances after every frame whatever the mask.
        EXPECT_EQ(filter.advanceCalls, 20);
    }
}

TEST(FrameLoopTest, BlockWithoutVariationsKeepsParametersAndCoefficients)
{
    CTestFilter filter;
    filter.sets[0].value = 0.75;
    // Set 1 is deliberately not zero: a stray advance would move set 0 from 0.75 to 1.25 and be
    // seen both in the set and in the output.
    filter.sets[1].value = 0.5;
    filter.coefficient = 0.75;
    CRecordingProcessor processor(filter, 1);
    CFilterProcessingState<double> state(1, 1, 0);
    CPlainStreams in(1, 8, 1.0f);
    CPlainStreams out(1, 8, 0.0f);

    state.ProcessBlock(filter, processor, MakeBlock(&in.list, &out.list, 8, nullptr));

    EXPECT_TRUE(filter.propertiesApplied.empty());
    EXPECT_EQ(filter.readParamsCalls, 0);
    EXPECT_EQ(filter.advanceCalls, 0);
    EXPECT_TRUE(filter.updatedAfterFrames.empty());
    EXPECT_EQ(filter.sets[0].value, 0.75);
    EXPECT_EQ(filter.sets[1].value, 0.5);
    // Input 1.0 plus the held coefficient 0.75 is exact in float, so all samples can be compared
    // for equality.
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(out.buffers[0][s], 1.75f);
}

TEST(FrameLoopTest, ZeroSampleBlockAppliesStartAndEndAndMapsTheStreams)
{
    // The only point is 0, so the 3.0 expected in set 0 can come from nowhere but the end
    // properties. Parameter changes must therefore survive a block that has no samples.
    CTestVariations variations(0.0, 3.0, {0.0});
    CTestFilter filter;
    CRecordingProcessor processor(filter, 1);
    CFilterProcessingState<double> state(1, 1, 0);
    CPlainStreams in(1, 4, 1.0f);
    CPlainStreams out(1, 4, 0.0f);
    // Raised by hand so that the test can see whether mapping the outputs lowers it again,
    // although no sample is written.
    out.list.GetStream(0).SetSilent(true);

    state.ProcessBlock(filter, processor, MakeBlock(&in.list, &out.list, 0, &variations));

    ASSERT_EQ(filter.propertiesApplied.size(), 2u);
    EXPECT_EQ(filter.sets[0].value, 3.0);
    EXPECT_TRUE(processor.frames.empty());
    // Mapping took write access, which clears the silent flag.
    EXPECT_FALSE(out.list.GetStream(0).IsSilent());
    // The state still exposes the mapped pointers after the call, and these must be the streams'
    // own memory, not some internal buffer.
    EXPECT_EQ(state.GetOutputData()[0], out.buffers[0].data());
    EXPECT_EQ(state.GetInputData()[0], in.buffers[0].data());
    EXPECT_EQ(state.GetOutputStrides()[0], 1);
    for (float sample : out.buffers[0])
        EXPECT_EQ(sample, 0.0f);
}

TEST(FrameLoopTest, BlocksWithMissingOrTooFewStreamsAreSkippedWhole)
{
    struct Case
    {
        const char* name;
        bool inputs;
        bool outputs;
        int inputsCount;
        int outputsCount;
    };
    // The state below expects two inputs and two outputs, so each case fails exactly one
    // requirement: a list that is null, or a list that is one stream short.
    const Case cases[] = {
        {"no input list", false, true, 2, 2},
        {"no output list", true, false, 2, 2},
        {"one input stream short", true, true, 1, 2},
        {"one output stream short", true, true, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestVariations variations(0.0, 1.0, {0.25});
        CTestFilter filter;
        CRecordingProcessor processor(filter, 2);
        CFilterProcessingState<double> state(2, 2, 0);
        CPlainStreams in(c.inputsCount, 4, 1.0f);
        // The fill of 42 shows that the streams which do exist are left alone too, not just the
        // missing one.
        CPlainStreams out(c.outputsCount, 4, 42.0f);

        state.ProcessBlock(filter, processor,
                           MakeBlock(c.inputs ? &in.list : nullptr, c.outputs ? &out.list : nullptr, 4, &variations));

        // The check of the streams has to come before any hook. If the start properties were
        // applied first, a skipped block would still change the filter.
        EXPECT_TRUE(filter.propertiesApplied.empty());
        EXPECT_EQ(filter.readParamsCalls, 0);
        EXPECT_EQ(filter.advanceCalls, 0);
        EXPECT_TRUE(filter.updatedAfterFrames.empty());
        EXPECT_TRUE(processor.frames.empty());
        for (const auto& buffer : out.buffers)
            for (float sample : buffer)
                EXPECT_EQ(sample, 42.0f);
        // Nothing may stay mapped after a refusal, so the output pointer remains null.
        EXPECT_EQ(state.GetOutputData()[0], nullptr);
    }
}

TEST(FrameLoopTest, InputsAndOutputsOfDifferentCounts)
{
    struct Case
    {
        int inputs;
        int outputs;
        int outputStreams;
    };
    // The output list may hold more streams than the state writes.
    const Case cases[] = {{2, 4, 4}, {4, 2, 4}, {1, 1, 1}, {3, 3, 3}, {1, 3, 3}};
    const int samples = 5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.inputs << " in, " << c.outputs << " out");
        // One frame serves as both input and output, so it needs room for the larger count: 2 in
        // and 4 out use a frame of 4 whose last two entries have no input.
        const int width = c.inputs > c.outputs ? c.inputs : c.outputs;
        CTestFilter filter;
        filter.coefficient = 0.5;
        CRecordingProcessor processor(filter, width);
        CFilterProcessingState<double> state(c.inputs, c.outputs, 0);
        CPlainStreams in(c.inputs, samples, 0.0f);
        // Tens carry the channel and ones the frame, and with five frames they do not overlap:
        // input 1 at frame 3 is 23. A swapped channel or a shifted frame therefore gives a
        // different number.
        for (int i = 0; i < c.inputs; ++i)
            for (int s = 0; s < samples; ++s)
                in.buffers[i][s] = static_cast<float>(10 * (i + 1) + s);
        CPlainStreams out(c.outputStreams, samples, -1.0f);

        state.ProcessBlock(filter, processor, MakeBlock(&in.list, &out.list, samples, nullptr));

        ASSERT_EQ(processor.frames.size(), static_cast<size_t>(samples));
        for (int s = 0; s < samples; ++s)
        {
            for (int ch = 0; ch < width; ++ch)
            {
                // Inputs reach the hook, extra frame entries are 0 before every
                // frame (the previous frame's result does not linger).
                const double expected = ch < c.inputs ? 10.0 * (ch + 1) + s : 0.0;
                // For 2 in and 4 out, entries 2 and 3 leave each frame as 0.5, the added
                // coefficient. Without the clearing they would enter the next frame as 0.5 and
                // grow from there.
                EXPECT_EQ(processor.frames[s][ch], expected) << "frame " << s << " channel " << ch;
            }
            for (int o = 0; o < c.outputStreams; ++o)
            {
                // The recorded entry is the value before the hook added 0.5. Streams beyond the
                // state's output count must still hold their fill of -1.
                const float expected = o < c.outputs ? static_cast<float>(processor.frames[s][o] + 0.5) : -1.0f;
                EXPECT_EQ(out.buffers[o][s], expected) << "frame " << s << " output " << o;
            }
        }
    }
}

TEST(FrameLoopTest, StridedStreamsAreReadAndWrittenFromIndexZero)
{
    const int frames = 6;
    // Interleaved stereo in (stride 2), three-channel interleaved out of which
    // two channels are written (stride 3).
    std::vector<float> interleavedIn(2 * frames);
    for (int i = 0; i < 2 * frames; ++i)
        interleavedIn[i] = static_cast<float>(i);
    std::vector<float> interleavedOut(3 * frames, -7.0f);
    CAudioStreams in(2);
    CAudioStreams out(2);
    for (int c = 0; c < 2; ++c)
    {
        // All channels share one buffer, and the offset selects the channel: with stride 2,
        // channel 1 at frame s reads index 2s + 1.
        in.GetStream(c).SetBuffer(interleavedIn.data(), 2 * frames, 2);
        in.GetStream(c).SetOffset(c);
        out.GetStream(c).SetBuffer(interleavedOut.data(), 3 * frames, 3);
        out.GetStream(c).SetOffset(c);
    }
    CTestFilter filter;
    filter.coefficient = 100.0;
    CRecordingProcessor processor(filter, 2);
    CFilterProcessingState<double> state(2, 2, 0);

    state.ProcessBlock(filter, processor, MakeBlock(&in, &out, frames, nullptr));

    EXPECT_EQ(state.GetInputStrides()[0], 2);
    EXPECT_EQ(state.GetOutputStrides()[1], 3);
    // Positions count from the stream's own first sample and not from the start of the buffer: six
    // frames at stride 2 end at 12 for channel 1 as well, although its offset is 1.
    EXPECT_EQ(state.GetInputPositions()[1], 2 * frames);
    EXPECT_EQ(state.GetOutputPositions()[0], 3 * frames);
    for (int s = 0; s < frames; ++s)
    {
        EXPECT_EQ(processor.frames[s][0], 2.0 * s);
        EXPECT_EQ(processor.frames[s][1], 2.0 * s + 1);
        EXPECT_EQ(interleavedOut[3 * s], static_cast<float>(2 * s + 100));
        EXPECT_EQ(interleavedOut[3 * s + 1], static_cast<float>(2 * s + 1 + 100));
        EXPECT_EQ(interleavedOut[3 * s + 2], -7.0f) << "the third channel is not ours";
    }

    // In place: the same interleaved streams as inputs and outputs.
    CTestFilter inPlaceFilter;
    inPlaceFilter.coefficient = 1.0;
    CRecordingProcessor inPlace(inPlaceFilter, 2);
    // The same state is run again, so its positions have to start over with each block. Going on
    // from 12 would read past the end of the buffer. Each frame is also read completely before its
    // results replace it, which gives i + 1 everywhere.
    state.ProcessBlock(inPlaceFilter, inPlace, MakeBlock(&in, &in, frames, nullptr));
    for (int i = 0; i < 2 * frames; ++i)
        EXPECT_EQ(interleavedIn[i], static_cast<float>(i + 1));
}

TEST(FrameLoopTest, DoubleFramesFlushZeroAndSubnormalFloatsToPositiveZero)
{
    struct Case
    {
        double value;
        float expected;
    };
    const Case cases[] = {
        {1e-40, 0.0f},
        {-1e-40, 0.0f},
        {-0.0, 0.0f},
        {0.0, 0.0f},
        {1e-39, 0.0f},                                     // a normal double, a subnormal float
        {1e-320, 0.0f},                                    // a subnormal double
        {static_cast<double>(FLT_MIN) * 0.5, 0.0f},
        {1e-30, static_cast<float>(1e-30)},                // the nearest float
        {static_cast<double>(FLT_MIN), FLT_MIN},
        {-static_cast<double>(FLT_MIN), -FLT_MIN},
        {0.1, 0.1f},
        {-3.5, -3.5f},
    };
    struct CWriter
    {
        // Ignores the input and emits one fixed value, so the only thing under test is the way
        // from a double frame entry to a float sample.
        void ProcessFrame(double* frame) { frame[0] = value; }
        double value;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.value);
        CTestFilter filter;
        CWriter writer{c.value};
        CFilterProcessingState<double> state(1, 1, 0);
        CPlainStreams in(1, 2, 0.0f);
        CPlainStreams out(1, 2, 5.0f);
        state.ProcessBlock(filter, writer, MakeBlock(&in.list, &out.list, 2, nullptr));
        // The bits are compared because -0.0f equals 0.0f under ==. A plain comparison would let a
        // negative zero through, and the point here is that only the positive one is written.
        EXPECT_EQ(Bits(out.buffers[0][0]), Bits(c.expected));
        EXPECT_EQ(Bits(out.buffers[0][1]), Bits(c.expected));
    }
}

TEST(FrameLoopTest, FloatFramesAreWrittenUnchanged)
{
    // The float instance leaves flushing to its frame hook.
    struct CScale
    {
        void ProcessFrame(float* frame)
        {
            frame[0] *= 2.0f;
            frame[1] = -0.0f;
        }
    };
    // A quarter of the smallest normal float. Doubled it is still subnormal, so it would turn into
    // zero if the loop flushed float frames the way it flushes double ones.
    const float subnormal = FLT_MIN / 4.0f;
    CTestFilter filter;
    CScale scale;
    // One input and two outputs give the hook a second frame entry, which it uses to emit a
    // negative zero.
    CFilterProcessingState<float> state(1, 2, 0);
    CPlainStreams in(1, 3, subnormal);
    CPlainStreams out(2, 3, 1.0f);
    state.ProcessBlock(filter, scale, MakeBlock(&in.list, &out.list, 3, nullptr));
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_EQ(Bits(out.buffers[0][s]), Bits(subnormal * 2.0f));
        EXPECT_EQ(Bits(out.buffers[1][s]), Bits(-0.0f));
    }
}

TEST(FrameLoopTest, DoubleFramesReadNonFiniteSamplesAsZeroFloatFramesAsTheyAre)
{
    // The list mixes non-finite values with finite ones that are easy to lose: the largest floats,
    // a subnormal and a negative zero. Only the first four may change on the way into a double
    // frame.
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            FLT_MAX, -FLT_MAX, FLT_MIN / 4.0f, -0.0f, 0.5f};
    const int count = static_cast<int>(sizeof(values) / sizeof(values[0]));
    CPlainStreams in(1, count, 0.0f);
    for (int s = 0; s < count; ++s)
        in.buffers[0][s] = values[s];

    CTestFilter filter;
    CRecordingProcessor processor(filter, 1);
    CFilterProcessingState<double> state(1, 1, 0);
    CPlainStreams out(1, count, 0.0f);
    state.ProcessBlock(filter, processor, MakeBlock(&in.list, &out.list, count, nullptr));

    struct CRecordingFloat
    {
        void ProcessFrame(float* frame) { frames.push_back(frame[0]); }
        std::vector<float> frames;
    };
    CRecordingFloat floatProcessor;
    CFilterProcessingState<float> floatState(1, 1, 0);
    // The same input list runs through the float instance. Its frames must carry the samples bit
    // for bit, so screening NaN and infinity is left to the float hook.
    floatState.ProcessBlock(filter, floatProcessor, MakeBlock(&in.list, &out.list, count, nullptr));

    ASSERT_EQ(processor.frames.size(), static_cast<size_t>(count));
    ASSERT_EQ(floatProcessor.frames.size(), static_cast<size_t>(count));
    for (int s = 0; s < count; ++s)
    {
        SCOPED_TRACE(::testing::Message() << values[s]);
        const double expected = std::isfinite(values[s]) ? static_cast<double>(values[s]) : 0.0;
        // Comparing bytes makes the sign of zero count, so -0.0f has to arrive as -0.0. NaN needs
        // the bit comparison in the float check, because it is not equal to itself.
        EXPECT_EQ(std::memcmp(&processor.frames[s][0], &expected, sizeof(double)), 0);
        EXPECT_EQ(Bits(floatProcessor.frames[s]), Bits(values[s]));
    }
}

TEST(FrameLoopTest, EveryLayoutConvertsEachChannelAsTheSingleChannelRulesSay)
{
    // Channel pairs are converted together in some layouts: each lane must
    // still follow the rules of one channel. Channel c reads the input table
    // from entry c on and writes the output table from entry 2c on, so the
    // lanes of a pair meet every combination of neighbours. The inputs come
    // from separate buffers (every stream with one stride) or from one
    // interleaved buffer (input and output strides differ).
    const float inputs[] = {std::numeric_limits<float>::quiet_NaN(), 0.5f, -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity(), FLT_MIN / 4.0f, -0.0f, -FLT_MAX, FLT_MAX,
                            -std::numeric_limits<float>::quiet_NaN(), FLT_MIN, -3.0f, 0.0f, -FLT_MIN / 1024.0f};
    const double outputs[] = {1e-40, 0.25, -0.0, 1e300, -1e-320, static_cast<double>(FLT_MIN),
                              std::numeric_limits<double>::quiet_NaN(), 0x1p-1021, -static_cast<double>(FLT_MIN) * 0.5,
                              -std::numeric_limits<double>::infinity(), 0.1, 0.0, -1e39, 3.0000001};
    const int inputsCount = static_cast<int>(sizeof(inputs) / sizeof(inputs[0]));
    const int outputsCount = static_cast<int>(sizeof(outputs) / sizeof(outputs[0]));
    struct CWriter
    {
        void ProcessFrame(double* frame)
        {
            // The frame is stored before it is overwritten, and the line below depends on that
            // order: after the append, frames.size() - 1 is the index of the current frame. Frame
            // 3, channel 1 therefore writes entry (2 + 3) % 14 = 5 of the table.
            frames.emplace_back(frame, frame + width);
            for (int c = 0; c < width; ++c)
                frame[c] = values[(2 * c + frames.size() - 1) % count];
        }
        const double* values;
        int count;
        int width;
        std::vector<std::vector<double>> frames;
    };
    struct Case
    {
        int inputs;
        int outputs;
    };
    // Even counts can be handled in pairs, while 1, 3 and 5 leave a channel without a partner.
    // Unequal counts also cover frames that are wider than one of the two sides.
    const Case cases[] = {{2, 2}, {4, 2}, {4, 4}, {2, 1}, {1, 1}, {3, 3}, {5, 2}};
    // The output table has 14 entries, so 28 frames take each channel through it twice. That is
    // also two full passes over the 13 inputs, so each entry is met at an even and at an odd
    // frame.
    const int samples = 2 * outputsCount;
    for (const Case& c : cases)
    {
        for (const bool interleaved : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << c.inputs << " in, " << c.outputs << " out"
                                              << (interleaved ? ", interleaved inputs" : ""));
            const int width = c.inputs > c.outputs ? c.inputs : c.outputs;
            CPlainStreams in(c.inputs, samples, 0.0f);
            std::vector<float> interleavedIn(static_cast<size_t>(c.inputs) * samples);
            for (int i = 0; i < c.inputs; ++i)
                for (int s = 0; s < samples; ++s)
                {
                    in.buffers[i][s] = inputs[(i + s) % inputsCount];
                    // Both buffers get the same samples, so one set of expectations serves both
                    // layouts. With three inputs, channel 1 of frame 4 lies at index 4 * 3 + 1 =
                    // 13.
                    interleavedIn[static_cast<size_t>(s) * c.inputs + i] = in.buffers[i][s];
                }
            if (interleaved)
                for (int i = 0; i < c.inputs; ++i)
                {
                    // Only the stream list is redirected to the interleaved buffer. The outputs
                    // stay contiguous, which is how the strides of the two sides come to differ.
                    in.list.GetStream(i).SetBuffer(interleavedIn.data(), c.inputs * samples, c.inputs);
                    in.list.GetStream(i).SetOffset(i);
                }
            CPlainStreams out(c.outputs, samples, 7.0f);
            CTestFilter filter;
            CWriter writer{outputs, outputsCount, width, {}};
            CFilterProcessingState<double> state(c.inputs, c.outputs, 0);

            state.ProcessBlock(filter, writer, MakeBlock(&in.list, &out.list, samples, nullptr));

            ASSERT_EQ(writer.frames.size(), static_cast<size_t>(samples));
            for (int s = 0; s < samples; ++s)
            {
                for (int i = 0; i < c.inputs; ++i)
                {
                    const float x = inputs[(i + s) % inputsCount];
                    const double expected = std::isfinite(x) ? static_cast<double>(x) : 0.0;
                    EXPECT_EQ(std::memcmp(&writer.frames[s][i], &expected, sizeof(double)), 0)
                        << "frame " << s << " input " << i;
                }
                for (int o = 0; o < c.outputs; ++o)
                {
                    float expected = static_cast<float>(outputs[(2 * o + s) % outputsCount]);
                    // Only zeros and subnormals are replaced, and by a positive zero. NaN and
                    // infinities leave the loop as the plain cast gives them; they are screened on
                    // input, not on output.
                    const int kind = std::fpclassify(expected);
                    if (kind == FP_ZERO || kind == FP_SUBNORMAL)
                        expected = 0.0f;
                    EXPECT_EQ(Bits(out.buffers[o][s]), Bits(expected)) << "frame " << s << " output " << o;
                }
            }
        }
    }
}

TEST(FrameLoopTest, StreamsWithoutDataReadAsZeroAndTakeNothing)
{
    // A list whose first input and second output have no buffer.
    CAudioStreams in(2);
    std::vector<float> second(4, 3.0f);
    in.GetStream(1).SetBuffer(second.data(), 4, 1);
    CAudioStreams out(2);
    std::vector<float> first(4, -1.0f);
    out.GetStream(0).SetBuffer(first.data(), 4, 1);
    CTestFilter filter;
    filter.coefficient = 0.25;
    CRecordingProcessor processor(filter, 2);
    CFilterProcessingState<double> state(2, 2, 0);

    state.ProcessBlock(filter, processor, MakeBlock(&in, &out, 4, nullptr));

    ASSERT_EQ(processor.frames.size(), 4u);
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ(processor.frames[s][0], 0.0);
        EXPECT_EQ(processor.frames[s][1], 3.0);
        // The missing first input counts as 0, so output 0 holds just the coefficient. The second
        // output has nowhere to go, and its result is dropped without disturbing the first.
        EXPECT_EQ(first[s], 0.25f);
    }
}

TEST(FrameLoopTest, PerBlockLoopAllocatesNothing)
{
    struct CGain
    {
        void ProcessFrame(double* frame)
        {
            // This processor keeps no log and uses a gain of its own, so the ramp in the filter
            // has no influence on the samples.
            frame[0] *= gain;
            frame[1] *= gain;
        }
        double gain = 0.5;
    };
    CTestVariations variations(0.0, 1.0, {1.0 / 256});
    CTestVariations secondOrder(0.0, 1.0, {1.0 / 256, 1e-6, 1e-9});
    CTestFilter filter;
    // The test filter's logs would allocate while growing, so they get room in advance. The two
    // blocks with variations add 2 property entries and 256 updates each, 4 and 512 in total, well
    // within 16 and 1024.
    filter.propertiesApplied.reserve(16);
    filter.updatedAfterFrames.reserve(4 * 256);
    CGain gain;
    CFilterProcessingState<double> state(2, 2, 0);
    CPlainStreams in(2, 256, 0.5f);
    CPlainStreams out(2, 256, 0.0f);
    // The block with a single point, the one with three points and the one without variations take
    // different ways through the loop, and the fourth runs in place. All are built before counting
    // starts.
    const CProcessingBlock ramped = MakeBlock(&in.list, &out.list, 256, &variations);
    const CProcessingBlock quadratic = MakeBlock(&in.list, &out.list, 256, &secondOrder);
    const CProcessingBlock plain = MakeBlock(&in.list, &out.list, 256, nullptr);
    const CProcessingBlock inPlace = MakeBlock(&out.list, &out.list, 256, nullptr);

    Tavrel::Testing::CScopedAllocationCounter counter;
    state.ProcessBlock(filter, gain, ramped);
    state.ProcessBlock(filter, gain, quadratic);
    state.ProcessBlock(filter, gain, plain);
    state.ProcessBlock(filter, gain, inPlace);
    // The count is taken before the checks below, so whatever the test framework allocates for
    // itself is not included.
    const long long allocations = counter.GetCount();

    EXPECT_EQ(allocations, 0);
    // The third block writes 0.5 * 0.5 = 0.25 and the in-place block halves that once more. The
    // result shows that all four blocks really did their work while nothing was allocated.
    EXPECT_EQ(out.buffers[1][255], 0.125f);
}

// ---------------------------------------------------------------------------
// The loop inside a filter built on the core filter base, driven by the
// framework's own properties variations, block after block.

namespace {

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CBaseCoreDSPFilter;
using Tavrel::Audio::DSP::CFilterProductInfo;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessInfo;
using Tavrel::Audio::DSP::IConstFilterProductInfo;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::IProcessInfo;

// Multiplies every channel by one "Level" parameter that ramps additively.
class CLevelFilter : public CBaseCoreDSPFilter
{
public:
    // The level ranges from 0 to 2 with a default of 1. SetInputParamInfos publishes the
    // description, from which the test's variations object is set up later.
    explicit CLevelFilter(int channels) : m_state(channels, channels, 0), m_processInfo(channels, channels)
    {
        Tavrel::DataModel::Objects::CParamInfoCollection infos(1);
        infos.GetStorage()[0] =
            Tavrel::DataModel::Objects::CParamInfo(Tavrel::DataModel::Objects::kParamTypeReal, 0.0, 2.0, 1.0, "Level");
        SetInputParamInfos(infos);
    }
    CLevelFilter(const CLevelFilter& other) = default;

    IFilter* Clone() const override { return new CLevelFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        // One object serves all instances and lives until the program ends, so the returned
        // reference stays valid after the filter is gone.
        static const CFilterProductInfo info("Test", "Level");
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

    // Hooks of the frame loop.
    void ReadParams(const IConstValueVector<double>& values, int set) { m_sets[set] = values.GetValue(0); }
    // The same rule as in the test filter above: called for set 1 before set 0 it gives a
    // quadratic ramp, and it relies on the loop to keep set + 1 within the array.
    void AdvanceRamp(int set) { m_sets[set] += m_sets[set + 1]; }
    void UpdateCoefficients() { m_level = m_sets[0]; }
    // Looping over the outputs covers the whole frame only because the constructor uses one
    // channel count for both sides.
    void ProcessFrame(double* frame)
    {
        for (int c = 0; c < m_state.GetOutputsCount(); ++c)
            frame[c] *= m_level;
    }

    double GetLevel() const { return m_level; }
    int updates = 0;

protected:
    // Reached through the base class when properties are applied, not from the frame loop's ramp.
    // The counter can therefore tell a full parameter update from the cheap advance after a frame.
    void UpdateParams(const IConstValueVector<double>& values) override
    {
        ++updates;
        ReadParams(values, 0);
        UpdateCoefficients();
    }
    // Brings the loop's channel counts in line with those the base class holds at initialisation,
    // which need not be the ones given to the constructor.
    void OnInit(const CAudioInitSettings&) override { m_state.SetChannelsCount(GetInputsCount(), GetOutputsCount()); }
    // The filter passes itself twice: as the owner of the ramp hooks and as the processor of each
    // frame. The loop updates m_level through the first role and reads it through the second.
    void DoProcess(const CProcessingBlock& block) override { m_state.ProcessBlock(*this, *this, block); }

private:
    CFilterProcessingState<double> m_state;
    CProcessInfo m_processInfo;
    TFilterParameterSets<double> m_sets;
    double m_level = 0.0;
};

} // namespace

TEST(FrameLoopTest, CoreFilterRampsThroughTheFrameworkVariations)
{
    const int samples = 64;
    CLevelFilter filter(2);
    CAudioInitSettings settings;
    filter.Init(44100.0, settings);
    CFilterPropertiesVariations variations;
    // The variations take their parameters from the filter and their number of points from the
    // same settings the filter was initialised with, so this has to follow Init.
    variations.Init(filter, settings.variationPointsCount);
    CPlainStreams in(2, samples, 1.0f);
    CPlainStreams out(2, samples, 0.0f);

    // Block 1: the level moves from its default 1 to 2.
    variations.GetEndProperties().GetParams().SetValue(0, 2.0);
    // The new end value is followed by its dirty flag, which the test raises by hand for parameter
    // 0.
    variations.GetEndProperties().GetDirtyFlags(0).GetItem(0).SetDirty();
    Tavrel::Testing::CScopedAllocationCounter counter;
    // The order matters: the variations are computed for this exact sample count, the block is
    // processed with them, and only then is the change committed. The allocation count spans all
    // three steps.
    variations.ComputeVariations(samples);
    filter.Process(MakeBlock(&in.list, &out.list, samples, &variations));
    variations.CommitChanges();
    const long long allocations = counter.GetCount();

    EXPECT_EQ(allocations, 0);
    // Start values, then end values: UpdateParams twice, not once per frame.
    EXPECT_EQ(filter.updates, 2);
    EXPECT_EQ(filter.GetLevel(), 2.0);
    // The step of 1/64 is exact in binary and so are its multiples, which allows an exact
    // comparison: frame 32 must give 1.5. The end value 2 is not reached within the block, as
    // frame 63 is at 1.984375.
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < samples; ++s)
            EXPECT_EQ(out.buffers[c][s], static_cast<float>(1.0 + s / 64.0)) << "channel " << c << " frame " << s;

    // Block 2: nothing changed, so no variations: the level holds.
    filter.Process(MakeBlock(&in.list, &out.list, samples, nullptr));
    // The count still stands at 2, so a block without variations does not apply the parameters
    // again; the level comes from the end of block 1.
    EXPECT_EQ(filter.updates, 2);
    for (int s = 0; s < samples; ++s)
        EXPECT_EQ(out.buffers[1][s], 2.0f);
}

// The short steps of CRunCursors::Map (in place or not) against its general steps,
// over a run of blocks that change counts, strides and aliasing from one
// call to the next: the same result, the same cursors and the same silent
// flags cleared. A third set of lists is read through routing tables that
// the block carries resolved, as a chain hands them to its members.
TEST(FrameLoopTest, RunCursorsShortInPlaceMappingMatchesTheGeneralSteps)
{
    using Tavrel::Audio::DSP::CRunCursors;
    struct CStreamShape
    {
        int offset; // -1: no data
        int stride;
    };
    struct CLayout
    {
        CStreamShape first;
        CStreamShape second;
    };
    const CLayout layouts[] = {
        {{0, 1}, {32, 1}},  // separate, contiguous
        {{0, 1}, {0, 1}},   // the same memory sample for sample
        {{0, 1}, {4, 1}},   // overlapping from the fifth sample
        {{0, 2}, {1, 2}},   // interleaved
        {{0, 2}, {2, 2}},   // interleaved, one frame apart
        {{40, -1}, {30, 1}}, // backwards, meeting the other past ten samples
        {{-1, 1}, {0, 1}},  // the first without data
        {{8, 1}, {-1, 1}},  // the second without data
        {{3, 0}, {3, 0}},   // one cell each
        {{0, 3}, {1, 1}},   // strides of their own
    };
    const int counts[][2] = {{1, 1}, {2, 2}, {1, 2}, {2, 1}, {2, 2}, {1, 1}};
    // Seven sample counts do not divide evenly into the twenty calls made for each pair of counts,
    // so a layout meets different lengths as the loops go on, zero included.
    const int samples[] = {16, 1, 0, 5, 12, 3, 7};

    std::vector<float> memory(64, 0.5f);
    const float* const low = memory.data();
    const float* const high = memory.data() + memory.size();
    CAudioStreams shortList(2);
    CAudioStreams generalList(2);
    CAudioStreams shortOutList(2);
    CAudioStreams generalOutList(2);
    CAudioStreams resolvedList(2);
    CAudioStreams resolvedOutList(2);
    Tavrel::Audio::DSP::CRoutingTable inTable;
    Tavrel::Audio::DSP::CRoutingTable outTable;
    Tavrel::Audio::DSP::CResolvedRouting routing;
    routing.first = &inTable;
    routing.second = &outTable;
    // The three cursor objects live through all calls. Anything left over from an earlier layout,
    // count or length would show up as a difference in a later one.
    CRunCursors shortCursors;
    CRunCursors generalCursors;
    CRunCursors resolvedCursors;
    // Every layout with every count, one call after the other on the same
    // cursors, the sample count changing too.
    int call = 0;
    for (const bool separate : {false, true})
        for (const auto& count : counts)
            for (const CLayout& layout : layouts)
                for (const bool channelByChannel : {false, true})
                {
                    const int n = samples[call % 7];
                    ++call;
                    const CStreamShape shapes[2] = {layout.first, layout.second};
                    // The separate output lists see the same streams, on
                    // every other call each on the other channel's.
                    for (CAudioStreams* list :
                         {&shortList, &generalList, &shortOutList, &generalOutList, &resolvedList, &resolvedOutList})
                        for (int c = 0; c < 2; ++c)
                        {
                            // Flagged silent before it has memory (raising
                            // the flag clears the samples); the flag stays.
                            auto& stream = list->GetStream(c);
                            // Taking the memory away first means that raising the flag has no
                            // samples to clear. Lowering it before raising it gives each call the
                            // same starting state, whatever the previous mapping did to the flag.
                            stream.SetBuffer(nullptr, 0, 1);
                            stream.SetSilent(false);
                            stream.SetSilent(true);
                            const bool output =
                                list == &shortOutList || list == &generalOutList || list == &resolvedOutList;
                            const CStreamShape shape = output && call % 2 == 0 ? shapes[1 - c] : shapes[c];
                            stream.SetBuffer(shape.offset < 0 ? nullptr : memory.data(), 64, shape.stride);
                            stream.SetOffset(shape.offset < 0 ? 0 : shape.offset);
                        }
                    SCOPED_TRACE(testing::Message() << "call " << call << " counts " << count[0] << "/" << count[1]
                                                    << " samples " << n << " channel by channel " << channelByChannel);
                    // In place, or the first list read and the second written.
                    CAudioStreams* const shortOutputs = separate ? &shortOutList : &shortList;
                    CAudioStreams* const generalOutputs = separate ? &generalOutList : &generalList;
                    // Both calls get equal arguments on lists with identical shapes, so the
                    // general steps serve as the reference for the short ones.
                    const bool shortResult = shortCursors.Map(MakeBlock(&shortList, shortOutputs, n, nullptr), count[0],
                                                              count[1], channelByChannel);
                    const bool generalResult = generalCursors.MapGeneral(
                        MakeBlock(&generalList, generalOutputs, n, nullptr), count[0], count[1], channelByChannel);
                    // The tables are filled once the streams are set, as a
                    // chain fills them at the start of its block.
                    inTable.SetSize(2, false);
                    outTable.SetSize(2, false);
                    for (int c = 0; c < 2; ++c)
                    {
                        inTable.SetItem(c, &resolvedList, c);
                        outTable.SetItem(c, &resolvedOutList, c);
                    }
                    // MakeBlock accepts only stream lists, so the routing tables are assigned
                    // afterwards. The input table is used on both sides when the call is in place,
                    // just as the plain lists are.
                    CProcessingBlock resolvedBlock =
                        MakeBlock(nullptr, nullptr, n, nullptr);
                    resolvedBlock.inputs = &inTable;
                    resolvedBlock.outputs = separate ? &outTable : &inTable;
                    resolvedBlock.routing = &routing;
                    const bool resolvedResult =
                        resolvedCursors.Map(resolvedBlock, count[0], count[1], channelByChannel);
                    ASSERT_EQ(shortResult, generalResult);
                    ASSERT_EQ(resolvedResult, generalResult);
                    for (int c = 0; c < 2; ++c)
                    {
                        // The flags are compared before the result is looked at, so a refused
                        // mapping must also leave the same flags raised in all variants.
                        EXPECT_EQ(shortList.GetStream(c).IsSilent(), generalList.GetStream(c).IsSilent()) << c;
                        EXPECT_EQ(shortOutList.GetStream(c).IsSilent(), generalOutList.GetStream(c).IsSilent()) << c;
                        EXPECT_EQ(resolvedList.GetStream(c).IsSilent(), generalList.GetStream(c).IsSilent()) << c;
                        EXPECT_EQ(resolvedOutList.GetStream(c).IsSilent(), generalOutList.GetStream(c).IsSilent())
                            << c;
                    }
                    if (!generalResult)
                        continue;
                    // The address of frame 0 together with the stride describes a cursor
                    // completely. Inputs are compared without exception, so one without data must
                    // also yield the same address from all three objects.
                    for (int i = 0; i < count[0]; ++i)
                    {
                        EXPECT_EQ(shortCursors.Input(i, 0), generalCursors.Input(i, 0)) << i;
                        EXPECT_EQ(shortCursors.InputStride(i), generalCursors.InputStride(i)) << i;
                        EXPECT_EQ(resolvedCursors.Input(i, 0), generalCursors.Input(i, 0)) << i;
                        EXPECT_EQ(resolvedCursors.InputStride(i), generalCursors.InputStride(i)) << i;
                    }
                    for (int o = 0; o < count[1]; ++o)
                    {
                        // A stream without data writes to each object's own sink.
                        const float* const general = generalCursors.Output(o, 0);
                        for (const CRunCursors* cursors : {&shortCursors, &resolvedCursors})
                        {
                            const float* const mine = cursors->Output(o, 0);
                            // An address inside the memory has to match exactly. An address
                            // outside it belongs to an output without data, and then the others
                            // need only lie outside as well.
                            if (general >= low && general < high)
                                EXPECT_EQ(mine, general) << o;
                            else
                                EXPECT_TRUE(mine < low || mine >= high) << o;
                            EXPECT_EQ(cursors->OutputStride(o), generalCursors.OutputStride(o)) << o;
                        }
                    }
                }
}

// Cursors kept from block to block: MapKept answers as Map does for every
// block of a run that repeats, changes or moves its streams, counts and
// sample counts, in place or not, the outputs' silent flags cleared each
// time, also when the mapping is the last one's.
TEST(FrameLoopTest, KeptRunCursorsMapEveryBlockAsMapDoes)
{
    using Tavrel::Audio::DSP::CRunCursors;
    struct CStep
    {
        int offsets[2]; // -1: no data
        int stride;
        int inputs;
        int outputs;
        int samples;
        bool separate;
    };
    // Steps come in runs so that some repeat the one before and others change a single thing.
    // Offsets 0 and 16 with 16 samples just avoid each other, while 0 and 4 with 8 samples share
    // indices 4 to 7.
    const CStep steps[] = {
        {{0, 16}, 1, 2, 2, 16, true},  {{0, 16}, 1, 2, 2, 16, true},  // the same again
        {{0, 20}, 1, 2, 2, 16, true},  {{0, 20}, 1, 2, 2, 8, true},   // moved, then shorter
        {{0, 4}, 1, 2, 2, 8, true},    {{0, 4}, 1, 2, 2, 8, true},    // overlapping: no runs
        {{0, 16}, 1, 2, 2, 8, true},   {{0, 16}, 2, 2, 2, 8, true},   // apart again, then strided
        {{0, 16}, 1, 2, 1, 8, true},   {{0, 16}, 1, 2, 1, 8, false},  // fewer outputs, then in place
        {{0, 16}, 1, 2, 1, 8, false},  {{-1, 16}, 1, 2, 2, 8, false}, // without data
        {{-1, 16}, 1, 2, 2, 8, false}, {{0, 16}, 1, 2, 2, 1, true},
    };
    // Room for raising a flag, which clears the stream's whole buffer.
    std::vector<float> memory(256, 0.5f);
    const float* const low = memory.data();
    const float* const high = memory.data() + memory.size();
    CAudioStreams inputs(2);
    CAudioStreams outputs(2);
    Tavrel::Audio::DSP::CRoutingTable inTable;
    Tavrel::Audio::DSP::CRoutingTable outTable;
    Tavrel::Audio::DSP::CResolvedRouting routing;
    routing.first = &inTable;
    routing.second = &outTable;
    // This object is carried from step to step, whereas the reference below is built afresh for
    // each one. Any difference must then come from what was kept.
    CRunCursors kept;
    for (const CStep& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "step " << (&step - steps));
        for (CAudioStreams* list : {&inputs, &outputs})
            for (int c = 0; c < 2; ++c)
            {
                auto& stream = list->GetStream(c);
                stream.SetBuffer(nullptr, 0, 1);
                stream.SetSilent(true);
                // The outputs take the offsets in reverse order: with 0 and 16, output 0 writes at
                // 16 and output 1 at 0. Each output thus lies on the other channel's input.
                const int offset = step.offsets[list == &outputs ? 1 - c : c];
                stream.SetBuffer(offset < 0 ? nullptr : memory.data(), 64, step.stride);
                stream.SetOffset(offset < 0 ? 0 : offset);
            }
        inTable.SetSize(2, false);
        outTable.SetSize(2, false);
        for (int c = 0; c < 2; ++c)
        {
            inTable.SetItem(c, &inputs, c);
            outTable.SetItem(c, &outputs, c);
        }
        CProcessingBlock block = MakeBlock(nullptr, nullptr, step.samples, nullptr);
        block.inputs = &inTable;
        block.outputs = step.separate ? &outTable : &inTable;
        block.routing = &routing;
        // In place, the outputs are the input streams, so the silent flags to watch belong to that
        // list.
        CAudioStreams& written = step.separate ? outputs : inputs;
        CRunCursors reference;
        const bool expected = reference.Map(block, step.inputs, step.outputs);
        bool cleared[2];
        for (int c = 0; c < 2; ++c)
        {
            // Notes which flags the reference mapping lowered. With a single output the second
            // stream may keep its flag, and the kept mapping has to leave it the same way.
            cleared[c] = !written.GetStream(c).IsSilent();
            // Raised again: MapKept must clear what Map cleared.
            written.GetStream(c).SetSilent(true);
        }
        // The kept mapping gets the very same block, after the reference has already mapped it and
        // the flags are raised again. Returning early because nothing moved is not enough; the
        // flags still have to be lowered.
        ASSERT_EQ(kept.MapKept(block, step.inputs, step.outputs), expected);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(!written.GetStream(c).IsSilent(), cleared[c]) << c;
        if (!expected)
            continue;
        for (int i = 0; i < step.inputs; ++i)
        {
            EXPECT_EQ(kept.Input(i, 0), reference.Input(i, 0)) << i;
            EXPECT_EQ(kept.InputStride(i), reference.InputStride(i)) << i;
        }
        for (int o = 0; o < step.outputs; ++o)
        {
            // A stream without data writes to each object's own sink.
            const float* const mine = kept.Output(o, 0);
            // As in the previous test, only addresses inside the shared memory are comparable. For
            // an output without data it is enough that both objects point elsewhere.
            if (reference.Output(o, 0) >= low && reference.Output(o, 0) < high)
                EXPECT_EQ(mine, reference.Output(o, 0)) << o;
            else
                EXPECT_TRUE(mine < low || mine >= high) << o;
            EXPECT_EQ(kept.OutputStride(o), reference.OutputStride(o)) << o;
        }
    }
}
