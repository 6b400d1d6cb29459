#include "datamodel/objects/ResponseCurves.h"

#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

using Math::FunctionsLibrary;
using Math::TFunction;

const char* const kCurveNames[kParamValueCurveCount] = {"Log3", "Log2", "Log1",   "Log0", "Square Root",
                                                        "Log",  "Linear", "Exp",  "Square", "Exp0",
                                                        "Exp1", "Exp2", "Exp3"};

} // namespace

void GetResponseCurveFunctions(EParamValueCurve curve, const Math::IFunction*& function,
                               const Math::IFunction*& inverse)
{
    switch (curve)
    {
    case kParamValueCurveLog3:
        function = TFunction<&FunctionsLibrary::NormLog3>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormExp3>::GetInstance();
        break;
    case kParamValueCurveLog2:
        function = TFunction<&FunctionsLibrary::NormLog2>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormExp2>::GetInstance();
        break;
    case kParamValueCurveLog1:
        function = TFunction<&FunctionsLibrary::NormLog1>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormExp1>::GetInstance();
        break;
    case kParamValueCurveSquareRoot:
        function = TFunction<&FunctionsLibrary::SquareRoot>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::Square>::GetInstance();
        break;
    case kParamValueCurveLog:
        function = TFunction<&FunctionsLibrary::NormLog>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormExp>::GetInstance();
        break;
    case kParamValueCurveExp:
        function = TFunction<&FunctionsLibrary::NormExp>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormLog>::GetInstance();
        break;
    case kParamValueCurveSquare:
        function = TFunction<&FunctionsLibrary::Square>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::SquareRoot>::GetInstance();
        break;
    case kParamValueCurveExp1:
        function = TFunction<&FunctionsLibrary::NormExp1>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormLog1>::GetInstance();
        break;
    case kParamValueCurveExp2:
        function = TFunction<&FunctionsLibrary::NormExp2>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormLog2>::GetInstance();
        break;
    case kParamValueCurveExp3:
        function = TFunction<&FunctionsLibrary::NormExp3>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormLog3>::GetInstance();
        break;
    default: // Log0, Linear, Exp0 and anything unknown
        function = TFunction<&FunctionsLibrary::Identity>::GetInstance();
        inverse = function;
        break;
    }
}

const char* GetResponseCurveName(EParamValueCurve curve)
{
    if (curve < 0 || curve >= kParamValueCurveCount)
        return nullptr;
    return kCurveNames[curve];
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
