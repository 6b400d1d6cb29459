#pragma once

// The bound on formulas read from skins (ReaderLimits.h): every element and
// attribute that builds a formula checks it first.

#include "foundation/core/MessageLog.h"

namespace Tavrel {
namespace AppEngine {

// True for a formula within kMaxFormulaTerms terms (a null one is). A longer
// one logs "<element>: formula of more than 10000 terms refused; a skin
// formula has 10000 at most" when there is a log, and answers false.
bool CheckFormulaTerms(const char* formula, const char* element, Core::IMessageLog* log);

} // namespace AppEngine
} // namespace Tavrel
