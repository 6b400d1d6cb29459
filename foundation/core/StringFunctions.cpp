// Splitting and the static functions of CCharString over plain C strings.

#include "foundation/core/CharString.h"
#include "foundation/core/ClassicLocale.h"
#include "foundation/core/Command.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Tavrel {
namespace Core {

namespace {

int Length(const char* text) { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

void CCharString::ForEachToken(char separator, TIArgCommand<const char*>& command) const
{
    // The command may change this string: walk a copy of the text.
    const CCharString source(*this);
    const char* text = source.GetString();
    const int length = source.GetLength();
    CCharString piece;
    int begin = 0;
    while (begin <= length)
    {
        int end = begin;
        while (end < length && text[end] != separator)
            ++end;
        if (end > begin)
        {
            piece.Assign("", false);
            piece.Append(text + begin, end - begin, false);
            command.Execute(piece.GetString());
        }
        begin = end + 1;
    }
}

int CCharString::SafeLength(const char* text)
{
    return Length(text);
}

char* CCharString::DuplicateText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

void CCharString::ReplaceText(char*& target, const char* text)
{
    char* copy = DuplicateText(text);
    delete[] target;
    target = copy;
}

bool CCharString::AreEqual(const char* a, const char* b)
{
    if (a != nullptr && b != nullptr)
        return std::strcmp(a, b) == 0;
    return a == nullptr && b == nullptr;
}

void CCharString::CapitalizeFirst(char* text)
{
    if (text != nullptr && text[0] != '\0')
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

void CCharString::ToUpper(char* text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text)
        *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

void CCharString::ToLower(char* text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text)
        *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

int CCharString::FindChar(const char* text, char character, int start)
{
    if (text == nullptr)
        return -1;
    const int length = Length(text);
    if (start > length)
        return -1;
    if (start < 0)
        start = 0;
    for (int i = start; i <= length; ++i)
        if (text[i] == character)
            return i;
    return -1;
}

int CCharString::FindText(const char* text, const char* pattern, int start)
{
    if (text == nullptr || pattern == nullptr)
        return -1;
    if (start >= Length(text))
        return -1;
    if (start < 0)
        start = 0;
    const char* found = std::strstr(text + start, pattern);
    return found != nullptr ? static_cast<int>(found - text) : -1;
}

int CCharString::FindOneOf(const char* text, const char* characters, int start)
{
    if (text == nullptr || characters == nullptr || start >= Length(text))
        return -1;
    if (start < 0)
        start = 0;
    return static_cast<int>(std::strcspn(text + start, characters));
}

int CCharString::ReverseFindChar(const char* text, char character, int start)
{
    if (text == nullptr)
        return -1;
    const int length = Length(text);
    if (start < 1 || start > length)
        start = length;
    for (int i = start; i >= 0; --i)
        if (text[i] == character)
            return i;
    return -1;
}

int CCharString::ParseInteger(const char* text, int& result, int base)
{
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, base);
    const int consumed = static_cast<int>(end - text);
    if (consumed > 0)
    {
        // Clamp what a long holds to the range of int.
        result = value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
    }
    return consumed;
}

int CCharString::ParseDouble(const char* text, double& result)
{
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const double value = StrToDoubleClassic(text, &end);
    const int consumed = static_cast<int>(end - text);
    if (consumed > 0)
        result = value;
    return consumed;
}

bool CCharString::IsWildcardPattern(const char* text)
{
    return text != nullptr && std::strchr(text, '*') != nullptr;
}

bool CCharString::MatchWildcard(const char* text, const char* pattern, bool caseSensitive, char endCharacter)
{
    if (text == nullptr)
        text = "";
    if (pattern == nullptr)
        pattern = "";
    auto ended = [endCharacter](char c) { return c == '\0' || c == endCharacter; };
    auto same = [caseSensitive](char a, char b) { return caseSensitive ? a == b : FoldAscii(a) == FoldAscii(b); };

    const char* t = text;
    const char* p = pattern;
    const char* star = nullptr;    // in the pattern, just after the last "*" met
    const char* restart = nullptr; // in the text
    for (;;)
    {
        if (!ended(*t))
        {
            const char c = *t;
            if (!ended(*p) && same(c, *p))
            {
                ++t;
                ++p;
                continue;
            }
            if (*p == '*')
            {
                while (*p == '*')
                {
                    if (ended(p[1]))
                        return true;
                    star = p + 1;
                    restart = t;
                    p = star;
                }
                if (same(c, *p))
                {
                    ++t;
                    ++p;
                    continue;
                }
            }
            if (star == nullptr)
                return false;
            if (p != star)
                p = same(c, *star) ? star + 1 : star;
            ++t;
            continue;
        }
        while (*p == '*')
            ++p;
        if (ended(*p))
            return true;
        if (restart == nullptr || ended(*restart))
            return false;
        t = restart;
        p = star;
        ++restart;
    }
}

} // namespace Core
} // namespace Tavrel
