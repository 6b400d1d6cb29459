#pragma once

// Value-to-text converters: the strategy a parameter description holds to
// turn a value into its display text and typed text back into a value.
//
// IParamValueToText is the interface every converter implements (as a
// virtual base). CParamValueToText is the default converter: a template in
// which "{value}" is replaced by the value formatted with a printf number
// format, optionally scaled and followed by an SI prefix.
//
// The variants with an "off" text, and the free functions that give the
// default text of a value and parse a text by parameter type, are in
// "datamodel/objects/ValueToTextConverters.h".

#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"

#include <cstdint>

namespace Tavrel {
namespace DataModel {
namespace Objects {

class IParamValueToText
{
public:
    // `text` receives a new[] NUL-terminated string (never null) that the
    // caller adopts and frees with delete[].
    virtual void ValueToText(double value, char*& text) const = 0;
    // True when the text was understood; `value` is then the parsed value.
    // On failure `value` is left unchanged.
    virtual bool TextToValue(const char* text, double& value) const = 0;
    // A new, independent copy owned by the caller.
    virtual IParamValueToText* Clone() const = 0;

    virtual ~IParamValueToText() = default;
};

class CParamValueToText : public virtual IParamValueToText
{
public:
    // Size of the buffer a number is formatted into; longer output is cut to
    // one character less.
    static const int kNumberBufferSize = 512;

    // `numberFormat` must hold exactly one fixed-point conversion of a double
    // ("%.2f"); an invalid or null format is replaced by "%.2f". A null
    // template is the empty text.
    CParamValueToText(const char* numberFormat, bool siPrefix, const char* textTemplate);
    // Copies every field; the copy's change event has no listeners.
    CParamValueToText(const CParamValueToText& other);
    CParamValueToText& operator=(const CParamValueToText&) = delete;
    ~CParamValueToText() override;

    // IParamValueToText
    void ValueToText(double value, char*& text) const override;
    bool TextToValue(const char* text, double& value) const override;
    IParamValueToText* Clone() const override;

    // Setters fire the change event only when the stored field changes.
    void SetTemplate(const char* text);
    // An invalid format is refused: the stored one stays and nothing fires.
    // Returns whether the format was valid.
    bool SetFormat(const char* text);
    void SetValueSuffix(bool siPrefix);
    void SetSignificantDigits(int32_t digits);
    void SetDropTrailingZeros(bool drop);
    void SetAddSpaceAfterValue(bool addSpace);

    const char* GetTemplate() const { return m_template.GetString(); }
    const char* GetFormat() const { return m_format.GetString(); }
    bool GetValueSuffix() const { return m_siPrefix; }
    int32_t GetSignificantDigits() const { return m_significantDigits; }
    bool GetDropTrailingZeros() const { return m_dropTrailingZeros; }
    bool GetAddSpaceAfterValue() const { return m_addSpaceAfterValue; }

    Core::IEventProvider& GetChangedEvent() { return m_changedEvent; }

    // True when `format` is literal text with exactly one conversion
    // "%[flags][width][.precision]f" (or F); "%%" is literal text. Such a
    // format reads exactly one double and writes nothing but its output.
    static bool IsValidNumberFormat(const char* format);

    // Appends the formatted number of `value` with this converter's number
    // settings (significant digits, SI prefix, trailing zeros, space).
    void AppendFormattedNumber(double value, Core::CCharString& result) const;

protected:
    // Appends the replacement of one "{token}" (braces included in `token`,
    // `length` characters) and returns true, or returns false to have the
    // token copied unchanged.
    typedef bool (*TokenHandler)(const void* context, const char* token, int length, double value,
                                 Core::CCharString& result);

    // Template expansion: "{{" gives "{", a "{" without a later "}" is
    // copied with the rest of the template, and each "{token}" goes to
    // `handler`. Without a handler only "{value}" is replaced.
    void ExpandTemplate(double value, Core::CCharString& result, TokenHandler handler = nullptr,
                        const void* context = nullptr) const;

    void FireChanged() { m_changedEvent.Notify(); }

private:
    Core::CCharString m_template;
    Core::CCharString m_format;
    bool m_siPrefix;
    Core::CEventProvider m_changedEvent;
    int32_t m_significantDigits;
    bool m_dropTrailingZeros;
    bool m_addSpaceAfterValue;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
