/*
 * Checks the arrays that CFilterProcessingState keeps for inputs, outputs and the frame, and the
 * coefficients and channel memories of the filter cascades. A test builds an object from counts, a
 * shift or an order, in some cases resizes, copies or assigns it, and reads the result back
 * through its getters. The template helpers at the top carry the shared expectations: zero
 * content, exact allocation and the lengths that follow from the two channel counts. The copy
 * tests write to the source first and change it again afterwards, so that storage shared by
 * mistake would show in the copy.
 */
#include "audio/dsp/FilterCascade.h"
#include "audio/dsp/FilterProcessingState.h"

#include <gtest/gtest.h>

#include <cmath>

using Tavrel::Audio::DSP::CFilterProcessingState;
using Tavrel::Audio::DSP::Algorithm::BiquadFiltersCascadeProc;
using Tavrel::Audio::DSP::Algorithm::ButterworthFilterProc;

namespace {

// An empty array passes without a single comparison, so the length has to be checked separately,
// by ExpectSized or ExpectShape.
template <class TArray>
void ExpectAllZero(const TArray& array)
{
    for (int i = 0; i < array.GetSize(); ++i)
        EXPECT_EQ(array[i], 0) << "index " << i;
}

// Expects capacity equal to count, which holds after construction and after a copy but not after a
// shrink: a frame built for 4 and cut to 3 still has capacity 4.
template <class TArray>
void ExpectSized(const TArray& array, int count)
{
    EXPECT_EQ(array.GetSize(), count);
    EXPECT_EQ(array.GetCapacity(), count);
    EXPECT_TRUE(array.GetClearOnGrow());
}

template <class T>
void ExpectShape(const CFilterProcessingState<T>& state, int inputs, int outputs)
{
    EXPECT_EQ(state.GetInputsCount(), inputs);
    EXPECT_EQ(state.GetOutputsCount(), outputs);
    // The frame takes the larger of the two counts: 1 input and 4 outputs give length 4, 3 inputs
    // and 2 outputs give 3.
    EXPECT_EQ(state.GetFrame().GetSize(), inputs > outputs ? inputs : outputs);
    EXPECT_EQ(state.GetInputData().GetSize(), inputs);
    EXPECT_EQ(state.GetInputStrides().GetSize(), inputs);
    EXPECT_EQ(state.GetInputPositions().GetSize(), inputs);
    EXPECT_EQ(state.GetOutputData().GetSize(), outputs);
    EXPECT_EQ(state.GetOutputStrides().GetSize(), outputs);
    EXPECT_EQ(state.GetOutputPositions().GetSize(), outputs);
}

} // namespace

TEST(FilterProcessingStateTest, ConstructionSizesEveryArrayAndZeroesIt)
{
    struct Case
    {
        int inputs;
        int outputs;
    };
    // Covers more outputs than inputs, more inputs than outputs, equal counts and no channels at
    // all; in the last case the element loops do nothing and the sizes alone are tested.
    const Case cases[] = {{1, 2}, {2, 1}, {2, 2}, {4, 2}, {0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.inputs << " in, " << c.outputs << " out");
        const CFilterProcessingState<double> state(c.inputs, c.outputs, 0);
        ExpectShape(state, c.inputs, c.outputs);
        const int frameSize = c.inputs > c.outputs ? c.inputs : c.outputs;
        ExpectSized(state.GetFrame(), frameSize);
        ExpectSized(state.GetInputData(), c.inputs);
        ExpectSized(state.GetInputStrides(), c.inputs);
        ExpectSized(state.GetInputPositions(), c.inputs);
        ExpectSized(state.GetOutputData(), c.outputs);
        ExpectSized(state.GetOutputStrides(), c.outputs);
        ExpectSized(state.GetOutputPositions(), c.outputs);
        ExpectAllZero(state.GetFrame());
        ExpectAllZero(state.GetInputStrides());
        ExpectAllZero(state.GetInputPositions());
        ExpectAllZero(state.GetOutputStrides());
        ExpectAllZero(state.GetOutputPositions());
        // The data arrays are compared with nullptr in loops of their own because ExpectAllZero
        // compares with an int 0, which is no longer a null pointer constant once gtest has passed
        // it on by reference.
        for (int i = 0; i < c.inputs; ++i)
            EXPECT_EQ(state.GetInputData()[i], nullptr);
        for (int o = 0; o < c.outputs; ++o)
            EXPECT_EQ(state.GetOutputData()[o], nullptr);
        EXPECT_EQ(state.GetUpdateMask(), 0);
    }
}

// The mask is two to the power of the shift, minus one, with the shift taken modulo 32: 3 gives 8
// - 1 = 7, 35 leaves 3 and gives 7 again, and 255 leaves 31 and gives 0x7FFFFFFF.
TEST(FilterProcessingStateTest, ShiftGivesTheUpdateMask)
{
    struct Case
    {
        unsigned shift;
        int mask;
    };
    // Only the low five bits of the shift count.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 7}, {10, 1023}, {31, 0x7FFFFFFF}, {35, 7}, {255, 0x7FFFFFFF}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "shift " << c.shift);
        const CFilterProcessingState<double> state(2, 2, static_cast<std::uint8_t>(c.shift));
        EXPECT_EQ(state.GetUpdateMask(), c.mask);
        // The settings list inputs, outputs and shift in that order, as the shape of 1 and 3 below
        // confirms. The cast is required, since braces reject the narrowing from unsigned.
        const CFilterProcessingState<float>::CSettings settings = {1, 3, static_cast<std::uint8_t>(c.shift)};
        const CFilterProcessingState<float> fromSettings(settings);
        EXPECT_EQ(fromSettings.GetUpdateMask(), c.mask);
        ExpectShape(fromSettings, 1, 3);
    }
}

TEST(FilterProcessingStateTest, NegativeCountsGiveAnEmptyState)
{
    // Both counts are raised to 0, so the frame, sized by the larger one, is empty too.
    const CFilterProcessingState<double> state(-1, -5, 0);
    ExpectShape(state, 0, 0);
    CFilterProcessingState<float> resized(2, 2, 0);
    // The counts are limited one by one: -3 inputs become 0 while the single output stays, which
    // leaves a frame of length 1.
    resized.SetChannelsCount(-3, 1);
    ExpectShape(resized, 0, 1);
}

TEST(FilterProcessingStateTest, SetChannelsCountKeepsOldFrameValuesAndZeroesNewEntries)
{
    CFilterProcessingState<double> state(2, 2, 0);
    state.GetFrame()[0] = 1.5;
    state.GetFrame()[1] = -2.5;

    // Inputs fall from 2 to 1 while outputs rise to 4, so the frame grows from 2 to 4: two old
    // values stay in front and two zeros follow.
    state.SetChannelsCount(1, 4);
    ExpectShape(state, 1, 4);
    EXPECT_EQ(state.GetFrame()[0], 1.5);
    EXPECT_EQ(state.GetFrame()[1], -2.5);
    EXPECT_EQ(state.GetFrame()[2], 0.0);
    EXPECT_EQ(state.GetFrame()[3], 0.0);

    // Shrinking and growing again within the capacity brings back zeros, not
    // the values that were dropped.
    state.GetFrame()[3] = 7.0;
    state.SetChannelsCount(1, 1);
    ExpectShape(state, 1, 1);
    // The frame went from 4 to 1 and now grows to 3, the larger of 3 and 2. Index 1 last held
    // -2.5, so reading 0.0 there proves that growth clears entries even without a new allocation.
    state.SetChannelsCount(3, 2);
    ExpectShape(state, 3, 2);
    EXPECT_EQ(state.GetFrame()[0], 1.5);
    EXPECT_EQ(state.GetFrame()[1], 0.0);
    EXPECT_EQ(state.GetFrame()[2], 0.0);
    ExpectAllZero(state.GetInputStrides());
    ExpectAllZero(state.GetOutputPositions());
}

TEST(FilterProcessingStateTest, CopyIsMemberByMemberWithCapacityEqualToCount)
{
    CFilterProcessingState<double> source(4, 4, 3);
    source.SetChannelsCount(2, 3);
    source.GetFrame()[0] = 0.25;
    source.GetFrame()[2] = -8.0;
    // The copy's capacity check below means something only if the source has spare room: its frame
    // now holds 3 values in a capacity of 4, and the copy must come out with 3.
    ASSERT_EQ(source.GetFrame().GetCapacity(), 4);

    const CFilterProcessingState<double> copy(source);
    ExpectShape(copy, 2, 3);
    EXPECT_EQ(copy.GetUpdateMask(), 7);
    ExpectSized(copy.GetFrame(), 3);
    ExpectSized(copy.GetInputData(), 2);
    ExpectSized(copy.GetOutputData(), 3);
    EXPECT_EQ(copy.GetFrame()[0], 0.25);
    EXPECT_EQ(copy.GetFrame()[1], 0.0);
    EXPECT_EQ(copy.GetFrame()[2], -8.0);
    EXPECT_NE(copy.GetFrame().GetData(), source.GetFrame().GetData());

    // The copy owns its storage: changing the source leaves it alone.
    source.GetFrame()[0] = 99.0;
    EXPECT_EQ(copy.GetFrame()[0], 0.25);

    // An empty state copies without storage.
    const CFilterProcessingState<float> empty(0, 0, 0);
    const CFilterProcessingState<float> emptyCopy(empty);
    ExpectShape(emptyCopy, 0, 0);
    EXPECT_EQ(emptyCopy.GetFrame().GetData(), nullptr);

    // Starts with another shape and with mask 0, so the shape, the mask of 7 and the frame values
    // can come only from the assignment.
    CFilterProcessingState<double> assigned(1, 1, 0);
    assigned = source;
    ExpectShape(assigned, 2, 3);
    EXPECT_EQ(assigned.GetUpdateMask(), 7);
    EXPECT_EQ(assigned.GetFrame()[2], -8.0);
}

// An order n gives n / 2 sections, an odd flag and a pole step of pi / n: order 5 has 2 sections,
// is odd and steps by pi / 5. Orders of 0 and below count as 0, so -3 is not odd and its step is
// 0.0 without a division.
TEST(FilterCascadeTest, ButterworthDataFollowsTheOrder)
{
    struct Case
    {
        int channels;
        int order;
        int sections;
        bool odd;
        double poleStep;
    };
    // The pole step is compared exactly, so this literal has to round to the same double as the
    // constant the filter divides.
    const double pi = 3.141592653589793;
    const Case cases[] = {
        {2, 4, 2, false, pi / 4},
        {2, 5, 2, true, pi / 5},
        {1, 1, 0, true, pi},
        {3, 2, 1, false, pi / 2},
        {2, 20, 10, false, pi / 20},
        {1, 0, 0, false, 0.0},
        {2, -3, 0, false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, order " << c.order);
        const ButterworthFilterProc<double> filter(c.channels, c.order);
        EXPECT_EQ(filter.GetSections().GetSize(), c.sections);
        EXPECT_EQ(filter.GetSections().GetCapacity(), c.sections);
        EXPECT_FALSE(filter.GetSections().GetClearOnGrow());
        EXPECT_EQ(filter.IsOdd(), c.odd);
        EXPECT_EQ(filter.GetPoleStep(), c.poleStep);
        // Construction only lays out the storage; weights, coefficients and memories stay zero
        // until something sets them.
        EXPECT_EQ(filter.GetSectionWeight(), 0.0);
        EXPECT_EQ(filter.GetStageWeight(), 0.0);
        EXPECT_EQ(filter.GetFirstOrderCoefficients().d0, 0.0);
        EXPECT_EQ(filter.GetFirstOrderCoefficients().d1, 0.0);
        EXPECT_EQ(filter.GetFirstOrderCoefficients().d2, 0.0);
        for (int k = 0; k < c.sections; ++k)
        {
            const auto& s = filter.GetSections()[k];
            EXPECT_EQ(s.c0, 0.0);
            EXPECT_EQ(s.c1, 0.0);
            EXPECT_EQ(s.c2, 0.0);
            EXPECT_EQ(s.c3, 0.0);
            EXPECT_EQ(s.c4, 0.0);
        }
        // Asserted rather than expected, because the loop below indexes the channels by this
        // count; the same goes for the sections count inside it.
        ASSERT_EQ(filter.GetChannels().GetSize(), c.channels);
        EXPECT_FALSE(filter.GetChannels().GetClearOnGrow());
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const auto& channel = filter.GetChannels()[ch];
            EXPECT_EQ(channel.GetOrder(), c.order > 0 ? c.order : 0);
            EXPECT_EQ(channel.GetFirstOrder().x1, 0.0);
            EXPECT_EQ(channel.GetFirstOrder().y1, 0.0);
            ASSERT_EQ(channel.GetSectionsCount(), c.sections);
            EXPECT_FALSE(channel.pair->sections.GetClearOnGrow());
            for (int k = 0; k < c.sections; ++k)
            {
                const auto m = channel.GetSection(k);
                EXPECT_EQ(m.x1, 0.0);
                EXPECT_EQ(m.x2, 0.0);
                EXPECT_EQ(m.y1, 0.0);
                EXPECT_EQ(m.y2, 0.0);
            }
        }
    }
}

TEST(FilterCascadeTest, CopyHoldsItsOwnMemories)
{
    ButterworthFilterProc<double> source(2, 5);
    source.GetSections()[1].c3 = 0.5;
    // The third value of the list is y1, which the copy is asked for below.
    source.GetChannels()[1].SetSection(0, {0.0, 0.0, 0.75, 0.0});
    source.GetChannels()[0].SetFirstOrder({-1.0, 0.0});
    source.GetFirstOrderCoefficients().d2 = 0.125;
    source.SetStageWeight(0.3);

    const ButterworthFilterProc<double> copy(source);
    EXPECT_EQ(copy.GetSections()[1].c3, 0.5);
    EXPECT_EQ(copy.GetChannels()[1].GetSection(0).y1, 0.75);
    EXPECT_EQ(copy.GetChannels()[0].GetFirstOrder().x1, -1.0);
    EXPECT_EQ(copy.GetFirstOrderCoefficients().d2, 0.125);
    EXPECT_EQ(copy.GetStageWeight(), 0.3);
    EXPECT_TRUE(copy.IsOdd());
    EXPECT_FALSE(copy.GetChannels()[1].pair->sections.GetClearOnGrow());

    source.GetChannels()[1].SetSection(0, {0.0, 0.0, 0.0, 0.0});
    EXPECT_EQ(copy.GetChannels()[1].GetSection(0).y1, 0.75);
    // A channel reaches its memories through a pointer to an entry of the pair list. Copying that
    // pointer as it is would leave the copy working on the source's memories, so it has to be
    // redirected to the copy's own list, where channel 1 belongs to pair 0.
    EXPECT_NE(copy.GetChannels()[1].pair, source.GetChannels()[1].pair);
    EXPECT_EQ(copy.GetChannels()[1].pair, &copy.GetChannelPairs()[0]);
    EXPECT_NE(copy.GetChannelPairs()[0].sections.GetData(), source.GetChannelPairs()[0].sections.GetData());

    // Torn down through its base.
    BiquadFiltersCascadeProc<double>* cascade = new ButterworthFilterProc<double>(copy);
    EXPECT_EQ(cascade->GetSections().GetSize(), 2);
    // Deleting through the base pointer needs a virtual destructor there; without one the
    // behaviour is undefined.
    delete cascade;
}

TEST(FilterCascadeTest, PlainCascadeStartsZeroed)
{
    const BiquadFiltersCascadeProc<double> empty;
    EXPECT_EQ(empty.GetSections().GetSize(), 0);
    EXPECT_EQ(empty.GetChannels().GetSize(), 0);

    // The arguments are sections, channels and order, and the order is stored as given.
    const BiquadFiltersCascadeProc<double> cascade(3, 2, 6);
    ASSERT_EQ(cascade.GetSections().GetSize(), 3);
    EXPECT_EQ(cascade.GetSections()[2].c0, 0.0);
    ASSERT_EQ(cascade.GetChannels().GetSize(), 2);
    EXPECT_EQ(cascade.GetChannels()[1].GetSectionsCount(), 3);
    EXPECT_EQ(cascade.GetChannels()[1].GetOrder(), 6);
}
