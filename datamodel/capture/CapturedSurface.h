#pragma once

// Surface objects: a capture object whose value is a function of two
// variables. A surface made without a function holds an owned clone of the
// average of its two arguments.

#include "datamodel/capture/CapturedObjectValue.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "math/Function.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace Detail {
// An owned clone of the shared average function.
Math::IBinaryFunction* CreateDefaultSurfaceValue();
} // namespace Detail

// The read-only surface object.
class CConstCaptureSurface
    : public Detail::TConstCaptureObjectValue<Math::IBinaryFunction, IConstSurfaceInfo, CSurfaceInfo,
                                              &Detail::CreateDefaultSurfaceValue>
{
public:
    // A null function gives the average, owned; a function given with `owned`
    // clear stays the caller's.
    explicit CConstCaptureSurface(const Math::IBinaryFunction* value = nullptr, bool owned = true);
    ~CConstCaptureSurface() override;
};

// The writable surface object; starts as the average.
class CCaptureSurface
    : public Detail::TCaptureObjectValue<CConstCaptureSurface, Math::IBinaryFunction, IConstSurfaceInfo>
{
public:
    CCaptureSurface();
    ~CCaptureSurface() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
