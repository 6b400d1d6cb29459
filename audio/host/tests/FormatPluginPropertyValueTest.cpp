/*
 * Checks how module paths are written to saved data, read back, and tested against the folders
 * from which saved data may open modules. Saving drops the extension and, inside the plug-in
 * folder, the folder itself; reading adds both again. The permission test compares path text and
 * needs no files on disk.
 */
#include "audio/host/FormatPluginPropertyValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel::Audio::PluginHost;

TEST(ModulePathTest, SavedPathsAreRelativeOnlyInsideTheFolderWithItsCase)
{
    struct Case
    {
        const char* path;
        const char* saved;
    };
    const char* folder = "/Library/Audio/Plug-Ins/VST3";
    // The folder must match in case and end at a separator, so VST3x does not count as VST3.
    // Backslashes and repeated slashes are treated as single slashes first, which is why the last
    // row still becomes "Echo".
    const Case cases[] = {
        {"/Library/Audio/Plug-Ins/VST3/Sub/Echo.vst3", "Sub/Echo"},
        {"/Library/Audio/Plug-Ins/VST3/Echo.vst3", "Echo"},
        {"/LIBRARY/Audio/Plug-Ins/VST3/Echo.vst3", "/LIBRARY/Audio/Plug-Ins/VST3/Echo"},
        {"/Library/Audio/Plug-Ins/VST3x/Echo.vst3", "/Library/Audio/Plug-Ins/VST3x/Echo"},
        {"/Other/Echo.bundle", "/Other/Echo"},
        {"//Library\\Audio/Plug-Ins/VST3//Echo.vst3", "Echo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SavedModulePath(c.path, folder), c.saved) << c.path;
    EXPECT_EQ(ReadModulePath("Sub/Echo", folder, "vst3"), "/Library/Audio/Plug-Ins/VST3/Sub/Echo.vst3");
    EXPECT_EQ(ReadModulePath("Sub\\\\Echo", folder, "vst3"), "/Library/Audio/Plug-Ins/VST3/Sub/Echo.vst3");
    EXPECT_EQ(ReadModulePath("/Other/Echo", folder, "vst3"), "/Other/Echo.vst3");
}

TEST(ModulePathTest, SavedDataOpensModulesOnlyInsideTheFolders)
{
    const std::vector<std::string> folders = {"/home/u/Library/Audio/Plug-ins/VST", "/opt/vst/"};
    struct Case
    {
        const char* path;
        bool allowed;
    };
    // Any "." or ".." component is refused, even where the path would still end up inside the
    // folder, and the folder itself is not a module. The trailing slash of "/opt/vst/" makes no
    // difference.
    const Case cases[] = {
        {"/home/u/Library/Audio/Plug-ins/VST/Echo.vst", true},
        {"/home/u/Library/Audio/Plug-ins/VST/Sub/Echo.vst", true},
        {"/home/u/Library/Audio/Plug-ins/VST//Echo.vst", true},
        {"/opt/vst/Echo.vst", true},
        {"/home/u/Library/Audio/Plug-ins/VST/../Echo.vst", false},
        {"/home/u/Library/Audio/Plug-ins/VST/Sub/../../x.vst", false},
        {"/home/u/Library/Audio/Plug-ins/VST/./Echo.vst", false},
        {"/home/u/Library/Audio/Plug-ins/vst/Echo.vst", false},
        {"/home/u/Library/Audio/Plug-ins/VSTx/Echo.vst", false},
        {"/home/u/Library/Audio/Plug-ins/VST", false},
        {"/tmp/Echo.vst", false},
        {"Echo.vst", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsModulePathAllowed(c.path, folders), c.allowed) << c.path;
    EXPECT_FALSE(IsModulePathAllowed("/a/b.vst", {}));
    // An empty folder name must not act as a prefix that every path matches.
    EXPECT_FALSE(IsModulePathAllowed("/a/b.vst", {""}));
}
