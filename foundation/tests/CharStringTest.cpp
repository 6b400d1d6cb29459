/*
 * Pins down the observable behaviour of CCharString: its text, and also when its buffer is
 * allocated, kept, shrunk or freed. Size counts the stored bytes including the terminator, length
 * leaves the terminator out, and capacity is the size of the buffer. A string may have no buffer
 * at all, in which case GetString still yields an empty text while GetBuffer yields null.
 * Searches, replacements and substrings run from tables of cases; buffer addresses are compared
 * where reuse or handing over matters.
 */
#include "foundation/core/CharString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Tavrel::Core::CCharString;

namespace {

// Allocates with new[] and exactly the bytes the text needs, so a string can take the buffer over
// and the expected capacity is known.
char* NewText(const char* text)
{
    char* buffer = new char[std::strlen(text) + 1];
    std::strcpy(buffer, text);
    return buffer;
}

// A string whose buffer has exactly 12 bytes.
CCharString WithTwelveBytes()
{
    CCharString text;
    text.Assign("0123456789", true); // size 11, rounded to 12
    return text;
}

} // namespace

TEST(CharStringTest, DefaultConstructedIsEmptyWithoutBuffer)
{
    CCharString text;
    ASSERT_NE(nullptr, text.GetString());
    EXPECT_STREQ("", text.GetString());
    EXPECT_EQ(0, text.GetLength());
    EXPECT_EQ(nullptr, text.GetBuffer());
    EXPECT_EQ(0, text.GetCapacity());
    EXPECT_EQ(nullptr, text.Detach());

    // A null source counts as no text: no buffer is allocated for it.
    CCharString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(nullptr, fromNull.GetBuffer());
    EXPECT_STREQ("", fromNull.GetString());
}

TEST(CharStringTest, GrowingByOneCharacterFollowsTheExpRule)
{
    CCharString text;
    std::vector<int> capacities;
    for (int i = 0; i < 60; ++i)
    {
        text.Append("x", false);
        // Records a capacity when it differs from the last one, so the list holds the growth steps
        // rather than 60 values.
        if (capacities.empty() || capacities.back() != text.GetCapacity())
            capacities.push_back(text.GetCapacity());
        ASSERT_EQ(i + 1, text.GetLength());
        ASSERT_EQ(i + 2, text.GetSize());
    }
    // Growth takes the larger of the needed size and one and a half times the old capacity,
    // rounded up to a multiple of 4. At size 13 the capacity 12 gives 18, hence 20; at size 21, 20
    // gives 30, hence 32.
    EXPECT_EQ((std::vector<int>{4, 8, 12, 20, 32, 48, 72}), capacities);
    EXPECT_EQ(std::string(60, 'x'), text.GetString());
}

TEST(CharStringTest, AssignShrinksOnlyWhenAllowedAndBelowTwoThirds)
{
    struct Case
    {
        const char* text;
        bool allowShrink;
        int capacity;
        bool reallocated;
    };
    // Each case starts from a 12-byte buffer, two thirds of which is 8. A size of 8 therefore
    // keeps the buffer, and a size of 7 or less may shrink it.
    const Case cases[] = {
        {"ab", true, 4, true},       // size 3 < 8
        {"abc", true, 4, true},      // size 4 < 8
        {"abc", false, 12, false},   // the same, shrinking not allowed
        {"abcdefg", true, 12, false}, // size 8 is not below 8
        {"abcdefghijk", true, 12, false},
        {"abcdefghijkl", false, 20, true}, // size 13 grows to max(13, 18) -> 20
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CCharString text = WithTwelveBytes();
        ASSERT_EQ(12, text.GetCapacity());
        const char* before = text.GetBuffer();
        text.Assign(c.text, c.allowShrink);
        EXPECT_STREQ(c.text, text.GetString());
        EXPECT_EQ(c.capacity, text.GetCapacity());
        EXPECT_EQ(c.reallocated, text.GetBuffer() != before);
    }
}

TEST(CharStringTest, ClearAndNullAssignFreeTheBufferAsDocumented)
{
    CCharString text = WithTwelveBytes();
    // Without shrinking the buffer survives but the size drops to 0, so a string can hold a buffer
    // and still store nothing, not even a counted terminator.
    text.Clear(false);
    EXPECT_EQ(12, text.GetCapacity());
    EXPECT_EQ(0, text.GetSize());
    EXPECT_STREQ("", text.GetString());
    text.Clear(true);
    EXPECT_EQ(0, text.GetCapacity());
    EXPECT_EQ(nullptr, text.GetBuffer());

    CCharString other = WithTwelveBytes();
    // Unlike Clear(false), assigning null frees the 12 bytes even though shrinking is not allowed.
    other.Assign(static_cast<const char*>(nullptr), false);
    EXPECT_EQ(nullptr, other.GetBuffer());

    // A one-byte buffer is kept.
    CCharString tiny;
    tiny.Attach(NewText(""));
    EXPECT_EQ(1, tiny.GetCapacity());
    tiny.Assign(static_cast<const char*>(nullptr), true);
    EXPECT_EQ(1, tiny.GetCapacity());
    EXPECT_EQ(0, tiny.GetSize());
}

TEST(CharStringTest, AttachDetachDuplicateHandOverNewBuffers)
{
    char* buffer = NewText("hello");
    CCharString text(buffer, true);
    // The same address shows that the buffer was taken over, not copied. Its capacity is the exact
    // 6 bytes of "hello" and its terminator, without rounding to 4.
    EXPECT_EQ(buffer, text.GetBuffer());
    EXPECT_EQ(6, text.GetSize());
    EXPECT_EQ(6, text.GetCapacity());

    char* copy = text.Duplicate();
    EXPECT_NE(buffer, copy);
    EXPECT_STREQ("hello", copy);
    // The duplicate belongs to the caller and is released with delete[].
    delete[] copy;

    // Detach gives up ownership and leaves the string without a buffer; the Attach below hands the
    // same buffer back, so the test must not delete it.
    char* detached = text.Detach();
    EXPECT_EQ(buffer, detached);
    EXPECT_EQ(0, text.GetSize());
    EXPECT_EQ(0, text.GetCapacity());
    EXPECT_EQ(nullptr, text.GetBuffer());

    text.Attach(detached);
    EXPECT_STREQ("hello", text.GetString());
    text.Attach(nullptr);
    EXPECT_EQ(nullptr, text.GetBuffer());
    EXPECT_EQ(0, text.GetCapacity());

    // Even a string without a buffer duplicates to a real, terminated one, which the caller has to
    // delete as well.
    char* empty = text.Duplicate();
    EXPECT_EQ('\0', empty[0]);
    delete[] empty;

    // A literal was not allocated with new[], so it must not be taken over; false asks for a copy.
    CCharString copied(const_cast<char*>("abc"), false);
    EXPECT_STREQ("abc", copied.GetString());
}

TEST(CharStringTest, ReserveKeepsTheTextAndSparesLaterAllocations)
{
    CCharString text;
    // Reserve counts characters without the terminator, so 40 needs at least 41 bytes. The new
    // buffer is terminated at once, which makes the size 1.
    text.Reserve(40, false);
    EXPECT_EQ(1, text.GetSize());
    EXPECT_GE(text.GetCapacity(), 41);
    EXPECT_EQ('\0', text.GetBuffer()[0]);
    EXPECT_STREQ("", text.GetString());

    const char* buffer = text.GetBuffer();
    text.Format("%s-%d", "param", 12);
    EXPECT_STREQ("param-12", text.GetString());
    // "param-12" needs 9 bytes and fits the reservation, so the address must not change.
    EXPECT_EQ(buffer, text.GetBuffer());

    CCharString kept("keep me");
    kept.Reserve(2, true); // less than the text: the text stays
    EXPECT_STREQ("keep me", kept.GetString());
    kept.Reserve(100, false);
    EXPECT_STREQ("keep me", kept.GetString());
    EXPECT_GE(kept.GetCapacity(), 101);
}

TEST(CharStringTest, FormatKeepsLongResultsWhole)
{
    CCharString fresh;
    fresh.Format("%d:%s", 42, "answer");
    EXPECT_STREQ("42:answer", fresh.GetString());
    EXPECT_EQ(9, fresh.GetLength());

    CCharString text;
    // Far too small on purpose: the result has 300 characters plus the two brackets, so Format has
    // to enlarge the buffer instead of cutting the text.
    text.Reserve(4, false);
    const std::string longText(300, 'q');
    text.Format("<%s>", longText.c_str());
    EXPECT_EQ("<" + longText + ">", text.GetString());
    EXPECT_EQ(302, text.GetLength());

    // Format never shrinks.
    const int capacity = text.GetCapacity();
    text.Format("%c", 'z');
    EXPECT_STREQ("z", text.GetString());
    EXPECT_EQ(2, text.GetSize());
    EXPECT_EQ(capacity, text.GetCapacity());

    // An empty result is valid too and must replace the "z" from before.
    text.Format("%s", "");
    EXPECT_STREQ("", text.GetString());
    EXPECT_EQ(0, text.GetLength());
}

TEST(CharStringTest, SearchTable)
{
    enum Op
    {
        FindChar,
        FindText,
        FindOneOf,
        ReverseFind
    };
    struct Case
    {
        const char* text;
        Op op;
        const char* argument; // first character for the character searches
        int start;
        int expected;
    };
    // Find and ReverseFind return positions in the whole text: "b" in "abcabc" from 2 is at 4.
    // FindOneOf without a match returns how many characters it passed over: 3 for "abc" from 0,
    // and 0 from 3. For ReverseFind the start is the last position examined; -1 or a value beyond
    // the end means the end of the text.
    const Case cases[] = {
        {"abc", FindChar, "x", 3, -1},  // only the terminator examined
        {"abc", FindChar, "", 0, 3},    // the zero character is the terminator
        {"abc", FindChar, "c", 2, 2},
        {"abc", FindChar, "a", 4, -1},  // beyond the length
        {"abcabc", FindChar, "b", 2, 4},
        {"abc", FindText, "c", 3, -1},
        {"abc", FindText, "bc", 0, 1},
        {"abcabc", FindText, "abc", 1, 3},
        {"abc", FindText, "x", 0, -1},
        {"12a", FindOneOf, "0123456789", 0, 0},
        {"ab1", FindOneOf, "0123456789", 0, 2},
        {"abc", FindOneOf, "0123456789", 0, 3},
        {"abc", FindOneOf, "x", 3, 0},  // start at the length, buffer present
        {"abc", FindOneOf, "x", 4, -1}, // at the stored size
        {"", FindOneOf, "x", 0, 0},     // size 1: a terminated buffer
        {"bab", ReverseFind, "a", 0, -1}, // only position 0
        {"bab", ReverseFind, "a", -1, 1},
        {"bab", ReverseFind, "b", 1, 0},
        {"bab", ReverseFind, "b", 99, 2},
        {"bab", ReverseFind, "", -1, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.argument + " from " + std::to_string(c.start));
        const CCharString text(c.text);
        int result = 0;
        switch (c.op)
        {
        case FindChar:
            // An empty argument passes the zero character, so such cases search for the
            // terminator.
            result = text.Find(c.argument[0], c.start);
            break;
        case FindText:
            result = text.Find(c.argument, c.start);
            break;
        case FindOneOf:
            result = text.FindOneOf(c.argument, c.start);
            break;
        case ReverseFind:
            result = text.ReverseFind(c.argument[0], c.start);
            break;
        }
        EXPECT_EQ(c.expected, result);
    }
    EXPECT_EQ(-1, CCharString().FindOneOf("x", 0)); // size 0, no buffer
    // Matches do not overlap: "aaaa" holds "aa" at 0 and 2, not at 1. An empty or null pattern
    // counts as no match.
    EXPECT_EQ(2, CCharString("aaaa").Count("aa"));
    EXPECT_EQ(0, CCharString("aaaa").Count(""));
    EXPECT_EQ(0, CCharString("aaaa").Count(nullptr));
}

TEST(CharStringTest, ReplaceTable)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        const char* replacement;
        int count;
        const char* expected;
    };
    // Matches are taken from left to right without overlap, so "aaa" turns into "ba", not "ab".
    // The length follows from the count: "banana" with three "a" replaced by "xyz" has 6 + 3 * 2 =
    // 12 characters.
    const Case cases[] = {
        {"banana", "a", "xyz", 3, "bxyznxyznxyz"},
        {"banana", "an", "", 2, "ba"},
        {"an", "an", "", 1, ""},
        {"aaaa", "aa", "b", 2, "bb"},  // non-overlapping
        {"aaa", "aa", "b", 1, "ba"},
        {"abc", "abc", "0123456789", 1, "0123456789"},
        {"x.y.z", ".", "::", 2, "x::y::z"},
        {"abc", "", "x", 0, "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " " + c.pattern + " -> " + c.replacement);
        CCharString text(c.text);
        EXPECT_EQ(c.count, text.Replace(c.pattern, c.replacement));
        EXPECT_STREQ(c.expected, text.GetString());
        EXPECT_EQ(static_cast<int>(std::strlen(c.expected)), text.GetLength());
        // A replacement that leaves text allocates exactly the needed bytes: 13 for the 12
        // characters of the first case, not 16. Cases without a match or with an empty result
        // follow the rules checked below the loop.
        if (c.count > 0 && c.expected[0] != '\0')
        {
            EXPECT_EQ(text.GetLength() + 1, text.GetSize());
            EXPECT_EQ(text.GetSize(), text.GetCapacity());
        }
    }

    CCharString emptied("an");
    emptied.Replace("an", "");
    // Replacing the whole text by nothing frees the buffer instead of keeping a lone terminator.
    EXPECT_EQ(0, emptied.GetSize());
    EXPECT_EQ(nullptr, emptied.GetBuffer());

    CCharString untouched("banana");
    const char* buffer = untouched.GetBuffer();
    const int capacity = untouched.GetCapacity();
    EXPECT_EQ(0, untouched.Replace("q", "xyz"));
    // Without a match the string must not reallocate, so both address and capacity stay.
    EXPECT_EQ(buffer, untouched.GetBuffer());
    EXPECT_EQ(capacity, untouched.GetCapacity());
}

TEST(CharStringTest, SubStringsTable)
{
    struct Case
    {
        const char* source;
        int start;
        int end; // -2: AssignLeft with `start` as count
        const char* expected;
    };
    // The end is inclusive: 0..0 of "hello" is "h". An end of -1 or past the text means up to its
    // last character, and an end before the start gives an empty text. As a count for AssignLeft,
    // 10 takes the whole of "abc" and -3 takes nothing.
    const Case cases[] = {
        {"hello", 1, -1, "ello"}, {"hello", 1, 99, "ello"}, {"hello", 2, 1, ""},
        {"hello", 0, 0, "h"},     {"hello", 4, 4, "o"},     {"hello", 5, -1, ""},
        {"hello", 7, 9, ""},      {"abc", 10, -2, "abc"},   {"abc", 2, -2, "ab"},
        {"abc", 0, -2, ""},       {"abc", -3, -2, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.start) + ".." + std::to_string(c.end));
        // Starts with a longer text, so leftovers of the old content would be noticed.
        CCharString text("previous content");
        if (c.end == -2)
            text.AssignLeft(c.source, c.start, false);
        else
            text.AssignSubString(c.source, c.start, c.end, false);
        EXPECT_STREQ(c.expected, text.GetString());
        EXPECT_EQ(static_cast<int>(std::strlen(c.expected)), text.GetLength());
    }

    // A start beyond the source frees the buffer even without shrinking; an
    // empty range frees it only with shrinking.
    CCharString beyond("previous content");
    // A start equal to the length, 3 for "abc", already counts as beyond.
    beyond.AssignSubString("abc", 3, 5, false);
    EXPECT_EQ(nullptr, beyond.GetBuffer());
    CCharString emptyRange("previous content");
    emptyRange.AssignSubString("abc", 2, 1, false);
    EXPECT_NE(nullptr, emptyRange.GetBuffer());
    emptyRange.Assign("previous content");
    emptyRange.AssignSubString("abc", 2, 1, true);
    EXPECT_EQ(nullptr, emptyRange.GetBuffer());

    CCharString target;
    // Positions 5 to 8 of "framework", both included, are "work".
    CCharString("framework").GetSubString(5, 8, target);
    EXPECT_STREQ("work", target.GetString());
}

// Every source here points into the string's own buffer. A method that frees, moves or overwrites
// that buffer before it has finished reading would give a wrong text or read freed memory.
TEST(CharStringTest, OwnTextAsSource)
{
    CCharString text("abc");
    text = text;
    EXPECT_STREQ("abc", text.GetString());

    text.Append(text);
    EXPECT_STREQ("abcabc", text.GetString());
    text.Append(text); // grows past the capacity while reading itself
    text.Append(text);
    EXPECT_STREQ("abcabcabcabcabcabcabcabc", text.GetString());

    // Takes the second "abc" out of 24 characters with shrinking allowed, so the source must
    // outlive a possible change of buffer.
    text.AssignSubString(text, 3, 5, true);
    EXPECT_STREQ("abc", text.GetString());

    text.Assign("hello world");
    text.AssignLeft(text.GetString() + 6, 5, true);
    EXPECT_STREQ("world", text.GetString());

    text.Assign("hello world");
    // The target is the string being read, so the result is written over its own source.
    text.GetSubString(0, 4, text);
    EXPECT_STREQ("hello", text.GetString());

    // Inserts "ello" in front of "hello". Making room at 0 moves the very characters to be
    // inserted, so they must not be read from their old place afterwards.
    text.Insert(text.GetString() + 1, 0);
    EXPECT_STREQ("ellohello", text.GetString());

    text.Assign("xy");
    text.Append(text.GetString() + 1, 1, false);
    EXPECT_STREQ("xyy", text.GetString());
}

TEST(CharStringTest, InsertAndTruncateEdges)
{
    CCharString text("abc");
    // A position equal to the length is allowed and appends.
    text.Insert("XY", 3);
    EXPECT_STREQ("abcXY", text.GetString());
    // The text now has 5 characters, so 6 lies past the end. This call, the negative position and
    // the null text must each change nothing.
    text.Insert("Z", 6);
    text.Insert("Z", -1);
    text.Insert(nullptr, 0);
    EXPECT_STREQ("abcXY", text.GetString());
    text.Insert("0", 0);
    // The text is "0abcXY" at this point, so position 2 lies between "a" and "b".
    text.Insert("-", 2);
    EXPECT_STREQ("0a-bcXY", text.GetString());

    CCharString empty;
    empty.Insert("first", 0);
    EXPECT_STREQ("first", empty.GetString());

    CCharString cut("abcdef");
    const int capacity = cut.GetCapacity();
    cut.Truncate(6);
    EXPECT_STREQ("abcdef", cut.GetString());
    cut.Truncate(3);
    EXPECT_STREQ("abc", cut.GetString());
    EXPECT_EQ(capacity, cut.GetCapacity());
    // A negative length acts as 0. The size stays 1 for the terminator, whereas Clear brings it to
    // 0.
    cut.Truncate(-5);
    EXPECT_EQ(1, cut.GetSize());
    EXPECT_STREQ("", cut.GetString());
}

TEST(CharStringTest, AppendForms)
{
    CCharString text;
    // Appending an empty or null text to a string without a buffer must not allocate one, unlike
    // the call with an explicit count of 0 below.
    text.Append("");
    text.Append(static_cast<const char*>(nullptr));
    EXPECT_EQ(nullptr, text.GetBuffer());

    text.Append("ab", 0, false); // only a terminated buffer
    EXPECT_EQ(1, text.GetSize());
    EXPECT_EQ('\0', text.GetBuffer()[0]);

    // The counted form copies the zero in the middle as well. The length is therefore 3 although a
    // C string comparison would stop after "a", which is why the bytes are checked one by one.
    text.Append("a\0b", 3, false);
    EXPECT_EQ(3, text.GetLength());
    EXPECT_EQ('\0', text.GetBuffer()[1]);
    EXPECT_EQ('b', text.GetBuffer()[2]);
    EXPECT_EQ('\0', text.GetBuffer()[3]);

    // A negative count is ignored and does not mean the whole text.
    text.Append("zz", -1, false);
    EXPECT_EQ(3, text.GetLength());

    CCharString other("tail");
    CCharString head("head-");
    head.Append(other);
    EXPECT_STREQ("head-tail", head.GetString());
}

TEST(CharStringTest, ComparisonCaseAndAccess)
{
    const CCharString a("apple");
    const CCharString b("banana");
    EXPECT_TRUE(a == CCharString("apple"));
    EXPECT_TRUE(a == "apple");
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // No buffer, a null pointer and a buffer holding just a terminator all compare as equal, empty
    // texts.
    EXPECT_TRUE(CCharString() == static_cast<const char*>(nullptr));
    EXPECT_TRUE(CCharString("") == CCharString());

    std::vector<CCharString> sorted = {CCharString("c"), CCharString("a"), CCharString("b")};
    // Sorting relies on operator< and also moves strings between elements, so contents must
    // survive being reassigned.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_STREQ("a", sorted[0].GetString());
    EXPECT_STREQ("c", sorted[2].GetString());

    CCharString mixed("MiXed 1");
    mixed.ToLower();
    EXPECT_STREQ("mixed 1", mixed.GetString());
    mixed.ToUpper();
    EXPECT_STREQ("MIXED 1", mixed.GetString());

    EXPECT_EQ('X', *mixed.GetCharPointer(2));
    // Position 7 is the length of "MIXED 1" and yields the terminator; the next position and
    // negative ones yield null.
    EXPECT_EQ('\0', *mixed.GetCharPointer(7));
    EXPECT_EQ(nullptr, mixed.GetCharPointer(8));
    EXPECT_EQ(nullptr, mixed.GetCharPointer(-1));
}

TEST(CharStringTest, NumberConversion)
{
    int value = -1;
    // A failed conversion returns false and leaves the variable as it was, here -1.
    EXPECT_FALSE(CCharString().ToInteger(value));
    EXPECT_EQ(-1, value);
    // Text after the digits is ignored, so "12x" gives 12; a text without any leading digit fails.
    EXPECT_TRUE(CCharString("12x").ToInteger(value));
    EXPECT_EQ(12, value);
    // With base 16 no prefix is needed: "ff" is 15 * 16 + 15 = 255.
    EXPECT_TRUE(CCharString("ff").ToInteger(value, 16));
    EXPECT_EQ(255, value);
    EXPECT_FALSE(CCharString("x").ToInteger(value));

    double number = 0.0;
    EXPECT_TRUE(CCharString("2.5e1").ToDouble(number));
    EXPECT_DOUBLE_EQ(25.0, number);
    EXPECT_FALSE(CCharString("abc").ToDouble(number));
    // The 25 from the successful conversion is still there after the failed one.
    EXPECT_DOUBLE_EQ(25.0, number);
}
