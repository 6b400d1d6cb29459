#include "math/Interpolators.h"

namespace Tavrel {
namespace Core {

// The rules are stateless templates; these instances are the ones the
// system's tables use, compiled once here.
template class TNearestInterpolator<float, float>;
template class TLinearInterpolator<float, float>;
template class TConstrainedSplineInterpolator<float, float>;
template class TNearestInterpolator<double, double>;
template class TLinearInterpolator<double, double>;
template class TConstrainedSplineInterpolator<double, double>;

} // namespace Core
} // namespace Tavrel
