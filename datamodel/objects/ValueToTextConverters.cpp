/*
 * Turns parameter values into text and typed text back into values. Detail holds the shared steps:
 * a format is checked once by IsValidDoubleFormat, after which FormatDouble can hand it to
 * snprintf, and NewText produces the array the caller receives. The two free functions convert by
 * parameter type. The two converter classes put an off text in front of the number formatting of
 * their base, and parse anything else as a real number.
 */
#include "datamodel/objects/ValueToTextConverters.h"

#include "foundation/core/ClassicLocale.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace Detail {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a run of digits at `index`; false when its value exceeds `limit`.
bool SkipNumber(const char* format, int& index, int limit)
{
    // An empty run of digits succeeds and leaves the index alone, because width and precision are
    // optional.
    int number = 0;
    while (IsDigit(format[index]))
    {
        number = number * 10 + (format[index] - '0');
        // Checking after each digit keeps the sum from overflowing however long the run is. With a
        // limit of 99, "1200" stops at 120.
        if (number > limit)
            return false;
        ++index;
    }
    return true;
}

// The length of the UTF-8 sequence a lead byte starts (1 for anything that
// is not a multi-byte lead).
int SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // Bytes from 0xF5 up also arrive here and count as single bytes, as they start no valid
    // sequence.
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms, so
    // they all fall through to 1.
    if (lead >= 0xC2)
        return 2;
    return 1;
}

// Shortens a text that was cut at `length` so that it does not end inside a
// multi-byte UTF-8 sequence.
int TrimPartialSequence(char* text, int length)
{
    // Stays at `length` when the last three bytes are all continuation bytes. That is how a
    // complete four-byte sequence ends, so the text is then left whole.
    int start = length;
    // At most three continuation bytes precede the cut inside one sequence.
    for (int back = 1; back <= 3 && length - back >= 0; ++back)
    {
        const unsigned char byte = static_cast<unsigned char>(text[length - back]);
        if ((byte & 0xC0) != 0x80)
        {
            start = length - back;
            break;
        }
    }
    if (start < length)
    {
        const unsigned char lead = static_cast<unsigned char>(text[start]);
        const int needed = SequenceLength(lead);
        // For 'a', 0xE2, 0x82 with length 3 the lead is at index 1 and needs 3 bytes; 1 + 3
        // exceeds 3, so the text is ended at index 1.
        if (needed > 1 && start + needed > length)
        {
            text[start] = '\0';
            return start;
        }
    }
    return length;
}

} // namespace

bool IsValidDoubleFormat(const char* format, const char* conversions)
{
    if (format == nullptr)
        return false;
    const int kLimit = CParamValueToText::kNumberBufferSize - 1;
    int count = 0;
    int index = 0;
    while (format[index] != '\0')
    {
        if (format[index] != '%')
        {
            ++index;
            continue;
        }
        ++index;
        if (format[index] == '%')
        {
            ++index;
            continue;
        }
        // strchr also finds the terminating zero of its string, so the end of the format must be
        // tested first or the loop would run past it. The conversion test below needs the same
        // guard.
        while (format[index] != '\0' && std::strchr("+- #0", format[index]) != nullptr)
            ++index;
        if (!SkipNumber(format, index, kLimit))
            return false;
        if (format[index] == '.')
        {
            ++index;
            if (!SkipNumber(format, index, kLimit))
                return false;
        }
        if (format[index] == '\0' || std::strchr(conversions, format[index]) == nullptr)
            return false;
        ++index;
        ++count;
    }
    // A format without a conversion is refused as well, since it would never show the value.
    return count == 1;
}

int FormatDouble(char* buffer, int size, const char* format, double value)
{
    if (size <= 0)
        return 0;
    buffer[0] = '\0';
    int written;
    {
        const Core::CClassicLocaleScope classicLocale;
        // The format has been checked to read exactly one double and to
        // write nothing but text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        written = std::snprintf(buffer, static_cast<size_t>(size), format, value);
#pragma GCC diagnostic pop
    }
    // After a failed snprintf the buffer contents cannot be relied on, so the text is made empty
    // again.
    if (written < 0)
    {
        buffer[0] = '\0';
        return 0;
    }
    // snprintf returns the length the full text would have had. With size 8 and a result of 10,
    // only 7 characters were stored, and the trim starts from there.
    if (written >= size)
        return TrimPartialSequence(buffer, size - 1);
    return written;
}

char* NewText(const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    char* copy = new char[length + 1];
    if (length > 0)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

} // namespace Detail

// ---------------------------------------------------------------------------

void ParamValueToText(double value, char*& text, EParamType type)
{
    // For example, 2.7 gives "3" for an integer type and "2.70" for a real one.
    const bool whole = type == kParamTypeBoolean || type == kParamTypeInteger || type == kParamTypeTrigger;
    char buffer[CParamValueToText::kNumberBufferSize];
    Detail::FormatDouble(buffer, CParamValueToText::kNumberBufferSize, whole ? "%.0f" : "%.2f", value);
    text = Detail::NewText(buffer);
}

bool ParamTextToValue(const char* text, double& value, EParamType type)
{
    if (text == nullptr)
        return false;

    switch (type)
    {
    case kParamTypeInteger:
    case kParamTypeBoolean:
    case kParamTypeTrigger: {
        int integer = 0;
        // The number is tried first for all three types and is not reduced to 0 or 1, so "5" typed
        // for a boolean gives 5.
        if (Core::CCharString::ParseInteger(text, integer, 10) > 0)
        {
            value = static_cast<double>(integer);
            return true;
        }
        // The words below belong to boolean and trigger types alone. They are compared exactly, so
        // "True" is refused.
        if (type == kParamTypeInteger)
            return false;
        if (std::strcmp(text, "true") == 0 || std::strcmp(text, "yes") == 0)
        {
            value = 1.0;
            return true;
        }
        if (std::strcmp(text, "false") == 0 || std::strcmp(text, "no") == 0)
        {
            value = 0.0;
            return true;
        }
        return false;
    }
    default: {
        // Parsed into a local so that a refused text leaves the caller's value untouched.
        double number = 0.0;
        // "nan" is refused: no parameter can hold it, and it would pass
        // every range clamp unchanged.
        if (Core::CCharString::ParseDouble(text, number) > 0 && !std::isnan(number))
        {
            value = number;
            return true;
        }
        return false;
    }
    }
}

// ---------------------------------------------------------------------------

CParamValueToTextWithOffThreshold::CParamValueToTextWithOffThreshold(double limit, const char* numberFormat,
                                                                     const char* offText, bool siPrefix,
                                                                     const char* textTemplate)
    : CParamValueToText(numberFormat, siPrefix, textTemplate), m_offText(offText), m_limit(limit)
{
}

void CParamValueToTextWithOffThreshold::ValueToText(double value, char*& text) const
{
    // The limit itself counts as off: with a limit of -60, -60 shows the off text and -59.9 the
    // number. A NaN fails the comparison and goes to the number formatting.
    if (value <= m_limit)
        text = Detail::NewText(m_offText.GetString());
    else
        CParamValueToText::ValueToText(value, text);
}

bool CParamValueToTextWithOffThreshold::TextToValue(const char* text, double& value) const
{
    // Compared before parsing, so an off text that begins with digits is still recognised. A typed
    // number is not held to the limit: with a limit of -60, "-80" gives -80.
    if (text != nullptr && m_offText == text)
    {
        value = m_limit;
        return true;
    }
    return ParamTextToValue(text, value, kParamTypeReal);
}

IParamValueToText* CParamValueToTextWithOffThreshold::Clone() const
{
    // The copy carries format, off text and limit, and the caller owns it.
    return new CParamValueToTextWithOffThreshold(*this);
}

// ---------------------------------------------------------------------------

CParamValueToTextWithOffCeiling::CParamValueToTextWithOffCeiling(double limit, const char* numberFormat,
                                                                 const char* offText, bool siPrefix,
                                                                 const char* textTemplate)
    : CParamValueToText(numberFormat, siPrefix, textTemplate), m_offText(offText), m_limit(limit)
{
}

void CParamValueToTextWithOffCeiling::ValueToText(double value, char*& text) const
{
    // Written as "below the limit" rather than its inverse so that a NaN, which fails every
    // ordering comparison, ends in the off text.
    if (value < m_limit)
        CParamValueToText::ValueToText(value, text);
    else
        text = Detail::NewText(m_offText.GetString());
}

bool CParamValueToTextWithOffCeiling::TextToValue(const char* text, double& value) const
{
    // The off text maps to the limit, which ValueToText shows as the off text again, so the round
    // trip is stable.
    if (text != nullptr && m_offText == text)
    {
        value = m_limit;
        return true;
    }
    return ParamTextToValue(text, value, kParamTypeReal);
}

IParamValueToText* CParamValueToTextWithOffCeiling::Clone() const
{
    return new CParamValueToTextWithOffCeiling(*this);
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
