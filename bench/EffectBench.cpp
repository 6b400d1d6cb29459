/*
 * Measures the cost of the stereo effect block by block, and of its oversampling filters on their
 * own. A fixture owns the effect and its audio buffers, wires them together once and replays the
 * same input block in every iteration, so state inside the effect carries on while the input stays
 * put. Parameters are either set before the timed loop, or rewritten inside it by the automation
 * case, which hands its ramps to the same processing call. Rates are reported in sample frames.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <random>
#include <vector>

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "effect/Oversampling.h"
#include "effect/StereoDrevak.h"

using namespace Tavrel::Audio::DSP;

namespace {

const double kBenchRate = 44100.0;

// The whole stereo effect in its main configuration (2 main and 2
// side-chain inputs, 2 outputs), fed a stereo tone and a side-chain noise.
struct CEffectBench
{
    // The buffers take their final size here, since the streams are pointed at them below and
    // Process never points them elsewhere. Resizing in or out later would leave the streams on old
    // memory.
    explicit CEffectBench(int blockSize)
        : samples(blockSize), in(4, std::vector<float>(blockSize)), out(2, std::vector<float>(blockSize)), inputs(4),
          outputs(2)
    {
        CAudioInitSettings settings;
        settings.applyDefaults = true;
        // Process submits exactly this many samples, so each block is as long as the limit
        // announced here.
        settings.maxBlockSize = blockSize;
        effect.Init(kBenchRate, settings);
        for (int c = 0; c < 4; ++c)
            inputs.GetStream(c).SetBuffer(in[c].data(), blockSize, 1);
        for (int c = 0; c < 2; ++c)
            outputs.GetStream(c).SetBuffer(out[c].data(), blockSize, 1);
        // A fixed seed gives the same noise in every run, which keeps timings comparable.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        for (int i = 0; i < blockSize; ++i)
        {
            // The step is in radians per sample: 0.0627 * 44100 / (2 * pi) is about 440 Hz, and
            // 0.0411 about 288 Hz. The phase starts at zero in each block, so replaying the block
            // makes the tone jump at the seam.
            in[0][i] = 0.7f * static_cast<float>(std::sin(0.0627 * i));
            in[1][i] = 0.7f * static_cast<float>(std::sin(0.0411 * i));
            in[2][i] = noise(random);
            in[3][i] = noise(random);
        }
    }

    // Linear search by exact name; the first match wins and -1 means there is none. Set depends on
    // that -1 to pass over names the effect does not have.
    int Index(const char* name) const
    {
        const auto& infos = effect.GetInputParamInfos();
        for (int i = 0; i < infos.GetCount(); ++i)
            if (std::string(infos.GetItem(i).GetName()) == name)
                return i;
        return -1;
    }

    // Builds a fresh property set, changes the named values in it and applies them in one call. A
    // name that is not found is skipped silently, so a renamed parameter changes what is measured
    // without any error.
    void Set(const std::vector<std::pair<const char*, double>>& values)
    {
        CFilterProperties properties;
        properties.Init(effect);
        for (const auto& value : values)
            if (Index(value.first) >= 0)
                properties.GetParams().SetValue(Index(value.first), value.second);
        effect.SetProperties(properties);
    }

    // Without variations the block carries a null pointer. Whatever is passed has to outlive only
    // this call's use of the local block.
    void Process(const IConstFilterPropertiesVariations* variations = nullptr)
    {
        CProcessingBlock block;
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.samplesCount = samples;
        block.propertiesVariations = variations;
        effect.Process(block);
    }

    PluginsFilters::CStereoDrevak effect;
    int samples;
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    CAudioStreams inputs;
    CAudioStreams outputs;
};

void BM_EffectDefaults(benchmark::State& state)
{
    CEffectBench bench(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        bench.Process();
        benchmark::DoNotOptimize(bench.out[0][0]);
    }
    // Items are frames, not channel samples: 1000 iterations of 64 samples count as 64000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EffectDefaults)->Arg(64)->Arg(512);

// 4x oversampling through a steep, smoothed asymmetric curve with the
// envelope, the phase shifter, bit reduction and decimation at work.
void BM_EffectOversampledHeavyCurve(benchmark::State& state)
{
    CEffectBench bench(static_cast<int>(state.range(0)));
    // Applied once before the timed loop, so the cost of changing properties is not in the result.
    bench.Set({{"Oversample", 2.0},  {"Drive", 9.0},       {"Symmetric", 0.0},   {"X+ Down", 0.2},
               {"Y+ Down", 0.05},    {"X+ Up", 0.4},       {"Y+ Up", 0.9},       {"Y+ Max", 0.95},
               {"X- Down", -0.1},    {"Y- Down", -0.3},    {"X- Up", -0.6},      {"Y- Up", -0.7},
               {"Smooth", 60.0},     {"Rectify", 30.0},    {"Bit Depth", 12.0},  {"Decimation", 2.0},
               {"Anti Alias", 4.0},  {"Dyn Range", 80.0},  {"Shift Amount", 40.0}, {"Shift Freq", 800.0},
               {"Mix", 80.0},        {"Side Chain", 4.0}});
    for (auto _ : state)
    {
        bench.Process();
        benchmark::DoNotOptimize(bench.out[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EffectOversampledHeavyCurve)->Arg(64)->Arg(512);

// The oversampler's filters alone: a stereo frame shaped through a cubic
// beside its dry pair, at 2x or 4x (the first argument: the level), with the
// core's steep 3-section design, in two-double (second argument 0) or
// four-double lanes (1, where the processor has them). Items are frames.
void BM_OversampledPairFrames(benchmark::State& state)
{
    // At the input peak of 0.7 this gives 0.7 - 0.343 / 3, about 0.586; the curve is flat at x =
    // 1.
    struct CCubic
    {
        double Evaluate(double x) const { return x - x * x * x / 3.0; }
    };
    const int level = static_cast<int>(state.range(0));
    const bool wide = state.range(1) != 0;
    // Checked before the loop, so that the wide variant is reported as skipped rather than timed
    // in narrow lanes.
    if (wide && !Lanes::WideLanes())
    {
        state.SkipWithError("the processor has two-double lanes only");
        return;
    }
    PluginsFilters::COversampler shaped(2, 2);
    PluginsFilters::COversampler dry(2, 2);
    // Both oversamplers get the same stages, so the dry pair goes through the same filter design
    // as the shaped one.
    shaped.SetStages(level, 3, true);
    dry.SetStages(level, 3, true);
    const int frames = 512;
    // Interleaved: frame i has its left value at 2 * i and its right value at 2 * i + 1.
    std::vector<double> in(2 * frames);
    for (int i = 0; i < frames; ++i)
    {
        in[2 * i] = 0.7 * std::sin(0.0627 * i);
        in[2 * i + 1] = 0.5 * std::sin(0.0411 * i + 1.0);
    }
    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
        {
            // Fresh copies for each frame leave the input untouched, so every iteration starts
            // from the same 512 frames.
            double x0 = in[2 * i];
            double x1 = in[2 * i + 1];
            double l0 = x0;
            double l1 = x1;
            PluginsFilters::ShapeOversampledPairWithLinear(shaped, dry, CCubic(), x0, x1, l0, l1, 0, 1, level, wide);
            benchmark::DoNotOptimize(x0);
            benchmark::DoNotOptimize(x1);
            benchmark::DoNotOptimize(l0);
            benchmark::DoNotOptimize(l1);
        }
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_OversampledPairFrames)->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1});

// Every parameter moves to a new value in every block (the host's ramps),
// with every section switched on; outputs published every block.
void BM_EffectEveryParameterAutomated(benchmark::State& state)
{
    const int samples = static_cast<int>(state.range(0));
    CEffectBench bench(samples);
    const auto& infos = bench.effect.GetInputParamInfos();
    const int count = infos.GetCount();
    std::mt19937 random(7);

    // Two alternating value sets inside every range, switches on.
    std::vector<double> sets[2];
    for (auto& values : sets)
    {
        values.resize(count);
        for (int i = 0; i < count; ++i)
        {
            const auto& info = infos.GetItem(i);
            std::uniform_real_distribution<double> unit(info.GetMin(), info.GetMax());
            // A range of exactly 0 to 1 is taken for a switch and gets 1.0 in both sets, so such a
            // parameter holds its value while the others move.
            values[i] = info.GetMin() == 0.0 && info.GetMax() == 1.0 ? 1.0 : unit(random);
        }
    }
    CFilterPropertiesVariations variations;
    variations.Init(bench.effect, 1);
    for (int i = 0; i < count; ++i)
    {
        // Start and end both begin at the first set, so the first block, whose target is the
        // second set, has a real distance to cover.
        variations.GetStartProperties().GetParams().SetValue(i, sets[0][i]);
        variations.GetEndProperties().GetParams().SetValue(i, sets[0][i]);
    }
    int block = 0;
    for (auto _ : state)
    {
        variations.CommitChanges();
        // The increment comes first: block 1 heads for sets[1], block 2 for sets[0], and so on in
        // turn.
        const std::vector<double>& end = sets[++block % 2];
        for (int i = 0; i < count; ++i)
        {
            variations.GetEndProperties().GetParams().SetValue(i, end[i]);
            // Flagged for every parameter, including those whose value is the same in both sets.
            variations.GetEndProperties().GetDirtyFlags(0).GetItem(i).SetDirty();
        }
        // Has to follow the new end values and flags, and takes the same length as the block
        // processed next. This preparation is inside the timed loop, so the result includes it
        // along with the publishing of outputs.
        variations.ComputeVariations(samples);
        bench.Process(&variations);
        bench.effect.UpdateOutputParams();
        bench.effect.UpdateOutputData();
        benchmark::DoNotOptimize(bench.out[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EffectEveryParameterAutomated)->Arg(64)->Arg(512);

} // namespace
