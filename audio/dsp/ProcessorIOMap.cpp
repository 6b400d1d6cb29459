/*
 * Routes the streams of a processing block to and from a processor whose channels may differ from
 * the block in order and number. The forward maps (processor channel to block stream) are the real
 * state; the reverse maps and the reader counts are derived from them, and every edit or load must
 * rebuild them in that order. Process fills the stream mappers from the maps, runs the processor,
 * then completes each block output. The mappers are filled again for each block, since their
 * entries can point to objects that live only during that call. A count of -1 means no routing:
 * streams pass in their own order.
 */
#include "audio/dsp/ProcessorIOMap.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "foundation/core/CharString.h"
#include "serialization/Serializers.h"

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

int Smaller(int a, int b) { return a < b ? a : b; }

// The first `count` streams of a list (all of them for -1), for the length
// of one call.
class CStreamsView : public virtual IAudioStreams
{
public:
    CStreamsView(IAudioStreams& streams, int count) : m_count(count), m_streams(streams) {}

    int GetCount() const override
    {
        // The available count is asked for on every call, so the view never reports more streams
        // than the list has at that moment.
        const int available = m_streams.GetCount();
        return m_count < 0 || m_count > available ? available : m_count;
    }
    const IAudioStream& GetItem(int index) const override { return m_streams.GetItem(index); }
    IAudioStream& GetItem(int index) override { return m_streams.GetItem(index); }

private:
    int m_count;
    IAudioStreams& m_streams;
};

// The sinks as a stream list, for the length of one call.
class CSinksView : public virtual IAudioStreams
{
public:
    explicit CSinksView(CProcessorIOMap::CSinks& sinks) : m_sinks(sinks) {}

    int GetCount() const override { return m_sinks.GetSize(); }
    const IAudioStream& GetItem(int index) const override { return m_sinks[index]; }
    IAudioStream& GetItem(int index) override { return m_sinks[index]; }

private:
    CProcessorIOMap::CSinks& m_sinks;
};

// A processor count a saved map may hold: -1 (not set) up to the bound.
bool IsStoredCountAcceptable(std::int32_t count) { return count >= -1 && count <= CProcessorIOMap::kMaxChannels; }

// A stored map entry: any negative value (none) or a stream index below the
// bound.
bool IsStoredEntryAcceptable(std::int32_t entry) { return entry < CProcessorIOMap::kMaxChannels; }

// Reads an int list ("<prefix>Count", then "<prefix><k>") into a map. A
// count that is negative, above the bound, or (in a full stream) larger than
// the entries stored is refused before anything is sized, and so is an entry
// outside the bound; the map is then left as it was.
class CChannelMapReader : public virtual Serialization::IDeSerialize
{
public:
    CChannelMapReader(CProcessorIOMap::CChannelMap& map, const char* prefix)
        : m_map(map), m_prefix(prefix), m_refused(false)
    {
    }

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        Core::CCharString key;
        Serialization::MakeListCountKey(m_prefix, key);
        std::int32_t count = 0;
        if (!stream.ReadInt32(key.GetString(), count))
        {
            // Without a count the list read fails; an incremental stream
            // still updates the entries of the current size.
            if (stream.IsIncremental())
                ReadEntries(stream, m_map);
            // A missing count is a failed read but not a refusal, so the owning DeSerialize
            // carries on with the map it has.
            return false;
        }
        if (count < 0 || count > CProcessorIOMap::kMaxChannels ||
            !Serialization::IsStoredListCountPlausible(stream, m_prefix, count, m_map.GetSize()))
        {
            m_refused = true;
            return false;
        }

        // Working on a copy keeps m_map untouched until all entries are accepted. It also starts
        // with the present entries, so one that the stream leaves out keeps its value.
        CProcessorIOMap::CChannelMap read(m_map);
        read.SetSize(count);
        const bool result = ReadEntries(stream, read);
        for (int i = 0; i < count; ++i)
        {
            if (!IsStoredEntryAcceptable(read[i]))
            {
                m_refused = true;
                return false;
            }
        }
        m_map = read;
        // In a full stream a missing entry makes the answer false, though the map has been
        // replaced by then; in an incremental one missing entries are normal.
        return result || stream.IsIncremental();
    }

    bool IsRefused() const { return m_refused; }

private:
    bool ReadEntries(const Serialization::IReadDataStream& stream, CProcessorIOMap::CChannelMap& map) const
    {
        Core::CCharString key;
        bool result = true;
        const int count = map.GetSize();
        for (int i = 0; i < count; ++i)
        {
            // A missing entry does not stop the loop: the later ones are still read, and the
            // result only records that something was absent.
            Serialization::MakeListItemKey(m_prefix, i, key);
            std::int32_t value = map[i];
            if (stream.ReadInt32(key.GetString(), value))
                map[i] = value;
            else
                result = false;
        }
        return result;
    }

    CProcessorIOMap::CChannelMap& m_map;
    const char* m_prefix;
    bool m_refused;
};

// 1 + the largest of the first `count` entries that exist, 0 when there are
// none or all are negative. Entries beyond the bound have no reverse entry
// (as when they are set one by one).
int ReverseMapSize(const CProcessorIOMap::CChannelMap& map, int count)
{
    // Starting at 0 lets the first comparison reject negative entries as well. The map {3, -1, 1}
    // with count 3 gives 4, and a count of -1 runs no step and gives 0.
    int size = 0;
    const int n = Smaller(count, map.GetSize());
    for (int k = 0; k < n; ++k)
        if (map[k] >= size && map[k] < CProcessorIOMap::kMaxChannels)
            size = map[k] + 1;
    return size;
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

CProcessorIOMap::CProcessorIOMap() : m_inputsCount(-1), m_outputsCount(-1) {}

CProcessorIOMap::CProcessorIOMap(const CProcessorIOMap& other)
    : Serialization::ISerialize(), Serialization::IDeSerialize(), Serialization::ISerializable(),
      m_inputsCount(other.m_inputsCount), m_outputsCount(other.m_outputsCount), m_inputsMap(other.m_inputsMap),
      m_outputsMap(other.m_outputsMap), m_outputSinks(other.m_outputSinks),
      m_inputsReverseMap(other.m_inputsReverseMap), m_outputsReverseMap(other.m_outputsReverseMap),
      m_inputsReaders(other.m_inputsReaders)
{
    // The mappers are copied item by item, source pointer and index. The copy refers to the same
    // streams and owns none of them.
    CopyMapper(other.m_inputsMapper, m_inputsMapper);
    CopyMapper(other.m_outputsMapper, m_outputsMapper);
}

CProcessorIOMap& CProcessorIOMap::operator=(const CProcessorIOMap& other)
{
    if (this != &other)
    {
        m_inputsCount = other.m_inputsCount;
        m_outputsCount = other.m_outputsCount;
        m_inputsMap = other.m_inputsMap;
        m_outputsMap = other.m_outputsMap;
        CopyMapper(other.m_inputsMapper, m_inputsMapper);
        CopyMapper(other.m_outputsMapper, m_outputsMapper);
        m_outputSinks = other.m_outputSinks;
        m_inputsReverseMap = other.m_inputsReverseMap;
        m_outputsReverseMap = other.m_outputsReverseMap;
        m_inputsReaders = other.m_inputsReaders;
    }
    return *this;
}

CProcessorIOMap::~CProcessorIOMap() {}

void CProcessorIOMap::CopyMapper(const CStreamMapper& from, CStreamMapper& to)
{
    const int count = from.GetCount();
    to.SetSize(count, true);
    for (int i = 0; i < count; ++i)
    {
        const CStreamMapper::CDataMapItem& item = from.GetMapItem(i);
        to.SetItem(i, item.source, item.index);
    }
}

// ---------------------------------------------------------------------------
// Editing

void CProcessorIOMap::RebuildReverseMap(const CChannelMap& map, int count, CChannelMap& reverse)
{
    // Old entries are cleared first, or a stream that lost its channel would still name it. The
    // reverse map is not resized here, so callers must make it long enough beforehand; streams
    // past its end are skipped.
    const int size = reverse.GetSize();
    for (int s = 0; s < size; ++s)
        reverse[s] = -1;
    const int n = Smaller(count, map.GetSize());
    for (int k = 0; k < n; ++k)
    {
        const int s = map[k];
        // When several channels share a stream the highest one stays: the map {0, 0, 2} with three
        // reverse entries gives {1, -1, 2}.
        if (s >= 0 && s < size)
            reverse[s] = k;
    }
}

void CProcessorIOMap::SetCount(int count, int& stored, CChannelMap& map, CStreamMapper& mapper, CChannelMap& reverse)
{
    if (count == stored)
        return;
    // The old count is kept because `stored` is the member itself, and the step from -1 to a real
    // count is treated differently below.
    const int old = stored;
    stored = count;
    const int m = count > 0 ? count : 0;

    const int oldSize = map.GetSize();
    map.SetSize(m);
    // Channels added to a map that already has a count start unrouted. Growing {1, 0} to three
    // channels gives {1, 0, -1}.
    for (int k = oldSize; k < m; ++k)
        map[k] = -1;
    mapper.SetSize(m, true);

    // Leaving the state -1 starts with the identity, so setting a count of 2 gives {0, 1} in both
    // directions. This also holds after a return to -1: the map was emptied then, and earlier
    // routes do not come back.
    if (old < 0)
    {
        for (int k = 0; k < m; ++k)
            map[k] = k;
        reverse.SetSize(m);
        for (int s = 0; s < m; ++s)
            reverse[s] = s;
    }
    else
        RebuildReverseMap(map, count, reverse);
}

void CProcessorIOMap::ResizeSinks(int count)
{
    const int m = count > 0 ? count : 0;
    const int old = m_outputSinks.GetSize();
    m_outputSinks.SetSize(m);
    // Only new sinks are prepared here; Process sets the sample count of all of them for each
    // block.
    for (int k = old; k < m; ++k)
    {
        m_outputSinks[k].SetSilent(true);
        m_outputSinks[k].SetSamplesCount(0);
    }
}

void CProcessorIOMap::SetInputsCount(int count)
{
    SetCount(count, m_inputsCount, m_inputsMap, m_inputsMapper, m_inputsReverseMap);
    // Must come after SetCount, because the table of readers takes its length from the reverse
    // map.
    RebuildInputReaders();
}

void CProcessorIOMap::RebuildInputReaders()
{
    // The reverse map names just one input per stream, so the number of inputs reading each stream
    // is counted separately. With the map {0, 0, 1} and two reverse entries the counts are {2, 1}.
    const int size = m_inputsReverseMap.GetSize();
    m_inputsReaders.SetSize(size);
    for (int s = 0; s < size; ++s)
        m_inputsReaders[s] = 0;
    const int n = m_inputsCount > 0 ? Smaller(m_inputsCount, m_inputsMap.GetSize()) : 0;
    for (int k = 0; k < n; ++k)
    {
        const int s = m_inputsMap[k];
        if (s >= 0 && s < size)
            ++m_inputsReaders[s];
    }
}

bool CProcessorIOMap::IsReadByAnotherInput(int s, int k, int inputLimit) const
{
    // Unrouted, processor input s reads block stream s.
    if (m_inputsCount < 0)
        return s < inputLimit && s != k;
    // A stream outside the table has no counted reader.
    if (s >= m_inputsReaders.GetSize())
        return false;
    // Input k's own reading is taken off before the test. With the map {0, 0, 1}, stream 0 has
    // another reader than input 0 (2 > 1), while stream 1 has none besides input 2 (1 > 1 fails).
    const bool readByK = k < m_inputsCount && k < m_inputsMap.GetSize() && m_inputsMap[k] == s;
    return m_inputsReaders[s] > (readByK ? 1 : 0);
}

void CProcessorIOMap::SetOutputsCount(int count)
{
    // The sinks already match an unchanged count, so nothing is left to do.
    if (count == m_outputsCount)
        return;
    SetCount(count, m_outputsCount, m_outputsMap, m_outputsMapper, m_outputsReverseMap);
    ResizeSinks(count);
}

void CProcessorIOMap::SetMapping(int k, int s, CChannelMap& map, CChannelMap& reverse, int count)
{
    // A channel outside the map is ignored, so the count has to be set before any mapping.
    if (k < 0 || k >= map.GetSize())
        return;
    map[k] = s;
    // A stream index beyond any channel layout routes to silence or a sink
    // and has no reverse entry: the reverse map does not grow for it.
    if (s >= reverse.GetSize() && s < kMaxChannels)
        reverse.SetSize(s + 1);
    // A full rebuild is needed because moving one channel can uncover another on the same stream.
    // The map {0, 0} has 1 as reverse entry for stream 0; moving channel 1 to stream 1 must bring
    // back channel 0 there.
    RebuildReverseMap(map, count, reverse);
}

void CProcessorIOMap::SetInputMapping(int k, int s)
{
    SetMapping(k, s, m_inputsMap, m_inputsReverseMap, m_inputsCount);
    RebuildInputReaders();
}

void CProcessorIOMap::SetOutputMapping(int k, int s)
{
    SetMapping(k, s, m_outputsMap, m_outputsReverseMap, m_outputsCount);
}

int CProcessorIOMap::GetInputMapping(int k) const
{
    // Answers -1 for a map that is not set, for a channel outside it and, through the stored
    // entry, for a channel routed nowhere; callers cannot tell these apart.
    if (m_inputsCount < 0 || k < 0 || k >= m_inputsMap.GetSize())
        return -1;
    return m_inputsMap[k];
}

int CProcessorIOMap::GetOutputMapping(int k) const
{
    if (m_outputsCount < 0 || k < 0 || k >= m_outputsMap.GetSize())
        return -1;
    return m_outputsMap[k];
}

int CProcessorIOMap::GetInputForStream(int s) const
{
    // When several inputs read the stream, this is the highest of them, as RebuildReverseMap
    // leaves it.
    return s >= 0 && s < m_inputsReverseMap.GetSize() ? m_inputsReverseMap[s] : -1;
}

int CProcessorIOMap::GetOutputForStream(int s) const
{
    return s >= 0 && s < m_outputsReverseMap.GetSize() ? m_outputsReverseMap[s] : -1;
}

bool CProcessorIOMap::operator==(const CProcessorIOMap& other) const
{
    // Counts and forward maps decide equality. The reverse maps are left out because SetMapping
    // only lengthens them, so maps with the same routing may have reverse maps of different
    // length.
    if (m_inputsCount != other.m_inputsCount || m_outputsCount != other.m_outputsCount)
        return false;
    if (m_inputsMap.GetSize() != other.m_inputsMap.GetSize() ||
        m_outputsMap.GetSize() != other.m_outputsMap.GetSize())
        return false;
    for (int k = 0; k < m_inputsMap.GetSize(); ++k)
        if (m_inputsMap[k] != other.m_inputsMap[k])
            return false;
    for (int k = 0; k < m_outputsMap.GetSize(); ++k)
        if (m_outputsMap[k] != other.m_outputsMap[k])
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Saved form

bool CProcessorIOMap::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteInt32("inputsCount", m_inputsCount);
    // The earlier result stands last in the condition so that this write takes place even after a
    // failed one.
    result = stream.WriteInt32("outputsCount", m_outputsCount) && result;
    // A map is saved only when its count is set; on loading, a negative count empties the map
    // without looking for it.
    if (m_inputsCount >= 0)
        result = stream.WriteObject("inputsMap", Serialization::TVectorSerializer<CChannelMap>(m_inputsMap, "in")) &&
                 result;
    if (m_outputsCount >= 0)
        result =
            stream.WriteObject("outputsMap", Serialization::TVectorSerializer<CChannelMap>(m_outputsMap, "out")) &&
            result;
    return result;
}

bool CProcessorIOMap::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // Everything is read aside first: a refused value leaves the map whole.
    std::int32_t inputsCount = m_inputsCount;
    // The variables start with the present counts, so a key missing from the stream leaves its
    // count unchanged.
    std::int32_t outputsCount = m_outputsCount;
    bool result = stream.ReadInt32("inputsCount", inputsCount);
    result = stream.ReadInt32("outputsCount", outputsCount) && result;
    if (!IsStoredCountAcceptable(inputsCount) || !IsStoredCountAcceptable(outputsCount))
        return false;

    CChannelMap inputsMap(m_inputsMap);
    CChannelMap outputsMap(m_outputsMap);
    if (inputsCount >= 0)
    {
        CChannelMapReader reader(inputsMap, "in");
        result = stream.ReadObject("inputsMap", reader) && result;
        // Only a refusal ends the load here. A missing entry just turns the result false, and the
        // maps read so far are still taken over below.
        if (reader.IsRefused())
            return false;
    }
    else
        inputsMap.SetSize(0);
    if (outputsCount >= 0)
    {
        CChannelMapReader reader(outputsMap, "out");
        result = stream.ReadObject("outputsMap", reader) && result;
        if (reader.IsRefused())
            return false;
    }
    else
        outputsMap.SetSize(0);

    // From here on the members change, with nothing left that can refuse. A map's length comes
    // from its own stored count and may differ from the channel count, which is why Process checks
    // a channel against both.
    m_inputsCount = inputsCount;
    m_outputsCount = outputsCount;
    m_inputsMap = inputsMap;
    m_outputsMap = outputsMap;
    m_inputsMapper.SetSize(inputsCount > 0 ? inputsCount : 0, true);
    m_outputsMapper.SetSize(outputsCount > 0 ? outputsCount : 0, true);
    ResizeSinks(outputsCount);

    // The reverse map must get its length first, since the rebuild skips streams beyond it; the
    // reader counts follow last because they use the same length.
    m_inputsReverseMap.SetSize(ReverseMapSize(m_inputsMap, m_inputsCount));
    RebuildReverseMap(m_inputsMap, m_inputsCount, m_inputsReverseMap);
    m_outputsReverseMap.SetSize(ReverseMapSize(m_outputsMap, m_outputsCount));
    RebuildReverseMap(m_outputsMap, m_outputsCount, m_outputsReverseMap);
    RebuildInputReaders();

    return result || stream.IsIncremental();
}

// ---------------------------------------------------------------------------
// Processing

void CProcessorIOMap::Process(Plugin::IAudioProcessor& processor, const CProcessingBlock& block,
                              IAudioStreams* spareOutputs, int maxInputs, int maxOutputs)
{
    const int n = block.samplesCount;
    CEmptyStreams silence(1, n);
    const int sinksCount = m_outputSinks.GetSize();
    // Sinks take the outputs that are routed to no block stream. Each starts the block marked
    // silent and with the block's length, whatever the previous one left there.
    for (int k = 0; k < sinksCount; ++k)
    {
        m_outputSinks[k].SetSilent(true);
        m_outputSinks[k].SetSamplesCount(n);
    }
    CSinksView sinks(m_outputSinks);

    IAudioStreams* const blockInputs = block.inputs;
    IAudioStreams* const blockOutputs = block.outputs;
    const int blockInputsCount = blockInputs != nullptr ? blockInputs->GetCount() : 0;
    const int blockOutputsCount = blockOutputs != nullptr ? blockOutputs->GetCount() : 0;

    const IIOConfiguration& configuration = processor.GetIOConfiguration();
    const int processorInputs = configuration.GetInputs().GetCount();
    const int processorOutputs = configuration.GetOutputs().GetCount();

    // The limit is the smallest of the caller's maximum, the block's streams and the processor's
    // channels: a maximum of 4, a block of 6 and a processor of 2 give 2. It matters only while no
    // input count is set, as a set map brings its own count.
    int inputLimit = maxInputs >= 0 ? maxInputs : processorInputs;
    if (blockInputs != nullptr)
        inputLimit = Smaller(inputLimit, blockInputsCount);
    inputLimit = Smaller(inputLimit, processorInputs);

    int outputLimit = maxOutputs >= 0 ? maxOutputs : processorOutputs;
    if (blockOutputs != nullptr)
        outputLimit = Smaller(outputLimit, blockOutputsCount);
    outputLimit = Smaller(outputLimit, processorOutputs);

    // The copy carries all other block data along unchanged; only the two stream lists are
    // exchanged below.
    CProcessingBlock routed = block;
    // The view needs some list to refer to, so silence stands in for a null one. That view is then
    // not used, and the routed block keeps its null pointer.
    CStreamsView inputsInOrder(blockInputs != nullptr ? *blockInputs : silence, inputLimit);
    CStreamsView outputsInOrder(blockOutputs != nullptr ? *blockOutputs : silence, outputLimit);

    if (blockInputs != nullptr)
    {
        if (m_inputsCount < 0)
            routed.inputs = &inputsInOrder;
        else
        {
            const int count = Smaller(m_inputsCount, m_inputsMapper.GetCount());
            for (int k = 0; k < count; ++k)
            {
                // A channel with no entry, a negative entry or a stream the block does not have
                // reads silence. Several channels may read the same stream.
                const int s = k < m_inputsMap.GetSize() ? m_inputsMap[k] : -1;
                if (s >= 0 && s < blockInputsCount)
                    m_inputsMapper.SetItem(k, blockInputs, s);
                else
                    m_inputsMapper.SetItem(k, &silence, 0);
            }
            routed.inputs = &m_inputsMapper;
        }
    }

    if (blockOutputs != nullptr)
    {
        if (m_outputsCount < 0)
            routed.outputs = &outputsInOrder;
        else
        {
            const int count = Smaller(m_outputsCount, m_outputsMapper.GetCount());
            for (int k = 0; k < count; ++k)
            {
                const int s = k < m_outputsMap.GetSize() ? m_outputsMap[k] : -1;
                if (s < 0 || s >= blockOutputsCount)
                {
                    // Every processor output has its own sink.
                    if (k < sinksCount)
                        m_outputsMapper.SetItem(k, &sinks, k);
                    else
                        m_outputsMapper.SetItem(k, &silence, 0);
                    continue;
                }
                // With input and output buffers shared, inputs mapped {1, 0} and outputs {0, 1},
                // output 0 would write stream 0 while input 1 still reads it. It goes to spare
                // stream 0 instead and is copied back after the processor has run. The detour
                // needs a spare list that has a stream s.
                IAudioStreams* target = blockOutputs;
                // Block input s feeds a processor input other than k (any of
                // them, not only the one the reverse map names): in place,
                // this output would overwrite it before it is read.
                if (blockInputs != nullptr && s < blockInputsCount && IsReadByAnotherInput(s, k, inputLimit) &&
                    StreamsOverlap(blockInputs->GetItem(s), blockOutputs->GetItem(s)) && spareOutputs != nullptr &&
                    s < spareOutputs->GetCount())
                    target = spareOutputs;
                m_outputsMapper.SetItem(k, target, s);
            }
            routed.outputs = &m_outputsMapper;
        }
    }

    processor.Process(routed);

    if (blockOutputs != nullptr)
    {
        const int limit = m_outputsCount >= 0 ? m_outputsCount : outputLimit;
        // Stays 0 without an output map: the processor then wrote through the ordered view into
        // the block's own streams, and nothing has to be copied back.
        const int mapped = m_outputsCount >= 0 ? m_outputsMapper.GetCount() : 0;
        for (int i = 0; i < blockOutputsCount; ++i)
        {
            // The reverse map names the processor output that belongs to block output i; where
            // several share the stream, this is the highest one. Without a map it is output i
            // itself.
            int r = i < m_outputsReverseMap.GetSize() ? m_outputsReverseMap[i] : -1;
            if (m_outputsCount < 0)
                r = i;
            // Every block output is completed here. With outputs mapped {2, 0}, a block of 4
            // outputs and 2 inputs, streams 0 and 2 come from processor outputs 1 and 0, stream 1
            // passes block input 1 through, and stream 3 has neither source and is zeroed.
            IAudioStream& output = blockOutputs->GetItem(i);
            if (r >= 0 && r < limit)
            {
                // Written by the processor: straight into the stream, or
                // through a spare that is copied back now.
                if (r < mapped)
                    CopyStream(m_outputsMapper.GetItem(r), output, n);
            }
            else if (blockInputs != nullptr && i < blockInputsCount)
                CopyStream(blockInputs->GetItem(i), output, n);
            else
                ZeroStream(output);
        }
    }
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
