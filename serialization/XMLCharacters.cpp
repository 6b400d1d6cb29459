#include "serialization/XMLCharacters.h"

#include <cstring>

namespace Tavrel {
namespace Serialization {
namespace XmlCharacters {

namespace {

bool InRange(const unsigned char* p, const unsigned char* end, unsigned char low, unsigned char high)
{
    return p < end && *p >= low && *p <= high;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "_x" and four hexadecimal digits: the start of an escaped character.
bool StartsNameEscape(const char* p)
{
    return p[0] == '_' && p[1] == 'x' && IsHexDigit(p[2]) && IsHexDigit(p[3]) && IsHexDigit(p[4]) && IsHexDigit(p[5]);
}

// How many bytes at name[i] stand as they are where they are written (0:
// the byte at i is escaped). In an attribute value every character of a
// document stands.
std::size_t StandingLength(const char* name, std::size_t i, const unsigned char* end, bool inValue)
{
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 128 || inValue)
    {
        const std::size_t length = DocumentCharLength(reinterpret_cast<const unsigned char*>(name) + i, end);
        if (c >= 128 || length == 0)
            return length;
    }
    else if (!(i == 0 ? IsNameStartChar(c) : IsNameChar(c)))
    {
        return 0;
    }
    // An "_" that reads like an escape is escaped itself, so no two names
    // are stored alike.
    return c == '_' && StartsNameEscape(name + i) ? 0 : 1;
}

} // namespace

namespace {

// Calls `visit` with each character of `text` and its length, or with
// length 0 for a byte that belongs to no character of a document, while
// `visit` returns true; whether it always did.
template <class Visit>
bool WalkDocumentText(const char* text, Visit visit)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    const unsigned char* end = p + std::strlen(reinterpret_cast<const char*>(p));
    while (p != end)
    {
        const std::size_t length = DocumentCharLength(p, end);
        if (!visit(p, length))
            return false;
        p += length > 0 ? length : 1;
    }
    return true;
}

} // namespace

std::size_t DocumentCharLength(const unsigned char* p, const unsigned char* end)
{
    if (p >= end)
        return 0;
    const unsigned char c = p[0];
    if (c < 0x80)
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
    if (c < 0xC2)
        return 0; // a continuation byte, or the lead of an overlong form
    if (c < 0xE0)
        return InRange(p + 1, end, 0x80, 0xBF) ? 2 : 0;
    if (c < 0xF0)
    {
        // E0 needs A0 and above (shortest form), ED at most 9F (no
        // surrogates).
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : 0xBF;
        if (!InRange(p + 1, end, low, high) || !InRange(p + 2, end, 0x80, 0xBF))
            return 0;
        // U+FFFE and U+FFFF are no characters of a document.
        return c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE ? 0 : 3;
    }
    if (c < 0xF5)
    {
        // F0 needs 90 and above (shortest form), F4 at most 8F (U+10FFFF).
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
        return InRange(p + 1, end, low, high) && InRange(p + 2, end, 0x80, 0xBF) && InRange(p + 3, end, 0x80, 0xBF)
                   ? 4
                   : 0;
    }
    return 0;
}

bool IsDocumentText(const char* text)
{
    return WalkDocumentText(text, [](const unsigned char*, std::size_t length) { return length > 0; });
}

std::string AsDocumentText(const char* text)
{
    std::string result;
    WalkDocumentText(text, [&result](const unsigned char* p, std::size_t length) {
        if (length > 0)
            result.append(reinterpret_cast<const char*>(p), length);
        else
            result += "\xEF\xBF\xBD";
        return true;
    });
    return result;
}

CStoredName::CStoredName(const char* name, bool typedElements) : m_name(name)
{
    if (name == nullptr)
        return;
    std::size_t size = 0;
    while (name[size] != 0)
        ++size;
    const unsigned char* end = reinterpret_cast<const unsigned char*>(name) + size;
    std::size_t i = 0;
    for (std::size_t standing; i < size && (standing = StandingLength(name, i, end, typedElements)) > 0;)
        i += standing;
    if (i == size)
        return;
    static const char kHex[] = "0123456789ABCDEF";
    m_escaped.assign(name, i);
    while (i < size)
    {
        const std::size_t standing = StandingLength(name, i, end, typedElements);
        if (standing > 0)
        {
            m_escaped.append(name + i, standing);
            i += standing;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const char escape[] = {'_', 'x', '0', '0', kHex[c >> 4], kHex[c & 15u], '_', '\0'};
        m_escaped += escape;
        ++i;
    }
    m_name = m_escaped.c_str();
}

} // namespace XmlCharacters
} // namespace Serialization
} // namespace Tavrel
