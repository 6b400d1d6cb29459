#include <benchmark/benchmark.h>

#include <memory>

#include "bench/ScratchCore.h"

// What the plug-in core adds to every block of the effect on the audio
// thread: the hand-over of changed inputs (the pull, the effect taking the
// values, the commit; none changed, or every host parameter moved) and the
// publication of the outputs (the effect's meters and response
// curves). The core is built from the product's definition, over folders of
// a scratch directory.

namespace {

// Initialised for 512-frame blocks at 44.1 kHz, the inputs applied.
struct CCore : public Tavrel::Bench::CScratchCore
{
    CCore()
    {
        Tavrel::Audio::DSP::CAudioInitSettings settings;
        settings.maxBlockSize = 512;
        core->GetFilter()->Init(44100.0, settings);
        core->ApplyPendingInputs();
    }
};

void BM_CoreApplyInputs(benchmark::State& state)
{
    CCore core;
    const bool moving = state.range(0) != 0;
    double value = 0.0;
    for (auto _ : state)
    {
        if (moving)
        {
            value = value > 0.5 ? 0.25 : 0.75;
            for (int i = 1; i < core.host->GetInputs().GetCount(); ++i)
            {
                auto& param = core.host->GetInputs().GetItem(i);
                const auto& info = param.GetInfo();
                param.SetValue(info.GetMin() + value * (info.GetMax() - info.GetMin()));
            }
        }
        core.core->ApplyPendingInputs();
    }
    state.SetLabel(moving ? "88 parameters moved" : "nothing changed");
}
BENCHMARK(BM_CoreApplyInputs)->Arg(0)->Arg(1);

void BM_CoreUpdateOutputs(benchmark::State& state)
{
    CCore core;
    for (auto _ : state)
        benchmark::DoNotOptimize(core.core->UpdateOutputs(false));
    state.SetLabel("private outputs and response curves");
}
BENCHMARK(BM_CoreUpdateOutputs);

} // namespace
