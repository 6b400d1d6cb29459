#pragma once

// Shared helpers of the plug-in framework tests: a scratch folder that also
// serves as the root of the standard folders, and small file helpers.

#include "audio/plugin/PluginModule.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/system/SystemFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrel {
namespace Audio {
namespace Plugin {
namespace Testing {

// Counts the notifications of one event while it lives.
class CEventCounter
{
public:
    explicit CEventCounter(Core::IEventProvider& event) : m_event(event), m_command(this, &CEventCounter::Count)
    {
        m_event.Connect(m_command);
    }
    CEventCounter(const CEventCounter&) = delete;
    CEventCounter& operator=(const CEventCounter&) = delete;
    ~CEventCounter() { m_event.DisconnectAll(&m_command); }

    int count = 0;

private:
    void Count() { ++count; }

    Core::IEventProvider& m_event;
    Core::TCommand<CEventCounter> m_command;
};

// A new[] text handed over by the framework, as a string ("<null>" for null).
inline std::string Take(char* text)
{
    if (text == nullptr)
        return "<null>";
    std::string result = text;
    delete[] text;
    return result;
}

inline bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

inline mode_t PermissionsOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file name of a path without its extension.
inline std::string StemOf(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') + 1);
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A fresh folder, removed again at the end. Its "user" sub-folder is the
// root of the standard folders while the fixture lives, so nothing touches
// the real account, and the plug-in's data folder is its "data" sub-folder.
class UserRootTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavrel-plugin-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        userRoot = root + "/user";
        dataPath = root + "/data";
        System::SetStandardFoldersRoot(userRoot.c_str());
        SetPluginDataPathOverride(dataPath.c_str());
    }

    void TearDown() override
    {
        System::SetStandardFoldersRoot(nullptr);
        SetPluginDataPathOverride(nullptr);
        if (!root.empty())
            std::system(("rm -rf '" + root + "'").c_str());
    }

    std::string root;
    std::string userRoot;
    std::string dataPath;
};

} // namespace Testing
} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
