/*
 * Pins down the byte rules of CMIDIEvent and of the free functions that read and write an event's
 * kind, channel, data bytes and pitch bend. The first byte holds the kind in its high nibble and
 * the channel, less one, in its low nibble; the next two carry seven bits each and count only if
 * the length covers them. Most tests feed raw bytes to a getter, or call a setter and inspect the
 * bytes, including events that are too short or have no data at all.
 */
#include "audio/dsp/MIDIEvent.h"

#include <gtest/gtest.h>

using namespace Tavrel::Audio::MIDI;

namespace {

// The bytes are written whatever the length, so a short event still holds values that a test can
// find unchanged after a refused write.
CMIDIEvent MakeEvent(uint8_t status, uint8_t data1, uint8_t data2, int length = 3)
{
    CMIDIEvent event;
    event.GetData()[0] = status;
    event.GetData()[1] = data1;
    event.GetData()[2] = data2;
    event.SetLength(length);
    return event;
}

// An event without data bytes, as an interface may present one.
class CEmptyEvent : public virtual IMIDIEvent
{
public:
    // Claims a full length, so it is the null data pointer, not a short length, that makes the
    // getters report a missing value.
    int GetLength() const override { return 3; }
    const uint8_t* GetData() const override { return nullptr; }
    double GetTime() const override { return 0.0; }
    void SetLength(int) override {}
    uint8_t* GetData() override { return nullptr; }
    void SetTime(double) override {}
};

} // namespace

TEST(MIDIEventTest, DefaultEventIsThreeZeroBytesAtTimeZero)
{
    const CMIDIEvent event;
    EXPECT_EQ(3, event.GetLength());
    EXPECT_EQ(0.0, event.GetTime());
    ASSERT_NE(nullptr, event.GetData());
    // Four bytes are checked although the length is 3, because the storage has one byte more than
    // a default event uses.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, event.GetData()[i]);
    EXPECT_EQ(kUnknownEvent, GetEventType(event));
    EXPECT_EQ(1, GetChannel(event));
}

TEST(MIDIEventTest, SettersStoreValuesUnchangedAndCopiesTakeAllFields)
{
    CMIDIEvent event;
    // The length is stored as given, even beyond the four bytes of storage, so it must not be used
    // as a bound for reading GetData().
    event.SetLength(7);
    event.SetTime(12.75);
    event.GetData()[3] = 0x5A;
    EXPECT_EQ(7, event.GetLength());
    EXPECT_EQ(12.75, event.GetTime());

    CMIDIEvent copy(event);
    EXPECT_EQ(7, copy.GetLength());
    EXPECT_EQ(12.75, copy.GetTime());
    EXPECT_EQ(0x5A, copy.GetData()[3]);

    CMIDIEvent assigned;
    assigned = event;
    EXPECT_EQ(7, assigned.GetLength());
    EXPECT_EQ(12.75, assigned.GetTime());
    EXPECT_EQ(0x5A, assigned.GetData()[3]);
    // A length of 7 is kept, but only data bytes 1 and 2 are read.
    assigned.GetData()[1] = 0x81;
    EXPECT_EQ(0x01, GetNoteNumber(assigned));
}

TEST(MIDIEventTest, ConstructionFromInterfaceCopiesAllFourBytesWhateverTheLength)
{
    CMIDIEvent source = MakeEvent(0xF8, 0x11, 0x22, 1);
    source.GetData()[3] = 0x33;
    source.SetTime(2.5);
    // Going through the interface type selects the constructor that takes an IConstMIDIEvent
    // instead of the copy constructor.
    const IConstMIDIEvent& asInterface = source;
    const CMIDIEvent event(asInterface);
    EXPECT_EQ(1, event.GetLength());
    EXPECT_EQ(2.5, event.GetTime());
    const uint8_t expected[] = {0xF8, 0x11, 0x22, 0x33};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], event.GetData()[i]);
}

TEST(MIDIEventTest, EventTypeFollowsTheStatusNibble)
{
    // For 0x93 the high nibble 9 means note-on and the low nibble 3 gives channel 4. The channel
    // is worked out even when the kind is unknown: 0xF8 reads as channel 9.
    const struct
    {
        uint8_t status;
        EMIDIEventType type;
        int channel;
    } cases[] = {
        {0x80, kNoteOff, 1},         {0x93, kNoteOn, 4},         {0xA0, kPolyPressure, 1},
        {0xBF, kControlChange, 16},  {0xC5, kProgramChange, 6},  {0xD2, kChannelPressure, 3},
        {0xE1, kPitchBend, 2},       {0xF0, kUnknownEvent, 1},   {0xF8, kUnknownEvent, 9},
        {0xFF, kUnknownEvent, 16},   {0x45, kUnknownEvent, 6},   {0x00, kUnknownEvent, 1},
    };
    for (const auto& c : cases)
    {
        // The length is not consulted for the kind or the channel.
        const CMIDIEvent event = MakeEvent(c.status, 0, 0, 0);
        EXPECT_EQ(c.type, GetEventType(event)) << std::hex << int(c.status);
        EXPECT_EQ(c.channel, GetChannel(event)) << std::hex << int(c.status);
    }
    // A note-on with velocity 0 stays a note-on.
    const CMIDIEvent noteOn = MakeEvent(0x93, 60, 0);
    EXPECT_EQ(kNoteOn, GetEventType(noteOn));
    EXPECT_EQ(4, GetChannel(noteOn));
    EXPECT_EQ(0, GetVelocity(noteOn));
}

TEST(MIDIEventTest, SetEventTypeKeepsTheChannelAndIgnoresOtherKinds)
{
    for (int kind = kNoteOff; kind <= kChannelPressure; ++kind)
    {
        CMIDIEvent event = MakeEvent(0x93, 0, 0);
        SetEventType(event, static_cast<EMIDIEventType>(kind));
        EXPECT_EQ(kind, GetEventType(event));
        EXPECT_EQ(4, GetChannel(event));
    }
    CMIDIEvent event = MakeEvent(0x93, 0, 0);
    SetEventType(event, kPolyPressure);
    // Only the high nibble changes, from 9 to A; the low nibble 3 is still channel 4.
    EXPECT_EQ(0xA3, event.GetData()[0]);

    for (int kind : {7, -1, 8, 100})
    {
        CMIDIEvent unchanged = MakeEvent(0x93, 0, 0);
        SetEventType(unchanged, static_cast<EMIDIEventType>(kind));
        EXPECT_EQ(0x93, unchanged.GetData()[0]) << kind;
    }
}

TEST(MIDIEventTest, SetChannelIgnoresZeroAndWrapsAboveSixteen)
{
    // Channels count from 1 and are stored less one in four bits: 17 becomes 16, which masks to 0
    // and gives 0x90, while 20 becomes 19, which masks to 3. Zero and negative channels leave the
    // status byte alone.
    const struct
    {
        int channel;
        uint8_t status;
    } cases[] = {{0, 0x93}, {-3, 0x93}, {1, 0x90}, {16, 0x9F}, {17, 0x90}, {20, 0x93}};
    for (const auto& c : cases)
    {
        CMIDIEvent event = MakeEvent(0x93, 0, 0);
        SetChannel(event, c.channel);
        EXPECT_EQ(c.status, event.GetData()[0]) << c.channel;
    }
}

TEST(MIDIEventTest, DataBytesAreMaskedToSevenBitsAndNeedTheLength)
{
    // Getter and setter pairs on data byte 1 and data byte 2.
    typedef int (*Getter)(const IConstMIDIEvent&);
    typedef void (*Setter)(IMIDIEvent&, int);
    const struct
    {
        Getter get;
        Setter set;
        // Index of the data byte that the pair uses. It also serves below as a length that is just
        // too short, since byte 1 needs a length of at least 2 and byte 2 a length of 3.
        int byte;
    } pairs[] = {
        {GetNoteNumber, SetNoteNumber, 1},           {GetControllerNumber, SetControllerNumber, 1},
        {GetProgramNumber, SetProgramNumber, 1},     {GetChannelPressure, SetChannelPressure, 1},
        {GetVelocity, SetVelocity, 2},               {GetControllerValue, SetControllerValue, 2},
    };
    for (const auto& p : pairs)
    {
        CMIDIEvent event = MakeEvent(0xB0, 0, 0);
        p.set(event, 0xFF);
        EXPECT_EQ(0x7F, event.GetData()[p.byte]);
        EXPECT_EQ(0x7F, p.get(event));
        // 0x142 is 0x100 + 0x42, and masking with 0x7F leaves 0x42, so values that are too large
        // wrap instead of stopping at 127.
        p.set(event, 0x142);
        EXPECT_EQ(0x42, p.get(event));

        // Too short for the byte: the getter reports -1 and the setter writes nothing.
        CMIDIEvent shortEvent = MakeEvent(0xB0, 0x11, 0x22, p.byte);
        EXPECT_EQ(-1, p.get(shortEvent));
        p.set(shortEvent, 5);
        EXPECT_EQ(p.byte == 1 ? 0x11 : 0x22, shortEvent.GetData()[p.byte]);
        // A refused write does not lengthen the event, so callers must set the length before the
        // data.
        EXPECT_EQ(p.byte, shortEvent.GetLength());
    }

    // Length 2: the controller number is there, its value is not.
    CMIDIEvent twoBytes = MakeEvent(0xB0, 0x07, 0x64, 2);
    EXPECT_EQ(7, GetControllerNumber(twoBytes));
    EXPECT_EQ(-1, GetControllerValue(twoBytes));
    // Pitch bend needs both data bytes. When one is missing it reads as 0, the centre, and not as
    // -1, which is a valid bend.
    EXPECT_EQ(0, GetPitchBend(twoBytes));
    SetPitchBend(twoBytes, 100);
    // A bend of 100 would have put 0x64 here, so the setter writes neither byte when only one is
    // available.
    EXPECT_EQ(0x07, twoBytes.GetData()[1]);
}

TEST(MIDIEventTest, PitchBendIsFourteenBitsAroundTheCentre)
{
    // The value is stored plus 8192, low seven bits first: 1 becomes 8193, or 0x01 and 0x40, and
    // -1 becomes 8191, or 0x7F and 0x3F. With 8192 the sum is 16384, which needs a fifteenth bit
    // and masks to 0, so a bend one step too high turns into the lowest one.
    const struct
    {
        int value;
        uint8_t lsb;
        uint8_t msb;
        int readBack;
    } cases[] = {
        {0, 0x00, 0x40, 0}, {8191, 0x7F, 0x7F, 8191}, {-8192, 0x00, 0x00, -8192},
        {1, 0x01, 0x40, 1}, {-1, 0x7F, 0x3F, -1},
        // Out of range: masked, not clamped.
        {8192, 0x00, 0x00, -8192},
    };
    for (const auto& c : cases)
    {
        CMIDIEvent event = MakeEvent(0xE0, 0, 0);
        SetPitchBend(event, c.value);
        EXPECT_EQ(c.lsb, event.GetData()[1]) << c.value;
        EXPECT_EQ(c.msb, event.GetData()[2]) << c.value;
        EXPECT_EQ(c.readBack, GetPitchBend(event)) << c.value;
    }
}

TEST(MIDIEventTest, EventsWithoutDataReadAsMissingAndIgnoreWrites)
{
    CEmptyEvent event;
    EXPECT_EQ(kUnknownEvent, GetEventType(event));
    // Zero lies outside the channels 1 to 16, so it marks a missing status byte.
    EXPECT_EQ(0, GetChannel(event));
    EXPECT_EQ(-1, GetNoteNumber(event));
    EXPECT_EQ(-1, GetVelocity(event));
    EXPECT_EQ(-1, GetControllerValue(event));
    EXPECT_EQ(0, GetPitchBend(event));
    // Nothing can be read back from this event, so the check is simply that the setters return
    // without writing through the null pointer.
    SetEventType(event, kNoteOn);
    SetChannel(event, 3);
    SetNoteNumber(event, 60);
    SetVelocity(event, 100);
    SetPitchBend(event, 10);
}

TEST(MIDIEventTest, BuildingANoteTheWayTheHostingLayerDoes)
{
    CMIDIEvent event;
    event.SetLength(1);
    event.SetTime(31.5);
    // The length must be back at 3 before the note and velocity are set, or both writes would be
    // ignored.
    event.SetLength(3);
    SetEventType(event, kNoteOn);
    SetNoteNumber(event, 64);
    SetVelocity(event, 101);
    SetChannel(event, 10);
    // Kind and channel share this byte: 0x90 for note-on, plus 10 - 1 = 9 for the channel. Setting
    // the channel last leaves the kind in place.
    EXPECT_EQ(0x99, event.GetData()[0]);
    EXPECT_EQ(kNoteOn, GetEventType(event));
    EXPECT_EQ(10, GetChannel(event));
    EXPECT_EQ(64, GetNoteNumber(event));
    EXPECT_EQ(101, GetVelocity(event));
    EXPECT_EQ(31.5, event.GetTime());
}
