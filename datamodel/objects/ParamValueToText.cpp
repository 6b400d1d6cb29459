#include "datamodel/objects/ParamValueToText.h"

#include "datamodel/objects/ParamType.h"
#include "datamodel/objects/ValueToTextConverters.h"

#include <cmath>
#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

const char kDefaultNumberFormat[] = "%.2f";
const char kValueToken[] = "{value}";
const int kValueTokenLength = 7;

// The prefix of a band of three decades, or null for none. Band -3 (nano)
// continues the row of prefixes below milli and micro.
const char* PrefixOfBand(int band)
{
    switch (band)
    {
    case -3:
        return "n";
    case -2:
        return "\xC2\xB5"; // the micro sign U+00B5 in UTF-8
    case -1:
        return "m";
    case 1:
        return "k";
    case 2:
        return "M";
    case 3:
        return "G";
    case 4:
        return "T";
    default:
        return nullptr;
    }
}

// Removes trailing zeros of a formatted number, and then a trailing decimal
// separator, keeping at least `keep` characters.
void DropTrailingZeros(char* text, int& length, int keep)
{
    if (length == 0)
        return;
    if (std::strchr(text, '.') == nullptr && std::strchr(text, ',') == nullptr)
        return;
    while (length > keep && text[length - 1] == '0')
        text[--length] = '\0';
    if (length > 0 && (text[length - 1] == '.' || text[length - 1] == ','))
        text[--length] = '\0';
}

} // namespace

CParamValueToText::CParamValueToText(const char* numberFormat, bool siPrefix, const char* textTemplate)
    : m_template(textTemplate),
      m_format(IsValidNumberFormat(numberFormat) ? numberFormat : kDefaultNumberFormat),
      m_siPrefix(siPrefix),
      m_significantDigits(-1),
      m_dropTrailingZeros(false),
      m_addSpaceAfterValue(false)
{
}

CParamValueToText::CParamValueToText(const CParamValueToText& other)
    : IParamValueToText(other),
      m_template(other.m_template),
      m_format(other.m_format),
      m_siPrefix(other.m_siPrefix),
      m_changedEvent(),
      m_significantDigits(other.m_significantDigits),
      m_dropTrailingZeros(other.m_dropTrailingZeros),
      m_addSpaceAfterValue(other.m_addSpaceAfterValue)
{
}

CParamValueToText::~CParamValueToText() = default;

bool CParamValueToText::IsValidNumberFormat(const char* format)
{
    return Detail::IsValidDoubleFormat(format, "fF");
}

void CParamValueToText::ValueToText(double value, char*& text) const
{
    Core::CCharString result;
    ExpandTemplate(value, result);
    text = Detail::NewText(result.GetString());
}

bool CParamValueToText::TextToValue(const char* text, double& value) const
{
    return ParamTextToValue(text, value, kParamTypeReal);
}

IParamValueToText* CParamValueToText::Clone() const
{
    return new CParamValueToText(*this);
}

void CParamValueToText::SetTemplate(const char* text)
{
    if (m_template == text)
        return;
    m_template = text;
    FireChanged();
}

bool CParamValueToText::SetFormat(const char* text)
{
    if (!IsValidNumberFormat(text))
        return false;
    if (m_format != text)
    {
        m_format = text;
        FireChanged();
    }
    return true;
}

void CParamValueToText::SetValueSuffix(bool siPrefix)
{
    if (m_siPrefix == siPrefix)
        return;
    m_siPrefix = siPrefix;
    FireChanged();
}

void CParamValueToText::SetSignificantDigits(int32_t digits)
{
    if (m_significantDigits == digits)
        return;
    m_significantDigits = digits;
    FireChanged();
}

void CParamValueToText::SetDropTrailingZeros(bool drop)
{
    if (m_dropTrailingZeros == drop)
        return;
    m_dropTrailingZeros = drop;
    FireChanged();
}

void CParamValueToText::SetAddSpaceAfterValue(bool addSpace)
{
    if (m_addSpaceAfterValue == addSpace)
        return;
    m_addSpaceAfterValue = addSpace;
    FireChanged();
}

void CParamValueToText::AppendFormattedNumber(double value, Core::CCharString& result) const
{
    double x = value;
    if (m_significantDigits > 0 && std::isfinite(x))
        x = RoundToSignificantDigits(x, m_significantDigits);

    const char* prefix = nullptr;
    // Zero, negative values, infinities and not-a-number get no prefix; for
    // the rest log10 lies within about -324..309, so the casts are safe.
    if (m_siPrefix && x > 0 && std::isfinite(x))
    {
        const int decade = static_cast<int>(std::trunc(std::log10(x)));
        const int band = decade / 3; // truncated toward zero as well
        prefix = PrefixOfBand(band);
        if (prefix != nullptr)
        {
            // The scale is a single-precision power; displays rely on the
            // digits it gives.
            const float scale = std::pow(10.0f, static_cast<float>(-3 * band));
            x *= static_cast<double>(scale);
        }
    }

    char buffer[kNumberBufferSize];
    int length = Detail::FormatDouble(buffer, kNumberBufferSize, m_format.GetString(), x);

    if (m_dropTrailingZeros)
        DropTrailingZeros(buffer, length, m_significantDigits > 0 ? m_significantDigits + 1 : 1);

    result.Append(buffer, length);
    if (m_addSpaceAfterValue)
        result.Append(" ");
    if (prefix != nullptr)
        result.Append(prefix);
}

void CParamValueToText::ExpandTemplate(double value, Core::CCharString& result, TokenHandler handler,
                                       const void* context) const
{
    const char* text = m_template.GetString();
    const int length = m_template.GetLength();
    int index = 0;
    while (index < length)
    {
        const int open = Core::CCharString::FindChar(text, '{', index);
        if (open < 0)
        {
            result.Append(text + index, length - index);
            break;
        }
        if (open > index)
            result.Append(text + index, open - index);

        if (text[open + 1] == '{')
        {
            result.Append("{");
            index = open + 2;
            continue;
        }

        const int close = Core::CCharString::FindChar(text, '}', open + 1);
        if (close < 0)
        {
            result.Append(text + open, length - open);
            break;
        }

        const char* token = text + open;
        const int tokenLength = close - open + 1;
        if (handler != nullptr && handler(context, token, tokenLength, value, result))
        {
            // replaced by the handler
        }
        else if (tokenLength == kValueTokenLength && std::memcmp(token, kValueToken, kValueTokenLength) == 0)
        {
            AppendFormattedNumber(value, result);
        }
        else
        {
            result.Append(token, tokenLength);
        }
        index = close + 1;
    }
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
