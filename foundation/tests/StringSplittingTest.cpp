/*
 * Checks how texts are split at a separator, along with the search, conversion, number and
 * wildcard functions on C strings. Splitting comes in two forms that differ on empty pieces:
 * ForEachToken hands the non-empty ones to a command, while the tokenizer is a cursor that returns
 * them all and can move both ways. Small helpers collect the tokens into vectors, so most tests
 * are tables of input and expected result. Null and empty input is tried throughout, because these
 * functions accept both.
 */
#include "foundation/core/CharString.h"
#include "foundation/core/CharStringTokenizer.h"
#include "foundation/core/Command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavrel::Core::CCharString;
using Tavrel::Core::CCharStringTokenizer;
using Tavrel::Core::TIArgCommand;

namespace {

typedef std::vector<std::string> Tokens;

// Copies every piece into a string of its own, so the result does not depend on how long the
// passed pointer stays valid.
class CCollect : public TIArgCommand<const char*>
{
public:
    void Execute(const char* piece) override { tokens.push_back(piece); }
    Tokens tokens;
};

// GoFirst has to come before the first IsAtEnd, which reports false on a tokenizer that was not
// positioned yet, even over an empty text.
Tokens WalkForwards(const CCharString& source, char separator)
{
    Tokens tokens;
    CCharStringTokenizer tokenizer(source, separator);
    for (tokenizer.GoFirst(); !tokenizer.IsAtEnd(); tokenizer.GoNext())
        tokens.push_back(tokenizer.GetToken().GetString());
    return tokens;
}

// Stepping back past the first token sets the same end state as stepping past the last, so one
// loop condition serves both directions.
Tokens WalkBackwards(const CCharString& source, char separator)
{
    Tokens tokens;
    CCharStringTokenizer tokenizer(source, separator);
    for (tokenizer.GoLast(); !tokenizer.IsAtEnd(); tokenizer.GoPrevious())
        tokens.push_back(tokenizer.GetToken().GetString());
    return tokens;
}

} // namespace

TEST(StringSplittingTest, ForEachTokenSkipsEmptyPieces)
{
    struct Case
    {
        const char* text;
        Tokens expected;
    };
    // ";a;;b;" splits into five pieces, of which three are empty and dropped, leaving "a" and "b".
    const Case cases[] = {
        {";a;;b;", {"a", "b"}},
        {"", {}},
        {";;;", {}},
        {"abc", {"abc"}},
        {"Off;On", {"Off", "On"}},
        {"None;2x;4x;", {"None", "2x", "4x"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CCollect collect;
        CCharString(c.text).ForEachToken(';', collect);
        EXPECT_EQ(c.expected, collect.tokens);
    }

    // A default-constructed string is tried apart from one built from "", and must make no call
    // either.
    CCollect collect;
    CCharString().ForEachToken(';', collect);
    EXPECT_TRUE(collect.tokens.empty());
}

// The first call replaces "a;b" with a text of 14 pieces and moves its storage. The walk must
// still deliver "a" and "b", so it cannot rest on the live buffer of the string.
TEST(StringSplittingTest, ForEachTokenWalksTheTextAsItWasWhenTheCommandEditsIt)
{
    class CEditing : public TIArgCommand<const char*>
    {
    public:
        explicit CEditing(CCharString& text) : m_text(text) {}
        void Execute(const char* piece) override
        {
            tokens.push_back(piece);
            m_text.Assign("x;y;z;w;v;u;t;s;r;q;p;o;n;m", true); // reallocates the source
        }
        Tokens tokens;

    private:
        CCharString& m_text;
    };

    CCharString text("a;b");
    // The command refers to the very string that is being walked.
    CEditing editing(text);
    text.ForEachToken(';', editing);
    EXPECT_EQ((Tokens{"a", "b"}), editing.tokens);
}

TEST(StringSplittingTest, TokenizerReturnsEmptyTokensBothWays)
{
    struct Case
    {
        const char* text;
        Tokens forwards;
        Tokens backwards;
    };
    // A text with n separators has n + 1 tokens: the four in ";a;;b;" give five. The empty text is
    // the exception, with no token instead of one empty token.
    const Case cases[] = {
        {";a;;b;", {"", "a", "", "b", ""}, {"", "b", "", "a", ""}},
        {"a;", {"a", ""}, {"", "a"}},
        {";", {"", ""}, {"", ""}},
        {"a", {"a"}, {"a"}},
        {"a;b;c", {"a", "b", "c"}, {"c", "b", "a"}},
        {"", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const CCharString source(c.text);
        EXPECT_EQ(c.forwards, WalkForwards(source, ';'));
        EXPECT_EQ(c.backwards, WalkBackwards(source, ';'));
    }

    const CCharString none;
    CCharStringTokenizer tokenizer(none, ';');
    // Not positioned yet, so the end is not reported, although the text has no tokens. Either Go
    // call settles it.
    EXPECT_FALSE(tokenizer.IsAtEnd());
    tokenizer.GoFirst();
    EXPECT_TRUE(tokenizer.IsAtEnd());
    tokenizer.GoLast();
    EXPECT_TRUE(tokenizer.IsAtEnd());
}

TEST(StringSplittingTest, TokenizerTurnsWithoutRepeatingTheCurrentToken)
{
    const CCharString source("a;b;c");
    CCharStringTokenizer tokenizer(source, ';');
    tokenizer.GoFirst();
    tokenizer.GoNext();
    EXPECT_STREQ("b", tokenizer.GetToken().GetString());
    // A turn moves from the current token to its neighbour: from "b" back to "a", without giving
    // "b" a second time.
    tokenizer.GoPrevious();
    EXPECT_STREQ("a", tokenizer.GetString());
    tokenizer.GoNext();
    EXPECT_STREQ("b", tokenizer.GetString());
    tokenizer.GoNext();
    EXPECT_STREQ("c", tokenizer.GetString());
    tokenizer.GoNext();
    EXPECT_TRUE(tokenizer.IsAtEnd());
    // Past the end the token is an empty string, not null.
    EXPECT_STREQ("", tokenizer.GetString());

    tokenizer.GoLast();
    EXPECT_STREQ("c", tokenizer.GetString());
    tokenizer.GoPrevious();
    EXPECT_STREQ("b", tokenizer.GetString());
    tokenizer.GoNext();
    EXPECT_STREQ("c", tokenizer.GetString());
    tokenizer.GoPrevious();
    EXPECT_STREQ("b", tokenizer.GetString());
    // From "b" the first step reaches "a" and the second leaves the text at the front.
    tokenizer.GoPrevious();
    tokenizer.GoPrevious();
    EXPECT_TRUE(tokenizer.IsAtEnd());

    // An empty first token, then a turn.
    const CCharString leading(";x");
    // The first token of ";x" and the state past the end both read as "", so IsAtEnd is what tells
    // them apart, before and after a turn.
    CCharStringTokenizer second(leading, ';');
    second.GoFirst();
    EXPECT_STREQ("", second.GetString());
    EXPECT_FALSE(second.IsAtEnd());
    second.GoNext();
    EXPECT_STREQ("x", second.GetString());
    second.GoPrevious();
    EXPECT_STREQ("", second.GetString());
    EXPECT_FALSE(second.IsAtEnd());
    second.GoPrevious();
    EXPECT_TRUE(second.IsAtEnd());
}

TEST(StringFunctionsTest, SearchesOverCStrings)
{
    EXPECT_EQ(0, CCharString::SafeLength(nullptr));
    EXPECT_EQ(3, CCharString::SafeLength("abc"));

    // Null equals null but not the empty string, whichever side it is on.
    EXPECT_TRUE(CCharString::AreEqual(nullptr, nullptr));
    EXPECT_FALSE(CCharString::AreEqual(nullptr, ""));
    EXPECT_FALSE(CCharString::AreEqual("", nullptr));
    EXPECT_TRUE(CCharString::AreEqual("ab", "ab"));
    EXPECT_FALSE(CCharString::AreEqual("ab", "aB"));

    struct Case
    {
        const char* name;
        int result;
        int expected;
    };
    // The calls run while the table is built, and the loop below compares the stored results.
    // Searching for the zero character finds the terminator, at index 3 in "abc". A start of 0
    // means the whole text to the static ReverseFindChar, which finds 'a' at 1 in "bab", whereas
    // the member ReverseFind gives -1 there. A start of 9 is cut back to the last character.
    const Case cases[] = {
        {"FindChar zero", CCharString::FindChar("abc", '\0', 0), 3},
        {"FindChar from the end", CCharString::FindChar("abc", 'x', 3), -1},
        {"FindChar beyond", CCharString::FindChar("abc", 'a', 4), -1},
        {"FindChar null", CCharString::FindChar(nullptr, 'a', 0), -1},
        {"FindText at the length", CCharString::FindText("abc", "c", 3), -1},
        {"FindText", CCharString::FindText("abcbc", "bc", 2), 3},
        {"FindText null", CCharString::FindText(nullptr, "a", 0), -1},
        {"FindOneOf first", CCharString::FindOneOf("12a", "0123456789", 0), 0},
        {"FindOneOf third", CCharString::FindOneOf("ab1", "0123456789", 0), 2},
        {"FindOneOf empty", CCharString::FindOneOf("", "0123456789", 0), -1},
        {"FindOneOf at the length", CCharString::FindOneOf("abc", "x", 3), -1},
        {"FindOneOf none", CCharString::FindOneOf("abc", "x", 1), 2},
        {"ReverseFindChar start 0", CCharString::ReverseFindChar("bab", 'a', 0), 1},
        {"ReverseFindChar start 1", CCharString::ReverseFindChar("bab", 'b', 1), 0},
        {"ReverseFindChar beyond", CCharString::ReverseFindChar("bab", 'b', 9), 2},
        {"ReverseFindChar none", CCharString::ReverseFindChar("bab", 'x', 2), -1},
        {"ReverseFindChar null", CCharString::ReverseFindChar(nullptr, 'a', 0), -1},
        {"member ReverseFind start 0", CCharString("bab").ReverseFind('a', 0), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.result) << c.name;
}

TEST(StringFunctionsTest, CaseConversionAndNumbers)
{
    // The conversions work in place, so they need a writable array, and each one starts from the
    // result of the one before.
    char word[] = "hello World";
    CCharString::CapitalizeFirst(word);
    EXPECT_STREQ("Hello World", word);
    CCharString::ToUpper(word);
    EXPECT_STREQ("HELLO WORLD", word);
    CCharString::ToLower(word);
    EXPECT_STREQ("hello world", word);
    char empty[] = "";
    // Empty and null texts must pass through without being touched.
    CCharString::CapitalizeFirst(empty);
    CCharString::CapitalizeFirst(nullptr);
    CCharString::ToUpper(nullptr);
    CCharString::ToLower(nullptr);

    // The return value is the number of characters used, 2 for "42x". A failed parse returns 0 and
    // leaves the variable alone, which is why 42 is still there after the two bad inputs.
    int integer = -7;
    EXPECT_EQ(2, CCharString::ParseInteger("42x", integer, 10));
    EXPECT_EQ(42, integer);
    EXPECT_EQ(0, CCharString::ParseInteger("x", integer, 10));
    EXPECT_EQ(0, CCharString::ParseInteger(nullptr, integer, 10));
    EXPECT_EQ(42, integer);
    // The prefix counts as used, which makes four characters; the value is 1 * 16 + 15 = 31.
    EXPECT_EQ(4, CCharString::ParseInteger("0x1F", integer, 16));
    EXPECT_EQ(31, integer);

    double number = 1.0;
    EXPECT_EQ(0, CCharString::ParseDouble("x", number));
    EXPECT_EQ(0, CCharString::ParseDouble(nullptr, number));
    EXPECT_DOUBLE_EQ(1.0, number);
    // Parsing stops at the first character that cannot belong to the number, so the unit is left
    // over.
    EXPECT_EQ(4, CCharString::ParseDouble("-2.5dB", number));
    EXPECT_DOUBLE_EQ(-2.5, number);
}

TEST(StringFunctionsTest, WildcardMatching)
{
    EXPECT_TRUE(CCharString::IsWildcardPattern("knob.*"));
    EXPECT_FALSE(CCharString::IsWildcardPattern("knob"));
    EXPECT_FALSE(CCharString::IsWildcardPattern(nullptr));

    struct Case
    {
        const char* text;
        const char* pattern;
        bool caseSensitive;
        char endCharacter;
        bool expected;
    };
    // A pattern has to cover the whole text, so "ab" does not match "abc", but with '.' as end
    // character "ab.x" counts as "ab". A star must be able to try again further on: in "aaab" the
    // rest "aab" fails at index 0 and fits at 1. A null text is matched by "*", while a null
    // pattern does not match "a".
    const Case cases[] = {
        {"abc", "a*c", true, '\0', true},
        {"ABC", "a*c", false, '\0', true},
        {"ABC", "a*c", true, '\0', false},
        {"aaab", "*aab", true, '\0', true},
        {"abc", "*", true, '\0', true},
        {"", "*", true, '\0', true},
        {"", "", true, '\0', true},
        {"abc", "ab", true, '\0', false},
        {"ab", "abc", true, '\0', false},
        {"ab.x", "ab", true, '.', true},
        {"ab.x", "ab", true, '\0', false},
        {"abc", "abc", true, '\0', true},
        {"abc", "a**c", true, '\0', true},
        {"abc", "*b*", true, '\0', true},
        {"abc", "*x*", true, '\0', false},
        {"ac", "a*b*c", true, '\0', false},
        {"axbyc", "a*b*c", true, '\0', true},
        {"mississippi", "*sip*", true, '\0', true},
        {"mississippi", "m*iss*ppi", true, '\0', true},
        {"abcbd", "*bd", true, '\0', true},
        {"knob.value_changed", "knob.*", true, '\0', true},
        {"slider.value", "knob.*", true, '\0', false},
        {"a1", "a*1*", true, '\0', true},
        {"[1]", "[*]", true, '\0', true},
        {"a", nullptr, true, '\0', false},
        {nullptr, "*", true, '\0', true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, CCharString::MatchWildcard(c.text, c.pattern, c.caseSensitive, c.endCharacter))
            << (c.text ? c.text : "(null)") << " ~ " << (c.pattern ? c.pattern : "(null)");
    }
}
