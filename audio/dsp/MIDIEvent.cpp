/*
 * Converts between the raw bytes of a channel message and its fields. The getters and setters keep
 * no state of their own: each asks the event for its data pointer, and the ones for data bytes
 * also check the length before touching a byte. The first byte holds the kind in its high nibble
 * and the channel in its low nibble, so either can be changed without disturbing the other. The
 * note, velocity, controller, program and pressure functions share two helpers and differ only in
 * the byte they pick.
 */
#include "audio/dsp/MIDIEvent.h"

namespace Tavrel {
namespace Audio {
namespace MIDI {

// The zero status byte matches no kind, so a new event reads as kUnknownEvent until a type is set,
// while length 3 already lets both data bytes be written.
CMIDIEvent::CMIDIEvent() : m_data{0, 0, 0, 0}, m_length(3), m_time(0.0) {}

CMIDIEvent::CMIDIEvent(const IConstMIDIEvent& source) : m_length(source.GetLength()), m_time(source.GetTime())
{
    const uint8_t* data = source.GetData();
    for (int i = 0; i < 4; ++i)
        m_data[i] = data[i];
}

CMIDIEvent::CMIDIEvent(const CMIDIEvent& other)
    : IConstMIDIEvent(), IMIDIEvent(), m_length(other.m_length), m_time(other.m_time)
{
    for (int i = 0; i < 4; ++i)
        m_data[i] = other.m_data[i];
}

CMIDIEvent& CMIDIEvent::operator=(const CMIDIEvent& other)
{
    for (int i = 0; i < 4; ++i)
        m_data[i] = other.m_data[i];
    m_length = other.m_length;
    m_time = other.m_time;
    return *this;
}

namespace {

// Status nibble of each kind, indexed by EMIDIEventType.
const uint8_t kStatusNibbles[kUnknownEvent] = {0x80, 0x90, 0xB0, 0xC0, 0xE0, 0xA0, 0xD0};

// Data byte `index` (1 or 2) of a channel message, or -1 when the event has
// no data or is too short to hold it.
int GetDataByte(const IConstMIDIEvent& event, int index)
{
    const uint8_t* data = event.GetData();
    // Byte index needs a length of at least index + 1: a two-byte program change has byte 1, but
    // asking it for byte 2 gives -1.
    if (data == nullptr || event.GetLength() < index + 1)
        return -1;
    // Clearing the top bit keeps the result within 0 to 127, so it can't be confused with the -1
    // above.
    return data[index] & 0x7F;
}

void SetDataByte(IMIDIEvent& event, int index, int value)
{
    uint8_t* data = event.GetData();
    if (data == nullptr || event.GetLength() < index + 1)
        return;
    // Values wrap instead of being clamped: 128 is stored as 0 and -1 as 127.
    data[index] = static_cast<uint8_t>(value & 0x7F);
}

} // namespace

EMIDIEventType GetEventType(const IConstMIDIEvent& event)
{
    const uint8_t* data = event.GetData();
    if (data == nullptr)
        return kUnknownEvent;
    switch (data[0] & 0xF0)
    {
    case 0x80: return kNoteOff;
    case 0x90: return kNoteOn;
    case 0xA0: return kPolyPressure;
    case 0xB0: return kControlChange;
    case 0xC0: return kProgramChange;
    case 0xD0: return kChannelPressure;
    case 0xE0: return kPitchBend;
    // Status bytes from 0xF0 up, and first bytes below 0x80, end here.
    default: return kUnknownEvent;
    }
}

void SetEventType(IMIDIEvent& event, EMIDIEventType type)
{
    uint8_t* data = event.GetData();
    const int kind = static_cast<int>(type);
    // kUnknownEvent has no entry in the table, so it leaves the status byte as it was.
    if (data == nullptr || kind < 0 || kind >= kUnknownEvent)
        return;
    // The channel survives: 0x93 set to kControlChange becomes 0xB3.
    data[0] = static_cast<uint8_t>((data[0] & 0x0F) | kStatusNibbles[kind]);
}

int GetChannel(const IConstMIDIEvent& event)
{
    const uint8_t* data = event.GetData();
    if (data == nullptr)
        return 0;
    return (data[0] & 0x0F) + 1;
}

void SetChannel(IMIDIEvent& event, int channel)
{
    uint8_t* data = event.GetData();
    if (data == nullptr || channel <= 0)
        return;
    // Channels above 16 wrap: 17 gives (17 - 1) & 0x0F = 0, which reads back as channel 1.
    data[0] = static_cast<uint8_t>((data[0] & 0xF0) | ((channel - 1) & 0x0F));
}

int GetNoteNumber(const IConstMIDIEvent& event) { return GetDataByte(event, 1); }
void SetNoteNumber(IMIDIEvent& event, int value) { SetDataByte(event, 1, value); }
int GetVelocity(const IConstMIDIEvent& event) { return GetDataByte(event, 2); }
void SetVelocity(IMIDIEvent& event, int value) { SetDataByte(event, 2, value); }
int GetControllerNumber(const IConstMIDIEvent& event) { return GetDataByte(event, 1); }
void SetControllerNumber(IMIDIEvent& event, int value) { SetDataByte(event, 1, value); }
int GetControllerValue(const IConstMIDIEvent& event) { return GetDataByte(event, 2); }
void SetControllerValue(IMIDIEvent& event, int value) { SetDataByte(event, 2, value); }
int GetProgramNumber(const IConstMIDIEvent& event) { return GetDataByte(event, 1); }
void SetProgramNumber(IMIDIEvent& event, int value) { SetDataByte(event, 1, value); }
int GetChannelPressure(const IConstMIDIEvent& event) { return GetDataByte(event, 1); }
void SetChannelPressure(IMIDIEvent& event, int value) { SetDataByte(event, 1, value); }

int GetPitchBend(const IConstMIDIEvent& event)
{
    const uint8_t* data = event.GetData();
    if (data == nullptr || event.GetLength() < 3)
        return 0;
    // The low seven bits come first: bytes 0x00 and 0x40 give 64 * 128 + 0 - 8192 = 0, the centre.
    return ((data[2] & 0x7F) * 128 + (data[1] & 0x7F)) - 8192;
}

void SetPitchBend(IMIDIEvent& event, int value)
{
    uint8_t* data = event.GetData();
    if (data == nullptr || event.GetLength() < 3)
        return;
    // Wide enough that no int value overflows; out-of-range values are
    // masked, not clamped.
    const long long u = static_cast<long long>(value) + 8192;
    // A value of 100 gives u = 8292 = 64 * 128 + 100, stored as 100 and then 64.
    data[1] = static_cast<uint8_t>(u & 0x7F);
    data[2] = static_cast<uint8_t>((u / 128) & 0x7F);
}

} // namespace MIDI
} // namespace Audio
} // namespace Tavrel
