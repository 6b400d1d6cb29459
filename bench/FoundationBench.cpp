#include <benchmark/benchmark.h>

#include <atomic>

#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/system/MessageLoop.h"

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
