#pragma once

// A scratch folder that stands in for the user's standard folders while a
// benchmark's plug-in lives, removed again afterwards.

#include "foundation/system/SystemFolders.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace Tavrel {
namespace Bench {

class CScratchUserRoot
{
public:
    CScratchUserRoot()
    {
        char pattern[] = "/tmp/tavrel-bench-XXXXXX";
        m_root = mkdtemp(pattern) != nullptr ? pattern : "";
        if (!m_root.empty())
            System::SetStandardFoldersRoot(m_root.c_str());
    }
    CScratchUserRoot(const CScratchUserRoot&) = delete;
    CScratchUserRoot& operator=(const CScratchUserRoot&) = delete;
    // The scratch folder ("" when none could be made).
    const std::string& GetPath() const { return m_root; }
    ~CScratchUserRoot()
    {
        System::SetStandardFoldersRoot(nullptr);
        if (!m_root.empty())
            std::system(("rm -rf '" + m_root + "'").c_str());
    }

private:
    std::string m_root;
};

} // namespace Bench
} // namespace Tavrel
