#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <time.h>

#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/system/MessageLoop.h"
#include "foundation/system/WaitableEvent.h"

using Tavrel::Core::CCharString;

// Appending one character at a time: the growth rule should keep this amortised.
static void BM_StringAppendChar(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CCharString text;
        for (int i = 0; i < count; ++i)
            text.Append("x", false);
        benchmark::DoNotOptimize(text.GetString());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StringAppendChar)->Arg(64)->Arg(4096);

// A string reused in a loop: emptied without shrinking, it must not reallocate.
static void BM_StringReuseFormat(benchmark::State& state)
{
    CCharString text;
    text.Reserve(64, false);
    int i = 0;
    for (auto _ : state) {
        ++i;
        text.Format("%s-%d-%.3f", "param", i, 0.5 * i);
        benchmark::DoNotOptimize(text.GetString());
    }
}
BENCHMARK(BM_StringReuseFormat);

namespace {
struct CCounter {
    std::atomic<int> runs{0};
    void Run() { runs.fetch_add(1, std::memory_order_relaxed); }
};
} // namespace

// Posting commands to a message-loop thread and waiting for the last one.
static void BM_MessageLoopPost(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Tavrel::System::CMessageLoop loop;
    loop.Start();
    CCounter counter;
    Tavrel::Core::TCommand<CCounter> command(&counter, &CCounter::Run);
    for (auto _ : state) {
        for (int i = 0; i < count - 1; ++i)
            loop.InvokeAsync(&command, false);
        loop.Invoke(&command, false);
    }
    loop.Stop();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MessageLoopPost)->Arg(1)->Arg(256);

namespace {
// A timer command that notes the processor time of the thread it runs on (the
// loop thread) and signals after a number of runs.
struct CTimerCpuProbe : Tavrel::Core::ICommand {
    void Execute() override
    {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        cpuSeconds.store(now.tv_sec + now.tv_nsec * 1e-9, std::memory_order_relaxed);
        if (runs.fetch_add(1, std::memory_order_relaxed) + 1 == target)
            done.Set();
    }
    std::atomic<double> cpuSeconds{0.0};
    std::atomic<int> runs{0};
    int target = 0;
    Tavrel::System::CEvent done{false};
};
} // namespace

// Processor time a message loop spends on one periodic timer with a trivial
// command, as a share of the elapsed time: the loop should sleep between runs.
static void BM_MessageLoopTimerIdleCpu(benchmark::State& state)
{
    const int periodMs = static_cast<int>(state.range(0));
    const int runsPerIteration = 20;
    Tavrel::System::CMessageLoop loop;
    loop.Start();
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        CTimerCpuProbe probe;
        probe.target = runsPerIteration + 1;
        loop.StartTimer(periodMs, &probe);
        while (probe.runs.load() < 1)
            std::this_thread::yield();
        const double cpuStart = probe.cpuSeconds.load();
        const auto wallStart = std::chrono::steady_clock::now();
        probe.done.Wait(-1);
        loop.StopTimer(&probe, false);
        cpu += probe.cpuSeconds.load() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    loop.Stop();
    state.counters["loop_cpu_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
}
BENCHMARK(BM_MessageLoopTimerIdleCpu)->Arg(7)->Arg(15)->Iterations(3)->Unit(benchmark::kMillisecond);
