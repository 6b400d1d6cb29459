/*
 * Makes a uniquely named temporary folder, lists its entries and clears it away on destruction.
 */
#include "graphics/tests/support/Probe.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>
#include <vector>

namespace Tavrel {
namespace Graphics {
namespace Testing {

CTemporaryFolder::CTemporaryFolder()
{
    const char* base = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both lead to /tmp.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tavrel-graphics-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated buffer.
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr)
        m_path = name.data();
}

CTemporaryFolder::~CTemporaryFolder()
{
    // The path is empty only when the folder could not be made.
    if (m_path.empty())
        return;
    if (DIR* folder = ::opendir(m_path.c_str()))
    {
        while (dirent* entry = ::readdir(folder))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                ::unlink(File(name).c_str());
        }
        ::closedir(folder);
    }
    ::rmdir(m_path.c_str());
}

std::string CTemporaryFolder::List() const
{
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(m_path.c_str()))
    {
        while (dirent* entry = ::readdir(folder))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(folder);
    }
    // readdir promises no order; sorting lets tests compare the list with a fixed string, such as
    // "a b" for two files.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : " ") + name;
    return list;
}

} // namespace Testing
} // namespace Graphics
} // namespace Tavrel
