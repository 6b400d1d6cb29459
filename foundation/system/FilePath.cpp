#include "foundation/system/FilePath.h"

#include "foundation/system/DirectoryWalker.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Tavrel {
namespace System {

namespace {

const mode_t kDirectoryMode = 0700;

char* NewCopy(const char* text, size_t count)
{
    char* copy = new char[count + 1];
    std::memcpy(copy, text, count);
    copy[count] = '\0';
    return copy;
}

char* NewCopy(const std::string& text)
{
    return NewCopy(text.data(), text.size());
}

// Position of the last occurrence of `c`, or -1.
long LastOf(const std::string& text, char c)
{
    const std::string::size_type position = text.rfind(c);
    return position == std::string::npos ? -1 : static_cast<long>(position);
}

bool EndsWithSlash(const std::string& text)
{
    return !text.empty() && text[text.size() - 1] == '/';
}

// The file name as GetFileName defines it; false for a path of "/" only.
bool ExtractFileName(const std::string& path, std::string& name)
{
    long end = static_cast<long>(path.size());
    if (LastOf(path, '/') < 0)
    {
        name = path;
        return true;
    }
    while (end > 0 && path[end - 1] == '/')
        --end;
    if (end == 0)
        return false;
    long start = end;
    while (start > 0 && path[start - 1] != '/')
        --start;
    name = path.substr(start, end - start);
    return true;
}

std::string JoinPath(const char* directory, const char* name)
{
    std::string joined = directory;
    if (!EndsWithSlash(joined))
        joined += '/';
    joined += name;
    return joined;
}

bool IsDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// mkdir with the framework's mode; an existing directory counts as made, an
// existing file of that name does not.
bool MakeDirectory(const char* path, int& error)
{
    if (mkdir(path, kDirectoryMode) == 0)
        return true;
    error = errno;
    if (error == EEXIST)
        return CFilePath::IsDirectory(path);
    return false;
}

// Re-creates the symbolic link `source` (not its target) at `destination`.
bool CopyLink(const char* source, const char* destination)
{
    std::string target(256, '\0');
    for (;;)
    {
        const ssize_t count = readlink(source, &target[0], target.size());
        if (count < 0)
            return false;
        if (static_cast<size_t>(count) < target.size())
        {
            target.resize(static_cast<size_t>(count));
            break;
        }
        target.resize(target.size() * 2);
    }
    return symlink(target.c_str(), destination) == 0;
}

} // namespace

bool CFilePath::IsAbsolute() const
{
    return GetString()[0] == '/';
}

char* CFilePath::GetDirectory() const
{
    const std::string path = GetString();
    const long slash = LastOf(path, '/');
    return NewCopy(path.data(), slash < 0 ? 0 : static_cast<size_t>(slash + 1));
}

char* CFilePath::GetExtension() const
{
    const std::string path = GetString();
    const long dot = LastOf(path, '.');
    return dot < 0 ? NewCopy("", 0) : NewCopy(path.substr(static_cast<size_t>(dot)));
}

char* CFilePath::GetFileName() const
{
    std::string name;
    if (!ExtractFileName(GetString(), name))
        return nullptr;
    return NewCopy(name);
}

char* CFilePath::GetFileNameWithoutExtension() const
{
    std::string name;
    if (!ExtractFileName(GetString(), name))
        return NewCopy("", 0);
    const long dot = LastOf(name, '.');
    if (dot >= 0)
        name.erase(static_cast<size_t>(dot));
    return NewCopy(name);
}

char* CFilePath::GetPathWithoutExtension() const
{
    const std::string path = GetString();
    const long dot = LastOf(path, '.');
    if (dot < 0)
        return NewCopy(path);
    if (dot == 0)
        return nullptr;
    return NewCopy(path.data(), static_cast<size_t>(dot));
}

void CFilePath::InsertBeforeExtension(const char* text)
{
    const int dot = ReverseFind('.', -1);
    if (dot >= 0 && text != nullptr)
        Insert(text, dot);
}

void CFilePath::Normalize()
{
    const char* path = GetString();
    if (path[0] == '\0')
        return;
    std::string normal;
    normal.reserve(std::strlen(path));
    for (const char* p = path; *p != '\0'; ++p)
    {
        const char c = *p == '\\' ? '/' : *p;
        if (c == '/' && EndsWithSlash(normal))
            continue;
        normal += c;
    }
    if (normal != path)
        Assign(normal.c_str(), false);
}

void CFilePath::GoToParent()
{
    for (;;)
    {
        Normalize();
        const std::string path = GetString();
        // The root has no parent to go to.
        if (path == "/")
            return;
        const long size = static_cast<long>(path.size());
        const long last = LastOf(path, '/');
        std::string component;
        long cut = -1;
        if (last >= 0 && last == size - 1)
        {
            const long previous = last > 0 ? LastOf(path.substr(0, last), '/') : -1;
            const long start = previous + 1;
            component = path.substr(start, last - start);
            cut = start > 0 ? start : -1;
        }
        else
        {
            component = last >= 0 ? path.substr(last + 1) : path;
            cut = last;
        }

        if (cut == 0 || component == ".." || (cut < 0 && component != "."))
        {
            Core::CCharString::Append(path.empty() || EndsWithSlash(path) ? ".." : "/..", false);
            return;
        }
        Truncate(cut < 0 ? 0 : static_cast<int>(cut), false);
        if (component != ".")
            return;
        // A "." component names the same folder: its parent is one more step up.
    }
}

void CFilePath::EnsureTrailingSlash()
{
    const int length = GetLength();
    if (length > 0 && GetString()[length - 1] != '/')
        Core::CCharString::Append("/", false);
}

void CFilePath::Append(const char* component)
{
    EnsureTrailingSlash();
    Core::CCharString::Append(component, false);
}

void CFilePath::RemoveTrailingSlashes()
{
    int length = GetLength();
    const char* path = GetString();
    while (length > 0 && path[length - 1] == '/')
        --length;
    Truncate(length, false);
}

int CFilePath::ToForwardSlashes()
{
    return Replace("\\", "/");
}

bool CFilePath::MakeAbsolute(const char* base)
{
    if (IsAbsolute())
        return false;
    CFilePath absolute(base);
    absolute.Normalize();
    absolute.EnsureTrailingSlash();
    absolute.Core::CCharString::Append(GetString(), false);
    Assign(absolute.GetString(), false);
    return true;
}

bool CFilePath::MakeRelativeTo(const char* base, bool ignoreCase)
{
    Normalize();
    CFilePath prefix(base);
    prefix.Normalize();
    if (ignoreCase)
        prefix.ToLower();
    const int prefixLength = prefix.GetLength();
    if (prefixLength == 0 || prefix.GetString()[prefixLength - 1] != '/')
        prefix.Core::CCharString::Append("/", false);

    CFilePath compared(*this);
    if (ignoreCase)
        compared.ToLower();
    const size_t count = static_cast<size_t>(prefix.GetLength());
    if (std::strncmp(compared.GetString(), prefix.GetString(), count) != 0)
        return false;
    const std::string rest = GetString() + count;
    Assign(rest.c_str(), false);
    return true;
}

bool CFilePath::Exists(const char* path)
{
    return path != nullptr && access(path, F_OK) == 0;
}

bool CFilePath::IsDirectory(const char* path)
{
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool CFilePath::CreateDirectory(const char* path)
{
    if (path == nullptr)
        return false;
    int error = 0;
    return MakeDirectory(path, error);
}

bool CFilePath::CreateDirectories(const char* path)
{
    if (path == nullptr)
        return false;
    if (Exists(path))
        return IsDirectory(path);

    CFilePath copy(path);
    copy.Normalize();
    copy.EnsureTrailingSlash();
    const char* text = copy.GetString();
    if (text[0] == '\0' || std::strcmp(text, "./") == 0 || std::strcmp(text, "../") == 0 ||
        std::strcmp(text, "/") == 0)
        return false;

    int error = 0;
    if (MakeDirectory(path, error))
        return true;
    if (error == EEXIST)
        return false; // something that is not a directory took the name

    // Create the parent first. Going up must shorten the path: a parent that
    // could only be written as a longer "../" path is a dead end, not a
    // reason to recurse forever.
    const int length = copy.GetLength();
    copy.GoToParent();
    if (copy.GetLength() >= length)
        return false;
    if (!CreateDirectories(copy.GetString()))
        return false;
    return MakeDirectory(path, error);
}

bool CFilePath::CopyFile(const char* source, const char* destination)
{
    if (source == nullptr || destination == nullptr)
        return false;
    std::ifstream input(source, std::ios::in | std::ios::binary);
    if (!input.is_open() || !input.good())
        return false;
    std::ofstream output(destination, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!output.is_open())
        return false;

    char buffer[65536];
    for (;;)
    {
        input.read(buffer, sizeof(buffer));
        const std::streamsize count = input.gcount();
        if (count > 0 && !output.write(buffer, count))
            return false;
        if (!input)
            break;
    }
    // Reading stops at the end of the file (eof) or on a read error (bad, or
    // fail without eof, e.g. a directory opened as a file).
    if (input.bad() || !input.eof())
        return false;
    output.close();
    return !output.fail();
}

bool CFilePath::CopyDirectory(const char* source, const char* destination)
{
    if (source == nullptr || destination == nullptr || !IsDirectory(source))
        return false;
    mkdir(destination, kDirectoryMode);
    if (!IsDirectory(destination))
        return false;

    bool result = true;
    CDirectoryWalker walker(source);
    for (walker.GoFirst(); !walker.IsEnd(); walker.GoNext())
    {
        const char* name = walker.GetValue();
        if (name == nullptr || IsDotEntry(name))
            continue;
        const std::string from = JoinPath(source, name);
        const std::string to = JoinPath(destination, name);
        struct stat info;
        bool copied = false;
        if (lstat(from.c_str(), &info) != 0)
            copied = false;
        else if (S_ISLNK(info.st_mode))
            copied = CopyLink(from.c_str(), to.c_str());
        else if (S_ISDIR(info.st_mode))
            copied = CopyDirectory(from.c_str(), to.c_str());
        else
            copied = CopyFile(from.c_str(), to.c_str());
        result = copied && result;
    }
    return result;
}

bool CFilePath::Delete(const char* path)
{
    return path != nullptr && remove(path) == 0;
}

bool CFilePath::RemoveFile(const char* path)
{
    return path != nullptr && unlink(path) == 0;
}

bool CFilePath::DeleteTree(const char* path)
{
    struct stat info;
    if (path == nullptr || lstat(path, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;

    bool result = true;
    CDirectoryWalker walker(path);
    for (walker.GoFirst(); !walker.IsEnd(); walker.GoNext())
    {
        const char* name = walker.GetValue();
        if (name == nullptr || IsDotEntry(name))
            continue;
        const std::string entry = JoinPath(path, name);
        struct stat entryInfo;
        // lstat: a link to a directory is an entry of its own, removed as a
        // link; what it points to is never entered.
        const bool removed = lstat(entry.c_str(), &entryInfo) == 0 && S_ISDIR(entryInfo.st_mode)
                                 ? DeleteTree(entry.c_str())
                                 : remove(entry.c_str()) == 0;
        result = removed && result;
    }
    return remove(path) == 0 && result;
}

} // namespace System
} // namespace Tavrel
