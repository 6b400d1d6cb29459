#include "math/Histogram.h"

namespace Tavrel {
namespace Core {
template class TCircularBuffer<int>;
} // namespace Core

namespace Math {
// The one histogram the system uses: float bins, nearest rule.
template class THistogram<Core::CNearestFloat32Table>;
} // namespace Math
} // namespace Tavrel
