#pragma once

// The default text of a value and the parsing of typed text by parameter
// type, shared by every converter, and the two converters that show a fixed
// "off" text below a threshold or from a ceiling on.

#include "datamodel/objects/ParamType.h"
#include "datamodel/objects/ParamValueToText.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

// The default text of a value: "%.0f" for boolean, integer and trigger
// types, "%.2f" for real and any unknown type, into a new[] string that the
// caller adopts. Numbers are written with a "." whatever the locale.
void ParamValueToText(double value, char*& text, EParamType type);

// Parses the leading number of a text by type; what follows it is ignored.
// Real and unknown types read a double, integer types a base-10 integer
// (clamped to 32 bits); boolean and trigger types also accept the exact words
// "true" and "yes" (1) and "false" and "no" (0). A null text, a text without a
// number and "nan" fail; a failure leaves `value` unchanged.
bool ParamTextToValue(const char* text, double& value, EParamType type);

namespace Detail {

// True when `format` is literal text with exactly one conversion
// "%[flags][width][.precision]X" where X is one of `conversions`; "%%" is
// literal text. Width and precision above the number buffer's size are
// refused (they could only produce text that is cut anyway).
bool IsValidDoubleFormat(const char* format, const char* conversions);

// Formats one double with a format checked by IsValidDoubleFormat into
// `buffer` of `size` bytes in the classic locale. Output that does not fit is
// cut, and a cut never leaves half a UTF-8 sequence. Returns the length.
int FormatDouble(char* buffer, int size, const char* format, double value);

// A new[] copy of `text` (null gives the empty text).
char* NewText(const char* text);

} // namespace Detail

// Shows the off text for every value <= limit; above it the number.
// "Off" typed back gives the limit.
class CParamValueToTextWithOffThreshold : public CParamValueToText
{
public:
    CParamValueToTextWithOffThreshold(double limit, const char* numberFormat, const char* offText, bool siPrefix,
                                      const char* textTemplate);
    CParamValueToTextWithOffThreshold(const CParamValueToTextWithOffThreshold& other) = default;
    ~CParamValueToTextWithOffThreshold() override = default;

    void ValueToText(double value, char*& text) const override;
    bool TextToValue(const char* text, double& value) const override;
    IParamValueToText* Clone() const override;

    const char* GetOffText() const { return m_offText.GetString(); }
    double GetLimit() const { return m_limit; }

private:
    Core::CCharString m_offText;
    double m_limit;
};

// Shows the number for every value < limit; from the limit on (and for a
// value that is not a number) the off text. The off text typed back gives
// the limit.
class CParamValueToTextWithOffCeiling : public CParamValueToText
{
public:
    CParamValueToTextWithOffCeiling(double limit, const char* numberFormat, const char* offText, bool siPrefix,
                                    const char* textTemplate);
    CParamValueToTextWithOffCeiling(const CParamValueToTextWithOffCeiling& other) = default;
    ~CParamValueToTextWithOffCeiling() override = default;

    void ValueToText(double value, char*& text) const override;
    bool TextToValue(const char* text, double& value) const override;
    IParamValueToText* Clone() const override;

    const char* GetOffText() const { return m_offText.GetString(); }
    double GetLimit() const { return m_limit; }

private:
    Core::CCharString m_offText;
    double m_limit;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
