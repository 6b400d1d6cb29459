#pragma once

// Curve objects: a capture object whose value is a function of one variable.
// A curve made without a function holds an owned clone of the identity.

#include "datamodel/capture/CapturedObjectValue.h"
#include "datamodel/objects/CurveInfo.h"
#include "math/Function.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace Detail {
// An owned clone of the shared identity function.
Math::IFunction* CreateDefaultCurveValue();
} // namespace Detail

// The read-only curve object.
class CConstCaptureCurve
    : public Detail::TConstCaptureObjectValue<Math::IFunction, IConstCurveInfo, CCurveInfo,
                                              &Detail::CreateDefaultCurveValue>
{
public:
    // A null function gives the identity, owned; a function given with
    // `owned` clear stays the caller's.
    explicit CConstCaptureCurve(const Math::IFunction* value = nullptr, bool owned = true);
    ~CConstCaptureCurve() override;
};

// The writable curve object; starts as the identity.
class CCaptureCurve : public Detail::TCaptureObjectValue<CConstCaptureCurve, Math::IFunction, IConstCurveInfo>
{
public:
    CCaptureCurve();
    ~CCaptureCurve() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
