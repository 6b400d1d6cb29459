#pragma once

// Click-free bypass of one filter. The manager is called instead of the
// filter's Process and ProcessSilentInput. It keeps a dry copy of the input
// delayed by the filter's latency and, when the bypass state changes, fades
// in two phases:
//
//   bypassing: 2 steady -> 1 output crossfade (processed to dry)
//              -> 0 input fade (the filter's input fades out, output dry)
//              -> 2 steady, bypassed
//   enabling:  2 steady -> 0 input fade (the filter's input fades in, output
//              dry) -> 1 output crossfade (dry to processed) -> 2 steady
//
// While bypassed the filter keeps running on its silent-input path with its
// output discarded, and the block's MIDI input goes straight to the block's
// MIDI output. A filter that handles bypass itself is only forwarded to.
//
// Audio thread only, no lock. After Init with the real largest block size
// the per-block work allocates nothing: scratch streams and dry lines only
// change their sample counts within their capacity.

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "foundation/core/Holder.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace Detail {

using Core::THolder;

} // namespace Detail

// Takes every event and keeps none: the MIDI output of a bypassed filter.
class CDummyMidiTarget : public virtual MIDI::IMIDITarget
{
public:
    bool SendEvent(const MIDI::IConstMIDIEvent&) override { return true; }
    bool SendEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>&) override { return true; }
};

class CFilterBypassManagerBase
{
public:
    enum EState
    {
        kStateInputFade = 0,
        kStateOutputCrossfade = 1,
        kStateSteady = 2
    };

    // The scratch streams are the caller's and must outlive the manager.
    explicit CFilterBypassManagerBase(CDynamicAudioStreams* scratch);
    CFilterBypassManagerBase(const CFilterBypassManagerBase&) = delete;
    CFilterBypassManagerBase& operator=(const CFilterBypassManagerBase&) = delete;
    virtual ~CFilterBypassManagerBase();

    // Binds the filter, tells it the current bypass state and sizes the
    // scratch streams and dry lines (zeroed) for the filter's current I/O
    // configuration and the largest block (0 or less: not known). Follow it
    // with SetRampTime.
    void Init(IFilter& filter, double sampleRate, int maxBlockSize);
    // The duration of one fade phase. A filter with latency fades at least
    // over its latency, so that the dry and processed signals overlap for
    // the whole delay; a filter without latency fades over the plain time.
    // Without a sample rate or for a time of 0 the switch is immediate.
    void SetRampTime(double milliseconds);
    // Tells the filter (unless it was told this state last) and starts a
    // fade, or turns a running fade back from where it stands.
    void SetBypass(bool bypassed);
    // True when SetBypass(bypassed) would neither tell the filter anything
    // nor start or turn a fade: the manager holds that state already.
    bool HoldsBypass(bool bypassed) const
    {
        return m_active != bypassed && (m_filter == nullptr || m_filterToldBypassed == (bypassed ? 1 : 0));
    }
    // Ends a running fade at once, steady in the current bypass state.
    void ResetRamp();

    // The latency last read from the filter.
    int GetLatency() const { return m_latency; }
    // Reads the filter's latency now (0 without a filter).
    int RefreshLatency();

    void Process(const CProcessingBlock& block)
    {
        // Steady and enabled without latency, the common case (inline, a
        // chain's managers run every block): whether or not the filter
        // handles bypass itself, it has the block as it came, and there is
        // no dry line to keep (see ProcessChecked).
        if (m_filter != nullptr && PassesBlockOn())
        {
            m_skipSettled = false;
            m_filter->Process(block);
            return;
        }
        ProcessChecked(block);
    }
    // Process of a block of `samplesCount` samples without variations
    // whose outputs are its first inputs, stream for stream (a chain's
    // member working in place), while the filter is steadily bypassed
    // without latency: the dry signal is then already in the outputs. When the
    // filter, past its tail, only counts the silence it skips, that is done,
    // the block's MIDI input goes to its MIDI output (either may be null)
    // and true is answered. False, having done nothing, in any other state:
    // Process the block.
    // After a block skipped so, the next one needs none of the checks while
    // neither this manager nor the filter was called otherwise (both keep a
    // flag that every other call clears): the filter is told of the skip at
    // once.
    bool SkipInPlaceBypass(int samplesCount, const Containers::IConstVector<MIDI::IConstMIDIEvent>* midiInput,
                           MIDI::IMIDITarget* midiOutput)
    {
        if (SkipSettledInPlaceBypass(samplesCount > 0 ? samplesCount : 0))
        {
            if (midiOutput != nullptr && midiInput != nullptr && midiInput->GetCount() > 0)
                midiOutput->SendEvents(*midiInput);
            return true;
        }
        return SkipInPlaceBypassChecked(samplesCount, midiInput, midiOutput);
    }
    // The first step of SkipInPlaceBypass alone, for `samplesCount` of 0 or
    // more, the MIDI left to the caller: true, the filter told of the skip,
    // after a block skipped so while neither this manager nor the filter
    // was called otherwise since; false, having done nothing, in any other
    // case.
    bool SkipSettledInPlaceBypass(int samplesCount)
    {
        return m_skipSettled && m_coreFilter->SkipSettledSilence(samplesCount);
    }
    // True when the outputs carry sound: the filter's answer, or the dry
    // signal (the delayed tail of earlier input) while it is heard.
    bool ProcessSilentInput(const CProcessingBlock& block);

    // State, for owners and tests.
    int GetState() const { return m_state; }
    float GetGain() const { return m_gain; }
    float GetStep() const { return m_step; }
    bool IsActive() const { return m_active; }
    double GetSampleRate() const { return m_sampleRate; }
    IFilter* GetFilter() const { return m_filter; }
    // True when the next block's MIDI input goes straight to the block's
    // MIDI output (a bound filter that is bypassed here, not by itself).
    bool PassesMIDIThrough() const;

protected:
    // The copy takes every field of the other manager except the scratch
    // pointer (the caller's own) and the filter (the given one, or none
    // until the next Init).
    CFilterBypassManagerBase(const CFilterBypassManagerBase& other, CDynamicAudioStreams* scratch, IFilter* filter);
    // The same for an existing manager: its scratch pointer stays.
    void AssignFrom(const CFilterBypassManagerBase& other, IFilter* filter);

private:
    // Process for every state.
    void ProcessChecked(const CProcessingBlock& block);
    // True when the filter has the block as it came and nothing else is to
    // be done: steady, enabled, without latency now or later.
    bool PassesBlockOn() const { return m_state == kStateSteady && m_active && m_constantLatency && m_latency < 1; }
    // SkipInPlaceBypass with every check.
    bool SkipInPlaceBypassChecked(int samplesCount, const Containers::IConstVector<MIDI::IConstMIDIEvent>* midiInput,
                                  MIDI::IMIDITarget* midiOutput);
    // The counts read at Init, or the filter's current ones before.
    void GetChannelCounts(int& inputsCount, int& outputsCount) const
    {
        if (m_inputsCount >= 0 && m_filter != nullptr)
        {
            inputsCount = m_inputsCount;
            outputsCount = m_outputsCount;
            return;
        }
        ReadChannelCounts(inputsCount, outputsCount);
    }
    void ReadChannelCounts(int& inputsCount, int& outputsCount) const;
    void SizeScratch(int count, int samplesCount);
    // Pushes the block's input (null: silence) into the dry lines.
    void UpdateDryLines(const IAudioStreams* inputs, int samplesCount);
    // True when some dry sample of the block is not zero.
    bool IsDryAudible(int samplesCount) const;
    // Moves to the next phase when the running fade has reached its end.
    void EndOutputCrossfadeIfDone(bool silentInput);
    void EndInputFadeIfDone();
    // Crossfades and, when the output list has no channel to carry the
    // fade, advances the gain all the same.
    void Crossfade(const IAudioStreams& first, const IAudioStreams& second, IAudioStreams& output,
                   int samplesCount);

    // What every block reads comes first, within one cache line: a chain
    // runs dozens of managers per block, most of them only checking their
    // state.
    // 7. Not owned.
    IFilter* m_filter;
    // The filter as a core filter (null for any other), found at Init: while
    // it is bypassed and only skips silence, it is told so without the
    // outputs it would zero for nothing.
    CBaseCoreDSPFilter* m_coreFilter;
    // 3.
    int m_state;
    // 9.
    int m_latency;
    // The filter's channel counts, read at Init (its configuration changes
    // only when it is initialised again, which comes with the manager's
    // Init); -1 until then.
    int m_inputsCount;
    int m_outputsCount;
    // 6. False while the filter is bypassed.
    bool m_active;
    // The filter says (at Init) that its latency holds until its next Init:
    // it is not read again every block, and with a latency of 0 the dry
    // lines record nothing, as the dry signal is then the block's own input.
    bool m_constantLatency;
    // False after a silent block the dry lines did not write (steady,
    // active and without latency): their history is then that silence,
    // never older samples.
    bool m_linesHoldInput;
    // The last block was skipped by SkipInPlaceBypass, and nothing has been
    // asked of this manager since.
    bool m_skipSettled;
    // The bypass state the filter was last told by this manager (Init,
    // SetBypass): 1 bypassed, 0 enabled, -1 not known (a state copied from
    // another manager). Telling it the same again would change nothing.
    signed char m_filterToldBypassed;
    // 4. 1 = fully processed (or full input), 0 = fully dry (or no input).
    float m_gain;
    // 5. Per sample; negative towards dry.
    float m_step;
    // 1. Processed output while faded, and the faded input; not owned.
    CDynamicAudioStreams* m_scratch;
    // 2.
    double m_sampleRate;
    // 8. One per filter input: the latency samples of history, then the
    // block's input.
    CDynamicAudioStreams m_dryLines;
};

class CFilterBypassManager : public Detail::THolder<CDynamicAudioStreams>, public CFilterBypassManagerBase
{
public:
    CFilterBypassManager();
    // A copy with its own scratch streams and dry lines, bound to `filter`
    // (for a copied aggregate: the clone of the source's member), or to no
    // filter until its next Init.
    CFilterBypassManager(const CFilterBypassManager& other, IFilter* filter = nullptr);
    // Takes the other's state; keeps this manager's scratch streams and
    // filter.
    CFilterBypassManager& operator=(const CFilterBypassManager& other);
    ~CFilterBypassManager() override;

    // The scratch streams this manager works in (for tests).
    const CDynamicAudioStreams& GetScratchStreams() const { return m_held; }
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
