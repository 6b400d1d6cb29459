#pragma once

// Numbers written as text and read from text always use the classic "C"
// locale: a plug-in shares its process with a host that may have set any
// locale, and it must never call setlocale itself.

#include <locale.h>

namespace Tavrel {
namespace Core {

// The classic locale, made once and kept for the life of the process
// (null only if the system could not make it).
locale_t GetClassicLocale();

// strtod in the classic locale.
double StrToDoubleClassic(const char* text, char** end);

// Makes the classic locale the calling thread's locale for the life of the
// scope (printf-style formatting follows it), then restores the previous one.
class CClassicLocaleScope
{
public:
    CClassicLocaleScope();
    ~CClassicLocaleScope();
    CClassicLocaleScope(const CClassicLocaleScope&) = delete;
    CClassicLocaleScope& operator=(const CClassicLocaleScope&) = delete;

private:
    locale_t m_previous;
};

} // namespace Core
} // namespace Tavrel
