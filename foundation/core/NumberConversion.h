#pragma once

// Conversions of published numbers (doubles) to the integer and boolean
// types of the properties they set. A double whose truncation does not fit
// an int would be undefined behaviour in a plain cast; these never are.

#include <climits>
#include <cmath>

namespace Tavrel {
namespace Core {

// Truncation toward zero; NaN gives 0, a value beyond the range of int gives
// INT_MIN or INT_MAX (infinities included).
inline int TruncateToIntSaturated(double value)
{
    // Both bounds are exact in a double: the first value past either end.
    constexpr double kAboveMax = static_cast<double>(INT_MAX) + 1.0;
    constexpr double kBelowMin = static_cast<double>(INT_MIN) - 1.0;
    if (std::isnan(value))
        return 0;
    if (value >= kAboveMax)
        return INT_MAX;
    if (value <= kBelowMin)
        return INT_MIN;
    return static_cast<int>(value);
}

// True for every value other than 0 and -0; NaN gives false.
inline bool NumberToBool(double value) { return value != 0.0 && !std::isnan(value); }

} // namespace Core
} // namespace Tavrel
