#include <benchmark/benchmark.h>

#include <string>

#include "SkinEngine/reader/SkinParser.h"
#include "bench/ScratchUserRoot.h"
#include "foundation/utilities/MemMessageLog.h"

// A skin of nothing but nested elements, as deep as the argument, up to what
// a document of 8 MiB holds: the reader refuses it, in time that must not
// follow the depth.

namespace {

using namespace Tavrel;

void BM_ReadDeepSkin(benchmark::State& state)
{
    Bench::CScratchUserRoot root;
    const int depth = static_cast<int>(state.range(0));
    std::string skin = "<SKIN>";
    skin.reserve(static_cast<std::size_t>(depth) * 7 + 16);
    for (int i = 0; i < depth; ++i)
        skin += "<G>";
    for (int i = 0; i < depth; ++i)
        skin += "</G>";
    skin += "</SKIN>";
    for (auto _ : state)
    {
        CoreUtilities::CMemMessageLog log;
        AppEngine::CSkinParser parser(&log);
        parser.SetRootElementName("SKIN");
        benchmark::DoNotOptimize(parser.ParseText(skin.c_str()));
    }
}
BENCHMARK(BM_ReadDeepSkin)->Arg(1000)->Arg(100000)->Arg(1100000)->Unit(benchmark::kMillisecond);

} // namespace
