/*
 * Describes a curve by two axis descriptions and a default function, leaving storage and
 * notification to the shared base. Axis 0 is x and axis 1 is y, so each list of axes must be given
 * in that order.
 */
#include "datamodel/objects/CurveInfo.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

CCurveInfo::CCurveInfo(const char* name, const char* comment) : Base(name, comment) {}

CCurveInfo::CCurveInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
                       const IConstParamInfo& yInfo, const Math::IFunction* defaultFunction)
    : Base(name, comment, {&xInfo, &yInfo}, defaultFunction)
{
}

CCurveInfo::CCurveInfo(const CCurveInfo& other) : IConstObjectInfo(), IConstCurveInfo(), Base(other) {}

// The clone becomes this description's own default function. If the other only had its constant at
// a y default of 0.5, the copy stays at 0.5 even when its y default later changes.
CCurveInfo::CCurveInfo(const IConstCurveInfo& other)
    : Base(other.GetName(), other.GetComment(), {&other.GetXInfo(), &other.GetYInfo()}, &other.GetDefaultFunction())
{
}

CCurveInfo::~CCurveInfo() {}

CCurveInfo& CCurveInfo::operator=(const CCurveInfo& other)
{
    CopyFrom(other);
    return *this;
}

CCurveInfo& CCurveInfo::operator=(const IConstCurveInfo& other)
{
    CopyFrom(other);
    return *this;
}

const IConstParamInfo& CCurveInfo::GetXInfo() const { return Axis(0); }

CParamInfo& CCurveInfo::GetXInfo() { return Axis(0); }

const IConstParamInfo& CCurveInfo::GetYInfo() const { return Axis(1); }

CParamInfo& CCurveInfo::GetYInfo() { return Axis(1); }

// No notification here: the axis description's own event is passed on, and a second call would
// fire twice.
void CCurveInfo::SetXInfo(const IConstParamInfo& info) { Axis(0).CopyFrom(info); }

void CCurveInfo::SetYInfo(const IConstParamInfo& info) { Axis(1).CopyFrom(info); }

void CCurveInfo::SetDefaultFunction(const Math::IFunction& function)
{
    ReplaceDefaultFunction(function);
    NotifyChanged();
}

void CCurveInfo::CopyFrom(const IConstCurveInfo& other)
{
    const CAxes axes = {&other.GetXInfo(), &other.GetYInfo()};
    CopyDescription(other, axes, true);
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
