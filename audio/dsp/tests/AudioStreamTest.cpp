/*
 * Checks the audio stream classes and the sample functions that work on them, comparing samples,
 * counts, strides, capacities and silent flags with values worked out by hand. Most tests put a
 * stream over a vector they keep, so they can write samples behind the stream's back and tell
 * whether a call really touched memory or only the flag. A stream's flag is separate from its
 * samples: raising it zeroes them, and taking write access through the non-const GetData clears it
 * again. The order of checks therefore matters, and samples of a flagged stream are read through
 * the vector or a const reference. The last tests count heap allocations around a run of block
 * calls.
 */
#include "audio/dsp/AudioStream.h"
#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/AudioStreams.h"

#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace Tavrel::Audio::DSP;
using Tavrel::Testing::CScopedAllocationCounter;

namespace {

// A plain stream over a vector the test keeps.
CAudioStream ViewOn(std::vector<float>& buffer, int offset = 0, int stride = 1)
{
    // The size passed on is counted from the offset, so the view ends where the vector ends. The
    // final false leaves ownership with the vector, which must outlive the view and keep its
    // buffer while the view is in use.
    return CAudioStream(buffer.data(), static_cast<int>(buffer.size()) - offset, offset, stride, false);
}

std::vector<float> Ramp(int count, float start = 1.0f)
{
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = start + static_cast<float>(i);
    return values;
}

// A list over streams the test keeps.
class CStreamList : public IAudioStreams
{
public:
    // Holds bare pointers and frees nothing, so the streams must outlive the list. GetItem does no
    // range check; callers have to stay below GetCount.
    explicit CStreamList(std::vector<IAudioStream*> streams) : m_streams(std::move(streams)) {}
    int GetCount() const override { return static_cast<int>(m_streams.size()); }
    const IAudioStream& GetItem(int index) const override { return *m_streams[static_cast<size_t>(index)]; }
    IAudioStream& GetItem(int index) override { return *m_streams[static_cast<size_t>(index)]; }

private:
    std::vector<IAudioStream*> m_streams;
};

} // namespace

// ---------------------------------------------------------------------------
// Streams

TEST(AudioStreamTest, InterleavedStreamsReadTheirOwnChannel)
{
    // Each cell holds its own index, so an expected sample is simply offset + i * stride.
    std::vector<float> frames(512);
    for (int i = 0; i < 512; ++i)
        frames[static_cast<size_t>(i)] = static_cast<float>(i);

    struct Case
    {
        // The size is in floats from the offset and the count is size / stride rounded down: 510 /
        // 4 gives 127, the last sample being at 2 + 126 * 4 = 506. With stride 0 there is nothing
        // to divide by, and the size itself is the count.
        int offset, size, stride, expectedCount;
    } cases[] = {
        {1, 512, 2, 256}, // right channel of stereo
        {0, 512, 2, 256}, // left channel of stereo
        {2, 510, 4, 127}, // third channel of four, last frame incomplete
        {0, 512, 1, 512}, // plain buffer
        {5, 7, 0, 7},     // one shared cell
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stride);
        const CAudioStream stream(frames.data(), c.size, c.offset, c.stride, false);
        ASSERT_EQ(stream.GetSamplesCount(), c.expectedCount);
        EXPECT_EQ(stream.GetStride(), c.stride);
        const float* data = stream.GetData();
        EXPECT_EQ(data, frames.data() + c.offset);
        for (int i = 0; i < c.expectedCount; ++i)
            ASSERT_EQ(data[i * c.stride], static_cast<float>(c.offset + i * c.stride));
    }
}

TEST(AudioStreamTest, RaisingTheSilentFlagZeroesOnlyTheStreamsSamples)
{
    // The stream covers indices 1, 3, 5 and 7; the left channel at the even indices must survive
    // the zeroing.
    std::vector<float> frames = Ramp(8);
    CAudioStream right(frames.data(), 8, 1, 2, false);
    right.SetSilent(true);
    EXPECT_TRUE(right.IsSilent());
    EXPECT_EQ(frames, (std::vector<float>{1, 0, 3, 0, 5, 0, 7, 0}));

    // Written through the vector while the flag is up, so a zeroing on the way down would show as
    // a lost 9.
    frames[1] = 9.0f;
    right.SetSilent(false);
    EXPECT_FALSE(right.IsSilent());
    EXPECT_EQ(frames[1], 9.0f) << "clearing the flag leaves the samples";

    // Taking write access clears the flag even when nothing is written.
    right.SetSilent(true);
    (void)right.GetData();
    EXPECT_FALSE(right.IsSilent());
    // The const reference selects the const overload of GetData, which is what keeps the flag
    // raised below.
    const CAudioStream& view = right;
    right.SetSilent(true);
    (void)view.GetData();
    EXPECT_TRUE(right.IsSilent()) << "read access keeps the flag";
}

// Unlike the plain stream above, whose samples survive when the flag is cleared, a dynamic stream
// zeroes its vector when the flag goes down as well as when it goes up.
TEST(AudioStreamTest, DynamicStreamZeroesOnEitherChangeOfTheFlag)
{
    CDynamicAudioStream stream;
    stream.SetSamplesCount(4);
    EXPECT_EQ(stream.GetStride(), 1);
    for (int i = 0; i < 4; ++i)
        stream.GetData()[i] = 1.0f + static_cast<float>(i);

    stream.SetSilent(true);
    // Reading through a const reference keeps the flag raised, so the later SetSilent(false) is a
    // real change of state.
    const IAudioStream& view = stream;
    EXPECT_EQ(std::vector<float>(view.GetData(), view.GetData() + 4), std::vector<float>(4, 0.0f));

    stream.GetSamples()[2] = 5.0f; // through the vector: the flag stays raised
    stream.SetSilent(false);
    EXPECT_EQ(stream.GetSamples()[2], 0.0f) << "clearing the flag zeroes the vector too";
}

// Capacity grows to max(requested, capacity + 1). A smaller count leaves the capacity alone, so a
// stream sized once for its largest block can be shortened and lengthened again without a new
// buffer.
TEST(AudioStreamTest, DynamicStreamGrowsByTheStepRuleAndNeverShrinks)
{
    CDynamicAudioStream stream;
    stream.SetSamplesCount(3);
    for (int i = 0; i < 3; ++i)
        stream.GetData()[i] = static_cast<float>(i + 1);
    EXPECT_EQ(stream.GetSamples().GetCapacity(), 3);

    stream.SetSamplesCount(4); // max(4, 3 + 1)
    EXPECT_EQ(stream.GetSamples().GetCapacity(), 4);
    EXPECT_EQ(stream.GetData()[2], 3.0f) << "growing keeps the samples";

    stream.SetSamplesCount(1);
    EXPECT_EQ(stream.GetSamplesCount(), 1);
    EXPECT_EQ(stream.GetSamples().GetCapacity(), 4);

    // A silent stream shows zeros in the samples a resize exposes.
    stream.SetSilent(true);
    // Indices 1 and 2 held 2 and 3 before the shrink to one sample, so growing back over them
    // would bring old sound into a stream flagged silent if they were not zeroed. The loop reads
    // through GetSamples because GetData would clear the flag checked at the end.
    stream.SetSamplesCount(10);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(stream.GetSamples()[i], 0.0f);
    EXPECT_TRUE(stream.IsSilent());
}

TEST(AudioStreamTest, DynamicStreamCopiesSamplesAndFlag)
{
    CDynamicAudioStream source;
    source.SetSamplesCount(5);
    for (int i = 0; i < 5; ++i)
        source.GetData()[i] = static_cast<float>(i);

    // The copy gets its own buffer of exactly the five samples. Being const, it is read without
    // any effect on its flag.
    const CDynamicAudioStream copy(source);
    EXPECT_EQ(copy.GetSamplesCount(), 5);
    EXPECT_EQ(copy.GetSamples().GetCapacity(), 5);
    EXPECT_NE(copy.GetData(), source.GetData());
    EXPECT_EQ(copy.GetData()[4], 4.0f);

    // Assignment reallocates only when the step rule changes the capacity:
    // it grows to max(5, capacity + 1) and shrinks to 5 only below
    // capacity - 1.
    struct Case
    {
        // From 4 the capacity grows to max(5, 4 + 1) = 5. At 6 it stays, since 5 is not below 6 -
        // 1; at 8 it shrinks, since 5 is below 7.
        int targetCapacity, expectedCapacity;
    } cases[] = {{0, 5}, {5, 5}, {6, 6}, {8, 5}, {4, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.targetCapacity);
        CDynamicAudioStream target;
        target.SetSamplesCount(c.targetCapacity);
        target = source;
        EXPECT_EQ(target.GetSamplesCount(), 5);
        EXPECT_EQ(target.GetSamples().GetCapacity(), c.expectedCapacity);
        EXPECT_EQ(target.GetData()[3], 3.0f);
    }

    // The flag travels with the samples on assignment, so a copy of a silent stream can still be
    // skipped by functions that look at the flag first.
    source.SetSilent(true);
    CDynamicAudioStream silentCopy;
    silentCopy = source;
    EXPECT_TRUE(silentCopy.IsSilent());
}

TEST(AudioStreamTest, CopiesOfOwnedStreamsHaveTheirOwnBuffer)
{
    CAudioStream owned(4);
    for (int i = 0; i < 4; ++i)
        owned.GetData()[i] = static_cast<float>(i);
    CAudioStream copy(owned);
    EXPECT_TRUE(copy.OwnsData());
    EXPECT_NE(copy.GetData(), owned.GetData());
    EXPECT_EQ(copy.GetData()[3], 3.0f);
    // Writing to one buffer and reading the other proves they are separate; comparing pointers
    // alone would not show where the writes go.
    copy.GetData()[3] = 7.0f;
    EXPECT_EQ(owned.GetData()[3], 3.0f);

    // An owned interleaved buffer whose last frame is incomplete: the copy
    // reads only up to the last sample (the sanitizer build checks the
    // bounds).
    float* interleaved = new float[5]{0, 1, 2, 3, 4};
    // The last argument hands the array to the stream, so nothing here deletes it. Four floats
    // from index 1 at stride 2 give two samples, at indices 1 and 3.
    const CAudioStream odd(interleaved, 4, 1, 2, true);
    const CAudioStream oddCopy(odd);
    ASSERT_EQ(oddCopy.GetSamplesCount(), 2);
    // The copy keeps the stride of 2, which is why its second sample is found at index 2 and not
    // 1.
    EXPECT_EQ(oddCopy.GetData()[0], 1.0f);
    EXPECT_EQ(oddCopy.GetData()[2], 3.0f);

    // A view stays a view.
    std::vector<float> external(3, 1.0f);
    const CAudioStream view = ViewOn(external);
    const CAudioStream viewCopy(view);
    EXPECT_EQ(viewCopy.GetData(), external.data());
    EXPECT_FALSE(viewCopy.OwnsData());

    // Assignment frees what it held and copies the same way.
    CAudioStream assigned(2);
    assigned = owned;
    EXPECT_NE(assigned.GetData(), owned.GetData());
    EXPECT_EQ(assigned.GetSamplesCount(), 4);
    // The same object turns from an owner into a view here, so its ownership has to follow the
    // source of the assignment and not its own earlier state.
    assigned = view;
    EXPECT_EQ(assigned.GetData(), external.data());
}

TEST(AudioStreamTest, StreamListsPointAtTheChannels)
{
    float left[4] = {1, 2, 3, 4};
    float right[4] = {5, 6, 7, 8};
    float* channels[2] = {left, right};

    // Without a length the streams know where their channels are but report zero samples until
    // SetBuffers supplies one.
    CAudioStreams streams(channels, 2);
    ASSERT_EQ(streams.GetCount(), 2);
    EXPECT_EQ(streams.GetItem(1).GetData(), right);
    EXPECT_EQ(streams.GetItem(1).GetSamplesCount(), 0);

    // With offset 1 the three samples set next are left[1] to left[3], the end of the array.
    streams.GetStream(0).SetOffset(1);
    streams.SetBuffers(channels, 3);
    EXPECT_EQ(streams.GetItem(0).GetSamplesCount(), 3);
    EXPECT_EQ(streams.GetItem(0).GetData(), left + 1) << "SetBuffers keeps the offset";
    EXPECT_EQ(streams.GetItem(1).GetStride(), 1);

    // A stream that owned a buffer frees it when pointed elsewhere.
    CAudioStreams* created = CAudioStreams::Create(2, 16);
    ASSERT_EQ(created->GetCount(), 2);
    EXPECT_EQ(created->GetItem(0).GetSamplesCount(), 16);
    EXPECT_NE(created->GetItem(0).GetData(), created->GetItem(1).GetData());
    // The streams now point at arrays on the stack. Had they kept their ownership flag, deleting
    // the list would try to free those arrays.
    created->SetBuffers(channels, 4);
    EXPECT_EQ(created->GetItem(1).GetData(), right);
    EXPECT_FALSE(created->GetStream(1).OwnsData());
    delete created;

    // A null pointer wins over the count of 3 and gives an empty list, while the list built from a
    // count alone does have its streams, just without data.
    CAudioStreams none(3, nullptr, true);
    EXPECT_EQ(none.GetCount(), 0);
    CAudioStreams plain(2);
    EXPECT_EQ(plain.GetItem(0).GetData(), nullptr);

    CAudioStream single(channels[0], 4);
    CAudioStreamToStreams one(&single);
    EXPECT_EQ(one.GetCount(), 1);
    // The adapter has a single stream to offer and returns it for any index, here 5.
    EXPECT_EQ(&one.GetItem(5), &single);
    CAudioStreamToStreams empty(nullptr);
    EXPECT_EQ(empty.GetCount(), 0);
    // The second argument passes ownership of the new stream to the adapter, so the test does not
    // delete it.
    CAudioStreamToStreams owning(new CAudioStream(8), true);
    EXPECT_EQ(owning.GetItem(0).GetSamplesCount(), 8);
}

TEST(AudioStreamTest, EmptyStreamsShareOneSilentCell)
{
    // Both items are the same object, and its stride of 0 maps all 128 samples onto one float. A
    // count of channels or samples thus costs no buffer, but a write through one item is seen
    // through the other.
    CEmptyStreams empty(2, 128);
    ASSERT_EQ(empty.GetCount(), 2);
    const IAudioStream& first = empty.GetItem(0);
    EXPECT_EQ(&first, &empty.GetItem(1));
    EXPECT_EQ(first.GetSamplesCount(), 128);
    EXPECT_EQ(first.GetStride(), 0);
    EXPECT_TRUE(first.IsSilent());

    // A filter writing into it leaves its last value in the cell.
    IAudioStream& writable = empty.GetItem(1);
    float* cell = writable.GetData();
    // With stride 0 the index is 0 on each pass, so the writes land on top of each other and 127
    // remains.
    for (int i = 0; i < 128; ++i)
        cell[i * writable.GetStride()] = static_cast<float>(i);
    // The flag went down when the loop's pointer was taken through the other item, which shows
    // that the flag is shared too.
    EXPECT_FALSE(first.IsSilent());
    writable.SetSilent(false);
    EXPECT_EQ(*first.GetData(), 127.0f);
    writable.SetSilent(true);
    EXPECT_TRUE(first.IsSilent());

    empty.SetSamplesCount(64);
    EXPECT_EQ(first.GetSamplesCount(), 64);
}

// ---------------------------------------------------------------------------
// Sample functions

TEST(AudioStreamFunctionsTest, CopyStreamHonoursBothStrides)
{
    // Sources hold 1 to 6 and targets start at zero. From offset 1 at stride 2 the source yields
    // 2, 4, 6; from offset 0 it yields 1, 3, 5, which land at indices 1, 3 and 5 of an interleaved
    // target.
    struct Case
    {
        const char* name;
        int sourceOffset, sourceStride, targetOffset, targetStride;
        int n;
        // The complete target is listed, so a write into a neighbouring channel or past n shows
        // up. In the shared cell case the cell ends up with the first sample, 2, and not the last,
        // 6.
        std::vector<float> expectedTarget;
    } cases[] = {
        {"plain to plain", 0, 1, 0, 1, 3, {1, 2, 3, 0, 0, 0}},
        {"interleaved right to plain", 1, 2, 0, 1, 3, {2, 4, 6, 0, 0, 0}},
        {"plain to interleaved left", 0, 1, 0, 2, 3, {1, 0, 2, 0, 3, 0}},
        {"interleaved to interleaved", 0, 2, 1, 2, 3, {0, 1, 0, 3, 0, 5}},
        {"into a shared cell", 1, 2, 2, 0, 3, {0, 0, 2, 0, 0, 0}},
        {"zero samples", 0, 1, 0, 1, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> source = Ramp(6);
        std::vector<float> target(6, 0.0f);
        const CAudioStream from(source.data(), 6 - c.sourceOffset, c.sourceOffset, c.sourceStride, false);
        // With stride 0 the size is the sample count itself, so it has to be n and not the number
        // of floats left in the vector.
        CAudioStream to(target.data(), c.targetStride == 0 ? c.n : 6 - c.targetOffset, c.targetOffset, c.targetStride,
                        false);
        CopyStream(from, to, c.n);
        EXPECT_EQ(target, c.expectedTarget);
        EXPECT_EQ(source, Ramp(6)) << "the source is only read";
    }
}

TEST(AudioStreamFunctionsTest, CopyStreamSpecialCases)
{
    // The same memory with the same stride: nothing, not even the flag.
    std::vector<float> shared = Ramp(4);
    // Two stream objects over one vector have separate flags. Raising the flag of b zeroes the
    // vector, and the 5 written afterwards would stand out if the copy did anything.
    CAudioStream a = ViewOn(shared);
    CAudioStream b = ViewOn(shared);
    b.SetSilent(true);
    shared[0] = 5.0f;
    CopyStream(a, b, 4);
    EXPECT_TRUE(b.IsSilent());
    EXPECT_EQ(shared[0], 5.0f);
    CopyStream(a, a, 4);

    // A source without data writes zeros.
    std::vector<float> target = Ramp(4);
    // A default stream has a null data pointer. The zeros are written as ordinary samples, so the
    // target ends up unflagged.
    CAudioStream nothing;
    CAudioStream to = ViewOn(target);
    CopyStream(nothing, to, 4);
    EXPECT_EQ(target, std::vector<float>(4, 0.0f));
    EXPECT_FALSE(to.IsSilent());

    // A silent source of at least n samples into exactly n: only the flag.
    std::vector<float> silentSource(8, 0.0f);
    CAudioStream quiet = ViewOn(silentSource);
    quiet.SetSilent(true);
    target = Ramp(4);
    // Assigning a fresh vector replaces the buffer behind target, so the earlier view no longer
    // fits and a new one is needed. Raising the flag on this one is enough to turn 1, 2, 3, 4 into
    // zeros.
    CAudioStream exact = ViewOn(target);
    CopyStream(quiet, exact, 4);
    EXPECT_TRUE(exact.IsSilent());
    EXPECT_EQ(target, std::vector<float>(4, 0.0f));

    // A silent source into a longer destination copies the zeros and leaves
    // the rest.
    std::vector<float> longer = Ramp(6);
    CAudioStream longStream = ViewOn(longer);
    // The flag speaks for a whole stream. Raising it on six samples when four are copied would
    // also wipe the 5 and 6 that must stay.
    CopyStream(quiet, longStream, 4);
    EXPECT_FALSE(longStream.IsSilent());
    EXPECT_EQ(longer, (std::vector<float>{0, 0, 0, 0, 5, 6}));

    // A destination without data takes nothing.
    CAudioStream noTarget;
    // This passes by returning normally; there is no memory to write to and nothing to compare.
    CopyStream(a, noTarget, 4);
}

TEST(AudioStreamFunctionsTest, StreamListCopiesFillFurtherDestinations)
{
    std::vector<float> s0 = Ramp(4, 1.0f), s1 = Ramp(4, 10.0f);
    std::vector<float> d0(4, 9.0f), d1(4, 9.0f), d2(4, 9.0f);
    CAudioStream src0 = ViewOn(s0), src1 = ViewOn(s1);
    CAudioStream dst0 = ViewOn(d0), dst1 = ViewOn(d1), dst2 = ViewOn(d2);

    // With more destinations than sources the last source is repeated, so mono input reaches all
    // three outputs.
    CStreamList oneSource({&src0});
    CStreamList three({&dst0, &dst1, &dst2});
    CopyStreams(oneSource, three, 4);
    EXPECT_EQ(d0, s0);
    EXPECT_EQ(d1, s0);
    EXPECT_EQ(d2, s0);

    CStreamList twoSources({&src0, &src1});
    CopyStreams(twoSources, three, 4);
    EXPECT_EQ(d1, s1);
    EXPECT_EQ(d2, s1) << "further destinations get the last source";

    // This variant does not repeat the last source: the destinations beyond the first are
    // silenced, replacing the samples the previous copy left there.
    CopyStreamsOrSilence(oneSource, three, 4);
    EXPECT_EQ(d0, s0);
    EXPECT_TRUE(dst1.IsSilent());
    EXPECT_EQ(d2, std::vector<float>(4, 0.0f));

    // Assigning four values to a vector of four reuses its buffer, so dst0 still points at the
    // right memory.
    d0.assign(4, 9.0f);
    CStreamList noSources({});
    CopyStreams(noSources, three, 4);
    EXPECT_EQ(d0, std::vector<float>(4, 9.0f)) << "nothing from an empty list";
    CopyStreamsOrSilence(noSources, three, 4);
    EXPECT_TRUE(dst0.IsSilent());
    EXPECT_EQ(d0, std::vector<float>(4, 0.0f));
}

TEST(AudioStreamFunctionsTest, MixAddsUnlessTheSourceIsSilent)
{
    std::vector<float> source = Ramp(6);
    std::vector<float> target(3, 1.0f);
    const CAudioStream right(source.data(), 6, 1, 2, false);
    CAudioStream to = ViewOn(target);
    // Raising the flag zeroes the initial ones, so the mix yields 2, 4, 6 and not 3, 5, 7.
    to.SetSilent(true); // zeros; mixing takes write access
    MixStream(right, to, 3);
    EXPECT_EQ(target, (std::vector<float>{2, 4, 6}));
    EXPECT_FALSE(to.IsSilent());

    std::vector<float> silentSamples(3, 7.0f);
    CAudioStream silent(silentSamples.data(), 3, 0, 1, false);
    silent.SetSilent(true);
    silentSamples[0] = 7.0f; // a flagged source is skipped, whatever it holds
    MixStream(silent, to, 3);
    EXPECT_EQ(target, (std::vector<float>{2, 4, 6}));

    CAudioStream noData;
    // A null data pointer on either side makes the mix a no-op, so the target stays as it was.
    MixStream(noData, to, 3);
    MixStream(right, noData, 3);
    EXPECT_EQ(target, (std::vector<float>{2, 4, 6}));

    std::vector<float> d1(3, 0.0f);
    CAudioStream to1 = ViewOn(d1);
    CStreamList sources({const_cast<CAudioStream*>(&right)});
    CStreamList targets({&to, &to1});
    MixStreams(sources, targets, 3);
    // The single source goes to both targets: 2, 4, 6 is added to the same values already in the
    // first, and to zeros in the second.
    EXPECT_EQ(target, (std::vector<float>{4, 8, 12}));
    EXPECT_EQ(d1, (std::vector<float>{2, 4, 6}));
}

TEST(AudioStreamFunctionsTest, ApplyGainFlushesDenormalProducts)
{
    struct Case
    {
        // Flushing applies to gains below 1, the ones that can push a normal sample into the
        // denormal range. The last row shows the other side: FLT_MIN / 4 times 1.5 is still
        // denormal, yet it is stored unchanged.
        float sample, gain, expected;
    } cases[] = {
        {FLT_MIN, 0.5f, 0.0f},                // smallest normal halved: denormal, stored as 0
        {-FLT_MIN, 0.5f, 0.0f},               // negative side, stored as +0
        {FLT_MIN * 4.0f, 0.5f, FLT_MIN * 2},  // still normal
        {1.0f, 0.25f, 0.25f},                 // plain scaling
        {FLT_MIN, 1.0f, FLT_MIN},             // unity keeps the sample
        {FLT_MIN / 2.0f, 2.0f, FLT_MIN},      // a gain above 1 is not flushed
        {FLT_MIN / 4.0f, 1.5f, FLT_MIN * 0.375f}, // a denormal product above unity gain stays
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sample);
        std::vector<float> samples(2, c.sample);
        CAudioStream stream = ViewOn(samples);
        ApplyGain(stream, c.gain, 2);
        EXPECT_EQ(samples[0], c.expected);
        EXPECT_EQ(samples[1], c.expected);
        if (c.expected == 0.0f)
        {
            // EXPECT_EQ treats -0 and +0 as equal, so the sign bit has to be tested separately to
            // tell them apart.
            EXPECT_FALSE(std::signbit(samples[0]));
        }
    }
}

TEST(AudioStreamFunctionsTest, ApplyGainSkipsSilentStreamsAndHonoursStride)
{
    std::vector<float> samples = Ramp(6);
    CAudioStream left(samples.data(), 6, 0, 2, false);
    // Two samples at stride 2 are indices 0 and 2, so 1 becomes 2 and 3 becomes 6. The third
    // sample of the channel, 5 at index 4, lies beyond n and stays.
    ApplyGain(left, 2.0f, 2);
    EXPECT_EQ(samples, (std::vector<float>{2, 2, 6, 4, 5, 6}));

    // A whole silent stream is left alone and stays flagged.
    CAudioStream whole = ViewOn(samples);
    whole.SetSilent(true);
    // Put in behind the flag as a marker: a gain that ignored the flag would turn it into 6.
    samples[0] = 3.0f;
    ApplyGain(whole, 2.0f, 6);
    EXPECT_EQ(samples[0], 3.0f);
    EXPECT_TRUE(whole.IsSilent());
    // Part of one is scaled (and loses the flag through write access).
    ApplyGain(whole, 2.0f, 1);
    EXPECT_EQ(samples[0], 6.0f);
    EXPECT_FALSE(whole.IsSilent());

    // A shared cell is scaled once, not once per sample.
    CEmptyStream cell(8);
    // Taking write access also clears the flag, without which the gain would skip the cell.
    cell.GetData()[0] = 1.0f;
    // Halving once per sample would leave 1/256 in the cell instead of 0.5.
    ApplyGain(cell, 0.5f, 8);
    EXPECT_EQ(cell.GetData()[0], 0.5f);

    std::vector<float> a(2, 1.0f), b(2, 2.0f);
    CAudioStream sa = ViewOn(a), sb = ViewOn(b);
    CStreamList list({&sa, &sb});
    ApplyGain(list, 3.0f, 2);
    EXPECT_EQ(a, (std::vector<float>{3, 3}));
    EXPECT_EQ(b, (std::vector<float>{6, 6}));
}

TEST(AudioStreamFunctionsTest, SilenceStreamRaisesTheFlagForWholeStreams)
{
    // Whole stream, flag clear: zeroed and flagged.
    std::vector<float> samples = Ramp(4);
    CAudioStream stream = ViewOn(samples);
    // The count equals the stream's length, which is the condition for raising the flag; with
    // fewer samples the rest may still hold sound.
    SilenceStream(stream, 4);
    EXPECT_TRUE(stream.IsSilent());
    EXPECT_EQ(samples, std::vector<float>(4, 0.0f));

    // Whole stream, already flagged: only the flag is looked at, nothing is
    // written (the value put behind the stream's back survives).
    samples[2] = 8.0f;
    SilenceStream(stream, 4);
    EXPECT_EQ(samples[2], 8.0f);

    // Shorter: n zeros, flag clear.
    samples = Ramp(4);
    // The vector has just received a new buffer, so the test needs a new view, and that view
    // starts with its flag clear.
    CAudioStream partial = ViewOn(samples);
    SilenceStream(partial, 2);
    EXPECT_EQ(samples, (std::vector<float>{0, 0, 3, 4}));
    EXPECT_FALSE(partial.IsSilent());

    SilenceStream(partial, 0);
    EXPECT_EQ(samples, (std::vector<float>{0, 0, 3, 4}));

    CEmptyStream cell(4);
    cell.GetData()[0] = 2.0f;
    // Although 2 is fewer than the stream's 4 samples, the flag goes up: with stride 0, zeroing
    // the one cell silences the whole stream.
    SilenceStream(cell, 2);
    EXPECT_TRUE(cell.IsSilent());

    // ZeroStream writes every sample and raises the flag.
    std::vector<float> frames = Ramp(6);
    CAudioStream right(frames.data(), 6, 1, 2, false);
    ZeroStream(right);
    EXPECT_TRUE(right.IsSilent());
    EXPECT_EQ(frames, (std::vector<float>{1, 0, 3, 0, 5, 0}));
    CAudioStream nothing;
    ZeroStream(nothing);
    // Without data there is nothing to zero and the flag stays down, so a cleared flag after
    // ZeroStream does not imply sound. The list version below has to pass over such an item too.
    EXPECT_FALSE(nothing.IsSilent());
    std::vector<float> other = Ramp(2);
    CAudioStream otherStream = ViewOn(other);
    CStreamList list({&otherStream, &nothing});
    ZeroStreams(list);
    EXPECT_EQ(other, std::vector<float>(2, 0.0f));
}

TEST(AudioStreamFunctionsTest, SilenceTestsCompareMagnitudesWithTheThreshold)
{
    // An ordinary stream is silent when its largest magnitude is at most the threshold, while a
    // shared cell must be strictly below it. The rows at exactly 1e-10 pin down that difference. A
    // NaN must count as sound, although comparisons with it come out false.
    struct Case
    {
        const char* name;
        std::vector<float> samples;
        int stride;
        bool expected;
    } cases[] = {
        {"largest exactly at threshold", {0.0f, -1e-10f, 5e-11f}, 1, true},
        {"above threshold", {0.0f, 2e-10f}, 1, false},
        {"negative above threshold", {-2e-10f, 0.0f}, 1, false},
        {"not a number", {0.0f, NAN}, 1, false},
        {"shared cell exactly at threshold", {1e-10f}, 0, false},
        {"shared cell below threshold", {5e-11f}, 0, true},
        {"interleaved ignores other channel", {0.0f, 1.0f, 0.0f, 1.0f}, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The table row is const, and a stream needs a pointer to writable floats, hence the local
        // copy.
        std::vector<float> samples = c.samples;
        const CAudioStream stream(samples.data(), static_cast<int>(samples.size()), 0, c.stride, false);
        EXPECT_EQ(IsStreamSilent(stream, 1e-10f), c.expected);
    }

    std::vector<float> loud(4, 1.0f);
    CAudioStream flagged = ViewOn(loud);
    flagged.SetSilent(true);
    // Raising the flag has zeroed the vector, so one loud sample is put back to show that the
    // samples are not consulted.
    loud[0] = 1.0f;
    EXPECT_TRUE(IsStreamSilent(flagged, 1e-10f)) << "the flag answers first";
    CEmptyStream noSamples(0);
    // Write access clears the flag and the cell is loud, so the answer can only come from the
    // sample count of 0.
    noSamples.GetData()[0] = 1.0f;
    EXPECT_TRUE(IsStreamSilent(noSamples, 1e-10f));

    std::vector<float> quiet(4, 0.0f);
    CAudioStream quietStream = ViewOn(quiet);
    // This view shares the vector with the flagged stream but has its own clear flag, so the 1 in
    // the first cell is noticed here and ignored there.
    CAudioStream loudStream = ViewOn(loud);
    CStreamList empty({});
    CStreamList allQuiet({&quietStream, &flagged});
    CStreamList mixed({&quietStream, &loudStream});
    // A list without streams counts as silent. At threshold 0 plain zeros still pass, because
    // equality is accepted.
    EXPECT_TRUE(AreStreamsSilent(empty, 0.0f));
    EXPECT_TRUE(AreStreamsSilent(allQuiet, 0.0f));
    EXPECT_FALSE(AreStreamsSilent(mixed, 0.0f));
}

// The test compares the address ranges from first to last sample, not the samples themselves. Two
// interleaved channels covering 0 to 6 and 1 to 7 therefore overlap although they share no cell.
TEST(AudioStreamFunctionsTest, OverlapComparesSampleSpans)
{
    std::vector<float> buffer(16, 0.0f);
    float* base = buffer.data();
    struct Case
    {
        const char* name;
        int offsetA, sizeA, strideA, offsetB, sizeB, strideB;
        bool expected;
    } cases[] = {
        {"two channels of one interleaved buffer", 0, 8, 2, 1, 8, 2, true},
        {"disjoint halves", 0, 8, 1, 8, 8, 1, false},
        {"touching at the last sample", 0, 9, 1, 8, 8, 1, true},
        {"span ends before the other starts", 0, 7, 2, 7, 2, 1, false},
        {"shared cell inside a span", 0, 16, 1, 5, 4, 0, true},
        {"no samples", 0, 0, 1, 0, 16, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CAudioStream a(base, c.sizeA, c.offsetA, c.strideA, false);
        const CAudioStream b(base, c.sizeB, c.offsetB, c.strideB, false);
        EXPECT_EQ(StreamsOverlap(a, b), c.expected);
        // Swapping the arguments must give the same answer, whichever span starts first.
        EXPECT_EQ(StreamsOverlap(b, a), c.expected);
    }
    const CAudioStream one(base, 4, 0, 1, false);
    EXPECT_TRUE(StreamsOverlap(one, one));
    // Streams without data do not overlap even with themselves, unlike the stream compared with
    // itself just above.
    const CAudioStream none;
    EXPECT_FALSE(StreamsOverlap(none, none));
}

TEST(AudioStreamFunctionsTest, CrossfadeLengths)
{
    struct Case
    {
        float startGain, step;
        int n;
        float endGain;
        // True while the gain has not reached the end the step leads to. From 0, 32 steps of 1/64
        // reach 0.5 and the fade goes on; 100 steps would pass 1, so the gain is clamped and the
        // fade is over.
        bool underWay;
    } cases[] = {
        {0.0f, 1.0f / 64, 64, 1.0f, false},
        {0.0f, 1.0f / 64, 32, 0.5f, true},
        {0.0f, 1.0f / 64, 100, 1.0f, false}, // clamped at 1
        {1.0f, -1.0f / 64, 64, 0.0f, false},
        {1.0f, -1.0f / 64, 16, 0.75f, true},
        {0.5f, 1.0f / 64, 0, 0.5f, true},
        {1.0f, 0.0f, 8, 1.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        std::vector<float> a(128, 1.0f), b(128, 3.0f), out(128, 0.0f);
        CAudioStream first = ViewOn(a), second = ViewOn(b), output = ViewOn(out);
        CStreamList firsts({&first}), seconds({&second}), outputs({&output});
        float gain = c.startGain;
        // The gain is passed by reference and comes back advanced by n steps, ready for the next
        // block.
        EXPECT_EQ(CrossfadeStreams(firsts, seconds, outputs, c.n, gain, c.step), c.underWay);
        EXPECT_FLOAT_EQ(gain, c.endGain);
        // Each sample is (second - first) x g + first with g before its step.
        float g = c.startGain;
        for (int i = 0; i < c.n; ++i)
        {
            // With first = 1 and second = 3 the mix is (3 - 1) * g + 1. The gain is used before it
            // steps, so the first sample has exactly the start gain.
            ASSERT_FLOAT_EQ(out[static_cast<size_t>(i)], 2.0f * g + 1.0f) << i;
            g = std::min(1.0f, std::max(0.0f, g + c.step));
        }
    }
}

TEST(AudioStreamFunctionsTest, CrossfadeChannelsAndLimit)
{
    std::vector<float> a0(4, 1.0f), b0(4, 2.0f), b1(4, 4.0f);
    std::vector<float> o0(4, 0.0f), o1(4, 0.0f), o2(4, 0.0f);
    CAudioStream fa0 = ViewOn(a0), sb0 = ViewOn(b0), sb1 = ViewOn(b1);
    CAudioStream out0 = ViewOn(o0), out1 = ViewOn(o1), out2 = ViewOn(o2);
    CStreamList firsts({&fa0}), seconds({&sb0, &sb1}), outputs({&out0, &out1, &out2});

    float gain = 0.5f;
    // The last argument limits the work to two channels. At gain 0.5 channel 0 gives (2 - 1) * 0.5
    // + 1 = 1.5, and channel 1 gives (4 - 1) * 0.5 + 1 = 2.5.
    EXPECT_TRUE(CrossfadeStreams(firsts, seconds, outputs, 4, gain, 0.0f, 2));
    EXPECT_EQ(o0, std::vector<float>(4, 1.5f));
    EXPECT_EQ(o1, std::vector<float>(4, 2.5f)) << "a missing first channel reads the last one";
    EXPECT_EQ(o2, std::vector<float>(4, 0.0f)) << "beyond the limit";

    // Every channel starts from the stored gain.
    gain = 0.0f;
    // Two steps of 0.25 take the gain to 0.5. If it ran on from channel to channel, channel 2
    // would start at 1 and its first sample would be 4, not 1.
    EXPECT_TRUE(CrossfadeStreams(firsts, seconds, outputs, 2, gain, 0.25f));
    EXPECT_EQ(o0[1], 1.25f);
    EXPECT_EQ(o2[0], 4.0f - 3.0f) << "channel 2 reads second channel 1 with g = 0";
    EXPECT_EQ(o2[1], 0.25f * 3.0f + 1.0f);
    EXPECT_FLOAT_EQ(gain, 0.5f);

    CStreamList noOutputs({});
    gain = 0.25f;
    // The stored gain is advanced by processing a channel, so without outputs it stays at 0.25,
    // and the result still reports an unfinished fade.
    EXPECT_TRUE(CrossfadeStreams(firsts, seconds, noOutputs, 4, gain, 0.5f));
    EXPECT_EQ(gain, 0.25f) << "unchanged without a channel";
}

TEST(AudioStreamFunctionsTest, FadeWritesTheLastInputToFurtherOutputs)
{
    std::vector<float> in(8, 2.0f);
    std::vector<float> o0(8, 9.0f), o1(8, 9.0f);
    CAudioStream input = ViewOn(in), out0 = ViewOn(o0), out1 = ViewOn(o1);
    CStreamList inputs({&input}), outputs({&out0, &out1});
    float gain = 0.0f;
    // Samples are 2 * g with g = 0, 0.125, 0.25, 0.375. The 9s behind them show that nothing past
    // n is written.
    EXPECT_TRUE(FadeStreams(inputs, outputs, 4, gain, 0.125f));
    const std::vector<float> expected = {0.0f, 0.25f, 0.5f, 0.75f, 9.0f, 9.0f, 9.0f, 9.0f};
    EXPECT_EQ(o0, expected);
    EXPECT_EQ(o1, expected);
    EXPECT_EQ(gain, 0.5f);
    // Continuing from 0.5, the gain reaches 1 after four more steps: sample 3 is 2 * 0.875 = 1.75
    // and sample 4 is already at full level.
    EXPECT_FALSE(FadeStreams(inputs, outputs, 8, gain, 0.125f));
    EXPECT_EQ(gain, 1.0f);
    EXPECT_EQ(o0[3], 1.75f);
    EXPECT_EQ(o0[4], 2.0f) << "held at 1 once reached";
}

// ---------------------------------------------------------------------------
// Real-time behaviour

TEST(AudioStreamRealTimeTest, AllocationCounterSeesThisThreadsAllocations)
{
    CScopedAllocationCounter counter;
    // The volatile pointers keep the compiler from removing a new and delete pair whose result is
    // otherwise unused.
    int* volatile single = new int(3);
    float* volatile array = new float[4];
    // Counts are stored in locals before any assertion runs, since the test macros may allocate
    // themselves.
    const long long afterTwo = counter.GetCount();
    delete single;
    delete[] array;
    const long long afterDeletes = counter.GetCount();
    EXPECT_EQ(afterTwo, 2);
    EXPECT_EQ(afterDeletes, 2) << "releases are not allocations";

    // Counts are per thread: another thread's allocations stay its own.
    long long seenByWorker = -1;
    std::thread worker([&seenByWorker] {
        CScopedAllocationCounter workerCounter;
        for (int i = 0; i < 50; ++i)
        {
            int* volatile block = new int(i);
            delete block;
        }
        seenByWorker = workerCounter.GetCount();
    });
    worker.join();
    const long long seenHere = counter.GetCount();
    EXPECT_EQ(seenByWorker, 50);
    // Starting a thread may allocate on this thread, so the exact count is not known. Together
    // with the two allocations above, the worker's 50 would reach at least 52 if they were counted
    // here.
    EXPECT_LT(seenHere, 50 + 2);
}

TEST(AudioStreamRealTimeTest, BlockFunctionsAllocateNothing)
{
    const int n = 256;
    std::vector<float> a(2 * n, 0.25f), b(2 * n, 0.5f), c(n, 0.0f), d(n, 0.0f);
    float* channels[2] = {c.data(), d.data()};
    CAudioStreams host(channels, 2);
    CAudioStream left(a.data(), 2 * n, 0, 2, false), right(a.data(), 2 * n, 1, 2, false);
    CAudioStream other = ViewOn(b);
    CStreamList sources({&left, &right}), seconds({&other});
    CDynamicAudioStreams scratch;
    // Vectors, lists and scratch buffers get their full size before the counter exists; growing
    // them inside the loop would count as an allocation.
    scratch.GetStorage().SetSize(2, false);
    for (int i = 0; i < 2; ++i)
        scratch.GetStorage()[i].SetSamplesCount(n); // sizing belongs to Init
    CEmptyStreams silentInput(2, n);

    CScopedAllocationCounter counter;
    // Several blocks are run so that an allocation occurring after the first one is caught as
    // well.
    for (int block = 0; block < 4; ++block)
    {
        host.SetBuffers(channels, n);
        for (int i = 0; i < 2; ++i)
            scratch.GetStorage()[i].SetSamplesCount(n - block);
        CopyStreams(sources, host, n);
        // The length falls from 256 to 253 over the blocks, which a dynamic stream handles inside
        // its existing capacity.
        CopyStreams(sources, scratch, n - block);
        CopyStreamsOrSilence(silentInput, host, n);
        MixStreams(sources, host, n);
        ApplyGain(host, 0.5f, n);
        // The two calls take different paths: the whole stream ends up flagged, while half of it
        // is just zeroed.
        SilenceStream(host.GetItem(0), n);
        SilenceStream(host.GetItem(1), n / 2);
        ZeroStreams(scratch);
        (void)AreStreamsSilent(host, 1e-10f);
        (void)StreamsOverlap(left, right);
        // The crossfade takes this gain from 0 to 1 in n steps, and the fade that follows runs
        // back down from there.
        float gain = 0.0f;
        (void)CrossfadeStreams(sources, seconds, host, n, gain, 1.0f / n);
        (void)FadeStreams(sources, scratch, n - block, gain, -1.0f / n);
        host.GetItem(0).SetSilent(true);
        scratch.GetItem(1).SetSilent(true);
    }
    // Read before the assertion, so that memory used by the test macros cannot be counted.
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
}
