/*
 * Hosts an Audio Unit as an audio processor: finds out which channel layouts it accepts, sets it
 * up for a sample rate and block size, and renders blocks through it. Init must precede Process,
 * which does nothing until a set-up has succeeded. Process notes the transport, hands over MIDI,
 * points the buffer lists at the block's channels or at scratch streams, and pulls each output bus
 * with AudioUnitRender. During that call the unit calls back for input audio, tempo and transport
 * and may send MIDI; the static callbacks answer from the members Process has just filled. The
 * render time is shared by all of this and moves on only after a slice is rendered.
 */
#include "audio/host/au/AUAudioProcessor.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/TransportInfo.h"
#include "audio/host/HostedStreams.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace AUHost {

namespace {

// The unit's answer in a value of type T; false (value untouched) when it
// gives none.
template <class T>
bool ReadProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& value)
{
    // The answer goes into a local first, so a failed call can't leave the caller's value half
    // written. Callers rely on this by presetting the default they want.
    T read{};
    UInt32 size = sizeof(read);
    if (AudioUnitGetProperty(unit, id, scope, element, &read, &size) != noErr || size == 0)
        return false;
    value = read;
    return true;
}

// The size passed is that of T, so the argument must have exactly the type the property expects;
// callers cast to Float64 or UInt32 for that reason. Most callers ignore the status, as a unit may
// refuse a property it doesn't have.
template <class T>
OSStatus WriteProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                       const T& value)
{
    return AudioUnitSetProperty(unit, id, scope, element, &value, sizeof(value));
}

// A unit that doesn't tell its element count is taken to have one bus. The cap at 64 bounds the
// loops and lists built from the count.
int ElementCount(AudioUnit unit, AudioUnitScope scope)
{
    UInt32 count = 0;
    if (!ReadProperty(unit, kAudioUnitProperty_ElementCount, scope, 0, count))
        return 1;
    return static_cast<int>(std::min<UInt32>(count, 64));
}

int ChannelsOf(const DSP::IIOConfiguration& configuration, bool inputs)
{
    return inputs ? configuration.GetInputs().GetCount() : configuration.GetOutputs().GetCount();
}

} // namespace

// Works with a null unit too: the lists are then prepared for an empty configuration and Process
// returns at once.
CAUAudioProcessor::CAUAudioProcessor(AudioUnit unit)
    : THostedAudioProcessor(unit), m_unit(unit), m_sampleRate(44100.0), m_bypassDelay(1), m_maxFrames(-1),
      m_unitInitialised(false), m_bypassed(false), m_tempo(0.0), m_beat(0.0), m_numerator(0), m_denominator(0),
      m_barStart(0.0), m_playing(false), m_previousPlaying(false), m_samplePosition(0.0), m_cycling(false),
      m_cycleStart(0.0), m_cycleEnd(0.0), m_midiTarget(nullptr), m_midiBuffer(kMaxMIDIEvents),
      m_supportsBypass(false), m_inputElements(0), m_outputElements(0), m_initialised(false),
      m_currentConfiguration(nullptr)
{
    std::memset(&m_renderTime, 0, sizeof(m_renderTime));
    // Both time fields are flagged as valid, so both must be kept up to date: the host time by
    // UpdateTransport, the sample time by Process.
    m_renderTime.mHostTime = AudioGetCurrentHostTime();
    m_renderTime.mFlags = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid;

    // Comes first because it fills the element counts that the callback loop below uses and the
    // configurations that PrepareBuffers reads.
    DiscoverConfigurations();
    UInt32 size = 0;
    // True only with a non-null unit, so code that has checked this flag may use the unit without
    // another test.
    m_supportsBypass = m_unit != nullptr &&
                       AudioUnitGetPropertyInfo(m_unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                                &size, nullptr) == noErr &&
                       size > 0;
    PrepareBuffers();
    if (m_unit == nullptr)
        return;
    // The callbacks get this object's address. It must therefore stay where it is for as long as
    // the unit is open, which the destructor ensures by closing the unit.
    for (int i = 0; i < m_inputElements; ++i)
        WriteProperty(m_unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                      static_cast<AudioUnitElement>(i), AURenderCallbackStruct{&RenderInput, this});
    // The status is ignored here and below: a unit without MIDI output or without interest in the
    // host's transport is still usable.
    WriteProperty(m_unit, kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0,
                  AUMIDIOutputCallbackStruct{&SendPluginEvents, this});
    WriteProperty(m_unit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0,
                  HostCallbackInfo{this, &GetBeatAndTempo, &GetMusicalTimeLocation, &GetTransportState});
}

CAUAudioProcessor::~CAUAudioProcessor()
{
    // The parameters are cut off from the unit before it is closed, so they can't reach it
    // afterwards.
    m_params.Detach();
    if (m_unit != nullptr)
    {
        // An initialised unit has to be uninitialised before its component is closed.
        Deactivate();
        CloseComponent(m_unit);
        m_unit = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Configurations

void CAUAudioProcessor::FillConfiguration(DSP::CIOConfiguration& configuration, int inputChannels, int inputBuses,
                                          int outputChannels, int outputBuses)
{
    // Every bus of a side gets the same number of channels, laid out one after another. With 2
    // channels and 2 buses, the buses start at channels 0 and 2 and the side has 4 channels in
    // all.
    const struct
    {
        int channels;
        int buses;
        DSP::CBusInfos& list;
    } sides[] = {{inputChannels, inputBuses, configuration.GetInputBusses()},
                 {outputChannels, outputBuses, configuration.GetOutputBusses()}};
    for (const auto& side : sides)
    {
        // A side without channels gets no buses, however many elements the unit has; its channel
        // count becomes 0 below.
        if (side.channels <= 0)
            continue;
        side.list.SetSize(side.buses);
        for (int b = 0; b < side.buses; ++b)
        {
            side.list.GetAt(b).SetFirstChannel(b * side.channels);
            side.list.GetAt(b).SetChannelsCount(side.channels);
        }
    }
    configuration.GetInputs().SetSize(std::max(inputChannels, 0) * inputBuses);
    configuration.GetOutputs().SetSize(std::max(outputChannels, 0) * outputBuses);
}

// Fills the list of configurations from which Init picks by index. The unit's list of channel
// pairs is used when it gives one, otherwise the formats its elements have now. Runs from the
// constructor, before anything points into the list.
void CAUAudioProcessor::DiscoverConfigurations()
{
    if (m_unit == nullptr)
        return;
    m_inputElements = ElementCount(m_unit, kAudioUnitScope_Input);
    m_outputElements = ElementCount(m_unit, kAudioUnitScope_Output);
    DSP::CIOConfigurations& configurations = m_processInfo.GetIOConfigurations();

    // The element combinations: so many input and output buses.
    std::vector<std::pair<int, int>> combinations;
    // Counts run from 1 up to the number of elements, or just 0 for a side that has none. Two
    // inputs and one output give (1, 1) and (2, 1).
    for (int ai = m_inputElements != 0 ? 1 : 0; ai <= m_inputElements; ++ai)
        for (int bi = m_outputElements != 0 ? 1 : 0; bi <= m_outputElements; ++bi)
            combinations.emplace_back(ai, bi);
    // Appends one configuration of c input and d output channels per bus for each combination. The
    // new item is fetched after the list has grown, as growing may move the items.
    const auto add = [&](int c, int d) {
        for (const auto& combination : combinations)
        {
            const int index = configurations.GetCount();
            configurations.SetSize(index + 1);
            FillConfiguration(configurations.GetAt(index), c, combination.first, d, combination.second);
        }
    };

    std::vector<AUChannelInfo> pairs;
    UInt32 size = 0;
    // The first call only asks for the size, since the number of pairs differs from unit to unit.
    if (AudioUnitGetPropertyInfo(m_unit, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, &size,
                                 nullptr) == noErr &&
        size >= sizeof(AUChannelInfo))
    {
        // A unit may answer more pairs than are read: the room for all of
        // them is asked for (within reason), the first ones are kept.
        const UInt32 room = std::min<UInt32>(size, 64 * 1024) / sizeof(AUChannelInfo) * sizeof(AUChannelInfo);
        // The room is rounded down to whole pairs. A pair takes 4 bytes, so an answer of 10 bytes
        // makes room for 2 pairs.
        pairs.resize(room / sizeof(AUChannelInfo));
        UInt32 read = room;
        if (AudioUnitGetProperty(m_unit, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                                 pairs.data(), &read) == noErr)
            pairs.resize(std::min<std::size_t>(std::min<UInt32>(read, room) / sizeof(AUChannelInfo),
                                               kMaxChannelPairs));
        else
            pairs.clear();
    }

    if (pairs.empty())
    {
        // The elements' present formats.
        std::vector<int> counts[2];
        // Side 0 is input and side 1 output, here and in the other loops over s.
        for (int s = 0; s < 2; ++s)
        {
            const AudioUnitScope scope = s == 0 ? kAudioUnitScope_Input : kAudioUnitScope_Output;
            const int elements = s == 0 ? m_inputElements : m_outputElements;
            for (int e = 0; e < elements; ++e)
            {
                AudioStreamBasicDescription format{};
                if (!ReadProperty(m_unit, kAudioUnitProperty_StreamFormat, scope, static_cast<AudioUnitElement>(e),
                                  format))
                    return;
                counts[s].push_back(static_cast<int>(std::min<UInt32>(format.mChannelsPerFrame, 64)));
            }
        }
        // Elements may differ in channel count here, so the offsets are summed up instead of
        // multiplied. Input elements of 2 and 1 channels give buses starting at 0 and 2 and a
        // total of 3.
        for (const auto& combination : combinations)
        {
            const int index = configurations.GetCount();
            configurations.SetSize(index + 1);
            DSP::CIOConfiguration& configuration = configurations.GetAt(index);
            const int buses[2] = {combination.first, combination.second};
            int totals[2] = {0, 0};
            for (int s = 0; s < 2; ++s)
            {
                DSP::CBusInfos& list = s == 0 ? configuration.GetInputBusses() : configuration.GetOutputBusses();
                list.SetSize(buses[s]);
                for (int b = 0; b < buses[s]; ++b)
                {
                    list.GetAt(b).SetFirstChannel(totals[s]);
                    list.GetAt(b).SetChannelsCount(counts[s][static_cast<std::size_t>(b)]);
                    totals[s] += counts[s][static_cast<std::size_t>(b)];
                }
            }
            configuration.GetInputs().SetSize(totals[0]);
            configuration.GetOutputs().SetSize(totals[1]);
        }
    }
    else
    {
        // The lowest value on each side, taken over all pairs. Both start at 0, so a list of plain
        // channel counts leaves them at 0.
        int t = 0, o = 0;
        for (const AUChannelInfo& pair : pairs)
        {
            t = std::min<int>(t, pair.inChannels);
            o = std::min<int>(o, pair.outChannels);
        }
        // In an Audio Unit's channel pairs, -1 and -2 stand for any number of channels. A list
        // with such a wildcard on both sides can't be written out in full, so equal counts from 1
        // to 8 are offered.
        const bool flexible = (t == -1 && o == -1) || (t == -2 && o == -1) || (t == -1 && o == -2);
        if (flexible)
        {
            for (const auto& combination : combinations)
                for (int c = 1; c <= 8; ++c)
                {
                    const int index = configurations.GetCount();
                    configurations.SetSize(index + 1);
                    FillConfiguration(configurations.GetAt(index), c, combination.first, c, combination.second);
                }
            // Explicit pairs are added only if the loop above hasn't made them already: (2, 2) is
            // skipped, while (1, 2) and (10, 10) are added.
            for (const AUChannelInfo& pair : pairs)
                if (pair.inChannels >= 0 && pair.outChannels >= 0 &&
                    (pair.inChannels != pair.outChannels || pair.inChannels > 8))
                    add(pair.inChannels, pair.outChannels);
        }
        else
        {
            for (const AUChannelInfo& pair : pairs)
            {
                // Plain counts are taken as they are. Two negative counts are upper limits, and
                // every mix up to them is added: (-2, -2) gives 3 times 3 layouts, from 0 in and 0
                // out to 2 in and 2 out, each for every bus combination.
                if (pair.inChannels >= 0 && pair.outChannels >= 0)
                    add(pair.inChannels, pair.outChannels);
                else if (pair.inChannels <= 0 && pair.outChannels <= 0)
                    for (int c = 0; c <= -pair.inChannels; ++c)
                        for (int d = 0; d <= -pair.outChannels; ++d)
                            add(c, d);
            }
        }
    }
    // Derived from the configurations, so this has to follow the last one added.
    m_processInfo.UpdateMainBusses();
    m_processInfo.UpdateMainChannels();
}

// ---------------------------------------------------------------------------
// Set-up

const DSP::IIOConfiguration& CAUAudioProcessor::GetIOConfiguration() const
{
    // Before Init, or after an Init whose index was out of range, no configuration is chosen and
    // the process info itself serves as the layout.
    return m_currentConfiguration != nullptr ? *m_currentConfiguration : m_processInfo;
}

int CAUAudioProcessor::GetTailSize() const
{
    Float64 seconds = 0.0;
    if (m_unit != nullptr)
        ReadProperty(m_unit, kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, seconds);
    // A negative time is passed on as -1 and not scaled to samples.
    if (seconds < 0.0)
        return -1;
    return static_cast<int>(seconds * m_sampleRate + 0.5);
}

int CAUAudioProcessor::GetLatency() const
{
    Float64 seconds = 0.0;
    if (m_unit != nullptr)
        ReadProperty(m_unit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, seconds);
    // Rounded to the nearest sample: 0.01 s at 48000 gives 480.5, cut to 480. The range test turns
    // negative, huge and NaN answers into 0, since NaN fails both comparisons.
    const double samples = m_sampleRate * seconds + 0.5;
    return samples > 0.0 && samples < 1e9 ? static_cast<int>(samples) : 0;
}

// Takes the unit through a full new set-up: uninitialise, set rates, block size and formats,
// initialise, then size the buffers. May be called again for a new rate or configuration. Success
// is kept in m_initialised, which Process checks.
void CAUAudioProcessor::Init(double sampleRate, const DSP::CAudioInitSettings& settings)
{
    // Formats and the maximum slice size can be set only while the unit is uninitialised.
    Deactivate();
    // Assumed true here and only lowered by the steps that follow, so an earlier failure doesn't
    // stick.
    m_initialised = true;
    m_sampleRate = sampleRate;
    if (m_unit == nullptr)
        return;
    for (int s = 0; s < 2; ++s)
    {
        const AudioUnitScope scope = s == 0 ? kAudioUnitScope_Input : kAudioUnitScope_Output;
        const int elements = s == 0 ? m_inputElements : m_outputElements;
        for (int e = 0; e < elements; ++e)
        {
            Float64 rate = 0.0;
            ReadProperty(m_unit, kAudioUnitProperty_SampleRate, scope, static_cast<AudioUnitElement>(e), rate);
            // Only a differing rate is written. A rate that can't be read stays 0 and so gets
            // written as well.
            if (rate != sampleRate)
                WriteProperty(m_unit, kAudioUnitProperty_SampleRate, scope, static_cast<AudioUnitElement>(e),
                              static_cast<Float64>(sampleRate));
        }
    }
    // 0 records that the host named no block size. The unit is then told the default size, and
    // Process cuts longer blocks into slices of it.
    m_maxFrames = std::max(settings.maxBlockSize, 0);
    const UInt32 announced = settings.maxBlockSize > 0 ? static_cast<UInt32>(settings.maxBlockSize) : kDefaultBlockSize;
    WriteProperty(m_unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, announced);

    const DSP::CIOConfigurations& configurations = m_processInfo.GetIOConfigurations();
    // This pointer leads into the process info's own list, so that list must not be resized while
    // a configuration is chosen. An index out of range leaves it null.
    m_currentConfiguration = nullptr;
    if (settings.ioConfigurationIndex >= 0 && settings.ioConfigurationIndex < configurations.GetCount())
        m_currentConfiguration = &configurations.GetItem(settings.ioConfigurationIndex);

    const DSP::IIOConfiguration& configuration = GetIOConfiguration();
    for (int s = 0; s < 2; ++s)
    {
        const AudioUnitScope scope = s == 0 ? kAudioUnitScope_Input : kAudioUnitScope_Output;
        const Containers::IVector<DSP::IBusInfo>& buses =
            s == 0 ? configuration.GetInputBusses() : configuration.GetOutputBusses();
        for (int b = 0; b < buses.GetCount(); ++b)
        {
            const UInt32 channels = static_cast<UInt32>(std::max(buses.GetItem(b).GetChannelsCount(), 0));
            // 32-bit float samples with a separate buffer for each channel. The packet and frame
            // sizes are therefore 4 bytes, one sample, whatever the number of channels.
            const AudioStreamBasicDescription format = {sampleRate,
                                                        kAudioFormatLinearPCM,
                                                        kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked |
                                                            kAudioFormatFlagIsNonInterleaved,
                                                        4,
                                                        1,
                                                        4,
                                                        channels,
                                                        32,
                                                        0};
            // Only a refused format makes the set-up fail; other errors are let through.
            if (WriteProperty(m_unit, kAudioUnitProperty_StreamFormat, scope, static_cast<AudioUnitElement>(b),
                              format) == kAudioUnitErr_FormatNotSupported)
                m_initialised = false;
        }
    }
    // The order matters: PrepareBuffers sizes the bypass delay by the unit's latency, which should
    // be asked of the unit in its initialised state.
    Reinit();
    PrepareBuffers();
    // The scratch streams get the size announced to the unit, the longest slice it is to render.
    const int scratch = m_scratch.GetCount();
    for (int c = 0; c < scratch; ++c)
        m_scratch.GetStorage()[c].SetSamplesCount(static_cast<int>(announced));
}

void CAUAudioProcessor::Reinit()
{
    if (m_unit == nullptr || m_unitInitialised)
        return;
    // Set even if the initialisation fails, so that Deactivate still uninitialises the unit. A
    // failure lowers m_initialised, and only another Init raises it again.
    m_unitInitialised = true;
    if (AudioUnitInitialize(m_unit) != noErr)
        m_initialised = false;
    // Clears old tails and delays, first for the unit as a whole and then for each input and
    // output element.
    AudioUnitReset(m_unit, kAudioUnitScope_Global, 0);
    for (int i = 0; i < m_inputElements; ++i)
        AudioUnitReset(m_unit, kAudioUnitScope_Input, static_cast<AudioUnitElement>(i));
    for (int i = 0; i < m_outputElements; ++i)
        AudioUnitReset(m_unit, kAudioUnitScope_Output, static_cast<AudioUnitElement>(i));
}

void CAUAudioProcessor::Deactivate()
{
    if (m_unit == nullptr || !m_unitInitialised)
        return;
    m_unitInitialised = false;
    AudioUnitUninitialize(m_unit);
}

CAUAudioProcessor::CBufferList CAUAudioProcessor::NewBufferList(int buffers) const
{
    // AudioBufferList ends in an array declared with one element, so the room for the real number
    // of buffers has to be worked out. The memory is zeroed, and the data pointers stay null until
    // Process sets them.
    const std::size_t bytes = offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * static_cast<std::size_t>(buffers);
    CBufferList list(reinterpret_cast<AudioBufferList*>(new unsigned char[bytes]()));
    list->mNumberBuffers = static_cast<UInt32>(buffers);
    const UInt32 byteSize = m_maxFrames > 0 ? static_cast<UInt32>(m_maxFrames) * 4 : 4096;
    for (int b = 0; b < buffers; ++b)
        list->mBuffers[b] = {1, byteSize, nullptr};
    return list;
}

void CAUAudioProcessor::PrepareBuffers()
{
    const DSP::IIOConfiguration& configuration = GetIOConfiguration();
    const int inputs = ChannelsOf(configuration, true);
    // The input list is kept if its channel count still fits; the output lists are always built
    // anew.
    if (m_inputBuffers != nullptr && static_cast<int>(m_inputBuffers->mNumberBuffers) != inputs)
        m_inputBuffers.reset();
    if (inputs > 0 && m_inputBuffers == nullptr)
        m_inputBuffers = NewBufferList(inputs);

    m_outputBuffers.clear();
    const Containers::IVector<DSP::IBusInfo>& buses = configuration.GetOutputBusses();
    for (int b = 0; b < buses.GetCount(); ++b)
    {
        const int channels = buses.GetItem(b).GetChannelsCount();
        // A bus without channels gets a null entry instead of none, because a list's position is
        // the bus number that RenderOutputs passes to the unit.
        m_outputBuffers.push_back(channels > 0 ? NewBufferList(channels) : CBufferList());
    }

    const int outputs = ChannelsOf(configuration, false);
    // Input and output channel c both use scratch stream c, so the larger of the two counts is
    // enough.
    const int scratch = std::max(inputs, outputs);
    m_scratch.GetStorage().SetSize(scratch, false);
    m_scratchOutputs.assign(static_cast<std::size_t>(outputs), false);
    m_bypassDelay.Resize(GetLatency(), std::min(inputs, outputs));
}

// ---------------------------------------------------------------------------
// Processing

void CAUAudioProcessor::UpdateTransport(DSP::ITransportInfo* transport)
{
    // Taken for each block, with or without a transport. If there is no transport, the unit keeps
    // seeing the last values that were known.
    m_renderTime.mHostTime = AudioGetCurrentHostTime();
    if (transport == nullptr)
        return;
    m_tempo = transport->GetTempo();
    m_beat = transport->GetQuarterNotePosition();
    m_numerator = transport->GetTimeSigNumerator();
    m_denominator = transport->GetTimeSigDenominator();
    m_barStart = transport->GetBarStartPosition();
    m_playing = transport->IsPlaying();
    m_samplePosition = static_cast<double>(transport->GetSamplePosition());
    m_cycling = transport->IsLooping();
    m_cycleStart = transport->GetLoopStartPosition();
    m_cycleEnd = transport->GetLoopEndPosition();
}

// Process sets the block's target before rendering and null on its way out, as the target belongs
// to that block. Events the unit sends in between are kept in the buffer and handed over here with
// the next target. The lock is the one SendPluginEvents takes, so no event is lost or sent to an
// old target.
void CAUAudioProcessor::SetMIDIOutputTarget(MIDI::IMIDITarget* target)
{
    Core::CAutoLock lock(m_midiLock);
    m_midiTarget = target;
    if (target != nullptr && m_midiBuffer.GetEvents().GetCount() > 0)
    {
        target->SendEvents(m_midiBuffer.GetEvents());
        m_midiBuffer.Clear();
    }
}

// Sends the events of one slice to the unit, or all of them if length is negative. Must come
// before the slice is rendered.
void CAUAudioProcessor::SendMIDI(const DSP::CProcessingBlock& block, int start, int length)
{
    if (block.midiInput == nullptr)
        return;
    for (int i = 0; i < block.midiInput->GetCount(); ++i)
    {
        const MIDI::IConstMIDIEvent& event = block.midiInput->GetItem(i);
        const double time = event.GetTime();
        // With start 512 and length 512, the times from 512 up to but not including 1024 belong to
        // this slice, so an event on a border goes out once.
        if (length >= 0 && (time < start || time >= start + length) &&
            !(start == 0 && time < 0.0)) // early events go with the first slice
            continue;
        const std::uint8_t* data = event.GetData();
        const int count = event.GetLength();
        // The unit counts from the start of the slice: an event at 600 in a slice from 512 gets
        // offset 88. Early events get 0.
        const double offset = time - start > 0.0 ? time - start : 0.0;
        // More than three bytes can only be system exclusive data, whose call takes no offset.
        if (count > 3)
            MusicDeviceSysEx(m_unit, data, static_cast<UInt32>(count));
        else if (count > 0)
            MusicDeviceMIDIEvent(m_unit, data[0], count > 1 ? data[1] : 0, count > 2 ? data[2] : 0,
                                 static_cast<UInt32>(offset));
    }
}

// Needed before each render, as the last slice may be shorter. RenderInput also uses the input
// sizes as a limit for what it copies.
void CAUAudioProcessor::SetBufferSizes(int frames)
{
    const UInt32 bytes = static_cast<UInt32>(frames) * 4;
    if (m_inputBuffers != nullptr)
        for (UInt32 b = 0; b < m_inputBuffers->mNumberBuffers; ++b)
            m_inputBuffers->mBuffers[b].mDataByteSize = bytes;
    for (CBufferList& list : m_outputBuffers)
        if (list != nullptr)
            for (UInt32 b = 0; b < list->mNumberBuffers; ++b)
                list->mBuffers[b].mDataByteSize = bytes;
}

void CAUAudioProcessor::RenderOutputs(int frames)
{
    for (std::size_t bus = 0; bus < m_outputBuffers.size(); ++bus)
        if (m_outputBuffers[bus] != nullptr)
        {
            AudioUnitRenderActionFlags flags = 0;
            // Every bus is rendered with the same time stamp, which tells the unit that the calls
            // belong to one slice and not to successive ones.
            AudioUnitRender(m_unit, &flags, &m_renderTime, static_cast<UInt32>(bus), static_cast<UInt32>(frames),
                            m_outputBuffers[bus].get());
        }
}

void CAUAudioProcessor::Process(const DSP::CProcessingBlock& block)
{
    if (!m_initialised || m_unit == nullptr)
        return;
    const int n = block.samplesCount;
    UpdateTransport(block.transport);
    // Set before rendering, because the unit sends its events from within the render call.
    SetMIDIOutputTarget(block.midiOutput);

    if (!m_supportsBypass)
    {
        // Asked again for each block, since a unit may change its latency while it runs.
        m_bypassDelay.SetDelay(GetLatency());
        if (m_bypassed)
        {
            // The input is passed on with the unit's latency, so that switching bypass doesn't
            // shift the sound in time. The unit itself is not rendered.
            m_bypassDelay.Process(block);
            SetMIDIOutputTarget(nullptr);
            return;
        }
        // The delay is fed while bypass is off as well, so it already holds the recent input when
        // bypass is switched on.
        m_bypassDelay.Write(block);
    }

    // Slicing is needed only if Init was given no block size. Otherwise the unit was told the
    // host's maximum, and the block is rendered in one go.
    const bool sliced = m_maxFrames == 0 && n > kDefaultBlockSize;
    if (!sliced)
        SendMIDI(block, 0, -1);

    if (m_inputBuffers != nullptr)
        for (UInt32 i = 0; i < m_inputBuffers->mNumberBuffers; ++i)
        {
            const int channel = static_cast<int>(i);
            // Set anew for each block, as the host's channel pointers may change and slicing moves
            // them.
            m_inputBuffers->mBuffers[i].mData =
                PluginHost::HostedInputPointer(block, channel, n, m_scratch.GetStorage()[channel]);
        }
    const int streams = block.outputs != nullptr ? block.outputs->GetCount() : 0;
    // Counts on across the buses, since the block's channels are one flat list: after a first bus
    // of two channels, the second one starts at channel 2.
    int channel = 0;
    for (CBufferList& list : m_outputBuffers)
    {
        if (list == nullptr)
            continue;
        for (UInt32 b = 0; b < list->mNumberBuffers; ++b, ++channel)
        {
            DSP::CDynamicAudioStream& scratch = m_scratch.GetStorage()[channel];
            float* pointer = PluginHost::HostedOutputPointer(block, channel, n, scratch);
            list->mBuffers[b].mData = pointer;
            // Marks the channels rendered into scratch although the block has a stream for them;
            // these are copied back at the end. Channels beyond the block's streams are rendered
            // and dropped.
            m_scratchOutputs[static_cast<std::size_t>(channel)] = pointer == scratch.GetData() && channel < streams;
        }
    }

    if (!sliced)
    {
        SetBufferSizes(n);
        RenderOutputs(n);
        // Moved on only after rendering, because the callbacks take this time as the start of the
        // current slice.
        m_renderTime.mSampleTime += n;
    }
    else
    {
        for (int start = 0; start < n; start += kDefaultBlockSize)
        {
            // The last slice takes what is left: a block of two and a half default sizes gives two
            // full slices and a half one.
            const int length = std::min(kDefaultBlockSize, n - start);
            SendMIDI(block, start, length);
            SetBufferSizes(length);
            RenderOutputs(length);
            m_renderTime.mSampleTime += length;
            // Moves the data pointers to the next slice. They end up behind the block's data,
            // which does no harm because the next Process sets them again.
            const auto advance = [length](AudioBufferList* list) {
                if (list != nullptr)
                    for (UInt32 b = 0; b < list->mNumberBuffers; ++b)
                        list->mBuffers[b].mData = static_cast<float*>(list->mBuffers[b].mData) + length;
            };
            advance(m_inputBuffers.get());
            for (CBufferList& list : m_outputBuffers)
                advance(list.get());
        }
    }

    // Runs after the last slice, when the scratch streams hold the whole block.
    for (int i = 0; i < streams && i < static_cast<int>(m_scratchOutputs.size()); ++i)
        if (m_scratchOutputs[static_cast<std::size_t>(i)])
            DSP::CopyStream(m_scratch.GetStorage()[i], block.outputs->GetItem(i), n);
    SetMIDIOutputTarget(nullptr);
}

// ---------------------------------------------------------------------------
// Callbacks

OSStatus CAUAudioProcessor::RenderInput(void* userData, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                                        UInt32 bus, UInt32 frames, AudioBufferList* data)
{
    // Called by the unit from within AudioUnitRender for each input bus it needs, so the input
    // list holds the pointers and sizes of the current slice.
    CAUAudioProcessor* processor = static_cast<CAUAudioProcessor*>(userData);
    if (processor == nullptr || processor->m_inputBuffers == nullptr || data == nullptr)
        return noErr;
    const AudioBufferList& inputs = *processor->m_inputBuffers;
    const Containers::IVector<DSP::IBusInfo>& buses = processor->GetIOConfiguration().GetInputBusses();
    // A bus outside the configuration starts behind the last input buffer, so all of its channels
    // fail the test below and become silent.
    const UInt32 first = static_cast<int>(bus) < buses.GetCount()
                             ? static_cast<UInt32>(std::max(buses.GetItem(static_cast<int>(bus)).GetFirstChannel(), 0))
                             : inputs.mNumberBuffers;
    const UInt32 wanted = frames * 4;
    for (UInt32 j = 0; j < data->mNumberBuffers; ++j)
    {
        AudioBuffer& target = data->mBuffers[j];
        // Without memory from the unit there is nowhere to copy to.
        if (target.mData == nullptr)
            continue;
        UInt32 copied = 0;
        if (first + j < inputs.mNumberBuffers && inputs.mBuffers[first + j].mData != nullptr)
        {
            // Never more than either buffer holds.
            copied = std::min(wanted, std::min(target.mDataByteSize, inputs.mBuffers[first + j].mDataByteSize));
            std::memcpy(target.mData, inputs.mBuffers[first + j].mData, copied);
        }
        else if (flags != nullptr)
            *flags |= kAudioUnitRenderAction_OutputIsSilence;
        // Clears what the input couldn't fill. For 512 frames 2048 bytes are wanted; if the input
        // holds 1024, the other 1024 are set to zero.
        const UInt32 end = std::min(wanted, target.mDataByteSize);
        if (end > copied)
            std::memset(static_cast<char*>(target.mData) + copied, 0, end - copied);
    }
    return noErr;
}

OSStatus CAUAudioProcessor::SendPluginEvents(void* userData, const AudioTimeStamp* time, UInt32,
                                             const MIDIPacketList* packets)
{
    CAUAudioProcessor* processor = static_cast<CAUAudioProcessor*>(userData);
    if (processor == nullptr || packets == nullptr || packets->numPackets == 0)
        return -1;
    // Held for the whole list, so the target can't be changed between two events.
    Core::CAutoLock lock(processor->m_midiLock);
    MIDI::IMIDITarget& target =
        processor->m_midiTarget != nullptr ? *processor->m_midiTarget : processor->m_midiBuffer;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(&packets->packet[0]);
    for (UInt32 p = 0; p < packets->numPackets; ++p)
    {
        // Packets vary in length, so they are reached by address and not by array index.
        const MIDIPacket* packet = reinterpret_cast<const MIDIPacket*>(at);
        const UInt16 length = packet->length;
        if (length == 0)
            break;
        MIDI::CMIDIEvent event;
        const int kept = std::min<int>(length, 4);
        for (int i = 0; i < kept; ++i)
            event.GetData()[i] = packet->data[i];
        event.SetLength(kept);
        double when = static_cast<double>(packet->timeStamp);
        if (time != nullptr && (time->mFlags & kAudioTimeStampSampleTimeValid) != 0)
            when = time->mSampleTime - processor->m_renderTime.mSampleTime;
        event.SetTime(when);
        target.SendEvent(event);
        at += offsetof(MIDIPacket, data) + length;
    }
    return -1;
}

// Like the two callbacks below, reports what UpdateTransport stored for this block. The unit
// passes null for what it doesn't want to know.
OSStatus CAUAudioProcessor::GetBeatAndTempo(void* userData, Float64* beat, Float64* tempo)
{
    const CAUAudioProcessor* processor = static_cast<const CAUAudioProcessor*>(userData);
    if (beat != nullptr)
        *beat = processor->m_beat;
    if (tempo != nullptr)
        *tempo = processor->m_tempo;
    return noErr;
}

OSStatus CAUAudioProcessor::GetMusicalTimeLocation(void* userData, UInt32* samplesToNextBeat, Float32* numerator,
                                                   UInt32* denominator, Float64* downBeat)
{
    const CAUAudioProcessor* processor = static_cast<const CAUAudioProcessor*>(userData);
    if (samplesToNextBeat != nullptr)
    {
        double samples = 0.0;
        // The rest of the current beat in samples: at beat 2.25, tempo 120 and rate 48000 it is
        // 0.75 * 60 * 48000 / 120 = 18000. Exactly on a beat, or with tempo 0, the answer is 0.
        if (processor->m_tempo != 0.0)
            samples = (std::ceil(processor->m_beat) - processor->m_beat) * 60.0 * processor->m_sampleRate /
                      processor->m_tempo;
        *samplesToNextBeat = samples > 0.0 && samples < 4294967295.0 ? static_cast<UInt32>(samples) : 0;
    }
    if (numerator != nullptr)
        *numerator = static_cast<Float32>(processor->m_numerator);
    if (denominator != nullptr)
        *denominator = static_cast<UInt32>(processor->m_denominator);
    if (downBeat != nullptr)
        *downBeat = processor->m_barStart;
    return noErr;
}

OSStatus CAUAudioProcessor::GetTransportState(void* userData, Boolean* playing, Boolean* changed, Float64* sample,
                                              Boolean* cycling, Float64* cycleStart, Float64* cycleEnd)
{
    CAUAudioProcessor* processor = static_cast<CAUAudioProcessor*>(userData);
    if (playing != nullptr)
        *playing = processor->m_playing;
    // A start or stop is reported once: asking for it stores the present state as the one to
    // compare with next time. If the unit doesn't ask, the change stays pending.
    if (changed != nullptr)
    {
        *changed = processor->m_playing != processor->m_previousPlaying;
        processor->m_previousPlaying = processor->m_playing;
    }
    if (sample != nullptr)
        *sample = processor->m_samplePosition;
    if (cycling != nullptr)
        *cycling = processor->m_cycling;
    if (cycleStart != nullptr)
        *cycleStart = processor->m_cycleStart;
    if (cycleEnd != nullptr)
        *cycleEnd = processor->m_cycleEnd;
    return noErr;
}

// ---------------------------------------------------------------------------
// Bypass and parameters

void CAUAudioProcessor::SetBypass(bool bypass)
{
    // A unit with its own bypass is told and goes on being rendered. For the others, Process reads
    // the stored flag and uses the delay.
    if (m_supportsBypass)
        WriteProperty(m_unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                      static_cast<UInt32>(bypass ? 1 : 0));
    m_bypassed = bypass;
}

bool CAUAudioProcessor::IsBypassed() const
{
    UInt32 value = 0;
    // The unit is asked first, as its own editor may have switched the bypass. The stored flag
    // answers if the unit can't.
    if (m_supportsBypass && ReadProperty(m_unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, value))
        return value != 0;
    return m_bypassed;
}

void CAUAudioProcessor::SetParamValue(int index, double value)
{
    // An index out of range is ignored.
    if (index >= 0 && index < m_params.GetCount())
        m_params.GetItem(index).SetValue(value);
}

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel
