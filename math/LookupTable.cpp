/*
 * Compiles the members of the six table types once. The header declares the same six extern, so
 * dropping one here can leave other files with unresolved symbols.
 */
#include "math/LookupTable.h"

namespace Tavrel {
namespace Core {

template class TLookupTable<float, TNearestInterpolator<float, float> >;
template class TLookupTable<float, TLinearInterpolator<float, float> >;
template class TLookupTable<float, TConstrainedSplineInterpolator<float, float> >;
template class TLookupTable<double, TNearestInterpolator<double, double> >;
template class TLookupTable<double, TLinearInterpolator<double, double> >;
template class TLookupTable<double, TConstrainedSplineInterpolator<double, double> >;

} // namespace Core
} // namespace Tavrel
