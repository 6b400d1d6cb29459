// Id sets: an id brings its prefixes cut at '.' and '['; '*' makes a pattern.

#include "SkinEngine/reader/SkinModelExposure.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Tavrel::AppEngine;

namespace {

// Records every id handed to it.
class CRecordingSet : public ISkinModelExposure
{
public:
    // Unlike the real set it adds no prefixes, and ids is a multiset, so an id handed over twice
    // shows up twice.
    void AddId(const char* id) override { ids.insert(id); }
    bool Contains(const char* id) const override { return ids.count(id) != 0; }
    void EnumerateIds(ISkinModelExposure&, const char*, const char*) const override {}

    std::multiset<std::string> ids;
};

} // namespace

TEST(SkinModelExposureTest, AnIdBringsWhatItIsMadeOf)
{
    // Each row needs at least one added id, since the failure messages print added[0]. In
    // "list[*].gain" the prefix "list[*]" is a pattern as well, so "list[3]" matches, and '*' may
    // stand for nothing, as in "list[].gain" and "dsp.".
    const struct
    {
        std::vector<const char*> added;
        std::vector<const char*> contained;
        std::vector<const char*> absent;
    } cases[] = {
        {{"a.b[2].c[3]"}, {"a", "a.b", "a.b[2]", "a.b[2].c", "a.b[2].c[3]"}, {"b", "a.b.c", "c[3]", "a.b[2].c[3].d"}},
        {{"x[1].y"}, {"x", "x[1]", "x[1].y"}, {"y", "x[1"}},
        {{"Gain"}, {"Gain"}, {"gain", "GAIN", "Gain.min"}},
        {{"dsp.*"}, {"dsp", "dsp.a", "dsp.a.b", "dsp."}, {"dspx", "ds", "x.dsp.a"}},
        {{"list[*].gain"}, {"list", "list[3]", "list[3].gain", "list[].gain"}, {"list.gain", "list[3].drive"}},
        {{"*"}, {"", "anything", "a.b[1]"}, {}},
        {{"a.b", "a.b", "a"}, {"a", "a.b"}, {"b"}},
    };
    for (const auto& c : cases)
    {
        CSkinModelExposure set;
        for (const char* id : c.added)
            set.AddId(id);
        for (const char* id : c.contained)
            EXPECT_TRUE(set.Contains(id)) << c.added[0] << " contains " << id;
        for (const char* id : c.absent)
            EXPECT_FALSE(set.Contains(id)) << c.added[0] << " lacks " << id;
        // A null id is in no set, not even in the row where "*" matches the empty string.
        EXPECT_FALSE(set.Contains(nullptr));
    }
}

TEST(SkinModelExposureTest, ClearForgetsIdsAndPatterns)
{
    CSkinModelExposure set;
    // "*" matches any id and "gain.min" brings "gain", so a pattern, id or prefix that survived
    // Clear would make a lookup below succeed.
    set.AddId("*");
    set.AddId("gain.min");
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
    for (const char* id : {"gain", "gain.min", "*", "x"})
        EXPECT_FALSE(set.Contains(id)) << id;
}

TEST(SkinModelExposureTest, EnumerationRePrefixesIds)
{
    CSkinModelExposure set;
    set.AddId("sub.gain");
    set.AddId("other.x");
    set.AddId("sub.items.*");
    // "sub" itself stays as it is, because an id is rewritten when something follows the prefix
    // and its dot: "sub.gain" becomes "main.sub.gain", or "gain" with a null new prefix. Prefixes
    // are handed on as entries of their own, each once, though "sub" comes from two ids. Without a
    // prefix to match, ids go through unchanged.
    const struct
    {
        const char* name;
        const char* prefix;
        const char* newPrefix;
        std::multiset<std::string> handed;
    } cases[] = {
        {"new prefix", "sub", "main.sub",
         {"sub", "main.sub.gain", "other", "other.x", "main.sub.items", "main.sub.items.*"}},
        {"prefix dropped", "sub", nullptr, {"sub", "gain", "other", "other.x", "items", "items.*"}},
        {"no prefix", nullptr, "ignored", {"sub", "sub.gain", "other", "other.x", "sub.items", "sub.items.*"}},
        {"empty prefix", "", nullptr, {"sub", "sub.gain", "other", "other.x", "sub.items", "sub.items.*"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRecordingSet target;
        set.EnumerateIds(target, c.prefix, c.newPrefix);
        EXPECT_EQ(target.ids, c.handed);
    }

    // Into a real set the prefixes come along.
    CSkinModelExposure target;
    set.EnumerateIds(target, "sub", "main.sub");
    // "main" and "main.sub" were not handed over; the target's own AddId cut them from
    // "main.sub.gain". The rewritten pattern still matches, as "main.sub.items.x" shows.
    for (const char* id : {"main", "main.sub", "main.sub.gain", "main.sub.items.x", "other.x"})
        EXPECT_TRUE(target.Contains(id)) << id;
    EXPECT_FALSE(target.Contains("sub.gain"));
}
