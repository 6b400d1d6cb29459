// Real-time factor of the whole stereo effect on one reference signal: 60 s
// of stereo 44.1 kHz (two main and two side-chain channels), rendered from
// memory in blocks of the given size on one thread. Each iteration renders
// the whole minute (or the seconds TAVREL_BENCH_SECONDS gives); the "rtf"
// counter is audio seconds per CPU second.
//
//   Defaults                  every parameter at its default
//   Oversampled4x             4x oversampling through a driven, smoothed,
//                             non-identity curve (shape amount 1); also in
//                             two-double lanes only
//   EveryParameterAutomated   every section on, every parameter ramping in
//                             every block between two value sets, outputs
//                             published after every block
//
// Blocks of 512 samples are the reference; 16-sample blocks show the
// per-block bookkeeping.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/PropertiesVariations.h"
#include "datamodel/objects/ParamInfo.h"
#include "effect/StereoDrevak.h"

using namespace Tavrel::Audio::DSP;

namespace {

const double kRate = 44100.0;
// TAVREL_BENCH_SECONDS shortens the render (1 to 60 s), for instruction
// counts under a simulator.
int RenderSeconds()
{
    const char* text = std::getenv("TAVREL_BENCH_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? std::min(seconds, 60) : 60;
}
const int kFrames = RenderSeconds() * static_cast<int>(kRate);
const int kChannels = 4;

// Two tones with a slow tremolo and a little noise on the main channels,
// noise bursts on the side-chain channels. Built once, deterministically.
const std::vector<std::vector<float>>& ReferenceSignal()
{
    static const std::vector<std::vector<float>> signal = [] {
        std::vector<std::vector<float>> channels(kChannels, std::vector<float>(kFrames));
        std::mt19937 random(26);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        const double twoPi = 6.283185307179586;
        for (int i = 0; i < kFrames; ++i)
        {
            const double t = i / kRate;
            const double tremolo = 0.6 + 0.4 * std::sin(twoPi * 0.5 * t);
            const double burst = std::fmod(t, 0.25) < 0.08 ? 0.5 : 0.02;
            channels[0][i] = static_cast<float>(tremolo * (0.45 * std::sin(twoPi * 220.0 * t) +
                                                           0.15 * std::sin(twoPi * 1375.0 * t)) +
                                                0.02 * noise(random));
            channels[1][i] = static_cast<float>(tremolo * (0.45 * std::sin(twoPi * 221.5 * t + 0.3) +
                                                           0.15 * std::sin(twoPi * 1710.0 * t)) +
                                                0.02 * noise(random));
            channels[2][i] = static_cast<float>(burst * noise(random));
            channels[3][i] = static_cast<float>(burst * noise(random));
        }
        return channels;
    }();
    return signal;
}

class CRender
{
public:
    explicit CRender(int blockSize)
        : m_blockSize(blockSize), m_out(2, std::vector<float>(blockSize)), m_inputs(kChannels), m_outputs(2)
    {
        CAudioInitSettings settings;
        settings.applyDefaults = true;
        settings.maxBlockSize = blockSize;
        m_effect.Init(kRate, settings);
        for (int c = 0; c < 2; ++c)
            m_outputs.GetStream(c).SetBuffer(m_out[c].data(), blockSize, 1);
        ReferenceSignal();
    }

    PluginsFilters::CStereoDrevak& Effect() { return m_effect; }

    int Index(const char* name) const
    {
        const auto& infos = m_effect.GetInputParamInfos();
        for (int i = 0; i < infos.GetCount(); ++i)
            if (std::string(infos.GetItem(i).GetName()) == name)
                return i;
        return -1;
    }

    void Set(const std::vector<std::pair<const char*, double>>& values)
    {
        CFilterProperties properties;
        properties.Init(m_effect);
        for (const auto& value : values)
            if (Index(value.first) >= 0)
                properties.GetParams().SetValue(Index(value.first), value.second);
        m_effect.SetProperties(properties);
    }

    // One pass over the whole signal; `beforeBlock` may prepare variations
    // and `afterBlock` publish outputs.
    template <class TBefore, class TAfter>
    void RenderAll(TBefore beforeBlock, TAfter afterBlock)
    {
        const auto& signal = ReferenceSignal();
        for (int start = 0; start + m_blockSize <= kFrames; start += m_blockSize)
        {
            for (int c = 0; c < kChannels; ++c)
                m_inputs.GetStream(c).SetBuffer(const_cast<float*>(signal[c].data() + start), m_blockSize, 1);
            CProcessingBlock block;
            block.inputs = &m_inputs;
            block.outputs = &m_outputs;
            block.samplesCount = m_blockSize;
            block.propertiesVariations = beforeBlock();
            m_effect.Process(block);
            afterBlock();
            benchmark::DoNotOptimize(m_out[0][0]);
        }
    }

    void RenderAll()
    {
        RenderAll([]() -> const IConstFilterPropertiesVariations* { return nullptr; }, [] {});
    }

    double RenderedSeconds() const { return (kFrames / m_blockSize) * m_blockSize / kRate; }

private:
    PluginsFilters::CStereoDrevak m_effect;
    int m_blockSize;
    std::vector<std::vector<float>> m_out;
    CAudioStreams m_inputs;
    CAudioStreams m_outputs;
};

void ReportRealTimeFactor(benchmark::State& state, const CRender& render)
{
    const double seconds = render.RenderedSeconds() * static_cast<double>(state.iterations());
    state.counters["rtf"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

void BM_RealTimeDefaults(benchmark::State& state)
{
    CRender render(static_cast<int>(state.range(0)));
    for (auto _ : state)
        render.RenderAll();
    ReportRealTimeFactor(state, render);
}
BENCHMARK(BM_RealTimeDefaults)->Arg(512)->Arg(16)->Unit(benchmark::kMillisecond);

void RenderOversampled4x(benchmark::State& state)
{
    CRender render(static_cast<int>(state.range(0)));
    render.Set({{"Oversample", 2.0},
                {"Drive", 6.0},
                {"X+ Down", 0.1},
                {"Y+ Down", 0.3},
                {"X+ Up", 0.5},
                {"Y+ Up", 0.8},
                {"Y+ Max", 0.9},
                {"Smooth", 30.0}});
    for (auto _ : state)
        render.RenderAll();
    ReportRealTimeFactor(state, render);
}

void BM_RealTimeOversampled4x(benchmark::State& state)
{
    RenderOversampled4x(state);
}
BENCHMARK(BM_RealTimeOversampled4x)->Arg(512)->Arg(16)->Unit(benchmark::kMillisecond);

// The same in two-double lanes only, as on a processor without AVX2.
void BM_RealTimeOversampled4xTwoDoubleLanes(benchmark::State& state)
{
    Lanes::AllowWideLanes(false);
    RenderOversampled4x(state);
    Lanes::AllowWideLanes(true);
}
BENCHMARK(BM_RealTimeOversampled4xTwoDoubleLanes)->Arg(512)->Unit(benchmark::kMillisecond);

// Two value sets: the first drawn inside every range (levels kept moderate,
// frequencies spread logarithmically), the second 5 % of each range away;
// switches on, choices fixed so that every section runs.
void AutomationSets(const PluginsFilters::CStereoDrevak& effect, std::vector<double> sets[2])
{
    using Tavrel::DataModel::Objects::kParamTypeBoolean;
    const auto& infos = effect.GetInputParamInfos();
    const int count = infos.GetCount();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    sets[0].assign(count, 0.0);
    sets[1].assign(count, 0.0);
    const std::vector<std::pair<std::string, double>> fixed = {
        {"Side Chain", 3.0}, {"Oversample", 2.0}, {"Decimation", 1.0}, {"Anti Alias", 3.0}, {"Symmetric", 0.0}};
    for (int i = 0; i < count; ++i)
    {
        const auto& info = infos.GetItem(i);
        const std::string name = info.GetName();
        const double low = info.GetMin();
        const double high = info.GetMax();
        double a = low + (high - low) * unit(random);
        if (info.GetUnit() != nullptr && std::string(info.GetUnit()) == "dB")
            a = std::max(low, std::min(high, -12.0 + 24.0 * unit(random)));
        if (info.GetUnit() != nullptr && std::string(info.GetUnit()) == "Hz")
            a = low * std::pow(high / low, unit(random));
        double b = std::max(low, std::min(high, a + 0.05 * (high - low) * (unit(random) < 0.5 ? -1.0 : 1.0)));
        if (info.GetType() == kParamTypeBoolean)
            a = b = 1.0;
        for (const auto& choice : fixed)
            if (choice.first == name)
                a = b = choice.second;
        if (name.find("Ratio") != std::string::npos)
        {
            // Gate and compressor both working.
            a = name[0] == 'G' ? 4.0 : 0.5;
            b = a * 1.05;
        }
        sets[0][i] = a;
        sets[1][i] = b;
    }
}

void BM_RealTimeEveryParameterAutomated(benchmark::State& state)
{
    const int samples = static_cast<int>(state.range(0));
    CRender render(samples);
    PluginsFilters::CStereoDrevak& effect = render.Effect();
    std::vector<double> sets[2];
    AutomationSets(effect, sets);
    const int count = static_cast<int>(sets[0].size());

    CFilterPropertiesVariations variations;
    variations.Init(effect, 1);
    for (int i = 0; i < count; ++i)
    {
        variations.GetStartProperties().GetParams().SetValue(i, sets[0][i]);
        variations.GetEndProperties().GetParams().SetValue(i, sets[0][i]);
    }
    int block = 0;
    const auto before = [&]() -> const IConstFilterPropertiesVariations* {
        variations.CommitChanges();
        const std::vector<double>& end = sets[++block % 2];
        for (int i = 0; i < count; ++i)
        {
            variations.GetEndProperties().GetParams().SetValue(i, end[i]);
            variations.GetEndProperties().GetDirtyFlags(0).GetItem(i).SetDirty();
        }
        variations.ComputeVariations(samples);
        return &variations;
    };
    const auto after = [&] {
        effect.UpdateOutputParams();
        effect.UpdateOutputData();
    };
    for (auto _ : state)
        render.RenderAll(before, after);
    ReportRealTimeFactor(state, render);
}
BENCHMARK(BM_RealTimeEveryParameterAutomated)->Arg(512)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
