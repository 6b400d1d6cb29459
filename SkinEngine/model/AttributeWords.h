#pragma once

// Two attributes of skin elements written as words: the response curve of a
// link, connection, formula or widget, and the type of a parameter. The
// words are compared exactly (case matters, nothing is trimmed); a missing
// attribute or an unknown word gives the default, silently.

#include "datamodel/objects/ParamType.h"
#include "datamodel/objects/ResponseCurves.h"
#include "foundation/containers/NamedAttributes.h"

namespace Tavrel {
namespace AppEngine {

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
