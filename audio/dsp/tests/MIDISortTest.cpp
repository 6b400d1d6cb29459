#include "audio/dsp/MIDISort.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

using namespace Tavrel::Audio::MIDI;

namespace {

// Events carry their original position in the four data bytes, so that the
// order of equal times can be checked.
CMIDIEvent MakeEvent(double time, uint32_t tag)
{
    CMIDIEvent event;
    event.SetTime(time);
    std::memcpy(event.GetData(), &tag, sizeof(tag));
    event.SetLength(static_cast<int>(tag % 4));
    return event;
}

uint32_t TagOf(const CMIDIEvent& event)
{
    uint32_t tag = 0;
    std::memcpy(&tag, event.GetData(), sizeof(tag));
    return tag;
}

std::vector<CMIDIEvent> MakeEvents(const std::vector<double>& times)
{
    std::vector<CMIDIEvent> events;
    for (size_t i = 0; i < times.size(); ++i)
        events.push_back(MakeEvent(times[i], static_cast<uint32_t>(i)));
    return events;
}

// The order std::stable_sort gives, as (time, tag) pairs.
std::vector<std::pair<double, uint32_t>> Expected(const std::vector<CMIDIEvent>& events)
{
    std::vector<std::pair<double, uint32_t>> result;
    for (const CMIDIEvent& event : events)
        result.emplace_back(event.GetTime(), TagOf(event));
    std::stable_sort(result.begin(), result.end(),
                     [](const std::pair<double, uint32_t>& a, const std::pair<double, uint32_t>& b) {
                         return a.first < b.first;
                     });
    return result;
}

// Sorts and compares against std::stable_sort; also checks that every record
// moved whole (length follows the tag).
void ExpectSortedLikeStableSort(std::vector<CMIDIEvent> events, const char* what)
{
    const auto expected = Expected(events);
    SortEventsByTime(events.data(), static_cast<int>(events.size()));
    ASSERT_EQ(expected.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        ASSERT_EQ(expected[i].first, events[i].GetTime()) << what << ", n = " << events.size() << ", at " << i;
        ASSERT_EQ(expected[i].second, TagOf(events[i])) << what << ", n = " << events.size() << ", at " << i;
        ASSERT_EQ(static_cast<int>(TagOf(events[i]) % 4), events[i].GetLength()) << what << ", at " << i;
    }
}

// Random times drawn from `distinct` values (0: continuous), seeded by n.
std::vector<double> RandomTimes(int n, int distinct, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<double> times(static_cast<size_t>(n));
    for (double& time : times)
    {
        if (distinct > 0)
            time = static_cast<double>(std::uniform_int_distribution<int>(0, distinct - 1)(random));
        else
            time = std::uniform_real_distribution<double>(0.0, 4096.0)(random);
    }
    return times;
}

} // namespace

TEST(MIDISortTest, NullOrEmptyOrNegativeCountTouchesNothing)
{
    std::vector<CMIDIEvent> events = MakeEvents({3, 1, 2});
    SortEventsByTime(nullptr, 3);
    SortEventsByTime(events.data(), 0);
    SortEventsByTime(events.data(), -5);
    EXPECT_EQ(3.0, events[0].GetTime());
    EXPECT_EQ(1.0, events[1].GetTime());
    EXPECT_EQ(2.0, events[2].GetTime());
}

TEST(MIDISortTest, EqualTimesKeepTheirInputOrder)
{
    std::vector<CMIDIEvent> events = MakeEvents({3, 1, 2, 1});
    SortEventsByTime(events.data(), 4);
    const double times[] = {1, 1, 2, 3};
    const uint32_t tags[] = {1, 3, 2, 0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(times[i], events[i].GetTime());
        EXPECT_EQ(tags[i], TagOf(events[i]));
    }
}

TEST(MIDISortTest, AllEqualOrAlreadySortedInputIsLeftUnchanged)
{
    for (int n : {1, 2, 3, 5, 8, 9, 63, 64, 255, 256, 1023, 1024, 2048, 5000})
    {
        std::vector<double> equal(static_cast<size_t>(n), 7.5);
        std::vector<double> ascending;
        for (int i = 0; i < n; ++i)
            ascending.push_back(i / 3); // runs of equal times, ascending
        for (const auto& times : {equal, ascending})
        {
            std::vector<CMIDIEvent> events = MakeEvents(times);
            SortEventsByTime(events.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(static_cast<uint32_t>(i), TagOf(events[static_cast<size_t>(i)])) << "n = " << n;
        }
    }
}

TEST(MIDISortTest, MatchesStableSortOnRandomArraysOfEverySmallSize)
{
    // Every count up to 300 crosses the small-count rules (below 4), the
    // networks (4 to 7), the first merges (8) and the first two cache sizes.
    for (int n = 1; n <= 300; ++n)
    {
        ExpectSortedLikeStableSort(MakeEvents(RandomTimes(n, 0, static_cast<unsigned>(n))), "continuous");
        ExpectSortedLikeStableSort(MakeEvents(RandomTimes(n, 4, static_cast<unsigned>(n) + 1000)), "4 values");
        ExpectSortedLikeStableSort(MakeEvents(RandomTimes(n, n / 2 + 1, static_cast<unsigned>(n) + 2000)),
                                   "n/2 values");
    }
}

TEST(MIDISortTest, MatchesStableSortAroundTheStrategyThresholds)
{
    // Cache sizes switch at 64 and 256; counts from 1024 on merge some level
    // in place, with two internal buffers, one, or none depending on how many
    // distinct times there are.
    const int counts[] = {63, 64, 65, 255, 256, 257, 511, 512, 513, 1000, 1023, 1024, 1025,
                          2047, 2048, 2049, 3000, 4095, 4096, 4097, 8191, 10007, 16384};
    const int distincts[] = {0, 1, 2, 3, 5, 8, 17, 40, 100, 1000};
    for (int n : counts)
        for (int distinct : distincts)
            ExpectSortedLikeStableSort(
                MakeEvents(RandomTimes(n, distinct, static_cast<unsigned>(n * 31 + distinct))),
                distinct == 0 ? "continuous" : "few values");
}

TEST(MIDISortTest, MatchesStableSortOnStructuredInputs)
{
    for (int n : {8, 100, 1024, 2048, 5000})
    {
        std::vector<double> descending, sawtooth, organPipe, twoValuesSplit;
        for (int i = 0; i < n; ++i)
        {
            descending.push_back(n - i);
            sawtooth.push_back(i % 37);
            organPipe.push_back(i < n / 2 ? i : n - i);
            twoValuesSplit.push_back(i < n / 3 ? 1.0 : 0.0);
        }
        ExpectSortedLikeStableSort(MakeEvents(descending), "descending");
        ExpectSortedLikeStableSort(MakeEvents(sawtooth), "sawtooth");
        ExpectSortedLikeStableSort(MakeEvents(organPipe), "organ pipe");
        ExpectSortedLikeStableSort(MakeEvents(twoValuesSplit), "two values split");
    }
}

TEST(MIDISortTest, MatchesStableSortWhenBlocksOutgrowTheCache)
{
    // From runs of about 263,000 events on, the blocks of the in-place merge
    // are larger than the cache: merges then go through a second internal
    // buffer, or without any buffer when too few distinct times exist for it.
    const int n = 540000;
    for (int distinct : {0, 3, 1000})
        ExpectSortedLikeStableSort(MakeEvents(RandomTimes(n, distinct, static_cast<unsigned>(distinct) + 5)),
                                   "huge");
}

TEST(MIDISortTest, MatchesStableSortWhenOnlyTheSecondRunHasDistinctTimes)
{
    // The internal buffers are then pulled from the end of the second run.
    for (int n : {1024, 4096, 540000})
    {
        std::vector<double> times = RandomTimes(n, 0, static_cast<unsigned>(n));
        for (int i = 0; i < n / 2; ++i)
            times[static_cast<size_t>(i)] = 100.0;
        ExpectSortedLikeStableSort(MakeEvents(times), "equal first half");
    }
}

TEST(MIDISortTest, TwoThousandEventsOfTwoTimesSortStably)
{
    std::vector<double> times = RandomTimes(2048, 2, 7);
    ExpectSortedLikeStableSort(MakeEvents(times), "two values");
}

TEST(MIDISortTest, SortedEightEventsMakeOnlyTheNetworkAndTwoBoundaryComparisons)
{
    struct CRecordingLess
    {
        std::vector<std::pair<uint32_t, uint32_t>> calls;
        bool operator()(const CMIDIEvent& x, const CMIDIEvent& y)
        {
            calls.emplace_back(TagOf(x), TagOf(y));
            return !(x.GetTime() >= y.GetTime());
        }
    } less;
    std::vector<CMIDIEvent> events = MakeEvents({0, 1, 2, 3, 4, 5, 6, 7});
    Detail::SortEventsByTime(events.data(), 8, less);

    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {1, 0}, {3, 2}, {2, 0}, {3, 1}, {2, 1}, // network of the first four
        {5, 4}, {7, 6}, {6, 4}, {7, 5}, {6, 5}, // network of the second four
        {7, 0}, {4, 3}};                        // are the runs reversed, do they overlap
    EXPECT_EQ(expected, less.calls);
}

TEST(MIDISortTest, SortingAllocatesNothing)
{
    for (int n : {3, 7, 50, 200, 1000, 5000})
        for (int distinct : {0, 2})
        {
            std::vector<CMIDIEvent> events = MakeEvents(RandomTimes(n, distinct, static_cast<unsigned>(n)));
            Tavrel::Testing::CScopedAllocationCounter counter;
            SortEventsByTime(events.data(), n);
            const long long allocations = counter.GetCount();
            EXPECT_EQ(0, allocations) << "n = " << n;
        }
}
