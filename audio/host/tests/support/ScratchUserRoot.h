#pragma once

// A scratch folder that stands in for the user's standard folders while a
// test lives (Library is <root>/Library), removed with everything below it
// afterwards. Header only.

#include "foundation/system/SystemFolders.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Tavrel {
namespace Testing {

class CScratchUserRoot
{
public:
    CScratchUserRoot()
    {
        char pattern[] = "/tmp/tavrel-host-XXXXXX";
        m_root = mkdtemp(pattern) != nullptr ? pattern : "";
        if (!m_root.empty())
            System::SetStandardFoldersRoot(m_root.c_str());
    }
    CScratchUserRoot(const CScratchUserRoot&) = delete;
    CScratchUserRoot& operator=(const CScratchUserRoot&) = delete;
    ~CScratchUserRoot()
    {
        System::SetStandardFoldersRoot(nullptr);
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }

    const std::string& GetPath() const { return m_root; }
    std::string GetLibrary() const { return m_root + "/Library"; }

private:
    std::string m_root;
};

} // namespace Testing
} // namespace Tavrel
