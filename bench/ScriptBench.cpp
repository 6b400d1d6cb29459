#include <benchmark/benchmark.h>

#include "script/ASEngine.h"

// Runaway scripts end within their bounds: recursion without end meets the
// call-depth cap (in far less than a second), a loop without end the time
// limit (set to 10 ms here).

namespace {

using namespace Tavrel::AngelScriptEngine;

void BM_RunawayRecursionEnds(benchmark::State& state)
{
    CASEngine engine;
    engine.Init();
    engine.AddScriptSection("recursion", "void Down() { Down(); }");
    engine.BuildModule();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.ExecuteString("Down();"));
}
BENCHMARK(BM_RunawayRecursionEnds)->Unit(benchmark::kMillisecond);

void BM_RunawayLoopEndsAtTheTimeLimit(benchmark::State& state)
{
    CASEngine engine;
    engine.Init();
    engine.SetTimeLimit(0.01);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.ExecuteString("while (true) {}"));
}
BENCHMARK(BM_RunawayLoopEndsAtTheTimeLimit)->Unit(benchmark::kMillisecond);

} // namespace
