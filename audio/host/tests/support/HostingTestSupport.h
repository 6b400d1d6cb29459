#pragma once

// What the tests of every hosted format share: the log of a test plug-in's
// probe (any probe that hands out its entries with GetLogEntry), a counter
// of one event's notifications, a transport with settable answers, the names and the text of a saved record,
// and the blocks of audio with MIDI that the processing tests hand over. Header only: the editor tests and the
// command-line host's tests use it too.

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/MIDIEvent.h"
#include "audio/dsp/TransportInfo.h"
#include "foundation/core/EventProvider.h"
#include "serialization/DataStream.h"
#include "serialization/XMLDataObject.h"

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrel {
namespace Testing {

// The probe a test plug-in's code exports under `symbol`, through a second
// opening of the code (both openings share the module's state; the code
// stays loaded); null when there is none.
template <class Probe>
Probe* OpenProbe(const std::string& code, const char* symbol)
{
    void* module = dlopen(code.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr)
        return nullptr;
    typedef Probe* (*ProbeProc)();
    ProbeProc probe = reinterpret_cast<ProbeProc>(dlsym(module, symbol));
    return probe != nullptr ? probe() : nullptr;
}

// The probe's log, oldest first.
template <class Probe>
std::vector<std::string> LogOf(const Probe& probe)
{
    std::vector<std::string> log;
    char entry[128];
    for (int i = 0; probe.GetLogEntry(i, entry, sizeof(entry)); ++i)
        log.push_back(entry);
    return log;
}

// The entries of the log that start with one of the prefixes, in order.
template <class Probe>
std::vector<std::string> LogStartingWith(const Probe& probe, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> kept;
    for (const std::string& entry : LogOf(probe))
        for (const std::string& prefix : prefixes)
            if (entry.compare(0, prefix.size(), prefix) == 0)
            {
                kept.push_back(entry);
                break;
            }
    return kept;
}

// Records the names a writer writes, in order.
class CNamesStream : public Serialization::IWriteDataStream
{
public:
    bool WriteBool(const char* name, const bool&) override { return Add(name); }
    bool WriteInt32(const char* name, const std::int32_t&) override { return Add(name); }
    bool WriteInt64(const char* name, const std::int64_t&) override { return Add(name); }
    bool WriteFloat(const char* name, const float&) override { return Add(name); }
    bool WriteDouble(const char* name, const double&) override { return Add(name); }
    bool WriteString(const char* name, const char*) override { return Add(name); }
    bool WriteData(const char* name, const void*, unsigned int) override { return Add(name); }
    bool WriteObject(const char* name, const Serialization::ISerialize&) override { return Add(name); }
    const Containers::IConstNamedAttributes* GetContext() const override { return nullptr; }

    std::vector<std::string> names;

private:
    bool Add(const char* name)
    {
        names.push_back(name);
        return true;
    }
};

// The XML text of what the object writes; its result in `result`.
inline std::string SavedText(const Serialization::ISerialize& object, bool* result = nullptr)
{
    Serialization::CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
    const bool saved = object.Serialize(xml);
    if (result != nullptr)
        *result = saved;
    char* text = nullptr;
    xml.PrintToString(text);
    std::string copy(text != nullptr ? text : "");
    delete[] text;
    return copy;
}

// A transport with settable answers.
class CTransport : public Audio::DSP::ITransportInfo
{
public:
    double tempo = 0.0;
    int numerator = 0;
    int denominator = 0;
    bool playing = false;
    bool looping = false;
    bool recording = false;
    std::int64_t samples = 0;
    double ppq = 0.0;
    double bar = 0.0;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    int frameRate = 0;
    double offset = 0.0;

    double GetTempo() override { return tempo; }
    int GetTimeSigNumerator() override { return numerator; }
    int GetTimeSigDenominator() override { return denominator; }
    bool IsPlaying() override { return playing; }
    bool IsLooping() override { return looping; }
    bool IsRecording() override { return recording; }
    std::int64_t GetSamplePosition() override { return samples; }
    double GetTimePosition() override { return 0.0; }
    double GetQuarterNotePosition() override { return ppq; }
    double GetBarStartPosition() override { return bar; }
    double GetLoopStartPosition() override { return loopStart; }
    double GetLoopEndPosition() override { return loopEnd; }
    int GetSMPTEFrameRate() override { return frameRate; }
    double GetSMPTEOffset() override { return offset; }
};

// Counts the notifications of one event while it lives.
class CEventCounter : public Core::ICommand
{
public:
    explicit CEventCounter(Core::IEventProvider& event) : m_event(event) { m_event.Connect(this); }
    CEventCounter(const CEventCounter&) = delete;
    CEventCounter& operator=(const CEventCounter&) = delete;
    ~CEventCounter() override { m_event.DisconnectAll(this); }
    void Execute() override { ++count; }
    int count = 0;

private:
    Core::IEventProvider& m_event;
};

// A block of `channels` input and output streams of `frames` samples each,
// in buffers of their own, with MIDI input and output.
class CTestBlock
{
public:
    CTestBlock(int inputs, int outputs, int frames)
        : m_inputData(inputs, std::vector<float>(frames, 0.0f)), m_outputData(outputs, std::vector<float>(frames, 0.0f)),
          m_inputs(inputs), m_outputs(outputs), m_frames(frames)
    {
        Point();
    }
    CTestBlock(const CTestBlock&) = delete;
    CTestBlock& operator=(const CTestBlock&) = delete;

    std::vector<float>& Input(int channel) { return m_inputData[channel]; }
    std::vector<float>& Output(int channel) { return m_outputData[channel]; }
    Audio::DSP::CAudioStreams& Inputs() { return m_inputs; }
    Audio::DSP::CAudioStreams& Outputs() { return m_outputs; }

    void AddEvent(double time, unsigned char status, unsigned char data1, unsigned char data2, int length = 3)
    {
        Audio::MIDI::CMIDIEvent event;
        event.GetData()[0] = status;
        event.GetData()[1] = data1;
        event.GetData()[2] = data2;
        event.SetLength(length);
        event.SetTime(time);
        m_events.push_back(event);
    }

    // The block as a processor takes it; inputs and outputs may be left out.
    Audio::DSP::CProcessingBlock Block(Audio::MIDI::IMIDITarget* midiOutput = nullptr,
                                       Audio::DSP::ITransportInfo* transport = nullptr, bool withInputs = true,
                                       bool withOutputs = true)
    {
        Point();
        Audio::DSP::CProcessingBlock block;
        block.inputs = withInputs ? &m_inputs : nullptr;
        block.outputs = withOutputs ? &m_outputs : nullptr;
        block.samplesCount = m_frames;
        block.midiInput = m_events.empty() ? nullptr : &m_eventsView;
        block.midiOutput = midiOutput;
        block.transport = transport;
        return block;
    }

    void ClearEvents() { m_events.clear(); }

private:
    class CEventsView : public Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>
    {
    public:
        explicit CEventsView(const std::vector<Audio::MIDI::CMIDIEvent>& events) : m_events(events) {}
        int GetCount() const override { return static_cast<int>(m_events.size()); }
        const Audio::MIDI::IConstMIDIEvent& GetItem(int index) const override { return m_events[index]; }

    private:
        const std::vector<Audio::MIDI::CMIDIEvent>& m_events;
    };

    void Point()
    {
        for (int c = 0; c < m_inputs.GetCount(); ++c)
            m_inputs.GetStream(c).SetBuffer(m_inputData[c].data(), m_frames);
        for (int c = 0; c < m_outputs.GetCount(); ++c)
            m_outputs.GetStream(c).SetBuffer(m_outputData[c].data(), m_frames);
    }

    std::vector<std::vector<float>> m_inputData;
    std::vector<std::vector<float>> m_outputData;
    Audio::DSP::CAudioStreams m_inputs;
    Audio::DSP::CAudioStreams m_outputs;
    int m_frames;
    std::vector<Audio::MIDI::CMIDIEvent> m_events;
    CEventsView m_eventsView{m_events};
};

} // namespace Testing
} // namespace Tavrel
