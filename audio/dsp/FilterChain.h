#pragma once

// An aggregate whose members process one block one after the other, in the
// order in which they were added. The effect's chain classes (the whole
// effect and its pre- and post-filter sections) derive from it and reuse its
// processing unchanged.
//
// Routing is in place: the first member reads the chain's inputs and writes
// the chain's outputs; every later member reads and writes the chain's
// outputs. Channels that the chain itself does not have (a member wider than
// the chain, or the missing side when the chain has fewer inputs than
// outputs) live in scratch streams. Channels a member does not produce carry
// its input on.
//
// Audio thread only, under the caller's processing lock; no lock of its own.
// After Init, processing blocks no longer than the size given there allocates
// nothing.

#include "audio/dsp/AggregateFilter.h"
#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/BypassManager.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/dsp/RoutingTable.h"
#include "foundation/containers/VectorMapper.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

using Containers::TVectorMapper;

// The MIDI output a chain gives its members for one block. A bypassed member
// passes the block's input events straight to its output, and every member
// of a chain, and every member of a chain inside it, is handed the same
// input list: the list is let through once per block, the copies after it
// are dropped (answered as taken). Everything else a member sends, the
// events it makes itself, goes through unchanged. Audio thread only;
// allocates nothing.
class CChainMIDIOutput : public MIDI::IMIDITarget
{
public:
    // The block's input list and the output its events go to.
    void Begin(const Containers::IConstVector<MIDI::IConstMIDIEvent>* input, MIDI::IMIDITarget* output);
    bool SendEvent(const MIDI::IConstMIDIEvent& event) override;
    bool SendEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) override;

private:
    const Containers::IConstVector<MIDI::IConstMIDIEvent>* m_input = nullptr;
    MIDI::IMIDITarget* m_output = nullptr;
    bool m_inputPassed = false;
};

class CFilterChain : public CAggregateFilter, public IConstantLatency
{
public:
    typedef CRoutingTable CStreamMapper;

    // memberCapacity: the initial room of the member list.
    explicit CFilterChain(int memberCapacity = 0);
    // Members cloned (see CAggregateFilter). The routing storage is sized
    // like the source's, so the copy is safe to process at once; Init it for
    // its own rate and configuration before real use.
    CFilterChain(const CFilterChain& other);
    CFilterChain& operator=(const CFilterChain&) = delete;
    ~CFilterChain() override;

    IFilter* Clone() const override;
    // The aggregate's Init, then the routing and scratch storage for the
    // configuration and the largest block (kFallbackMaxBlockSize when not
    // given, as for the members).
    void Init(double sampleRate, const CAudioInitSettings& settings) override;
    // The sum of the tails of the members that are heard: members with
    // output channels that are not steadily bypassed; -1 as soon as one of
    // them is endless.
    int GetTailSize() const override;
    // The sum of the members' latencies, enabled or not.
    int GetLatency() const override;
    // True when every member's latency is constant (and there is a member
    // or none): their sum then holds while the members stay the ones the
    // chain was initialised with.
    bool HasConstantLatency() const override;
    void Process(const CProcessingBlock& block) override;
    // Members run their silent-input path until one answers true; those
    // after it process normally. True when some member produced output.
    bool ProcessSilentInput(const CProcessingBlock& block) override;

    // The first channel that the pass-through copy after `member` touches:
    // the member's output channel count, at most the chain's output count
    // given at Init. A subclass that keeps wider channels overrides it.
    virtual int GetSubFilterMaxChannels(int member) const;

    // The channels routed between members (0 until Init).
    int GetRoutedChannelsCount() const { return m_routedChannelsCount; }

private:
    void SizeScratch(int samplesCount);
    // Table entries 0 .. count - 1 from `streams` (the block's list, limited
    // to what it holds), the rest from the scratch streams. A list that is
    // one of the tables of the block's `routing` gives its resolved entries.
    void FillTable(CStreamMapper& table, IAudioStreams* streams, int configurationCount,
                   const CResolvedRouting* routing);
    // Scratch streams needed for a block with lists of these counts
    // (BlockInputsCount and BlockOutputsCount).
    int ScratchNeeded(int inputsCount, int outputsCount) const;
    // The members from `first` on, each in place (a bypassed one that only
    // counts the silence it skips without its block).
    void ProcessMembers(int first, const CProcessingBlock& block);
    // The member's block and its run, with the pass-through copy after it.
    void ProcessInPlace(int position, CFilterItem& entry, const CProcessingBlock& block);
    // ProcessInPlace of the first member, while the tables hold the block's
    // own lists, for the member read at Init; false, having done nothing,
    // for any other.
    bool ProcessFirstKnown(CFilterItem& entry, const CProcessingBlock& block, MIDI::IMIDITarget* midiOutput);
    // True when the entry holds the member read at Init and that member
    // reads at least as many channels as it writes: while both tables hold
    // the same streams, its outputs are its first inputs, stream for stream.
    bool WorksInPlace(int position, const CFilterItem& entry) const
    {
        if (position >= m_memberChannels.GetSize())
            return false;
        const CMemberChannels& channels = m_memberChannels[position];
        return channels.filter == entry.GetFilter() && channels.worksInPlace;
    }
    // True when the member at `position`, steadily bypassed, only counted
    // the silence it skips (for a block without variations, while both
    // tables hold the same streams).
    bool SkipsInPlace(int position, CFilterItem& entry, const CProcessingBlock& block,
                      MIDI::IMIDITarget* midiOutput)
    {
        CFilterBypassManager* manager = entry.GetBypassManager();
        return manager != nullptr && !manager->IsActive() && WorksInPlace(position, entry) &&
               manager->SkipInPlaceBypass(block.samplesCount, block.midiInput, midiOutput);
    }
    // The member's share of the block's variations, or null.
    const IConstFilterPropertiesVariations* MemberVariations(CFilterItem& entry, const CProcessingBlock& block);
    // A member's block as the chain gives it: the block with the chain's
    // MIDI output in place of the block's (none when the block has none).
    CProcessingBlock MemberBlock(CFilterItem& entry, const CProcessingBlock& block);
    int BlockInputsCount(const CProcessingBlock& block) const
    {
        const int given = block.inputs != nullptr ? block.inputs->GetCount() : 0;
        const int configured = ConfiguredInputsCount();
        return configured < given ? configured : given;
    }
    int BlockOutputsCount(const CProcessingBlock& block) const
    {
        const int given = block.outputs != nullptr ? block.outputs->GetCount() : 0;
        const int configured = ConfiguredOutputsCount();
        return configured < given ? configured : given;
    }
    // The input and output counts of the member's configuration: read at
    // Init (a member's configuration changes only when it is initialised,
    // which the chain's Init does), looked up again for a member entry that
    // holds another filter since.
    void MemberChannels(int position, int& inputsCount, int& outputsCount) const;
    // The same for the member `filter` the entry at `position` holds; the
    // look-up of the usual case inline.
    void MemberChannels(int position, const IFilter* filter, int& inputsCount, int& outputsCount) const
    {
        if (position >= 0 && position < m_memberChannels.GetSize() && m_memberChannels[position].filter == filter &&
            filter != nullptr)
        {
            inputsCount = m_memberChannels[position].inputsCount;
            outputsCount = m_memberChannels[position].outputsCount;
            return;
        }
        ReadMemberChannels(filter, inputsCount, outputsCount);
    }
    // A member's counts from its configuration (0 for none).
    static void ReadMemberChannels(const IFilter* filter, int& inputsCount, int& outputsCount);
    // The chain's own configured counts, read at Init (looked up before).
    int ConfiguredInputsCount() const
    {
        return m_configuredInputsCount >= 0 ? m_configuredInputsCount : ReadConfiguredInputsCount();
    }
    int ConfiguredOutputsCount() const
    {
        return m_configuredOutputsCount >= 0 ? m_configuredOutputsCount : ReadConfiguredOutputsCount();
    }
    int ReadConfiguredInputsCount() const;
    int ReadConfiguredOutputsCount() const;

    // A member's channel counts as read at Init.
    struct CMemberChannels
    {
        // The member's entry (entries never move) and the member it held.
        CFilterItem* entry = nullptr;
        const IFilter* filter = nullptr;
        int inputsCount = 0;
        int outputsCount = 0;
        // A member that reads at least as many channels as it writes (see
        // WorksInPlace).
        bool worksInPlace = false;
    };

    // Fields in order.
    CDynamicAudioStreams m_scratch;
    CStreamMapper m_inputTable;
    CStreamMapper m_outputTable;
    int m_routedChannelsCount;
    // Per-block look-ups done once at Init; -1 and empty before it.
    int m_configuredInputsCount;
    int m_configuredOutputsCount;
    Core::TDynamicVector<CMemberChannels, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_memberChannels;
    // Set while both routing tables hold the same streams (from the second
    // member on, and on the silent-input path).
    bool m_tablesShareStreams;
    CChainMIDIOutput m_midiOutput;
    // The two tables, as the members' blocks carry them.
    CResolvedRouting m_routing;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
