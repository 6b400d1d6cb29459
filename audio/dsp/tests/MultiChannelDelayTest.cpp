#include "audio/dsp/MultiChannelDelay.h"

#include "audio/dsp/AudioStreams.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CMultiChannelDelay;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IAudioStreams;

namespace {

// `channels` plain streams of `samples` floats each.
struct CStreams
{
    CStreams(int channels, int samples) : buffers(channels, std::vector<float>(samples, 0.0f)), list(channels)
    {
        for (int c = 0; c < channels; ++c)
            list.GetStream(c).SetBuffer(buffers[c].data(), samples, 1);
    }

    void Fill(int channel, const std::vector<float>& values)
    {
        buffers[channel] = values;
        list.GetStream(channel).SetBuffer(buffers[channel].data(), static_cast<int>(values.size()), 1);
    }

    std::vector<std::vector<float>> buffers;
    CAudioStreams list;
};

CProcessingBlock Block(IAudioStreams* inputs, IAudioStreams* outputs, int samples)
{
    CProcessingBlock block;
    block.inputs = inputs;
    block.outputs = outputs;
    block.samplesCount = samples;
    return block;
}

// Runs one channel through the delay and answers what came out.
std::vector<float> RunDelay(CMultiChannelDelay& delay, const std::vector<float>& input)
{
    const int n = static_cast<int>(input.size());
    CStreams in(1, n);
    CStreams out(1, n);
    in.Fill(0, input);
    delay.Process(Block(&in.list, &out.list, n));
    return out.buffers[0];
}

std::vector<float> Ramp(int n, float first)
{
    std::vector<float> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = first + static_cast<float>(i);
    return values;
}

} // namespace

TEST(MultiChannelDelayTest, ImpulseComesOutExactlyTheDelayLater)
{
    // Delays up to and including the buffer size, across block boundaries.
    const int delays[] = {1, 2, 3, 4, 7, 8, 31, 64, 100, 255, 256};
    const int block = 37;
    for (int d : delays)
    {
        CMultiChannelDelay delay(1);
        delay.SetDelay(d);
        ASSERT_GE(delay.GetBuffer(0).GetCount(), d);
        std::vector<float> output;
        for (int b = 0; b * block < d + 2 * block; ++b)
        {
            std::vector<float> input(block, 0.0f);
            if (b == 0)
                input[5] = 1.0f;
            const std::vector<float> out = RunDelay(delay, input);
            output.insert(output.end(), out.begin(), out.end());
        }
        for (int i = 0; i < static_cast<int>(output.size()); ++i)
            ASSERT_EQ(output[i], i == 5 + d ? 1.0f : 0.0f) << "delay " << d << " sample " << i;
    }
}

TEST(MultiChannelDelayTest, EachChannelKeepsItsOwnDelay)
{
    CMultiChannelDelay delay(3);
    delay.Resize(16, -1);
    ASSERT_TRUE(delay.SetChannelDelay(0, 0));
    ASSERT_TRUE(delay.SetChannelDelay(1, 2));
    ASSERT_TRUE(delay.SetChannelDelay(2, 16));

    const int n = 40;
    CStreams in(3, n);
    CStreams out(3, n);
    for (int c = 0; c < 3; ++c)
        in.buffers[c][3] = 1.0f + static_cast<float>(c);
    delay.Process(Block(&in.list, &out.list, n));
    const int expected[] = {3, 5, 19};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(out.buffers[c][i], i == expected[c] ? 1.0f + static_cast<float>(c) : 0.0f)
                << "channel " << c << " sample " << i;
}

TEST(MultiChannelDelayTest, SmallDelaysRoundTheBufferToAPowerOfTwo)
{
    CMultiChannelDelay delay(1);
    delay.SetDelay(3);
    EXPECT_EQ(delay.GetBuffer(0).GetCount(), 4);
    EXPECT_EQ(RunDelay(delay, {1, 2, 3, 4, 5}), (std::vector<float>{0, 0, 0, 1, 2}));

    CMultiChannelDelay one(1);
    one.SetDelay(1);
    EXPECT_EQ(one.GetBuffer(0).GetCount(), 2);
    EXPECT_EQ(RunDelay(one, {1, 2, 3}), (std::vector<float>{0, 1, 2}));

    // A delay equal to the size: the buffer stays and reads its oldest sample.
    CMultiChannelDelay four(1);
    four.SetDelay(4);
    EXPECT_EQ(four.GetBuffer(0).GetCount(), 4);
    EXPECT_EQ(RunDelay(four, {1, 2, 3, 4, 5, 6}), (std::vector<float>{0, 0, 0, 0, 1, 2}));
}

TEST(MultiChannelDelayTest, NoDelayPassesThroughAndStillRecords)
{
    CMultiChannelDelay delay(1);
    delay.Resize(256, -1);
    const std::vector<float> input = Ramp(64, 1.0f);
    EXPECT_EQ(RunDelay(delay, input), input);

    // 256 >= 100 and maxDelay 256 >= 100: the history is kept and the first
    // delayed block already carries the recorded input.
    delay.SetDelay(100);
    EXPECT_EQ(delay.GetBuffer(0).GetCount(), 256);
    const std::vector<float> out = RunDelay(delay, std::vector<float>(64, 0.0f));
    for (int i = 0; i < 64; ++i)
    {
        // Output i is input 64 + i - 100 of the stream so far.
        const int source = 64 + i - 100;
        EXPECT_EQ(out[i], source >= 0 ? input[source] : 0.0f) << i;
    }
}

TEST(MultiChannelDelayTest, GrowingTheDelayNeverReadsUnwrittenSamples)
{
    struct Case
    {
        const char* name;
        int resize;  // maxDelay given to Resize first (-1: none)
        int before;  // delay set before (0: none)
        int after;   // delay then set
        int size;    // buffer size expected after
    } cases[] = {
        {"beyond the resized size", 256, 0, 300, 512},
        {"maxDelay below the delay shrinks", -1, 1000, 100, 128},
        {"grow from a small delay", -1, 3, 1000, 1024},
        {"from a fresh one-sample buffer", -1, 0, 1, 2},
    };
    for (const Case& c : cases)
    {
        CMultiChannelDelay delay(2);
        if (c.resize >= 0)
            delay.Resize(c.resize, -1);
        if (c.before > 0)
            delay.SetDelay(c.before);
        // Fill the old buffer with non-zero history of another size.
        RunDelay(delay, std::vector<float>(2048, 0.75f));
        delay.SetDelay(c.after);
        EXPECT_EQ(delay.GetBuffer(0).GetCount(), c.size) << c.name;
        EXPECT_EQ(delay.GetBuffer(1).GetCount(), c.size) << c.name;
        // Until the delay has passed, the new buffer delivers zeros only.
        const std::vector<float> out = RunDelay(delay, std::vector<float>(c.after, 1.0f));
        for (int i = 0; i < c.after; ++i)
            ASSERT_EQ(out[i], 0.0f) << c.name << " sample " << i;
        EXPECT_EQ(RunDelay(delay, {1.0f})[0], 1.0f) << c.name;
    }
}

TEST(MultiChannelDelayTest, DelaysLargerThanTheBufferAreRefusedOrClamped)
{
    CMultiChannelDelay delay(2);
    delay.Resize(8, -1);
    EXPECT_EQ(delay.GetBuffer(0).GetCount(), 8);

    // SetChannelDelay does not touch the buffers, so it refuses what they
    // cannot hold instead of wrapping around them.
    EXPECT_TRUE(delay.SetChannelDelay(0, 8));
    EXPECT_FALSE(delay.SetChannelDelay(0, 9));
    EXPECT_EQ(delay.GetChannelDelay(0), 8);
    EXPECT_FALSE(delay.SetChannelDelay(2, 1));
    EXPECT_FALSE(delay.SetChannelDelay(-1, 1));

    std::vector<float> impulse(20, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> out = RunDelay(delay, impulse);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(out[i], i == 8 ? 1.0f : 0.0f) << i;

    // Shrinking the buffers for a shorter common delay keeps them long
    // enough for the delay a channel still holds.
    CMultiChannelDelay shared(2);
    shared.SetDelay(500);
    ASSERT_TRUE(shared.SetChannelDelay(1, 3));
    shared.PrepareBuffers(100);
    EXPECT_GE(shared.GetBuffer(0).GetCount(), 500);
    EXPECT_EQ(shared.GetChannelDelay(0), 500);

    // Requests beyond the supported length are clamped, never wrapped.
    CMultiChannelDelay huge(1);
    huge.SetDelay(CMultiChannelDelay::kMaxDelay + 12345);
    EXPECT_EQ(huge.GetChannelDelay(0), CMultiChannelDelay::kMaxDelay);
    EXPECT_GE(huge.GetBuffer(0).GetCount(), huge.GetChannelDelay(0));
    huge.Resize(2147483647, -1);
    EXPECT_EQ(huge.GetMaxDelay(), CMultiChannelDelay::kMaxDelay);
}

TEST(MultiChannelDelayTest, ResizeKeepsChannelsAndZeroesBuffers)
{
    CMultiChannelDelay delay(1);
    EXPECT_EQ(delay.GetChannelsCount(), 1);
    delay.SetDelay(4);
    RunDelay(delay, {1, 2, 3, 4, 5});
    delay.Resize(10, 3);
    EXPECT_EQ(delay.GetChannelsCount(), 3);
    EXPECT_EQ(delay.GetMaxDelay(), 10);
    EXPECT_EQ(delay.GetChannelDelay(0), 4);
    EXPECT_EQ(delay.GetChannelDelay(2), 0);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(delay.GetBuffer(c).GetCount(), 16);
        EXPECT_EQ(delay.GetBuffer(c).GetPosition(), 0);
    }
    // The history is gone.
    EXPECT_EQ(RunDelay(delay, {9, 9, 9, 9, 9}), (std::vector<float>{0, 0, 0, 0, 9}));

    // A negative count keeps the channels.
    delay.Resize(4, -1);
    EXPECT_EQ(delay.GetChannelsCount(), 3);
    EXPECT_EQ(delay.GetBuffer(0).GetCount(), 16);
}

TEST(MultiChannelDelayTest, ChannelCountsFollowTheSmallestList)
{
    const int n = 8;
    {
        // Three inputs, two outputs, two channels: two channels processed.
        CMultiChannelDelay delay(2);
        delay.SetDelay(1);
        CStreams in(3, n);
        CStreams out(2, n);
        for (int c = 0; c < 3; ++c)
            in.buffers[c][0] = 1.0f;
        delay.Process(Block(&in.list, &out.list, n));
        EXPECT_EQ(out.buffers[0][1], 1.0f);
        EXPECT_EQ(out.buffers[1][1], 1.0f);
    }
    {
        // One input, two outputs: output 1 is set silent.
        CMultiChannelDelay delay(2);
        delay.SetDelay(1);
        CStreams in(1, n);
        CStreams out(2, n);
        in.buffers[0][0] = 1.0f;
        out.buffers[1].assign(n, 0.5f);
        delay.Process(Block(&in.list, &out.list, n));
        EXPECT_EQ(out.buffers[0][1], 1.0f);
        EXPECT_TRUE(out.list.GetStream(1).IsSilent());
        EXPECT_EQ(out.buffers[1], std::vector<float>(n, 0.0f));
    }
    {
        // Outputs beyond the channel count are not touched.
        CMultiChannelDelay delay(1);
        CStreams in(2, n);
        CStreams out(2, n);
        out.buffers[1].assign(n, 0.5f);
        delay.Process(Block(&in.list, &out.list, n));
        EXPECT_FALSE(out.list.GetStream(1).IsSilent());
        EXPECT_EQ(out.buffers[1], std::vector<float>(n, 0.5f));
        // No output list: nothing happens, nothing is recorded.
        delay.Process(Block(&in.list, nullptr, n));
    }
}

TEST(MultiChannelDelayTest, BlockWithoutInputsPlaysTheTailOut)
{
    CMultiChannelDelay delay(2);
    delay.Resize(8, -1);
    ASSERT_TRUE(delay.SetChannelDelay(0, 3));
    const int n = 4;
    CStreams in(2, n);
    CStreams out(2, n);
    in.Fill(0, {1, 2, 3, 4});
    in.Fill(1, {5, 6, 7, 8});
    delay.Process(Block(&in.list, &out.list, n));
    EXPECT_EQ(out.buffers[0], (std::vector<float>{0, 0, 0, 1}));

    out.buffers[1].assign(n, 0.5f);
    delay.Process(Block(nullptr, &out.list, n));
    EXPECT_EQ(out.buffers[0], (std::vector<float>{2, 3, 4, 0}));
    // The channel without delay is silenced.
    EXPECT_TRUE(out.list.GetStream(1).IsSilent());
    EXPECT_EQ(out.buffers[1], std::vector<float>(n, 0.0f));
}

// A host points its streams at new buffers for every block and the flags
// stay as they were: an output the delay cleared in the last block is still
// flagged silent over a buffer that holds other audio now.
TEST(MultiChannelDelayTest, ClearedOutputsGetZerosEvenWhenAlreadyFlaggedSilent)
{
    struct CCase
    {
        const char* what;
        bool withInputs;
    };
    const CCase cases[] = {{"output without an input", true}, {"channel without delay, no inputs", false}};
    const int n = 8;
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMultiChannelDelay delay(2);
        CStreams in(1, n);
        CStreams out(2, n);
        out.buffers[1].assign(n, 0.5f);
        IAudioStreams* inputs = c.withInputs ? &in.list : nullptr;
        delay.Process(Block(inputs, &out.list, n));
        ASSERT_TRUE(out.list.GetStream(1).IsSilent());

        out.Fill(1, std::vector<float>(n, 0.5f));
        ASSERT_TRUE(out.list.GetStream(1).IsSilent());
        delay.Process(Block(inputs, &out.list, n));
        EXPECT_TRUE(out.list.GetStream(1).IsSilent());
        EXPECT_EQ(out.buffers[1], std::vector<float>(n, 0.0f));
    }
}

TEST(MultiChannelDelayTest, InPlaceAndStridedStreams)
{
    // In place: the same streams in and out.
    CMultiChannelDelay delay(1);
    delay.SetDelay(2);
    CStreams io(1, 5);
    io.Fill(0, {1, 2, 3, 4, 5});
    delay.Process(Block(&io.list, &io.list, 5));
    EXPECT_EQ(io.buffers[0], (std::vector<float>{0, 0, 1, 2, 3}));

    // Interleaved stereo: stride 2 on both sides.
    CMultiChannelDelay stereo(2);
    stereo.SetDelay(1);
    std::vector<float> interleaved = {1, 10, 2, 20, 3, 30};
    std::vector<float> result(6, -1.0f);
    CAudioStreams in(2);
    CAudioStreams out(2);
    for (int c = 0; c < 2; ++c)
    {
        in.GetStream(c).SetBuffer(interleaved.data() + c, 5, 2);
        out.GetStream(c).SetBuffer(result.data() + c, 5, 2);
    }
    stereo.Process(Block(&in, &out, 3));
    EXPECT_EQ(result, (std::vector<float>{0, 0, 1, 10, 2, 20}));
}

TEST(MultiChannelDelayTest, WriteRecordsWithoutOutput)
{
    CMultiChannelDelay delay(1);
    delay.SetDelay(4);
    CStreams in(1, 4);
    CStreams out(1, 4);
    in.Fill(0, {1, 2, 3, 4});
    out.buffers[0].assign(4, 0.5f);
    delay.Write(Block(&in.list, &out.list, 4));
    EXPECT_EQ(out.buffers[0], std::vector<float>(4, 0.5f));
    // The recorded input comes out when processing starts.
    EXPECT_EQ(RunDelay(delay, {0, 0, 0, 0}), (std::vector<float>{1, 2, 3, 4}));

    // Without an output list the input is still recorded.
    in.Fill(0, {5, 6, 7, 8});
    delay.Write(Block(&in.list, nullptr, 4));
    EXPECT_EQ(RunDelay(delay, {0, 0, 0, 0}), (std::vector<float>{5, 6, 7, 8}));
    // Without inputs nothing is recorded.
    delay.Write(Block(nullptr, &out.list, 4));
    EXPECT_EQ(RunDelay(delay, {0, 0, 0, 0}), (std::vector<float>{0, 0, 0, 0}));

    // Clear forgets the history.
    delay.Write(Block(&in.list, &out.list, 4));
    delay.Clear();
    EXPECT_EQ(RunDelay(delay, {0, 0, 0, 0}), (std::vector<float>{0, 0, 0, 0}));
}

TEST(MultiChannelDelayTest, CopyContinuesWhereTheSourceStands)
{
    CMultiChannelDelay delay(1);
    delay.SetDelay(3);
    RunDelay(delay, {1, 2});
    CMultiChannelDelay copy(delay);
    EXPECT_EQ(RunDelay(copy, {3, 4, 5}), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(RunDelay(delay, {3, 4, 5}), (std::vector<float>{0, 1, 2}));
}

TEST(MultiChannelDelayTest, ProcessingAllocatesNothing)
{
    const int channels = 2;
    const int n = 64;
    CMultiChannelDelay delay(channels);
    delay.Resize(1000, -1);
    CStreams in(channels, n);
    CStreams out(channels, n);
    for (int c = 0; c < channels; ++c)
        in.Fill(c, Ramp(n, 0.5f));
    const CProcessingBlock block = Block(&in.list, &out.list, n);
    const CProcessingBlock silent = Block(nullptr, &out.list, n);

    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int b = 0; b < 5000; ++b)
    {
        // The delay changes within the buffers the last Resize made.
        delay.SetDelay(b % 1000);
        delay.Process(block);
        delay.Write(block);
        delay.Process(silent);
    }
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
}
