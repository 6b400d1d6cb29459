#include <benchmark/benchmark.h>

#include <vector>

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterChain.h"

using namespace Tavrel::Audio::DSP;

namespace {

// The simplest member: a stereo gain, in place.
class CBenchGain : public CBaseCoreDSPFilter
{
public:
    explicit CBenchGain(float gain) : m_processInfo(2, 2), m_gain(gain) {}
    CBenchGain(const CBenchGain&) = default;

    IFilter* Clone() const override { return new CBenchGain(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        static const CFilterProductInfo& info = *new CFilterProductInfo("Bench", "Gain", "1.0", "", "", 13);
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

protected:
    void DoProcess(const CProcessingBlock& block) override
    {
        const int channels = block.outputs->GetCount() < m_outputsCount ? block.outputs->GetCount() : m_outputsCount;
        for (int c = 0; c < channels; ++c)
        {
            const IAudioStream& in = block.inputs->GetItem(c);
            IAudioStream& out = block.outputs->GetItem(c);
            const float* source = in.GetData();
            float* target = out.GetData();
            for (int i = 0; i < block.samplesCount; ++i)
                target[i] = source[i] * m_gain;
        }
    }

private:
    CProcessInfo m_processInfo;
    float m_gain;
};

// A chain of `members` gains, every other one with an enable parameter (and
// so its own bypass manager) when `withEnable` is set.
struct CBenchChain
{
    CBenchChain(int members, bool withEnable, int blockSize) : chain(members)
    {
        for (int m = 0; m < members; ++m)
        {
            chain.AddFilter(new CBenchGain(m % 2 == 0 ? 1.001f : 0.999f), true);
            if (withEnable && m % 2 == 0)
                chain.AddBypassParam("Enable", true);
        }
        CAudioInitSettings settings;
        settings.maxBlockSize = blockSize;
        chain.Init(48000.0, settings);
    }
    CFilterChain chain;
};

void RunChain(benchmark::State& state, bool withEnable)
{
    const int members = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));
    CBenchChain bench(members, withEnable, blockSize);
    std::vector<float> left(blockSize, 0.25f);
    std::vector<float> right(blockSize, -0.25f);
    float* channels[2] = {left.data(), right.data()};
    CAudioStreams inputs(channels, 2);
    CAudioStreams outputs(channels, 2);
    inputs.SetBuffers(channels, blockSize);
    outputs.SetBuffers(channels, blockSize);
    CProcessingBlock block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.samplesCount = blockSize;
    for (auto _ : state)
    {
        bench.chain.Process(block);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
    state.counters["members"] = members;
}

// Silent blocks once every member's tail has passed: each member skips its
// block and clears its outputs.
void RunSilentChain(benchmark::State& state)
{
    const int members = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));
    CBenchChain bench(members, false, blockSize);
    std::vector<float> left(blockSize, 0.25f);
    std::vector<float> right(blockSize, -0.25f);
    float* channels[2] = {left.data(), right.data()};
    CAudioStreams outputs(channels, 2);
    outputs.SetBuffers(channels, blockSize);
    CEmptyStreams silence(2, blockSize);
    CProcessingBlock block;
    block.inputs = &silence;
    block.outputs = &outputs;
    block.samplesCount = blockSize;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.chain.ProcessSilentInput(block));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
    state.counters["members"] = members;
}

} // namespace

// One block through a long chain of plain members, in place on the outputs.
static void BM_FilterChainProcess(benchmark::State& state) { RunChain(state, false); }
BENCHMARK(BM_FilterChainProcess)->Args({24, 256})->Args({128, 256})->Args({128, 32})->Args({512, 256});

// The same with a bypass manager on every other member (steady and active).
static void BM_FilterChainProcessWithEnables(benchmark::State& state) { RunChain(state, true); }
BENCHMARK(BM_FilterChainProcessWithEnables)->Args({24, 256})->Args({128, 256})->Args({128, 32});

// Silent input through a chain whose members have no tail.
static void BM_FilterChainSilentInput(benchmark::State& state) { RunSilentChain(state); }
BENCHMARK(BM_FilterChainSilentInput)->Args({24, 256})->Args({128, 32});
