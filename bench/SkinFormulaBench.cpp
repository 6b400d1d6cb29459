#include <benchmark/benchmark.h>

#include <malloc.h>
#include <string>
#include <sys/resource.h>

#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/reader/SkinParser.h"
#include "bench/ScratchUserRoot.h"
#include "foundation/utilities/MemMessageLog.h"

// A model file whose formula parameter sums one parameter `terms` times, read
// as a model file is (pre-parse, then the build). The counters give the heap
// the built model keeps per term and the process's peak resident size; the
// peak means something only when this benchmark runs alone
// (--benchmark_filter=BM_LoadModelWithLongFormula/100000).

namespace {

using namespace Tavrel;

std::string LongFormulaModel(int terms)
{
    std::string formula("a");
    formula.reserve(static_cast<std::size_t>(terms) * 2);
    for (int i = 1; i < terms; ++i)
        formula += "+a";
    return "<MODEL id=\"m\"><PARAM id=\"a\"/><FORMULA_PARAM id=\"f\" formula=\"" + formula +
           "\" exposed=\"true\"/></MODEL>";
}

void BM_LoadModelWithLongFormula(benchmark::State& state)
{
    Bench::CScratchUserRoot root;
    const int terms = static_cast<int>(state.range(0));
    const std::string text = LongFormulaModel(terms);
    double keptBytes = 0;
    bool built = false;
    for (auto _ : state)
    {
        CoreUtilities::CMemMessageLog log;
        AppEngine::CSkinModel model(nullptr, nullptr, &log);
        const std::size_t before = mallinfo2().uordblks;
        {
            AppEngine::CSkinParser parser(&log);
            AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
            built = factory.ParseModelText(text.c_str(), true);
        }
        keptBytes = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
        benchmark::DoNotOptimize(built);
        state.PauseTiming();
        model.DisconnectAll();
        model.Clear();
        state.ResumeTiming();
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["built"] = built ? 1 : 0;
    state.counters["kept_bytes_per_term"] = keptBytes / terms;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LoadModelWithLongFormula)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
