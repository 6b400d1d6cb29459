#include "audio/dsp/FilterChain.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/BypassManager.h"

#include <algorithm>
#include <climits>
#include <type_traits>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// Scratch samples per stream when Init is given no block size: the size the
// members are initialised for then.
const int kDefaultScratchSamples = CAggregateFilter::kFallbackMaxBlockSize;

// Whether the member's tail is heard at the chain's outputs. A member with
// no output channels (a meter, an analyser) only watches the audio passing
// by: its tail keeps its displays falling, not the sound going. A member
// that its bypass manager holds steadily bypassed is not heard either: what
// passes it is the dry signal, whose delay the chain's latency already
// counts. A member that is still fading, or that handles bypass itself,
// counts.
bool ShapesOutput(const CAggregateFilter::CFilterItem& entry)
{
    const IFilter* member = entry.GetFilter();
    if (member == nullptr)
        return false;
    if (member->GetIOConfiguration().GetOutputs().GetCount() == 0)
        return false;
    const CFilterBypassManager* manager = entry.GetBypassManager();
    if (manager != nullptr && !manager->IsActive() && manager->GetState() == CFilterBypassManager::kStateSteady &&
        !member->HandlesBypass())
        return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// CChainMIDIOutput

void CChainMIDIOutput::Begin(const Containers::IConstVector<MIDI::IConstMIDIEvent>* input, MIDI::IMIDITarget* output)
{
    m_input = input;
    m_output = output;
    m_inputPassed = false;
}

bool CChainMIDIOutput::SendEvent(const MIDI::IConstMIDIEvent& event)
{
    return m_output != nullptr && m_output->SendEvent(event);
}

bool CChainMIDIOutput::SendEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events)
{
    if (m_output == nullptr)
        return false;
    if (&events == m_input)
    {
        if (m_inputPassed)
            return true;
        m_inputPassed = true;
    }
    return m_output->SendEvents(events);
}

// ---------------------------------------------------------------------------
// Construction

CFilterChain::CFilterChain(int memberCapacity)
    : CAggregateFilter(memberCapacity),
      m_routedChannelsCount(0),
      m_configuredInputsCount(-1),
      m_configuredOutputsCount(-1),
      m_tablesShareStreams(false)
{
    m_routing.first = &m_inputTable;
    m_routing.second = &m_outputTable;
}

CFilterChain::CFilterChain(const CFilterChain& other)
    : IFilter(),
      CAggregateFilter(other),
      m_scratch(other.m_scratch),
      m_routedChannelsCount(other.m_routedChannelsCount),
      m_configuredInputsCount(-1),
      m_configuredOutputsCount(-1),
      m_tablesShareStreams(false)
{
    m_routing.first = &m_inputTable;
    m_routing.second = &m_outputTable;
    // Routing tables sized like the source's: a copy that processes before
    // its own Init finds a table for every routed channel, never an entry
    // past the end.
    m_inputTable.SetSize(m_routedChannelsCount, true);
    m_outputTable.SetSize(m_routedChannelsCount, true);
    if (m_scratch.GetCount() < other.m_scratch.GetStorage().GetCapacity())
    {
        // Keep the source's reserve of scratch streams (see Init).
        const int count = m_scratch.GetCount();
        const int samples = count > 0 ? m_scratch.GetStorage()[0].GetSamplesCount() : kDefaultScratchSamples;
        m_scratch.GetStorage().SetSize(other.m_scratch.GetStorage().GetCapacity(), false);
        for (int i = count; i < m_scratch.GetCount(); ++i)
            m_scratch.GetStorage()[i].SetSamplesCount(samples);
        m_scratch.GetStorage().SetSize(count, false);
    }
}

// The routing tables and the scratch streams are members declared after the
// aggregate's fields: they are released first.
CFilterChain::~CFilterChain() {}

IFilter* CFilterChain::Clone() const { return new CFilterChain(*this); }

// ---------------------------------------------------------------------------
// Life cycle and description

void CFilterChain::Init(double sampleRate, const CAudioInitSettings& settings)
{
    CAggregateFilter::Init(sampleRate, settings);

    const IIOConfiguration& configuration = GetIOConfiguration();
    const int inputsCount = configuration.GetInputs().GetCount();
    const int outputsCount = configuration.GetOutputs().GetCount();
    int routed = std::max(inputsCount, outputsCount);
    m_memberChannels.SetSize(GetFilterCount(), true);
    for (int i = 0; i < GetFilterCount(); ++i)
    {
        CMemberChannels& member = m_memberChannels[i];
        member.entry = GetFilterItem(i);
        member.filter = GetFilter(i);
        ReadMemberChannels(member.filter, member.inputsCount, member.outputsCount);
        member.worksInPlace = member.filter != nullptr && member.inputsCount >= member.outputsCount;
        routed = std::max(routed, std::max(member.inputsCount, member.outputsCount));
    }
    m_routedChannelsCount = routed;
    m_configuredInputsCount = inputsCount;
    m_configuredOutputsCount = outputsCount;

    m_inputTable.SetSize(routed, true);
    m_outputTable.SetSize(routed, true);

    // Every routed channel gets a reserved scratch stream, although a block
    // with the configuration's streams needs only routed - min(in, out): a
    // block that brings fewer streams than the configuration (or none) has
    // its missing channels in scratch too, without allocating.
    const int samples = settings.maxBlockSize > 0 ? settings.maxBlockSize : kDefaultScratchSamples;
    m_scratch.GetStorage().SetSize(routed, true);
    for (int i = 0; i < m_scratch.GetCount(); ++i)
        m_scratch.GetStorage()[i].SetSamplesCount(samples);
    m_scratch.GetStorage().SetSize(std::max(routed - std::min(inputsCount, outputsCount), 0), false);
}

int CFilterChain::GetTailSize() const
{
    long long total = 0;
    for (int i = 0; i < GetFilterCount(); ++i)
    {
        const CFilterItem* entry = GetFilterItem(i);
        if (entry == nullptr || !ShapesOutput(*entry))
            continue;
        const int tail = entry->GetFilter()->GetTailSize();
        if (tail < 0)
            return -1;
        total += tail;
    }
    return static_cast<int>(std::min<long long>(total, INT_MAX));
}

int CFilterChain::GetLatency() const
{
    long long total = 0;
    for (int i = 0; i < GetFilterCount(); ++i)
    {
        const IFilter* member = GetFilter(i);
        if (member != nullptr)
            total += member->GetLatency();
    }
    return static_cast<int>(std::max<long long>(std::min<long long>(total, INT_MAX), INT_MIN));
}

bool CFilterChain::HasConstantLatency() const
{
    for (int i = 0; i < GetFilterCount(); ++i)
    {
        const IFilter* member = GetFilter(i);
        if (member == nullptr)
            continue;
        const IConstantLatency* constant = dynamic_cast<const IConstantLatency*>(member);
        if (constant == nullptr || !constant->HasConstantLatency())
            return false;
    }
    return true;
}

int CFilterChain::GetSubFilterMaxChannels(int member) const
{
    int inputsCount = 0;
    int outputsCount = 0;
    MemberChannels(member, inputsCount, outputsCount);
    return std::min(outputsCount, GetCurrentOutputsCount());
}

// ---------------------------------------------------------------------------
// Routing helpers

void CFilterChain::MemberChannels(int position, int& inputsCount, int& outputsCount) const
{
    MemberChannels(position, GetFilter(position), inputsCount, outputsCount);
}

void CFilterChain::ReadMemberChannels(const IFilter* member, int& inputsCount, int& outputsCount)
{
    inputsCount = 0;
    outputsCount = 0;
    if (member == nullptr)
        return;
    const IIOConfiguration& configuration = member->GetIOConfiguration();
    inputsCount = configuration.GetInputs().GetCount();
    outputsCount = configuration.GetOutputs().GetCount();
}

int CFilterChain::ReadConfiguredInputsCount() const { return GetIOConfiguration().GetInputs().GetCount(); }

int CFilterChain::ReadConfiguredOutputsCount() const { return GetIOConfiguration().GetOutputs().GetCount(); }

int CFilterChain::ScratchNeeded(int inputsCount, int outputsCount) const
{
    const int needed = m_routedChannelsCount - std::min(inputsCount, outputsCount);
    return std::max(needed, 0);
}

void CFilterChain::SizeScratch(int samplesCount)
{
    for (int i = 0; i < m_scratch.GetCount(); ++i)
    {
        CDynamicAudioStream& stream = m_scratch.GetStorage()[i];
        stream.SetSamplesCount(samplesCount);
        // The whole stream: only the flag is raised (SilenceStream's case
        // of the whole stream, without its calls).
        const CDynamicAudioStream& view = stream;
        if (view.GetData() != nullptr && view.GetSamplesCount() > 0)
            stream.SetSilent(true);
    }
}

void CFilterChain::FillTable(CStreamMapper& table, IAudioStreams* streams, int count,
                             const CResolvedRouting* routing)
{
    const int routed = m_routedChannelsCount;
    table.SetSize(routed, false);
    // A list that is a table of the block's routing (a chain inside a
    // chain) hands its entries over as they were resolved.
    const CRoutingTable* resolved = routing != nullptr ? routing->Find(streams) : nullptr;
    const int listed = std::min(count, routed);
    if (resolved != nullptr && resolved->GetResolvedCount() >= listed)
    {
        for (int i = 0; i < listed; ++i)
            table.SetItemFrom(i, *resolved, i);
    }
    else
    {
        for (int i = 0; i < listed; ++i)
            table.SetItem(i, streams, i);
    }
    for (int i = listed; i < routed; ++i)
        table.SetItem(i, &m_scratch, i - count);
}

const IConstFilterPropertiesVariations* CFilterChain::MemberVariations(CFilterItem& entry,
                                                                      const CProcessingBlock& block)
{
    if (block.propertiesVariations == nullptr || entry.GetFilter() == nullptr)
        return nullptr;
    return &HandOverVariations(entry, *block.propertiesVariations, IsBypassed());
}

CProcessingBlock CFilterChain::MemberBlock(CFilterItem& entry, const CProcessingBlock& block)
{
    CProcessingBlock memberBlock = block;
    memberBlock.propertiesVariations = MemberVariations(entry, block);
    memberBlock.routing = &m_routing;
    if (block.midiOutput != nullptr)
        memberBlock.midiOutput = &m_midiOutput;
    return memberBlock;
}

void CFilterChain::ProcessMembers(int first, const CProcessingBlock& block)
{
    const int count = GetFilterCount();
    int m = first;
    if (m >= count)
        return;
    const bool plain = block.propertiesVariations == nullptr;
    MIDI::IMIDITarget* midiOutput = block.midiOutput != nullptr ? &m_midiOutput : nullptr;
    if (m == 0)
    {
        CFilterItem& entry = *GetFilterItem(0);
        if (m_tablesShareStreams)
        {
            if (!(plain && SkipsInPlace(0, entry, block, midiOutput)))
                ProcessInPlace(0, entry, block);
        }
        else if (!ProcessFirstKnown(entry, block, midiOutput))
            ProcessInPlace(0, entry, block);
        if (++m >= count)
            return;
        // From the second member on, inputs and outputs are the same streams.
        // (The output table holds them already.)
        if (m_routedChannelsCount != 0 && !m_tablesShareStreams)
        {
            m_inputTable.CopyEntries(m_outputTable);
            m_tablesShareStreams = true;
        }
    }
    // Most members of an effect at rest are bypassed and silent: they only
    // count the silence they skip, reading the list they write (as
    // ProcessInPlace would give it to them).
    if (!m_tablesShareStreams)
    {
        for (; m < count; ++m)
            ProcessInPlace(m, *GetFilterItem(m), block);
        return;
    }
    // Both tables hold all routed streams: each member that is the one read
    // at Init only has them cut to its own channels (which the routed count
    // covers), and they are set back once after the last. (A chain's share
    // of variations goes to each member as MemberVariations gives it.)
    CProcessingBlock memberBlock = block;
    memberBlock.midiOutput = midiOutput;
    memberBlock.outputs = &m_outputTable;
    memberBlock.routing = &m_routing;
    const int routed = m_routedChannelsCount;
    const int known = std::min(count, m_memberChannels.GetSize());
    const int skippedCount = block.samplesCount > 0 ? block.samplesCount : 0;
    const bool forwardsMIDI = midiOutput != nullptr && block.midiInput != nullptr && block.midiInput->GetCount() > 0;
    // The members read at Init are visited through their records (entries
    // stay where they were made for the chain's life), each still checked
    // against the member its entry holds now. Blocks with and without
    // variations have a loop each.
    const auto visitKnown = [&](auto plainBlock) {
        constexpr bool kPlain = decltype(plainBlock)::value;
        const CMemberChannels* channels = known > m ? m_memberChannels.GetData() + m : nullptr;
        // The block's parameters are the same for every member: read (and
        // their sizes checked) once here rather than in each member's
        // hand-over.
        CPlainBlockParams plainParams;
        const CPlainBlockParams* plainSource = nullptr;
        if constexpr (!kPlain)
            if (ReadPlainBlockParams(*block.propertiesVariations, plainParams))
                plainSource = &plainParams;
        for (; m < known; ++m, ++channels)
        {
            CFilterItem& entry = *channels->entry;
            IFilter* const member = entry.GetFilter();
            if (channels->filter != member || member == nullptr)
            {
                ProcessInPlace(m, entry, block);
                continue;
            }
            // A member that skipped the last block and was called for
            // nothing since skips this one too: one test, the skip told, the
            // MIDI forwarded (as SkipsInPlace does, in its order). A block
            // with variations hands the member its share first, as
            // ProcessInPlace does.
            CFilterBypassManager* manager = entry.GetBypassManager();
            if (!kPlain)
                memberBlock.propertiesVariations =
                    &HandOverVariations(entry, *block.propertiesVariations, plainSource, IsBypassed());
            else if (manager != nullptr && channels->worksInPlace)
            {
                if (manager->SkipSettledInPlaceBypass(skippedCount))
                {
                    if (forwardsMIDI)
                        midiOutput->SendEvents(*block.midiInput);
                    continue;
                }
                if (!manager->IsActive() &&
                    manager->SkipInPlaceBypass(block.samplesCount, block.midiInput, midiOutput))
                    continue;
            }
            // (Tables that share their streams have routed channels.)
            m_inputTable.SetCountWithin(channels->inputsCount);
            m_outputTable.SetCountWithin(channels->outputsCount);
            // One list for both where the member reads as many as it writes,
            // as in ProcessInPlace.
            memberBlock.inputs = channels->inputsCount == channels->outputsCount ? &m_outputTable : &m_inputTable;
            // ProcessMember, the member and its manager known.
            if (manager != nullptr)
                manager->Process(memberBlock);
            else
                member->Process(memberBlock);
        }
    };
    if (plain)
        visitKnown(std::true_type());
    else
        visitKnown(std::false_type());
    // Members added since Init.
    for (; m < count; ++m)
        ProcessInPlace(m, *GetFilterItem(m), block);
    if (routed != 0)
    {
        m_inputTable.SetCountWithin(routed);
        m_outputTable.SetCountWithin(routed);
    }
}

bool CFilterChain::ProcessFirstKnown(CFilterItem& entry, const CProcessingBlock& block,
                                     MIDI::IMIDITarget* midiOutput)
{
    // ProcessInPlace's steps for the first member read at Init, while the
    // tables hold the block's own lists (both cut to the routed channels):
    // the member's counts from its record, its block built in place.
    const int routed = m_routedChannelsCount;
    IFilter* const member = entry.GetFilter();
    if (routed == 0 || member == nullptr || m_memberChannels.GetSize() == 0)
        return false;
    const CMemberChannels& channels = m_memberChannels[0];
    if (channels.filter != member)
        return false;
    CProcessingBlock memberBlock = block;
    memberBlock.propertiesVariations = MemberVariations(entry, block);
    memberBlock.routing = &m_routing;
    memberBlock.midiOutput = midiOutput;
    m_inputTable.SetCountWithin(channels.inputsCount);
    m_outputTable.SetCountWithin(channels.outputsCount);
    memberBlock.inputs = &m_inputTable;
    memberBlock.outputs = &m_outputTable;
    ProcessMember(entry, memberBlock);
    m_inputTable.SetCountWithin(routed);
    m_outputTable.SetCountWithin(routed);
    // Channels the member did not write carry its input on.
    const int samplesCount = block.samplesCount > 0 ? block.samplesCount : 0;
    for (int i = std::max(GetSubFilterMaxChannels(0), 0); i < routed; ++i)
        CopyResolvedStream(m_inputTable.GetResolved(i), m_outputTable.GetResolved(i), samplesCount);
    return true;
}

void CFilterChain::ProcessInPlace(int position, CFilterItem& entry, const CProcessingBlock& block)
{
    const int routed = m_routedChannelsCount;
    const int samplesCount = block.samplesCount > 0 ? block.samplesCount : 0;

    CProcessingBlock memberBlock = MemberBlock(entry, block);

    int memberInputs = 0;
    int memberOutputs = 0;
    MemberChannels(position, entry.GetFilter(), memberInputs, memberOutputs);

    if (routed == 0)
    {
        // Not initialised: in place on the outputs.
        memberBlock.inputs = block.outputs;
        memberBlock.outputs = block.outputs;
        ProcessMember(entry, memberBlock);
        return;
    }

    m_inputTable.SetSize(std::min(memberInputs, routed), false);
    m_outputTable.SetSize(std::min(memberOutputs, routed), false);
    memberBlock.inputs = &m_inputTable;
    memberBlock.outputs = &m_outputTable;
    // Where both tables hold the same streams and the member reads as many
    // as it writes, one list serves both: whatever copies the member's input
    // to its output (a bypassed member's dry signal) sees at once that there
    // is nothing to copy.
    if (m_tablesShareStreams && memberInputs == memberOutputs)
        memberBlock.inputs = &m_outputTable;
    ProcessMember(entry, memberBlock);
    m_inputTable.SetSize(routed, false);
    m_outputTable.SetSize(routed, false);

    // Channels the member did not write carry its input on. (Where the
    // tables hold the same streams, input and output are one stream and
    // there is nothing to carry.)
    if (m_tablesShareStreams)
        return;
    const int inputsCount = m_inputTable.GetCount();
    const int outputsCount = m_outputTable.GetCount();
    for (int i = std::max(GetSubFilterMaxChannels(position), 0); i < outputsCount; ++i)
    {
        if (i < inputsCount)
            CopyResolvedStream(m_inputTable.GetResolved(i), m_outputTable.GetResolved(i), samplesCount);
        else
            ClearStream(m_outputTable.GetItem(i), samplesCount);
    }
}

// ---------------------------------------------------------------------------
// Processing

void CFilterChain::Process(const CProcessingBlock& block)
{
    const int samplesCount = block.samplesCount > 0 ? block.samplesCount : 0;
    const int inputsCount = BlockInputsCount(block);
    const int outputsCount = BlockOutputsCount(block);
    const int scratchNeeded = ScratchNeeded(inputsCount, outputsCount);
    if (m_scratch.GetStorage().GetSize() != scratchNeeded)
        m_scratch.GetStorage().SetSize(scratchNeeded, false);
    SizeScratch(samplesCount);
    m_tablesShareStreams = false;
    if (m_routedChannelsCount != 0)
    {
        FillTable(m_inputTable, block.inputs, inputsCount, block.routing);
        // A block whose inputs are its outputs (a chain inside a chain, most
        // often) has both tables alike from the first member on: its copy
        // of the channels it does not write would copy each stream onto
        // itself.
        if (block.outputs == block.inputs && outputsCount == inputsCount)
        {
            m_outputTable.CopyEntries(m_inputTable);
            m_tablesShareStreams = true;
        }
        else
            FillTable(m_outputTable, block.outputs, outputsCount, block.routing);
    }

    m_midiOutput.Begin(block.midiInput, block.midiOutput);
    ProcessMembers(0, block);

    if (block.propertiesVariations != nullptr)
        GetMemberVariations().ReleaseValues();
}

bool CFilterChain::ProcessSilentInput(const CProcessingBlock& block)
{
    const int samplesCount = block.samplesCount > 0 ? block.samplesCount : 0;
    const int routed = m_routedChannelsCount;
    const int outputsCount = BlockOutputsCount(block);
    // Both tables come from the outputs: only they need scratch behind them.
    m_scratch.GetStorage().SetSize(std::max(routed - outputsCount, 0), false);
    SizeScratch(samplesCount);
    m_tablesShareStreams = false;
    if (routed != 0)
    {
        FillTable(m_inputTable, block.outputs, outputsCount, block.routing);
        FillTable(m_outputTable, block.outputs, outputsCount, block.routing);
        m_tablesShareStreams = true;
    }

    m_midiOutput.Begin(block.midiInput, block.midiOutput);
    bool answered = false;
    int m = 0;
    for (; m < GetFilterCount() && !answered; ++m)
    {
        CFilterItem& entry = *GetFilterItem(m);
        CProcessingBlock memberBlock = MemberBlock(entry, block);

        int memberInputs = 0;
        int memberOutputs = 0;
        MemberChannels(m, memberInputs, memberOutputs);
        if (routed != 0)
        {
            m_outputTable.SetSize(std::min(memberOutputs, routed), false);
            memberBlock.outputs = &m_outputTable;
        }
        answered = ProcessMemberSilentInput(entry, memberBlock);
        if (routed == 0)
            continue;
        m_outputTable.SetSize(routed, false);
        if (m == 0)
        {
            // The chain's outputs the first member did not write would keep
            // the previous block. Scratch channels were silenced above, or
            // carry what a wider member wrote into them, its tail included,
            // as they do in Process.
            const int written = std::max(GetSubFilterMaxChannels(0), 0);
            // Written, not only flagged: these are the caller's streams.
            for (int i = written; i < std::min(routed, outputsCount); ++i)
                ClearStream(m_outputTable.GetItem(i), samplesCount);
        }
    }

    // The members after the one that produced output process it normally,
    // in place.
    ProcessMembers(m, block);

    if (block.propertiesVariations != nullptr)
        GetMemberVariations().ReleaseValues();
    return answered;
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
