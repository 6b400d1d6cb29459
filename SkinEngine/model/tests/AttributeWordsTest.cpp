// The word tables of the response-curve and parameter-type attributes, and
// the string hash the model's name-keyed maps use.

#include "SkinEngine/model/AttributeWords.h"
#include "foundation/core/StringHash.h"

#include <gtest/gtest.h>

using namespace Tavrel;
using namespace Tavrel::DataModel::Objects;

namespace {

// Stores a text under the name "w" and checks which number the attribute readers make of it, word
// by word. A null value leaves "w" unset, so an absent attribute and an empty one are separate
// cases. The last test pins the name hash to a fixed value.
Containers::CNamedAttributes With(const char* value)
{
    Containers::CNamedAttributes attributes;
    if (value != nullptr)
        attributes.SetValue("w", value);
    return attributes;
}

TEST(AttributeWords, ResponseCurves)
{
    // Matching is exact: a change of case, a leading space or an unlisted digit as in "exp0" falls
    // back to 6, the result for an absent attribute.
    const std::pair<const char*, int> cases[] = {
        {nullptr, 6}, {"exp", 7},     {"log", 5},   {"exp1", 10},        {"log1", 2},   {"exp2", 11},
        {"log2", 1},  {"exp3", 12},   {"log3", 0},  {"square", 8},       {"square_root", 4},
        {"", 6},      {"Exp", 6},     {"LOG", 6},   {"linear", 6},       {" exp", 6},   {"log0", 6},
        {"exp0", 6},  {"Square", 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first != nullptr ? c.first : "(absent)");
        EXPECT_EQ(c.second, AppEngine::ReadResponseCurveAttribute(With(c.first), "w"));
    }
}

TEST(AttributeWords, ParamTypes)
{
    // "real" and "trigger" give the same 2 as an absent or unknown word.
    const std::pair<const char*, int> cases[] = {
        {nullptr, 2}, {"boolean", 0}, {"integer", 1}, {"enumeration", 1}, {"real", 2},
        {"trigger", 2}, {"Boolean", 2}, {"INTEGER", 2}, {"", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first != nullptr ? c.first : "(absent)");
        EXPECT_EQ(c.second, AppEngine::ReadParamTypeAttribute(With(c.first), "w"));
    }
}

TEST(AttributeWords, NameMapsHashWithFnv1a)
{
    // One byte of 32-bit FNV-1a: (0x811c9dc5 ^ 0x61) * 0x01000193, cut to 32 bits. Both functors
    // must agree on equal text.
    EXPECT_EQ(0xe40c292cu, CoreUtilities::CCharHash()("a"));
    EXPECT_EQ(0xe40c292cu, CoreUtilities::CCharStringHash()(Core::CCharString("a")));
}

} // namespace
