/*
 * Checks the paths the standard folder functions give from three sources: environment variables,
 * the account's record and a root set by SetStandardFoldersRoot. Variables and root belong to the
 * whole process, so the fixture clears the variables before each test and restores them
 * afterwards, together with dropping the root. Results are compared as text through FolderText, so
 * a stray or doubled slash counts as a difference.
 */
#include "foundation/system/SystemFolders.h"
#include "foundation/tests/support/FolderText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using Tavrel::System::GetSharedPreferencesFolder;
using Tavrel::System::GetTemporaryFolder;
using Tavrel::System::GetUserDocumentsFolder;
using Tavrel::System::GetUserPreferencesFolder;
using Tavrel::System::SetStandardFoldersRoot;

namespace {

using Tavrel::Tests::FolderText;

// A fresh folder, removed afterwards.
struct CScratch
{
    CScratch()
    {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array, not a pointer to a literal.
        char pattern[] = "/tmp/tavrel-folders-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~CScratch()
    {
        // Passing an error code keeps remove_all from throwing on a file system error inside the
        // destructor.
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Looks up the effective user and copies the folder into a string, because a later getpwuid call
// may overwrite the record. The result is empty when there is no entry.
std::string AccountHome()
{
    struct passwd* entry = getpwuid(geteuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// The variables the folders follow, cleared for each test and put back
// afterwards.
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_DIRS", "TMPDIR"};

class StandardFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : kVariables)
        {
            const char* value = std::getenv(name);
            // Copied before unsetenv, which may invalidate the pointer from getenv. The flag keeps
            // a variable that was set but empty apart from one that was absent.
            saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        SetStandardFoldersRoot(nullptr);
        for (const CSaved& variable : saved)
        {
            if (variable.set)
                setenv(variable.name, variable.value.c_str(), 1);
            else
                unsetenv(variable.name);
        }
    }

    struct CSaved
    {
        // May stay a plain pointer, as it refers to a literal in kVariables.
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<CSaved> saved;
};

} // namespace

// As Linux programs find them: $HOME, then the base folder variables; a
// relative or empty value counts as not set.
TEST_F(StandardFoldersTest, UserFoldersFollowHomeAndTheBaseFolderVariables)
{
    CScratch scratch;
    const std::string home = scratch.path + "/home";
    const std::string config = scratch.path + "/config";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    {
        // The inner block closes the stream, so the list is written out before any folder is asked
        // for.
        std::ofstream list(config + "/user-dirs.dirs");
        list << "# written by the user's tools\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    }
    struct CCase
    {
        // The second case trims the slashes after HOME, takes Papers from the list and skips the
        // relative entry to reach /opt/xdg. In the third, XDG_DOCUMENTS_DIR wins over the list. In
        // the fourth, the relative config folder is ignored, so the list is not found and
        // Documents is the answer.
        std::vector<std::pair<const char*, std::string>> variables;
        std::string preferences;
        std::string documents;
        std::string shared;
        std::string temporary;
    } const cases[] = {
        {{{"HOME", home}}, home + "/.config/Preferences", home + "/Documents", "/etc/xdg/Preferences", "/tmp"},
        {{{"HOME", home + "//"}, {"XDG_CONFIG_HOME", config}, {"XDG_CONFIG_DIRS", "relative:/opt/xdg/:/etc/xdg"},
          {"TMPDIR", scratch.path}},
         config + "/Preferences", home + "/Papers", "/opt/xdg/Preferences", scratch.path},
        {{{"HOME", home}, {"XDG_CONFIG_HOME", config}, {"XDG_DOCUMENTS_DIR", "/srv/documents"}},
         config + "/Preferences", "/srv/documents", "/etc/xdg/Preferences", "/tmp"},
        {{{"HOME", home}, {"XDG_CONFIG_HOME", "relative"}, {"XDG_DOCUMENTS_DIR", ""}, {"TMPDIR", "tmp"}},
         home + "/.config/Preferences", home + "/Documents", "/etc/xdg/Preferences", "/tmp"},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.preferences + " " + c.documents);
        // Clears what the previous case set; otherwise the second case's TMPDIR would remain in
        // the third, which expects /tmp.
        for (const char* name : kVariables)
            unsetenv(name);
        for (const auto& variable : c.variables)
            setenv(variable.first, variable.second.c_str(), 1);
        EXPECT_EQ(FolderText(&GetUserPreferencesFolder), c.preferences);
        EXPECT_EQ(FolderText(&GetUserDocumentsFolder), c.documents);
        EXPECT_EQ(FolderText(&GetSharedPreferencesFolder), c.shared);
        EXPECT_EQ(FolderText(&GetTemporaryFolder), c.temporary);
    }
}

// Without $HOME the account's own home folder counts.
TEST_F(StandardFoldersTest, WithoutHomeTheAccountsFolderCounts)
{
    // Relies on SetUp having removed HOME, so the account's record is the remaining source.
    const std::string home = AccountHome();
    // With a home of "/" the expected texts below would start with two slashes.
    if (home.empty() || home == "/")
        GTEST_SKIP() << "the account has no home folder of its own";
    EXPECT_EQ(FolderText(&GetUserPreferencesFolder), home + "/.config/Preferences");
    EXPECT_EQ(FolderText(&GetUserDocumentsFolder), home + "/Documents");
}

// Trailing slashes of the root are dropped before the folder is added, so "/tmp/r//" acts like
// "/tmp/r" and "/" gives "/Documents", not "//Documents". A relative root is used as it stands.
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
    // The shared folder suits this check because its default does not depend on HOME, which is
    // unset here.
    EXPECT_EQ(FolderText(&GetSharedPreferencesFolder), "/etc/xdg/Preferences");
}
