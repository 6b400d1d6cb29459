#pragma once

// Whether the processor's four-double lanes (AVX2, with the fused
// multiply-add of the same generation) are used. The default build runs on
// every x86-64 processor, whose lanes hold two doubles (SSE2); code that
// also has a four-double form chooses it at run time through WideLanes, and
// keeps its two-double form for processors without them. Both forms give
// the same values, bit for bit: the same operations in the same order in
// every lane, and no fused multiply-add; but for code compiled as fused
// lanes (WideLanesTarget.h), whose fused multiply-adds round once where the
// two-double form rounds twice.

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Lanes {

// True when the processor (and its operating system) runs AVX2 and FMA and
// the wide lanes are allowed. Cheap: the processor is asked once.
bool WideLanes();

// Tests run both forms: false keeps every caller on the two-double form
// until allowed again. Allowed from the start.
void AllowWideLanes(bool allowed);

} // namespace Lanes
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
