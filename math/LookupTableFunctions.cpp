/*
 * Compiles the table-backed function classes in full and registers the same eleven with the
 * objects factory. Explicit instantiation builds the members of each class, used or not, so a
 * table type that lacks something they need fails here.
 */
#include "math/LookupTableFunctions.h"

#include "foundation/runtime/ObjectsFactory.h"

namespace Tavrel {
namespace Math {

template class TLUTFunction<Core::CNearestFloat32Table>;
template class TLUTFunction<Core::CLinearFloat32Table>;
template class TLUTFunction<Core::CConstrainedSplineFloat32Table>;
// Evaluate wraps the index at count - 1: with 5 samples, scale 1, min 0 and offset 3, x = 2 gives
// 5, which becomes 1.
template class TCircularLUTFunction<Core::CNearestFloat32Table>;
template class TCircularLUTFunction<Core::CLinearFloat32Table>;
template class TCircularLUTFunction<Core::CConstrainedSplineFloat32Table>;
// Only a shifted x above max is wrapped: over [-1, 1] with offset 0.5, x = 0.75 gives 1.25, then
// -0.75. One below min is clamped by the table's lookup.
template class TDeprecatedCircularLUTFunction<Core::CConstrainedSplineFloat32Table>;
template class TLUTFunction<Core::CNearestFloat64Table>;
template class TLUTFunction<Core::CLinearFloat64Table>;
template class TLUTFunction<Core::CConstrainedSplineFloat64Table>;
// The double ring comes with the spline rule only.
template class TCircularLUTFunction<Core::CConstrainedSplineFloat64Table>;

} // namespace Math
} // namespace Tavrel

// One static initialiser registers the eleven classes, in this order, each
// under IFunction only.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CNearestFloat32LutFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CLinearFloat32LutFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CConstrainedSplineFloat32LutFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CNearestFloat32CircularLutFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CLinearFloat32CircularLutFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CConstrainedSplineFloat32CircularLutFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CDeprecatedConstrainedSplineFloat32CircularLutFunction,
                               Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CNearestFloat64LutFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CLinearFloat64LutFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CConstrainedSplineFloat64LutFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CConstrainedSplineFloat64CircularLutFunction, Tavrel::Math::IFunction)
