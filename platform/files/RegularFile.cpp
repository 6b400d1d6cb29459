/*
 * Turns a path into an open descriptor or a bounded string of bytes, and refuses whatever is not a
 * regular file. ReadRegularFile gets its descriptor and the size from OpenRegularFile, reads to
 * the end and closes it; a direct caller of OpenRegularFile has to close the descriptor itself.
 * Failures start out as kUnreadable and get a more exact reason only where one is known.
 */
#include "platform/files/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrel {
namespace Platform {

int OpenRegularFile(const char* path, ERegularFileRead& result, unsigned long long* size)
{
    result = ERegularFileRead::kUnreadable;
    struct stat info;
    // Looked at before opening: opening a device may act on it.
    if (path == nullptr || *path == 0 || ::stat(path, &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode))
    {
        result = ERegularFileRead::kNotRegular;
        return -1;
    }
    // Should the path have become a pipe by now, O_NONBLOCK keeps the open from waiting for a
    // writer; O_NOCTTY keeps a terminal from becoming the process's controlling one.
    const int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0)
        return -1;
    // The path may have been replaced since it was looked at.
    const bool examined = ::fstat(file, &info) == 0;
    if (!examined || !S_ISREG(info.st_mode))
    {
        // Only a successful fstat tells what the file is; otherwise the result stays kUnreadable.
        if (examined)
            result = ERegularFileRead::kNotRegular;
        ::close(file);
        return -1;
    }
    // Readers that wrap the descriptor expect blocking reads, which a
    // regular file gives anyway.
    const int flags = ::fcntl(file, F_GETFL);
    // On failure `flags` is -1, which must not be written back as a set of flags.
    if (flags >= 0)
        ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK);
    if (size != nullptr)
        *size = static_cast<unsigned long long>(info.st_size);
    result = ERegularFileRead::kRead;
    return file;
}

ERegularFileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    ERegularFileRead result = ERegularFileRead::kUnreadable;
    unsigned long long size = 0;
    const int file = OpenRegularFile(path, result, &size);
    if (file < 0)
        return result;
    // Checked before the reserve below, so a huge file cannot cause a huge allocation. Exactly
    // `maxBytes` is allowed.
    if (size > maxBytes)
    {
        ::close(file);
        return ERegularFileRead::kTooLarge;
    }
    bytes.reserve(static_cast<std::size_t>(size));
    char buffer[64 * 1024];
    for (;;)
    {
        const ssize_t count = ::read(file, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; it is simply tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            result = ERegularFileRead::kUnreadable;
            break;
        }
        if (count == 0)
            break;
        // The size was only a snapshot. With a limit of 100, a file that had 80 bytes and gains 30
        // while being read reaches 110 and is refused.
        if (bytes.size() + static_cast<std::size_t>(count) > maxBytes)
        {
            result = ERegularFileRead::kTooLarge;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(file);
    // A read that broke off leaves no partial content behind.
    if (result != ERegularFileRead::kRead)
        bytes.clear();
    return result;
}

} // namespace Platform
} // namespace Tavrel
