#include "audio/dsp/FilterChain.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/BypassManager.h"
#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Tavrel::Audio::DSP;
using Tavrel::Audio::MIDI::CBufferMIDITarget;
using Tavrel::Audio::MIDI::CMIDIEvent;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::CParamInfoCollection;
using Tavrel::DataModel::Objects::kParamTypeReal;

namespace {

// ---------------------------------------------------------------------------
// A member: output c = delay(input c) x gain + offset x (c + 1), where input
// c is silence for c at or beyond the member's inputs, and the delay is the
// member's latency. Parameter 0 "Gain" overrides the gain. It notes the first
// sample of every input channel of its last processed block, and sends one
// event (note 99) of its own per processed block.

class CChannelFilter : public CBaseCoreDSPFilter
{
public:
    CChannelFilter(int inputs, int outputs, float gain, float offset = 0.0f, int latency = 0, int tail = 0)
        : m_processInfo(inputs, outputs), m_gain(gain), m_offset(offset)
    {
        m_latency = latency;
        m_tailSize = tail;
        CParamInfoCollection params(1);
        params.GetStorage()[0] = CParamInfo(kParamTypeReal, 0.0, 10.0, gain, "Gain");
        SetInputParamInfos(params);
    }
    CChannelFilter(const CChannelFilter&) = default;

    IFilter* Clone() const override { return new CChannelFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        static const CFilterProductInfo& info = *new CFilterProductInfo("Vendor", "Channels", "1.0", "", "", 13);
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    void Process(const CProcessingBlock& block) override
    {
        ++processCalls;
        CBaseCoreDSPFilter::Process(block);
    }
    bool ProcessSilentInput(const CProcessingBlock& block) override
    {
        ++silentCalls;
        return CBaseCoreDSPFilter::ProcessSilentInput(block);
    }

    // Said at Init, as filters whose latency is fixed by their class do.
    bool HasConstantLatency() const override { return constantLatency; }

    bool constantLatency = false;
    int processCalls = 0;
    int silentCalls = 0;
    int midiReceived = 0;
    int seenInputs = -1;
    float firstInput[8] = {};
    bool inputSilent[8] = {};

protected:
    void UpdateParams(const Tavrel::Containers::IConstValueVector<double>& values) override
    {
        m_gain = static_cast<float>(values.GetValue(0));
    }
    void OnInit(const CAudioInitSettings&) override { ResizeLines(); }
    void OnReset() override { ResizeLines(); }

    void DoProcess(const CProcessingBlock& block) override
    {
        if (block.midiInput != nullptr)
            midiReceived += block.midiInput->GetCount();
        if (block.midiOutput != nullptr)
        {
            CMIDIEvent own;
            own.GetData()[0] = 0x90;
            own.GetData()[1] = 99;
            block.midiOutput->SendEvent(own);
        }
        const IAudioStreams* inputs = block.inputs;
        seenInputs = inputs != nullptr ? inputs->GetCount() : -1;
        for (int c = 0; c < 8 && inputs != nullptr && c < inputs->GetCount(); ++c)
        {
            const IAudioStream& in = inputs->GetItem(c);
            inputSilent[c] = in.IsSilent();
            firstInput[c] = in.GetData() != nullptr && block.samplesCount > 0 ? in.GetData()[0] : 0.0f;
        }
        if (block.outputs == nullptr)
            return;
        // Every channel of its configuration, whatever it was initialised
        // for, so that a member wider than its chain writes its wide
        // channels.
        const int inputsCount =
            inputs != nullptr ? std::min(inputs->GetCount(), m_processInfo.GetInputs().GetCount()) : 0;
        const int outputs = std::min(block.outputs->GetCount(), m_processInfo.GetOutputs().GetCount());
        for (int c = 0; c < outputs; ++c)
        {
            const IAudioStream* in = c < inputsCount ? &inputs->GetItem(c) : nullptr;
            const float* source = in != nullptr ? in->GetData() : nullptr;
            const int sourceStride = in != nullptr ? in->GetStride() : 0;
            IAudioStream& out = block.outputs->GetItem(c);
            float* target = out.GetData();
            for (int i = 0; i < block.samplesCount; ++i)
            {
                const float x = source != nullptr ? source[i * sourceStride] : 0.0f;
                target[i * out.GetStride()] = Delay(c, x) * m_gain + m_offset * static_cast<float>(c + 1);
            }
        }
    }

private:
    float Delay(int channel, float x)
    {
        if (m_latency <= 0)
            return x;
        float& slot = m_lines[channel * m_latency + m_position[channel]];
        const float y = slot;
        slot = x;
        m_position[channel] = (m_position[channel] + 1) % m_latency;
        return y;
    }
    void ResizeLines()
    {
        const int channels = m_processInfo.GetOutputs().GetCount();
        m_lines.assign(static_cast<size_t>(channels) * std::max(m_latency, 1), 0.0f);
        m_position.assign(channels, 0);
    }

    CProcessInfo m_processInfo;
    float m_gain;
    float m_offset;
    std::vector<float> m_lines;
    std::vector<int> m_position;
};

// Channels over caller-owned sample vectors.
class CChannels
{
public:
    CChannels(int channels, int samples, float fill = 0.0f)
        : m_data(channels, std::vector<float>(samples, fill)), m_pointers(channels), m_streams(channels)
    {
        for (int c = 0; c < channels; ++c)
            m_pointers[c] = m_data[c].data();
        m_streams.SetBuffers(m_pointers.data(), samples);
    }
    std::vector<float>& operator[](int channel) { return m_data[channel]; }
    CAudioStreams& Streams() { return m_streams; }

private:
    std::vector<std::vector<float>> m_data;
    std::vector<float*> m_pointers;
    CAudioStreams m_streams;
};

float Signal(int t) { return static_cast<float>(std::sin(0.07 * t) + 0.5); }

// A chain with a fixed configuration and the given members (owned).
struct CChainFixture
{
    CChainFixture(int inputs, int outputs) : chain(8) { chain.SetProcessInfo(CProcessInfo(inputs, outputs)); }

    CChannelFilter* Add(CChannelFilter* member, const char* enableName = nullptr)
    {
        chain.AddFilter(member, true);
        if (enableName != nullptr)
            chain.AddBypassParam(enableName, true);
        return member;
    }
    void Init(int maxBlockSize = 64)
    {
        CAudioInitSettings settings;
        settings.maxBlockSize = maxBlockSize;
        chain.Init(44100.0, settings);
    }
    CProcessingBlock Block(IAudioStreams* inputs, IAudioStreams* outputs, int samplesCount)
    {
        CProcessingBlock block;
        block.inputs = inputs;
        block.outputs = outputs;
        block.samplesCount = samplesCount;
        return block;
    }

    CFilterChain chain;
};

// ---------------------------------------------------------------------------
// Routing

TEST(FilterChain, MonoInputStereoOutputFeedsAStereoMemberASilentScratchChannel)
{
    CChainFixture f(1, 2);
    CChannelFilter* member = f.Add(new CChannelFilter(2, 2, 2.0f));
    f.Init();
    EXPECT_EQ(f.chain.GetRoutedChannelsCount(), 2);

    CChannels in(1, 16);
    CChannels out(2, 16, 9.0f);
    for (int i = 0; i < 16; ++i)
        in[0][i] = Signal(i);
    CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), 16);
    f.chain.Process(block);

    EXPECT_EQ(member->seenInputs, 2);
    EXPECT_TRUE(member->inputSilent[1]);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(out[0][i], 2.0f * in[0][i]);
        EXPECT_EQ(out[1][i], 0.0f);
    }
}

// A chain inside a chain reads the outer chain's streams, wherever it
// stands: first (the outer chain's inputs to its outputs) or later (in
// place). Its own wider member has its extra channel in the inner chain's
// scratch, silent, and a member that writes fewer channels than it reads
// leaves the others as they come. The host's buffers move every block.
TEST(FilterChain, AChainInsideAChainProcessesTheOuterChainsStreams)
{
    for (const bool innerFirst : {true, false})
    {
        SCOPED_TRACE(innerFirst ? "inner chain first" : "inner chain second");
        CChainFixture f(2, 2);
        CFilterChain* inner = new CFilterChain(2);
        inner->SetProcessInfo(CProcessInfo(2, 2));
        CChannelFilter* wide = new CChannelFilter(3, 3, 3.0f, 1.0f);
        inner->AddFilter(wide, true);
        inner->AddFilter(new CChannelFilter(3, 1, 5.0f), true);
        if (!innerFirst)
            f.Add(new CChannelFilter(2, 2, 2.0f));
        f.chain.AddFilter(inner, true);
        if (innerFirst)
            f.Add(new CChannelFilter(2, 2, 2.0f));
        f.Add(new CChannelFilter(2, 2, 0.5f));
        f.Init(16);
        for (int b = 0; b < 3; ++b)
        {
            SCOPED_TRACE(testing::Message() << "block " << b);
            CChannels in(2, 16);
            CChannels out(2, 16, 9.0f);
            for (int i = 0; i < 16; ++i)
            {
                in[0][i] = Signal(16 * b + i);
                in[1][i] = -Signal(16 * b + i + 3);
            }
            f.chain.Process(f.Block(&in.Streams(), &out.Streams(), 16));
            EXPECT_TRUE(wide->inputSilent[2]);
            for (int i = 0; i < 16; ++i)
            {
                // Gains of 2 before or after the inner chain's
                // (x * 3 + offset) * 5 on channel 0, x * 3 + 2 on channel 1.
                const float x0 = in[0][i];
                const float x1 = in[1][i];
                const float expected0 =
                    innerFirst ? ((x0 * 3.0f + 1.0f) * 5.0f) * 2.0f * 0.5f : ((x0 * 2.0f) * 3.0f + 1.0f) * 5.0f * 0.5f;
                const float expected1 =
                    innerFirst ? (x1 * 3.0f + 2.0f) * 2.0f * 0.5f : ((x1 * 2.0f) * 3.0f + 2.0f) * 0.5f;
                ASSERT_EQ(out[0][i], expected0) << i;
                ASSERT_EQ(out[1][i], expected1) << i;
            }
        }
    }
}

TEST(FilterChain, ChannelsAMemberDoesNotProduceCarryItsInputOn)
{
    CChainFixture f(2, 2);
    f.Add(new CChannelFilter(1, 1, 2.0f));
    f.Add(new CChannelFilter(1, 1, 3.0f));
    f.Init();

    CChannels in(2, 16);
    CChannels out(2, 16, 9.0f);
    for (int i = 0; i < 16; ++i)
    {
        in[0][i] = Signal(i);
        in[1][i] = -Signal(i + 5);
    }
    CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), 16);
    f.chain.Process(block);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(out[0][i], 6.0f * in[0][i]);
        EXPECT_EQ(out[1][i], in[1][i]); // copied by the first member, kept by the second
    }
}

TEST(FilterChain, ChannelsWiderThanTheChainLiveInScratchAndReachLaterMembers)
{
    CChainFixture f(2, 2);
    f.Add(new CChannelFilter(4, 4, 1.0f, 1.0f)); // out c = in c + (c + 1)
    CChannelFilter* second = f.Add(new CChannelFilter(4, 4, 1.0f));
    f.Init();
    EXPECT_EQ(f.chain.GetRoutedChannelsCount(), 4);
    EXPECT_EQ(f.chain.GetSubFilterMaxChannels(0), 2);

    CChannels in(2, 16, 0.5f);
    CChannels out(2, 16, 9.0f);
    for (int k = 0; k < 2; ++k) // the second block finds the scratch silenced again
    {
        CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), 16);
        f.chain.Process(block);
        EXPECT_EQ(second->seenInputs, 4);
        EXPECT_EQ(second->firstInput[0], 1.5f);
        EXPECT_EQ(second->firstInput[1], 2.5f);
        EXPECT_EQ(second->firstInput[2], 3.0f);
        EXPECT_EQ(second->firstInput[3], 4.0f);
        EXPECT_EQ(out[0][7], 1.5f);
        EXPECT_EQ(out[1][7], 2.5f);
    }
}

// With fewer inputs than outputs, the input and the output part of the
// tables share scratch streams: the first member's channels from the
// chain's output count up are overwritten by the pass-through of its inputs.
TEST(FilterChain, UnequalSidesOverwriteTheFirstMembersWideChannelsWithItsInputs)
{
    CChainFixture f(1, 2);
    f.Add(new CChannelFilter(3, 3, 1.0f, 1.0f));
    CChannelFilter* second = f.Add(new CChannelFilter(3, 3, 1.0f));
    f.Init();
    CChannels in(1, 8, 0.5f);
    CChannels out(2, 8, 9.0f);
    CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), 8);
    f.chain.Process(block);
    EXPECT_EQ(second->firstInput[0], 1.5f);
    EXPECT_EQ(second->firstInput[1], 2.0f);
    EXPECT_EQ(second->firstInput[2], 0.0f);
}

TEST(FilterChain, BlocksWithoutInputStreamsRouteSilence)
{
    CChainFixture f(2, 2);
    CChannelFilter* member = f.Add(new CChannelFilter(2, 2, 2.0f, 1.0f));
    f.Init();
    CChannels out(2, 8, 9.0f);
    CProcessingBlock block = f.Block(nullptr, &out.Streams(), 8);
    f.chain.Process(block);
    EXPECT_EQ(member->seenInputs, 2);
    EXPECT_EQ(member->firstInput[0], 0.0f);
    EXPECT_EQ(out[0][3], 1.0f);
    EXPECT_EQ(out[1][3], 2.0f);
}

// ---------------------------------------------------------------------------
// Silent input

TEST(FilterChain, SilentInputRunsSilentPathsUntilAMemberStillHasATail)
{
    CChainFixture f(2, 2);
    CChannelFilter* first = f.Add(new CChannelFilter(1, 1, 2.0f, 0.0f, 0, 0));
    // Mono too, so that nothing but the chain clears channel 1 before the
    // third member reads it.
    CChannelFilter* second = f.Add(new CChannelFilter(1, 1, 2.0f, 0.0f, 0, 100000));
    CChannelFilter* third = f.Add(new CChannelFilter(2, 2, 2.0f));
    f.Init();

    CEmptyStreams silence(2, 16);
    CChannels out(2, 16, 9.0f);
    CProcessingBlock block = f.Block(&silence, &out.Streams(), 16);
    EXPECT_TRUE(f.chain.ProcessSilentInput(block));
    EXPECT_EQ(first->silentCalls, 1);
    EXPECT_EQ(second->silentCalls, 1);
    EXPECT_EQ(third->silentCalls, 0);
    EXPECT_EQ(third->processCalls, 1);
    // Channel 1 was silenced after the first member, not left at 9.
    EXPECT_EQ(third->firstInput[1], 0.0f);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(out[0][i], 0.0f);
        EXPECT_EQ(out[1][i], 0.0f);
    }
}

TEST(FilterChain, SilentInputWithoutTailsAnswersFalse)
{
    CChainFixture f(2, 2);
    CChannelFilter* members[3] = {f.Add(new CChannelFilter(1, 1, 2.0f)), f.Add(new CChannelFilter(2, 2, 2.0f)),
                                  f.Add(new CChannelFilter(2, 2, 2.0f))};
    f.Init();
    CEmptyStreams silence(2, 16);
    CChannels out(2, 16, 9.0f);
    CProcessingBlock block = f.Block(&silence, &out.Streams(), 16);
    EXPECT_FALSE(f.chain.ProcessSilentInput(block));
    for (CChannelFilter* member : members)
    {
        EXPECT_EQ(member->silentCalls, 1);
        EXPECT_EQ(member->processCalls, 0);
    }
    EXPECT_EQ(out[0][4], 0.0f);
    EXPECT_EQ(out[1][4], 0.0f);
}

// A host points its streams at new buffers for every block and the flags
// stay as they were: a chain output cleared in the last block is still
// flagged silent over a buffer that holds other audio now.
TEST(FilterChain, SilentInputClearsOutputsAlreadyFlaggedSilent)
{
    CChainFixture f(2, 2);
    f.Add(new CChannelFilter(1, 1, 2.0f));
    f.Add(new CChannelFilter(1, 1, 2.0f));
    f.Init();
    CEmptyStreams silence(2, 16);
    CChannels out(2, 16, 9.0f);
    CProcessingBlock block = f.Block(&silence, &out.Streams(), 16);
    EXPECT_FALSE(f.chain.ProcessSilentInput(block));
    ASSERT_TRUE(out.Streams().GetItem(1).IsSilent());
    ASSERT_TRUE(out.Streams().GetItem(0).IsSilent());

    std::vector<float> left(16, 9.0f);
    std::vector<float> right(16, 9.0f);
    out.Streams().GetStream(0).SetBuffer(left.data(), 16, 1);
    out.Streams().GetStream(1).SetBuffer(right.data(), 16, 1);
    EXPECT_FALSE(f.chain.ProcessSilentInput(block));
    EXPECT_EQ(left, std::vector<float>(16, 0.0f));
    EXPECT_EQ(right, std::vector<float>(16, 0.0f));
}

// A bypassed member with latency keeps its delayed dry tail when the input
// falls silent, and the members after it carry that tail on.
TEST(FilterChain, BypassedChainWithLatencyKeepsItsDelayedDryTailOnSilentInput)
{
    CChainFixture f(1, 1);
    f.Add(new CChannelFilter(1, 1, 2.0f, 0.0f, 64, 0), "A");
    f.Add(new CChannelFilter(1, 1, 3.0f, 0.0f, 0, 0), "B");
    f.chain.SetBypassRampTime(0.0);
    f.Init(128);
    f.chain.SetBypass(true);
    EXPECT_EQ(f.chain.GetLatency(), 64);

    CChannels in(1, 128);
    CChannels out(1, 128);
    for (int t = 0; t < 128; ++t)
        in[0][t] = Signal(t);
    CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), 128);
    f.chain.Process(block);
    for (int t = 64; t < 128; ++t)
        ASSERT_EQ(out[0][t], in[0][t - 64]);

    for (int k = 0; k < 3; ++k)
    {
        CEmptyStreams silence(1, 32);
        CChannels tail(1, 32, 9.0f);
        CProcessingBlock silent = f.Block(&silence, &tail.Streams(), 32);
        const bool answer = f.chain.ProcessSilentInput(silent);
        EXPECT_EQ(answer, k < 2) << "block " << k;
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(tail[0][i], k < 2 ? in[0][64 + 32 * k + i] : 0.0f) << "block " << k << " sample " << i;
    }
}

// The plug-in core's way: one manager over the whole chain, which counts
// every member's latency.
TEST(FilterChain, ManagerOverAChainDelaysTheDrySignalByTheChainLatency)
{
    CChainFixture f(1, 1);
    f.Add(new CChannelFilter(1, 1, 2.0f, 0.0f, 40, 0));
    f.Add(new CChannelFilter(1, 1, 2.0f, 0.0f, 24, 0));
    f.Init(256);
    EXPECT_EQ(f.chain.GetLatency(), 64);
    CFilterBypassManager manager;
    manager.SetBypass(true);
    manager.Init(f.chain, 44100.0, 256);
    manager.SetRampTime(10.0);

    CChannels in(1, 256);
    CChannels out(1, 256);
    for (int t = 0; t < 256; ++t)
        in[0][t] = Signal(t);
    CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), 256);
    manager.Process(block);
    for (int t = 0; t < 256; ++t)
        ASSERT_EQ(out[0][t], t < 64 ? 0.0f : in[0][t - 64]);

    CEmptyStreams silence(1, 64);
    CChannels tail(1, 64);
    CProcessingBlock silent = f.Block(&silence, &tail.Streams(), 64);
    EXPECT_TRUE(manager.ProcessSilentInput(silent));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(tail[0][i], in[0][192 + i]);
    EXPECT_FALSE(manager.ProcessSilentInput(silent));
}

// A member whose class fixes its latency: what it has at Init it keeps.
class CConstantChannelFilter : public CChannelFilter
{
public:
    using CChannelFilter::CChannelFilter;
    IFilter* Clone() const override { return new CConstantChannelFilter(*this); }
    bool HasConstantLatency() const override { return true; }
};

// A chain's latency is constant only when every member's is; a manager over
// such a chain with latency still delays the dry signal (its lines record),
// and without latency passes the input itself.
TEST(FilterChain, ConstantLatencyOfMembersHoldsForTheChainAndItsDryLines)
{
    struct CCase
    {
        const char* name;
        std::vector<int> latencies;
        bool lastIsPlain;
        bool constant;
    } cases[] = {{"constant, without latency", {0, 0}, false, true},
                 {"constant, with latency", {40, 24}, false, true},
                 {"one member not constant", {40, 24}, true, false}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CChainFixture f(1, 1);
        for (size_t m = 0; m < c.latencies.size(); ++m)
        {
            if (c.lastIsPlain && m + 1 == c.latencies.size())
                f.Add(new CChannelFilter(1, 1, 2.0f, 0.0f, c.latencies[m], 0));
            else
                f.Add(new CConstantChannelFilter(1, 1, 2.0f, 0.0f, c.latencies[m], 0));
        }
        f.Init(256);
        EXPECT_EQ(c.constant, f.chain.HasConstantLatency());
        const int latency = f.chain.GetLatency();

        CFilterBypassManager manager;
        manager.SetBypass(true);
        manager.Init(f.chain, 44100.0, 256);
        manager.SetRampTime(10.0);
        for (int round = 0; round < 2; ++round)
        {
            CChannels in(1, 256);
            CChannels out(1, 256);
            for (int t = 0; t < 256; ++t)
                in[0][t] = Signal(256 * round + t);
            manager.Process(f.Block(&in.Streams(), &out.Streams(), 256));
            for (int t = 0; t < 256; ++t)
            {
                const int source = 256 * round + t - latency;
                ASSERT_EQ(out[0][t], source < 0 ? 0.0f : Signal(source)) << "round " << round << " sample " << t;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Tail, latency, enable parameters and MIDI

TEST(FilterChain, TailIsTheSumOrEndlessAndLatencyCountsBypassedMembers)
{
    CChainFixture f(1, 1);
    f.Add(new CChannelFilter(1, 1, 1.0f, 0.0f, 8, 10));
    f.Add(new CChannelFilter(1, 1, 1.0f, 0.0f, 16, 20), "Second");
    f.chain.SetBypassRampTime(0.0);
    f.Init();
    EXPECT_EQ(f.chain.GetTailSize(), 30);
    CFilterProperties values;
    values.Init(f.chain);
    values.GetParamValues().SetValue(0, 0.0); // "Second" off
    f.chain.SetProperties(values);
    EXPECT_TRUE(f.chain.GetFilterItem(1)->IsFilterBypassed());
    EXPECT_EQ(f.chain.GetLatency(), 24);

    f.Add(new CChannelFilter(1, 1, 1.0f, 0.0f, 0, -1));
    EXPECT_EQ(f.chain.GetTailSize(), -1);
}

// Only what is heard at the outputs makes the tail: a member without output
// channels (a meter) only watches, and a member steadily bypassed passes the
// dry signal. A member still fading out is heard until its fade ends.
TEST(FilterChain, TailCountsOnlyMembersThatAreHeard)
{
    struct CMember
    {
        int outputs;
        int tail;
        bool enabled;
    };
    struct CCase
    {
        const char* name;
        std::vector<CMember> members;
        int expected;
    };
    const CCase cases[] = {
        {"a watcher's tail", {{1, 10, true}, {0, 5000, true}}, 10},
        {"an endless watcher", {{1, 10, true}, {0, -1, true}}, 10},
        {"a bypassed member", {{1, 10, true}, {1, 700, false}, {1, 30, true}}, 40},
        {"a bypassed endless member", {{1, 10, true}, {1, -1, false}}, 10},
        {"every member bypassed", {{1, 10, false}, {1, 20, false}}, 0},
        {"an enabled endless member", {{1, 10, true}, {1, -1, true}, {0, 90, true}}, -1},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CChainFixture f(1, 1);
        for (std::size_t i = 0; i < test.members.size(); ++i)
        {
            const CMember& member = test.members[i];
            f.Add(new CChannelFilter(1, member.outputs, 1.0f, 0.0f, 0, member.tail),
                  member.enabled ? nullptr : "Enable");
        }
        f.chain.SetBypassRampTime(0.0);
        f.Init();
        CFilterProperties values;
        values.Init(f.chain);
        for (int p = 0; p < values.GetParamValues().GetCount(); ++p)
            values.GetParamValues().SetValue(p, 0.0); // every enable parameter off
        f.chain.SetProperties(values);
        EXPECT_EQ(f.chain.GetTailSize(), test.expected);
    }

    // Nested: a section whose only tail is its meter's adds nothing.
    CChainFixture outer(1, 1);
    CFilterChain* section = new CFilterChain(2);
    section->SetProcessInfo(CProcessInfo(1, 1));
    section->AddFilter(new CChannelFilter(1, 1, 1.0f));
    section->AddFilter(new CChannelFilter(1, 0, 1.0f, 0.0f, 0, 9000));
    outer.chain.AddFilter(section, true);
    outer.Add(new CChannelFilter(1, 1, 1.0f, 0.0f, 0, 25));
    outer.Init();
    EXPECT_EQ(outer.chain.GetTailSize(), 25);
}

TEST(FilterChain, ABypassedMemberIsHeardUntilItsFadeEnds)
{
    CChainFixture f(1, 1);
    f.Add(new CChannelFilter(1, 1, 1.0f, 0.0f, 0, 300), "On");
    f.chain.SetBypassRampTime(1.0); // 44 samples per fade phase
    f.Init();
    CFilterProperties values;
    values.Init(f.chain);
    f.chain.SetProperties(values);
    EXPECT_EQ(f.chain.GetTailSize(), 300);

    values.GetParamValues().SetValue(0, 0.0);
    values.GetDirtyFlags(kParamValues).GetItem(0).SetDirty();
    f.chain.SetProperties(values);
    EXPECT_EQ(f.chain.GetTailSize(), 300); // fading out: still heard

    CChannels in(1, 64, 0.5f);
    CChannels out(1, 64);
    CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), 64);
    for (int i = 0; i < 4; ++i)
        f.chain.Process(block);
    EXPECT_EQ(f.chain.GetFilterItem(0)->GetBypassManager()->GetState(), CFilterBypassManager::kStateSteady);
    EXPECT_EQ(f.chain.GetTailSize(), 0);
}

TEST(FilterChain, EachMemberWithAnEnableParameterHasItsOwnBypassManager)
{
    CChainFixture f(1, 1);
    f.Add(new CChannelFilter(1, 1, 2.0f), "A");
    f.Add(new CChannelFilter(1, 1, 3.0f), "B");
    f.Add(new CChannelFilter(1, 1, 5.0f));
    f.chain.SetBypassRampTime(0.0);
    f.Init();
    const CFilterBypassManager* a = f.chain.GetFilterItem(0)->GetBypassManager();
    const CFilterBypassManager* b = f.chain.GetFilterItem(1)->GetBypassManager();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetFilter(), f.chain.GetFilter(0));
    EXPECT_EQ(f.chain.GetFilterItem(2)->GetBypassManager(), nullptr);

    struct
    {
        double a;
        double b;
        float gain;
    } cases[] = {{1.0, 1.0, 30.0f}, {0.0, 1.0, 15.0f}, {1.0, 0.0, 10.0f}, {0.0, 0.0, 5.0f}};
    for (const auto& c : cases)
    {
        CFilterProperties values;
        values.Init(f.chain);
        values.GetParamValues().SetValue(0, c.a);
        values.GetParamValues().SetValue(1, c.b);
        f.chain.SetProperties(values);
        CChannels in(1, 8, 0.5f);
        CChannels out(1, 8);
        CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), 8);
        f.chain.Process(block);
        EXPECT_FLOAT_EQ(out[0][3], 0.5f * c.gain) << c.a << " " << c.b;
    }
}

namespace {

// One block of a chain with two incoming events (notes 60 and 61) on the
// normal or the silent-input path: how many of the events that left were
// the incoming ones, and how many the members' own (note 99).
struct CMIDICount
{
    int forwarded = 0;
    int own = 0;
};

CMIDICount RunMIDIBlock(CChainFixture& f, bool silent)
{
    CBufferMIDITarget events(4);
    CMIDIEvent note;
    note.GetData()[0] = 0x90;
    note.GetData()[1] = 60;
    events.SendEvent(note);
    note.GetData()[1] = 61;
    events.SendEvent(note);
    CBufferMIDITarget received(32);
    CChannels in(1, 8, 0.5f);
    CEmptyStreams silence(1, 8);
    CChannels out(1, 8);
    IAudioStreams* inputs = silent ? static_cast<IAudioStreams*>(&silence) : &in.Streams();
    CProcessingBlock block = f.Block(inputs, &out.Streams(), 8);
    block.midiInput = &events.GetEvents();
    block.midiOutput = &received;
    if (silent)
        f.chain.ProcessSilentInput(block);
    else
        f.chain.Process(block);
    CMIDICount count;
    for (int i = 0; i < received.GetEvents().GetCount(); ++i)
        (received.GetEvents().GetItem(i).GetData()[1] == 99 ? count.own : count.forwarded) += 1;
    return count;
}

} // namespace

TEST(FilterChain, BypassedMembersForwardTheChainsMIDIOnce)
{
    struct
    {
        bool bypassed[3];
        int forwarded;
        int own;
    } cases[] = {{{true, true, true}, 2, 0}, {{true, false, true}, 2, 1}, {{false, true, true}, 2, 1},
                 {{false, false, false}, 0, 3}};
    for (const auto& c : cases)
    {
        CChainFixture f(1, 1);
        f.Add(new CChannelFilter(1, 1, 1.0f), "A");
        f.Add(new CChannelFilter(1, 1, 1.0f), "B");
        f.Add(new CChannelFilter(1, 1, 1.0f), "C");
        f.chain.SetBypassRampTime(0.0);
        f.Init();
        CFilterProperties values;
        values.Init(f.chain);
        for (int m = 0; m < 3; ++m)
            values.GetParamValues().SetValue(m, c.bypassed[m] ? 0.0 : 1.0);
        f.chain.SetProperties(values);

        const CMIDICount processed = RunMIDIBlock(f, false);
        EXPECT_EQ(processed.forwarded, c.forwarded);
        EXPECT_EQ(processed.own, c.own);
        // On the silent path too (members without a tail do not process):
        // never more than one forward.
        EXPECT_LE(RunMIDIBlock(f, true).forwarded, 2);
    }
}

// A chain inside a chain hands its members the same input list: however
// many bypassed members, at whatever depth, pass it through, each event
// leaves the outer chain once; the members' own events all leave.
TEST(FilterChain, NestedChainsForwardTheMIDIOnce)
{
    struct
    {
        bool a, x, y, c; // enabled
        int forwarded;
        int own;
    } cases[] = {
        {true, true, true, true, 0, 4},   {false, false, true, true, 2, 2}, {true, false, false, false, 2, 1},
        {false, false, false, false, 2, 0}, {true, true, false, true, 2, 3}, {false, true, true, true, 2, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << c.x << c.y << c.c);
        // Outer: A, a section of X and Y, C; the section's enables are the
        // outer chain's parameters X and Y.
        CChainFixture f(1, 1);
        f.Add(new CChannelFilter(1, 1, 1.0f), "A");
        CFilterChain* section = new CFilterChain(2);
        section->SetProcessInfo(CProcessInfo(1, 1));
        section->AddFilter(new CChannelFilter(1, 1, 1.0f), true);
        section->AddBypassParam("X", true);
        section->AddFilter(new CChannelFilter(1, 1, 1.0f), true);
        section->AddBypassParam("Y", true);
        section->SetBypassRampTime(0.0);
        f.chain.AddFilter(section, true);
        f.chain.MapAllInputParams();
        f.Add(new CChannelFilter(1, 1, 1.0f), "C");
        f.chain.SetBypassRampTime(0.0);
        f.Init();

        CFilterProperties values;
        values.Init(f.chain);
        const auto& infos = f.chain.GetInputParamInfos();
        ASSERT_EQ(infos.GetCount(), 4);
        for (int p = 0; p < infos.GetCount(); ++p)
        {
            const std::string name = infos.GetItem(p).GetName();
            const bool on = name == "A" ? c.a : name == "X" ? c.x : name == "Y" ? c.y : c.c;
            values.GetParamValues().SetValue(p, on ? 1.0 : 0.0);
        }
        f.chain.SetProperties(values);

        const CMIDICount processed = RunMIDIBlock(f, false);
        EXPECT_EQ(processed.forwarded, c.forwarded);
        EXPECT_EQ(processed.own, c.own);
        // Members without a tail do not process silence: only the forwards
        // count there.
        EXPECT_EQ(RunMIDIBlock(f, true).forwarded, c.forwarded);
    }
}

// A member held bypassed inside the chain, reading and writing the chain's
// streams, is handed the block as its bypass manager's Process hands it:
// processed from silence while its tail lasts, afterwards only counting the
// silence it skips, its output the dry signal throughout, the chain's MIDI
// input forwarded once. Whether its latency is fixed, or is 0, whether it
// writes fewer channels than it reads, or whether variations come with the
// block, changes nothing of that.
TEST(FilterChain, ABypassedMemberOfTheChainIsSkippedAsItsManagerSkipsIt)
{
    struct
    {
        const char* what;
        bool constantLatency;
        int latency;
        int tail;
        bool variations;
        int outputs;
    } cases[] = {
        {"fixed latency 0, no tail", true, 0, 0, false, 2},
        {"fixed latency 0, tail of two blocks", true, 0, 32, false, 2},
        {"one output of two inputs", true, 0, 32, false, 1},
        {"latency read every block", false, 0, 32, false, 2},
        {"fixed latency 3", true, 3, 0, false, 2},
        {"with variations", true, 0, 32, true, 2},
    };
    const int kBlock = 16;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CChainFixture f(2, 2);
        f.Add(new CChannelFilter(2, 2, 2.0f));
        CChannelFilter* bypassed = f.Add(new CChannelFilter(2, c.outputs, 5.0f, 1.0f, c.latency, c.tail), "B");
        bypassed->constantLatency = c.constantLatency;
        f.Add(new CChannelFilter(2, 2, 3.0f));
        f.chain.SetBypassRampTime(0.0);
        f.Init(kBlock);
        CFilterProperties values;
        values.Init(f.chain);
        values.GetParamValues().SetValue(0, 0.0);
        f.chain.SetProperties(values);
        CFilterPropertiesVariations variations;
        variations.Init(f.chain, 1);
        variations.GetStartProperties().GetParamValues().SetValue(0, 0.0);
        variations.GetEndProperties().GetParamValues().SetValue(0, 0.0);
        variations.ComputeVariations(kBlock);

        std::vector<float> history;
        for (int b = 0; b < 5; ++b)
        {
            SCOPED_TRACE(testing::Message() << "block " << b);
            CChannels in(2, kBlock);
            for (int i = 0; i < kBlock; ++i)
            {
                in[0][i] = Signal(b * kBlock + i);
                in[1][i] = -Signal(b * kBlock + i);
                history.push_back(in[0][i]);
            }
            CChannels out(2, kBlock, 9.0f);
            CBufferMIDITarget events(2);
            CMIDIEvent note;
            note.GetData()[0] = 0x90;
            note.GetData()[1] = 60;
            events.SendEvent(note);
            CBufferMIDITarget received(8);
            CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), kBlock);
            block.midiInput = &events.GetEvents();
            block.midiOutput = &received;
            if (c.variations)
                block.propertiesVariations = &variations;
            const int silentBefore = bypassed->silentCalls;
            f.chain.Process(block);

            EXPECT_EQ(bypassed->processCalls, 0);
            const bool inTail = (b + 1) * kBlock <= c.tail;
            // Past the tail the silent path is only taken with variations.
            EXPECT_EQ(bypassed->silentCalls - silentBefore, inTail || c.variations ? 1 : 0);
            EXPECT_EQ(bypassed->GetSilentSamplesCount(), static_cast<std::int64_t>(b + 1) * kBlock);
            for (int i = 0; i < kBlock; ++i)
            {
                const int t = b * kBlock + i - c.latency;
                const float dry = t >= 0 ? history[t] : 0.0f;
                ASSERT_EQ(out[0][i], dry * 2.0f * 3.0f) << i;
                ASSERT_EQ(out[1][i], t >= 0 ? -dry * 2.0f * 3.0f : 0.0f) << i;
            }
            // The incoming note once, and the two enabled members' own.
            int forwarded = 0;
            for (int i = 0; i < received.GetEvents().GetCount(); ++i)
                forwarded += received.GetEvents().GetItem(i).GetData()[1] == 60 ? 1 : 0;
            EXPECT_EQ(forwarded, 1);
            EXPECT_EQ(received.GetEvents().GetCount(), 3);
        }
    }
}

namespace {

// A member whose tail some calls change: a "Gain" above 6 gives it a tail of
// 1000 samples, and a reset the tail set beforehand. It adds up the silence
// it is told it skipped.
class CSettlingFilter : public CChannelFilter
{
public:
    CSettlingFilter() : CChannelFilter(2, 2, 5.0f, 1.0f) { constantLatency = true; }

    int resetTail = 0;
    std::int64_t skipped = 0;
    // The hook says (through the base's) that more silence changes nothing.
    bool idleHook = false;

protected:
    void UpdateParams(const Tavrel::Containers::IConstValueVector<double>& values) override
    {
        CChannelFilter::UpdateParams(values);
        m_tailSize = values.GetValue(0) > 6.0 ? 1000 : 0;
    }
    void OnReset() override
    {
        CChannelFilter::OnReset();
        m_tailSize = resetTail;
    }
    void SkipSilence(int samplesCount) override
    {
        skipped += samplesCount;
        if (idleHook)
            CChannelFilter::SkipSilence(samplesCount);
    }
};

} // namespace

// A bypassed member past its tail skips block after block without being
// asked again whether it may; whatever could change that answer, through
// the chain or around it, is seen in the very next block.
TEST(FilterChain, ABypassedMemberThatKeepsSkippingSeesAnyChangeInTheNextBlock)
{
    enum EChange
    {
        kNothing,
        kSwitchedOn,
        kMemberPropertiesRaiseTheTail,
        kChainResetRaisesTheTail,
        kMemberResetRaisesTheTail,
        kInitRaisesTheTail,
        kManagerReset,
    };
    struct
    {
        const char* what;
        EChange change;
        bool processed;
        bool silentPath;
    } cases[] = {
        {"nothing", kNothing, false, false},
        {"switched on", kSwitchedOn, true, false},
        {"member's own properties set", kMemberPropertiesRaiseTheTail, false, true},
        {"chain reset", kChainResetRaisesTheTail, false, true},
        {"member reset alone", kMemberResetRaisesTheTail, false, true},
        {"chain initialised again", kInitRaisesTheTail, false, true},
        {"bypass fade reset", kManagerReset, false, false},
    };
    const int kBlock = 16;
    for (const bool idleHook : {false, true})
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(idleHook ? "hook told once a run" : "hook told every block");
        CChainFixture f(2, 2);
        f.Add(new CChannelFilter(2, 2, 2.0f));
        CSettlingFilter* member = new CSettlingFilter;
        member->idleHook = idleHook;
        f.chain.AddFilter(member, true);
        f.chain.AddBypassParam("B", true);
        f.Add(new CChannelFilter(2, 2, 3.0f));
        f.chain.SetBypassRampTime(0.0);
        f.Init(kBlock);
        CFilterProperties values;
        values.Init(f.chain);
        values.GetParamValues().SetValue(0, 0.0);
        f.chain.SetProperties(values);

        const auto run = [&](int b) {
            CChannels in(2, kBlock);
            for (int i = 0; i < kBlock; ++i)
            {
                in[0][i] = Signal(b * kBlock + i);
                in[1][i] = -Signal(b * kBlock + i);
            }
            CChannels out(2, kBlock, 9.0f);
            CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), kBlock);
            f.chain.Process(block);
            return std::vector<float>(out[0].begin(), out[0].end());
        };
        // Skipped from the first block on, and told so every block.
        for (int b = 0; b < 3; ++b)
        {
            const std::vector<float> out = run(b);
            EXPECT_EQ(out[5], Signal(b * kBlock + 5) * 2.0f * 3.0f);
        }
        EXPECT_EQ(member->processCalls, 0);
        EXPECT_EQ(member->silentCalls, 0);
        EXPECT_EQ(member->skipped, idleHook ? kBlock : 3 * kBlock);
        EXPECT_EQ(member->GetSilentSamplesCount(), 3 * kBlock);

        switch (c.change)
        {
        case kNothing:
            break;
        case kSwitchedOn:
            values.GetParamValues().SetValue(0, 1.0);
            f.chain.SetProperties(values);
            break;
        case kMemberPropertiesRaiseTheTail:
        {
            CFilterProperties own;
            own.Init(*member);
            own.GetParamValues().SetValue(0, 8.0);
            member->SetProperties(own);
            ASSERT_EQ(member->GetTailSize(), 1000);
            break;
        }
        case kChainResetRaisesTheTail:
            member->resetTail = 1000;
            f.chain.Reset();
            break;
        case kMemberResetRaisesTheTail:
            member->resetTail = 1000;
            member->Reset();
            break;
        case kInitRaisesTheTail:
            member->resetTail = 1000;
            f.Init(kBlock);
            break;
        case kManagerReset:
            f.chain.GetFilterItem(1)->GetBypassManager()->ResetRamp();
            break;
        }
        const int processedBefore = member->processCalls;
        const int silentBefore = member->silentCalls;
        const std::vector<float> out = run(3);
        EXPECT_EQ(member->processCalls - processedBefore, c.processed ? 1 : 0);
        EXPECT_EQ(member->silentCalls - silentBefore, c.silentPath ? 1 : 0);
        const float dry = Signal(3 * kBlock + 5) * 2.0f;
        EXPECT_EQ(out[5], (c.processed ? dry * 5.0f + 1.0f : dry) * 3.0f);
        if (!c.processed && !c.silentPath)
        {
            // After the manager's reset the member is asked again, which
            // begins a new run: the idle hook is told once more.
            EXPECT_EQ(member->skipped, idleHook ? (c.change == kManagerReset ? 2 : 1) * kBlock : 4 * kBlock);
            EXPECT_EQ(member->GetSilentSamplesCount(), 4 * kBlock);
        }
    }
}

// The channel counts the chain read at Init belong to the members it read
// then: a member put into an entry since is handed its own.
TEST(FilterChain, AMemberPutInSinceInitIsHandedItsOwnChannels)
{
    CChainFixture f(2, 2);
    f.Add(new CChannelFilter(2, 2, 2.0f));
    f.Add(new CChannelFilter(2, 2, 3.0f));
    f.Add(new CChannelFilter(2, 2, 5.0f));
    f.Init(8);
    CChannels in(2, 8, 0.5f);
    CChannels out(2, 8);
    CProcessingBlock block = f.Block(&in.Streams(), &out.Streams(), 8);
    f.chain.Process(block);
    EXPECT_EQ(out[0][3], 0.5f * 2.0f * 3.0f * 5.0f);

    CChannelFilter* narrow = new CChannelFilter(1, 1, 7.0f);
    CAudioInitSettings settings;
    settings.maxBlockSize = 8;
    narrow->Init(44100.0, settings);
    f.chain.GetFilterItem(1)->SetFilter(narrow, true);
    f.chain.Process(block);
    EXPECT_EQ(narrow->seenInputs, 1);
    EXPECT_EQ(out[0][3], 0.5f * 2.0f * 7.0f * 5.0f);
    // The channel it does not write carries the first member's output on.
    EXPECT_EQ(out[1][3], 0.5f * 2.0f * 5.0f);
}

// ---------------------------------------------------------------------------
// Copies and allocations

TEST(FilterChain, CloneProcessesLikeItsSourceAfterTheSourceIsGone)
{
    std::unique_ptr<CChainFixture> f(new CChainFixture(2, 2));
    f->Add(new CChannelFilter(2, 2, 2.0f, 0.0f, 3), "A");
    f->Add(new CChannelFilter(4, 4, 1.0f, 1.0f));
    f->Add(new CChannelFilter(1, 1, 3.0f));
    f->Init(32);
    std::unique_ptr<IFilter> clone(f->chain.Clone());
    f.reset();

    CChannels in(2, 32);
    CChannels out(2, 32);
    for (int i = 0; i < 32; ++i)
        in[0][i] = in[1][i] = Signal(i);
    CProcessingBlock block;
    block.inputs = &in.Streams();
    block.outputs = &out.Streams();
    block.samplesCount = 32;
    clone->Process(block); // before its own Init: safe
    CAudioInitSettings settings;
    settings.maxBlockSize = 32;
    clone->Init(44100.0, settings);
    clone->Process(block);
    for (int i = 3; i < 32; ++i)
    {
        EXPECT_FLOAT_EQ(out[0][i], (2.0f * in[0][i - 3] + 1.0f) * 3.0f);
        EXPECT_FLOAT_EQ(out[1][i], 2.0f * in[1][i - 3] + 2.0f);
    }
}

// Also when Init is not told the largest block (-1, as a host bridge passes
// it): blocks of the chain's fallback size then allocate nothing either, the
// members' bypass fades included.
TEST(FilterChain, ProcessingALongChainAllocatesNothingAfterInit)
{
    for (const int maxBlockSize : {256, -1})
    {
        SCOPED_TRACE(testing::Message() << "largest block " << maxBlockSize);
        CChainFixture f(2, 2);
        for (int m = 0; m < 24; ++m)
        {
            const int channels = m % 5 == 3 ? 4 : (m % 3 == 1 ? 1 : 2);
            f.Add(new CChannelFilter(channels, channels, 1.0f, 0.0f, m % 4 == 0 ? 8 : 0, 16),
                  m % 2 == 0 ? "Enable" : nullptr);
        }
        f.chain.SetBypassRampTime(1.0);
        f.Init(maxBlockSize);

        CFilterPropertiesVariations variations;
        variations.Init(f.chain, 1);
        variations.GetEndProperties().GetParamValues().SetValue(1, 2.0);
        variations.GetEndProperties().GetDirtyFlags(kParamValues).GetItem(1).SetDirty();
        variations.ComputeVariations(256);

        CChannels in(2, 256);
        CChannels out(2, 256);
        for (int i = 0; i < 256; ++i)
            in[0][i] = in[1][i] = Signal(i);
        CEmptyStreams silence(2, 256);
        CBufferMIDITarget events(2);
        events.SendEvent(CMIDIEvent());
        CBufferMIDITarget received(256);
        CProcessingBlock block;
        block.inputs = &in.Streams();
        block.outputs = &out.Streams();
        block.samplesCount = 256;
        block.midiInput = &events.GetEvents();
        block.midiOutput = &received;
        CProcessingBlock withVariations = block;
        withVariations.propertiesVariations = &variations;
        CProcessingBlock silent = block;
        silent.inputs = &silence;

        Tavrel::Testing::CScopedAllocationCounter counter;
        for (int k = 0; k < 16; ++k)
        {
            if (k == 2 || k == 9)
                f.chain.SetBypass(true);
            if (k == 5 || k == 12)
                f.chain.SetBypass(false);
            f.chain.Process(k % 3 == 0 ? withVariations : block);
            f.chain.ProcessSilentInput(silent);
            received.Clear();
        }
        const long long allocations = counter.GetCount();
        EXPECT_EQ(allocations, 0);
    }
}

} // namespace
