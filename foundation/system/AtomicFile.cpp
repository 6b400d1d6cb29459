#include "foundation/system/AtomicFile.h"

#include "foundation/system/FilePath.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Tavrel {
namespace System {

mode_t GetFileCreationMask()
{
    mode_t mask = 022;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return mask;
    char line[256];
    while (std::fgets(line, sizeof(line), status) != nullptr)
    {
        if (std::strncmp(line, "Umask:", 6) == 0)
        {
            mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
            break;
        }
    }
    std::fclose(status);
    return mask;
}

namespace {

bool WriteAll(int descriptor, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool WriteDirectly(const char* path, const void* data, std::size_t size)
{
    const int descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = WriteAll(descriptor, data, size);
    return ::close(descriptor) == 0 && written;
}

// The file a symbolic link finally names; the link itself when it dangles.
std::string ResolveLink(const char* path)
{
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) != nullptr)
        return resolved;
    return path;
}

} // namespace

bool WriteFileAtomically(const char* path, const void* data, std::size_t size)
{
    if (path == nullptr || path[0] == '\0' || (data == nullptr && size > 0))
        return false;

    std::string target = path;
    struct stat info;
    bool exists = ::lstat(path, &info) == 0;
    if (exists && S_ISLNK(info.st_mode))
    {
        target = ResolveLink(path);
        exists = ::stat(target.c_str(), &info) == 0;
    }
    if (exists && S_ISDIR(info.st_mode))
        return false;
    if (exists && !S_ISREG(info.st_mode))
        return WriteDirectly(target.c_str(), data, size);

    CFilePath file(target.c_str());
    char* directory = file.GetDirectory();
    char* name = file.GetFileName();
    std::string pattern = directory != nullptr ? directory : "";
    const bool hasName = name != nullptr && name[0] != '\0' && target[target.size() - 1] != '/';
    if (hasName)
        pattern += std::string(".") + name + ".tmp-XXXXXX";
    delete[] directory;
    delete[] name;
    if (!hasName)
        return false;

    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~GetFileCreationMask());
    // Harmless when it fails: the file is still written, only more private.
    (void)::fchmod(descriptor, mode);

    bool done = WriteAll(descriptor, data, size) && ::fsync(descriptor) == 0;
    done = ::close(descriptor) == 0 && done;
    done = done && ::rename(temporary.data(), target.c_str()) == 0;
    if (!done)
        CFilePath::RemoveFile(temporary.data());
    return done;
}

} // namespace System
} // namespace Tavrel
