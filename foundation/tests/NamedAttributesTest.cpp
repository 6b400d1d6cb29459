/*
 * Checks a set of named string values, the typed readers built on it and the replacement of
 * delimited variables in text. The set itself comes first: storing, removing, copying and walking
 * it with iterators that the caller owns. The readers then turn stored strings into numbers,
 * colours and paths, and return the caller's fallback, or null for a path, when the value does not
 * serve. Last, one set supplies names and values that are substituted into a text or into the
 * values of another set.
 */
#include "foundation/containers/NamedAttributes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <string>

using Tavrel::Containers::CNamedAttributes;
using Tavrel::Containers::CNamedAttributesUtilities;
using Tavrel::Containers::IConstNamedAttributes;
using Tavrel::Containers::IConstValueIterator;
using Tavrel::Core::CCharString;
using Tavrel::Graphics::CColor;

namespace {

// Name -> value pairs as the two iterators of a set give them together.
std::map<std::string, std::string> Pairs(const IConstNamedAttributes& attributes)
{
    // A std::map sorts by name, so sets compare equal whatever order their iterators follow.
    std::map<std::string, std::string> pairs;
    IConstValueIterator<const char*>* names = attributes.CreateNamesIterator();
    IConstValueIterator<const char*>* values = attributes.CreateValuesIterator();
    // A new iterator stands at the end, not on the first entry; GoFirst has to be called before a
    // value is read.
    EXPECT_TRUE(names->IsEnd());
    EXPECT_TRUE(values->IsEnd());
    // Both iterators advance together, so a name is paired with its own value only if the two walk
    // the set in the same order. The check after the loop catches a values iterator that has
    // entries left over.
    for (names->GoFirst(), values->GoFirst(); !names->IsEnd(); names->GoNext(), values->GoNext())
    {
        EXPECT_FALSE(values->IsEnd());
        // emplace reports false for a name that is already in the map, so an entry visited twice
        // fails here.
        EXPECT_TRUE(pairs.emplace(names->GetValue(), values->GetValue()).second) << names->GetValue();
    }
    EXPECT_TRUE(values->IsEnd());
    // The set creates the iterators with new and the caller deletes them.
    delete names;
    delete values;
    return pairs;
}

TEST(NamedAttributesTest, SetGetRemove)
{
    CNamedAttributes set;
    EXPECT_EQ(set.GetValue("a"), nullptr);
    EXPECT_EQ(set.GetValue(nullptr), nullptr);

    // Names are case-sensitive, so "a" and "A" are two entries. An empty or null name is ignored,
    // while a null value is stored as an empty string. That leaves three entries: "a", "A" and
    // "empty".
    set.SetValue("a", "1");
    set.SetValue("A", "upper");
    set.SetValue("", "ignored");
    set.SetValue(nullptr, "ignored");
    set.SetValue("empty", nullptr);
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_STREQ(set.GetValue("a"), "1");
    EXPECT_STREQ(set.GetValue("A"), "upper");
    EXPECT_EQ(set.GetValue(""), nullptr);
    ASSERT_NE(set.GetValue("empty"), nullptr);
    EXPECT_STREQ(set.GetValue("empty"), "");

    // Overwriting with a longer and then a shorter value must leave neither an extra entry nor a
    // remainder of the longer text.
    set.SetValue("a", "a much longer value than before");
    set.SetValue("a", "2");
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_STREQ(set.GetValue("a"), "2");

    // Only "a" is there to remove; an absent or null name changes nothing, so the count goes from
    // 3 to 2.
    set.RemoveValue("a");
    set.RemoveValue("missing");
    set.RemoveValue(nullptr);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetValue("a"), nullptr);
    EXPECT_STREQ(set.GetValue("A"), "upper");

    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.GetValue("A"), nullptr);
    // Clearing leaves a set that can be filled again.
    set.SetValue("again", "x");
    EXPECT_STREQ(set.GetValue("again"), "x");
}

TEST(NamedAttributesTest, IteratorsWalkTheSameEntries)
{
    CNamedAttributes set;
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 100; ++i) // well past the first bucket counts
    {
        const std::string name = "name" + std::to_string(i);
        // The factor keeps the number in the value different from the one in the name, except for
        // 0, so a mix-up of entries shows: "name2" goes with "value14".
        const std::string value = "value" + std::to_string(i * 7);
        set.SetValue(name.c_str(), value.c_str());
        expected[name] = value;
    }
    EXPECT_EQ(Pairs(set), expected);

    // Assigning values while walking is allowed.
    IConstValueIterator<const char*>* names = set.CreateNamesIterator();
    // Each name written is already in the set, so the walk meets changed values but no added or
    // removed entries. The name passed in is the iterator's own pointer.
    for (names->GoFirst(); !names->IsEnd(); names->GoNext())
        set.SetValue(names->GetValue(), "same");
    // Reset returns the iterator to the state of a new one: at the end, with null as its value.
    names->Reset();
    EXPECT_TRUE(names->IsEnd());
    EXPECT_EQ(names->GetValue(), nullptr);
    delete names;
    EXPECT_STREQ(set.GetValue("name42"), "same");

    CNamedAttributes empty;
    IConstValueIterator<const char*>* none = empty.CreateValuesIterator();
    // On an empty set GoFirst leads straight to the end, so the usual loop runs zero times.
    none->GoFirst();
    EXPECT_TRUE(none->IsEnd());
    delete none;
}

TEST(NamedAttributesTest, CopyFromAndAssignment)
{
    CNamedAttributes source;
    source.SetValue("a", "1");
    source.SetValue("b", "2");

    CNamedAttributes target;
    target.SetValue("b", "old");
    target.SetValue("c", "3");
    // CopyFrom merges: "b" is in both sets and takes the source's value, "a" is added, and "c",
    // which the source lacks, stays. Copying from an empty set therefore changes nothing.
    target.CopyFrom(source);
    EXPECT_EQ(Pairs(target), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));

    target.CopyFrom(CNamedAttributes());
    EXPECT_EQ(target.GetCount(), 3);

    // The reference picks the constructor that takes the interface, while passing the object
    // itself picks the copy constructor. Both have to give the same contents.
    const IConstNamedAttributes& asInterface = source;
    CNamedAttributes copy(asInterface);
    CNamedAttributes copy2(source);
    EXPECT_EQ(Pairs(copy), Pairs(source));
    EXPECT_EQ(Pairs(copy2), Pairs(source));
    // A copy holds its own strings, so a later change to the source does not reach it.
    source.SetValue("a", "changed");
    EXPECT_STREQ(copy.GetValue("a"), "1");

    // Assignment replaces the contents, unlike CopyFrom: "c" is gone afterwards, and assigning an
    // empty set empties the target.
    target = source;
    EXPECT_EQ(Pairs(target), Pairs(source));
    target = target;
    EXPECT_EQ(Pairs(target), Pairs(source));
    target = CNamedAttributes();
    EXPECT_EQ(target.GetCount(), 0);
}

// ---------------------------------------------------------------------------
// Typed readers

class NamedAttributesReadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Most entries probe one parsing edge, such as a unit after the number, a leading space or
        // a colour without its "#". The name "missing" must stay out of this table because the
        // tests use it for an absent value.
        const char* const pairs[][2] = {
            {"half", "1.5"},    {"px", "12px"},     {"neg", "-2.25e1"}, {"text", "abc"}, {"empty", ""},
            {"hex", "0x10"},    {"int", " 42"},     {"big", "99999999999"},
            {"orange", "#FF8000"}, {"short", "#12"}, {"bare", "FF8000"}, {"lower", "#a0b0c0"},
            {"rel", "skins//a.png"}, {"abs", "/abs/x"}, {"dots", "../up\\x.png"},
        };
        for (const auto& pair : pairs)
            m_set.SetValue(pair[0], pair[1]);
    }

    CNamedAttributes m_set;
};

TEST_F(NamedAttributesReadersTest, Numbers)
{
    EXPECT_DOUBLE_EQ(CNamedAttributesUtilities::GetDouble(m_set, "half", 9), 1.5);
    // Reading stops at the first character that does not belong to the number, so "12px" gives 12.
    // The fallback 9 is returned only when no number stands at the start, or when the value is
    // empty or absent.
    EXPECT_DOUBLE_EQ(CNamedAttributesUtilities::GetDouble(m_set, "px", 9), 12);
    EXPECT_DOUBLE_EQ(CNamedAttributesUtilities::GetDouble(m_set, "neg", 9), -22.5);
    EXPECT_DOUBLE_EQ(CNamedAttributesUtilities::GetDouble(m_set, "text", 9), 9);
    EXPECT_DOUBLE_EQ(CNamedAttributesUtilities::GetDouble(m_set, "empty", 9), 9);
    EXPECT_DOUBLE_EQ(CNamedAttributesUtilities::GetDouble(m_set, "missing", 9), 9);
    EXPECT_FLOAT_EQ(CNamedAttributesUtilities::GetFloat(m_set, "half", 9.f), 1.5f);
    EXPECT_FLOAT_EQ(CNamedAttributesUtilities::GetFloat(m_set, "text", 9.f), 9.f);

    // Integers are read as decimal: "0x10" ends at the "x" and gives 0, not 16 and not the
    // fallback.
    EXPECT_EQ(CNamedAttributesUtilities::GetInt(m_set, "hex", 9), 0);
    EXPECT_EQ(CNamedAttributesUtilities::GetInt(m_set, "int", 9), 42);
    EXPECT_EQ(CNamedAttributesUtilities::GetInt(m_set, "px", 9), 12);
    EXPECT_EQ(CNamedAttributesUtilities::GetInt(m_set, "text", 9), 9);
    EXPECT_EQ(CNamedAttributesUtilities::GetInt(m_set, "missing", 9), 9);

    EXPECT_TRUE(CNamedAttributesUtilities::IsValueEqual(m_set, "text", "abc"));
    EXPECT_FALSE(CNamedAttributesUtilities::IsValueEqual(m_set, "text", "ABC"));
    // An absent value equals nothing, not even the empty string, whereas a stored empty value does
    // equal it.
    EXPECT_FALSE(CNamedAttributesUtilities::IsValueEqual(m_set, "missing", ""));
    EXPECT_TRUE(CNamedAttributesUtilities::IsValueEqual(m_set, "empty", ""));
}

TEST_F(NamedAttributesReadersTest, NumbersIgnoreTheProcessLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // German writes decimals with a comma, so a parser that followed the locale would stop at the
    // point and read "1.5" as 1. A failed setlocale leaves the locale unchanged, so skipping here
    // needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    const double half = CNamedAttributesUtilities::GetDouble(m_set, "half", 9);
    const float halfFloat = CNamedAttributesUtilities::GetFloat(m_set, "half", 9.f);
    const double negative = CNamedAttributesUtilities::GetDouble(m_set, "neg", 9);
    // The locale belongs to the whole process, so it is put back as soon as the readings are
    // taken.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_DOUBLE_EQ(half, 1.5);
    EXPECT_FLOAT_EQ(halfFloat, 1.5f);
    EXPECT_DOUBLE_EQ(negative, -22.5);
}

TEST_F(NamedAttributesReadersTest, Colours)
{
    const CColor fallback(1, 2, 3);
    // The digits after "#" are read as one hexadecimal number with blue in the lowest byte.
    // "#FF8000" gives 255, 128, 0, and the short "#12" is 0x12 = 18, hence blue 18 with red and
    // green 0. Without the "#" the fallback is returned.
    const struct
    {
        const char* name;
        CColor expected;
    } cases[] = {
        {"orange", CColor(255, 128, 0)}, {"short", CColor(0, 0, 18)}, {"lower", CColor(0xa0, 0xb0, 0xc0)},
        {"bare", fallback},              {"missing", fallback},        {"empty", fallback},
    };
    for (const auto& c : cases)
    {
        const CColor colour = CNamedAttributesUtilities::GetColor(m_set, c.name, fallback);
        EXPECT_EQ(colour, c.expected) << c.name << ": " << int(colour.R) << "," << int(colour.G) << ","
                                      << int(colour.B);
    }
}

TEST_F(NamedAttributesReadersTest, Paths)
{
    // A relative value is joined to the base with a single slash, repeated slashes are merged and
    // backslashes become slashes: "/data//x\" and "skins//a.png" give "/data/x/skins/a.png". An
    // absolute value ignores the base, and ".." is kept rather than resolved. A null or empty base
    // leaves the value relative.
    const struct
    {
        const char* name;
        const char* base;
        const char* expected;
    } cases[] = {
        {"rel", "/data", "/data/skins/a.png"}, {"rel", "/data/", "/data/skins/a.png"},
        {"rel", "/data//x\\", "/data/x/skins/a.png"},
        {"abs", "/data", "/abs/x"},            {"abs", nullptr, "/abs/x"},
        {"dots", "/data", "/data/../up/x.png"}, {"rel", nullptr, "skins/a.png"}, {"rel", "", "skins/a.png"},
    };
    for (const auto& c : cases)
    {
        char* path = CNamedAttributesUtilities::GetPath(m_set, c.name, c.base);
        ASSERT_NE(path, nullptr) << c.name;
        EXPECT_STREQ(path, c.expected) << c.name << " on " << (c.base ? c.base : "<null>");
        // The path is a new[] array that belongs to the caller.
        delete[] path;
    }
    // An absent value gives null, not the base folder on its own.
    EXPECT_EQ(CNamedAttributesUtilities::GetPath(m_set, "missing", "/data"), nullptr);
}

// ---------------------------------------------------------------------------
// Variables

TEST(NamedAttributesVariablesTest, ReplaceVariables)
{
    CNamedAttributes variables;
    variables.SetValue("a", "1");
    variables.SetValue("b", "2");
    // Defined so that the comma between two variables can itself be taken for a name in one of the
    // cases below.
    variables.SetValue(",", "COMMA");
    // A delimiter that closes one variable can also open the next: in "$a$b$" the middle one
    // serves both, giving "12". An unknown name keeps its opening delimiter and the search goes on
    // from the next one, so "$c$a$" becomes "$c1" and the empty name in "$$a$" leaves "$1". A lone
    // delimiter, as in "cost: 5$", stays as text.
    const struct
    {
        const char* text;
        bool replaced;
        const char* expected;
    } cases[] = {
        {"x=$a$,y=$b$", true, "x=1,y=2"},
        {"$c$", false, "$c$"},
        {"cost: 5$", false, "cost: 5$"},
        {"no variables", false, "no variables"},
        {"$a$$b$", true, "12"},
        {"$a$b$", true, "12"},
        {"$a$,$b$", true, "1COMMA2"}, // the text between two variables is a name too
        {"$c$a$", true, "$c1"},
        {"$$a$", true, "$1"},
        {"[$a$]", true, "[1]"},
        {"", false, ""},
    };
    for (const auto& c : cases)
    {
        CCharString text(c.text);
        // The text is changed in place, and the result tells whether at least one variable was
        // replaced.
        EXPECT_EQ(CNamedAttributesUtilities::ReplaceVariables(variables, text, '$'), c.replaced) << c.text;
        EXPECT_STREQ(text.GetString(), c.expected) << c.text;
    }
}

TEST(NamedAttributesVariablesTest, ReplaceVariablesInValues)
{
    CNamedAttributes defines;
    defines.SetValue("dir", "/skins");
    CNamedAttributes target;
    target.SetValue("image", "$dir$/knob.png");
    target.SetValue("plain", "text");
    target.SetValue("unknown", "$nope$");
    // One changed value is enough for true, even though "unknown" keeps its text because "nope" is
    // not defined. Entries are neither added nor dropped.
    EXPECT_TRUE(CNamedAttributesUtilities::ReplaceVariablesInValues(defines, target, '$'));
    EXPECT_STREQ(target.GetValue("image"), "/skins/knob.png");
    EXPECT_STREQ(target.GetValue("plain"), "text");
    EXPECT_STREQ(target.GetValue("unknown"), "$nope$");
    EXPECT_EQ(target.GetCount(), 3);
    // After the first pass no known variable is left in the values, so a second pass reports that
    // nothing changed.
    EXPECT_FALSE(CNamedAttributesUtilities::ReplaceVariablesInValues(defines, target, '$'));
}

} // namespace
