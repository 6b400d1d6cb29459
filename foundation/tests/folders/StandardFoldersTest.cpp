#include "foundation/system/SystemFolders.h"
#include "foundation/tests/support/FolderText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

using Tavrel::System::GetSharedPreferencesFolder;
using Tavrel::System::GetUserDocumentsFolder;
using Tavrel::System::GetUserPreferencesFolder;
using Tavrel::System::SetStandardFoldersRoot;

namespace {

using Tavrel::Tests::FolderText;

std::string AccountHome()
{
    struct passwd* entry = getpwuid(geteuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

class StandardFoldersTest : public ::testing::Test
{
protected:
    void TearDown() override { SetStandardFoldersRoot(nullptr); }
};

} // namespace

TEST_F(StandardFoldersTest, UserFoldersFollowTheAccountNotTheEnvironment)
{
    const std::string home = AccountHome();
    if (home.empty() || home == "/")
        GTEST_SKIP() << "the account has no home folder of its own";
    const char* saved = std::getenv("HOME");
    const std::string savedHome = saved != nullptr ? saved : "";
    setenv("HOME", "/nonexistent/elsewhere", 1);
    const std::string preferences = FolderText(&GetUserPreferencesFolder);
    const std::string documents = FolderText(&GetUserDocumentsFolder);
    if (saved != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");

    EXPECT_EQ(preferences, home + "/.config/Preferences");
    EXPECT_EQ(documents, home + "/Documents");
    EXPECT_EQ(FolderText(&GetSharedPreferencesFolder), "/etc/xdg/Preferences");
}

TEST_F(StandardFoldersTest, RootMovesEveryFolderUntilCleared)
{
    struct CCase
    {
        const char* root;
        const char* preferences;
        const char* documents;
        const char* shared;
    } const cases[] = {
        {"/tmp/r", "/tmp/r/Library/Preferences", "/tmp/r/Documents", "/tmp/r/Shared/Preferences"},
        {"/tmp/r//", "/tmp/r/Library/Preferences", "/tmp/r/Documents", "/tmp/r/Shared/Preferences"},
        {"/", "/Library/Preferences", "/Documents", "/Shared/Preferences"},
        {"rel", "rel/Library/Preferences", "rel/Documents", "rel/Shared/Preferences"},
    };
    for (const CCase& c : cases)
    {
        SetStandardFoldersRoot(c.root);
        EXPECT_EQ(FolderText(&GetUserPreferencesFolder), c.preferences) << c.root;
        EXPECT_EQ(FolderText(&GetUserDocumentsFolder), c.documents) << c.root;
        EXPECT_EQ(FolderText(&GetSharedPreferencesFolder), c.shared) << c.root;
    }
    SetStandardFoldersRoot("");
    EXPECT_EQ(FolderText(&GetSharedPreferencesFolder), "/etc/xdg/Preferences");
}
