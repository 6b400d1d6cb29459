#pragma once

// How the streams of a processing block reach a hosted audio processor and
// come back: how many processor inputs and outputs are used, which block
// input stream feeds each processor input and which block output stream each
// processor output writes.
//
// Routing rules of Process:
//   - an unmapped processor input reads silence;
//   - an unmapped processor output writes into a discard stream (a sink);
//   - a block output that no processor output writes carries the block input
//     of the same index, or silence when there is none;
//   - an output written over a block stream that any other processor input
//     reads (in-place buffers) goes to a spare stream and is copied back
//     after processing.
// A side whose count is -1 is not routed: the processor takes the block's
// streams in order.
//
// The counts and the two maps are the saved state; the stream mappers, the
// sinks, the reverse maps and the count of readers of each block stream are
// derived from them and follow every change at once, so Process needs no
// preparation and allocates nothing.
//
// Saved form ("inputsCount", "outputsCount", then "inputsMap" / "outputsMap"
// as int lists "in" / "out" while the side is set). A stored processor count
// outside [-1, kMaxChannels], a list count that is negative, above the bound
// or larger than the entries the stream holds, and a stream index of
// kMaxChannels or more fail the read and leave the map as it was.
//
// No lock: the owner serialises edits, reads and processing.

#include "audio/dsp/AudioProcessor.h"
#include "audio/dsp/AudioStream.h"
#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterChain.h"
#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/ProcessInfo.h"
#include "foundation/core/Array.h"
#include "foundation/runtime/TypeInfo.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Audio {

namespace DSP {

class CProcessorIOMap : public virtual Serialization::ISerializable
{
public:
    typedef TVectorMapper<IAudioStream, Containers::IVector<IAudioStream>> CStreamMapper;
    typedef Core::Array<int> CChannelMap;
    typedef Core::Array<CEmptyStream> CSinks;

    // The largest channel count a saved map may hold; stream indexes stay
    // below it.
    static constexpr int kMaxChannels = 1024;

    // Not set: both counts -1, everything empty.
    CProcessorIOMap();
    // Copies every member, derived ones included.
    CProcessorIOMap(const CProcessorIOMap& other);
    CProcessorIOMap& operator=(const CProcessorIOMap& other);
    ~CProcessorIOMap() override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // True when every value was read (or, on an incremental stream, when no
    // stored count was refused). A refused count or entry leaves the map
    // unchanged and answers false on any stream.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // True when either count is not -1.
    bool IsSet() const { return m_inputsCount != -1 || m_outputsCount != -1; }
    int GetInputsCount() const { return m_inputsCount; }
    int GetOutputsCount() const { return m_outputsCount; }
    // Setting a count from -1 makes that side the identity routing; -1
    // returns it to the unrouted behaviour.
    void SetInputsCount(int count);
    void SetOutputsCount(int count);

    // The block stream of processor channel k; -1 when the side is not set,
    // k is outside the map or the channel is unmapped.
    int GetInputMapping(int k) const;
    int GetOutputMapping(int k) const;
    // Processor channel k takes block stream s (-1: none); ignored for a k
    // outside the map.
    void SetInputMapping(int k, int s);
    void SetOutputMapping(int k, int s);
    // The processor channel that block stream s feeds (inputs) or receives
    // (outputs); -1 when none.
    int GetInputForStream(int s) const;
    int GetOutputForStream(int s) const;

    // Counts and maps; the derived members are not compared.
    bool operator==(const CProcessorIOMap& other) const;
    bool operator!=(const CProcessorIOMap& other) const { return !(*this == other); }

    // Runs the processor on one block through the map. spareOutputs (may be
    // null) serves the in-place case only; maxInputs / maxOutputs limit the
    // unrouted sides (negative: the processor's channel counts).
    void Process(Plugin::IAudioProcessor& processor, const CProcessingBlock& block, IAudioStreams* spareOutputs,
                 int maxInputs, int maxOutputs);

    // For owners and inspection.
    const CChannelMap& GetInputsMap() const { return m_inputsMap; }
    const CChannelMap& GetOutputsMap() const { return m_outputsMap; }
    const CChannelMap& GetInputsReverseMap() const { return m_inputsReverseMap; }
    const CChannelMap& GetOutputsReverseMap() const { return m_outputsReverseMap; }
    const CStreamMapper& GetInputsMapper() const { return m_inputsMapper; }
    const CStreamMapper& GetOutputsMapper() const { return m_outputsMapper; }
    const CSinks& GetOutputSinks() const { return m_outputSinks; }

private:
    static void SetCount(int count, int& stored, CChannelMap& map, CStreamMapper& mapper, CChannelMap& reverse);
    static void SetMapping(int k, int s, CChannelMap& map, CChannelMap& reverse, int count);
    // Every entry -1, then k written at map[k] for k below the count (the
    // highest k wins).
    static void RebuildReverseMap(const CChannelMap& map, int count, CChannelMap& reverse);
    static void CopyMapper(const CStreamMapper& from, CStreamMapper& to);
    void ResizeSinks(int count);
    // Counts the readers of every block stream from the input map.
    void RebuildInputReaders();
    // True when block stream s feeds a processor input other than k, so
    // that processor output k must not write over it in place.
    bool IsReadByAnotherInput(int s, int k, int inputLimit) const;

    int m_inputsCount;
    int m_outputsCount;
    CChannelMap m_inputsMap;
    CChannelMap m_outputsMap;
    CStreamMapper m_inputsMapper;
    CStreamMapper m_outputsMapper;
    CSinks m_outputSinks;
    CChannelMap m_inputsReverseMap;
    CChannelMap m_outputsReverseMap;
    // Entry s: how many processor inputs block stream s feeds. The reverse
    // map keeps one of them only; every one must be protected.
    CChannelMap m_inputsReaders;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Audio::DSP::CProcessorIOMap, "CProcessorIOMap", "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}")
