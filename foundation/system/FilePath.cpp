#include "foundation/system/FilePath.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// The names in a directory other than "." and "..". The stream is closed
// before the caller goes on, so a walk down a tree keeps no handle per level.
// False when the directory cannot be read.
bool ListEntries(DIR* stream, std::vector<std::string>& names)
{
    if (stream == nullptr)
        return false;
    errno = 0;
    while (const dirent* entry = readdir(stream))
    {
        if (!IsDotEntry(entry->d_name))
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    const bool complete = errno == 0;
    closedir(stream);
    return complete;
}

bool ListEntries(const char* path, std::vector<std::string>& names)
{
    return ListEntries(opendir(path), names);
}

// Entries of the directory open as `fd` (which stays open and unmoved).
bool ListEntriesAt(int fd, std::vector<std::string>& names)
{
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR* stream = fdopendir(copy);
    if (stream == nullptr)
    {
        close(copy);
        return false;
    }
    return ListEntries(stream, names);
}

bool IsRealDirectory(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The path with links, "." and ".." resolved; for a path that does not exist
// yet, its resolved parent and its last component. Empty when neither can be
// resolved.
std::string ResolvePath(const char* path)
{
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr)
        return resolved;
    std::string text = path;
    while (text.size() > 1 && EndsWithSlash(text))
        text.erase(text.size() - 1);
    const std::string::size_type slash = text.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name.empty() || IsDotEntry(name.c_str()) || realpath(parent.c_str(), resolved) == nullptr)
        return std::string();
    return JoinPath(resolved, name.c_str());
}

// Whether `path` is the directory `ancestor` or lies inside it, once both are
// resolved.
bool IsWithin(const char* path, const char* ancestor)
{
    const std::string resolvedPath = ResolvePath(path);
    const std::string resolvedAncestor = ResolvePath(ancestor);
    if (resolvedPath.empty() || resolvedAncestor.empty())
        return false;
    if (resolvedPath == resolvedAncestor)
        return true;
    const std::string prefix = EndsWithSlash(resolvedAncestor) ? resolvedAncestor : resolvedAncestor + "/";
    return resolvedPath.compare(0, prefix.size(), prefix) == 0;
}

bool WriteAll(int fd, const char* data, size_t count)
{
    while (count > 0)
    {
        const ssize_t written = write(fd, data, count);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// Copies the tree below `source` into `destination`, which is created when
// missing and must be a directory of its own, never a link to one.
bool CopyTree(const char* source, const char* destination)
{
    mkdir(destination, kDirectoryMode);
    if (!IsRealDirectory(destination))
        return false;
    std::vector<std::string> names;
    if (!ListEntries(source, names))
        return false;

    bool result = true;
    for (const std::string& name : names)
    {
        const std::string from = JoinPath(source, name.c_str());
        const std::string to = JoinPath(destination, name.c_str());
        struct stat info;
        bool copied = false;
        if (lstat(from.c_str(), &info) != 0)
            copied = false;
        else if (S_ISLNK(info.st_mode))
            copied = CopyLink(from.c_str(), to.c_str());
        else if (S_ISDIR(info.st_mode))
            copied = CopyTree(from.c_str(), to.c_str());
        else
            copied = CFilePath::CopyFile(from.c_str(), to.c_str());
        result = copied && result;
    }
    return result;
}

// One directory of a tree being removed: the directories found in it are
// entered one at a time, and the directory is removed from its parent once
// they are done.
struct CRemovalLevel
{
    std::string name; // in its parent
    dev_t device;
    ino_t inode;
    std::vector<std::string> subdirectories;
    bool scanned = false;
    bool incomplete = false; // something in it could not be removed
};

// Lists the directory open as `fd`, removes everything in it that is not a
// directory (links included) and keeps the directories for later.
void ScanForRemoval(int fd, CRemovalLevel& level)
{
    std::vector<std::string> names;
    if (!ListEntriesAt(fd, names))
        level.incomplete = true;
    for (const std::string& name : names)
    {
        struct stat info;
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
            level.subdirectories.push_back(name);
        else if (unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT)
            level.incomplete = true;
    }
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

void CFilePath::Normalize(EBackslash backslash)
{
    const char* path = GetString();
    if (path[0] == '\0')
        return;
    std::string normal;
    normal.reserve(std::strlen(path));
    for (const char* p = path; *p != '\0'; ++p)
    {
        const char c = *p == '\\' && backslash == EBackslash::kSeparator ? '/' : *p;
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

bool CFilePath::MakeRelativeTo(const char* base, bool ignoreCase, EBackslash backslash)
{
    Normalize(backslash);
    CFilePath prefix(base);
    prefix.Normalize(backslash);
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
    const int input = open(source, O_RDONLY | O_CLOEXEC);
    if (input < 0)
        return false;
    struct stat sourceInfo;
    if (fstat(input, &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode))
    {
        close(input);
        return false;
    }
    // Never through a link: a link planted where the copy goes would make it
    // overwrite (or create) whatever the link points to.
    const int output = open(destination, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (output < 0)
    {
        close(input);
        return false;
    }
    // Truncated only once it is known not to be the source itself.
    struct stat destinationInfo;
    bool copied = fstat(output, &destinationInfo) == 0 &&
                  !(destinationInfo.st_dev == sourceInfo.st_dev && destinationInfo.st_ino == sourceInfo.st_ino) &&
                  (!S_ISREG(destinationInfo.st_mode) || ftruncate(output, 0) == 0);

    static const size_t kBufferSize = 65536;
    std::vector<char> buffer(copied ? kBufferSize : 0);
    while (copied)
    {
        const ssize_t count = read(input, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            copied = count == 0;
            break;
        }
        copied = WriteAll(output, buffer.data(), static_cast<size_t>(count));
    }
    close(input);
    return close(output) == 0 && copied;
}

bool CFilePath::CopyDirectory(const char* source, const char* destination)
{
    if (source == nullptr || destination == nullptr || !IsDirectory(source))
        return false;
    // A copy into the source itself, or into one of its folders, would copy
    // its own output again and again.
    if (IsWithin(destination, source))
        return false;
    return CopyTree(source, destination);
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

    // The walk holds one directory open at a time, going down by name and up
    // by "..", so neither the depth of the tree nor the length of its paths
    // limits it. Each level remembers only the names it has still to enter.
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return rmdir(path) == 0;
    std::vector<CRemovalLevel> levels(1);
    levels[0].device = info.st_dev;
    levels[0].inode = info.st_ino;
    bool moved = false; // the tree changed place under the walk
    while (!levels.empty())
    {
        CRemovalLevel& level = levels.back();
        if (!level.scanned)
        {
            ScanForRemoval(fd, level);
            level.scanned = true;
        }
        if (!level.subdirectories.empty())
        {
            const std::string name = level.subdirectories.back();
            level.subdirectories.pop_back();
            const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat childInfo;
            if (child < 0 || fstat(child, &childInfo) != 0)
            {
                // Unreadable (or replaced meanwhile): removable only if empty.
                if (child >= 0)
                    close(child);
                if (unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                    level.incomplete = true;
                continue;
            }
            CRemovalLevel entered;
            entered.name = name;
            entered.device = childInfo.st_dev;
            entered.inode = childInfo.st_ino;
            levels.push_back(std::move(entered));
            close(fd);
            fd = child;
            continue;
        }

        // This level is done: back to the parent, which is removed last by
        // its path.
        if (levels.size() == 1)
            break;
        const CRemovalLevel& parentLevel = levels[levels.size() - 2];
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat parentInfo;
        if (parent < 0 || fstat(parent, &parentInfo) != 0 || parentInfo.st_dev != parentLevel.device ||
            parentInfo.st_ino != parentLevel.inode)
        {
            if (parent >= 0)
                close(parent);
            moved = true;
            break;
        }
        close(fd);
        fd = parent;
        const CRemovalLevel done = std::move(levels.back());
        levels.pop_back();
        if (done.incomplete || unlinkat(fd, done.name.c_str(), AT_REMOVEDIR) != 0)
            levels.back().incomplete = true;
    }
    close(fd);
    if (moved)
        return false;
    const bool incomplete = levels[0].incomplete;
    return rmdir(path) == 0 && !incomplete;
}

} // namespace System
} // namespace Tavrel
