#pragma once

// The value a description gives a new object of its kind: the default text
// of a string, the default function of a curve or a surface, the default
// value of a custom property.

#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/objects/SurfaceInfo.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

inline const char* DefaultValueOf(const IConstStringInfo& info) { return info.GetDefaultValue(); }
inline const Math::IFunction& DefaultValueOf(const IConstCurveInfo& info) { return info.GetDefaultFunction(); }
inline const Math::IBinaryFunction& DefaultValueOf(const IConstSurfaceInfo& info) { return info.GetDefaultFunction(); }
inline const IDynamicPropertyValue& DefaultValueOf(const IConstCustomPropertyInfo& info)
{
    return info.GetDefaultValue();
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
