#pragma once

// The four parameter types and the snapping of values to them. Position
// mappers and parameter viewers snap every value they produce, so a control
// only ever writes values a boolean, trigger or integer parameter can hold.

#include <cstdint>

namespace Tavrel {
namespace DataModel {
namespace Objects {

enum EParamType : uint32_t
{
    kParamTypeBoolean = 0, // two states, minimum and maximum
    kParamTypeInteger = 1, // whole numbers; also enumerations
    kParamTypeReal = 2,    // continuous; any unknown value behaves as this
    kParamTypeTrigger = 3  // two states; the change itself is the event
};

// The value snapped to the type; never clamped to minimum..maximum.
// Boolean and trigger: the maximum when value - minimum > (maximum - minimum)
// x 0.5, else the minimum. Integer: nearest integer, halves away from zero.
// Real and unknown types: unchanged.
double SnapValueToType(double value, double minimum, double maximum, EParamType type);

// x rounded to `digits` significant digits; digits <= 0 rounds to the nearest
// integer (halves away from zero). Not-a-number and infinities come back
// unchanged.
double RoundToSignificantDigits(double x, int32_t digits);

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
