#pragma once

// Converters for parameters whose values are not shown as plain numbers: an
// integer shown as one word of a ";"-separated list ("Off;On"), and a ratio
// shown as 1:n or n:1 ("1:4.0", "4.0:1").

#include "datamodel/objects/ParamValueToText.h"
#include "foundation/core/CharString.h"
#include "foundation/core/DynamicVector.h"

#include <cstdint>

namespace Tavrel {
namespace DataModel {
namespace Objects {

class CEnumToText : public virtual IParamValueToText
{
public:
    typedef Core::TDynamicVector<Core::CCharString, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CTexts;

    // Word i of `list` stands for the value firstValue + i.
    CEnumToText(const char* list, int32_t firstValue);
    CEnumToText(const CEnumToText& other);
    CEnumToText& operator=(const CEnumToText&) = delete;
    ~CEnumToText() override = default;

    // The word of the value rounded to the nearest integer (halves away from
    // zero), or "Out Of Bounds" when no word stands for it.
    void ValueToText(double value, char*& text) const override;
    // The value of the first matching word; when none matches, the text read
    // as an integer.
    bool TextToValue(const char* text, double& value) const override;
    IParamValueToText* Clone() const override;

    // The words become the pieces of `list` split at every ";" (an empty
    // piece is an empty word); a null or empty list gives no words.
    void SetTexts(const char* list, int32_t firstValue);
    int32_t GetFirstValue() const { return m_firstValue; }
    void SetCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }

private:
    CTexts m_texts;
    int32_t m_firstValue;
    bool m_caseSensitive;
};

class CRatioToText : public virtual IParamValueToText
{
public:
    // Longest text written; longer output is cut.
    static const int kMaxTextLength = 100;

    // `numberFormat` holds one conversion of a double ("%.1f"); an invalid or
    // null format is replaced by "%.1f".
    explicit CRatioToText(const char* numberFormat);
    CRatioToText(const CRatioToText& other);
    CRatioToText& operator=(const CRatioToText&) = delete;
    ~CRatioToText() override = default;

    // 0 (and not-a-number) gives "oo:1", 1 gives "1:1", v > 1 gives "1:" and
    // v, v < 1 gives 1 / v and ":1".
    void ValueToText(double value, char*& text) const override;
    // "oo:1..." gives 0; "a:b" gives b / a; otherwise a plain number.
    bool TextToValue(const char* text, double& value) const override;
    IParamValueToText* Clone() const override;

    const char* GetFormat() const { return m_format.GetString(); }

private:
    Core::CCharString m_format;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
