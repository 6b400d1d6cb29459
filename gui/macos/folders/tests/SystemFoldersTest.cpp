/*
 * Reads folder functions through one table, first with the folders moved under a test root and
 * then with the system's own. Folder turns the out parameter into a string and frees the text, and
 * the fixture takes the root away again because it holds for the whole process.
 */
#include "gui/macos/folders/SystemFolders.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavrel::System;

namespace {

typedef void (*CGetter)(char**);

std::string Folder(CGetter getter)
{
    // Starts as a pointer that is neither null nor valid, so a getter that leaves it untouched
    // cannot pass for one that reported no folder.
    char* text = reinterpret_cast<char*>(1);
    getter(&text);
    if (text == nullptr)
        return "<null>";
    std::string result = text;
    delete[] text;
    return result;
}

class SystemFoldersTest : public ::testing::Test
{
protected:
    void TearDown() override { SetStandardFoldersRoot(nullptr); }
};

} // namespace

TEST_F(SystemFoldersTest, EveryFolderMovesUnderTheRootAndComesBackWithoutIt)
{
    const struct
    {
        const char* name;
        CGetter getter;
        const char* underRoot;
        // Null leaves the folder out of the second pass.
        const char* system;
    } cases[] = {
        {"applications", &GetApplicationsFolder, "/r/Applications", "/opt"},
        {"applications x86", &GetApplicationsFolderX86, "/r/Applications", "/opt"},
        {"applications x64", &GetApplicationsFolderX64, "/r/Applications", "/opt"},
        {"temporary", &GetTemporaryFolder, "/r/tmp", "/tmp"},
        {"documents", &GetUserDocumentsFolder, "/r/Documents", nullptr},
        {"shared preferences", &GetSharedPreferencesFolder, "/r/Shared/Preferences", "/etc/xdg/Preferences"},
    };
    // The trailing slash must not be doubled: "/r/" still gives "/r/Applications".
    SetStandardFoldersRoot("/r/");
    for (const auto& c : cases)
        EXPECT_EQ(Folder(c.getter), c.underRoot) << c.name;
    SetStandardFoldersRoot(nullptr);
    for (const auto& c : cases)
        if (c.system != nullptr) {
            EXPECT_EQ(Folder(c.getter), c.system) << c.name;
        }
}
