#include "audio/dsp/LaneWidth.h"

#include <atomic>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Lanes {

namespace {

std::atomic<bool> g_allowed(true);

bool ProcessorHasWideLanes()
{
    // The processor's own answer, which includes whether the operating
    // system saves the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

} // namespace

bool WideLanes()
{
    static const bool available = ProcessorHasWideLanes();
    return available && g_allowed.load(std::memory_order_relaxed);
}

void AllowWideLanes(bool allowed) { g_allowed.store(allowed, std::memory_order_relaxed); }

} // namespace Lanes
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
