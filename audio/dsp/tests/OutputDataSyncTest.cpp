/*
 * Checks the pacing of publications by sample count: a counter advances with every block, and a
 * publication is due once it reaches the sample rate divided by the refresh rate. RunBlocks plays
 * the owner's part, in the order advance, ask, reset, and hands back the positions where it
 * published. Setting a sample rate also primes the counter, so the first check afterwards is due.
 * The tests cover the threshold arithmetic with its extreme inputs, various block sizes,
 * saturation, and use through the interface without allocations.
 */
#include "audio/dsp/OutputDataSync.h"

#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using Tavrel::Audio::DSP::COutputDataSync;
using Tavrel::Audio::DSP::IOutputDataSync;
using Tavrel::Testing::CScopedAllocationCounter;

namespace {

// What the owner does after every block: advance, ask, reset and publish.
// Answers the sample positions (block ends) at which it published.
std::vector<long long> RunBlocks(COutputDataSync& sync, int blockSize, long long totalSamples)
{
    std::vector<long long> publications;
    // Only whole blocks are run: a remainder shorter than blockSize at the end of totalSamples is
    // left out.
    for (long long position = 0; position + blockSize <= totalSamples;)
    {
        position += blockSize;
        sync.Advance(blockSize);
        if (sync.IsDue())
        {
            // The reset drops whatever the counter had beyond the threshold. With blocks of 333
            // and a threshold of 1920, six blocks reach 1998, and the extra 78 samples do not
            // shorten the next interval.
            sync.Reset();
            publications.push_back(position);
        }
    }
    return publications;
}

} // namespace

TEST(OutputDataSyncTest, NewObjectIsDue)
{
    const COutputDataSync sync;
    EXPECT_TRUE(sync.IsDue());
    EXPECT_EQ(sync.GetRefreshRate(), 0.0);
    EXPECT_EQ(sync.GetThreshold(), 0);
}

TEST(OutputDataSyncTest, ThresholdIsSampleRateOverRefreshRate)
{
    struct Case
    {
        double sampleRate, refreshRate;
        std::int32_t threshold;
    } cases[] = {
        {44100.0, 30.0, 1470},
        {48000.0, 25.0, 1920},
        {44100.0, 60.0, 735},
        {44100.0, 7.0, 6300},
        {44100.0, 1000.0, 44}, // 44.1 truncated
        {96000.0, 0.0, 0},
        {0.0, 30.0, 0},
        {44100.0, std::nan(""), 0},
        {std::nan(""), 30.0, 0},
        {44100.0, -30.0, -1470}, // truncated toward zero
        {1e12, 1.0, std::numeric_limits<std::int32_t>::max()},
        {44100.0, 1e-300, std::numeric_limits<std::int32_t>::max()},
    };
    // A zero or NaN rate on either side gives threshold 0, and quotients too large for 32 bits,
    // such as 1e12 / 1, stop at the largest value instead of overflowing.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " / " << c.refreshRate);
        COutputDataSync sync;
        sync.SetRefreshRate(c.refreshRate);
        sync.SetSampleRate(c.sampleRate);
        EXPECT_EQ(sync.GetThreshold(), c.threshold);
        EXPECT_TRUE(sync.IsDue()) << "the first check after a sample rate is due";
        // Priming sets the counter equal to the threshold, which makes even the negative threshold
        // of -1470 due at once.
        EXPECT_EQ(sync.GetCounter(), c.threshold);
    }
}

TEST(OutputDataSyncTest, CountsSamplesAgainstTheThreshold)
{
    COutputDataSync sync;
    sync.SetRefreshRate(25.0);
    sync.SetSampleRate(48000.0);
    EXPECT_TRUE(sync.IsDue());
    sync.Reset();
    EXPECT_FALSE(sync.IsDue());
    sync.Advance(1000);
    EXPECT_FALSE(sync.IsDue());
    // 1000 + 920 is exactly 1920, so reaching the threshold is enough; it need not be exceeded.
    sync.Advance(920);
    EXPECT_TRUE(sync.IsDue());

    // A new refresh rate changes the threshold and keeps the counter.
    sync.SetRefreshRate(50.0);
    EXPECT_EQ(sync.GetThreshold(), 960);
    EXPECT_EQ(sync.GetCounter(), 1920);
    EXPECT_EQ(sync.GetRefreshRate(), 50.0);
    sync.Reset();
    // Counting from zero again, 959 is one short of the new threshold 48000 / 50 = 960.
    sync.Advance(959);
    EXPECT_FALSE(sync.IsDue());
    sync.Advance(1);
    EXPECT_TRUE(sync.IsDue());
}

TEST(OutputDataSyncTest, RefreshRateZeroIsAlwaysDue)
{
    COutputDataSync sync;
    sync.SetSampleRate(44100.0);
    sync.SetRefreshRate(0.0);
    EXPECT_TRUE(sync.IsDue());
    sync.Reset();
    EXPECT_TRUE(sync.IsDue()) << "even right after a reset";
    // With threshold 0 a counter of any size is due, so each of the four blocks publishes.
    EXPECT_EQ(RunBlocks(sync, 64, 256), (std::vector<long long>{64, 128, 192, 256}));
}

TEST(OutputDataSyncTest, PublishesAtTheFirstBlockEndPastTheThresholdForAnyBlockSize)
{
    // 48000 / 25 = 1920 samples between publications. A block that does not
    // divide it publishes at the first block end that reaches it, and the
    // count restarts there.
    struct Case
    {
        int blockSize;
        // The threshold rounded up to whole blocks: 100 needs 20 blocks, giving 2000, and 1919
        // just misses with one block and needs two, giving 3838.
        long long interval;
    } cases[] = {
        {1, 1920},    {64, 1920},   {100, 2000}, {128, 1920}, {333, 1998},
        {1919, 3838}, {1920, 1920}, {1921, 1921}, {4096, 4096},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        COutputDataSync sync;
        sync.SetRefreshRate(25.0);
        sync.SetSampleRate(48000.0);
        const long long total = 20 * c.interval;
        const std::vector<long long> publications = RunBlocks(sync, c.blockSize, total);
        // The first block after (re)initialisation publishes at once.
        ASSERT_FALSE(publications.empty());
        // SetSampleRate primed the counter, so publication does not wait for a full interval here.
        EXPECT_EQ(publications.front(), c.blockSize);
        for (size_t i = 1; i < publications.size(); ++i)
        {
            ASSERT_EQ(publications[i] - publications[i - 1], c.interval) << i;
            ASSERT_GE(publications[i] - publications[i - 1], 1920);
        }
        // One publication at the first block, then one per full interval in what remains. For
        // blocks of 100 that is 1 + (40000 - 100) / 2000 = 20.
        EXPECT_EQ(static_cast<long long>(publications.size()), 1 + (total - c.blockSize) / c.interval);
    }
}

TEST(OutputDataSyncTest, ReinitialisationPrimesTheCounter)
{
    COutputDataSync sync;
    sync.SetRefreshRate(30.0);
    sync.SetSampleRate(44100.0);
    sync.Reset();
    sync.Advance(100);
    EXPECT_FALSE(sync.IsDue());
    // The counter stands at 100 of 1470 here. Without priming it would be far below the new
    // threshold of 96000 / 30 = 3200 and the check would fail.
    sync.SetSampleRate(96000.0);
    EXPECT_EQ(sync.GetThreshold(), 3200);
    EXPECT_TRUE(sync.IsDue());
}

TEST(OutputDataSyncTest, CounterSaturatesInsteadOfWrapping)
{
    COutputDataSync sync;
    sync.SetRefreshRate(1.0);
    sync.SetSampleRate(48000.0);
    // Nobody publishes for a very long time.
    for (int i = 0; i < 3; ++i)
        sync.Advance(std::numeric_limits<std::int32_t>::max());
    // The first Advance already passes the 32-bit limit, because the counter starts at the primed
    // 48000. A wrapped counter would turn negative and stop being due.
    EXPECT_EQ(sync.GetCounter(), std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(sync.IsDue());
}

TEST(OutputDataSyncTest, UsedThroughItsInterfaceAndAllocatesNothingPerBlock)
{
    COutputDataSync concrete;
    IOutputDataSync& sync = concrete;
    sync.SetRefreshRate(60.0);
    concrete.SetSampleRate(44100.0);
    EXPECT_EQ(sync.GetRefreshRate(), 60.0);

    int publications = 0;
    // Created after the setup, so that only the block loop is counted.
    CScopedAllocationCounter counter;
    for (int block = 0; block < 1000; ++block)
    {
        concrete.Advance(256);
        if (sync.IsDue())
        {
            sync.Reset();
            ++publications;
        }
    }
    // Read before the expectations run, which keeps their own allocations out of the result.
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
    // Two blocks give 512 samples and three give 768, so blocks 1, 4, 7 and so on up to 1000
    // publish, 334 in all.
    EXPECT_EQ(publications, 1 + (1000 - 1) / 3); // 735 samples take 3 blocks of 256

    // Deleting through the interface pointer relies on a virtual destructor in IOutputDataSync.
    IOutputDataSync* owned = new COutputDataSync();
    delete owned;
}
