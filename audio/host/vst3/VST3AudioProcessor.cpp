/*
 * Runs the audio side of a VST 3 plug-in, turning blocks, MIDI, transport and parameter values
 * into process calls and carrying the results back. Init configures and activates the plug-in, and
 * Process then serves the audio thread. Once no blocks have come for a while, an idle timer
 * delivers parameter changes in their place. Init, Process and the timer share the change queue
 * and the sent values under m_processLock, while m_activity and m_audioActive tell the timer
 * whether audio is running. Release stops the timer before it gives the interfaces back.
 */
#include "audio/host/vst3/VST3AudioProcessor.h"

#include "audio/host/HostedStreams.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "foundation/system/PreciseCPUWatch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace VST3Host {

using Steinberg::Vst::AudioBusBuffers;
using Steinberg::Vst::Event;
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ProcessContext;
using Steinberg::Vst::ProcessData;

namespace {

// The valid flags of a context made from a transport: musical time, tempo,
// bar position and time signature.
constexpr Steinberg::uint32 kTransportValid = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid |
                                              ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid;

// The caller has to clear its pointer afterwards; since null is accepted, Release can then run a
// second time.
void ReleaseInterface(Steinberg::FUnknown* object)
{
    if (object != nullptr)
        object->release();
}

// A MIDI data value of a normalised value.
int DataValue(double value)
{
    // Clamps before rounding to the nearest step: 0.5 gives 63.5 and so 64, while 2.0 gives 127. A
    // NaN ends as 0, because std::max keeps its first argument when the comparison is false.
    const double scaled = std::min(127.0, std::max(0.0, value * 127.0));
    return static_cast<int>(scaled + 0.5);
}

// What of a plug-in's event the system passes on: notes on and off and
// their pressure.
struct COutgoingNote
{
    MIDI::EMIDIEventType type;
    int channel;
    int pitch;
    // Velocity or pressure in the plug-in's normalised form; DataValue turns it into 0 to 127.
    double value;
};

// For other event types this returns false and leaves note as it was, so the caller may read note
// only after true.
bool OutgoingNote(const Event& event, COutgoingNote& note)
{
    switch (event.type)
    {
    case Event::kNoteOnEvent:
        note = {MIDI::kNoteOn, event.noteOn.channel, event.noteOn.pitch, event.noteOn.velocity};
        return true;
    case Event::kNoteOffEvent:
        note = {MIDI::kNoteOff, event.noteOff.channel, event.noteOff.pitch, event.noteOff.velocity};
        return true;
    case Event::kPolyPressureEvent:
        note = {MIDI::kPolyPressure, event.polyPressure.channel, event.polyPressure.pitch, event.polyPressure.pressure};
        return true;
    default:
        return false;
    }
}

// A call of 0 samples over the buses' channel arrays, with the input events.
ProcessData MakeProcessData(std::vector<AudioBusBuffers>& inputs, std::vector<AudioBusBuffers>& outputs,
                            Steinberg::Vst::IEventList* inputEvents)
{
    ProcessData data;
    // Zeroing sets numSamples to 0 and leaves the output lists and the context null; callers fill
    // in just what they need. The result points into the two vectors, so these must not be resized
    // while it is in use.
    std::memset(&data, 0, sizeof(data));
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numInputs = static_cast<Steinberg::int32>(inputs.size());
    data.numOutputs = static_cast<Steinberg::int32>(outputs.size());
    data.inputs = inputs.empty() ? nullptr : inputs.data();
    data.outputs = outputs.empty() ? nullptr : outputs.data();
    data.inputEvents = inputEvents;
    return data;
}

Steinberg::int64 Nanoseconds() { return static_cast<Steinberg::int64>(System::CPreciseCPUWatch::GetCurrentTicks()); }

} // namespace

CVST3AudioProcessor::CVST3AudioProcessor(Steinberg::Vst::IAudioProcessor* processor,
                                         Steinberg::Vst::IComponent* component,
                                         Steinberg::Vst::IEditController* controller,
                                         System::ITimerProvider* idleTimers)
    : m_params(controller), m_currentConfiguration(nullptr), m_processor(processor), m_controller(controller),
      m_component(component), m_midiMapping(nullptr), m_inputEvents(nullptr), m_outputEvents(nullptr),
      m_inputChanges(nullptr), m_outputChanges(nullptr), m_inputBuses(0), m_outputBuses(0), m_totalInputs(0),
      m_totalOutputs(0), m_eventInputs(0), m_eventOutputs(0), m_bypassParam(-1), m_programParam(-1),
      m_sampleRate(44100.0), m_bypassDelay(1), m_maxBlockSize(-1), m_processing(false), m_active(false), m_bypassed(false),
      m_context(), m_flushContext(), m_timers(idleTimers), m_idleCommand(nullptr), m_released(false),
      m_idleTicks(0), m_activity(false), m_audioActive(true), m_initialised(false)
{
    // The processor holds its own reference to each interface it was given, and Release gives them
    // back. Any of the three may be null.
    if (m_processor != nullptr)
        m_processor->addRef();
    if (m_component != nullptr)
        m_component->addRef();
    if (m_controller != nullptr)
    {
        m_controller->addRef();
        // A successful query brings a reference of its own, released separately from the
        // controller's. It stays null for a plug-in that maps no MIDI controllers.
        m_midiMapping = Steinberg::QueryInterface<Steinberg::Vst::IMidiMapping>(m_controller);
    }
    m_inputEvents = new Steinberg::Vst::EventList(kMaxMIDIEvents);
    m_outputEvents = new Steinberg::Vst::EventList(kMaxMIDIEvents);
    m_inputChanges = new Steinberg::Vst::ParameterChanges(m_params.GetControllerParamCount());
    m_outputChanges = new Steinberg::Vst::ParameterChanges(m_params.GetControllerParamCount());
    DiscoverBuses();
    FindSpecialParams();
    // Starts from the present values, so the first block sends only what has changed since
    // construction and not the whole set.
    m_sentValues.resize(static_cast<std::size_t>(m_params.GetControllerParamCount()));
    for (int k = 0; k < m_params.GetControllerParamCount(); ++k)
        m_sentValues[static_cast<std::size_t>(k)] = m_params.GetParamValue(k);

    if (m_timers == nullptr)
        m_timers = m_messageLoop.Get();
    // The timer starts last, when the lists and values that a tick uses exist. Until Init has run,
    // m_initialised makes the ticks return at once.
    m_idleCommand = new Core::TCommand<CVST3AudioProcessor>(this, &CVST3AudioProcessor::OnIdleTimer);
    m_timers->StartTimer(kIdlePeriod, m_idleCommand);
}

// Release comes first because it stops the timer, whose ticks use the lists freed below. The
// message loop goes last, as m_timers may be that loop.
CVST3AudioProcessor::~CVST3AudioProcessor()
{
    Release();
    m_inputEvents->release();
    m_outputEvents->release();
    m_inputChanges->release();
    m_outputChanges->release();
    m_messageLoop.Release();
}

void CVST3AudioProcessor::FindSpecialParams()
{
    if (m_controller == nullptr)
        return;
    const Steinberg::int32 count = m_controller->getParameterCount();
    // Keeps the first parameter found of each kind and stops once both are known. An index left at
    // -1 means that the plug-in has no such parameter.
    for (Steinberg::int32 i = 0; i < count && (m_bypassParam < 0 || m_programParam < 0); ++i)
    {
        ParameterInfo info;
        std::memset(&info, 0, sizeof(info));
        if (m_controller->getParameterInfo(i, info) != Steinberg::kResultOk)
            continue;
        // A parameter flagged as bypass is never taken as the program parameter, even if it
        // carries both flags.
        if ((info.flags & ParameterInfo::kIsBypass) != 0)
        {
            if (m_bypassParam < 0)
                m_bypassParam = i;
        }
        else if ((info.flags & ParameterInfo::kIsProgramChange) != 0 && m_programParam < 0)
            m_programParam = i;
    }
}

const DSP::IIOConfiguration& CVST3AudioProcessor::GetIOConfiguration() const
{
    // m_currentConfiguration is null before Init, and also after it when the settings named no
    // valid configuration.
    return m_currentConfiguration != nullptr ? *m_currentConfiguration : m_processInfo;
}

int CVST3AudioProcessor::GetTailSize() const
{
    if (m_processor == nullptr)
        return 0;
    const Steinberg::uint32 tail = m_processor->getTailSamples();
    // This has to come before the clamp, which would turn the infinite tail into INT_MAX; callers
    // get -1 for it.
    if (tail == Steinberg::Vst::kInfiniteTail)
        return -1;
    return static_cast<int>(std::min<Steinberg::uint32>(tail, INT_MAX));
}

int CVST3AudioProcessor::GetLatency() const
{
    if (m_processor == nullptr)
        return 0;
    return static_cast<int>(std::min<Steinberg::uint32>(m_processor->getLatencySamples(), INT_MAX));
}

// Switches buses on until the requested number of channels is reached; a negative request asks for
// all that the set marks active. With two active stereo buses, a request of 2 turns on just the
// first, and a request of 3 turns on both. The sum covers the channels of buses left off as well,
// since they keep their place in the channel numbering: both requests return 4.
int CVST3AudioProcessor::SetUpBuses(Steinberg::Vst::BusDirection direction, const CArrangementSet& set, int first,
                                    int count, int requested, std::vector<AudioBusBuffers>& buffers,
                                    std::vector<AudioBusBuffers>& flush, std::vector<std::vector<float*>>& pointers,
                                    std::vector<std::vector<float*>>& flushPointers)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
    {
        const BusArrangement& entry = set[static_cast<std::size_t>(first + i)];
        const bool on = entry.active && (requested < 0 || sum < requested);
        m_component->activateBus(Steinberg::Vst::kAudio, direction, i, on ? 1 : 0);
        const int channels = Steinberg::Vst::SpeakerArr::getChannelCount(entry.arrangement);
        pointers[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(channels), nullptr);
        flushPointers[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(channels), nullptr);
        buffers[static_cast<std::size_t>(i)].numChannels = channels;
        buffers[static_cast<std::size_t>(i)].silenceFlags = 0;
        // Points into the inner vector, so PrepareChannels may change the pointers in it but must
        // not resize it.
        buffers[static_cast<std::size_t>(i)].channelBuffers32 = channels > 0 ? pointers[i].data() : nullptr;
        flush[static_cast<std::size_t>(i)].numChannels = channels;
        flush[static_cast<std::size_t>(i)].silenceFlags = 0;
        // These channel pointers stay null; the flush buffers serve calls of 0 samples.
        flush[static_cast<std::size_t>(i)].channelBuffers32 = channels > 0 ? flushPointers[i].data() : nullptr;
        sum += channels;
    }
    return sum;
}

void CVST3AudioProcessor::Init(double sampleRate, const DSP::CAudioInitSettings& settings)
{
    // Set before waiting for the lock, so that a tick in the meantime already counts the audio
    // side as busy.
    m_activity.store(true);
    m_processLock.Lock();
    m_audioActive.store(true);
    if (m_component != nullptr && m_processor != nullptr)
    {
        // VST 3 allows the setup and the bus arrangements to change only while the component is
        // inactive. So processing stops first, then the component, and both start again in reverse
        // order at the end.
        Deactivate();
        m_component->setActive(0);
        m_active = false;
        m_sampleRate = sampleRate;
        // 0 is kept as the sign that no limit was given, and Process then cuts long blocks into
        // slices. The plug-in itself is told kDefaultBlockSize in that case.
        m_maxBlockSize = std::max(settings.maxBlockSize, 0);
        const int blockSize = settings.maxBlockSize > 0 ? settings.maxBlockSize : kDefaultBlockSize;
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, blockSize,
                                           sampleRate};
        m_processor->setupProcessing(setup);

        const int configurations = m_processInfo.GetIOConfigurations().GetCount();
        m_currentConfiguration = nullptr;
        int chosen = 0;
        if (settings.ioConfigurationIndex >= 0 && settings.ioConfigurationIndex < configurations)
        {
            chosen = settings.ioConfigurationIndex;
            m_currentConfiguration = &m_processInfo.GetIOConfigurations().GetItem(chosen);
        }
        else
        {
            // The best match only picks the arrangement set. m_currentConfiguration stays null, so
            // GetIOConfiguration goes on returning the general description.
            const int best = m_processInfo.FindBestIOConfiguration(-1, -1, m_inputBuses, m_outputBuses);
            if (best >= 0 && best < configurations)
                chosen = best;
        }
        // Stands in when there is no set for the chosen index; it has one entry per bus, so the
        // indexing below stays in range.
        const CArrangementSet own(static_cast<std::size_t>(m_inputBuses + m_outputBuses));
        const CArrangementSet& set = chosen < static_cast<int>(m_arrangementSets.size())
                                         ? m_arrangementSets[static_cast<std::size_t>(chosen)]
                                         : own;
        std::vector<Steinberg::Vst::SpeakerArrangement> inputs(static_cast<std::size_t>(m_inputBuses));
        std::vector<Steinberg::Vst::SpeakerArrangement> outputs(static_cast<std::size_t>(m_outputBuses));
        for (int i = 0; i < m_inputBuses; ++i)
            inputs[static_cast<std::size_t>(i)] = set[static_cast<std::size_t>(i)].arrangement;
        // A set lists the input buses first and the outputs after them: with 2 input buses, output
        // bus 0 is entry 2.
        for (int j = 0; j < m_outputBuses; ++j)
            outputs[static_cast<std::size_t>(j)] = set[static_cast<std::size_t>(m_inputBuses + j)].arrangement;
        m_processor->setBusArrangements(inputs.empty() ? nullptr : inputs.data(), m_inputBuses,
                                        outputs.empty() ? nullptr : outputs.data(), m_outputBuses);

        m_totalInputs = SetUpBuses(Steinberg::Vst::kInput, set, 0, m_inputBuses, settings.inputsCount,
                                   m_processInputs, m_flushInputs, m_inputPointers, m_flushInputPointers);
        m_totalOutputs = SetUpBuses(Steinberg::Vst::kOutput, set, m_inputBuses, m_outputBuses,
                                    settings.outputsCount, m_processOutputs, m_flushOutputs, m_outputPointers,
                                    m_flushOutputPointers);

        // Input and output channels of the same number share one scratch buffer, so the larger
        // count is enough and not the sum.
        const int scratch = std::max(m_totalInputs, m_totalOutputs);
        m_scratch.GetStorage().SetSize(scratch, false);
        for (int c = 0; c < scratch; ++c)
            m_scratch.GetStorage()[c].SetSamplesCount(blockSize);
        m_bypassDelay.Resize(0, std::min(m_totalInputs, m_totalOutputs));

        m_component->setActive(1);
        m_active = true;
        Reinit();
        // The latency is asked for only now, because a plug-in may settle it during setup and
        // activation.
        m_bypassDelay.Resize(GetLatency(), -1);
    }
    // Lets the idle timer begin its work, also when there is no processor.
    m_initialised.store(true);
    m_processLock.Unlock();
    // A tick may have cleared the flag while the lock was held. Setting it again makes the idle
    // time count from the end of Init.
    m_activity.store(true);
}

// m_processing pairs this with Deactivate, so repeated calls do not reach the plug-in twice.
void CVST3AudioProcessor::Reinit()
{
    if (m_processing || m_processor == nullptr)
        return;
    m_processing = true;
    m_processor->setProcessing(1);
}

void CVST3AudioProcessor::Deactivate()
{
    if (!m_processing || m_processor == nullptr)
        return;
    m_processing = false;
    m_processor->setProcessing(0);
}

// A bypass parameter of the plug-in is moved to its end value through the adapter. Without one,
// the stored flag alone makes Process take the delayed input in place of the plug-in's output.
void CVST3AudioProcessor::SetBypass(bool bypass)
{
    if (m_bypassParam >= 0 && m_controller != nullptr && m_bypassParam < m_params.GetCount())
    {
        CVST3HostParamAdapter& param = m_params.GetAdapter(m_bypassParam);
        param.SetValue(bypass ? param.GetInfo().GetMax() : param.GetInfo().GetMin());
    }
    m_bypassed.store(bypass);
}

bool CVST3AudioProcessor::IsBypassed() const
{
    // The controller has the last word, so a bypass switched by the plug-in itself is seen too.
    // Exactly 0.5 counts as off.
    if (m_bypassParam >= 0 && m_controller != nullptr)
        m_bypassed.store(m_controller->getParamNormalized(m_params.GetParamId(m_bypassParam)) > 0.5);
    return m_bypassed.load();
}

void CVST3AudioProcessor::SetParamValue(int index, double value)
{
    if (index >= 0 && index < m_params.GetCount())
        m_params.GetAdapter(index).SetValueFromHost(value);
}

bool CVST3AudioProcessor::QueueChangedValues()
{
    bool queued = false;
    const int count = m_params.GetControllerParamCount();
    for (int k = 0; k < count; ++k)
    {
        const double value = m_params.GetParamValue(k);
        double& sent = m_sentValues[static_cast<std::size_t>(k)];
        if (value == sent)
            continue;
        sent = value;
        Steinberg::int32 index = 0;
        Steinberg::Vst::IParamValueQueue* queue = m_inputChanges->addParameterData(m_params.GetParamId(k), index);
        if (queue != nullptr)
        {
            queue->addPoint(0, value, index);
            queued = true;
        }
    }
    return queued;
}

float* CVST3AudioProcessor::InputPointer(const DSP::CProcessingBlock& block, int channel, int n)
{
    return PluginHost::HostedInputPointer(block, channel, n, m_scratch.GetStorage()[channel]);
}

// Has to agree with CopyBack, which takes a stream of stride 1 as already written and fetches
// other strides from the scratch buffer.
float* CVST3AudioProcessor::OutputPointer(const DSP::CProcessingBlock& block, int channel, int n)
{
    return PluginHost::HostedOutputPointer(block, channel, n, m_scratch.GetStorage()[channel]);
}

// Channels are numbered on across the buses: after a stereo bus with 0 and 1, the next bus starts
// at 2. The pointers are replaced in place, so the bus buffers that refer to these arrays stay
// valid.
void CVST3AudioProcessor::PrepareChannels(const DSP::CProcessingBlock& block, int n)
{
    int channel = 0;
    for (std::vector<float*>& bus : m_inputPointers)
        for (float*& pointer : bus)
            pointer = InputPointer(block, channel++, n);
    channel = 0;
    for (std::vector<float*>& bus : m_outputPointers)
        for (float*& pointer : bus)
            pointer = OutputPointer(block, channel++, n);
}

void CVST3AudioProcessor::CopyBack(const DSP::CProcessingBlock& block, int n)
{
    const int streams = block.outputs != nullptr ? block.outputs->GetCount() : 0;
    for (int i = 0; i < streams; ++i)
    {
        DSP::IAudioStream& stream = block.outputs->GetItem(i);
        // Streams beyond the plug-in's outputs are filled too, so none keeps old data. A mono
        // plug-in has its one channel repeated, and otherwise the extra streams become silent: 2
        // outputs into 4 streams leave streams 2 and 3 empty. Going upwards matters, because
        // stream 0 must be finished before it is copied.
        if (i < m_totalOutputs)
        {
            if (static_cast<const DSP::IAudioStream&>(stream).GetStride() != 1)
                DSP::CopyStream(m_scratch.GetStorage()[i], stream, n);
        }
        else if (m_totalOutputs == 1)
            DSP::CopyStream(static_cast<const DSP::IAudioStream&>(block.outputs->GetItem(0)), stream, n);
        else
            DSP::CopyStream(DSP::CEmptyStream(n), stream, n);
    }
}

// VST 3 has no controller events; the plug-in names a parameter for a channel and controller, and
// the message becomes a point for that parameter. Returns false with nothing queued if the plug-in
// assigns none.
bool CVST3AudioProcessor::AddControllerPoint(int channel, Steinberg::Vst::CtrlNumber number, double value, int offset)
{
    if (m_midiMapping == nullptr || m_eventInputs <= 0)
        return false;
    Steinberg::Vst::ParamID id = 0;
    if (m_midiMapping->getMidiControllerAssignment(0, static_cast<Steinberg::int16>(channel), number, id) !=
        Steinberg::kResultOk)
        return false;
    Steinberg::int32 index = 0;
    Steinberg::Vst::IParamValueQueue* queue = m_inputChanges->addParameterData(id, index);
    if (queue == nullptr)
        return false;
    queue->addPoint(offset, value, index);
    return true;
}

// Translates the messages that fall into one slice. Notes go to m_inputEvents, which the process
// call is given in any case, so the result only tells whether parameter points were queued.
bool CVST3AudioProcessor::AddSliceMIDI(const DSP::CProcessingBlock& block, int start, int length)
{
    if (block.midiInput == nullptr)
        return false;
    bool queued = false;
    const int count = std::min(block.midiInput->GetCount(), kMaxMIDIEvents);
    for (int e = 0; e < count; ++e)
    {
        const MIDI::IConstMIDIEvent& midi = block.midiInput->GetItem(e);
        const double time = midi.GetTime();
        // The slice includes its start and excludes its end, so no message is sent twice. For
        // start 512 and length 512, a time of 1023.7 gets offset 511, and 1024 waits for the next
        // slice. Written as a negation, the test also skips a NaN time.
        if (!(time >= static_cast<double>(start) && time < static_cast<double>(start) + length))
            continue;
        const int offset = static_cast<int>(time) - start;
        // The MIDI helpers count channels from 1, VST 3 from 0.
        const int channel = MIDI::GetChannel(midi) - 1;
        Event event;
        std::memset(&event, 0, sizeof(event));
        event.sampleOffset = offset;
        switch (MIDI::GetEventType(midi))
        {
        case MIDI::kNoteOn:
        case MIDI::kNoteOff:
        case MIDI::kPolyPressure:
        {
            const int pitch = MIDI::GetNoteNumber(midi);
            // For poly pressure this reads the pressure, which sits in the same data byte as a
            // note's velocity.
            const int value = MIDI::GetVelocity(midi);
            // A message cut short carries no note.
            if (pitch < 0 || value < 0)
                break;
            const MIDI::EMIDIEventType type = MIDI::GetEventType(midi);
            if (type == MIDI::kNoteOn)
            {
                event.type = Event::kNoteOnEvent;
                // The fields go by position: tuning 0, then the velocity, where 127 becomes 1.0.
                event.noteOn = {static_cast<Steinberg::int16>(channel), static_cast<Steinberg::int16>(pitch), 0.0f,
                                value / 127.0f, 0, 0};
            }
            else if (type == MIDI::kNoteOff)
            {
                event.type = Event::kNoteOffEvent;
                event.noteOff = {static_cast<Steinberg::int16>(channel), static_cast<Steinberg::int16>(pitch),
                                 value / 127.0f, 0, 0.0f};
            }
            else
            {
                event.type = Event::kPolyPressureEvent;
                event.polyPressure = {static_cast<Steinberg::int16>(channel), static_cast<Steinberg::int16>(pitch),
                                      value / 127.0f, 0};
            }
            m_inputEvents->addEvent(event);
            break;
        }
        case MIDI::kControlChange:
        {
            const int number = MIDI::GetControllerNumber(midi);
            const int value = MIDI::GetControllerValue(midi);
            // The call stands left of the || on purpose. With queued in front, a true value would
            // skip the call, and later controllers in the slice would be lost. The same holds for
            // the cases below.
            if (number >= 0 && number <= 127 && value >= 0)
                queued = AddControllerPoint(channel, static_cast<Steinberg::Vst::CtrlNumber>(number), value / 127.0,
                                            offset) ||
                         queued;
            break;
        }
        case MIDI::kChannelPressure:
        {
            const int value = MIDI::GetChannelPressure(midi);
            if (value >= 0)
                queued = AddControllerPoint(channel, Steinberg::Vst::kAfterTouch, value / 127.0, offset) || queued;
            break;
        }
        case MIDI::kPitchBend:
            // Shifts -8192 to 8191 into the normalised range: -8192 gives 0, the centre gives 0.5
            // and 8191 gives just under 1. A message shorter than 3 bytes has no full bend value.
            if (midi.GetLength() >= 3)
                queued = AddControllerPoint(channel, Steinberg::Vst::kPitchBend,
                                            (MIDI::GetPitchBend(midi) + 8192) / 16384.0, offset) ||
                         queued;
            break;
        case MIDI::kProgramChange:
        {
            const int program = MIDI::GetProgramNumber(midi);
            if (m_programParam < 0 || m_controller == nullptr || program < 0)
                break;
            ParameterInfo info;
            std::memset(&info, 0, sizeof(info));
            if (m_controller->getParameterInfo(m_programParam, info) != Steinberg::kResultOk)
                break;
            // A step count of n means n + 1 programs, spread evenly over 0 to 1: with 127 steps,
            // program 127 gives 1.0. Programs above the step count are ignored, as is a parameter
            // without steps.
            if (info.stepCount > 0 && program <= info.stepCount)
            {
                Steinberg::int32 index = 0;
                Steinberg::Vst::IParamValueQueue* queue = m_inputChanges->addParameterData(info.id, index);
                if (queue != nullptr)
                {
                    queue->addPoint(offset, static_cast<double>(program) / info.stepCount, index);
                    queued = true;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return queued;
}

void CVST3AudioProcessor::SendOutputEvents(MIDI::IMIDITarget& target, int start)
{
    // One message serves the whole slice; it starts on channel 1.
    m_outgoing = MIDI::CMIDIEvent();
    m_outgoing.SetLength(3);
    m_outgoing.GetData()[0] = 0x90;
    const Steinberg::int32 count = m_outputEvents->getEventCount();
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        Event event;
        COutgoingNote note;
        // The order of the tests matters: OutgoingNote may look at the event only after getEvent
        // has filled it.
        if (m_outputEvents->getEvent(i, event) != Steinberg::kResultOk || !OutgoingNote(event, note))
            continue;
        m_outgoing.SetLength(3);
        // The plug-in counts from the start of the slice, the target from the start of the block:
        // offset 10 in a slice that starts at 512 becomes 522.
        m_outgoing.SetTime(static_cast<double>(start) + event.sampleOffset);
        MIDI::SetEventType(m_outgoing, note.type);
        // A channel outside 0 to 15 is not written, so the message keeps the channel of the one
        // before it.
        if (note.channel >= 0 && note.channel <= 15)
            MIDI::SetChannel(m_outgoing, note.channel + 1);
        MIDI::SetNoteNumber(m_outgoing, std::min(127, std::max(0, note.pitch)));
        MIDI::SetVelocity(m_outgoing, DataValue(note.value));
        target.SendEvent(m_outgoing);
    }
}

// Runs once per block; AdvanceContext moves the result on between slices. The state flags tell the
// plug-in which fields count, so without a transport only the sample rate and the system time are
// offered.
void CVST3AudioProcessor::FillProcessContext(DSP::ITransportInfo* transport)
{
    std::memset(&m_context, 0, sizeof(m_context));
    m_context.sampleRate = m_sampleRate;
    if (transport != nullptr)
    {
        m_context.state = kTransportValid;
        m_context.projectTimeSamples = transport->GetSamplePosition();
        m_context.tempo = transport->GetTempo();
        m_context.timeSigNumerator = transport->GetTimeSigNumerator();
        m_context.timeSigDenominator = transport->GetTimeSigDenominator();
        m_context.projectTimeMusic = transport->GetQuarterNotePosition();
        m_context.barPositionMusic = transport->GetBarStartPosition();
        if (transport->IsPlaying())
            m_context.state |= ProcessContext::kPlaying;
        if (transport->IsRecording())
            m_context.state |= ProcessContext::kRecording;
        // The loop points are filled in and flagged together, so a plug-in never sees the flags
        // with positions left at 0.
        if (transport->IsLooping())
        {
            m_context.cycleStartMusic = transport->GetLoopStartPosition();
            m_context.cycleEndMusic = transport->GetLoopEndPosition();
            m_context.state |= ProcessContext::kCycleValid | ProcessContext::kCycleActive;
        }
    }
    m_context.systemTime = Nanoseconds();
    m_context.state |= ProcessContext::kSystemTimeValid;
}

void CVST3AudioProcessor::AdvanceContext(int samples)
{
    if (samples <= 0)
        return;
    ProcessContext& context = m_context;
    const double rate = context.sampleRate;
    // The song position moves only while playing or recording; the system time below goes on
    // regardless.
    if ((context.state & (ProcessContext::kPlaying | ProcessContext::kRecording)) != 0)
    {
        context.projectTimeSamples += samples;
        if (rate > 1.0)
        {
            const int denominator = context.timeSigDenominator;
            double bar = 0.0;
            if (denominator != 0)
            {
                // The tempo counts beats of the signature's denominator, while the position counts
                // quarter notes. One second at tempo 120 is 2 quarters in 4/4 but 1 quarter in
                // 6/8.
                context.projectTimeMusic += samples / rate * context.tempo * 4.0 / (60.0 * denominator);
                // The bar length in quarters, 3 for 6/8.
                bar = context.timeSigNumerator * 4.0 / denominator;
            }
            else
            {
                context.projectTimeMusic += samples / rate * context.tempo / 60.0;
                bar = context.timeSigNumerator;
            }
            // A bar length of 0 or an infinite position would keep the loop below from ever
            // ending.
            if (bar > 0.0 && std::isfinite(context.projectTimeMusic) && std::isfinite(context.barPositionMusic))
            {
                // Whole bars at once, so that a far song position costs one
                // step, then the last one exactly.
                const double bars = std::floor((context.projectTimeMusic - context.barPositionMusic) / bar);
                if (bars > 1.0)
                    context.barPositionMusic += (bars - 1.0) * bar;
                // With bars of 4, a bar start of 0 and a position of 41, the step above adds 9
                // bars and reaches 36. This loop adds one more and stops at 40, because 44 would
                // lie past the position.
                while (context.barPositionMusic + bar <= context.projectTimeMusic)
                    context.barPositionMusic += bar;
            }
        }
    }
    if (rate > 1.0)
        context.systemTime += static_cast<Steinberg::int64>(samples / rate * 1e9);
}

// A call of 0 samples brings changes to the plug-in without any audio. The caller holds
// m_processLock and clears the changes afterwards.
void CVST3AudioProcessor::FlushParameterChanges(Steinberg::Vst::IParameterChanges* changes, ProcessContext& context)
{
    if (m_processor == nullptr)
        return;
    ProcessData data = MakeProcessData(m_flushInputs, m_flushOutputs, m_inputEvents);
    data.inputParameterChanges = changes;
    data.processContext = &context;
    m_processor->process(data);
}

void CVST3AudioProcessor::Process(const DSP::CProcessingBlock& block)
{
    m_activity.store(true);
    m_processLock.Lock();
    m_audioActive.store(true);
    if (m_processor != nullptr)
    {
        const int n = std::max(block.samplesCount, 0);
        m_inputChanges->clearQueue();
        // These points sit at offset 0, and the queue is cleared after a process call, so they go
        // out with the first slice alone.
        bool queued = QueueChangedValues();
        const bool ownBypass = m_bypassParam < 0;
        // Asked for with each block, so the delay follows a plug-in that changes its latency.
        if (ownBypass)
            m_bypassDelay.SetDelay(GetLatency());
        if (ownBypass && m_bypassed.load())
        {
            // The input comes out as late as the plug-in would deliver it, so switching the bypass
            // does not shift the audio in time.
            m_bypassDelay.Process(block);
            if (queued)
            {
                // The plug-in gets no audio here but still has to learn of parameter changes;
                // otherwise it would go on with old values when the bypass ends.
                FillProcessContext(block.transport);
                FlushParameterChanges(m_inputChanges, m_context);
                m_inputChanges->clearQueue();
            }
        }
        else
        {
            if (ownBypass)
                m_bypassDelay.Write(block);
            PrepareChannels(block, n);
            // Slices are needed only when Init was given no block limit; a block three times the
            // default size then takes three calls.
            const int slice = (m_maxBlockSize == 0 && n > kDefaultBlockSize) ? kDefaultBlockSize : n;
            FillProcessContext(block.transport);
            ProcessData data = MakeProcessData(m_processInputs, m_processOutputs, m_inputEvents);
            data.outputParameterChanges = m_outputChanges;
            data.outputEvents = m_outputEvents;
            data.processContext = &m_context;
            // A block of no samples still delivers what was queued, in one
            // call of 0 samples.
            for (int start = 0; start < n || (start == 0 && queued);)
            {
                const int length = std::min(slice, n - start);
                // The call stands left of the || here as well, because the notes of the slice must
                // be added even if values are already queued.
                queued = AddSliceMIDI(block, start, length) || queued;
                data.numSamples = length;
                data.inputParameterChanges = queued ? m_inputChanges : nullptr;
                m_processor->process(data);
                m_inputEvents->clear();
                m_inputChanges->clearQueue();
                queued = false;
                // The events have to be sent before the list is cleared for the next slice, and
                // start places them within the block.
                if (block.midiOutput != nullptr)
                    SendOutputEvents(*block.midiOutput, start);
                m_outputEvents->clear();
                m_outputChanges->clearQueue();
                // Moves the channel pointers to the next slice. Nothing moves them back, as
                // PrepareChannels sets them anew for the next block.
                for (std::vector<std::vector<float*>>* side : {&m_inputPointers, &m_outputPointers})
                    for (std::vector<float*>& bus : *side)
                        for (float*& pointer : bus)
                            if (pointer != nullptr)
                                pointer += length;
                AdvanceContext(length);
                start += length;
                if (length == 0)
                    break;
            }
            CopyBack(block, n);
        }
    }
    m_processLock.Unlock();
    // Set again for the same reason as in Init: a tick during a long block may have cleared it.
    m_activity.store(true);
}

void CVST3AudioProcessor::OnIdleTimer()
{
    // Held for the whole tick, so StopIdleTimer waits for a running one to finish.
    Core::CAutoLock idle(m_idleLock);
    if (m_released || !m_initialised.load())
        return;
    // Reads and clears the flag in one step, so a block that starts right now is still noticed by
    // the next tick.
    if (m_activity.exchange(false))
        m_idleTicks = 0;
    else if (m_audioActive.load())
    {
        ++m_idleTicks;
        // The timer only tries the lock, so it never waits for a block in progress. If that fails
        // the count stays, and the next tick tries again.
        if (m_idleTicks * kIdlePeriod >= kIdleTimeout && m_processLock.TryLock())
        {
            m_idleTicks = 0;
            m_audioActive.store(false);
            m_processLock.Unlock();
        }
    }
    else
        m_idleTicks = 0;

    // While audio comes, the audio thread delivers the changes itself.
    if (m_audioActive.load() || !m_processLock.TryLock())
        return;
    // Checked again under the lock, because a block may have started and ended between the test
    // above and taking the lock.
    if (!m_audioActive.load())
    {
        m_inputChanges->clearQueue();
        if (QueueChangedValues())
        {
            // A context of its own with nothing from the transport: without a block there is no
            // song position to report, just the sample rate and the time.
            std::memset(&m_flushContext, 0, sizeof(m_flushContext));
            m_flushContext.sampleRate = m_sampleRate;
            m_flushContext.systemTime = Nanoseconds();
            m_flushContext.state = ProcessContext::kSystemTimeValid;
            FlushParameterChanges(m_inputChanges, m_flushContext);
            m_inputChanges->clearQueue();
        }
    }
    m_processLock.Unlock();
}

void CVST3AudioProcessor::StopIdleTimer()
{
    if (m_idleCommand != nullptr)
    {
        m_timers->StopTimer(m_idleCommand, true);
        // The cleared pointer makes a second call skip the timer.
        m_idleCommand = nullptr;
    }
    // A tick that was already running ends before the interfaces go.
    Core::CAutoLock idle(m_idleLock);
    // A tick that still arrives later sees this flag and leaves before touching the interfaces.
    m_released = true;
}

// Goes in the reverse order of Init: processing ends before the component is made inactive. The
// two flags keep a repeated call from reaching the plug-in.
void CVST3AudioProcessor::Stop()
{
    Deactivate();
    if (m_active && m_component != nullptr)
        m_component->setActive(0);
    m_active = false;
}

// The order matters: the plug-in is stopped while its interfaces still exist, then the timer ends,
// then the parameters let go of the controller, and the references go last. Pointers are cleared
// on the way, so the destructor can call this after an earlier Release.
void CVST3AudioProcessor::Release()
{
    Stop();
    StopIdleTimer();
    m_params.Disconnect();
    ReleaseInterface(m_processor);
    m_processor = nullptr;
    ReleaseInterface(m_component);
    m_component = nullptr;
    ReleaseInterface(m_midiMapping);
    m_midiMapping = nullptr;
    ReleaseInterface(m_controller);
    m_controller = nullptr;
}

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
