/*
 * Checks the conversion between parameter values and display text in both directions, for the
 * configurable converter, its two variants with an off text, and the free functions that work by
 * parameter type. Formatting is table driven: each row configures a new converter and gives the
 * exact text expected, and the same rows run again under a locale with a decimal comma. Other
 * tests cover which number formats are accepted, when the change event fires, what a clone copies,
 * and what parsing leaves behind when it fails. The helpers turn the allocated texts into strings
 * and check their UTF-8.
 */
#include "datamodel/objects/ParamValueToText.h"
#include "datamodel/objects/ValueToTextConverters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace Tavrel;
using namespace Tavrel::DataModel::Objects;

namespace {

class CCounter : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// The converter hands back an array through the reference parameter and the caller owns it, so it
// is copied into a string and released with delete[]. A null result fails the expectation and
// reads as empty.
std::string Text(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, text);
    EXPECT_NE(text, nullptr);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

std::string DefaultText(double value, EParamType type)
{
    char* text = nullptr;
    ParamValueToText(value, text, type);
    // A missing text gets a visible marker, so it can't be mistaken for an empty one.
    std::string result = text != nullptr ? text : "<null>";
    delete[] text;
    return result;
}

// Walks the text one character at a time: the lead byte tells how many continuation bytes must
// follow, and i then jumps past all of them. Bytes such as 0x80 or 0xC1 can't start a character
// and fail at once. Empty text is valid.
bool IsValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        // Plain char may be signed, in which case bytes from 0x80 up would be negative and slip
        // under the ASCII test.
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        else
            return false;
        // The last byte needed must lie inside the text: a lone 0xC2 has i = 0 and extra = 1, and
        // 0 + 1 >= 1 refuses it.
        if (i + static_cast<size_t>(extra) >= text.size())
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            // Continuation bytes have the bit pattern 10xxxxxx, so the top two bits are compared.
            if ((static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0xC0) != 0x80)
                return false;
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Runs a test body under a German process locale (decimal comma), restoring
// the previous locale afterwards.
class CGermanLocale
{
public:
    CGermanLocale()
    {
        // With a null argument setlocale only reports the current locale. The name is copied into
        // a string because a later setlocale call may overwrite the returned buffer.
        const char* current = std::setlocale(LC_ALL, nullptr);
        m_previous = current != nullptr ? current : "C";
        // Returns null and changes nothing if the locale is not installed; the test then skips
        // itself.
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // Runs on a skip or a failed assertion as well, so the comma does not leak into later tests.
    ~CGermanLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool IsActive() const { return m_active; }

private:
    std::string m_previous;
    bool m_active;
};

const char kMicro[] = "\xC2\xB5";

// ---------------------------------------------------------------------------
// Formatting

struct SFormatCase
{
    const char* format;
    // Picks a prefix by size. 999 stays plain and 1500 becomes 1.50k; 0.002 stays plain and prints
    // 0.00, while 0.001 already becomes 1.00m. In the table, negative numbers, zero and values
    // beyond the outer bands, such as 5e-13 or 2e15, get none.
    bool siPrefix;
    // The name {value} is replaced wherever it occurs, with case mattering. "{{" writes one brace,
    // but "}}" is no escape, so "{{value}}" gives "{value}}". Other names and unclosed braces are
    // copied as they stand.
    const char* textTemplate;
    // Rounds the number before the format is applied: 1234.5 with 2 digits becomes 1200 and prints
    // as 1200.00. A value of -1 switches the rounding off.
    int significantDigits;
    // Strips zeros after a decimal point only: 10 in "%.3f" becomes "10", while 100 in "%.0f"
    // keeps its zeros. A digit count can hold some back, as zero with 3 digits gives "0.00".
    bool dropTrailingZeros;
    // The space sits between number and prefix, "1.50 k", and is written even if no prefix
    // follows.
    bool addSpace;
    double value;
    const char* expected;
};

const SFormatCase kFormatCases[] = {
    // SI prefix bands
    {"%.2f", true, "{value}", -1, false, false, 1500, "1.50k"},
    {"%.2f", true, "{value}", -1, false, false, 999, "999.00"},
    {"%.2f", true, "{value}", -1, false, false, 0.0005, "0.50m"},
    {"%.2f", true, "{value}", -1, false, false, -1500, "-1500.00"},
    {"%.2f", true, "{value}", -1, false, false, 0, "0.00"},
    {"%.2f", true, "{value}", -1, false, false, 0.002, "0.00"},
    {"%.2f", true, "{value}", -1, false, false, 0.001, "1.00m"},
    {"%.2f", true, "{value}", -1, false, false, 2e-6, "0.00m"},
    {"%.2f", true, "{value}", -1, false, false, 5e-7, "0.50\xC2\xB5"},
    {"%.2f", true, "{value}", -1, false, false, 5e-10, "0.50n"},
    {"%.2f", true, "{value}", -1, false, false, 5e-13, "0.00"},
    {"%.2f", true, "{value}", -1, false, false, 2.5e6, "2.50M"},
    {"%.2f", true, "{value}", -1, false, false, 7e9, "7.00G"},
    {"%.2f", true, "{value}", -1, false, false, 3e12, "3.00T"},
    {"%.0f", true, "{value}", -1, false, false, 2e15, "2000000000000000"},
    {"%.2f", true, "{value}", -1, false, false, std::numeric_limits<double>::infinity(), "inf"},
    // The scale factor is a single-precision power of ten.
    {"%.10f", true, "{value}", -1, false, false, 1500, "1.5000000712k"},
    {"%.10f", true, "{value}", -1, false, false, 2.5e6, "2.4999999937M"},
    {"%.10f", true, "{value}", -1, false, false, 0.0005, "0.5000000000m"},
    // Space after the value, with and without a prefix
    {"%.2f", true, "{value}", -1, false, true, 1500, "1.50 k"},
    {"%.2f", true, "{value}", -1, false, true, 999, "999.00 "},
    // Significant digits and trailing zeros
    {"%.2f", false, "{value}", 2, false, false, 1234.5, "1200.00"},
    {"%.2f", true, "{value}", 2, false, false, 1234.5, "1.20k"},
    {"%.2f", true, "{value}", 2, true, false, 1234.5, "1.2k"},
    {"%.3f", false, "{value}", -1, true, false, 10, "10"},
    {"%.3f", false, "{value}", -1, true, false, 1.5, "1.5"},
    {"%.0f", false, "{value}", -1, true, false, 100, "100"},
    {"%.3f", false, "{value}", 3, true, false, 12.5, "12.5"},
    {"%.3f", false, "{value}", 3, true, false, 0, "0.00"},
    {"%.2f", false, "{value}", 3, false, false, std::nan(""), "nan"},
    // Templates
    {"%.2f", false, "{value} dB", -1, false, false, 3, "3.00 dB"},
    {"%.2f", false, "{{value}", -1, false, false, 3, "{value}"},
    {"%.2f", false, "{{value}}", -1, false, false, 3, "{value}}"},
    {"%.2f", false, "{gain}", -1, false, false, 3, "{gain}"},
    {"%.2f", false, "a{b", -1, false, false, 3, "a{b"},
    {"%.2f", false, "{value", -1, false, false, 3, "{value"},
    {"%.2f", false, "plain text", -1, false, false, 3, "plain text"},
    {"%.2f", false, "", -1, false, false, 3, ""},
    {"%.1f", false, "x{value}y{Value}{value}}", -1, false, false, 1, "x1.0y{Value}1.0}"},
    {"%.1f", false, "{a{value}", -1, false, false, 1, "{a{value}"},
    // Number formats with flags, widths and literal text
    {"%+.1f", false, "{value}", -1, false, false, 3, "+3.0"},
    {"%08.2f", false, "{value}", -1, false, false, 3, "00003.00"},
    {"%%%.1f%%", false, "{value}", -1, false, false, 3, "%3.0%"},
    {"%-6.1f|", false, "{value}", -1, false, false, 3, "3.0   |"},
};

TEST(ParamValueToTextTest, FormatsValuesAsTheTableSays)
{
    for (const SFormatCase& c : kFormatCases)
    {
        // Each row gets a new converter, so no setting carries over from the row before.
        CParamValueToText converter(c.format, c.siPrefix, c.textTemplate);
        converter.SetSignificantDigits(c.significantDigits);
        converter.SetDropTrailingZeros(c.dropTrailingZeros);
        converter.SetAddSpaceAfterValue(c.addSpace);
        const std::string text = Text(converter, c.value);
        EXPECT_EQ(text, c.expected) << "format " << c.format << " template " << c.textTemplate << " value "
                                    << c.value;
        EXPECT_TRUE(IsValidUtf8(text)) << text;
    }
}

TEST(ParamValueToTextTest, SameTextsUnderAGermanProcessLocale)
{
    CGermanLocale locale;
    if (!locale.IsActive())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // The locale really uses a decimal comma, so the test would catch it.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    // A number written through the process locale would come out as "1,50k" and fail its row.
    for (const SFormatCase& c : kFormatCases)
    {
        CParamValueToText converter(c.format, c.siPrefix, c.textTemplate);
        converter.SetSignificantDigits(c.significantDigits);
        converter.SetDropTrailingZeros(c.dropTrailingZeros);
        converter.SetAddSpaceAfterValue(c.addSpace);
        EXPECT_EQ(Text(converter, c.value), c.expected) << c.format << " " << c.value;
    }
    EXPECT_EQ(DefaultText(0.5, kParamTypeReal), "0.50");

    double value = 0;
    // A parser that follows the locale would stop at the point and return 1.
    EXPECT_TRUE(ParamTextToValue("1.25", value, kParamTypeReal));
    EXPECT_DOUBLE_EQ(value, 1.25);
    CParamValueToText converter("%.2f", false, "{value}");
    EXPECT_TRUE(converter.TextToValue("-3.5 dB", value));
    EXPECT_DOUBLE_EQ(value, -3.5);
}

TEST(ParamValueToTextTest, MicroSignIsWrittenAsUtf8)
{
    CParamValueToText converter("%.1f", true, "{value}s");
    // Falls in the micro band, so the two-byte sign lands between the number and the "s" of the
    // template.
    const std::string text = Text(converter, 2.5e-7);
    EXPECT_EQ(text, std::string("0.2") + kMicro + "s"); // 0.25 scaled through a float power
    EXPECT_TRUE(IsValidUtf8(text));
}

TEST(ParamValueToTextTest, LongOutputIsCutWithoutSplittingACharacter)
{
    // 1 followed by 500 decimals does not fit: cut to 511 characters.
    CParamValueToText plain("%.500f", false, "{value}");
    // The full number would take 21 digits, a point and 500 decimals, 522 characters in all.
    EXPECT_EQ(Text(plain, 1e20).size(), 511u);

    // "1." and 480 zeros, then two-byte characters: the cut at 511 falls in
    // the middle of one, which is dropped whole.
    std::string format = "%.480f";
    for (int i = 0; i < 20; ++i)
        format += "\xC3\xA9";
    CParamValueToText accents(format.c_str(), false, "<{value}>");
    // Confirms that the long format with literal characters was accepted, as a refused one would
    // have been replaced by the default.
    ASSERT_STREQ(accents.GetFormat(), format.c_str());
    const std::string text = Text(accents, 1);
    // "1." and 480 zeros take 482 bytes, leaving 29. Fourteen accents fill 28 of them and half a
    // character does not count, hence 510. The brackets come on top, so the limit applies to the
    // number and not to the whole text.
    EXPECT_EQ(text.size(), 1u + 510u + 1u);
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_EQ(text.back(), '>');
}

// ---------------------------------------------------------------------------
// Number formats

TEST(ParamValueToTextTest, AcceptsOnlyFormatsWithOneFixedPointConversion)
{
    const char* const valid[] = {"%.2f", "%f", "%F", "%+.1f", "%10.3f", "%-8.f", "%# 0+-12.4f", "x%%%.1f%%", "%.0f dB",
                                 "%511.511f"};
    // Literal text and "%%" may surround the one conversion, flags may be combined, and the
    // precision may be empty after its point.
    for (const char* format : valid)
        EXPECT_TRUE(CParamValueToText::IsValidNumberFormat(format)) << format;

    // Formats that would read arguments that are not there, write through a
    // pointer, or read something else than one double.
    const char* const invalid[] = {nullptr, "",      "abc",   "%%",    "%",      "%s",      "%n",        "%d",
                                   "%x",    "%e",    "%g",    "%lf",   "%Lf",    "%hhn",    "%*f",       "%.*f",
                                   "%1$f",  "%.2",   "%.2f %.2f", "%f%n", "%s%f", "%f%",     "%512f",     "%.512f",
                                   "%99999999999f", "%'.2f", "%I.2f", "%.2f%-"};
    // Width and precision end at 511: "%511.511f" passes above, while 512 is refused in either
    // place. Length modifiers are refused even where the argument would still be a double, as in
    // "%lf".
    for (const char* format : invalid)
        EXPECT_FALSE(CParamValueToText::IsValidNumberFormat(format)) << (format != nullptr ? format : "null");
}

TEST(ParamValueToTextTest, RefusedFormatIsNeverUsed)
{
    // Built with an invalid format: the default format takes its place.
    CParamValueToText built("%s", false, "{value}");
    EXPECT_STREQ(built.GetFormat(), "%.2f");
    EXPECT_EQ(Text(built, 1), "1.00");
    CParamValueToText builtNull(nullptr, false, nullptr);
    EXPECT_STREQ(builtNull.GetFormat(), "%.2f");
    // A null template is stored as empty text, so GetTemplate does not return null here.
    EXPECT_STREQ(builtNull.GetTemplate(), "");

    CParamValueToText converter("%.1f", false, "{value}");
    CCounter counter;
    converter.GetChangedEvent().Connect(counter);
    const char* const refused[] = {"%n", "%s", "%.2f%n", "%d", nullptr, "%.1f%.1f"};
    for (const char* format : refused)
    {
        EXPECT_FALSE(converter.SetFormat(format));
        // A refused format leaves the previous one in force instead of going back to the default,
        // unlike in the constructor.
        EXPECT_STREQ(converter.GetFormat(), "%.1f");
        EXPECT_EQ(Text(converter, 2), "2.0");
    }
    EXPECT_EQ(counter.count, 0);

    EXPECT_TRUE(converter.SetFormat("%.3f"));
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(Text(converter, 2), "2.000");
}

// ---------------------------------------------------------------------------
// Setters and change event

TEST(ParamValueToTextTest, SettersFireOnlyOnChange)
{
    CParamValueToText converter("%.2f", false, "{value}");
    CCounter counter;
    converter.GetChangedEvent().Connect(counter);

    converter.SetTemplate("{value}");
    converter.SetFormat("%.2f");
    // This is the flag given as the constructor's second argument.
    converter.SetValueSuffix(false);
    converter.SetSignificantDigits(-1);
    converter.SetDropTrailingZeros(false);
    converter.SetAddSpaceAfterValue(false);
    // Each call above repeated the value in force, including -1 and false, which are the settings
    // of a new converter.
    EXPECT_EQ(counter.count, 0);

    converter.SetTemplate("{value} Hz");
    EXPECT_EQ(counter.count, 1);
    converter.SetFormat("%.1f");
    EXPECT_EQ(counter.count, 2);
    converter.SetValueSuffix(true);
    EXPECT_EQ(counter.count, 3);
    converter.SetSignificantDigits(3);
    EXPECT_EQ(counter.count, 4);
    converter.SetDropTrailingZeros(true);
    EXPECT_EQ(counter.count, 5);
    converter.SetAddSpaceAfterValue(true);
    EXPECT_EQ(counter.count, 6);
    converter.SetTemplate(nullptr);
    EXPECT_EQ(counter.count, 7);
    converter.SetTemplate("");
    // Null was stored as an empty template, so setting "" changes nothing and the count stays at
    // 7.
    EXPECT_EQ(counter.count, 7);

    EXPECT_STREQ(converter.GetTemplate(), "");
    EXPECT_STREQ(converter.GetFormat(), "%.1f");
    EXPECT_TRUE(converter.GetValueSuffix());
}

TEST(ParamValueToTextTest, CloneIsIndependent)
{
    CParamValueToText original("%.1f", true, "{value} Hz");
    original.SetSignificantDigits(2);
    original.SetDropTrailingZeros(true);
    original.SetAddSpaceAfterValue(true);
    CCounter counter;
    original.GetChangedEvent().Connect(counter);

    // The caller owns the clone. It arrives as the interface, so the cast below is needed to reach
    // the setters and also checks the concrete type.
    std::unique_ptr<IParamValueToText> clone(original.Clone());
    auto* copy = dynamic_cast<CParamValueToText*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // 1234 is rounded to 1200, scaled to 1.2, then followed by the added space, the prefix and the
    // rest of the template.
    EXPECT_EQ(Text(*copy, 1234), "1.2 k Hz");

    // The clone has its own listeners and its own fields.
    copy->SetTemplate("{value}");
    EXPECT_EQ(counter.count, 0);
    original.SetFormat("%.3f");
    EXPECT_STREQ(copy->GetFormat(), "%.1f");
    // "%.3f" would print 1.200, but the trailing zeros are dropped, so the text is the same as
    // before. Only GetFormat shows that the two objects differ.
    EXPECT_EQ(Text(original, 1234), "1.2 k Hz");
    EXPECT_EQ(Text(*copy, 1234), "1.2 k");
}

TEST(ParamValueToTextTest, TextToValueReadsALeadingNumber)
{
    CParamValueToText converter("%.2f", true, "{value} dB");
    double value = 42;
    EXPECT_TRUE(converter.TextToValue("12 dB", value));
    EXPECT_DOUBLE_EQ(value, 12);
    EXPECT_TRUE(converter.TextToValue("5k", value));
    EXPECT_DOUBLE_EQ(value, 5); // the prefix is not interpreted
    // Put back because the successful calls overwrote it; a failed parse must leave it at 42.
    value = 42;
    EXPECT_FALSE(converter.TextToValue("dB", value));
    EXPECT_FALSE(converter.TextToValue(nullptr, value));
    EXPECT_DOUBLE_EQ(value, 42);
}

// ---------------------------------------------------------------------------
// Free functions

TEST(ParamValueToTextTest, DefaultTextByType)
{
    struct
    {
        double value;
        // Integers are rounded for display, 2.6 giving "3", and a type value of 7 is formatted
        // like a real.
        EParamType type;
        const char* expected;
    } const cases[] = {
        {0.5, kParamTypeReal, "0.50"},       {2.6, kParamTypeInteger, "3"},
        {7, kParamTypeInteger, "7"},         {1, kParamTypeBoolean, "1"},
        {1, kParamTypeTrigger, "1"},         {1.5, static_cast<EParamType>(7), "1.50"},
        {-2.25, kParamTypeReal, "-2.25"},    {1e300, kParamTypeReal, nullptr},
    };
    for (const auto& c : cases)
    {
        const std::string text = DefaultText(c.value, c.type);
        if (c.expected != nullptr)
            EXPECT_EQ(text, c.expected) << c.value;
        else
            EXPECT_EQ(text.size(), 301u + 3u); // fits the buffer whole
    }
}

TEST(ParamValueToTextTest, ParsesTextByType)
{
    // Expected in the rows that fail, proving that the output is written on success only.
    const double kUnchanged = 42;
    struct
    {
        const char* text;
        // The words yes, no, true and false count for booleans and triggers only, and must match
        // exactly: "YES" and "yes " fail. Other text needs a leading number, after optional
        // spaces.
        EParamType type;
        bool ok;
        // Integer and boolean input is cut towards zero, 2.7 giving 2, whereas display rounds.
        // Integers beyond the int range end at its nearest limit. "nan" is refused but "inf" is
        // accepted.
        double expected;
    } const cases[] = {
        {"yes", kParamTypeBoolean, true, 1},
        {"no", kParamTypeTrigger, true, 0},
        {"true", kParamTypeTrigger, true, 1},
        {"false", kParamTypeBoolean, true, 0},
        {"YES", kParamTypeBoolean, false, kUnchanged},
        {"yes ", kParamTypeBoolean, false, kUnchanged},
        {"true", kParamTypeInteger, false, kUnchanged},
        {"1.9", kParamTypeBoolean, true, 1},
        {"2.7", kParamTypeInteger, true, 2},
        {"  -7 steps", kParamTypeInteger, true, -7},
        {"99999999999", kParamTypeInteger, true, static_cast<double>(INT_MAX)},
        {"-99999999999", kParamTypeInteger, true, static_cast<double>(INT_MIN)},
        {"abc", kParamTypeReal, false, kUnchanged},
        {"", kParamTypeReal, false, kUnchanged},
        {"   ", kParamTypeReal, false, kUnchanged},
        {"12 dB", kParamTypeReal, true, 12},
        {"5k", kParamTypeReal, true, 5},
        {" 1.5e3", kParamTypeReal, true, 1500},
        {"1,5", kParamTypeReal, true, 1},
        {"-3.5", static_cast<EParamType>(9), true, -3.5},
        {"nan", kParamTypeReal, false, kUnchanged},
        {"inf", kParamTypeReal, true, std::numeric_limits<double>::infinity()},
        {nullptr, kParamTypeReal, false, kUnchanged},
        {nullptr, kParamTypeBoolean, false, kUnchanged},
    };
    for (const auto& c : cases)
    {
        // Reset for each row, so a result can't carry over into a row that should fail.
        double value = kUnchanged;
        EXPECT_EQ(ParamTextToValue(c.text, value, c.type), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(value, c.expected) << (c.text ? c.text : "null");
    }
}

// ---------------------------------------------------------------------------
// Off threshold and off ceiling

TEST(ParamValueToTextTest, OffThresholdShowsTheOffTextUpToTheLimit)
{
    CParamValueToTextWithOffThreshold converter(-60, "%.1f", "Off", false, "{value} dB");
    // The limit itself already shows the off text; -59.9 is the first value tried above it.
    EXPECT_EQ(Text(converter, -60), "Off");
    EXPECT_EQ(Text(converter, -70), "Off");
    EXPECT_EQ(Text(converter, -59.9), "-59.9 dB");
    // NaN is not treated as off here, whereas the ceiling converter shows its off text for it.
    EXPECT_EQ(Text(converter, std::nan("")), "nan dB");

    double value = 0;
    EXPECT_TRUE(converter.TextToValue("Off", value));
    // The off text reads back as the limit, so a value of -70 shown as "Off" returns as -60.
    EXPECT_DOUBLE_EQ(value, -60);
    EXPECT_TRUE(converter.TextToValue("-12", value));
    EXPECT_DOUBLE_EQ(value, -12);
    value = 5;
    // The off text is matched with its case, and "off" has no leading number to fall back on, so
    // parsing fails.
    EXPECT_FALSE(converter.TextToValue("off", value));
    EXPECT_FALSE(converter.TextToValue(nullptr, value));
    EXPECT_DOUBLE_EQ(value, 5);
}

TEST(ParamValueToTextTest, OffCeilingShowsTheOffTextFromTheLimitOn)
{
    CParamValueToTextWithOffCeiling converter(20000, "%.0f", "Bypass", true, "{value}Hz");
    // Still below the limit: 19999 becomes 19.999k, which "%.0f" rounds to 20k. The limit is
    // compared with the value, not with the rounded text.
    EXPECT_EQ(Text(converter, 19999), "20kHz");
    EXPECT_EQ(Text(converter, 440), "440Hz");
    EXPECT_EQ(Text(converter, 20000), "Bypass");
    EXPECT_EQ(Text(converter, 1e9), "Bypass");
    EXPECT_EQ(Text(converter, std::nan("")), "Bypass");

    double value = 0;
    EXPECT_TRUE(converter.TextToValue("Bypass", value));
    EXPECT_DOUBLE_EQ(value, 20000);
    EXPECT_TRUE(converter.TextToValue("100", value));
    EXPECT_DOUBLE_EQ(value, 100);
}

TEST(ParamValueToTextTest, OffConvertersCloneEveryField)
{
    CParamValueToTextWithOffThreshold threshold(-60, "%.1f", "Off", false, "{value} dB");
    threshold.SetAddSpaceAfterValue(true);
    std::unique_ptr<IParamValueToText> thresholdClone(threshold.Clone());
    auto* t = dynamic_cast<CParamValueToTextWithOffThreshold*>(thresholdClone.get());
    // A clone made as the plain converter would lose the off text and the limit, and fail this
    // cast.
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetOffText(), "Off");
    EXPECT_DOUBLE_EQ(t->GetLimit(), -60);
    EXPECT_EQ(Text(*t, -61), "Off");
    // One space comes from the setting and one from the template, which shows that the setting was
    // cloned too.
    EXPECT_EQ(Text(*t, -6), "-6.0  dB");

    CParamValueToTextWithOffCeiling ceiling(1, "%.2f", "Max", false, "{value}");
    std::unique_ptr<IParamValueToText> ceilingClone(ceiling.Clone());
    auto* c = dynamic_cast<CParamValueToTextWithOffCeiling*>(ceilingClone.get());
    ASSERT_NE(c, nullptr);
    // Changed after cloning, so "0.50" below proves that the clone holds its own template.
    ceiling.SetTemplate("changed");
    EXPECT_EQ(Text(*c, 1), "Max");
    EXPECT_EQ(Text(*c, 0.5), "0.50");
}

} // namespace
