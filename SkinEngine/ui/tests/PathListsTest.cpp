/*
 * Checks a list of root folders in three steps: splitting a semicolon-separated text into
 * normalised paths, finding the root for a relative path, and stripping a root from a full one.
 * Both lookups return the index of the root they used and rewrite the path in place, or return -1
 * and leave it as it was. The must-exist lookup alone works on real files, in a scratch folder.
 */
#include "SkinEngine/ui/PathLists.h"

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tavrel {
namespace AppEngine {
namespace {

std::vector<std::string> Texts(const CPathList& paths)
{
    std::vector<std::string> texts;
    for (const auto& path : paths)
        texts.push_back(path.GetString());
    return texts;
}

CPathList Roots(const char* text)
{
    CPathList roots;
    SplitPathList(roots, text);
    return roots;
}

TEST(PathListsTest, SplitKeepsTheNonEmptyPiecesNormalisedInOrder)
{
    // The last text holds two backslashes between its semicolons; they turn into slashes and
    // collapse into the single root "/". A null text is taken like an empty one.
    const struct
    {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"a;;b\\c;", {"a", "b/c"}},
        {";", {}},
        {"", {}},
        {nullptr, {}},
        {"/r0//x;\\\\;/r1", {"/r0/x", "/", "/r1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Texts(Roots(c.text))) << (c.text != nullptr ? c.text : "(null)");
}

TEST(PathListsTest, ASecondSplitAppendsBehindTheFirst)
{
    CPathList paths;
    SplitPathList(paths, "a;b");
    SplitPathList(paths, "c");
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Texts(paths));
}

TEST(PathListsTest, WithoutExistenceThePreferredRootWinsWhenValidElseTheFirst)
{
    const CPathList roots = Roots("/r0;/r1");
    // With two roots the valid indices are 0 and 1, so 5 and -1 both fall back to root 0.
    const struct
    {
        int preferred;
        const char* path;
        int result;
    } cases[] = {{1, "/r1/f.txt", 1}, {5, "/r0/f.txt", 0}, {-1, "/r0/f.txt", 0}, {0, "/r0/f.txt", 0}};
    for (const auto& c : cases)
    {
        System::CFilePath path("f.txt");
        EXPECT_EQ(c.result, ResolveInRootPaths(roots, path, false, c.preferred)) << c.preferred;
        EXPECT_STREQ(c.path, path.GetString()) << c.preferred;
    }
}

TEST(PathListsTest, AnAbsolutePathOrNoRootsGiveMinusOneAndLeaveThePath)
{
    for (const char* rootText : {"/r0;/r1", ""})
    {
        const CPathList roots = Roots(rootText);
        System::CFilePath absolute("/else/f.txt");
        EXPECT_EQ(-1, ResolveInRootPaths(roots, absolute, false, 0)) << rootText;
        EXPECT_STREQ("/else/f.txt", absolute.GetString());
    }
    System::CFilePath relative("f.txt");
    EXPECT_EQ(-1, ResolveInRootPaths(CPathList(), relative, false, 0));
    EXPECT_STREQ("f.txt", relative.GetString());
}

TEST(PathListsTest, MustExistFindsTheRootThatHoldsTheFileWhateverIsPreferred)
{
    Testing::CScratchFolder scratch;
    const std::string r0 = scratch.GetPath() + "/r0", r1 = scratch.GetPath() + "/r1";
    // This root exists but holds no f.txt, so a present folder is not enough to be chosen. Root 1
    // wins even when 0 is preferred or 7 is out of range.
    ASSERT_TRUE(System::CFilePath::CreateDirectories(r0.c_str()));
    scratch.Write("r1/f.txt", "x");
    const CPathList roots = Roots((r0 + ";" + r1).c_str());
    for (int preferred : {0, 1, 7})
    {
        System::CFilePath path("f.txt");
        EXPECT_EQ(1, ResolveInRootPaths(roots, path, true, preferred)) << preferred;
        EXPECT_EQ(r1 + "/f.txt", path.GetString());
    }
    System::CFilePath missing("g.txt");
    EXPECT_EQ(-1, ResolveInRootPaths(roots, missing, true, 0));
    EXPECT_STREQ("g.txt", missing.GetString());
}

// Roots are folders of this system: exact case, whole components only.
TEST(PathListsTest, TheReverseStepComparesRootsExactlyAtComponentBoundaries)
{
    const CPathList roots = Roots("/R1;/R2");
    // "/R10/x" begins with the characters of "/R1" but is another folder, so it gives -1. A root
    // by itself is no match either, while the doubled slash in "/R2//a" does not end up in the
    // result "a".
    const struct
    {
        const char* path;
        const char* relative;
        int result;
    } cases[] = {
        {"/R1/x", "x", 0},
        {"/R2/presets/b.xml", "presets/b.xml", 1},
        {"/r1/x", "/r1/x", -1},
        {"/R10/x", "/R10/x", -1},
        {"/R1", "/R1", -1},
        {"/elsewhere/f", "/elsewhere/f", -1},
        {"/R2//a", "a", 1},
    };
    for (const auto& c : cases)
    {
        System::CFilePath path(c.path);
        EXPECT_EQ(c.result, MakeRelativeToRootPaths(roots, path)) << c.path;
        EXPECT_STREQ(c.relative, path.GetString()) << c.path;
    }
}

} // namespace
} // namespace AppEngine
} // namespace Tavrel
