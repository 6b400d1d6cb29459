/*
 * Checks how a CProcessorIOMap is edited, how it routes a block's streams to and from a processor,
 * and how it is saved and read back. The routing tests read the route from numbers: block input s
 * holds s + 1 and CFakeProcessor adds 100 (k + 1) on output k, so 201 means that output 1 took
 * stream 0 as its input. Apply builds a map, Process runs it over CBlockStreams or over buffers
 * shared by inputs and outputs, and the buffers are then compared. The saved-form tests read
 * hand-written streams as well as saved maps.
 */
#include "audio/dsp/ProcessorIOMap.h"

#include "audio/dsp/AudioStreams.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "serialization/MemoryDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CProcessInfo;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::CProcessorIOMap;
using Tavrel::Audio::DSP::IAudioStreams;
using Tavrel::Audio::DSP::IIOConfiguration;
using Tavrel::Audio::DSP::IProcessInfo;
using Tavrel::Serialization::CMemDataObject;

namespace {

// Length of the blocks, buffers and spares. The input signals are constant over a block, so the
// expected values do not depend on it, but the sink test compares a sink's length with it.
const int kSamples = 16;

// The routing needs no parameters: an empty list.
class CNoParams : public Tavrel::Audio::Plugin::IAudioProcessor::IParams
{
public:
    typedef Tavrel::DataModel::TICaptureObject<double, Tavrel::DataModel::Objects::IConstParamInfo> CParam;

    int GetCount() const override { return 0; }
    // With a count of 0 no index is valid, so both overloads throw instead of returning a
    // reference to nothing.
    const CParam& GetItem(int) const override { throw std::out_of_range("no parameters"); }
    CParam& GetItem(int) override { throw std::out_of_range("no parameters"); }
};

// A processor that works channel by channel, as plug-ins do: each of its
// outputs k that the block hands it gets 100 (k + 1) + input k (0 when it has
// no input k), from the first channel to the last or, descending, from the
// last to the first. It records what it was handed.
class CFakeProcessor : public Tavrel::Audio::Plugin::IAudioProcessor
{
public:
    // The two counts are what the processor declares, and Process writes no more outputs than
    // that. With descending set, a low channel reads its input after the higher outputs were
    // written, which the in-place tests need in order to see both orders of reading and writing.
    CFakeProcessor(int inputs, int outputs, bool descending = false)
        : m_info(inputs, outputs), m_descending(descending)
    {
    }

    // One CProcessInfo answers both as process info and as I/O configuration, so the two getters
    // cannot disagree about the channel counts.
    const IProcessInfo& GetProcessInfo() const override { return m_info; }
    const IIOConfiguration& GetIOConfiguration() const override { return m_info; }
    int GetTailSize() const override { return 0; }
    int GetLatency() const override { return 0; }
    void Init(double, const CAudioInitSettings&) override {}
    void Reinit() override {}
    void Activate() override {}
    void Deactivate() override {}
    void SetBypass(bool) override {}
    bool IsBypassed() const override { return false; }
    void SetParamValue(int, double) override {}
    IParams& GetParams() override { return m_params; }
    const IParams& GetParams() const override { return m_params; }

    void Process(const CProcessingBlock& block) override
    {
        ++calls;
        // -1 records a missing stream list, as distinct from a list without streams, which records
        // 0.
        seenInputs = block.inputs != nullptr ? block.inputs->GetCount() : -1;
        seenOutputs = block.outputs != nullptr ? block.outputs->GetCount() : -1;
        // The address shows where the map sent output 0: to a block buffer, to a spare or
        // elsewhere. The values alone could not tell a direct write from one that was copied back.
        if (block.outputs != nullptr && block.outputs->GetCount() > 0)
            firstOutputData = block.outputs->GetItem(0).GetData();
        if (block.outputs == nullptr)
            return;
        // The smaller of the declared and the handed count is used. A processor with two outputs
        // that is given one stream writes output 0 only, and one that declares none writes
        // nothing.
        const int own = m_info.GetOutputs().GetCount();
        const int outputs = block.outputs->GetCount() < own ? block.outputs->GetCount() : own;
        for (int j = 0; j < outputs; ++j)
        {
            // With two outputs, descending turns j = 0, 1 into k = 1, 0.
            const int k = m_descending ? outputs - 1 - j : j;
            const bool hasInput = block.inputs != nullptr && k < block.inputs->GetCount();
            for (int i = 0; i < block.samplesCount; ++i)
            {
                // The input is read here, after the earlier channels were written, and not copied
                // beforehand. If an earlier output shares this buffer, its result is read in place
                // of the block's signal and the sum shows it: 200 + 102 = 302 where 200 + 1 = 201
                // was due. A channel written over its own input is unaffected, since each sample
                // is read before it is replaced.
                const float in = hasInput ? block.inputs->GetItem(k).GetData()[i * block.inputs->GetItem(k).GetStride()]
                                          : 0.0f;
                auto& out = block.outputs->GetItem(k);
                out.GetData()[i * out.GetStride()] = 100.0f * (k + 1) + in;
            }
        }
    }

    int calls = 0;
    // -2 remains until Process runs, so a processor that was never called differs from one that
    // was handed a null list (-1) or an empty one (0).
    int seenInputs = -2;
    int seenOutputs = -2;
    const float* firstOutputData = nullptr;

private:
    CProcessInfo m_info;
    bool m_descending;
    CNoParams m_params;
};

// Block streams over separate buffers; input s holds s + 1 everywhere.
class CBlockStreams
{
public:
    CBlockStreams(int inputs, int outputs)
        : m_inputBuffers(inputs, std::vector<float>(kSamples)), m_outputBuffers(outputs, std::vector<float>(kSamples)),
          inputStreams(inputs), outputStreams(outputs)
    {
        // The streams are given pointers into the vectors and a stride of 1. The vectors must
        // therefore keep their size and storage for as long as the streams are in use.
        for (int s = 0; s < inputs; ++s)
            inputStreams.GetStream(s).SetBuffer(m_inputBuffers[s].data(), kSamples, 1);
        for (int s = 0; s < outputs; ++s)
            outputStreams.GetStream(s).SetBuffer(m_outputBuffers[s].data(), kSamples, 1);
        Refill();
    }

    void Refill()
    {
        // assign() is given the size the vectors already have, so they reuse their storage and the
        // pointers handed to the streams in the constructor stay good.
        for (size_t s = 0; s < m_inputBuffers.size(); ++s)
            m_inputBuffers[s].assign(kSamples, static_cast<float>(s + 1));
        // -7 is not an expected value in these tests, so an output that neither the processor nor
        // the map wrote stands out.
        for (auto& buffer : m_outputBuffers)
            buffer.assign(kSamples, -7.0f);
    }

    CProcessingBlock Block()
    {
        CProcessingBlock block;
        // The block only points to the streams of this object, so it must not be used after the
        // object is gone.
        block.inputs = &inputStreams;
        block.outputs = &outputStreams;
        block.samplesCount = kSamples;
        return block;
    }

    // Output s, when every sample holds the same value; NaN otherwise.
    float Output(int s) const
    {
        const std::vector<float>& buffer = m_outputBuffers[s];
        // NaN compares unequal to everything, itself included, so a buffer with mixed samples
        // fails EXPECT_EQ whatever value was expected.
        for (float v : buffer)
            if (v != buffer[0])
                return std::numeric_limits<float>::quiet_NaN();
        return buffer[0];
    }

private:
    std::vector<std::vector<float>> m_inputBuffers;
    std::vector<std::vector<float>> m_outputBuffers;

public:
    // Declared after the buffers they point into, so they are built after them and destroyed
    // before them.
    CAudioStreams inputStreams;
    CAudioStreams outputStreams;
};

// Sets up one or both sides of a map. A negative count leaves its side untouched, so a new map
// stays unrouted there. The count has to come before the entries, because a mapping for a channel
// outside the count is ignored.
void Apply(CProcessorIOMap& map, int inputsCount, const std::vector<int>& inputsMap, int outputsCount,
           const std::vector<int>& outputsMap)
{
    if (inputsCount >= 0)
    {
        map.SetInputsCount(inputsCount);
        for (size_t k = 0; k < inputsMap.size(); ++k)
            map.SetInputMapping(static_cast<int>(k), inputsMap[k]);
    }
    if (outputsCount >= 0)
    {
        map.SetOutputsCount(outputsCount);
        for (size_t k = 0; k < outputsMap.size(); ++k)
            map.SetOutputMapping(static_cast<int>(k), outputsMap[k]);
    }
}

// Copies a channel map into a vector, which gtest can compare as a whole and print when the check
// fails.
std::vector<int> Entries(const CProcessorIOMap::CChannelMap& map)
{
    return std::vector<int>(map.GetData(), map.GetData() + map.GetSize());
}

// A nested object of int32 values written as given, to forge saved maps.
struct CForgedObject : public virtual Tavrel::Serialization::ISerialize
{
    std::vector<std::pair<std::string, std::int32_t>> values;

    bool Serialize(Tavrel::Serialization::IWriteDataStream& stream) const override
    {
        // Keys and values go out unchecked, so a list may contradict itself, for instance by
        // claiming three entries while holding only "in0" and "in2".
        for (const auto& value : values)
            stream.WriteInt32(value.first.c_str(), value.second);
        return true;
    }
};

CProcessorIOMap RoutedMap()
{
    CProcessorIOMap map;
    // Input 0 reads stream 1 and input 1 reads stream 0; output 0 goes to stream 0, output 1 is
    // unmapped and output 2 goes to stream 1. By stream, the reverse maps are {1, 0} for the
    // inputs and {0, 2} for the outputs.
    Apply(map, 2, {1, 0}, 3, {0, -1, 1});
    return map;
}

} // namespace

// ---------------------------------------------------------------------------
// Editing

TEST(ProcessorIOMapEditing, NewMapIsNotSetAndSavesOnlyTheCounts)
{
    CProcessorIOMap map;
    EXPECT_FALSE(map.IsSet());
    EXPECT_EQ(map.GetInputsCount(), -1);
    EXPECT_EQ(map.GetOutputsCount(), -1);
    EXPECT_EQ(map.GetInputMapping(0), -1);
    EXPECT_EQ(map.GetOutputForStream(0), -1);
    // An unset side is saved as its count of -1 without a map object, which leaves two values in
    // the stream.
    CMemDataObject stream;
    EXPECT_TRUE(map.Serialize(stream));
    EXPECT_EQ(stream.GetCount(), 2u);
    std::int32_t value = 0;
    EXPECT_TRUE(stream.ReadInt32("inputsCount", value));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(stream.ReadInt32("outputsCount", value));
    EXPECT_EQ(value, -1);
}

TEST(ProcessorIOMapEditing, SettingACountFromUnsetGivesTheIdentity)
{
    CProcessorIOMap map;
    map.SetInputsCount(2);
    EXPECT_TRUE(map.IsSet());
    EXPECT_EQ(Entries(map.GetInputsMap()), (std::vector<int>{0, 1}));
    EXPECT_EQ(map.GetInputForStream(1), 1);
    EXPECT_EQ(map.GetInputsMapper().GetCount(), 2);

    // Only the step from unset gives the identity. Growing a side that is already set keeps the
    // old entries and leaves the new channel at -1, not at stream 2.
    map.SetInputsCount(3);
    EXPECT_EQ(Entries(map.GetInputsMap()), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(map.GetInputsMapper().GetCount(), 3);
    EXPECT_EQ(map.GetInputMapping(2), -1);

    // Shrinking keeps the reverse map's size, rebuilt from the new count.
    map.SetInputsCount(1);
    EXPECT_EQ(Entries(map.GetInputsReverseMap()), (std::vector<int>{0, -1}));

    map.SetOutputsCount(2);
    EXPECT_EQ(map.GetOutputSinks().GetSize(), 2);
    EXPECT_EQ(Entries(map.GetOutputsMap()), (std::vector<int>{0, 1}));

    // Back to unset: that side is unrouted again.
    map.SetInputsCount(-1);
    map.SetOutputsCount(-1);
    EXPECT_FALSE(map.IsSet());
    EXPECT_EQ(map.GetInputsMapper().GetCount(), 0);
    EXPECT_EQ(map.GetOutputSinks().GetSize(), 0);
    EXPECT_EQ(map.GetInputForStream(0), -1);
}

TEST(ProcessorIOMapEditing, MappingGrowsTheReverseMap)
{
    CProcessorIOMap map;
    map.SetInputsCount(2);
    // The map is now {5, 1}. The reverse map is indexed by stream, so it needs six entries to
    // reach stream 5. Stream 0 has lost its reader and holds -1, while stream 1 still leads to
    // input 1.
    map.SetInputMapping(0, 5);
    EXPECT_EQ(Entries(map.GetInputsReverseMap()), (std::vector<int>{-1, 1, -1, -1, -1, 0}));
    EXPECT_EQ(map.GetInputForStream(5), 0);
    EXPECT_EQ(map.GetInputMapping(0), 5);

    // Two processor inputs on one stream: the higher one is recorded.
    map.SetInputMapping(0, 1);
    EXPECT_EQ(map.GetInputForStream(1), 1);
    EXPECT_EQ(map.GetInputsReverseMap().GetSize(), 6);

    // Channels outside the map are ignored; streams outside read -1.
    map.SetInputMapping(2, 0);
    map.SetInputMapping(-1, 0);
    EXPECT_EQ(Entries(map.GetInputsMap()), (std::vector<int>{1, 1}));
    EXPECT_EQ(map.GetInputMapping(2), -1);
    EXPECT_EQ(map.GetInputMapping(-1), -1);
    EXPECT_EQ(map.GetInputForStream(6), -1);
    EXPECT_EQ(map.GetInputForStream(-1), -1);

    // A stream index beyond any layout is stored but does not grow the
    // reverse map.
    map.SetInputMapping(1, 0x7FFFFFFF);
    EXPECT_EQ(map.GetInputMapping(1), 0x7FFFFFFF);
    // A reverse map reaching this index would need index + 1 entries, a number that no longer fits
    // an int.
    EXPECT_EQ(map.GetInputsReverseMap().GetSize(), 6);
}

TEST(ProcessorIOMapEditing, EqualityLooksAtCountsAndMapsOnly)
{
    CProcessorIOMap a = RoutedMap();
    CProcessorIOMap b = RoutedMap();
    EXPECT_TRUE(a == b);
    b.SetOutputMapping(2, 0);
    EXPECT_TRUE(a != b);
    // Assignment has to bring the reverse maps and the sinks along. The test looks at them
    // separately, because a true == does not speak for them.
    b = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(Entries(b.GetOutputsReverseMap()), Entries(a.GetOutputsReverseMap()));
    EXPECT_EQ(b.GetOutputSinks().GetSize(), 3);
    b.SetInputsCount(3);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(CProcessorIOMap() == CProcessorIOMap());
}

TEST(ProcessorIOMapEditing, TypeIdentity)
{
    EXPECT_STREQ(Tavrel::Runtime::TTypeInfo<CProcessorIOMap>::TypeName(), "CProcessorIOMap");
    EXPECT_STREQ(Tavrel::Runtime::TTypeInfo<CProcessorIOMap>::TypeId(), "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}");
}

// ---------------------------------------------------------------------------
// Routing

TEST(ProcessorIOMapRouting, RoutesChannelsAsMapped)
{
    // A count of -1 leaves that side unrouted, and a maxInputs or maxOutputs of -1 sets no limit.
    // seenInputs and seenOutputs are the counts the processor should be handed; outputs lists the
    // value expected in each block output.
    struct CCase
    {
        const char* what;
        int blockInputs, blockOutputs;
        int processorInputs, processorOutputs;
        int inputsCount;
        std::vector<int> inputsMap;
        int outputsCount;
        std::vector<int> outputsMap;
        int maxInputs, maxOutputs;
        int seenInputs, seenOutputs;
        std::vector<float> outputs;
    };
    // With swapped inputs, output 0 gives 100 + 2 = 102 and output 1 gives 200 + 1 = 201. A block
    // output that no processor output reaches takes the block input of the same number: with
    // output 0 on stream 1 and output 1 on a sink, stream 0 holds 1. If the block has no such
    // input, the output holds 0 and not the old -7.
    const CCase cases[] = {
        {"unrouted", 2, 2, 2, 2, -1, {}, -1, {}, -1, -1, 2, 2, {101, 202}},
        {"output 0 to stream 1, output 1 to a sink", 2, 2, 2, 2, -1, {}, 2, {1, -1}, -1, -1, 2, 2, {1, 101}},
        {"no processor inputs", 2, 2, 2, 2, 0, {}, -1, {}, -1, -1, 0, 2, {100, 200}},
        {"inputs swapped", 2, 2, 2, 2, 2, {1, 0}, -1, {}, -1, -1, 2, 2, {102, 201}},
        {"unmapped input reads silence", 2, 2, 2, 2, 2, {0, -1}, -1, {}, -1, -1, 2, 2, {101, 200}},
        {"input beyond the block reads silence", 2, 2, 2, 2, 2, {5, 0}, -1, {}, -1, -1, 2, 2, {100, 201}},
        {"mono processor: stream 1 passes through", 2, 2, 1, 1, -1, {}, -1, {}, -1, -1, 1, 1, {101, 2}},
        {"no block input to pass through", 1, 2, 1, 1, -1, {}, -1, {}, -1, -1, 1, 1, {101, 0}},
        {"input limit", 2, 2, 2, 2, -1, {}, -1, {}, 1, -1, 1, 2, {101, 200}},
        {"output limit", 2, 2, 2, 2, -1, {}, -1, {}, -1, 1, 2, 1, {101, 2}},
        {"one output to stream 1", 2, 2, 2, 2, -1, {}, 1, {1}, -1, -1, 2, 1, {1, 101}},
        {"output beyond the block goes to a sink", 2, 2, 2, 2, -1, {}, 2, {0, 9}, -1, -1, 2, 2, {101, 2}},
        {"two outputs on one stream: the higher wins", 2, 2, 2, 2, -1, {}, 2, {0, 0}, -1, -1, 2, 2, {202, 2}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CProcessorIOMap map;
        Apply(map, c.inputsCount, c.inputsMap, c.outputsCount, c.outputsMap);
        CFakeProcessor processor(c.processorInputs, c.processorOutputs);
        CBlockStreams streams(c.blockInputs, c.blockOutputs);
        // Inputs and outputs have separate buffers here, so no output can spoil an input and null
        // is passed for the spares.
        map.Process(processor, streams.Block(), nullptr, c.maxInputs, c.maxOutputs);
        EXPECT_EQ(processor.calls, 1);
        EXPECT_EQ(processor.seenInputs, c.seenInputs);
        EXPECT_EQ(processor.seenOutputs, c.seenOutputs);
        for (size_t s = 0; s < c.outputs.size(); ++s)
            EXPECT_EQ(streams.Output(static_cast<int>(s)), c.outputs[s]) << "output " << s;
    }
}

TEST(ProcessorIOMapRouting, InPlaceOutputGoesThroughASpare)
{
    // Processor input 1 reads block stream 0 and processor output 0 writes
    // it: written in place, output 0 would spoil what input 1 still reads.
    CProcessorIOMap map;
    Apply(map, 2, {1, 0}, 2, {0, 1});
    std::vector<std::vector<float>> buffers = {std::vector<float>(kSamples, 1.0f),
                                               std::vector<float>(kSamples, 2.0f)};
    CAudioStreams shared(2);
    for (int s = 0; s < 2; ++s)
        shared.GetStream(s).SetBuffer(buffers[s].data(), kSamples, 1);
    // One spare for each block stream. The caller owns them and deletes them at the end.
    CAudioStreams* spares = CAudioStreams::Create(2, kSamples);
    CProcessingBlock block;
    block.inputs = &shared;
    block.outputs = &shared;
    block.samplesCount = kSamples;

    CFakeProcessor processor(2, 2);
    map.Process(processor, block, spares, -1, -1);
    // The spare has the number of the block stream it replaces, here stream 0. Written directly,
    // output 0 would leave 102 there and output 1 would become 302 instead of 201.
    EXPECT_EQ(processor.firstOutputData, spares->GetItem(0).GetData());
    // out0 = 100 + stream 1, out1 = 200 + stream 0, both from the original
    // input.
    for (int i = 0; i < kSamples; ++i)
    {
        EXPECT_EQ(buffers[0][i], 102.0f);
        EXPECT_EQ(buffers[1][i], 201.0f);
    }
    delete spares;
}

// In place, an output may write a block stream only when no other processor
// input reads that stream: whichever input reads it, before or after the
// output is written, and whether the inputs are routed or not. Streams 0 and
// 1 hold 1 and 2.
TEST(ProcessorIOMapRouting, InPlaceOutputsNeverOverwriteAStreamAnotherInputReads)
{
    // The expected contents of both shared buffers after the block. output0Spared tells whether
    // output 0 should have been written to a spare; the buffers hold the same result either way.
    struct CCase
    {
        const char* what;
        int inputsCount;
        std::vector<int> inputsMap;
        std::vector<int> outputsMap;
        bool descending;
        float stream0, stream1;
        bool output0Spared;
    };
    // In the first case output 1 runs first and belongs on stream 0, which input 0 still has to
    // read. Written directly, it would make output 0 give 100 + 201 = 301 instead of 101. Output 0
    // itself goes to stream 1, which no input reads, so it needs no spare. With unrouted inputs,
    // input 1 reads stream 1, so output 0 on that stream does need one.
    const CCase cases[] = {
        {"both inputs read stream 0, the lower one after output 1 wrote it", 2, {0, 0}, {1, 0}, true, 201, 101,
         false},
        {"both inputs read stream 0, processed upwards", 2, {0, 0}, {1, 0}, false, 201, 101, false},
        {"unrouted inputs, swapped outputs", -1, {}, {1, 0}, false, 202, 101, true},
        {"each output over its own input", 2, {0, 1}, {0, 1}, true, 101, 202, false},
    };
    for (const CCase& c : cases)
    {
        // The same map is reached by editing, by copying and by reading a saved one. Each way has
        // to leave the map knowing which streams its inputs read, or the spare is not used.
        for (const char* made : {"edited", "copied", "read"})
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(made);
            CProcessorIOMap edited;
            Apply(edited, c.inputsCount, c.inputsMap, 2, c.outputsMap);
            CProcessorIOMap copied(edited);
            CProcessorIOMap read;
            CMemDataObject saved;
            ASSERT_TRUE(edited.Serialize(saved));
            ASSERT_TRUE(read.DeSerialize(saved));
            CProcessorIOMap& map = made[0] == 'e' ? edited : (made[0] == 'c' ? copied : read);

            std::vector<std::vector<float>> buffers = {std::vector<float>(kSamples, 1.0f),
                                                       std::vector<float>(kSamples, 2.0f)};
            CAudioStreams shared(2);
            for (int s = 0; s < 2; ++s)
                shared.GetStream(s).SetBuffer(buffers[s].data(), kSamples, 1);
            std::unique_ptr<CAudioStreams> spares(CAudioStreams::Create(2, kSamples));
            CProcessingBlock block;
            block.inputs = &shared;
            block.outputs = &shared;
            block.samplesCount = kSamples;

            CFakeProcessor processor(2, 2, c.descending);
            map.Process(processor, block, spares.get(), -1, -1);
            // Spares are numbered by block stream, so the one to compare is that of the stream
            // output 0 is mapped to, not spare 0.
            EXPECT_EQ(processor.firstOutputData == spares->GetItem(c.outputsMap[0]).GetData(), c.output0Spared);
            EXPECT_EQ(buffers[0], std::vector<float>(kSamples, c.stream0));
            EXPECT_EQ(buffers[1], std::vector<float>(kSamples, c.stream1));
        }
    }
}

TEST(ProcessorIOMapRouting, InPlaceWithoutSparesWritesTheBlockStream)
{
    CProcessorIOMap map;
    // This is the map of the spare test above, where output 0 went to a spare. Here the null
    // spares alone change the outcome, and only the address is checked, not the samples.
    Apply(map, 2, {1, 0}, 2, {0, 1});
    std::vector<float> buffer0(kSamples, 1.0f), buffer1(kSamples, 2.0f);
    CAudioStreams shared(2);
    shared.GetStream(0).SetBuffer(buffer0.data(), kSamples, 1);
    shared.GetStream(1).SetBuffer(buffer1.data(), kSamples, 1);
    CProcessingBlock block;
    block.inputs = &shared;
    block.outputs = &shared;
    block.samplesCount = kSamples;
    CFakeProcessor processor(2, 2);
    map.Process(processor, block, nullptr, -1, -1);
    EXPECT_EQ(processor.firstOutputData, buffer0.data());
}

TEST(ProcessorIOMapRouting, SinksSwallowWhatTheProcessorWrites)
{
    CProcessorIOMap map;
    // Output 0 has no stream and goes to a sink, while output 1 goes to stream 0 and gives 200 + 2
    // = 202. Nothing is mapped to stream 1, so it passes its input 2 through.
    Apply(map, -1, {}, 2, {-1, 0});
    CFakeProcessor processor(2, 2);
    CBlockStreams streams(2, 2);
    map.Process(processor, streams.Block(), nullptr, -1, -1);
    EXPECT_EQ(streams.Output(0), 202.0f);
    EXPECT_EQ(streams.Output(1), 2.0f);
    // The sink took the processor's output 0 and has the block's length.
    EXPECT_EQ(map.GetOutputSinks()[0].GetData()[0], 101.0f);
    EXPECT_EQ(map.GetOutputSinks()[0].GetSamplesCount(), kSamples);
    // The next block starts it silent again.
    CFakeProcessor none(0, 0);
    // This processor has no outputs and writes nothing, so only the map can have cleared the 101
    // left by the block before.
    map.Process(none, streams.Block(), nullptr, -1, -1);
    EXPECT_TRUE(map.GetOutputSinks()[0].IsSilent());
}

TEST(ProcessorIOMapRouting, NoAllocationPerBlock)
{
    CProcessorIOMap map;
    Apply(map, 2, {1, 0}, 3, {0, -1, 1});
    CFakeProcessor processor(2, 3);
    CBlockStreams streams(2, 2);
    CAudioStreams* spares = CAudioStreams::Create(2, kSamples);
    CProcessingBlock block = streams.Block();
    // One block runs before the counter starts, so work that is needed only once, such as giving
    // the sinks their length, is not counted.
    map.Process(processor, block, spares, -1, -1);

    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int b = 0; b < 5000; ++b)
        map.Process(processor, block, spares, -1, -1);
    // The count is taken before the check, so nothing the check allocates can enter it.
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
    delete spares;
}

// ---------------------------------------------------------------------------
// Saved form

TEST(ProcessorIOMapSaved, RoundTripRebuildsTheDerivedMembers)
{
    const CProcessorIOMap map = RoutedMap();
    CMemDataObject stream;
    ASSERT_TRUE(map.Serialize(stream));

    CProcessorIOMap read;
    ASSERT_TRUE(read.DeSerialize(stream));
    EXPECT_TRUE(read == map);
    EXPECT_EQ(Entries(read.GetInputsMap()), (std::vector<int>{1, 0}));
    EXPECT_EQ(Entries(read.GetOutputsMap()), (std::vector<int>{0, -1, 1}));
    // Only counts and maps are compared by the test above; these members are derived from them.
    // Input map {1, 0} gives {1, 0} by stream, and output map {0, -1, 1} gives {0, 2}, as output 1
    // has no stream.
    EXPECT_EQ(Entries(read.GetInputsReverseMap()), (std::vector<int>{1, 0}));
    EXPECT_EQ(Entries(read.GetOutputsReverseMap()), (std::vector<int>{0, 2}));
    EXPECT_EQ(read.GetInputsMapper().GetCount(), 2);
    EXPECT_EQ(read.GetOutputsMapper().GetCount(), 3);
    EXPECT_EQ(read.GetOutputSinks().GetSize(), 3);

    // An unset map read over a set one unsets it.
    CMemDataObject unset;
    CProcessorIOMap().Serialize(unset);
    ASSERT_TRUE(read.DeSerialize(unset));
    EXPECT_FALSE(read.IsSet());
    EXPECT_EQ(read.GetInputsMap().GetSize(), 0);
    EXPECT_EQ(read.GetOutputSinks().GetSize(), 0);
}

TEST(ProcessorIOMapSaved, StoredListReadsItsEntries)
{
    CForgedObject list;
    // "inCount" gives the length and "in0", "in1" and so on the stream of each input. No
    // "outputsMap" object is written, and the read still succeeds because the output side is
    // unset.
    list.values = {{"inCount", 3}, {"in0", 2}, {"in1", 0}, {"in2", 1}};
    CMemDataObject stream;
    stream.WriteInt32("inputsCount", 3);
    stream.WriteInt32("outputsCount", -1);
    stream.WriteObject("inputsMap", list);
    CProcessorIOMap map;
    EXPECT_TRUE(map.DeSerialize(stream));
    EXPECT_EQ(Entries(map.GetInputsMap()), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(map.GetInputForStream(2), 0);
}

TEST(ProcessorIOMapSaved, BadStoredCountsFailAndKeepTheMap)
{
    struct CCase
    {
        const char* what;
        std::int32_t inputsCount;
        std::vector<std::pair<std::string, std::int32_t>> inputsList;
    };
    // Each row breaks only the input side. -7 is refused although it is negative like the unset
    // count -1. The list that claims three entries lacks "in1".
    const CCase cases[] = {
        {"huge processor count", 0x40000000, {{"inCount", 1}, {"in0", 0}}},
        {"negative processor count", -7, {}},
        {"negative list count", 2, {{"inCount", -1}}},
        {"huge list count", 2, {{"inCount", 0x7FFFFFFF}, {"in0", 0}}},
        {"list count above the stored entries", 2, {{"inCount", 3}, {"in0", 0}, {"in2", 1}}},
        {"stream index beyond any layout", 2, {{"inCount", 2}, {"in0", 0x40000000}, {"in1", 0}}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CForgedObject list;
        list.values = c.inputsList;
        CMemDataObject stream;
        stream.WriteInt32("inputsCount", c.inputsCount);
        stream.WriteInt32("outputsCount", 1);
        stream.WriteObject("inputsMap", list);
        CForgedObject outputs;
        // The output side is valid but differs from that of RoutedMap, with one output instead of
        // three. A read that took it before failing on the inputs would show in the comparison
        // below.
        outputs.values = {{"outCount", 1}, {"out0", 0}};
        stream.WriteObject("outputsMap", outputs);

        CProcessorIOMap map = RoutedMap();
        EXPECT_FALSE(map.DeSerialize(stream));
        EXPECT_TRUE(map == RoutedMap());
        EXPECT_EQ(Entries(map.GetInputsReverseMap()), (std::vector<int>{1, 0}));
        EXPECT_EQ(Entries(map.GetOutputsReverseMap()), Entries(RoutedMap().GetOutputsReverseMap()));
        EXPECT_EQ(map.GetInputsMapper().GetCount(), 2);
        EXPECT_EQ(map.GetOutputSinks().GetSize(), 3);
    }
}

TEST(ProcessorIOMapSaved, MissingValuesFailAFullRead)
{
    // No "inputsMap" object for a set input side.
    CMemDataObject stream;
    stream.WriteInt32("inputsCount", 2);
    stream.WriteInt32("outputsCount", -1);
    CProcessorIOMap map;
    EXPECT_FALSE(map.DeSerialize(stream));
    // What was read is taken and the derived members follow it.
    EXPECT_EQ(map.GetInputsCount(), 2);
    EXPECT_EQ(map.GetInputsMapper().GetCount(), 2);

    CMemDataObject empty;
    // A stream without even the two counts fails as well. What the map holds afterwards is not
    // checked.
    CProcessorIOMap other = RoutedMap();
    EXPECT_FALSE(other.DeSerialize(empty));
}
