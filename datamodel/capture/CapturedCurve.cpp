/*
 * Supplies the default values and constructors of the curve, surface and custom-property objects.
 * A read-only constructor hands its arguments to TConstCaptureObjectValue, which calls the
 * matching CreateDefault function when the value is null and owns the result. The writable
 * constructors take that path every time.
 */
#include "datamodel/capture/CapturedCurve.h"

#include "datamodel/capture/CapturedCustomProperty.h"
#include "datamodel/capture/CapturedSurface.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace Detail {

// The shared instances are only ever borrowed: each object gets a clone.
Math::IFunction* CreateDefaultCurveValue()
{
    return Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance()->Clone();
}

Math::IBinaryFunction* CreateDefaultSurfaceValue()
{
    return Math::TBinaryFunction<&Math::FunctionsLibrary::Average>::GetInstance()->Clone();
}

// Nothing is shared or cloned here: each call makes a new object, which the holder takes over.
IDynamicPropertyValue* CreateDefaultCustomPropertyValue() { return new CEmptyDynamicPropertyValue(); }

} // namespace Detail

// A null value overrides the flag: (nullptr, false) still owns its identity clone, as no caller
// has a pointer to release.
CConstCaptureCurve::CConstCaptureCurve(const Math::IFunction* value, bool owned)
    : TConstCaptureObjectValue(value, owned)
{
}

CConstCaptureCurve::~CConstCaptureCurve() = default;

CCaptureCurve::CCaptureCurve() = default;

CCaptureCurve::~CCaptureCurve() = default;

CConstCaptureSurface::CConstCaptureSurface(const Math::IBinaryFunction* value, bool owned)
    : TConstCaptureObjectValue(value, owned)
{
}

CConstCaptureSurface::~CConstCaptureSurface() = default;

// The base passes (nullptr, true), so GetValue has a function to return before the first SetValue.
CCaptureSurface::CCaptureSurface() = default;

CCaptureSurface::~CCaptureSurface() = default;

CConstCaptureCustomProperty::CConstCaptureCustomProperty(const IDynamicPropertyValue* value, bool owned)
    : TConstCaptureObjectValue(value, owned)
{
}

CConstCaptureCustomProperty::~CConstCaptureCustomProperty() = default;

CCaptureCustomProperty::CCaptureCustomProperty() = default;

CCaptureCustomProperty::~CCaptureCustomProperty() = default;

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
