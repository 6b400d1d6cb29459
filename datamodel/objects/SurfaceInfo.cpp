/*
 * Maps the named x, y and z axes of a surface description onto the indexed axes of the shared
 * function-info base, which does the storing. Accessors and setters reach an axis by index, while
 * the interface constructor and CopyFrom gather the other description's axes in the same order.
 */
#include "datamodel/objects/SurfaceInfo.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment) : Base(name, comment) {}

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
                           const IConstParamInfo& yInfo, const IConstParamInfo& zInfo)
    : Base(name, comment, {&xInfo, &yInfo, &zInfo}, nullptr)
{
}

// The virtual bases are named because the most derived class constructs them; Base(other) copies
// the rest.
CSurfaceInfo::CSurfaceInfo(const CSurfaceInfo& other) : IConstObjectInfo(), IConstSurfaceInfo(), Base(other) {}

CSurfaceInfo::CSurfaceInfo(const IConstSurfaceInfo& other)
    : Base(other.GetName(), other.GetComment(), {&other.GetXInfo(), &other.GetYInfo(), &other.GetZInfo()},
           &other.GetDefaultFunction())
{
}

CSurfaceInfo::~CSurfaceInfo() {}

CSurfaceInfo& CSurfaceInfo::operator=(const CSurfaceInfo& other)
{
    CopyFrom(other);
    return *this;
}

CSurfaceInfo& CSurfaceInfo::operator=(const IConstSurfaceInfo& other)
{
    CopyFrom(other);
    return *this;
}

const IConstParamInfo& CSurfaceInfo::GetXInfo() const { return Axis(0); }

CParamInfo& CSurfaceInfo::GetXInfo() { return Axis(0); }

const IConstParamInfo& CSurfaceInfo::GetYInfo() const { return Axis(1); }

CParamInfo& CSurfaceInfo::GetYInfo() { return Axis(1); }

const IConstParamInfo& CSurfaceInfo::GetZInfo() const { return Axis(2); }

CParamInfo& CSurfaceInfo::GetZInfo() { return Axis(2); }

// Nothing is fired here, since the axis raises its own event and a second notification would reach
// listeners twice.
void CSurfaceInfo::SetXInfo(const IConstParamInfo& info) { Axis(0).CopyFrom(info); }

void CSurfaceInfo::SetYInfo(const IConstParamInfo& info) { Axis(1).CopyFrom(info); }

void CSurfaceInfo::SetZInfo(const IConstParamInfo& info) { Axis(2).CopyFrom(info); }

void CSurfaceInfo::SetDefaultFunction(const Math::IBinaryFunction& function) { ReplaceDefaultFunction(function); }

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo& other)
{
    // The order must stay x, y, z to match Axis(0), Axis(1) and Axis(2); swapping entries would
    // silently exchange axes.
    const CAxes axes = {&other.GetXInfo(), &other.GetYInfo(), &other.GetZInfo()};
    CopyDescription(other, axes, false);
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
