/*
 * Times single Process calls on one filter at a time through a shared driver,
 * ProcessEqualiserBlocks; the BM_ functions only fix a filter kind and whether its parameters
 * ramp. The driver builds the filter for the kind, initialises it, loads the first value set and
 * points the streams at noise buffers before the timed loop starts. The kind links the factory to
 * the value table: both switch on it and both fall back to the limiter, so a new kind needs a case
 * in each. The benchmark argument is the block length in frames, used both as the largest block
 * size and as the size of every block.
 */
#include <benchmark/benchmark.h>

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/filters/BiquadFilter.h"
#include "audio/filters/BrickwallLimiter.h"
#include "audio/filters/ButterworthFilters.h"
#include "audio/filters/ShelfFilters.h"

#include <memory>
#include <random>
#include <vector>

// One block of the equaliser sections, the Butterworth cut filters and the
// output limiter at 44.1 kHz stereo, with steady parameters and with a parameter ramp in every block
// (the coefficients are then recomputed after every sample).

namespace {

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IFilter;

const double kEqSampleRate = 44100.0;
// Sizes the filters, the streams and the sample buffers alike; the fill loop in
// ProcessEqualiserBlocks indexes streams and buffers up to this count, so they have to agree.
const int kEqChannels = 2;

enum EEqualiserKind
{
    kEqPeak,
    kEqLowShelf,
    kEqHighShelf,
    kEqLimiter,
    kEqHighPass,
    kEqLowPass
};

// The caller becomes the sole owner of a filter that is not yet initialised;
// ProcessEqualiserBlocks calls Init on it before setting any property or processing a block.
std::unique_ptr<IFilter> MakeEqualiserFilter(EEqualiserKind kind)
{
    using namespace Tavrel::Audio::DSP::Filters;
    switch (kind)
    {
    case kEqPeak:
        return std::unique_ptr<IFilter>(new CPeakFilter(kEqChannels));
    case kEqLowShelf:
        return std::unique_ptr<IFilter>(new CLowShelfFilter(kEqChannels));
    case kEqHighShelf:
        return std::unique_ptr<IFilter>(new CHighShelfFilter(kEqChannels));
    case kEqHighPass:
    case kEqLowPass:
    {
        CButterworthFilter::CSettings settings;
        settings.channelsCount = kEqChannels;
        // Equals the largest second value that EqualiserValues gives the cut filters, 20.0, so
        // look at both when changing either.
        settings.maxOrder = 20;
        if (kind == kEqHighPass)
            return std::unique_ptr<IFilter>(new CButterworthHighPassFilter(settings));
        return std::unique_ptr<IFilter>(new CButterworthLowPassFilter(settings));
    }
    case kEqLimiter:
    default:
    {
        CBrickwallLimiter::CSettings settings;
        settings.channelsCount = kEqChannels;
        settings.privateOutputs = true;
        return std::unique_ptr<IFilter>(new CBrickwallLimiter(settings));
    }
    }
}

// The two parameter sets a ramping block alternates between.
std::vector<double> EqualiserValues(EEqualiserKind kind, bool odd)
{
    // The position in each vector is the parameter index the driver passes to SetValue, so the
    // order has to follow the filter's own parameter list. The peak filter has three values and
    // the other kinds two; the driver loops over the vector's size and writes no parameter beyond
    // it.
    switch (kind)
    {
    case kEqPeak:
        return odd ? std::vector<double>{1200.0, 0.8, 9.0} : std::vector<double>{900.0, 1.2, -6.0};
    case kEqLowShelf:
    case kEqHighShelf:
        return odd ? std::vector<double>{400.0, 6.0} : std::vector<double>{300.0, -3.0};
    case kEqHighPass:
        // Frequency and slope: the ramp moves the order through its steps.
        return odd ? std::vector<double>{250.0, 20.0} : std::vector<double>{120.0, 8.0};
    case kEqLowPass:
        return odd ? std::vector<double>{6000.0, 20.0} : std::vector<double>{9000.0, 8.0};
    case kEqLimiter:
    default:
        return odd ? std::vector<double>{500.0, 6.0} : std::vector<double>{800.0, 0.0};
    }
}

// With ramps off the loop is a bare Process call and the prepared variations are never attached to
// the block. With ramps on, each block gets new end values, computed variations and a commit, and
// those three steps run while the clock is paused.
void ProcessEqualiserBlocks(benchmark::State& state, EEqualiserKind kind, bool ramps)
{
    const int samples = static_cast<int>(state.range(0));
    std::unique_ptr<IFilter> filter = MakeEqualiserFilter(kind);
    CAudioInitSettings init;
    init.maxBlockSize = samples;
    filter->Init(kEqSampleRate, init);

    // Steady runs stay on this set, and the first ramp begins from it.
    const std::vector<double> start = EqualiserValues(kind, false);
    {
        CFilterProperties properties;
        properties.Init(*filter);
        for (size_t i = 0; i < start.size(); ++i)
            properties.GetParams().SetValue(static_cast<int>(i), start[i]);
        filter->SetProperties(properties);
    }
    CFilterPropertiesVariations variations;
    variations.Init(*filter, 1);
    // Start and end both get the values the filter was just given, so the first ramp sets out from
    // the filter's actual settings.
    for (size_t i = 0; i < start.size(); ++i)
    {
        variations.GetStartProperties().GetParams().SetValue(static_cast<int>(i), start[i]);
        variations.GetEndProperties().GetParams().SetValue(static_cast<int>(i), start[i]);
    }

    // Loud noise, so the limiter works for its living.
    std::vector<std::vector<float>> in(kEqChannels, std::vector<float>(samples));
    std::vector<std::vector<float>> out(kEqChannels, std::vector<float>(samples));
    // The fixed seed gives every filter kind the same noise, which keeps their timings comparable.
    std::mt19937 random(1);
    // Half of this range lies beyond plus or minus 1.0, so about every second sample is over that
    // level.
    std::uniform_real_distribution<float> noise(-2.0f, 2.0f);
    CAudioStreams inputs(kEqChannels);
    CAudioStreams outputs(kEqChannels);
    for (int c = 0; c < kEqChannels; ++c)
    {
        for (float& x : in[c])
            x = noise(random);
        inputs.GetStream(c).SetBuffer(in[c].data(), samples, 1);
        outputs.GetStream(c).SetBuffer(out[c].data(), samples, 1);
    }
    CProcessingBlock block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.samplesCount = samples;

    // Begins with the odd set because the variations already start at the even one; false here
    // would make the first ramp end where it began.
    bool odd = true;
    for (auto _ : state)
    {
        if (ramps)
        {
            // Each branch yields a temporary vector; binding it to a const reference keeps it
            // alive until the end of this if block.
            const std::vector<double>& end = odd ? EqualiserValues(kind, true) : EqualiserValues(kind, false);
            state.PauseTiming();
            for (size_t i = 0; i < end.size(); ++i)
            {
                variations.GetEndProperties().GetParams().SetValue(static_cast<int>(i), end[i]);
                // Writing a value and marking it as changed are separate steps, and both are done
                // for every parameter before ComputeVariations runs.
                variations.GetEndProperties().GetDirtyFlags(0).GetItem(static_cast<int>(i)).SetDirty();
            }
            variations.ComputeVariations(samples);
            state.ResumeTiming();
            block.propertiesVariations = &variations;
            filter->Process(block);
            state.PauseTiming();
            // The start values are not written again in this loop, so moving them on is left to
            // this call. For the peak filter, parameter 0 goes from 900 to 1200 in the first block
            // and should return from 1200 to 900 in the second; from an unmoved start the second
            // would go from 900 to 900.
            variations.CommitChanges();
            state.ResumeTiming();
            odd = !odd;
        }
        else
            filter->Process(block);
        // Together these two calls make the compiler treat the output as read, so the filter's
        // writes cannot be dropped as unused.
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
    }
    // Counts frames, not channel samples: 1000 iterations of 512 give 512000 items for the stereo
    // pair.
    state.SetItemsProcessed(state.iterations() * samples);
}

void BM_PeakFilterBlock(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqPeak, false); }
void BM_PeakFilterBlockRamp(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqPeak, true); }
void BM_LowShelfFilterBlock(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqLowShelf, false); }
void BM_LowShelfFilterBlockRamp(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqLowShelf, true); }
void BM_HighShelfFilterBlock(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqHighShelf, false); }
void BM_HighShelfFilterBlockRamp(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqHighShelf, true); }
void BM_ButterworthHighPassBlock(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqHighPass, false); }
void BM_ButterworthHighPassBlockRamp(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqHighPass, true); }
void BM_ButterworthLowPassBlock(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqLowPass, false); }
void BM_ButterworthLowPassBlockRamp(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqLowPass, true); }
void BM_BrickwallLimiterBlock(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqLimiter, false); }
void BM_BrickwallLimiterBlockRamp(benchmark::State& state) { ProcessEqualiserBlocks(state, kEqLimiter, true); }

} // namespace

// Both block lengths matter: a fixed cost per block weighs eight times as much on each frame at 64
// as at 512.
BENCHMARK(BM_PeakFilterBlock)->Arg(64)->Arg(512);
BENCHMARK(BM_PeakFilterBlockRamp)->Arg(64)->Arg(512);
BENCHMARK(BM_LowShelfFilterBlock)->Arg(64)->Arg(512);
BENCHMARK(BM_LowShelfFilterBlockRamp)->Arg(64)->Arg(512);
BENCHMARK(BM_HighShelfFilterBlock)->Arg(64)->Arg(512);
BENCHMARK(BM_HighShelfFilterBlockRamp)->Arg(64)->Arg(512);
BENCHMARK(BM_ButterworthHighPassBlock)->Arg(64)->Arg(512);
BENCHMARK(BM_ButterworthHighPassBlockRamp)->Arg(64)->Arg(512);
BENCHMARK(BM_ButterworthLowPassBlock)->Arg(64)->Arg(512);
BENCHMARK(BM_ButterworthLowPassBlockRamp)->Arg(64)->Arg(512);
BENCHMARK(BM_BrickwallLimiterBlock)->Arg(64)->Arg(512);
BENCHMARK(BM_BrickwallLimiterBlockRamp)->Arg(64)->Arg(512);
