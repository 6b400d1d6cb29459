/*
 * Runs one filter per benchmark through ProcessBlocks, which builds it by kind, initialises it,
 * fills a fixed test signal and then times Process on that same block again and again. RampValue
 * supplies two value sets, from which the driver prepares two opposite ramps for the loop to swap
 * between. Steady runs prepare the ramps too but never attach them, and so stay on the values the
 * filter has after Init. MakeFilter and RampValue must handle a kind alike; in both, anything
 * unlisted counts as the compressor.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/filters/GainFilter.h"
#include "audio/filters/GateCompressor.h"
#include "audio/filters/PeakMeter.h"

// Per-block cost of the library's simple filters and of a level meter at 44.1 kHz stereo, with
// the parameters steady and with every block ramping them (the frame loop
// then advances the parameter sets and rebuilds coefficients every frame).
// Items are frames (one sample per channel).

namespace {

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::Filters::CGain;
using Tavrel::Audio::DSP::Filters::CPeakMeter;
using Tavrel::Audio::DSP::Filters::CSimpleCompressor;
using Tavrel::Audio::DSP::Filters::CSimpleGate;

const double kSampleRate = 44100.0;
const int kChannels = 2;

enum EFilterKind
{
    kGain,
    kGate,
    kCompressor,
    kMeter
};

std::unique_ptr<IFilter> MakeFilter(EFilterKind kind)
{
    switch (kind)
    {
    case kGain:
    {
        CGain::CSettings settings;
        settings.channelsCount = kChannels;
        return std::unique_ptr<IFilter>(new CGain(settings));
    }
    case kGate:
        return std::unique_ptr<IFilter>(new CSimpleGate(kChannels));
    case kMeter:
    {
        CPeakMeter::CSettings settings;
        settings.channels = kChannels;
        return std::unique_ptr<IFilter>(new CPeakMeter(settings));
    }
    case kCompressor:
    default:
        return std::unique_ptr<IFilter>(new CSimpleCompressor(kChannels));
    }
}

// Two alternating value sets per filter kind, so that a ramping block always
// moves every parameter.
double RampValue(EFilterKind kind, int index, bool odd)
{
    // The index is the filter's parameter number and is not checked here. It must stay below the
    // row length, four for the gate and the compressor and seven for the meter, so a filter that
    // gains a parameter needs a wider table first.
    switch (kind)
    {
    case kGain:
        // The index plays no part, so every parameter of the gain filter moves between the same
        // two values.
        return odd ? -12.0 : 6.0;
    case kGate:
    {
        const double values[2][4] = {{-50.0, 4.0, 5.0, 200.0}, {-30.0, 8.0, 15.0, 400.0}};
        return values[odd ? 1 : 0][index];
    }
    case kMeter:
    {
        // The last two columns are 0.0 in both rows and so do not move between the sets; the meter
        // is benchmarked only with steady parameters.
        const double values[2][7] = {{1.0, 10.0, 300.0, 1000.0, 20.0, 0.0, 0.0}, {2.0, 20.0, 500.0, 1500.0, 30.0, 0.0, 0.0}};
        return values[odd ? 1 : 0][index];
    }
    case kCompressor:
    default:
    {
        const double values[2][4] = {{-30.0, 0.25, 5.0, 200.0}, {-20.0, 0.5, 15.0, 400.0}};
        return values[odd ? 1 : 0][index];
    }
    }
}

void ProcessBlocks(benchmark::State& state, EFilterKind kind, bool ramps)
{
    const int samples = static_cast<int>(state.range(0));
    std::unique_ptr<IFilter> filter = MakeFilter(kind);
    CAudioInitSettings settings;
    settings.applyDefaults = true;
    settings.maxBlockSize = samples;
    filter->Init(kSampleRate, settings);

    std::vector<std::vector<float>> input(kChannels, std::vector<float>(samples));
    std::vector<std::vector<float>> output(kChannels, std::vector<float>(samples));
    CAudioStreams inputs(kChannels);
    CAudioStreams outputs(kChannels);
    for (int c = 0; c < kChannels; ++c)
    {
        // A sine under a sawtooth envelope, so that filters driven by level see it change within
        // the block. The envelope climbs from 0.2 towards 1.0 over 97 samples and drops back: s =
        // 96 gives about 0.99, s = 97 gives 0.2 again. A block of 64 ends at about 0.72, before
        // any drop. The signal stays below 0.5 in magnitude, and channel 1 has twice the frequency
        // of channel 0.
        for (int s = 0; s < samples; ++s)
            input[c][s] = static_cast<float>(0.5 * std::sin(0.013 * s * (c + 1)) * (0.2 + 0.8 * (s % 97) / 97.0));
        inputs.GetStream(c).SetBuffer(input[c].data(), samples, 1);
        outputs.GetStream(c).SetBuffer(output[c].data(), samples, 1);
    }

    // Two ramps prepared once, from one value set to the other and back, so
    // the timed loop holds nothing but the filter's own work.
    const int paramsCount = filter->GetInputParamInfos().GetCount();
    CFilterPropertiesVariations ramp[2];
    for (int r = 0; r < 2; ++r)
    {
        ramp[r].Init(*filter, 1);
        for (int i = 0; i < paramsCount; ++i)
        {
            // ramp[0] runs from the even set to the odd one and ramp[1] back again: for the gain
            // filter 6 to -12, then -12 to 6. Each starts where the other ends, so alternating
            // them leaves no jump between blocks.
            ramp[r].GetStartProperties().GetParams().SetValue(i, RampValue(kind, i, r == 1));
            ramp[r].GetEndProperties().GetParams().SetValue(i, RampValue(kind, i, r == 0));
            ramp[r].GetEndProperties().GetDirtyFlags(0).GetItem(i).SetDirty();
        }
        // Computed for exactly the block length processed below, once all the end values are set
        // and marked.
        ramp[r].ComputeVariations(samples);
    }

    CProcessingBlock block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.samplesCount = samples;
    int next = 0;
    for (auto _ : state)
    {
        if (ramps)
        {
            // The block takes only the address, and the array outlives the loop. No commit
            // follows, so each ramp keeps its own start and end and can serve any number of
            // blocks; next goes 0, 1, 0 and so on.
            block.propertiesVariations = &ramp[next];
            next = 1 - next;
        }
        filter->Process(block);
        benchmark::DoNotOptimize(output[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * samples);
}

void BM_GainBlock(benchmark::State& state) { ProcessBlocks(state, kGain, false); }
void BM_GainBlockRamp(benchmark::State& state) { ProcessBlocks(state, kGain, true); }
void BM_GateBlock(benchmark::State& state) { ProcessBlocks(state, kGate, false); }
void BM_GateBlockRamp(benchmark::State& state) { ProcessBlocks(state, kGate, true); }
void BM_CompressorBlock(benchmark::State& state) { ProcessBlocks(state, kCompressor, false); }
void BM_CompressorBlockRamp(benchmark::State& state) { ProcessBlocks(state, kCompressor, true); }
void BM_PeakMeterBlock(benchmark::State& state) { ProcessBlocks(state, kMeter, false); }

} // namespace

BENCHMARK(BM_GainBlock)->Arg(64)->Arg(512);
BENCHMARK(BM_GainBlockRamp)->Arg(64)->Arg(512);
BENCHMARK(BM_GateBlock)->Arg(64)->Arg(512);
BENCHMARK(BM_GateBlockRamp)->Arg(64)->Arg(512);
BENCHMARK(BM_CompressorBlock)->Arg(64)->Arg(512);
BENCHMARK(BM_CompressorBlockRamp)->Arg(64)->Arg(512);
BENCHMARK(BM_PeakMeterBlock)->Arg(64)->Arg(512);
