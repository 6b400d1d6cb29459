/*
 * Converts parameter values to text and back in two notations, words from a list and ratios.
 * Writing picks a word or builds a printf-style format and hands the result out through
 * Detail::NewText. Reading tries the converter's own notation first and then falls back to
 * ParamTextToValue, so plain numbers can be entered too.
 */
#include "datamodel/objects/EnumerationTexts.h"

#include "datamodel/objects/ValueToTextConverters.h"
#include "foundation/core/CharStringTokenizer.h"
#include "foundation/core/ClassicLocale.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

const char kOutOfBounds[] = "Out Of Bounds";
const char kDefaultRatioFormat[] = "%.1f";
// Passed to the format check as the conversions to accept. The checked text later serves as the
// format for one double, so an integer or string conversion would not match its argument.
const char kRatioConversions[] = "fFeEgG";

// Upper case byte by byte as the classic locale has it, so that the result
// does not depend on the locale a host has set.
void ToUpperClassic(Core::CCharString& text)
{
    char* buffer = text.GetBuffer();
    if (buffer == nullptr || text.GetLength() == 0)
        return;
    const locale_t classic = Core::GetClassicLocale();
    for (char* c = buffer; *c != '\0'; ++c)
    {
        // Through unsigned char, since a negative char is not a valid argument for toupper_l.
        // Without a classic locale only a to z are changed.
        const int byte = static_cast<unsigned char>(*c);
        const int upper = classic != static_cast<locale_t>(nullptr) ? toupper_l(byte, classic)
                                                                    : (byte >= 'a' && byte <= 'z' ? byte - 32 : byte);
        *c = static_cast<char>(upper);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// CEnumToText

CEnumToText::CEnumToText(const char* list, int32_t firstValue) : m_firstValue(firstValue), m_caseSensitive(false)
{
    SetTexts(list, firstValue);
}

// The virtual base is named explicitly, because a copy constructor that omits it would
// default-construct it.
CEnumToText::CEnumToText(const CEnumToText& other)
    : IParamValueToText(other), m_texts(other.m_texts), m_firstValue(other.m_firstValue),
      m_caseSensitive(other.m_caseSensitive)
{
}

void CEnumToText::SetTexts(const char* list, int32_t firstValue)
{
    m_firstValue = firstValue;
    m_texts.SetSize(0, true);
    const Core::CCharString source(list);
    Core::CCharStringTokenizer tokenizer(source, ';');
    int count = 0;
    for (tokenizer.GoFirst(); !tokenizer.IsAtEnd(); tokenizer.GoNext())
    {
        // The number of pieces is not known ahead, so the list grows word by word and relies on
        // CTexts keeping the earlier ones.
        m_texts.SetSize(count + 1, false);
        m_texts[count] = tokenizer.GetToken();
        ++count;
    }
}

void CEnumToText::ValueToText(double value, char*& text) const
{
    const char* word = kOutOfBounds;
    // Values that are not numbers or lie beyond any index cannot name a
    // word; they are kept away from the integer conversion.
    if (std::isfinite(value) && std::fabs(value) < 1e15)
    {
        // Adding or subtracting a half before truncation rounds 2.5 to 3 and -2.5 to -3. With a
        // first value of 1, 1.6 becomes 2 and selects index 1, the second word.
        const double rounded = std::trunc(value >= 0 ? value + 0.5 : value - 0.5);
        const long long index = static_cast<long long>(rounded) - static_cast<long long>(m_firstValue);
        if (index >= 0 && index < m_texts.GetSize())
            word = m_texts[static_cast<int>(index)].GetString();
    }
    text = Detail::NewText(word);
}

bool CEnumToText::TextToValue(const char* text, double& value) const
{
    if (text != nullptr)
    {
        Core::CCharString wanted(text);
        if (!m_caseSensitive)
            ToUpperClassic(wanted);
        for (int i = 0; i < m_texts.GetSize(); ++i)
        {
            bool equal;
            if (m_caseSensitive)
            {
                equal = m_texts[i] == wanted;
            }
            else
            {
                // Upper-cases a copy, so the stored word keeps its spelling for ValueToText.
                Core::CCharString word(m_texts[i]);
                ToUpperClassic(word);
                equal = word == wanted;
            }
            if (equal)
            {
                // With "Off;On" and a first value of 3, the text "on" gives 4. Adding in double
                // avoids integer overflow near the top of the int32_t range.
                value = static_cast<double>(m_firstValue) + i;
                return true;
            }
        }
    }
    // Reached by a null text as well as by one that matches no word.
    return ParamTextToValue(text, value, kParamTypeInteger);
}

IParamValueToText* CEnumToText::Clone() const
{
    return new CEnumToText(*this);
}

// ---------------------------------------------------------------------------
// CRatioToText

CRatioToText::CRatioToText(const char* numberFormat)
    : m_format(Detail::IsValidDoubleFormat(numberFormat, kRatioConversions) ? numberFormat : kDefaultRatioFormat)
{
}

CRatioToText::CRatioToText(const CRatioToText& other) : IParamValueToText(other), m_format(other.m_format)
{
}

void CRatioToText::ValueToText(double value, char*& text) const
{
    // Handled before the division below, which would otherwise turn 0 into infinity.
    if (value == 0 || std::isnan(value))
    {
        text = Detail::NewText("oo:1");
        return;
    }
    if (value == 1)
    {
        text = Detail::NewText("1:1");
        return;
    }

    Core::CCharString format;
    double number;
    // 0.25 becomes 4 and is written "4.0:1" with the default format. Negative values come here
    // too: -0.5 gives "-2.0:1".
    if (value < 1)
    {
        format = m_format;
        format.Append(":1");
        number = 1 / value;
    }
    else
    {
        format = "1:";
        format.Append(m_format);
        number = value;
    }
    char buffer[kMaxTextLength + 1];
    Detail::FormatDouble(buffer, kMaxTextLength + 1, format.GetString(), number);
    text = Detail::NewText(buffer);
}

bool CRatioToText::TextToValue(const char* text, double& value) const
{
    if (text == nullptr)
        return false;
    // Only the first four characters count. This must precede the split, because "oo" is not a
    // number.
    if (std::strncmp(text, "oo:1", 4) == 0)
    {
        value = 0;
        return true;
    }

    const Core::CCharString source(text);
    Core::CCharStringTokenizer tokenizer(source, ':');
    tokenizer.GoFirst();
    double a = 0;
    // A zero first part would divide by zero, so such a text goes to the plain-number fallback.
    if (!tokenizer.IsAtEnd() && tokenizer.ToDouble(a) && a != 0 && !std::isnan(a))
    {
        tokenizer.GoNext();
        double b = 0;
        if (!tokenizer.IsAtEnd() && tokenizer.ToDouble(b))
        {
            // The second part over the first reverses both written forms: "1:4.0" gives 4 and
            // "4.0:1" gives 0.25. Pieces after the second are ignored.
            const double ratio = b / a;
            if (!std::isnan(ratio))
            {
                value = ratio;
                return true;
            }
        }
    }
    // A text without a colon, such as "2.5", has no second piece and ends up here.
    return ParamTextToValue(text, value, kParamTypeReal);
}

IParamValueToText* CRatioToText::Clone() const
{
    return new CRatioToText(*this);
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
