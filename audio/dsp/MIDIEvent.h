#pragma once

// MIDI events: up to four raw MIDI bytes, how many of them are valid, and a
// time in samples from the start of the processing block that carries the
// event. The free functions read and write the fields of channel messages.

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace MIDI {

// The read-only event.
class IConstMIDIEvent
{
public:
    virtual int GetLength() const = 0;
    // Null for an event that has no data.
    virtual const uint8_t* GetData() const = 0;
    virtual double GetTime() const = 0;
    virtual ~IConstMIDIEvent() {}
};

class IMIDIEvent : public virtual IConstMIDIEvent
{
public:
    using IConstMIDIEvent::GetData;
    virtual void SetLength(int length) = 0;
    virtual uint8_t* GetData() = 0;
    virtual void SetTime(double time) = 0;
    ~IMIDIEvent() override {}
};

// The event record held side by side in event arrays. Owns nothing.
class CMIDIEvent : public virtual IMIDIEvent
{
public:
    CMIDIEvent();
    // Copies all four data bytes of the source whatever its length: the
    // source must have four readable bytes.
    explicit CMIDIEvent(const IConstMIDIEvent& source);
    CMIDIEvent(const CMIDIEvent& other);
    CMIDIEvent& operator=(const CMIDIEvent& other);
    ~CMIDIEvent() override {}

    int GetLength() const override { return m_length; }
    const uint8_t* GetData() const override { return m_data; }
    double GetTime() const override { return m_time; }
    void SetLength(int length) override { m_length = length; }
    uint8_t* GetData() override { return m_data; }
    void SetTime(double time) override { m_time = time; }

private:
    uint8_t m_data[4];
    int32_t m_length;
    double m_time;
};

// Kinds of channel messages. Not in the order of their status nibbles.
enum EMIDIEventType
{
    kNoteOff = 0,
    kNoteOn,
    kControlChange,
    kProgramChange,
    kPitchBend,
    kPolyPressure,
    kChannelPressure,
    kUnknownEvent
};

// None of these checks that the event is of the kind its name suggests, and
// no setter changes the length: set the length before the data bytes.
EMIDIEventType GetEventType(const IConstMIDIEvent& event);
void SetEventType(IMIDIEvent& event, EMIDIEventType type);
int GetChannel(const IConstMIDIEvent& event);          // 1 to 16; 0 without data
void SetChannel(IMIDIEvent& event, int channel);       // 0 or below: unchanged
int GetNoteNumber(const IConstMIDIEvent& event);       // -1 when missing
void SetNoteNumber(IMIDIEvent& event, int value);
int GetVelocity(const IConstMIDIEvent& event);         // also poly pressure
void SetVelocity(IMIDIEvent& event, int value);
int GetControllerNumber(const IConstMIDIEvent& event);
void SetControllerNumber(IMIDIEvent& event, int value);
int GetControllerValue(const IConstMIDIEvent& event);
void SetControllerValue(IMIDIEvent& event, int value);
int GetProgramNumber(const IConstMIDIEvent& event);
void SetProgramNumber(IMIDIEvent& event, int value);
int GetPitchBend(const IConstMIDIEvent& event);        // -8192 to 8191; 0 when missing
void SetPitchBend(IMIDIEvent& event, int value);
int GetChannelPressure(const IConstMIDIEvent& event);
void SetChannelPressure(IMIDIEvent& event, int value);

} // namespace MIDI
} // namespace Audio
} // namespace Tavrel
