#include "foundation/core/ClassicLocale.h"

#include <cstdlib>

namespace Tavrel {
namespace Core {

locale_t GetClassicLocale()
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

double StrToDoubleClassic(const char* text, char** end)
{
    const locale_t classic = GetClassicLocale();
    return classic != static_cast<locale_t>(nullptr) ? strtod_l(text, end, classic) : std::strtod(text, end);
}

CClassicLocaleScope::CClassicLocaleScope() : m_previous(static_cast<locale_t>(nullptr))
{
    const locale_t classic = GetClassicLocale();
    if (classic != static_cast<locale_t>(nullptr))
        m_previous = uselocale(classic);
}

CClassicLocaleScope::~CClassicLocaleScope()
{
    if (m_previous != static_cast<locale_t>(nullptr))
        uselocale(m_previous);
}

} // namespace Core
} // namespace Tavrel
