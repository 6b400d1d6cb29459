/*
 * Checks two text helpers: ShortenText, which squeezes a label into a maximum number of
 * characters, and IntToFourCharCode, which packs the last four characters of a decimal number into
 * 32 bits. The tables pair an input with the exact expected string, so a change in the order of
 * the shortening stages shows up as a different text. Code and Characters convert between text and
 * code for the comparisons. The last test runs both helpers under a German locale.
 */
#include "foundation/utilities/FourCharCode.h"
#include "foundation/utilities/TextShortening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <climits>
#include <cstring>
#include <string>

using Tavrel::Core::CCharString;
using Tavrel::CoreUtilities::IntToFourCharCode;
using Tavrel::CoreUtilities::ShortenText;

namespace {

std::string Shorten(const char* text, int maxLength, bool strip)
{
    // The characters are copied into the std::string before the temporaries of this expression are
    // destroyed. It also makes EXPECT_EQ compare contents, not pointers.
    return ShortenText(CCharString(text), maxLength, strip).GetString();
}

// Shortening stops as soon as the text fits. "Input Gain" to 8 loses its space (9 left), then one
// vowel, and that vowel comes out of the longer word "Input", not out of the rightmost one.
TEST(ShortenTextTest, Table)
{
    struct Case {
        const char* text;
        int maxLength;
        bool strip;
        const char* expected;
    } const cases[] = {
        // Texts that fit come back unchanged.
        {"Gain", 10, false, "Gain"},
        {"Gain", 4, false, "Gain"},
        {"", 0, false, ""},
        // Spaces first, the rightmost ones when that is enough.
        {"A B C D", 5, false, "A BCD"},
        {"A B C D", 4, false, "ABCD"},
        {"Dry  Wet", 6, false, "DryWet"},
        // Then vowels (not the first letter), doubles, lower-case letters.
        {"Input Gain", 8, false, "InptGain"},
        {"Output Level", 6, true, "OttLvl"},
        {"Output Level", 8, false, "OtptLevl"},
        {"Feedback", 6, false, "Fedbck"},
        {"Balloon", 5, false, "Balln"},
        {"Balloon", 3, false, "Bln"},
        {"Shell", 3, false, "Shl"},
        // Leading and doubled spaces make no empty words.
        {"  Low   Cut  ", 5, false, "LwCut"},
        // Words of upper-case letters and digits survive the stages; only
        // the final cut shortens them.
        {"EQ 1 HF 12K", 6, false, "EQ1HF1"},
        {"ABC DEF", 3, true, "ABC"},
        // A maximum of 0 leaves nothing; the stages reduce "Gain" to "G".
        {"Gain", 0, false, ""},
        {"Gain", 1, false, "G"},
        {"Gain", -3, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shorten(c.text, c.maxLength, c.strip), c.expected)
            << "'" << c.text << "' to " << c.maxLength << (c.strip ? " stripped" : "");
}

TEST(ShortenTextTest, PunctuationOnlyGoesWithStrip)
{
    // "Out (dB)" to 4 shows the stages in turn: the space goes (7 left), then the vowel u (6),
    // then the lower-case t and d, which leaves "O(B)".
    struct Case {
        const char* text;
        int maxLength;
        bool strip;
        const char* expected;
    } const cases[] = {
        // Without strip, punctuation stays until the final cut.
        {"L-R Mix", 5, false, "L-RMx"},
        {"L-R Mix", 4, false, "L-RM"},
        // With strip it goes first, at any position of a word.
        {"L-R Mix", 5, true, "LRMix"},
        {"-Gain-", 4, true, "Gain"},
        {"A.B.C.", 3, true, "ABC"},
        // Parentheses are never removable punctuation.
        {"(Gain)", 4, true, "(Gn)"},
        {"(Gain)", 3, true, "(G)"},
        {"Out (dB)", 4, true, "O(B)"},
        // Punctuation goes before vowels, rightmost first.
        {"Ab--", 3, true, "Ab-"},
        {"Ab-e-", 3, true, "Abe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shorten(c.text, c.maxLength, c.strip), c.expected)
            << "'" << c.text << "' to " << c.maxLength << (c.strip ? " stripped" : "");
}

TEST(ShortenTextTest, ResultNeverExceedsTheMaximumAndKeepsTheInput)
{
    const char* const texts[] = {"Output Level", "Low Shelf Frequency (Hz)", "a b c d e f g", "ALLCAPS 123", "x"};
    for (const char* text : texts) {
        const CCharString input(text);
        // The limits run past the longest text (24 characters), so both the cut and the unchanged
        // result are covered. A cut text must fill the maximum exactly, which catches a stage that
        // removes too much.
        for (int maxLength = 0; maxLength <= 31; ++maxLength) {
            for (bool strip : {false, true}) {
                const CCharString shortened = ShortenText(input, maxLength, strip);
                const int expectedLength =
                    std::min(maxLength, static_cast<int>(std::strlen(text)));
                EXPECT_LE(shortened.GetLength(), maxLength) << text;
                if (maxLength >= static_cast<int>(std::strlen(text)))
                    EXPECT_STREQ(shortened.GetString(), text);
                else
                    EXPECT_EQ(shortened.GetLength(), expectedLength) << text << " to " << maxLength;
            }
        }
        EXPECT_STREQ(input.GetString(), text);
    }
}

// The code of four characters, the first in the most significant byte.
uint32_t Code(const char* four)
{
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended into the higher
    // bytes. Widening before the shift keeps the top byte out of an int's sign bit.
    return (static_cast<uint32_t>(static_cast<unsigned char>(four[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(four[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(four[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(four[3]));
}

// The reverse of Code. The narrowing casts keep the low eight bits of each shifted value, and the
// terminator is needed because std::string reads up to the first zero byte.
std::string Characters(uint32_t code)
{
    const char text[] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                         static_cast<char>(code), '\0'};
    return text;
}

TEST(FourCharCodeTest, LastFourDecimalCharacters)
{
    // Zeros pad in front of the sign (-5 gives "00-5"), and longer numbers lose their leading
    // characters, sign included, so 10000 and 0 share a code. INT_MIN has no positive counterpart
    // in int.
    struct Case {
        int value;
        const char* characters;
    } const cases[] = {
        {0, "0000"},      {7, "0007"},         {1234, "1234"},          {123456, "3456"},
        {-5, "00-5"},     {-123, "-123"},      {-1234, "1234"},         {INT_MAX, "3647"},
        {INT_MIN, "3648"}, {10000, "0000"},    {42, "0042"},
    };
    for (const Case& c : cases) {
        const uint32_t code = IntToFourCharCode(c.value);
        EXPECT_EQ(code, Code(c.characters)) << c.value;
        EXPECT_EQ(Characters(code), c.characters) << c.value;
    }
    EXPECT_EQ(IntToFourCharCode(7), 0x30303037u) << "first character in the most significant byte";
}

TEST(FourCharCodeTest, SameCodeUnderAnotherLocale)
{
    // A later setlocale call may overwrite the returned string, so the name is copied before the
    // locale changes.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    // With German digit grouping the number would end in ".567" instead of "4567". Both results
    // are taken before the old locale is restored and compared afterwards.
    const uint32_t code = IntToFourCharCode(-1234567);
    const std::string shortened = Shorten("Output Level", 6, true);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(code, Code("4567"));
    EXPECT_EQ(shortened, "OttLvl");
}

} // namespace
