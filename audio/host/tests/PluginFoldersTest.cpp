/*
 * Checks which folders the plug-in search uses and which modules it finds in them. The first test
 * sets and unsets the two path variables around the folder getters; the second builds a small tree
 * of files, bundles and links and compares the finders' whole result lists, order included. Both
 * work below a scratch root, and CVariable puts the environment back when its scope ends.
 */
#include "audio/host/PluginFolders.h"
#include "audio/host/tests/support/ScratchUserRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Tavrel::Audio::PluginHost;

namespace {

// Sets an environment variable for the test's duration, then restores it.
class CVariable
{
public:
    CVariable(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        // A variable that was set but empty still counts as present, so the destructor restores it
        // as empty instead of removing it.
        m_had = old != nullptr;
        // The value is copied because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        if (m_had)
            m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~CVariable()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

} // namespace

TEST(PluginFoldersTest, TheVariablesFoldersComeFirstElseTheHomeAndSystemFolders)
{
    Tavrel::Testing::CScratchUserRoot root;
    const std::string home = root.GetPath() + "/Home";
    {
        CVariable vst("VST_PATH", nullptr);
        CVariable vst3("VST3_PATH", "");
        EXPECT_EQ(GetLinuxVSTFolders(),
                  (std::vector<std::string>{home + "/.vst", home + "/.lxvst", "/usr/local/lib/vst",
                                            "/usr/local/lib/lxvst", "/usr/lib/vst", "/usr/lib/lxvst"}));
        EXPECT_EQ(GetLinuxVST3Folders(),
                  (std::vector<std::string>{home + "/.vst3", "/usr/local/lib/vst3", "/usr/lib/vst3"}))
            << "an empty variable counts as not set";
    }
    // Empty pieces are dropped: the doubled and the trailing colon add nothing, so this list gives
    // two folders.
    CVariable vst("VST_PATH", "/a/vst::/b/lxvst:");
    CVariable vst3("VST3_PATH", "/c/vst3");
    EXPECT_EQ(GetLinuxVSTFolders(), (std::vector<std::string>{"/a/vst", "/b/lxvst"}));
    EXPECT_EQ(GetLinuxVST3Folders(), std::vector<std::string>{"/c/vst3"});
    EXPECT_TRUE(SplitFolderList(nullptr).empty());
    EXPECT_TRUE(SplitFolderList("::").empty());
}

TEST(PluginFoldersTest, ModulesAreFoundInSubFoldersInNameOrderEachOnce)
{
    Tavrel::Testing::CScratchUserRoot root;
    const std::string a = root.GetPath() + "/a";
    const std::string b = root.GetPath() + "/b";
    // Created before Alpha.so, so the expected order can't come from the order of creation.
    Touch(a + "/Zed.so");
    Touch(a + "/Alpha.so");
    Touch(a + "/notes.txt");
    Touch(a + "/pack/Inner.so");
    Touch(a + "/Bundle.vst/Contents/Linux/Bundle.so");
    Touch(a + "/Three.vst3/Contents/x86_64-linux/Three.so");
    Touch(b + "/Other.vst3");
    std::filesystem::create_directory_symlink(b, a + "/linked");
    std::filesystem::create_symlink(a + "/Alpha.so", b + "/AlphaLink.so");
    // The link in b leads to Alpha.so and the third root repeats a, so neither adds an entry.
    // Capitals sort before small letters, which puts Zed.so ahead of pack.
    EXPECT_EQ(FindVSTModules({a, b, a + "/"}),
              (std::vector<std::string>{a + "/Alpha.so", a + "/Bundle.vst", a + "/Zed.so", a + "/pack/Inner.so"}))
        << "a bundle's inside is its own, the other format's bundles and links to folders are passed over, "
           "and a module reached twice is listed once";
    EXPECT_EQ(FindVST3Modules({a, b}), (std::vector<std::string>{a + "/Three.vst3", b + "/Other.vst3"}));
    EXPECT_TRUE(FindVSTModules({root.GetPath() + "/missing"}).empty());
}
