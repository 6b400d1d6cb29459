#include "audio/dsp/BypassManager.h"

#include "audio/dsp/AudioStreamFunctions.h"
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
// A filter that multiplies its input by a gain and delays it by its latency
// (one ring per channel). Output c reads input c; outputs without an input
// are silent. Its tail is its latency unless set otherwise. It counts its
// calls and the MIDI it receives, and sends one event (note 99) of its own
// on every processed block.

class CDelayFilter : public CBaseCoreDSPFilter
{
public:
    CDelayFilter(int inputs, int outputs, int latency, float gain) : m_processInfo(inputs, outputs), m_gain(gain)
    {
        m_latency = latency;
        m_tailSize = latency;
    }
    CDelayFilter(const CDelayFilter&) = default;

    IFilter* Clone() const override { return new CDelayFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        static const CFilterProductInfo& info = *new CFilterProductInfo("Vendor", "Delay", "1.0", "", "", 13);
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    bool HandlesBypass() const override { return handlesBypass; }
    void SetBypass(bool bypass) override
    {
        CBaseCoreDSPFilter::SetBypass(bypass);
        ++bypassCalls;
    }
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

    void SetLatency(int latency)
    {
        m_latency = latency;
        ResizeLines();
    }
    void SetTail(int samples) { m_tailSize = samples; }

    bool handlesBypass = false;
    int bypassCalls = 0;
    int processCalls = 0;
    int silentCalls = 0;
    int midiReceived = 0;

protected:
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
            own.GetData()[2] = 100;
            block.midiOutput->SendEvent(own);
        }
        if (block.outputs == nullptr)
            return;
        const int inputs = block.inputs != nullptr ? block.inputs->GetCount() : 0;
        const int outputs = std::min(block.outputs->GetCount(), m_outputsCount);
        for (int c = 0; c < outputs; ++c)
        {
            const IAudioStream* in = c < inputs ? &static_cast<const IAudioStreams*>(block.inputs)->GetItem(c) : nullptr;
            const float* source = in != nullptr ? in->GetData() : nullptr;
            const int sourceStride = in != nullptr ? in->GetStride() : 0;
            IAudioStream& out = block.outputs->GetItem(c);
            float* target = out.GetData();
            const int stride = out.GetStride();
            for (int i = 0; i < block.samplesCount; ++i)
            {
                const float x = source != nullptr ? source[i * sourceStride] : 0.0f;
                target[i * stride] = Delay(c, x) * m_gain;
            }
        }
    }

private:
    float Delay(int channel, float x)
    {
        if (m_latency <= 0)
            return x;
        std::vector<float>& line = m_lines[channel];
        int& position = m_positions[channel];
        const float y = line[position];
        line[position] = x;
        position = (position + 1) % m_latency;
        return y;
    }
    void ResizeLines()
    {
        const int channels = m_processInfo.GetOutputs().GetCount();
        m_lines.assign(channels, std::vector<float>(std::max(m_latency, 1), 0.0f));
        m_positions.assign(channels, 0);
    }

    CProcessInfo m_processInfo;
    float m_gain;
    std::vector<std::vector<float>> m_lines;
    std::vector<int> m_positions;
};

// One block's channels over caller-owned sample vectors.
class CChannels
{
public:
    CChannels(int channels, int samples)
        : m_data(channels, std::vector<float>(samples, 0.0f)), m_pointers(channels), m_streams(channels)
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

float Signal(int t) { return static_cast<float>(std::sin(0.05 * t) + 0.25 + 0.001 * t); }

// Runs `input` through the manager in blocks of `blockSize` (mono) and
// returns the output.
std::vector<float> RunMono(CFilterBypassManager& manager, const std::vector<float>& input, int blockSize)
{
    std::vector<float> output(input.size(), 0.0f);
    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        const int n = static_cast<int>(std::min<size_t>(blockSize, input.size() - start));
        CChannels in(1, n);
        CChannels out(1, n);
        std::copy(input.begin() + start, input.begin() + start + n, in[0].begin());
        CProcessingBlock block;
        block.inputs = &in.Streams();
        block.outputs = &out.Streams();
        block.samplesCount = n;
        manager.Process(block);
        std::copy(out[0].begin(), out[0].end(), output.begin() + start);
    }
    return output;
}

void ProcessOne(CFilterBypassManager& manager, float x, float* y = nullptr)
{
    CChannels in(1, 1);
    CChannels out(1, 1);
    in[0][0] = x;
    CProcessingBlock block;
    block.inputs = &in.Streams();
    block.outputs = &out.Streams();
    block.samplesCount = 1;
    manager.Process(block);
    if (y != nullptr)
        *y = out[0][0];
}

// Samples the manager spends in `state`, one-sample blocks.
int CountSamplesIn(CFilterBypassManager& manager, int state)
{
    int count = 0;
    while (manager.GetState() == state && count < 100000)
    {
        ProcessOne(manager, 0.5f);
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Fade lengths

struct CRampCase
{
    double sampleRate;
    double milliseconds;
    int latency;
    int phaseSamples;
};

class BypassRampLength : public ::testing::TestWithParam<CRampCase>
{
};

TEST_P(BypassRampLength, EachPhaseLastsTheRampTimeOrTheLatency)
{
    const CRampCase& c = GetParam();
    CDelayFilter filter(1, 1, c.latency, 2.0f);
    filter.Init(c.sampleRate, CAudioInitSettings());
    CFilterBypassManager manager;
    manager.Init(filter, c.sampleRate, 64);
    manager.SetRampTime(c.milliseconds);

    manager.SetBypass(true);
    EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateOutputCrossfade);
    EXPECT_EQ(CountSamplesIn(manager, CFilterBypassManagerBase::kStateOutputCrossfade), c.phaseSamples);
    EXPECT_EQ(CountSamplesIn(manager, CFilterBypassManagerBase::kStateInputFade), c.phaseSamples);
    EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateSteady);

    manager.SetBypass(false);
    EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateInputFade);
    EXPECT_EQ(CountSamplesIn(manager, CFilterBypassManagerBase::kStateInputFade), c.phaseSamples);
    EXPECT_EQ(CountSamplesIn(manager, CFilterBypassManagerBase::kStateOutputCrossfade), c.phaseSamples);
    EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateSteady);
    EXPECT_TRUE(manager.IsActive());
}

// A filter without latency fades over the plain ramp time: it does not
// switch at once.
INSTANTIATE_TEST_SUITE_P(Cases, BypassRampLength,
                         ::testing::Values(CRampCase{44100.0, 10.0, 0, 441}, CRampCase{48000.0, 10.0, 0, 480},
                                           CRampCase{96000.0, 10.0, 0, 960}, CRampCase{44100.0, 10.0, 100, 441},
                                           CRampCase{44100.0, 10.0, 1000, 1000},
                                           CRampCase{44100.0, 10.0, 441, 441}, CRampCase{22050.0, 5.0, 0, 111}));

TEST(BypassManager, WithoutSampleRateOrRampTimeTheSwitchIsImmediate)
{
    struct
    {
        double sampleRate;
        double milliseconds;
    } cases[] = {{0.0, 10.0}, {44100.0, 0.0}, {44100.0, -3.0}};
    for (const auto& c : cases)
    {
        CDelayFilter filter(1, 1, 0, 2.0f);
        filter.Init(44100.0, CAudioInitSettings());
        CFilterBypassManager manager;
        manager.Init(filter, c.sampleRate, 16);
        manager.SetRampTime(c.milliseconds);
        EXPECT_EQ(manager.GetStep(), 0.0f);

        float y = 0.0f;
        ProcessOne(manager, 0.5f, &y);
        EXPECT_FLOAT_EQ(y, 1.0f);
        manager.SetBypass(true);
        EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateSteady);
        ProcessOne(manager, 0.5f, &y);
        EXPECT_FLOAT_EQ(y, 0.5f);
        EXPECT_TRUE(filter.IsBypassed());
        manager.SetBypass(false);
        ProcessOne(manager, 0.5f, &y);
        EXPECT_FLOAT_EQ(y, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// The dry path

TEST(BypassManager, BypassedFilterWithLatencyOutputsItsInputDelayedByTheLatency)
{
    CDelayFilter filter(1, 1, 64, 2.0f);
    filter.Init(44100.0, CAudioInitSettings());
    CFilterBypassManager manager;
    manager.SetBypass(true); // bypassed before Init: steady from the start
    manager.Init(filter, 44100.0, 128);
    manager.SetRampTime(10.0);
    EXPECT_EQ(manager.GetLatency(), 64);
    EXPECT_TRUE(filter.IsBypassed());

    std::vector<float> input(700);
    for (int t = 0; t < 700; ++t)
        input[t] = Signal(t);
    // Block sizes below, at and above the latency.
    const int sizes[] = {37, 64, 128, 5, 100};
    std::vector<float> output;
    size_t start = 0;
    for (int k = 0; start < input.size(); ++k)
    {
        const int n = std::min<int>(sizes[k % 5], static_cast<int>(input.size() - start));
        std::vector<float> part(input.begin() + start, input.begin() + start + n);
        const std::vector<float> out = RunMono(manager, part, n);
        output.insert(output.end(), out.begin(), out.end());
        start += n;
    }
    for (int t = 0; t < 700; ++t)
        ASSERT_EQ(output[t], t < 64 ? 0.0f : input[t - 64]) << "sample " << t;
    EXPECT_EQ(filter.processCalls, 0);
}

// The same delay filter with its latency fixed by its class.
class CConstantDelayFilter : public CDelayFilter
{
public:
    using CDelayFilter::CDelayFilter;
    IFilter* Clone() const override { return new CConstantDelayFilter(*this); }
    bool HasConstantLatency() const override { return true; }
};

// A filter that says its latency cannot change lets the manager skip the dry
// lines when it has none: bypassing, enabling, fading and silent blocks give
// what they give for a filter that says nothing, sample for sample, and the
// steadily bypassed output is the input delayed by the latency.
TEST(BypassManager, ConstantLatencyChangesNoOutput)
{
    for (const int latency : {0, 24})
        for (const double ramp : {0.0, 1.0})
        {
            SCOPED_TRACE(testing::Message() << "latency " << latency << ", ramp " << ramp);
            CDelayFilter plain(1, 1, latency, 2.0f);
            CConstantDelayFilter constant(1, 1, latency, 2.0f);
            std::vector<float> outputs[2];
            std::vector<float> input(1024);
            for (int t = 0; t < 1024; ++t)
                input[t] = Signal(t);
            for (int k = 0; k < 2; ++k)
            {
                CDelayFilter& filter = k == 0 ? static_cast<CDelayFilter&>(plain) : constant;
                filter.Init(44100.0, CAudioInitSettings());
                CFilterBypassManager manager;
                manager.Init(filter, 44100.0, 64);
                manager.SetRampTime(ramp);
                const auto run = [&](int from, int to) {
                    const std::vector<float> out =
                        RunMono(manager, std::vector<float>(input.begin() + from, input.begin() + to), 16);
                    outputs[k].insert(outputs[k].end(), out.begin(), out.end());
                };
                run(0, 256);
                manager.SetBypass(true);
                run(256, 512);
                // A silent block while bypassed: the dry tail is heard.
                CChannels out(1, 64);
                CProcessingBlock block;
                block.outputs = &out.Streams();
                block.samplesCount = 64;
                manager.ProcessSilentInput(block);
                outputs[k].insert(outputs[k].end(), out[0].begin(), out[0].end());
                for (int t = 512; t < 576; ++t)
                    input[t] = 0.0f;
                manager.SetBypass(false);
                run(576, 1024);
            }
            ASSERT_EQ(outputs[0].size(), outputs[1].size());
            for (size_t t = 0; t < outputs[0].size(); ++t)
                ASSERT_EQ(outputs[0][t], outputs[1][t]) << "sample " << t;
            // Bypassed and past any fade (the ramp lasts 44 samples, at
            // least the latency): the dry input, delayed.
            for (int t = 384; t < 512; ++t)
                ASSERT_EQ(outputs[1][t], t < latency ? 0.0f : input[t - latency]) << "sample " << t;
        }
}

TEST(BypassManager, DryLinesHonourTheInputStride)
{
    CDelayFilter filter(2, 2, 3, 2.0f);
    filter.Init(44100.0, CAudioInitSettings());
    CFilterBypassManager manager;
    manager.SetBypass(true);
    manager.Init(filter, 44100.0, 8);

    // One interleaved stereo buffer of 8 frames.
    std::vector<float> interleaved(16);
    for (int i = 0; i < 16; ++i)
        interleaved[i] = static_cast<float>(i + 1);
    CAudioStream* streams = new CAudioStream[2];
    streams[0] = CAudioStream(interleaved.data(), 16, 0, 2);
    streams[1] = CAudioStream(interleaved.data(), 16, 1, 2);
    CAudioStreams inputs(2, streams, true);
    CChannels out(2, 8);
    CProcessingBlock block;
    block.inputs = &inputs;
    block.outputs = &out.Streams();
    block.samplesCount = 8;
    manager.Process(block);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(out[0][i], i < 3 ? 0.0f : interleaved[2 * (i - 3)]);
        EXPECT_EQ(out[1][i], i < 3 ? 0.0f : interleaved[2 * (i - 3) + 1]);
    }
}

// Raising the latency finds the real history where it was kept, and
// silence (never old or unwritten samples) where it was not.
TEST(BypassManager, ChangingTheLatencyNeverSendsStaleOrUnwrittenSamples)
{
    struct
    {
        int from;
        int to;
        int blockSize;
    } cases[] = {{8, 40, 64}, {8, 40, 16}, {40, 8, 16}, {0, 24, 16}, {0, 24, 64}, {8, 200, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " in blocks of " << c.blockSize);
        CDelayFilter filter(1, 1, c.from, 2.0f);
        filter.Init(44100.0, CAudioInitSettings());
        CFilterBypassManager manager;
        manager.SetBypass(true);
        manager.Init(filter, 44100.0, c.blockSize);

        std::vector<float> input(1024);
        for (int t = 0; t < 1024; ++t)
            input[t] = Signal(t);
        // A long block first leaves old samples in the lines' storage.
        std::vector<float> output = RunMono(manager, std::vector<float>(input.begin(), input.begin() + 256), 256);
        std::vector<float> more = RunMono(manager, std::vector<float>(input.begin() + 256, input.begin() + 512),
                                          c.blockSize);
        output.insert(output.end(), more.begin(), more.end());

        filter.SetLatency(c.to);
        more = RunMono(manager, std::vector<float>(input.begin() + 512, input.end()), c.blockSize);
        output.insert(output.end(), more.begin(), more.end());
        EXPECT_EQ(manager.GetLatency(), c.to);

        // Kept before the change: the last from + blockSize samples of
        // input (from >= 1), or the last block (latency 0).
        const int kept = c.from + c.blockSize;
        for (int t = 512; t < 1024; ++t)
        {
            const int source = t - c.to;
            const float expected = source >= 512 - kept ? input[source] : 0.0f;
            ASSERT_EQ(output[t], expected) << "sample " << t;
        }
    }
}

// A filter bypassed in the very block whose latency rises from 0 delays its
// dry signal by the new latency: y[n] = x[n - L]. The first L samples come
// from the block before (the lines keep at least the last block), never
// silence, and never older samples left in the lines from an earlier
// bypassed stretch. After silent blocks the history is that silence.
TEST(BypassManager, LatencyRisingAsTheFilterIsBypassedDelaysTheLastInput)
{
    struct
    {
        int latency;
        bool silentBefore; // the last active block was a silent one
        bool ramp;         // bypass crossfades instead of switching at once
    } cases[] = {{24, false, false}, {64, false, false}, {1, false, false}, {24, true, false}, {24, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "latency " << c.latency << (c.silentBefore ? ", silent before" : "")
                                        << (c.ramp ? ", ramped" : ""));
        CDelayFilter filter(1, 1, 8, 2.0f);
        filter.Init(44100.0, CAudioInitSettings());
        CFilterBypassManager manager;
        manager.Init(filter, 44100.0, 64);
        std::vector<float> input(768);
        for (int t = 0; t < 768; ++t)
            input[t] = Signal(t);
        // Bypassed with latency first: the lines fill with older history.
        manager.SetBypass(true);
        RunMono(manager, std::vector<float>(input.begin(), input.begin() + 256), 64);
        // Active without latency: the filter's own output is heard.
        manager.SetBypass(false);
        filter.SetLatency(0);
        const std::vector<float> active =
            RunMono(manager, std::vector<float>(input.begin() + 256, input.begin() + 512), 64);
        for (int t = 0; t < 256; ++t)
            ASSERT_EQ(active[t], 2.0f * input[256 + t]) << "sample " << t;
        if (c.silentBefore)
        {
            CChannels out(1, 64);
            CProcessingBlock block;
            block.outputs = &out.Streams();
            block.samplesCount = 64;
            manager.ProcessSilentInput(block);
            for (int t = 448; t < 512; ++t)
                input[t] = 0.0f; // what the filter heard in that block
        }
        if (c.ramp)
            manager.SetRampTime(1.0);
        filter.SetLatency(c.latency);
        manager.SetBypass(true);
        const std::vector<float> bypassed =
            RunMono(manager, std::vector<float>(input.begin() + 512, input.end()), 64);
        if (!c.ramp)
        {
            for (int t = 0; t < 256; ++t)
                ASSERT_EQ(bypassed[t], input[512 + t - c.latency]) << "sample " << t;
            continue;
        }
        // Crossfading: y = g x[n - L] + (1 - g) w[n], g rising from 0 to 1
        // over the ramp, w the filter's own output (its input doubled and
        // delayed by the new latency, its delay starting empty); once the
        // fade ends, y = x[n - L].
        for (int t = 0; t < 256; ++t)
        {
            const float dry = input[512 + t - c.latency];
            const float wet = t < c.latency ? 0.0f : 2.0f * input[512 + t - c.latency];
            ASSERT_GE(bypassed[t], std::min(dry, wet) - 1e-6f) << "sample " << t;
            ASSERT_LE(bypassed[t], std::max(dry, wet) + 1e-6f) << "sample " << t;
        }
        // Over the first L samples w is silent and y = (1 - g) x[n - L], the
        // dry share growing by one step (1 / 45: 1 ms at 44.1 kHz) a sample.
        const float step = 1.0f / 45.0f;
        for (int t = 0; t < c.latency; ++t)
        {
            const float dry = input[512 + t - c.latency];
            ASSERT_NEAR(bypassed[t], t * step * dry, step * std::fabs(dry) + 1e-6f) << "sample " << t;
        }
        for (int t = 100; t < 256; ++t)
            ASSERT_EQ(bypassed[t], input[512 + t - c.latency]) << "sample " << t;
    }
}

// A bypassed filter's delayed dry tail is heard when the input turns silent,
// and the answer says so even though the filter itself has nothing left.
TEST(BypassManager, SilentInputKeepsTheDelayedDryTailAndAnswersTrueWhileItLasts)
{
    CDelayFilter filter(1, 1, 64, 2.0f);
    filter.SetTail(0);
    filter.Init(44100.0, CAudioInitSettings());
    filter.SetTail(0);
    CFilterBypassManager manager;
    manager.SetBypass(true);
    manager.Init(filter, 44100.0, 128);
    manager.SetRampTime(10.0);

    std::vector<float> input(128);
    for (int t = 0; t < 128; ++t)
        input[t] = Signal(t);
    RunMono(manager, input, 128);

    for (int k = 0; k < 3; ++k)
    {
        CEmptyStreams silence(1, 32);
        CChannels out(1, 32);
        std::fill(out[0].begin(), out[0].end(), 7.0f);
        CProcessingBlock block;
        block.inputs = &silence;
        block.outputs = &out.Streams();
        block.samplesCount = 32;
        const bool answer = manager.ProcessSilentInput(block);
        if (k < 2)
        {
            EXPECT_TRUE(answer) << "block " << k;
            for (int i = 0; i < 32; ++i)
                EXPECT_EQ(out[0][i], input[128 - 64 + 32 * k + i]);
        }
        else
        {
            EXPECT_FALSE(answer);
            EXPECT_TRUE(out.Streams().GetItem(0).IsSilent());
            EXPECT_EQ(out[0][5], 0.0f);
        }
    }
}

// The same while the output still crossfades from the processed signal
// (which the filter reports silent) to the dry one.
TEST(BypassManager, SilentInputDuringTheCrossfadeAnswersTrueWhileTheDryTailIsHeard)
{
    CDelayFilter filter(1, 1, 64, 2.0f);
    filter.Init(44100.0, CAudioInitSettings());
    filter.SetTail(0);
    CFilterBypassManager manager;
    manager.Init(filter, 44100.0, 128);
    manager.SetRampTime(10.0);
    std::vector<float> input(128);
    for (int t = 0; t < 128; ++t)
        input[t] = Signal(t);
    RunMono(manager, input, 128);
    manager.SetBypass(true);

    CEmptyStreams silence(1, 32);
    CChannels out(1, 32);
    CProcessingBlock block;
    block.inputs = &silence;
    block.outputs = &out.Streams();
    block.samplesCount = 32;
    EXPECT_TRUE(manager.ProcessSilentInput(block));
    EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateOutputCrossfade);
    // The processed part is silent, so the output is dry x (1 - gain): 0 at
    // the start of the fade, then growing.
    EXPECT_EQ(out[0][0], 0.0f);
    EXPECT_NEAR(out[0][10], input[74] * (10.0f / 441.0f), 1e-5f);
}

TEST(BypassManager, BypassDuringSilenceSkipsTheInputFade)
{
    CDelayFilter filter(1, 1, 0, 2.0f);
    filter.Init(44100.0, CAudioInitSettings());
    CFilterBypassManager manager;
    manager.Init(filter, 44100.0, 512);
    manager.SetRampTime(10.0);
    manager.SetBypass(true);
    CEmptyStreams silence(1, 512);
    CChannels out(1, 512);
    CProcessingBlock block;
    block.inputs = &silence;
    block.outputs = &out.Streams();
    block.samplesCount = 512;
    manager.ProcessSilentInput(block);
    EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateSteady);
    EXPECT_FALSE(manager.IsActive());
}

// A host points its streams at new buffers for every block and the flags
// stay as they were: once the manager has answered "silent", the output is
// still flagged silent while the buffer behind it holds other audio. The
// next silent answer must be true of that buffer too.
TEST(BypassManager, SilentAnswerWritesZerosIntoOutputsAlreadyFlaggedSilent)
{
    struct CCase
    {
        const char* what;
        int latency;
        bool bypassed;
    };
    const CCase cases[] = {
        {"bypassed without latency", 0, true},
        {"bypassed, the dry tail over", 64, true},
        {"enabled", 0, false},
        {"enabled with latency", 64, false},
    };
    const int n = 32;
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDelayFilter filter(1, 1, c.latency, 2.0f);
        filter.Init(44100.0, CAudioInitSettings());
        filter.SetTail(0);
        CFilterBypassManager manager;
        manager.SetBypass(c.bypassed);
        manager.Init(filter, 44100.0, n);
        manager.SetRampTime(10.0);

        std::vector<float> first(n, 0.5f);
        float* channel = first.data();
        CAudioStreams out(1);
        out.SetBuffers(&channel, n);
        CEmptyStreams silence(1, n);
        CProcessingBlock block;
        block.inputs = &silence;
        block.outputs = &out;
        block.samplesCount = n;
        int blocks = 0;
        while (manager.ProcessSilentInput(block) && blocks < 100)
            ++blocks;
        ASSERT_TRUE(out.GetItem(0).IsSilent());

        std::vector<float> next(n, 0.5f);
        channel = next.data();
        out.SetBuffers(&channel, n);
        EXPECT_FALSE(manager.ProcessSilentInput(block));
        EXPECT_TRUE(out.GetItem(0).IsSilent());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(next[i], 0.0f) << "sample " << i;
    }
}

// ---------------------------------------------------------------------------
// The two-phase fade against a separate per-sample model of it: a mono
// filter (gain 2, delay 16), transitions at the end of the block in which a
// phase reached its end.

class CReferenceFade
{
public:
    CReferenceFade(float step, int latency) : m_step(step), m_filterLine(latency, 0.0f), m_dryLine(latency, 0.0f) {}

    void SetBypass(bool bypassed)
    {
        const bool active = !bypassed;
        if (active == m_active)
            return;
        m_active = active;
        m_step = -m_step;
        if (m_state == 2)
        {
            m_state = m_active ? 0 : 1;
            m_gain = m_active ? 0.0f : 1.0f;
        }
    }

    void Block(const float* x, float* y, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const float dry = Push(m_dryLine, m_dryPosition, x[i]);
            if (m_state == 1)
            {
                const float processed = 2.0f * Push(m_filterLine, m_filterPosition, x[i]);
                y[i] = (processed - dry) * m_gain + dry;
                Advance();
            }
            else if (m_state == 0)
            {
                Push(m_filterLine, m_filterPosition, x[i] * m_gain);
                Advance();
                y[i] = dry;
            }
            else if (m_active)
            {
                y[i] = 2.0f * Push(m_filterLine, m_filterPosition, x[i]);
            }
            else
            {
                Push(m_filterLine, m_filterPosition, 0.0f);
                y[i] = dry;
            }
        }
        const bool down = m_step < 0.0f && m_gain <= 0.0f;
        const bool up = m_step > 0.0f && m_gain >= 1.0f;
        if (m_state == 1 && down)
        {
            m_state = 0;
            m_gain = 1.0f;
        }
        else if (m_state == 1 && up)
        {
            m_state = 2;
        }
        else if (m_state == 0 && down)
        {
            m_state = 2;
        }
        else if (m_state == 0 && up)
        {
            m_state = 1;
            m_gain = 0.0f;
        }
    }
    int State() const { return m_state; }

private:
    static float Push(std::vector<float>& line, int& position, float x)
    {
        const float y = line[position];
        line[position] = x;
        position = (position + 1) % static_cast<int>(line.size());
        return y;
    }
    void Advance()
    {
        m_gain += m_step;
        m_gain = m_gain < 0.0f ? 0.0f : (m_gain > 1.0f ? 1.0f : m_gain);
    }

    int m_state = 2;
    float m_gain = 1.0f;
    float m_step;
    bool m_active = true;
    std::vector<float> m_filterLine;
    int m_filterPosition = 0;
    std::vector<float> m_dryLine;
    int m_dryPosition = 0;
};

class BypassFadeShape : public ::testing::TestWithParam<int>
{
};

TEST_P(BypassFadeShape, FollowsTheTwoPhaseFadeAndTurnsBackFromWhereItStands)
{
    const int blockSize = GetParam();
    const int latency = 16;
    CDelayFilter filter(1, 1, latency, 2.0f);
    filter.Init(44100.0, CAudioInitSettings());
    CFilterBypassManager manager;
    manager.Init(filter, 44100.0, blockSize);
    manager.SetRampTime(10.0);
    const float step = static_cast<float>(999.99995250255 / (44100.0 * 10.0));
    EXPECT_EQ(manager.GetStep(), step);
    CReferenceFade reference(step, latency);

    // Bypass requests at sample positions (applied at the first block
    // starting there or later): turn back inside the output crossfade, a
    // full bypass, turn back inside the input fade of an enable, a full
    // enable.
    struct
    {
        int at;
        bool bypassed;
    } requests[] = {{200, true}, {400, false}, {1400, true}, {2900, false}, {3100, true}, {4600, false}};
    const int length = 6400;
    size_t next = 0;
    bool sawInputFadeAfterTurn = false;
    bool turnedInFirstPhase = false;
    for (int start = 0; start < length; start += blockSize)
    {
        if (next < sizeof(requests) / sizeof(requests[0]) && start >= requests[next].at)
        {
            if (next == 1)
            {
                ASSERT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateOutputCrossfade);
                turnedInFirstPhase = true;
            }
            if (next == 3)
            {
                ASSERT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateSteady);
            }
            if (next == 4)
            {
                ASSERT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateInputFade);
            }
            manager.SetBypass(requests[next].bypassed);
            reference.SetBypass(requests[next].bypassed);
            ++next;
        }
        const int n = std::min(blockSize, length - start);
        std::vector<float> x(n);
        for (int i = 0; i < n; ++i)
            x[i] = Signal(start + i);
        std::vector<float> expected(n);
        reference.Block(x.data(), expected.data(), n);
        const std::vector<float> y = RunMono(manager, x, n);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(y[i], expected[i], 1e-6f) << "sample " << start + i;
        ASSERT_EQ(manager.GetState(), reference.State()) << "after sample " << start + n;
        if (next == 2 && manager.GetState() == CFilterBypassManagerBase::kStateInputFade)
            sawInputFadeAfterTurn = true;
    }
    EXPECT_TRUE(turnedInFirstPhase);
    // Turned back inside the first phase: steady and active again without
    // an input fade.
    EXPECT_FALSE(sawInputFadeAfterTurn);
    EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateSteady);
    EXPECT_TRUE(manager.IsActive());
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, BypassFadeShape, ::testing::Values(63, 50, 1, 128));

TEST(BypassManager, ResetRampEndsARunningFadeAtOnce)
{
    CDelayFilter filter(1, 1, 0, 2.0f);
    filter.Init(44100.0, CAudioInitSettings());
    CFilterBypassManager manager;
    manager.Init(filter, 44100.0, 64);
    manager.SetRampTime(10.0);
    manager.SetBypass(true);
    ProcessOne(manager, 0.5f);
    manager.ResetRamp();
    EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateSteady);
    EXPECT_EQ(manager.GetGain(), 0.0f);
    float y = 0.0f;
    ProcessOne(manager, 0.5f, &y);
    EXPECT_EQ(y, 0.5f);
}

// ---------------------------------------------------------------------------
// MIDI, filters that bypass themselves, latency reads

TEST(BypassManager, BypassedFilterPassesMIDIThroughAndItsOwnMIDIIsDropped)
{
    for (bool bypassed : {true, false})
    {
        CDelayFilter filter(1, 1, 0, 2.0f);
        filter.Init(44100.0, CAudioInitSettings());
        CFilterBypassManager manager;
        manager.SetBypass(bypassed);
        manager.Init(filter, 44100.0, 16);
        manager.SetRampTime(0.0);

        CBufferMIDITarget events(4);
        CMIDIEvent note;
        note.GetData()[0] = 0x90;
        note.GetData()[1] = 60;
        note.GetData()[2] = 64;
        events.SendEvent(note);
        note.GetData()[1] = 62;
        events.SendEvent(note);
        CBufferMIDITarget received(8);

        CChannels in(1, 16);
        CChannels out(1, 16);
        CProcessingBlock block;
        block.inputs = &in.Streams();
        block.outputs = &out.Streams();
        block.samplesCount = 16;
        block.midiInput = &events.GetEvents();
        block.midiOutput = &received;
        manager.Process(block);

        const auto& got = received.GetEvents();
        if (bypassed)
        {
            ASSERT_EQ(got.GetCount(), 2);
            EXPECT_EQ(got.GetItem(0).GetData()[1], 60);
            EXPECT_EQ(got.GetItem(1).GetData()[1], 62);
            EXPECT_EQ(filter.midiReceived, 0);
            EXPECT_TRUE(manager.PassesMIDIThrough());
        }
        else
        {
            ASSERT_EQ(got.GetCount(), 1);
            EXPECT_EQ(got.GetItem(0).GetData()[1], 99);
            EXPECT_EQ(filter.midiReceived, 2);
            EXPECT_FALSE(manager.PassesMIDIThrough());
        }
    }
}

TEST(BypassManager, FilterThatHandlesBypassIsOnlyForwardedTo)
{
    CDelayFilter filter(1, 1, 8, 2.0f);
    filter.handlesBypass = true;
    filter.Init(44100.0, CAudioInitSettings());
    CFilterBypassManager manager;
    manager.Init(filter, 44100.0, 16);
    manager.SetRampTime(10.0);
    manager.SetBypass(true);
    EXPECT_TRUE(filter.IsBypassed());
    EXPECT_FALSE(manager.PassesMIDIThrough());

    std::vector<float> input(32, 1.0f);
    const std::vector<float> output = RunMono(manager, input, 16);
    EXPECT_EQ(filter.processCalls, 2);
    EXPECT_EQ(output[0], 0.0f);  // the filter's own delayed output
    EXPECT_EQ(output[20], 2.0f); // processed, not dry: the filter decides
    manager.SetBypass(false);
    EXPECT_FALSE(filter.IsBypassed());
}

TEST(BypassManager, TheFilterIsToldAStateOnlyWhenItWasNotToldItLast)
{
    // A chain hands every member its enable state with every block: the same
    // state again must not reach the filter (an aggregate would hand it on to
    // all of its own members), a new one must, and so must the first one
    // after a state copied from another manager, which the filter was never
    // told.
    CDelayFilter filter(1, 1, 0, 1.0f);
    filter.Init(44100.0, CAudioInitSettings());
    CFilterBypassManager manager;
    manager.Init(filter, 44100.0, 16);
    manager.SetRampTime(10.0);
    EXPECT_EQ(filter.bypassCalls, 1); // Init tells the filter it is enabled

    CDelayFilter other(1, 1, 0, 1.0f);
    other.Init(44100.0, CAudioInitSettings());
    CFilterBypassManager bypassedSource;
    bypassedSource.Init(other, 44100.0, 16);
    bypassedSource.SetBypass(true);

    struct
    {
        const char* step;
        bool copyFromBypassedSource;
        bool bypassed;
        int calls;
        bool filterBypassed;
        bool active;
    } steps[] = {
        {"enabled again", false, false, 1, false, true},
        {"bypassed", false, true, 2, true, false},
        {"bypassed again", false, true, 2, true, false},
        {"enabled", false, false, 3, false, true},
        {"enabled again", false, false, 3, false, true},
        // The copied state is bypassed; the filter still runs enabled.
        {"bypassed after a copied state", true, true, 4, true, false},
        {"bypassed once more", false, true, 4, true, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.step);
        if (step.copyFromBypassedSource)
        {
            manager = bypassedSource;
            ASSERT_FALSE(manager.IsActive());
            ASSERT_FALSE(filter.IsBypassed());
        }
        manager.SetBypass(step.bypassed);
        EXPECT_EQ(filter.bypassCalls, step.calls);
        EXPECT_EQ(filter.IsBypassed(), step.filterBypassed);
        EXPECT_EQ(manager.IsActive(), step.active);
    }
}

TEST(BypassManager, WithoutFilterNothingHappens)
{
    CFilterBypassManager manager;
    CChannels out(1, 4);
    out[0][0] = 3.0f;
    CProcessingBlock block;
    block.outputs = &out.Streams();
    block.samplesCount = 4;
    manager.Process(block);
    EXPECT_FALSE(manager.ProcessSilentInput(block));
    EXPECT_EQ(out[0][0], 3.0f);
    EXPECT_EQ(manager.RefreshLatency(), 0);
    manager.SetBypass(true); // no filter to tell
    EXPECT_FALSE(manager.IsActive());
}

TEST(BypassManager, RefreshLatencyReadsTheFilterNow)
{
    CDelayFilter filter(1, 1, 8, 2.0f);
    filter.Init(44100.0, CAudioInitSettings());
    CFilterBypassManager manager;
    manager.Init(filter, 44100.0, 16);
    filter.SetLatency(12);
    EXPECT_EQ(manager.GetLatency(), 8);
    EXPECT_EQ(manager.RefreshLatency(), 12);
    EXPECT_EQ(manager.GetLatency(), 12);
}

// ---------------------------------------------------------------------------
// Copies and allocations

TEST(BypassManager, CopyWorksInItsOwnBuffersAfterTheSourceIsGone)
{
    CDelayFilter filterA(2, 2, 16, 2.0f);
    filterA.Init(44100.0, CAudioInitSettings());
    CDelayFilter filterC(filterA);

    std::unique_ptr<CFilterBypassManager> source(new CFilterBypassManager());
    source->Init(filterA, 44100.0, 64);
    source->SetRampTime(10.0);
    CFilterBypassManager reference;
    reference.Init(filterC, 44100.0, 64);
    reference.SetRampTime(10.0);

    std::vector<float> input(64);
    for (int t = 0; t < 64; ++t)
        input[t] = Signal(t);
    RunMono(*source, input, 64);
    RunMono(reference, input, 64);
    source->SetBypass(true);
    reference.SetBypass(true);

    // The clone of the filter (as a copied aggregate holds it).
    CDelayFilter filterB(filterA);
    CFilterBypassManager copy(*source, &filterB);
    EXPECT_EQ(copy.GetFilter(), &filterB);
    EXPECT_EQ(copy.GetState(), CFilterBypassManagerBase::kStateOutputCrossfade);
    ASSERT_EQ(copy.GetScratchStreams().GetCount(), source->GetScratchStreams().GetCount());
    for (int i = 0; i < copy.GetScratchStreams().GetCount(); ++i)
        EXPECT_NE(copy.GetScratchStreams().GetItem(i).GetData(), source->GetScratchStreams().GetItem(i).GetData());
    CFilterBypassManager unbound(*source);
    EXPECT_EQ(unbound.GetFilter(), nullptr);
    source.reset();

    // The copy crossfades exactly like a manager that never was copied.
    for (int t = 0; t < 64; ++t)
        input[t] = Signal(64 + t);
    const std::vector<float> expected = RunMono(reference, input, 64);
    const std::vector<float> got = RunMono(copy, input, 64);
    for (int t = 0; t < 64; ++t)
        ASSERT_EQ(got[t], expected[t]) << "sample " << t;

    CFilterBypassManager assigned;
    assigned.Init(filterC, 44100.0, 64);
    assigned = copy;
    EXPECT_EQ(assigned.GetFilter(), &filterC);
    EXPECT_EQ(assigned.GetState(), copy.GetState());
    EXPECT_NE(assigned.GetScratchStreams().GetItem(0).GetData(), copy.GetScratchStreams().GetItem(0).GetData());
}

TEST(BypassManager, ProcessingAllocatesNothingAfterInit)
{
    CDelayFilter filter(2, 2, 32, 2.0f);
    filter.Init(44100.0, CAudioInitSettings());
    CFilterBypassManager manager;
    manager.Init(filter, 44100.0, 256);
    manager.SetRampTime(1.0);

    CChannels in(2, 256);
    CChannels out(2, 256);
    for (int i = 0; i < 256; ++i)
        in[0][i] = in[1][i] = Signal(i);
    CEmptyStreams silence(2, 256);
    CBufferMIDITarget events(2);
    events.SendEvent(CMIDIEvent());
    CBufferMIDITarget received(64);
    CProcessingBlock block;
    block.inputs = &in.Streams();
    block.outputs = &out.Streams();
    block.samplesCount = 256;
    block.midiInput = &events.GetEvents();
    block.midiOutput = &received;
    CProcessingBlock silentBlock = block;
    silentBlock.inputs = &silence;

    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int k = 0; k < 12; ++k)
    {
        if (k == 1 || k == 6)
            manager.SetBypass(true);
        if (k == 4 || k == 9)
            manager.SetBypass(false);
        manager.Process(block);
        manager.ProcessSilentInput(silentBlock);
        received.Clear();
    }
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
}

} // namespace

namespace {

// A filter of one parameter that adds its value to its input, with a tail
// of its own and no latency. It records every value it is updated with and
// counts its calls.
class CValueFilter : public CBaseCoreDSPFilter
{
public:
    explicit CValueFilter(int tail) : m_processInfo(1, 1)
    {
        m_tailSize = tail;
        CParamInfoCollection params(1);
        params.GetStorage()[0] = CParamInfo(kParamTypeReal, -10.0, 10.0, 0.0, "Value");
        SetInputParamInfos(params);
    }
    CValueFilter(const CValueFilter&) = default;

    IFilter* Clone() const override { return new CValueFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        static const CFilterProductInfo& info = *new CFilterProductInfo("Vendor", "Value", "1.0", "", "", 13);
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    bool ProcessSilentInput(const CProcessingBlock& block) override
    {
        ++silentCalls;
        return CBaseCoreDSPFilter::ProcessSilentInput(block);
    }

    std::vector<double> values;
    int silentCalls = 0;
    int processedBlocks = 0;

protected:
    void UpdateParams(const Tavrel::Containers::IConstValueVector<double>& params) override
    {
        values.push_back(params.GetValue(0));
    }
    // The block's start and end values around the block, as filters apply
    // them themselves.
    void DoProcess(const CProcessingBlock& block) override
    {
        ++processedBlocks;
        if (block.propertiesVariations != nullptr)
            SetProperties(block.propertiesVariations->GetStartProperties());
        Write(block);
        if (block.propertiesVariations != nullptr)
            SetProperties(block.propertiesVariations->GetEndProperties());
    }

private:
    void Write(const CProcessingBlock& block)
    {
        if (block.outputs == nullptr || block.outputs->GetCount() < 1)
            return;
        IAudioStream& out = block.outputs->GetItem(0);
        const IAudioStream* in = block.inputs != nullptr && block.inputs->GetCount() > 0
                                     ? &static_cast<const IAudioStreams*>(block.inputs)->GetItem(0)
                                     : nullptr;
        const float value = values.empty() ? 0.0f : static_cast<float>(values.back());
        for (int i = 0; i < block.samplesCount; ++i)
            out.GetData()[i * out.GetStride()] = (in != nullptr ? in->GetData()[i * in->GetStride()] : 0.0f) + value;
    }

    CProcessInfo m_processInfo;
};

} // namespace

TEST(BypassManager, BypassedFilterTakesEveryBlocksValuesAndCountsItsSilenceWithVariations)
{
    // Bypassed and steady, the filter follows each block's values (ending on
    // the block's end values) and counts the silence it is given while its
    // tail lasts and after; the output is the dry input throughout.
    const int kBlock = 16;
    const struct
    {
        const char* name;
        int tail;
    } cases[] = {{"no tail", 0}, {"tail of three blocks", 3 * kBlock}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CValueFilter filter(c.tail);
        filter.Init(44100.0, CAudioInitSettings());
        CFilterBypassManager manager;
        manager.Init(filter, 44100.0, kBlock);
        manager.SetRampTime(0.0);
        manager.SetBypass(true);
        CFilterPropertiesVariations variations;
        variations.Init(filter, 1);
        for (int b = 0; b < 6; ++b)
        {
            SCOPED_TRACE(testing::Message() << "block " << b);
            variations.CommitChanges();
            variations.GetEndProperties().GetParamValues().SetValue(0, 1.0 + b);
            variations.GetEndProperties().GetDirtyFlags(0).GetItem(0).SetDirty();
            variations.ComputeVariations(kBlock);
            CChannels in(1, kBlock);
            CChannels out(1, kBlock);
            for (int i = 0; i < kBlock; ++i)
                in[0][i] = Signal(b * kBlock + i);
            CProcessingBlock block;
            block.inputs = &in.Streams();
            block.outputs = &out.Streams();
            block.samplesCount = kBlock;
            block.propertiesVariations = &variations;
            const int silentBefore = filter.silentCalls;
            const int processedBefore = filter.processedBlocks;
            manager.Process(block);

            EXPECT_EQ(filter.silentCalls - silentBefore, 1);
            const bool inTail = b * kBlock < c.tail;
            EXPECT_EQ(filter.processedBlocks - processedBefore, inTail ? 1 : 0);
            ASSERT_FALSE(filter.values.empty());
            EXPECT_EQ(filter.values.back(), 1.0 + b);
            EXPECT_EQ(filter.GetSilentSamplesCount(), static_cast<std::int64_t>(b + 1) * kBlock);
            for (int i = 0; i < kBlock; ++i)
                ASSERT_EQ(out[0][i], in[0][i]) << i;
        }
    }
}
