#pragma once

// Replacing "$name$" spans in a text by the values of a table, with a bound
// on the length of the result.
//
// The scan is the one of CNamedAttributesUtilities::ReplaceVariables: the
// text between two consecutive delimiters is looked up; a name in the table
// replaces the whole span, delimiters included, and the scan goes on after
// the closing delimiter; a name that is not in the table (the empty name
// included) leaves the span as written and its closing delimiter opens the
// next candidate. Inserted values are never scanned again. Bounding the
// result while it grows is what keeps values that double on each expansion
// from taking all memory.

#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/CharString.h"

#include <cstddef>

namespace Tavrel {
namespace AppEngine {

enum class EExpansion
{
    kUnchanged, // nothing was replaced; `result` is not touched
    kExpanded,  // `result` holds the expanded text
    kTooLong    // the result would exceed the limit; `result` holds its first limit + 1 bytes
};

EExpansion ExpandDelimited(const Containers::IConstNamedAttributes& values, const char* text, char delimiter,
                           std::size_t limit, Core::CCharString& result);

} // namespace AppEngine
} // namespace Tavrel
