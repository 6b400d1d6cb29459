// MIDI the instance sends to the host: the records of single events and of
// lists, and a refused event.

#include "formats/rtas/RTASMIDITarget.h"

#include "audio/dsp/MIDIEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace TavrelExt {
namespace RTASPlugin {
namespace {

// An event with as many data bytes as it says.
class CEvent : public Tavrel::Audio::MIDI::IConstMIDIEvent
{
public:
    // The vector is copied into the delegated call, not moved, because argument evaluation order
    // is unspecified and a move could empty it before size() is read.
    CEvent(double time, std::vector<uint8_t> data) : CEvent(time, data, static_cast<int>(data.size())) {}
    // An event whose length says otherwise than its data.
    CEvent(double time, std::vector<uint8_t> data, int length) : m_time(time), m_data(std::move(data)), m_length(length)
    {
    }
    int GetLength() const override { return m_length; }
    // An empty event answers null, so the "no data" case below pairs a null pointer with a length
    // of 3.
    const uint8_t* GetData() const override { return m_data.empty() ? nullptr : m_data.data(); }
    double GetTime() const override { return m_time; }

private:
    double m_time;
    std::vector<uint8_t> m_data;
    int m_length;
};

// Presents a plain vector as the list interface SendEvents takes. It keeps only a reference, so
// the vector must outlive it.
class CEvents : public Tavrel::Containers::IConstVector<Tavrel::Audio::MIDI::IConstMIDIEvent>
{
public:
    explicit CEvents(const std::vector<CEvent>& events) : m_events(events) {}
    int GetCount() const override { return static_cast<int>(m_events.size()); }
    // There is no bounds check: the index must lie from 0 to GetCount() - 1.
    const Tavrel::Audio::MIDI::IConstMIDIEvent& GetItem(int index) const override { return m_events[index]; }

private:
    const std::vector<CEvent>& m_events;
};

// An output node that records every record it is offered and refuses the
// ones whose attempt number is listed.
class CRecordingNode : public CEffectMIDIRTASBufferedOutputNode
{
public:
    explicit CRecordingNode(std::vector<int> refused = {})
        : CEffectMIDIRTASBufferedOutputNode(nullptr, "Out", 16), m_refused(std::move(refused))
    {
    }
    // Answers by itself without calling the base class, so the outcome depends only on the listed
    // attempt numbers.
    int32_t SendRecord(const SMIDIRecord& record) override
    {
        // Taken before the push, so attempts count from 0. Refused records are stored too, which
        // makes attempts.size() the number of tries, not of successes.
        const int attempt = static_cast<int>(attempts.size());
        attempts.push_back(record);
        for (int refused : m_refused)
            if (refused == attempt)
                return kMIDINodeRefused;
        return 0;
    }

    std::vector<SMIDIRecord> attempts;

private:
    std::vector<int> m_refused;
};

TEST(RTASMIDITargetTest, RecordsCarryTheTimeInTheBlockAndAtMostFourBytes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row gives an event and the record expected from it. Times lose their fraction (12.9
    // gives 12) and are held within 0 to 63 for a block of 64, with NaN giving 0. Lengths are held
    // within 0 to 4, and data bytes the event doesn't supply are zero. With null data the stated
    // length of 3 still goes into the record.
    struct
    {
        const char* name;
        CEvent event;
        uint32_t time;
        int32_t length;
        std::vector<uint8_t> data;
    } const cases[] = {
        {"a note", CEvent(12.9, {0x90, 60, 100}), 12, 3, {0x90, 60, 100, 0}},
        {"six bytes", CEvent(3, {0xF0, 1, 2, 3, 4, 0xF7}), 3, 4, {0xF0, 1, 2, 3}},
        {"one byte", CEvent(0, {0xF8}), 0, 1, {0xF8, 0, 0, 0}},
        {"no data", CEvent(5, {}, 3), 5, 3, {0, 0, 0, 0}},
        {"length 0", CEvent(5, {0x90, 60, 100}, 0), 5, 0, {0, 0, 0, 0}},
        {"negative length", CEvent(5, {0x90, 60, 100}, -2), 5, 0, {0, 0, 0, 0}},
        // Times outside the block stay in it.
        {"before the block", CEvent(-3.5, {0x80, 60, 0}), 0, 3, {0x80, 60, 0, 0}},
        {"far before it", CEvent(-1e300, {0x80, 60, 0}), 0, 3, {0x80, 60, 0, 0}},
        {"after the block", CEvent(1e12, {0x80, 60, 0}), 63, 3, {0x80, 60, 0, 0}},
        {"at its end", CEvent(64, {0x80, 60, 0}), 63, 3, {0x80, 60, 0, 0}},
        {"not a number", CEvent(nan, {0x80, 60, 0}), 0, 3, {0x80, 60, 0, 0}},
    };
    for (const auto& c : cases)
    {
        // A fresh node for each case, so that exactly one attempt is expected every time.
        CRecordingNode node;
        CRTASMIDITarget target(&node, 64);
        EXPECT_TRUE(target.SendEvent(c.event)) << c.name;
        // Fatal on mismatch, because the next line indexes the first attempt.
        ASSERT_EQ(node.attempts.size(), 1u) << c.name;
        const SMIDIRecord& record = node.attempts[0];
        EXPECT_EQ(record.time, c.time) << c.name;
        EXPECT_EQ(record.length, c.length) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(record.data, record.data + 4), c.data) << c.name;
        // The reserved bytes must be zero whatever the event holds.
        EXPECT_EQ(std::vector<uint8_t>(record.reserved, record.reserved + 4), std::vector<uint8_t>(4, 0)) << c.name;
    }
}

TEST(RTASMIDITargetTest, ARefusedEventStopsTheRestOfTheList)
{
    const std::vector<CEvent> three = {CEvent(1, {0x90, 60, 1}), CEvent(2, {0x90, 61, 2}), CEvent(3, {0x90, 62, 3})};
    const std::vector<CEvent> none;
    struct
    {
        // The rows refer to the two vectors above instead of copying them. "tried" counts the
        // refused event as well: refusing attempt 1 of three gives 2 tries and a false answer. An
        // empty list answers true even though attempt 0 is listed as refused, since nothing is
        // offered.
        const char* name;
        const std::vector<CEvent>& events;
        std::vector<int> refused;
        bool answer;
        size_t tried;
    } const cases[] = {
        {"all taken", three, {}, true, 3},
        {"the second refused", three, {1}, false, 2},
        {"the first refused", three, {0}, false, 1},
        {"the last refused", three, {2}, false, 3},
        {"an empty list", none, {0}, true, 0},
    };
    for (const auto& c : cases)
    {
        CRecordingNode node(c.refused);
        CRTASMIDITarget target(&node, 64);
        EXPECT_EQ(target.SendEvents(CEvents(c.events)), c.answer) << c.name;
        ASSERT_EQ(node.attempts.size(), c.tried) << c.name;
        // The second bytes are 60, 61 and 62, all different, so comparing them shows that events
        // arrive in list order and none is skipped or repeated.
        for (size_t i = 0; i < c.tried; ++i)
            EXPECT_EQ(node.attempts[i].data[1], c.events[i].GetData()[1]) << c.name;
    }
    // A refusal must also reach the caller when one event is sent outside a list.
    CRecordingNode node({0});
    EXPECT_FALSE(CRTASMIDITarget(&node, 64).SendEvent(three[0]));
}

TEST(RTASMIDITargetTest, WithoutANodeNothingIsSent)
{
    // The null node is accepted at construction; it shows only in the false answer of both send
    // calls.
    CRTASMIDITarget target(nullptr, 64);
    const std::vector<CEvent> one = {CEvent(1, {0x90, 60, 1})};
    EXPECT_FALSE(target.SendEvent(one[0]));
    EXPECT_FALSE(target.SendEvents(CEvents(one)));
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt
