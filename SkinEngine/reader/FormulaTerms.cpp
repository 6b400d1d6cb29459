/*
 * Passes a formula whose term count is within the bound, and otherwise reports the refusal under
 * the element's name.
 */
#include "SkinEngine/reader/FormulaTerms.h"

#include "SkinEngine/reader/ReaderLimits.h"
#include "math/formula/FormulaTree.h"

#include <string>

namespace Tavrel {
namespace AppEngine {

bool CheckFormulaTerms(const char* formula, const char* element, Core::IMessageLog* log)
{
    if (Math::CountFormulaTerms(formula) <= kMaxFormulaTerms)
        return true;
    if (log != nullptr)
    {
        const std::string limit = std::to_string(kMaxFormulaTerms);
        // A null element gives an empty prefix, since a std::string must not be built from a null
        // pointer.
        const std::string text = std::string(element != nullptr ? element : "") + ": formula of more than " + limit +
                                 " terms refused; a skin formula has " + limit + " at most";
        log->Log(Core::IMessageLog::kError, text.c_str(), 0);
    }
    return false;
}

} // namespace AppEngine
} // namespace Tavrel
