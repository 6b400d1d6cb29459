#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "math/Histogram.h"

using namespace Tavrel;
using Core::TCircularBuffer;

namespace {

typedef Math::THistogram<Core::CNearestFloat32Table> CHistogram;

std::vector<float> Bins(const CHistogram& histogram)
{
    const float* bins = histogram.GetTable().GetSamples();
    return std::vector<float>(bins, bins + histogram.GetCount());
}

// count bins over [min, max] with a history of the given length.
void Prepare(CHistogram& histogram, int count, float min, float max, int length)
{
    histogram.SetCount(count);
    histogram.GetTable().SetMin(min);
    histogram.GetTable().SetMax(max);
    histogram.SetHistoryLength(length);
}

} // namespace

TEST(HistogramTest, CircularBufferSizesArePowersOfTwo)
{
    struct Case
    {
        int count;
        int size;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {100, 128}, {-3, 1}, {8820, 16384}};
    for (const Case& c : cases)
    {
        TCircularBuffer<int> buffer;
        buffer.SetCount(c.count);
        EXPECT_EQ(buffer.GetCount(), c.size) << c.count;
        EXPECT_EQ(buffer.GetMask(), c.size - 1) << c.count;
    }

    TCircularBuffer<int> buffer;
    EXPECT_EQ(buffer.GetCount(), 1);
    buffer.SetCount(4);
    buffer.SetPosition(3);
    buffer.Fill(7);
    buffer[1] = 9;
    buffer.SetCount(8);
    EXPECT_EQ(buffer.GetPosition(), 3); // the position survives a resize
    TCircularBuffer<int> copy(buffer);
    buffer.SetCount(4);
    buffer.Fill(1);
    EXPECT_EQ(copy.GetCount(), 8);
    EXPECT_EQ(copy.GetPosition(), 3);
    buffer = copy;
    EXPECT_EQ(buffer.GetCount(), 8);
    EXPECT_EQ(buffer[-5], copy[3]); // positions wrap with the mask
}

TEST(HistogramTest, CountsTheLastWindowPlusOneValues)
{
    CHistogram histogram;
    Prepare(histogram, 4, 0.0f, 3.0f, 3);
    EXPECT_EQ(histogram.GetHistory().GetCount(), 4);
    EXPECT_EQ(histogram.GetWindow(), 3);
    for (float v : {0.0f, 1.0f, 2.0f, 3.0f})
        histogram.AddValue(v);
    EXPECT_EQ(Bins(histogram), (std::vector<float>{1, 1, 1, 1}));
    histogram.AddValue(0.0f); // removes the first 0
    EXPECT_EQ(Bins(histogram), (std::vector<float>{1, 1, 1, 1}));
    histogram.AddValue(3.0f); // removes the 1
    EXPECT_EQ(Bins(histogram), (std::vector<float>{1, 0, 1, 2}));

    // The display function: gain x count.
    EXPECT_EQ(histogram.GetFunction().Evaluate(3.0), 2.0);
    histogram.SetGain(0.5);
    EXPECT_EQ(histogram.GetFunction().Evaluate(3.0), 1.0);
    EXPECT_EQ(histogram.GetFunction().Evaluate(1.2), 0.0);
}

TEST(HistogramTest, ValuesAreBinnedByTheNearestRule)
{
    CHistogram histogram;
    Prepare(histogram, 5, -1.0f, 1.0f, 100);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float v : {-0.3f, -0.2f, 0.24f, 0.26f, 7.0f, -7.0f, nan})
        histogram.AddValue(v);
    // Bins at -1, -0.5, 0, 0.5, 1; NaN counts as min.
    EXPECT_EQ(Bins(histogram), (std::vector<float>{2, 1, 2, 1, 1}));
}

TEST(HistogramTest, NothingIsCountedWithoutAWindow)
{
    CHistogram histogram;
    histogram.SetCount(3);
    histogram.GetTable().SetMin(0.0f);
    histogram.GetTable().SetMax(2.0f);
    histogram.AddValue(1.0f);
    EXPECT_EQ(Bins(histogram), (std::vector<float>{0, 0, 0}));
    histogram.SetHistoryLength(0);
    histogram.AddValue(1.0f);
    EXPECT_EQ(Bins(histogram), (std::vector<float>{0, 0, 0}));

    // Without bins nothing is written either.
    CHistogram empty;
    empty.SetHistoryLength(4);
    empty.AddValue(0.5f);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(HistogramTest, WindowStaysBelowTheHistorySize)
{
    // A length that is a power of two would let the newest value remove
    // itself; the window is held at size - 1, so the last 4 values count.
    CHistogram histogram;
    Prepare(histogram, 4, 0.0f, 3.0f, 4);
    EXPECT_EQ(histogram.GetHistory().GetCount(), 4);
    EXPECT_EQ(histogram.GetWindow(), 3);
    for (float v : {0.0f, 1.0f, 2.0f, 3.0f, 3.0f, 3.0f})
        histogram.AddValue(v);
    EXPECT_EQ(Bins(histogram), (std::vector<float>{0, 0, 1, 3}));
}

TEST(HistogramTest, SetCountZeroesTheBinsAndKeepsTheHistory)
{
    CHistogram histogram;
    Prepare(histogram, 4, 0.0f, 3.0f, 2); // 2 slots, window 1: two values count
    for (float v : {0.0f, 1.0f, 2.0f})
        histogram.AddValue(v);
    EXPECT_EQ(Bins(histogram), (std::vector<float>{0, 1, 1, 0}));
    histogram.SetCount(4);
    EXPECT_EQ(Bins(histogram), (std::vector<float>{0, 0, 0, 0}));
    histogram.AddValue(3.0f); // removes the 1 recorded before the reset
    EXPECT_EQ(Bins(histogram), (std::vector<float>{0, -1, 0, 1}));

    // Fewer bins than the history remembers: the dropped bins are not
    // touched.
    CHistogram shrunk;
    Prepare(shrunk, 8, 0.0f, 7.0f, 3);
    for (float v : {7.0f, 6.0f, 5.0f})
        shrunk.AddValue(v);
    shrunk.SetCount(2);
    shrunk.GetTable().SetMax(1.0f);
    for (float v : {0.0f, 1.0f, 1.0f, 0.0f})
        shrunk.AddValue(v);
    EXPECT_EQ(Bins(shrunk), (std::vector<float>{2, 2}));
}

TEST(HistogramTest, EffectSizedHistogramKeepsItsWindowCounted)
{
    const int length = static_cast<int>(0.2 * 44100.0);
    CHistogram histogram;
    Prepare(histogram, 151, -1.0f, 1.0f, length);
    EXPECT_EQ(histogram.GetWindow(), length);
    EXPECT_EQ(histogram.GetHistory().GetCount(), 16384);
    for (int i = 0; i < 3 * length; ++i)
        histogram.AddValue(static_cast<float>(std::sin(0.01 * i)));
    double total = 0.0;
    for (float bin : Bins(histogram))
    {
        EXPECT_GE(bin, 0.0f);
        total += bin;
    }
    EXPECT_EQ(total, length + 1.0);
}

TEST(HistogramTest, CopyReadsItsOwnBins)
{
    CHistogram histogram;
    Prepare(histogram, 3, 0.0f, 2.0f, 10);
    histogram.AddValue(2.0f);
    histogram.SetGain(2.0);
    CHistogram copy(histogram);
    histogram.AddValue(2.0f);
    histogram.SetGain(1.0);
    EXPECT_EQ(copy.GetFunction().Evaluate(2.0), 2.0);
    EXPECT_EQ(histogram.GetFunction().Evaluate(2.0), 2.0);
    copy.AddValue(2.0f);
    EXPECT_EQ(copy.GetFunction().Evaluate(2.0), 4.0);

    CHistogram assigned;
    assigned = histogram;
    EXPECT_EQ(assigned.GetFunction().Evaluate(2.0), 2.0);
    EXPECT_EQ(assigned.GetWindow(), 10);
}
