/*
 * Reads a whole regular file of at most maxBytes into a string, or returns why it could not. The
 * type is checked on the path and again on the open descriptor, and the limit is applied to the
 * reported size and again to the bytes read.
 */
#include "foundation/system/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrel {
namespace System {

ERegularFileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    struct stat info;
    // Checked before opening: opening a pipe or a device may block or act.
    if (path == nullptr || stat(path, &info) != 0)
        return ERegularFileRead::kUnreadable;
    if (!S_ISREG(info.st_mode))
        return ERegularFileRead::kNotRegular;
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return ERegularFileRead::kTooLarge;

    // O_NONBLOCK keeps the open from waiting on a pipe that took the path's place; O_NOCTTY keeps
    // a terminal from becoming the controlling one.
    const int file = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0)
        return ERegularFileRead::kUnreadable;
    // The path may have been replaced since the check.
    ERegularFileRead result = ERegularFileRead::kRead;
    if (fstat(file, &info) != 0)
        result = ERegularFileRead::kUnreadable;
    else if (!S_ISREG(info.st_mode))
        result = ERegularFileRead::kNotRegular;
    else
    {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[64 * 1024];
        for (;;)
        {
            const ssize_t count = read(file, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
            {
                result = ERegularFileRead::kUnreadable;
                break;
            }
            if (count == 0)
                break;
            // Tested before the append, as the file may grow while it is read: with a limit of 10,
            // 8 bytes held and 3 more give kTooLarge, while exactly 10 pass.
            if (bytes.size() + static_cast<std::size_t>(count) > maxBytes)
            {
                result = ERegularFileRead::kTooLarge;
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
    }
    close(file);
    // A partial read is dropped, so bytes holds content only with kRead.
    if (result != ERegularFileRead::kRead)
        bytes.clear();
    return result;
}

} // namespace System
} // namespace Tavrel
