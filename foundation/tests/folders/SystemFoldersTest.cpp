/*
 * Checks that the standard folder getters follow a root set with SetStandardFoldersRoot, and that
 * MakeTemporaryFileName creates real files under that root. The root outlasts the call that sets
 * it, so the fixture resets it after each test. The first test runs one table of getters with the
 * root set and again without it. The second works in a private directory and removes what it made.
 */
#include "foundation/system/SystemFolders.h"
#include "foundation/tests/support/FolderText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>

using namespace Tavrel::System;

namespace {

using Tavrel::Tests::CFolderGetter;
using Tavrel::Tests::FolderText;

class SystemFoldersTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves the test body early, so the reset belongs here, where it still runs.
    void TearDown() override { SetStandardFoldersRoot(nullptr); }
};

} // namespace

TEST_F(SystemFoldersTest, EveryFolderMovesUnderTheRootAndComesBackWithoutIt)
{
    const struct
    {
        const char* name;
        CFolderGetter getter;
        const char* underRoot;
        // Null skips the check without a root.
        const char* system;
    } cases[] = {
        {"applications", &GetApplicationsFolder, "/r/Applications", "/opt"},
        {"applications x86", &GetApplicationsFolderX86, "/r/Applications", "/opt"},
        {"applications x64", &GetApplicationsFolderX64, "/r/Applications", "/opt"},
        {"temporary", &GetTemporaryFolder, "/r/tmp", "/tmp"},
        {"documents", &GetUserDocumentsFolder, "/r/Documents", nullptr},
        {"shared preferences", &GetSharedPreferencesFolder, "/r/Shared/Preferences", "/etc/xdg/Preferences"},
    };
    // The trailing slash is deliberate: the expected paths have a single slash after "/r".
    SetStandardFoldersRoot("/r/");
    for (const auto& c : cases)
        EXPECT_EQ(FolderText(c.getter), c.underRoot) << c.name;
    SetStandardFoldersRoot(nullptr);
    for (const auto& c : cases)
        if (c.system != nullptr) {
            EXPECT_EQ(FolderText(c.getter), c.system) << c.name;
        }
}

TEST_F(SystemFoldersTest, TemporaryNamesAreNewEmptyFilesOfTheirOwn)
{
    char pattern[] = "/tmp/tavrel-tmpnames-XXXXXX";
    // mkdtemp overwrites the X characters in place, so pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    ASSERT_EQ(mkdir((root + "/tmp").c_str(), 0700), 0);
    SetStandardFoldersRoot(root.c_str());
    const std::string prefix = root + "/tmp/lead-";
    std::set<std::string> names;
    for (int i = 0; i < 64; ++i)
    {
        // A junk value, so that a call that leaves the pointer alone cannot pass for one that set
        // it.
        char* path = reinterpret_cast<char*>(1);
        ASSERT_TRUE(MakeTemporaryFileName("lead-", &path));
        ASSERT_NE(path, nullptr);
        const std::string name = path;
        delete[] path;
        ASSERT_EQ(name.size(), prefix.size() + 16) << name;
        EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
        // isalnum is undefined for negative values other than EOF, hence the cast.
        for (std::size_t k = prefix.size(); k < name.size(); ++k)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(name[k]))) << name;
        struct stat info;
        ASSERT_EQ(stat(name.c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);
        // Earlier files stay on disk during the loop, so each new name has to avoid them.
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    // rmdir removes only empty directories, so the files go first.
    for (const std::string& name : names)
        unlink(name.c_str());

    // Without a temporary folder to create it in, no name is made.
    rmdir((root + "/tmp").c_str());
    char* path = reinterpret_cast<char*>(1);
    EXPECT_FALSE(MakeTemporaryFileName("lead-", &path));
    EXPECT_EQ(path, nullptr);
    rmdir(root.c_str());
}
