#include "audio/dsp/BypassManager.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/CoreFilterBase.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// The MIDI input a bypassed filter sees: no events.
class CNoMIDIEvents : public Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
    int GetCount() const override { return 0; }
    // Never reached through a count of 0.
    const MIDI::IConstMIDIEvent& GetItem(int) const override { return m_placeholder; }

private:
    MIDI::CMIDIEvent m_placeholder;
};

inline float ClampGain(float g) { return g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g); }

// Samples a fade phase takes with a per-sample step of `step` (> 0), gain
// clamped to 0..1 after every sample as the crossfade does it; counting
// stops after `limit` samples.
int PhaseLength(float step, bool rising, int limit)
{
    float g = rising ? 0.0f : 1.0f;
    int n = 0;
    do
    {
        g = ClampGain(rising ? g + step : g - step);
        ++n;
    } while (g > 0.0f && g < 1.0f && n < limit);
    return n;
}

// Phases up to this length are made to last their exact whole number of
// samples (a few passes over the phase, once per SetRampTime).
const int kMaxExactPhase = 1 << 16;

bool LastsAtMost(float step, int target)
{
    return PhaseLength(step, false, target + 1) <= target && PhaseLength(step, true, target + 1) <= target;
}

// The smallest step from `step` up whose phases last `target` samples in
// both directions; `step` itself when it does already, or when no step
// slightly larger does.
float ExactPhaseStep(float step, int target)
{
    if (LastsAtMost(step, target))
        return step;
    float high = static_cast<float>(step * (1.0 + 4.0 / target));
    if (!LastsAtMost(high, target))
        return step;
    // Positive floats order like their bit patterns: bisect on those.
    std::uint32_t low;
    std::uint32_t highBits;
    std::memcpy(&low, &step, sizeof(low));
    std::memcpy(&highBits, &high, sizeof(highBits));
    while (highBits - low > 1)
    {
        const std::uint32_t middle = low + (highBits - low) / 2;
        float candidate;
        std::memcpy(&candidate, &middle, sizeof(candidate));
        if (LastsAtMost(candidate, target))
            highBits = middle;
        else
            low = middle;
    }
    float exact;
    std::memcpy(&exact, &highBits, sizeof(exact));
    return PhaseLength(exact, false, target + 1) == target && PhaseLength(exact, true, target + 1) == target ? exact
                                                                                                             : step;
}

inline int ChannelCount(const IAudioStreams* streams) { return streams != nullptr ? streams->GetCount() : 0; }

// The dry signal into the outputs; with no dry channel at all (a filter
// without inputs) the outputs are silenced instead of left as they were.
void CopyDry(const IAudioStreams& dry, IAudioStreams* outputs, int samplesCount)
{
    if (outputs == nullptr)
        return;
    if (dry.GetCount() > 0)
    {
        CopyStreams(dry, *outputs, samplesCount);
        return;
    }
    const int count = outputs->GetCount();
    for (int i = 0; i < count; ++i)
        ClearStream(outputs->GetItem(i), samplesCount);
}

// The zeros are written, not only flagged: the outputs are the caller's
// streams, whose flag may be left from memory they showed before.
void SilenceOutputs(IAudioStreams* outputs, int samplesCount)
{
    const int count = ChannelCount(outputs);
    for (int i = 0; i < count; ++i)
        ClearStream(outputs->GetItem(i), samplesCount);
}

// Shared by every manager: neither keeps any state (the target drops what
// it is sent), so one of each serves every block on every thread.
const CNoMIDIEvents& NoMIDIEvents()
{
    static const CNoMIDIEvents events;
    return events;
}

CDummyMidiTarget& DiscardingMIDITarget()
{
    static CDummyMidiTarget target;
    return target;
}

// The bypassed filter's MIDI: the block's input events go straight to the
// block's output, and the filter gets no events and a target that drops
// what it sends.
void RouteBypassedMIDI(const CProcessingBlock& block, CProcessingBlock& copy, const CNoMIDIEvents& noEvents,
                       CDummyMidiTarget& dummy)
{
    if (block.midiOutput == nullptr)
        return;
    if (block.midiInput != nullptr && block.midiInput->GetCount() > 0)
        block.midiOutput->SendEvents(*block.midiInput);
    copy.midiInput = &noEvents;
    copy.midiOutput = &dummy;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CFilterBypassManagerBase::CFilterBypassManagerBase(CDynamicAudioStreams* scratch)
    : m_filter(nullptr),
      m_coreFilter(nullptr),
      m_state(kStateSteady),
      m_latency(0),
      m_inputsCount(-1),
      m_outputsCount(-1),
      m_active(true),
      m_constantLatency(false),
      m_linesHoldInput(true),
      m_skipSettled(false),
      m_filterToldBypassed(-1),
      m_gain(0.0f),
      m_step(0.0f),
      m_scratch(scratch),
      m_sampleRate(0.0)
{
}

CFilterBypassManagerBase::CFilterBypassManagerBase(const CFilterBypassManagerBase& other,
                                                   CDynamicAudioStreams* scratch, IFilter* filter)
    : m_filter(filter),
      m_coreFilter(filter != nullptr ? dynamic_cast<CBaseCoreDSPFilter*>(filter) : nullptr),
      m_state(other.m_state),
      m_latency(other.m_latency),
      m_inputsCount(-1),
      m_outputsCount(-1),
      m_active(other.m_active),
      m_constantLatency(false),
      m_linesHoldInput(other.m_linesHoldInput),
      m_skipSettled(false),
      m_filterToldBypassed(-1),
      m_gain(other.m_gain),
      m_step(other.m_step),
      m_scratch(scratch),
      m_sampleRate(other.m_sampleRate),
      m_dryLines(other.m_dryLines)
{
}

void CFilterBypassManagerBase::AssignFrom(const CFilterBypassManagerBase& other, IFilter* filter)
{
    if (this == &other)
        return;
    m_sampleRate = other.m_sampleRate;
    m_state = other.m_state;
    m_gain = other.m_gain;
    m_step = other.m_step;
    m_active = other.m_active;
    m_filter = filter;
    m_coreFilter = filter != nullptr ? dynamic_cast<CBaseCoreDSPFilter*>(filter) : nullptr;
    m_dryLines = other.m_dryLines;
    m_latency = other.m_latency;
    m_linesHoldInput = other.m_linesHoldInput;
    m_inputsCount = -1;
    m_outputsCount = -1;
    m_constantLatency = false;
    m_skipSettled = false;
    m_filterToldBypassed = -1;
}

CFilterBypassManagerBase::~CFilterBypassManagerBase() {}

// ---------------------------------------------------------------------------
// Settings

void CFilterBypassManagerBase::ReadChannelCounts(int& inputsCount, int& outputsCount) const
{
    inputsCount = 0;
    outputsCount = 0;
    if (m_filter == nullptr)
        return;
    const IIOConfiguration& configuration = m_filter->GetIOConfiguration();
    inputsCount = configuration.GetInputs().GetCount();
    outputsCount = configuration.GetOutputs().GetCount();
}

void CFilterBypassManagerBase::Init(IFilter& filter, double sampleRate, int maxBlockSize)
{
    m_skipSettled = false;
    m_filter = &filter;
    m_coreFilter = dynamic_cast<CBaseCoreDSPFilter*>(m_filter);
    m_filter->SetBypass(!m_active);
    m_filterToldBypassed = m_active ? 0 : 1;

    m_sampleRate = sampleRate;
    m_latency = m_filter->GetLatency();
    const IConstantLatency* constant = dynamic_cast<const IConstantLatency*>(m_filter);
    m_constantLatency = constant != nullptr && constant->HasConstantLatency();

    int inputsCount = 0;
    int outputsCount = 0;
    m_inputsCount = -1;
    GetChannelCounts(inputsCount, outputsCount);
    m_inputsCount = inputsCount;
    m_outputsCount = outputsCount;
    m_scratch->GetStorage().SetSize(std::max(inputsCount, outputsCount), true);
    m_dryLines.GetStorage().SetSize(inputsCount, true);

    const int latency = m_latency > 0 ? m_latency : 0;
    if (maxBlockSize <= 0)
    {
        for (int i = 0; i < m_dryLines.GetCount(); ++i)
            m_dryLines.GetStorage()[i].SetSamplesCount(latency);
    }
    else
    {
        for (int i = 0; i < m_scratch->GetCount(); ++i)
            m_scratch->GetStorage()[i].SetSamplesCount(maxBlockSize);
        for (int i = 0; i < m_dryLines.GetCount(); ++i)
            m_dryLines.GetStorage()[i].SetSamplesCount(maxBlockSize + latency);
    }
    ZeroStreams(m_dryLines);
    m_linesHoldInput = true;

    m_state = kStateSteady;
    m_gain = m_active ? 1.0f : 0.0f;
}

void CFilterBypassManagerBase::SetRampTime(double milliseconds)
{
    m_skipSettled = false;
    if (m_sampleRate <= 0.0 || !(milliseconds > 0.0))
    {
        m_step = 0.0f;
        m_state = kStateSteady;
        m_gain = m_active ? 1.0f : 0.0f;
        return;
    }
    // 1 / 0.001f: one phase lasts the given milliseconds.
    double step = 999.99995250255 / (m_sampleRate * milliseconds);
    // A phase never lasts fewer samples than the latency, so the dry and the
    // processed signal overlap over the whole delay. Without latency the
    // plain ramp time holds.
    if (m_latency >= 1)
        step = std::min(step, 1.0 / m_latency);
    m_step = static_cast<float>(step);

    // Summing a float step per sample drifts: 0.001f summed 1000 times does
    // not reach 0 from 1, and the phase would last one sample more than it
    // should. The step is raised by the few units in the last place it takes
    // for the phase to last the whole number of samples it stands for, in
    // both directions. (The relative tolerance absorbs the single-precision
    // constant, which puts 10 ms at 44.1 kHz at 441.00002 samples.)
    const double samples = std::ceil(1.0 / step * (1.0 - 1e-6));
    if (m_step > 0.0f && samples >= 1.0 && samples <= kMaxExactPhase)
        m_step = ExactPhaseStep(m_step, static_cast<int>(samples));
    if (!m_active)
        m_step = -m_step;
}

void CFilterBypassManagerBase::SetBypass(bool bypassed)
{
    m_skipSettled = false;
    // A chain hands its members their enable state with every block's
    // values; a filter that has the state already is not called again (an
    // aggregate would hand it on to every member of its own).
    const signed char told = bypassed ? 1 : 0;
    if (m_filter != nullptr && m_filterToldBypassed != told)
    {
        m_filter->SetBypass(bypassed);
        m_filterToldBypassed = told;
    }
    const bool active = !bypassed;
    if (active == m_active)
        return;
    m_active = active;
    m_step = -m_step;
    if (m_state != kStateSteady)
        return; // The running phase turns back from where it stands.
    if (m_step == 0.0f)
    {
        m_gain = m_active ? 1.0f : 0.0f;
        return;
    }
    if (!m_active)
    {
        m_state = kStateOutputCrossfade;
        m_gain = 1.0f;
    }
    else
    {
        m_state = kStateInputFade;
        m_gain = 0.0f;
    }
}

void CFilterBypassManagerBase::ResetRamp()
{
    m_skipSettled = false;
    m_state = kStateSteady;
    m_gain = m_active ? 1.0f : 0.0f;
}

int CFilterBypassManagerBase::RefreshLatency()
{
    m_skipSettled = false;
    if (m_filter == nullptr)
        return 0;
    const int latency = m_filter->GetLatency();
    if (latency != m_latency)
        m_latency = latency;
    return latency;
}

bool CFilterBypassManagerBase::PassesMIDIThrough() const
{
    return m_filter != nullptr && !m_active && !m_filter->HandlesBypass();
}

// ---------------------------------------------------------------------------
// Per-block helpers

void CFilterBypassManagerBase::SizeScratch(int count, int samplesCount)
{
    auto& storage = m_scratch->GetStorage();
    if (storage.GetSize() != count)
        storage.SetSize(count, false);
    CDynamicAudioStream* streams = storage.GetData();
    for (int i = 0; i < count; ++i)
        streams[i].SetSamplesCount(samplesCount);
}

void CFilterBypassManagerBase::UpdateDryLines(const IAudioStreams* inputs, int samplesCount)
{
    // The lines are kept even without latency, so that a latency raised
    // later finds real history instead of samples never written.
    const int latency = m_latency > 0 ? m_latency : 0;
    const int count = m_dryLines.GetCount();
    const int inputsCount = ChannelCount(inputs);
    const bool history = m_linesHoldInput;
    m_linesHoldInput = true;
    for (int c = 0; c < count; ++c)
    {
        CDynamicAudioStream& line = m_dryLines.GetStorage()[c];
        const int held = history ? line.GetSamplesCount() : 0;
        line.SetSamplesCount(latency + samplesCount);
        float* data = line.GetData();
        if (data == nullptr)
            continue;
        if (latency > 0)
        {
            if (held >= latency)
            {
                std::memmove(data, data + (held - latency), sizeof(float) * static_cast<size_t>(latency));
            }
            else
            {
                // Less history than the delay needs (the latency was raised
                // beyond what the line held): what is missing is the silence
                // before the first input, never stale or unwritten samples.
                const int missing = latency - held;
                if (held > 0)
                    std::memmove(data + missing, data, sizeof(float) * static_cast<size_t>(held));
                std::memset(data, 0, sizeof(float) * static_cast<size_t>(missing));
            }
        }

        float* target = data + latency;
        const IAudioStream* source = c < inputsCount ? &inputs->GetItem(c) : nullptr;
        const float* sourceData = source != nullptr && !source->IsSilent() ? source->GetData() : nullptr;
        int written = 0;
        if (sourceData != nullptr)
        {
            const int stride = source->GetStride();
            if (stride == 0)
            {
                std::fill(target, target + samplesCount, *sourceData);
                written = samplesCount;
            }
            else
            {
                written = std::min(samplesCount, std::max(source->GetSamplesCount(), 0));
                if (stride == 1)
                {
                    std::memcpy(target, sourceData, sizeof(float) * static_cast<size_t>(written));
                }
                else
                {
                    for (int i = 0; i < written; ++i)
                        target[i] = sourceData[static_cast<std::ptrdiff_t>(i) * stride];
                }
            }
        }
        if (written < samplesCount)
            std::memset(target + written, 0, sizeof(float) * static_cast<size_t>(samplesCount - written));
    }
}

bool CFilterBypassManagerBase::IsDryAudible(int samplesCount) const
{
    if (m_latency < 1)
        return false;
    const int count = m_dryLines.GetCount();
    for (int c = 0; c < count; ++c)
    {
        const CDynamicAudioStream& line = m_dryLines.GetStorage()[c];
        const float* data = line.GetData();
        const int n = std::min(samplesCount, line.GetSamplesCount());
        for (int i = 0; data != nullptr && i < n; ++i)
        {
            if (data[i] != 0.0f)
                return true;
        }
    }
    return false;
}

void CFilterBypassManagerBase::Crossfade(const IAudioStreams& first, const IAudioStreams& second,
                                         IAudioStreams& output, int samplesCount)
{
    if (output.GetCount() > 0)
    {
        CrossfadeStreams(first, second, output, samplesCount, m_gain, m_step);
        return;
    }
    // No channel carries the fade; time passes all the same.
    for (int i = 0; i < samplesCount; ++i)
        m_gain = ClampGain(m_gain + m_step);
}

void CFilterBypassManagerBase::EndOutputCrossfadeIfDone(bool silentInput)
{
    if (m_step < 0.0f && m_gain <= 0.0f)
    {
        if (silentInput)
        {
            // Nothing to fade out of the filter's input.
            m_state = kStateSteady;
            m_gain = 0.0f;
        }
        else
        {
            m_state = kStateInputFade;
            m_gain = 1.0f;
        }
    }
    else if (m_step > 0.0f && m_gain >= 1.0f)
    {
        m_state = kStateSteady;
        m_gain = 1.0f;
    }
}

void CFilterBypassManagerBase::EndInputFadeIfDone()
{
    if (m_step < 0.0f && m_gain <= 0.0f)
    {
        m_state = kStateSteady;
        m_gain = 0.0f;
    }
    else if (m_step > 0.0f && m_gain >= 1.0f)
    {
        m_state = kStateOutputCrossfade;
        m_gain = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// Processing

void CFilterBypassManagerBase::ProcessChecked(const CProcessingBlock& block)
{
    m_skipSettled = false;
    if (m_filter == nullptr)
        return;
    if (PassesBlockOn())
    {
        m_filter->Process(block);
        return;
    }
    // (Asked through the core filter where there is one: its own table is
    // at its start, beside the fields its calls read.)
    if (m_coreFilter != nullptr ? m_coreFilter->HandlesBypass() : m_filter->HandlesBypass())
    {
        m_filter->Process(block);
        return;
    }
    if (!m_constantLatency)
        m_latency = m_filter->GetLatency();

    const int samplesCount = block.samplesCount > 0 ? block.samplesCount : 0;
    // The lines record every block, even while no dry signal is heard
    // (steady, active, without latency): a latency that rises in the block
    // that begins a bypass delays the previous block's input, which only
    // the lines still hold. Without latency that is one copy of the block,
    // saved where the latency cannot rise before the next Init.
    if (m_latency >= 1 || !m_constantLatency)
        UpdateDryLines(block.inputs, samplesCount);
    // Steady and enabled, the common case: the filter has the block as it
    // came, MIDI included.
    if (m_state == kStateSteady && m_active)
    {
        m_filter->Process(block);
        return;
    }
    // Steady and bypassed without latency, once the filter's tail has
    // passed: the filter counts the silence it skips and the dry signal is
    // the block's input (the bypassed path below, without its block copy).
    const bool skips = m_state == kStateSteady && !m_active && m_latency < 1 && block.inputs != nullptr &&
                       m_coreFilter != nullptr && block.propertiesVariations == nullptr;
    if (skips && m_coreFilter->SkipDiscardedSilence(samplesCount))
    {
        if (block.midiOutput != nullptr && block.midiInput != nullptr && block.midiInput->GetCount() > 0)
            block.midiOutput->SendEvents(*block.midiInput);
        CopyDry(*block.inputs, block.outputs, samplesCount);
        return;
    }

    CProcessingBlock copy = block;
    if (!m_active)
        RouteBypassedMIDI(block, copy, NoMIDIEvents(), DiscardingMIDITarget());

    int inputsCount = 0;
    int outputsCount = 0;
    GetChannelCounts(inputsCount, outputsCount);
    CEmptyStreams silence(inputsCount, samplesCount);
    CEmptyStreams noOutputs(0, samplesCount);
    const IAudioStreams& inputs = block.inputs != nullptr ? *block.inputs : static_cast<IAudioStreams&>(silence);
    const IAudioStreams& dry = m_latency >= 1 ? static_cast<const IAudioStreams&>(m_dryLines) : inputs;
    IAudioStreams& outputs = block.outputs != nullptr ? *block.outputs : static_cast<IAudioStreams&>(noOutputs);

    switch (m_state)
    {
    case kStateOutputCrossfade:
        SizeScratch(outputsCount, samplesCount);
        copy.outputs = m_scratch;
        m_filter->Process(copy);
        Crossfade(dry, *m_scratch, outputs, samplesCount);
        EndOutputCrossfadeIfDone(false);
        break;
    case kStateInputFade:
        SizeScratch(std::max(inputsCount, outputsCount), samplesCount);
        // Crossfading from silence to the input gives input x gain.
        Crossfade(silence, inputs, *m_scratch, samplesCount);
        copy.inputs = m_scratch;
        copy.outputs = m_scratch;
        m_filter->Process(copy);
        EndInputFadeIfDone();
        CopyDry(dry, block.outputs, samplesCount);
        break;
    default:
        // Steady and bypassed. A filter whose tail has passed only counts
        // the silence it skips: its outputs, which would be discarded, are
        // not written (the scratch is written again before it is next read).
        if (!skips && m_coreFilter != nullptr && block.propertiesVariations == nullptr &&
            m_coreFilter->SkipDiscardedSilence(samplesCount))
        {
            CopyDry(dry, block.outputs, samplesCount);
            break;
        }
        // With variations such a filter still takes the block's values
        // through ProcessSilentInput, but it is handed no output to write:
        // the scratch would only be discarded.
        if (block.propertiesVariations != nullptr && m_coreFilter != nullptr && m_coreFilter->SkipsSilentInput())
        {
            copy.inputs = nullptr;
            copy.outputs = &noOutputs;
            m_filter->ProcessSilentInput(copy);
            CopyDry(dry, block.outputs, samplesCount);
            break;
        }
        SizeScratch(outputsCount, samplesCount);
        copy.inputs = nullptr;
        copy.outputs = m_scratch;
        m_filter->ProcessSilentInput(copy);
        CopyDry(dry, block.outputs, samplesCount);
        break;
    }
}

bool CFilterBypassManagerBase::SkipInPlaceBypassChecked(int samplesCount,
                                                 const Containers::IConstVector<MIDI::IConstMIDIEvent>* midiInput,
                                                 MIDI::IMIDITarget* midiOutput)
{
    // Process's steady, bypassed path where every step but the skip finds
    // nothing to do: the dry lines are not kept (constant latency of 0), the
    // dry signal is the block's input, and copying each input to the output
    // that is the same stream copies nothing.
    if (m_coreFilter == nullptr || m_active || m_state != kStateSteady || !m_constantLatency || m_latency >= 1)
        return false;
    if (m_coreFilter->HandlesBypass())
        return false;
    if (!m_coreFilter->SkipDiscardedSilence(samplesCount > 0 ? samplesCount : 0))
        return false;
    m_skipSettled = true;
    if (midiOutput != nullptr && midiInput != nullptr && midiInput->GetCount() > 0)
        midiOutput->SendEvents(*midiInput);
    return true;
}

bool CFilterBypassManagerBase::ProcessSilentInput(const CProcessingBlock& block)
{
    m_skipSettled = false;
    if (m_filter == nullptr)
        return false;
    if (m_filter->HandlesBypass())
        return m_filter->ProcessSilentInput(block);
    if (!m_constantLatency)
        m_latency = m_filter->GetLatency();

    const int samplesCount = block.samplesCount > 0 ? block.samplesCount : 0;
    // The dry lines still carry the last latency samples of earlier input:
    // that tail is heard while the filter is (partly) bypassed, and the
    // answer says so, so that no caller takes the block for silence.
    // Steady and active without latency, the block's silence need not be
    // written: the lines note that their history is silence.
    if (m_state == kStateSteady && m_active && m_latency < 1)
        m_linesHoldInput = false;
    else if (m_latency >= 1 || !m_constantLatency)
        UpdateDryLines(nullptr, samplesCount);
    if (m_state == kStateSteady && m_active)
        return m_filter->ProcessSilentInput(block);

    CProcessingBlock copy = block;
    if (!m_active)
        RouteBypassedMIDI(block, copy, NoMIDIEvents(), DiscardingMIDITarget());

    int inputsCount = 0;
    int outputsCount = 0;
    GetChannelCounts(inputsCount, outputsCount);
    CEmptyStreams silence(inputsCount, samplesCount);
    CEmptyStreams noOutputs(0, samplesCount);
    const IAudioStreams& dry = m_latency >= 1 ? static_cast<const IAudioStreams&>(m_dryLines)
                                              : static_cast<const IAudioStreams&>(silence);
    const bool dryAudible = IsDryAudible(samplesCount);
    IAudioStreams& outputs = block.outputs != nullptr ? *block.outputs : static_cast<IAudioStreams&>(noOutputs);

    bool answer = false;
    if (m_state == kStateOutputCrossfade)
    {
        SizeScratch(outputsCount, samplesCount);
        copy.outputs = m_scratch;
        answer = m_filter->ProcessSilentInput(copy);
        Crossfade(dry, *m_scratch, outputs, samplesCount);
        EndOutputCrossfadeIfDone(true);
        answer = answer || dryAudible;
    }
    else
    {
        // Steady and bypassed, or fading the filter's input: the output is
        // the dry signal, the filter runs on silence into the scratch.
        SizeScratch(outputsCount, samplesCount);
        copy.outputs = m_scratch;
        answer = m_filter->ProcessSilentInput(copy);
        if (m_state == kStateInputFade)
        {
            // The input fade of silence: only time passes.
            for (int i = 0; i < samplesCount; ++i)
                m_gain = ClampGain(m_gain + m_step);
            EndInputFadeIfDone();
        }
        CopyDry(dry, block.outputs, samplesCount);
        answer = answer || dryAudible;
    }
    if (!answer)
        SilenceOutputs(block.outputs, samplesCount);
    return answer;
}

// ---------------------------------------------------------------------------
// CFilterBypassManager

CFilterBypassManager::CFilterBypassManager() : Detail::THolder<CDynamicAudioStreams>(), CFilterBypassManagerBase(&m_held)
{
}

CFilterBypassManager::CFilterBypassManager(const CFilterBypassManager& other, IFilter* filter)
    : Detail::THolder<CDynamicAudioStreams>(other), CFilterBypassManagerBase(other, &m_held, filter)
{
}

CFilterBypassManager& CFilterBypassManager::operator=(const CFilterBypassManager& other)
{
    if (this != &other)
    {
        Detail::THolder<CDynamicAudioStreams>::operator=(other);
        AssignFrom(other, GetFilter());
    }
    return *this;
}

CFilterBypassManager::~CFilterBypassManager() {}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
