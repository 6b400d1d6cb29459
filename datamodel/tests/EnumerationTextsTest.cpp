/*
 * Checks the two converters between parameter values and display texts: one picks a word from a
 * semicolon-separated list, the other writes and reads ratios such as "1:4.0". Values are turned
 * into text through one shared helper and compared exactly. The tables for the reading direction
 * preset the output variable to a sentinel, so a refused text must also leave that variable
 * untouched. Two tests switch the locale of the whole process and put it back at the end, because
 * the texts must not depend on it.
 */
#include "datamodel/objects/EnumerationTexts.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace Tavrel;
using namespace Tavrel::DataModel::Objects;

namespace {

const double kInf = std::numeric_limits<double>::infinity();

// ValueToText hands out an array through the reference and the caller has to free it with
// delete[], so the text is copied first. A null result is reported as a failure but still becomes
// an empty string, since a std::string must not be built from null.
std::string Text(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, text);
    EXPECT_NE(text, nullptr);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// ---------------------------------------------------------------------------
// Enumerations

struct SEnumTextCase
{
    const char* list;
    // The value of the first word. The word's index is the rounded value minus this one: with
    // first value -1, the value 1.4 rounds to 1 and gives index 2, "C".
    int firstValue;
    double value;
    const char* expected;
};

TEST(EnumToTextTest, ValueToTextPicksTheWordOfTheRoundedValue)
{
    // Halves round away from zero: 0.5 becomes 1 and picks "On", while -0.5 becomes -1 and falls
    // before the first word. An empty word is a valid result and differs from being out of bounds.
    // The rows at INT_MIN and INT_MAX need the index worked out in a type wider than int: INT_MAX
    // + 1 minus INT_MAX is 1, "On".
    const SEnumTextCase cases[] = {
        {"Off;On", 0, 0, "Off"},
        {"Off;On", 0, 1, "On"},
        {"Off;On", 0, 0.49, "Off"},
        {"Off;On", 0, 0.5, "On"},
        {"Off;On", 0, 1.49, "On"},
        {"Off;On", 0, -0.49, "Off"},
        {"Off;On", 0, -0.5, "Out Of Bounds"},
        {"Off;On", 0, 2, "Out Of Bounds"},
        {"A;B;C", 1, 1, "A"},
        {"A;B;C", 1, 3, "C"},
        {"A;B;C", 1, 0, "Out Of Bounds"},
        {"A;B;C", -1, -1, "A"},
        {"A;B;C", -1, -1.5, "Out Of Bounds"},
        {"A;B;C", -1, 1.4, "C"},
        {"a;;b", 5, 6, ""},
        {"a;;b", 5, 7, "b"},
        {";x;", 0, 0, ""},
        {";x;", 0, 2, ""},
        {"", 0, 0, "Out Of Bounds"},
        {nullptr, 0, 0, "Out Of Bounds"},
        {"None;2x;4x", 0, 2, "4x"},
        {"\xC2\xB5s;ms", 0, 0, "\xC2\xB5s"},
        // Values no integer can hold are out of bounds, never converted.
        {"Off;On", 0, std::nan(""), "Out Of Bounds"},
        {"Off;On", 0, kInf, "Out Of Bounds"},
        {"Off;On", 0, -kInf, "Out Of Bounds"},
        {"Off;On", 0, 1e300, "Out Of Bounds"},
        {"Off;On", 0, -1e300, "Out Of Bounds"},
        {"Off;On", INT_MIN, 4.0e9, "Out Of Bounds"},
        {"Off;On", INT_MAX, -4.0e9, "Out Of Bounds"},
        {"Off;On", INT_MAX, static_cast<double>(INT_MAX) + 1, "On"},
        {"Off;On", INT_MIN, static_cast<double>(INT_MIN), "Off"},
    };
    for (const SEnumTextCase& c : cases)
    {
        const CEnumToText converter(c.list, c.firstValue);
        EXPECT_EQ(Text(converter, c.value), c.expected)
            << (c.list != nullptr ? c.list : "null") << " first " << c.firstValue << " value " << c.value;
    }
}

struct SEnumParseCase
{
    const char* text;
    bool caseSensitive;
    bool ok;
    double expected;
};

TEST(EnumToTextTest, TextToValueMatchesWordsThenNumbers)
{
    // A value that no row parses to, so a refused text that still writes its output is noticed.
    const double kUnchanged = -99;
    const SEnumParseCase cases[] = {
        {"On", false, true, 11},
        {"on", false, true, 11},
        {"ON", false, true, 11},
        {"oFF", false, true, 10},
        {"On", true, true, 11},
        {"on", true, false, kUnchanged},
        {"ON", true, false, kUnchanged},
        {"On ", false, false, kUnchanged},
        {"7", false, true, 7},       // a number outside the words' range is accepted
        {"7", true, true, 7},
        {"2.9", false, true, 2},     // read as an integer
        {"On1", false, false, kUnchanged},
        {"", false, false, kUnchanged},
        {nullptr, false, false, kUnchanged},
    };
    for (const SEnumParseCase& c : cases)
    {
        // Starting at 10 separates the two ways of reading: a matched word gives 10 or 11, not its
        // bare index, while "7" is taken as it stands.
        CEnumToText converter("Off;On", 10);
        converter.SetCaseSensitive(c.caseSensitive);
        double value = kUnchanged;
        EXPECT_EQ(converter.TextToValue(c.text, value), c.ok) << (c.text != nullptr ? c.text : "null");
        EXPECT_EQ(value, c.expected) << (c.text != nullptr ? c.text : "null");
    }
}

TEST(EnumToTextTest, EmptyWordsAndEmptyLists)
{
    double value = 0;
    // The middle word is empty, so an empty text matches it and gives index 1. With "Off;On"
    // above, the same text is refused.
    CEnumToText withEmptyWord("a;;b", 0);
    EXPECT_TRUE(withEmptyWord.TextToValue("", value));
    EXPECT_DOUBLE_EQ(value, 1);
    EXPECT_TRUE(withEmptyWord.TextToValue("B", value));
    EXPECT_DOUBLE_EQ(value, 2);

    CEnumToText empty("", 0);
    EXPECT_EQ(Text(empty, 0), "Out Of Bounds");
    // A list without words still lets numbers through.
    EXPECT_TRUE(empty.TextToValue("3", value));
    EXPECT_DOUBLE_EQ(value, 3);

    // The first of two equal words wins.
    CEnumToText twice("Same;same", 0);
    EXPECT_TRUE(twice.TextToValue("same", value));
    EXPECT_DOUBLE_EQ(value, 0);
}

TEST(EnumToTextTest, UpperCasingDoesNotFollowTheProcessLocale)
{
    // The pointer from setlocale may be overwritten by the next call, so the name is copied before
    // the locale changes.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // The literal is split before "ere" because a hex escape takes in all hex digits that follow,
    // and "e" is one.
    CEnumToText converter("\xC3\xA4u\xC3\x9F" "ere;innen", 0); // "äußere;innen" in UTF-8
    double value = -1;
    // Only the ASCII letters differ in case here; the bytes of the two non-ASCII letters are the
    // same in both texts.
    EXPECT_TRUE(converter.TextToValue("\xC3\xA4U\xC3\x9F" "ERE", value));
    EXPECT_DOUBLE_EQ(value, 0);
    EXPECT_TRUE(converter.TextToValue("INNEN", value));
    EXPECT_DOUBLE_EQ(value, 1);
    EXPECT_EQ(Text(converter, 0), "\xC3\xA4u\xC3\x9F" "ere");
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(EnumToTextTest, SetTextsAndCloneIndependence)
{
    CEnumToText converter("Off;On", 0);
    converter.SetCaseSensitive(true);
    // Clone returns an object the caller owns.
    std::unique_ptr<IParamValueToText> clone(converter.Clone());
    ASSERT_NE(dynamic_cast<CEnumToText*>(clone.get()), nullptr);

    converter.SetTexts("Low;Mid;High", 3);
    EXPECT_EQ(converter.GetFirstValue(), 3);
    EXPECT_EQ(Text(converter, 5), "High");
    EXPECT_EQ(Text(converter, 0), "Out Of Bounds");

    // The clone keeps the words, the first value and the flag it had.
    EXPECT_EQ(Text(*clone, 1), "On");
    EXPECT_EQ(Text(*clone, 2), "Out Of Bounds");
    double value = -1;
    // The flag was set before cloning, so "on" does not match "On" in the clone either.
    EXPECT_FALSE(clone->TextToValue("on", value));
    EXPECT_TRUE(clone->TextToValue("On", value));
    EXPECT_DOUBLE_EQ(value, 1);
    EXPECT_EQ(dynamic_cast<CEnumToText*>(clone.get())->GetFirstValue(), 0);

    converter.SetTexts(nullptr, 0);
    EXPECT_EQ(Text(converter, 0), "Out Of Bounds");
}

// ---------------------------------------------------------------------------
// Ratios

TEST(RatioToTextTest, ValueToText)
{
    // Values above 1 go to the right of the colon, others are inverted to the left: 0.25 gives 1 /
    // 0.25, "4.0:1", and -2 gives "-0.5:1". Exactly 1 is written without the format, and zero and
    // NaN share the text "oo:1".
    struct
    {
        double value;
        const char* expected;
    } const cases[] = {
        {0, "oo:1"},         {-0.0, "oo:1"},        {std::nan(""), "oo:1"}, {1, "1:1"},
        {2, "1:2.0"},        {4, "1:4.0"},          {0.5, "2.0:1"},         {0.25, "4.0:1"},
        {-2, "-0.5:1"},      {-0.5, "-2.0:1"},      {1.05, "1:1.1"},        {kInf, "1:inf"},
    };
    const CRatioToText converter("%.1f");
    for (const auto& c : cases)
        EXPECT_EQ(Text(converter, c.value), c.expected) << c.value;
}

TEST(RatioToTextTest, TextToValue)
{
    const double kUnchanged = 42;
    struct
    {
        const char* text;
        bool ok;
        // The result is the second number divided by the first, so "2:3" gives 1.5. Without a
        // usable second number the first one is the value, as in "3", "2:x" and "1:nan". A first
        // number of zero gives 0 instead of a division.
        double expected;
    } const cases[] = {
        {"oo:1", true, 0},          {"oo:1 more", true, 0},   {"2:3", true, 1.5},
        {"4.0:1", true, 0.25},      {"1:4.0", true, 4},       {"1:1", true, 1},
        {"0:1", true, 0},           {"3", true, 3},           {"1:2:9", true, 2},
        {"2:x", true, 2},           {"abc", false, kUnchanged}, {"", false, kUnchanged},
        {":5", false, kUnchanged},  {nullptr, false, kUnchanged}, {"oo", false, kUnchanged},
        {"1:nan", true, 1},
    };
    const CRatioToText converter("%.1f");
    for (const auto& c : cases)
    {
        double value = kUnchanged;
        EXPECT_EQ(converter.TextToValue(c.text, value), c.ok) << (c.text != nullptr ? c.text : "null");
        EXPECT_DOUBLE_EQ(value, c.expected) << (c.text != nullptr ? c.text : "null");
    }
}

TEST(RatioToTextTest, BothDirectionsAgree)
{
    const CRatioToText converter("%.1f");
    // These values survive one decimal place. Others would not: 0.3 is written "3.3:1" and read
    // back as about 0.303.
    const double values[] = {0, 0.25, 0.5, 1, 2, 4, 10, 20};
    for (double v : values)
    {
        double read = -1;
        ASSERT_TRUE(converter.TextToValue(Text(converter, v).c_str(), read)) << v;
        EXPECT_DOUBLE_EQ(read, v);
    }
}

TEST(RatioToTextTest, SameTextsUnderAGermanProcessLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // German numbers use a decimal comma, yet both directions must keep the point.
    const CRatioToText converter("%.1f");
    EXPECT_EQ(Text(converter, 4), "1:4.0");
    EXPECT_EQ(Text(converter, 0.25), "4.0:1");
    double value = 0;
    EXPECT_TRUE(converter.TextToValue("1:2.5", value));
    EXPECT_DOUBLE_EQ(value, 2.5);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(RatioToTextTest, FormatsAreCheckedAndOutputIsBounded)
{
    // A format that would read a string or write through a pointer is
    // replaced by the default one.
    const char* const refused[] = {"%s", "%n", "%.1f%n", "%d", "%.1f %.1f", nullptr, ""};
    // "%d" would read the double as an integer, and two conversions would ask for a second
    // argument that is not passed.
    for (const char* format : refused)
    {
        const CRatioToText converter(format);
        EXPECT_STREQ(converter.GetFormat(), "%.1f");
        EXPECT_EQ(Text(converter, 2), "1:2.0");
    }
    const CRatioToText general("%g");
    EXPECT_EQ(Text(general, 3), "1:3");

    // Long output is cut at 100 characters.
    const CRatioToText wide("%.1f");
    // Uncut, this would be 205 characters: "1:", 201 digits and ".0".
    EXPECT_EQ(Text(wide, 1e200).size(), 100u);

    std::unique_ptr<IParamValueToText> clone(general.Clone());
    auto* copy = dynamic_cast<CRatioToText*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetFormat(), "%g");
}

} // namespace
