/*
 * Walks one directory through a readdir stream and builds a sorted listing on top of it. The open
 * stream marks a walk in progress: GoFirst opens it, GoNext advances it and closes it when entries
 * run out. The current entry belongs to the stream, so a name from GetValue must be copied before
 * the next step.
 */
#include "foundation/system/DirectoryWalker.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace Tavrel {
namespace System {

CDirectoryWalker::CDirectoryWalker(const char* path) : m_path(path)
{
}

// Only the path is copied, so the new walker is at end until its own GoFirst.
CDirectoryWalker::CDirectoryWalker(const CDirectoryWalker& other)
    : Containers::IConstValueIterator<const char*>(), m_path(other.m_path)
{
}

CDirectoryWalker::~CDirectoryWalker()
{
    Close();
}

bool CDirectoryWalker::IsEnd() const
{
    return m_stream == nullptr;
}

void CDirectoryWalker::Reset()
{
    Close();
}

void CDirectoryWalker::GoFirst()
{
    Close();
    m_stream = opendir(m_path.GetString());
    if (m_stream == nullptr)
        return;
    GoNext();
}

void CDirectoryWalker::GoNext()
{
    if (m_stream == nullptr)
        return;
    m_entry = readdir(m_stream);
    // Null means the last entry or a read error; either way the walk ends.
    if (m_entry == nullptr)
        Close();
}

const char* CDirectoryWalker::GetValue() const
{
    return m_entry != nullptr ? m_entry->d_name : nullptr;
}

bool CDirectoryWalker::IsDirectory() const
{
    if (m_entry == nullptr)
        return false;
    if (m_entry->d_type != DT_UNKNOWN)
        return m_entry->d_type == DT_DIR;
    // Some file systems do not report entry types: ask the entry itself,
    // without following a link.
    std::string entry = m_path.GetString();
    if (entry.empty() || entry[entry.size() - 1] != '/')
        entry += '/';
    entry += m_entry->d_name;
    struct stat info;
    return lstat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void CDirectoryWalker::Close()
{
    if (m_stream != nullptr)
        closedir(m_stream);
    // The entry is invalid once its stream is closed, so both pointers are cleared together.
    m_stream = nullptr;
    m_entry = nullptr;
}

std::vector<CDirectoryEntry> ListDirectoryInNameOrder(const char* path)
{
    std::vector<CDirectoryEntry> entries;
    CDirectoryWalker walker(path);
    for (walker.GoFirst(); !walker.IsEnd(); walker.GoNext())
    {
        const char* name = walker.GetValue();
        if (name == nullptr || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        entries.push_back({name, walker.IsDirectory()});
    }
    std::sort(entries.begin(), entries.end(), [](const CDirectoryEntry& a, const CDirectoryEntry& b) {
        // Byte values decide, so "B" sorts before "a" and "a10" before "a2".
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    return entries;
}

} // namespace System
} // namespace Tavrel
