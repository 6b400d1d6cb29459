/*
 * Checks how CBufferMIDITarget, a MIDI event store with a capacity fixed at construction, takes,
 * orders, exposes and discards events. Events go in with rising note numbers and come back as
 * plain vectors of times and notes: the notes show which event landed where, the times show how
 * sorting and rebasing treated them. Both views look at the same stored events, but only the read
 * view obeys a limit. Each test builds its own buffers, so no state passes between tests.
 */
#include "audio/dsp/MIDIEventBuffer.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tavrel::Audio::MIDI;

namespace {

// Events are told apart by their note number.
CMIDIEvent MakeEvent(double time, int note)
{
    CMIDIEvent event;
    event.GetData()[0] = 0x90;
    // The setter keeps only seven bits, so notes from 128 up would repeat lower ones. Long loops
    // below therefore pass i % 128.
    SetNoteNumber(event, note);
    SetVelocity(event, 100);
    event.SetTime(time);
    return event;
}

// Event i gets note firstNote + i, so three times with firstNote 50 become notes 50, 51 and 52.
// The return type must stay void for ASSERT_TRUE, and a refused event ends only this helper, not
// the test that called it.
void Send(CBufferMIDITarget& buffer, const std::vector<double>& times, int firstNote = 0)
{
    for (size_t i = 0; i < times.size(); ++i)
        ASSERT_TRUE(buffer.SendEvent(MakeEvent(times[i], firstNote + static_cast<int>(i))));
}

std::vector<double> Times(const Tavrel::Containers::IConstVector<IConstMIDIEvent>& events)
{
    std::vector<double> times;
    for (int i = 0; i < events.GetCount(); ++i)
        times.push_back(events.GetItem(i).GetTime());
    return times;
}

std::vector<int> Notes(const Tavrel::Containers::IConstVector<IConstMIDIEvent>& events)
{
    std::vector<int> notes;
    for (int i = 0; i < events.GetCount(); ++i)
        notes.push_back(GetNoteNumber(events.GetItem(i)));
    return notes;
}

} // namespace

TEST(MIDIEventBufferTest, EventsReadBackInTheOrderReceivedAndSortStably)
{
    CBufferMIDITarget buffer(16);
    EXPECT_EQ(0, buffer.GetEvents().GetCount());
    Send(buffer, {5, 2, 2, 9});
    EXPECT_EQ((std::vector<double>{5, 2, 2, 9}), Times(buffer.GetEvents()));

    buffer.Sort();
    EXPECT_EQ((std::vector<double>{2, 2, 5, 9}), Times(buffer.GetEvents()));
    // Notes 0 to 3 went in at times 5, 2, 2 and 9. The two events at time 2 keep their order, 1
    // before 2, followed by 0 at time 5 and 3 at time 9.
    EXPECT_EQ((std::vector<int>{1, 2, 0, 3}), Notes(buffer.GetEvents()));
    // Every field came along.
    const IConstMIDIEvent& first = buffer.GetEvents().GetItem(0);
    EXPECT_EQ(3, first.GetLength());
    EXPECT_EQ(kNoteOn, GetEventType(first));
    EXPECT_EQ(100, GetVelocity(first));
}

TEST(MIDIEventBufferTest, FullBufferRefusesAndKeepsWhatItHas)
{
    CBufferMIDITarget buffer(2048);
    for (int i = 0; i < 2048; ++i)
        ASSERT_TRUE(buffer.SendEvent(MakeEvent(i, i % 128)));
    // The refused event is earlier than all the stored ones, so being early does not win it a
    // place. The unchanged count and last time show that nothing was pushed out for it.
    EXPECT_FALSE(buffer.SendEvent(MakeEvent(-1.0, 5)));
    EXPECT_EQ(2048, buffer.GetEvents().GetCount());
    EXPECT_EQ(2047.0, buffer.GetEvents().GetItem(2047).GetTime());

    // An empty vector is always taken; a non-empty one has no room at all.
    CBufferMIDITarget empty(4);
    EXPECT_TRUE(buffer.SendEvents(empty.GetEvents()));
    CBufferMIDITarget one(4);
    Send(one, {3});
    EXPECT_FALSE(buffer.SendEvents(one.GetEvents()));
    EXPECT_EQ(2048, buffer.GetEvents().GetCount());
    EXPECT_EQ(2047.0, buffer.GetEvents().GetItem(2047).GetTime());
}

TEST(MIDIEventBufferTest, SendEventsStoresTheFirstEventsThatFit)
{
    CBufferMIDITarget buffer(5);
    Send(buffer, {1, 2, 3});
    CBufferMIDITarget source(8);
    Send(source, {10, 11, 12}, 50);
    // False means that not everything fitted, not that nothing was stored. Five places less three
    // leaves two, so 10 and 11 go in and 12 is left out. Sending the same vector again after a
    // false result could therefore store events twice.
    EXPECT_FALSE(buffer.SendEvents(source.GetEvents()));
    EXPECT_EQ((std::vector<double>{1, 2, 3, 10, 11}), Times(buffer.GetEvents()));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 50, 51}), Notes(buffer.GetEvents()));

    CBufferMIDITarget roomy(8);
    EXPECT_TRUE(roomy.SendEvents(source.GetEvents()));
    EXPECT_EQ((std::vector<int>{50, 51, 52}), Notes(roomy.GetEvents()));
}

TEST(MIDIEventBufferTest, BufferWithoutCapacityRefusesEverything)
{
    CBufferMIDITarget source(2);
    Send(source, {1});
    // A negative capacity behaves like zero, and the remaining calls must cope with having no
    // events to work on.
    for (int capacity : {0, -3})
    {
        CBufferMIDITarget buffer(capacity);
        EXPECT_FALSE(buffer.SendEvent(MakeEvent(1, 1)));
        EXPECT_FALSE(buffer.SendEvents(source.GetEvents()));
        EXPECT_EQ(0, buffer.GetEvents().GetCount());
        buffer.Sort();
        buffer.AdvanceTime(1.0);
        buffer.LimitEventsBefore(1.0);
        buffer.Clear();
        EXPECT_EQ(0, buffer.GetEvents().GetCount());
    }
}

TEST(MIDIEventBufferTest, ClearEmptiesAndReusesThePlaces)
{
    CBufferMIDITarget buffer(4);
    Send(buffer, {1, 2, 3, 4});
    // The address is kept to show that Clear leaves the storage where it is and that the next
    // event goes into the first place again.
    const IConstMIDIEvent* place0 = &buffer.GetEvents().GetItem(0);
    buffer.Clear();
    EXPECT_EQ(0, buffer.GetEvents().GetCount());
    EXPECT_EQ(0, buffer.GetMutableEvents().GetCount());
    Send(buffer, {7}, 40);
    ASSERT_EQ(1, buffer.GetEvents().GetCount());
    EXPECT_EQ(place0, &buffer.GetEvents().GetItem(0));
    EXPECT_EQ(40, GetNoteNumber(buffer.GetEvents().GetItem(0)));
    // Full capacity is available again.
    Send(buffer, {8, 9, 10});
    // One event at time 7 and three more fill all four places, so the fifth is refused.
    EXPECT_FALSE(buffer.SendEvent(MakeEvent(11, 0)));
}

TEST(MIDIEventBufferTest, ReadViewAfterClearNeverHandsOutAnEventTwice)
{
    // A consumer that reads the buffer each block and empties it afterwards,
    // limiting the first block's view to its early events.
    CBufferMIDITarget buffer(8);
    std::vector<int> handedOut;
    auto takeAll = [&]() {
        const auto& events = buffer.GetEvents();
        for (int i = 0; i < events.GetCount(); ++i)
            handedOut.push_back(GetNoteNumber(events.GetItem(i)));
    };

    Send(buffer, {1, 5, 9}, 10);
    // Times 1 and 5 lie before 6, so notes 10 and 11 are visible. Note 12 stays stored but hidden
    // until Clear discards it, which is why it is missing from the final list.
    buffer.LimitEventsBefore(6.0);
    EXPECT_EQ(2, buffer.GetEvents().GetCount());
    takeAll();
    buffer.Clear();
    EXPECT_EQ(0, buffer.GetEvents().GetCount());
    takeAll();

    Send(buffer, {3}, 20);
    takeAll();
    buffer.Clear();
    // This block has three events, one more than the first block's limit let through. A limit that
    // outlived Clear would hide note 32.
    Send(buffer, {2, 4, 6}, 30);
    takeAll();

    EXPECT_EQ((std::vector<int>{10, 11, 20, 30, 31, 32}), handedOut);
}

TEST(MIDIEventBufferTest, AdvanceTimeDropsEarlierEventsAndRebasesTheRest)
{
    // Advancing by 4 drops time 2 and turns 5 and 9 into 1 and 5. An event exactly at t is kept,
    // as {0, 3} with t = 0 shows, and a negative t moves events later: 1 - (-1) = 2.
    const struct
    {
        std::vector<double> times;
        double t;
        std::vector<double> after;
    } cases[] = {
        {{2, 5, 9}, 4, {1, 5}},
        {{9, 2, 5}, 4, {1, 5}}, // sorted first
        {{2, 5, 9}, 10, {}},
        {{0, 3}, 0, {0, 3}},
        {{1, 2}, -1, {2, 3}},
    };
    for (const auto& c : cases)
    {
        CBufferMIDITarget buffer(8);
        Send(buffer, c.times);
        buffer.AdvanceTime(c.t);
        EXPECT_EQ(c.after, Times(buffer.GetEvents())) << c.t;
    }

    // The kept events are the later ones, whole.
    CBufferMIDITarget buffer(8);
    Send(buffer, {2, 5, 9});
    buffer.AdvanceTime(4);
    EXPECT_EQ((std::vector<int>{1, 2}), Notes(buffer.GetEvents()));
    // The places freed are available again.
    Send(buffer, {1, 1, 1, 1, 1, 1});
    // The two kept events and the six just sent fill the eight places.
    EXPECT_FALSE(buffer.SendEvent(MakeEvent(1, 1)));
}

TEST(MIDIEventBufferTest, LimitEventsBeforeRestrictsOnlyTheReadView)
{
    // The limit is exclusive: t = 2 hides the event at time 2, and t = 9 shows only 2 and 5. A
    // negative t hides nothing.
    const struct
    {
        double t;
        int count;
    } cases[] = {{4, 1}, {1, 0}, {2, 0}, {10, 3}, {-1, 3}, {9, 2}};
    for (const auto& c : cases)
    {
        CBufferMIDITarget buffer(8);
        Send(buffer, {9, 2, 5});
        buffer.LimitEventsBefore(c.t);
        EXPECT_EQ(c.count, buffer.GetEvents().GetCount()) << c.t;
        EXPECT_EQ(3, buffer.GetMutableEvents().GetCount()) << c.t;
        EXPECT_EQ(2.0, buffer.GetEvents().GetItem(0).GetTime()) << c.t; // sorted
    }

    // Once the limit exceeds what is stored, the view stops at the stored
    // events.
    CBufferMIDITarget buffer(8);
    Send(buffer, {2, 5, 9});
    buffer.LimitEventsBefore(9.5);
    EXPECT_EQ(3, buffer.GetEvents().GetCount());
    // Only the event at 9 survives, rebased to 9 - 6 = 3. The earlier limit had let three events
    // through, yet the view must now report one.
    buffer.AdvanceTime(6);
    EXPECT_EQ(1, buffer.GetEvents().GetCount());
    EXPECT_EQ(3.0, buffer.GetEvents().GetItem(0).GetTime());
}

TEST(MIDIEventBufferTest, MutableViewWritesTheStoredEvents)
{
    CBufferMIDITarget buffer(4);
    Send(buffer, {1, 2});
    auto& events = buffer.GetMutableEvents();
    ASSERT_EQ(2, events.GetCount());
    IMIDIEvent& second = events.GetItem(1);
    // The const reference selects the const overload of GetItem, which must return the same stored
    // object as the mutable one, not a copy.
    const auto& constEvents = static_cast<const Tavrel::Containers::IVector<IMIDIEvent>&>(events);
    EXPECT_EQ(static_cast<const IConstMIDIEvent*>(&second), &constEvents.GetItem(1));
    second.SetTime(0.5);
    SetChannel(second, 3);
    EXPECT_EQ(0.5, buffer.GetEvents().GetItem(1).GetTime());
    EXPECT_EQ(3, GetChannel(buffer.GetEvents().GetItem(1)));
    // Times edited through the view are sorted by the next Sort.
    buffer.SendEvent(MakeEvent(0.25, 9));
    buffer.Sort();
    EXPECT_EQ((std::vector<double>{0.25, 0.5, 1}), Times(buffer.GetEvents()));
}

TEST(MIDIEventBufferTest, DeliveringReadingSortingAndEmptyingAllocateNothing)
{
    using Tavrel::Testing::CScopedAllocationCounter;
    CScopedAllocationCounter construction;
    CBufferMIDITarget buffer(2048);
    CBufferMIDITarget source(64);
    // Read before any event is sent, so that it covers construction alone.
    const long long constructionAllocations = construction.GetCount();
    EXPECT_GT(constructionAllocations, 0); // the counter sees the event storage

    for (int i = 0; i < 64; ++i)
        source.SendEvent(MakeEvent(63 - i, i));

    CScopedAllocationCounter counter;
    double sum = 0.0;
    for (int block = 0; block < 3; ++block)
    {
        // The multiplier scatters the times (0, 239, 478, 205 and so on), and 2000 events over 512
        // possible times guarantee duplicates, so Sort has real work to do.
        for (int i = 0; i < 2000; ++i)
            buffer.SendEvent(MakeEvent((i * 7919) % 512, i % 128));
        // After 2000 events only 48 places are left, so 48 of the 64 source events are stored and
        // the buffer is full from here on.
        buffer.SendEvents(source.GetEvents());
        buffer.SendEvents(source.GetEvents()); // overflows: refused in part
        buffer.SendEvent(MakeEvent(1, 1));     // refused
        const auto& events = buffer.GetEvents();
        for (int i = 0; i < events.GetCount(); ++i)
            sum += events.GetItem(i).GetTime();
        buffer.GetMutableEvents().GetItem(0).SetTime(3.0);
        buffer.Sort();
        buffer.LimitEventsBefore(100.0);
        buffer.AdvanceTime(50.0);
        buffer.Clear();
    }
    // The count is taken before the expectations run, so nothing they allocate can be included.
    const long long allocations = counter.GetCount();
    EXPECT_EQ(0, allocations);
    EXPECT_GT(sum, 0.0);
}
