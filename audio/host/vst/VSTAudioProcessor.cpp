/*
 * Drives one plug-in through its AEffect entry points, turning each processing block into
 * contiguous channel pointers, event lists and process calls. The constructor reads pins and
 * abilities and builds the event list once; Init then sets rate, block size and arrangements with
 * the mains off, turns them on and sizes the buffers. Process refreshes the time record, installs
 * the MIDI target, then either takes the bypass path or runs the slices, copies scratch results to
 * strided outputs and lets go of the target. Calls coming back from the plug-in reach the same
 * state through GetTimeInfo and SendPluginEvents, so the MIDI target sits behind a lock and the
 * slice start is atomic.
 */
#include "audio/host/vst/VSTAudioProcessor.h"

#include "audio/host/HostedStreams.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "foundation/system/PreciseCPUWatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

namespace {

// Counts the plug-in supplies, such as numInputs and initialDelay, pass through here before they
// size anything, so a negative one counts as 0 instead of turning into a huge vector size.
int NonNegative(int count) { return count > 0 ? count : 0; }

// A channel request limited to what the plug-in has; negative asks for all.
int ChannelsFor(int requested, int available)
{
    // With 2 channels available, a request of -1 gives 2, a request of 1 gives 1 and a request of
    // 6 gives 2.
    if (requested < 0)
        return available;
    return std::min(requested, available);
}

// An arrangement record for `channels` speakers, each undefined; the bytes
// are the record's own.
std::vector<unsigned char> MakeArrangement(int channels)
{
    // The record ends in a speaker array of variable length, so the macro works out the bytes for
    // this channel count. The caller has to keep the vector alive while the plug-in reads the
    // record.
    std::vector<unsigned char> bytes(VST_SPEAKER_ARRANGEMENT_SIZE(channels), 0);
    VstSpeakerArrangement* arrangement = reinterpret_cast<VstSpeakerArrangement*>(bytes.data());
    arrangement->type = CVSTAudioProcessor::GetSpeakerArrangementType(channels);
    arrangement->numChannels = channels;
    for (int i = 0; i < channels; ++i)
        arrangement->speakers[i].type = kSpeakerUndefined;
    return bytes;
}

// The SMPTE offset in eightieths of a frame, held to what the record takes.
VstInt32 SMPTEOffsetUnits(double frames)
{
    // An offset of 1.5 frames becomes 120 units. NaN and infinity give 0, and the limits are
    // tested while the value is still a double, because casting one outside the VstInt32 range is
    // undefined behaviour.
    const double units = frames * 80.0;
    if (!std::isfinite(units))
        return 0;
    if (units >= static_cast<double>(std::numeric_limits<VstInt32>::max()))
        return std::numeric_limits<VstInt32>::max();
    if (units <= static_cast<double>(std::numeric_limits<VstInt32>::min()))
        return std::numeric_limits<VstInt32>::min();
    return static_cast<VstInt32>(units);
}

// The labels the plug-in gives its pins (inputs or outputs, by the opcode);
// a pin it says nothing of keeps the framework's name.
template <class Pins>
void NamePins(AEffect* effect, VstInt32 opcode, Pins& pins)
{
    for (int i = 0; i < pins.GetCount(); ++i)
    {
        // The record is cleared for each pin so that no label carries over from the pin before,
        // and the last label byte is forced to zero in case the plug-in fills the whole field
        // without ending the string.
        VstPinProperties pin;
        std::memset(&pin, 0, sizeof(pin));
        if (effect->dispatcher(effect, opcode, i, 0, &pin, 0.0f) == 0)
            continue;
        pin.label[sizeof(pin.label) - 1] = '\0';
        pins.GetAt(i).SetName(pin.label);
    }
}

void SetFlag(VstInt32& flags, VstInt32 flag, bool on)
{
    if (on)
        flags |= flag;
    else
        flags &= ~flag;
}

} // namespace

// The initialisers already read the effect's channel counts, so effect must not be null. The
// maximum block size starts at -1, which makes UpdateBuffers size the scratch streams for 1,024
// samples and keeps Process from slicing until Init has run.
CVSTAudioProcessor::CVSTAudioProcessor(AEffect* effect, audioMasterCallback host)
    : m_effect(effect), m_params(effect, host),
      m_processInfo(NonNegative(effect->numInputs), NonNegative(effect->numOutputs)), m_sampleRate(44100.0),
      m_maxBlockSize(-1), m_mainsOn(false), m_bypassed(false), m_canBypass(false), m_timeInfoWanted(false),
      m_bypassDelay(1), m_events(nullptr), m_midiTarget(nullptr), m_midiBuffer(kMaxMIDIEvents), m_sliceStart(0)
{
    // The main configuration is the plug-in's channels alone, without buses.
    m_processInfo.GetInputBusses().SetSize(0);
    m_processInfo.GetOutputBusses().SetSize(0);
    m_eventsBlock.assign(VST_EVENTS_SIZE(kMaxMIDIEvents), 0);
    // m_events points into the byte block, and each slot filled below points at one element of
    // m_midiEvents. Neither vector may be resized afterwards, or the list handed to the plug-in
    // would hold dangling pointers.
    m_events = reinterpret_cast<VstEvents*>(m_eventsBlock.data());
    ResetTimeInfo();

    NamePins(m_effect, effGetInputProperties, m_processInfo.GetInputs());
    NamePins(m_effect, effGetOutputProperties, m_processInfo.GetOutputs());
    m_configuration = static_cast<const DSP::CIOConfiguration&>(m_processInfo);
    UpdateBuffers();

    m_midiEvents.assign(kMaxMIDIEvents, VstMidiEvent());
    VstEvent** slots = VstEventsSlots(m_events);
    for (int i = 0; i < kMaxMIDIEvents; ++i)
        slots[i] = reinterpret_cast<VstEvent*>(&m_midiEvents[i]);

    // An answer of exactly 1 counts as yes. With 0 or a negative answer Process does the bypassing
    // itself through m_bypassDelay.
    m_canBypass = m_effect->dispatcher(m_effect, effCanDo, 0, 0, const_cast<char*>("bypass"), 0.0f) == 1;
    m_timeInfoWanted.store(m_effect->dispatcher(m_effect, effCanDo, 0, 0, const_cast<char*>("receiveTimeInfo"),
                                                0.0f) == 1);
}

CVSTAudioProcessor::~CVSTAudioProcessor() = default;

int CVSTAudioProcessor::GetTailSize() const
{
    const VstIntPtr tail = m_effect->dispatcher(m_effect, effGetTailSize, 0, 0, nullptr, 0.0f);
    if (tail == 0)
        return -1;
    if (tail == 1)
        return 0;
    return static_cast<int>(tail);
}

int CVSTAudioProcessor::GetLatency() const { return m_effect->initialDelay; }

VstInt32 CVSTAudioProcessor::GetSpeakerArrangementType(int channels)
{
    // Above two channels the type says nothing about the layout: 6 channels are announced as
    // user-defined, and MakeArrangement lists six undefined speakers.
    switch (channels)
    {
    case 0:
        return kSpeakerArrEmpty;
    case 1:
        return kSpeakerArrMono;
    case 2:
        return kSpeakerArrStereo;
    default:
        return kSpeakerArrUserDefined;
    }
}

bool CVSTAudioProcessor::MapSMPTEFrameRate(int code, VstInt32& rate)
{
    // Index: the transport's frame-rate code; entry 0 is "no rate".
    static const VstInt32 kRates[] = {0,
                                      kVstSmpte24fps,
                                      kVstSmpte25fps,
                                      kVstSmpte2997fps,
                                      kVstSmpte2997dfps,
                                      kVstSmpte30fps,
                                      kVstSmpte30dfps,
                                      kVstSmpte239fps,
                                      kVstSmpte249fps,
                                      kVstSmpte599fps,
                                      kVstSmpte60fps};
    const int count = static_cast<int>(sizeof(kRates) / sizeof(kRates[0]));
    // The table's order has to match the transport's codes: 1 gives 24 fps, 5 gives 30 fps and 10
    // gives 60 fps. Anything outside 1 to 10 yields false, on which UpdateTimeInfo clears
    // kVstSmpteValid.
    if (code <= 0 || code >= count)
    {
        rate = 0;
        return false;
    }
    rate = kRates[code];
    return true;
}

void CVSTAudioProcessor::Init(double sampleRate, const DSP::CAudioInitSettings& settings)
{
    // The rate, block size and arrangement calls below must reach the plug-in while its mains are
    // off; Reinit turns them on again once all are made.
    Deactivate();
    m_sampleRate.store(sampleRate);
    m_effect->dispatcher(m_effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    // 0 records that the caller announced no maximum, which is what switches on slicing in
    // Process. A setting of 512 is announced as 512, while a setting of 0 is announced as 1,024.
    m_maxBlockSize = settings.maxBlockSize > 0 ? settings.maxBlockSize : 0;
    const int announced = GetHostBlockSize();
    m_effect->dispatcher(m_effect, effSetBlockSize, 0, announced, nullptr, 0.0f);
    for (int i = 0; i < m_scratch.GetCount(); ++i)
        m_scratch.GetStorage()[i].SetSamplesCount(announced);

    const int inputs = ChannelsFor(settings.inputsCount, NonNegative(m_effect->numInputs));
    const int outputs = ChannelsFor(settings.outputsCount, NonNegative(m_effect->numOutputs));
    std::vector<unsigned char> inputArrangement = MakeArrangement(inputs);
    std::vector<unsigned char> outputArrangement = MakeArrangement(outputs);
    const bool accepted = m_effect->dispatcher(m_effect, effSetSpeakerArrangement, 0,
                                               reinterpret_cast<VstIntPtr>(inputArrangement.data()),
                                               outputArrangement.data(), 0.0f) != 0;
    // Starting again from the full channel set lets a later Init widen what an earlier one
    // narrowed. If the plug-in refuses the arrangement, this full set stays in force: a stereo
    // plug-in asked for one input that says no keeps two.
    m_configuration = static_cast<const DSP::CIOConfiguration&>(m_processInfo);
    if (accepted)
    {
        m_configuration.GetInputs().SetSize(std::min(inputs, m_configuration.GetInputs().GetCount()));
        m_configuration.GetOutputs().SetSize(std::min(outputs, m_configuration.GetOutputs().GetCount()));
    }

    // The mains go on before the buffers are sized, so UpdateBuffers sees any latency or channel
    // count the plug-in settles on while starting.
    Reinit();
    UpdateBuffers();
}

void CVSTAudioProcessor::Reinit()
{
    // The flag makes a repeated call do nothing, so starts and stops reach the plug-in in matched
    // pairs; Deactivate undoes the two calls in reverse order.
    if (m_mainsOn)
        return;
    m_mainsOn = true;
    m_effect->dispatcher(m_effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    m_effect->dispatcher(m_effect, effStartProcess, 0, 0, nullptr, 0.0f);
}

void CVSTAudioProcessor::Deactivate()
{
    if (!m_mainsOn)
        return;
    m_mainsOn = false;
    m_effect->dispatcher(m_effect, effStopProcess, 0, 0, nullptr, 0.0f);
    m_effect->dispatcher(m_effect, effMainsChanged, 0, 0, nullptr, 0.0f);
}

void CVSTAudioProcessor::SetBypass(bool bypass)
{
    // The flag is stored in both cases so that IsBypassed can answer, but Process looks at it only
    // when the plug-in can't bypass itself.
    if (m_canBypass)
        m_effect->dispatcher(m_effect, effSetBypass, 0, bypass ? 1 : 0, nullptr, 0.0f);
    m_bypassed.store(bypass);
}

void CVSTAudioProcessor::SetParamValue(int index, double value)
{
    if (index < 0 || index >= m_params.GetCount())
        return;
    // 1.7 is held to 1 and -0.2 to 0. The argument order matters for NaN: std::max returns its
    // first argument when the comparison fails, so NaN becomes 0 here.
    const double held = std::min(1.0, std::max(0.0, value));
    m_effect->setParameter(m_effect, index, static_cast<float>(held));
}

VstTimeInfo* CVSTAudioProcessor::GetTimeInfo()
{
    // The caller keeps a pointer to the member itself, so later blocks refresh the record in place
    // and it must not move while the plug-in lives.
    m_timeInfoWanted.store(true);
    return &m_timeInfo;
}

int CVSTAudioProcessor::GetHostBlockSize() const { return m_maxBlockSize > 0 ? m_maxBlockSize : kDefaultBlockSize; }

void CVSTAudioProcessor::UpdateBuffers()
{
    const int inputs = NonNegative(m_effect->numInputs);
    const int outputs = NonNegative(m_effect->numOutputs);
    // The arrays are replaced only when the count differs and is above zero, so an unchanged
    // layout allocates nothing here. Process compares these sizes with the effect's counts to
    // notice a plug-in that has gained channels.
    if (inputs != static_cast<int>(m_inputPointers.size()) && inputs > 0)
        m_inputPointers.assign(inputs, nullptr);
    if (outputs != static_cast<int>(m_outputPointers.size()) && outputs > 0)
        m_outputPointers.assign(outputs, nullptr);
    const int inputSlots = static_cast<int>(m_inputPointers.size());
    const int outputSlots = static_cast<int>(m_outputPointers.size());
    const int scratchCount = std::max(inputSlots, outputSlots);
    const int oldCount = m_scratch.GetCount();
    m_scratch.GetStorage().SetSize(scratchCount, false);
    // New scratch streams take the announced size now, so that the blocks
    // find their room made.
    for (int i = oldCount; i < scratchCount; ++i)
        m_scratch.GetStorage()[i].SetSamplesCount(GetHostBlockSize());
    // Bypass can only carry channels that exist on both sides, so a plug-in with 2 inputs and 6
    // outputs gets a delay of 2 channels.
    m_bypassDelay.Resize(NonNegative(GetLatency()), std::min(inputSlots, outputSlots));
}

void CVSTAudioProcessor::SetMIDITarget(MIDI::IMIDITarget* target)
{
    Core::CAutoLock lock(m_midiLock);
    m_midiTarget = target;
}

void CVSTAudioProcessor::PrepareInputs(const DSP::CProcessingBlock& block, int n)
{
    // The effect can change its counts at any time, so the loop is also bounded by the array that
    // UpdateBuffers last sized.
    const int inputs = std::min(NonNegative(m_effect->numInputs), static_cast<int>(m_inputPointers.size()));
    for (int i = 0; i < inputs; ++i)
        m_inputPointers[i] = PluginHost::HostedInputPointer(block, i, n, m_scratch.GetStorage()[i]);
}

void CVSTAudioProcessor::PrepareOutputs(const DSP::CProcessingBlock& block, int n)
{
    const int outputs = std::min(NonNegative(m_effect->numOutputs), static_cast<int>(m_outputPointers.size()));
    for (int j = 0; j < outputs; ++j)
        m_outputPointers[j] = PluginHost::HostedOutputPointer(block, j, n, m_scratch.GetStorage()[j]);
}

void CVSTAudioProcessor::SendSliceEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events, int count,
                                         int start, int length, bool last)
{
    int taken = 0;
    for (int e = 0; e < count; ++e)
    {
        const MIDI::IConstMIDIEvent& event = events.GetItem(e);
        // Times are cut to whole samples. The upper cap keeps the cast within int range, and a NaN
        // fails the comparison and lands on 0.
        const double time = event.GetTime();
        // Events before the block's start belong to its first sample.
        const int offset = time > 0.0 ? static_cast<int>(std::min(time, 2147483647.0)) : 0;
        // The slice from 1,024 to 2,047 takes an event at 1,500 and passes it on with deltaFrames
        // 476; one at 2,048 waits for the next slice. The last slice has no upper limit, so events
        // timed past the block's end are not lost.
        if (offset < start || (!last && offset >= start + length))
            continue;
        // Process caps count at kMaxMIDIEvents, so taken can't run past the records. The list's
        // slots already point at them in order, and only numEvents remains to be set.
        VstMidiEvent& record = m_midiEvents[taken++];
        record.type = kVstMidiType;
        record.byteSize = static_cast<VstInt32>(sizeof(VstMidiEvent));
        record.deltaFrames = offset - start;
        record.flags = 0;
        const int bytes = std::min(std::max(event.GetLength(), 0), 4);
        const std::uint8_t* data = event.GetData();
        for (int b = 0; b < 4; ++b)
            record.midiData[b] = static_cast<char>(b < bytes ? data[b] : 0);
    }
    if (taken == 0)
        return;
    m_events->numEvents = taken;
    m_effect->dispatcher(m_effect, effProcessEvents, 0, 0, m_events, 0.0f);
}

void CVSTAudioProcessor::Process(const DSP::CProcessingBlock& block)
{
    const int n = block.samplesCount > 0 ? block.samplesCount : 0;
    // This catches a plug-in that gained channels since the arrays were sized; in that case the
    // buffers grow here, during the block.
    if (static_cast<int>(m_inputPointers.size()) < NonNegative(m_effect->numInputs) ||
        static_cast<int>(m_outputPointers.size()) < NonNegative(m_effect->numOutputs))
        UpdateBuffers();
    UpdateTimeInfo(block.transport);

    {
        // Installing the target and emptying the kept events happen under one lock, so events sent
        // from another thread can't slip in between and get ahead of older ones. If the block
        // brings no target, the kept events stay for a later block.
        Core::CAutoLock lock(m_midiLock);
        m_midiTarget = block.midiOutput;
        m_sliceStart.store(0);
        if (m_midiTarget != nullptr && m_midiBuffer.GetEvents().GetCount() > 0)
        {
            m_midiTarget->SendEvents(m_midiBuffer.GetEvents());
            m_midiBuffer.Clear();
        }
    }

    if (!m_canBypass)
    {
        // The latency is read again for each block because the plug-in may change it while
        // running.
        m_bypassDelay.SetDelay(NonNegative(GetLatency()));
        if (m_bypassed.load())
        {
            m_bypassDelay.Process(block);
            SetMIDITarget(nullptr);
            return;
        }
        // Storing the input while the plug-in is active means the delay already holds the latest
        // samples when bypass is switched on, instead of starting from silence or stale audio.
        m_bypassDelay.Write(block);
    }

    PrepareInputs(block, n);
    PrepareOutputs(block, n);

    const int eventCount =
        block.midiInput != nullptr ? std::min(block.midiInput->GetCount(), static_cast<int>(kMaxMIDIEvents)) : 0;
    // A plug-in without inputs or outputs still gets an array to look at.
    float* none[1] = {nullptr};
    float** inputs = m_inputPointers.empty() ? none : m_inputPointers.data();
    float** outputs = m_outputPointers.empty() ? none : m_outputPointers.data();
    m_processing.store(true);
    // With no announced maximum, a block of 2,500 samples runs as slices of 1,024, 1,024 and 452;
    // with one, it runs whole. An empty block skips the loop, so the plug-in gets neither events
    // nor a process call.
    const int sliceLength = (m_maxBlockSize != 0 || n <= kDefaultBlockSize) ? n : kDefaultBlockSize;
    for (int start = 0; start < n;)
    {
        const int length = std::min(sliceLength, n - start);
        const bool last = start + length >= n;
        // The start is stored before the plug-in is called, since SendPluginEvents may be entered
        // from within either call below and needs it to place the events.
        m_sliceStart.store(start);
        if (eventCount > 0)
            SendSliceEvents(*block.midiInput, eventCount, start, length, last);
        CallProcess(inputs, outputs, length);
        // The pointers move on by the slice just done, while null entries stay null because
        // arithmetic on them would give a bogus address. PrepareInputs and PrepareOutputs set them
        // afresh for the next block.
        for (float*& pointer : m_inputPointers)
            pointer = pointer != nullptr ? pointer + length : nullptr;
        for (float*& pointer : m_outputPointers)
            pointer = pointer != nullptr ? pointer + length : nullptr;
        start += length;
    }
    m_processing.store(false);

    const int streams = block.outputs != nullptr ? block.outputs->GetCount() : 0;
    const int written = std::min(std::min(streams, m_configuration.GetOutputs().GetCount()),
                                 std::min(NonNegative(m_effect->numOutputs), m_scratch.GetCount()));
    // Outputs with a stride of 1 are passed over here; the others take their samples from scratch.
    // The count is held to the block's streams, the configured outputs, the effect's outputs and
    // the scratch streams, so no index leaves any of them.
    for (int j = 0; j < written; ++j)
    {
        DSP::IAudioStream& stream = block.outputs->GetItem(j);
        if (static_cast<const DSP::IAudioStream&>(stream).GetStride() != 1)
            DSP::CopyStream(m_scratch.GetStorage()[j], stream, n);
    }
    // The target comes from the block, so it is dropped before returning, as on the bypass path;
    // events sent from here on go to m_midiBuffer.
    SetMIDITarget(nullptr);
}

void CVSTAudioProcessor::CallProcess(float** inputs, float** outputs, int length)
{
    if (m_effect->processReplacing != nullptr)
    {
        m_effect->processReplacing(m_effect, inputs, outputs, length);
        return;
    }
    if (m_effect->process == nullptr)
        return;
    // The older processing adds to what the outputs hold.
    const int outputCount = std::min(NonNegative(m_effect->numOutputs), static_cast<int>(m_outputPointers.size()));
    for (int j = 0; j < outputCount; ++j)
        if (outputs[j] != nullptr)
            std::fill(outputs[j], outputs[j] + length, 0.0f);
    m_effect->process(m_effect, inputs, outputs, length);
}

VstIntPtr CVSTAudioProcessor::SendPluginEvents(const VstEvents* events)
{
    if (events == nullptr || events->numEvents <= 0)
        return 0;
    // The lock is held for the whole list, so Process can't swap the target midway, and the shared
    // m_outgoing is used by one sender at a time.
    Core::CAutoLock lock(m_midiLock);
    MIDI::IMIDITarget* destination = m_midiTarget;
    int offset = m_sliceStart.load();
    if (destination == nullptr)
    {
        destination = &m_midiBuffer;
        // Kept events have no block to be placed in, so the last slice start, which is still
        // stored, must not be added.
        offset = 0;
    }
    bool all = true;
    VstEvent* const* slots = VstEventsConstSlots(events);
    for (VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = slots[i];
        // Null and non-MIDI entries are passed over without lowering the result; only a MIDI event
        // the destination refuses turns it to 0.
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
        std::uint8_t* data = m_outgoing.GetData();
        for (int b = 0; b < 4; ++b)
            data[b] = static_cast<std::uint8_t>(midi->midiData[b]);
        m_outgoing.SetLength(3);
        // An event at frame 10 of the slice that starts at 1,024 goes out at 1,034, its position
        // in the whole block.
        m_outgoing.SetTime(static_cast<double>(midi->deltaFrames) + offset);
        if (!destination->SendEvent(m_outgoing))
            all = false;
    }
    return all ? 1 : 0;
}

void CVSTAudioProcessor::ResetTimeInfo()
{
    std::memset(&m_timeInfo, 0, sizeof(m_timeInfo));
    m_timeInfo.sampleRate = m_sampleRate.load();
    CompleteTimeInfo();
}

void CVSTAudioProcessor::UpdateTimeInfo(DSP::ITransportInfo* transport)
{
    if (!m_timeInfoWanted.load())
        return;
    VstTimeInfo& info = m_timeInfo;
    // Wiping the record keeps the position, tempo and playing flag of an earlier block from
    // lingering. A transport that later appears already playing then counts as a change.
    if (transport == nullptr)
    {
        std::memset(&info, 0, sizeof(info));
        info.sampleRate = m_sampleRate.load();
        CompleteTimeInfo();
        return;
    }
    info.sampleRate = m_sampleRate.load();
    info.samplePos = static_cast<double>(transport->GetSamplePosition());
    info.tempo = transport->GetTempo();
    info.timeSigNumerator = transport->GetTimeSigNumerator();
    info.timeSigDenominator = transport->GetTimeSigDenominator();
    info.ppqPos = transport->GetQuarterNotePosition();
    info.barStartPos = transport->GetBarStartPosition();

    const bool playing = transport->IsPlaying();
    const bool recording = transport->IsRecording();
    // The old state lives only in the flags, so it has to be read before they are overwritten.
    // When playback starts, the changed flag is set for that block and cleared in the next one if
    // nothing else changes.
    const bool wasPlaying = (info.flags & kVstTransportPlaying) != 0;
    const bool wasRecording = (info.flags & kVstTransportRecording) != 0;
    const bool changed = playing != wasPlaying || recording != wasRecording;
    SetFlag(info.flags, kVstTransportChanged, changed);
    SetFlag(info.flags, kVstTransportPlaying, playing);
    SetFlag(info.flags, kVstTransportRecording, recording);

    const bool looping = transport->IsLooping();
    // When looping ends, the old loop positions stay in the record, and the cleared flags below
    // tell the plug-in not to use them.
    if (looping)
    {
        info.cycleStartPos = transport->GetLoopStartPosition();
        info.cycleEndPos = transport->GetLoopEndPosition();
    }
    SetFlag(info.flags, kVstCyclePosValid, looping);
    SetFlag(info.flags, kVstTransportCycleActive, looping);

    info.smpteOffset = SMPTEOffsetUnits(transport->GetSMPTEOffset());
    VstInt32 rate = 0;
    const bool hasRate = MapSMPTEFrameRate(transport->GetSMPTEFrameRate(), rate);
    info.smpteFrameRate = rate;
    SetFlag(info.flags, kVstSmpteValid, hasRate);
    CompleteTimeInfo();
}

void CVSTAudioProcessor::CompleteTimeInfo()
{
    VstTimeInfo& info = m_timeInfo;
    info.nanoSeconds = static_cast<double>(System::CPreciseCPUWatch::GetCurrentTicks());
    info.flags |= kVstNanosValid;
    const bool hasTempo = info.tempo != 0.0;
    if (!hasTempo)
        info.tempo = 100.0;
    SetFlag(info.flags, kVstTempoValid, hasTempo);
    const bool hasSignature = info.timeSigNumerator != 0 && info.timeSigDenominator != 0;
    if (!hasSignature)
    {
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
    }
    SetFlag(info.flags, kVstTimeSigValid, hasSignature);
    info.flags |= kVstPpqPosValid | kVstBarsValid;
}

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel
