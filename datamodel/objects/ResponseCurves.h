#pragma once

// Response curves: named shapes that bend a normalised control range (0..1)
// before it reaches a parameter, each with its inverse. The "Log" curves rise
// fast at the start of the range, the "Exp" curves slowly; curve 12 - c is
// curve c with function and inverse swapped.

#include <cstdint>

namespace Tavrel {
namespace Math {
class IFunction;
} // namespace Math

namespace DataModel {
namespace Objects {

enum EParamValueCurve : int32_t
{
    kParamValueCurveLog3 = 0,
    kParamValueCurveLog2 = 1,
    kParamValueCurveLog1 = 2,
    kParamValueCurveLog0 = 3,
    kParamValueCurveSquareRoot = 4,
    kParamValueCurveLog = 5,
    kParamValueCurveLinear = 6, // the default
    kParamValueCurveExp = 7,
    kParamValueCurveSquare = 8,
    kParamValueCurveExp0 = 9,
    kParamValueCurveExp1 = 10,
    kParamValueCurveExp2 = 11,
    kParamValueCurveExp3 = 12,
    kParamValueCurveCount = 13
};

// Sets `function` to the curve's function (normalised input to normalised
// output) and `inverse` to its inverse. Any value outside 0..12 gives the
// identity twice. The objects are process-wide shared instances: never
// release them; the pointers stay valid for the life of the process.
void GetResponseCurveFunctions(EParamValueCurve curve, const Math::IFunction*& function,
                               const Math::IFunction*& inverse);

// The curve's display name ("Log3" ... "Exp3"), as lists and stored MIDI
// settings name it; null for a value outside 0..12.
const char* GetResponseCurveName(EParamValueCurve curve);

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
