/*
 * Converts ids between their 16 bytes and hexadecimal text, and texts between UTF-16 and UTF-8.
 * Both text directions work one code point at a time: Utf16ToUtf8 joins surrogate pairs and passes
 * each result to AppendUtf8, while Utf8ToUtf16 draws from NextCodePoint and splits what exceeds
 * one unit. Malformed text is not refused but replaced piece by piece, whereas a malformed id text
 * is rejected as a whole. No state is kept between calls.
 */
#include "platform/vst3/VST3Base.h"

namespace Steinberg {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char32_t kReplacement = 0xFFFD;

// Does not check `code`: callers pass no surrogates and nothing above 0x10FFFF. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(char32_t code, std::string& text)
{
    if (code < 0x80)
        text += static_cast<char>(code);
    else if (code < 0x800)
    {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The code point at `text` (advancing it); U+FFFD for a byte that starts
// no valid sequence, which is then skipped alone.
char32_t NextCodePoint(const unsigned char*& text)
{
    const unsigned char lead = *text++;
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        code = lead & 0x1F;
        lowest = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        code = lead & 0x0F;
        lowest = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        code = lead & 0x07;
        lowest = 0x10000;
    }
    else
        return kReplacement;
    // Looks ahead with a second pointer, so that a failed sequence leaves `text` just after the
    // lead byte and decoding resumes there.
    const unsigned char* next = text;
    for (int i = 0; i < extra; ++i, ++next)
    {
        // The terminating zero is no continuation byte either, so a sequence cut off by the end of
        // the text stops here without reading past it.
        if ((*next & 0xC0) != 0x80)
            return kReplacement;
        code = (code << 6) | (*next & 0x3F);
    }
    // `lowest` catches overlong forms: C0 80 decodes to 0, below 0x80. With surrogates and values
    // above 0x10FFFF also refused, the result fits one UTF-16 unit or one pair.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kReplacement;
    text = next;
    return code;
}

} // namespace

FUID::FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    const uint32 words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            m_data[w * 4 + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFF);
}

bool FUID::isValid() const
{
    for (char byte : m_data)
        if (byte != 0)
            return true;
    return false;
}

std::string FUID::toString() const
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (char byte : m_data)
    {
        // Where char is signed, a byte such as 0xC3 would be negative and index outside kDigits.
        const unsigned value = static_cast<unsigned char>(byte);
        text += kDigits[value >> 4];
        text += kDigits[value & 0x0F];
    }
    return text;
}

bool FUID::fromString(const char* text)
{
    if (text == nullptr || std::strlen(text) != 32)
        return false;
    // Parsed into a local first, so that a bad digit late in the text cannot leave m_data half
    // written.
    TUID parsed;
    for (int i = 0; i < 16; ++i)
    {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        parsed[i] = static_cast<char>(high * 16 + low);
    }
    std::memcpy(m_data, parsed, sizeof(m_data));
    return true;
}

int32 Utf16Length(const char16* text, int32 capacity)
{
    if (text == nullptr)
        return 0;
    int32 length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    return length;
}

std::string Utf16ToUtf8(const char16* text, int32 capacity)
{
    std::string result;
    const int32 length = Utf16Length(text, capacity);
    for (int32 i = 0; i < length; ++i)
    {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00), result);
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            AppendUtf8(kReplacement, result);
        else
            AppendUtf8(unit, result);
    }
    return result;
}

void Utf8ToUtf16(const char* text, char16* target, int32 capacity)
{
    if (target == nullptr || capacity <= 0)
        return;
    int32 used = 0;
    const unsigned char* next = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    while (*next != 0)
    {
        const char32_t code = NextCodePoint(next);
        if (code >= 0x10000)
        {
            // One unit stays reserved for the zero. With capacity 4 and two units used, a pair
            // would need 4 of the 3 usable units, so the text ends here.
            if (used + 2 > capacity - 1)
                break;
            target[used++] = static_cast<char16>(0xD800 + ((code - 0x10000) >> 10));
            target[used++] = static_cast<char16>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
        {
            if (used + 1 > capacity - 1)
                break;
            target[used++] = static_cast<char16>(code);
        }
    }
    target[used] = 0;
}

} // namespace Steinberg
