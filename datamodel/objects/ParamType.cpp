#include "datamodel/objects/ParamType.h"

#include <cmath>

namespace Tavrel {
namespace DataModel {
namespace Objects {

double SnapValueToType(double value, double minimum, double maximum, EParamType type)
{
    switch (type)
    {
    case kParamTypeBoolean:
    case kParamTypeTrigger:
        return value - minimum > (maximum - minimum) * 0.5 ? maximum : minimum;
    case kParamTypeInteger:
        return RoundToSignificantDigits(value, -1);
    default:
        return value;
    }
}

double RoundToSignificantDigits(double x, int32_t digits)
{
    if (x < 0)
        return -RoundToSignificantDigits(-x, digits);
    if (x == 0)
        return 0;
    // Halves away from zero. std::round is floor(x + 0.5) without the
    // addition's own rounding, which would move 0.49999999999999994 to 1
    // and odd integers above 2^52 to their neighbour.
    if (digits <= 0)
        return std::round(x); // NaN and infinity pass through
    if (!std::isfinite(x))
        return x;
    // A double carries at most 17 significant decimal digits: rounding to more
    // cannot change it (and the scale below could overflow).
    if (digits >= 17)
        return x;

    // Digits before the decimal point, truncated toward zero (not floored):
    // values below 0.1 keep one digit fewer, as the display rules expect.
    const double k = std::trunc(std::log10(x) + 1.0);
    const double exponent = static_cast<double>(digits) - k;
    if (exponent <= 300)
    {
        const double scale = std::pow(10.0, exponent);
        return std::round(x * scale) / scale;
    }
    // Subnormal values: scale in two steps so that no factor overflows.
    const double first = 1e300;
    const double second = std::pow(10.0, exponent - 300);
    return std::round(x * first * second) / second / first;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
