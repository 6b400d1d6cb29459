#pragma once

// Attributes of skin elements written as words: the small tests every
// element handler makes, the response curve of a link, connection, formula
// or widget, and the type of a parameter. The words are compared exactly
// (case matters, nothing is trimmed); a missing attribute or an unknown word
// gives the default, silently.

#include "datamodel/objects/ParamType.h"
#include "datamodel/objects/ResponseCurves.h"
#include "foundation/containers/NamedAttributes.h"

namespace Tavrel {
namespace AppEngine {

// A missing attribute value reads as empty text.
inline bool IsEmptyText(const char* text) { return text == nullptr || text[0] == '\0'; }
inline bool IsValue(const Containers::IConstNamedAttributes& attributes, const char* name, const char* value)
{
    return Containers::CNamedAttributesUtilities::IsValueEqual(attributes, name, value);
}
// Only the exact word "true".
inline bool IsTrue(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    return IsValue(attributes, name, "true");
}

// "exp", "log", "exp1", "log1", "exp2", "log2", "exp3", "log3", "square",
// "square_root"; anything else Linear.
DataModel::Objects::EParamValueCurve ReadResponseCurveAttribute(const Containers::IConstNamedAttributes& attributes,
                                                                const char* name);
// "boolean" 0, "integer" and "enumeration" 1; anything else 2 (real). No
// word gives the trigger type.
DataModel::Objects::EParamType ReadParamTypeAttribute(const Containers::IConstNamedAttributes& attributes,
                                                      const char* name);

} // namespace AppEngine
} // namespace Tavrel
