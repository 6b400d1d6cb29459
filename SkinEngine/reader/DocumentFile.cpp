#include "SkinEngine/reader/DocumentFile.h"

#include "SkinEngine/reader/ReaderLimits.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrel {
namespace AppEngine {

EDocumentRead ReadDocumentBytes(const char* path, std::string& bytes)
{
    bytes.clear();
    struct stat info;
    // Checked before opening: opening a pipe or a device may block or act.
    if (path == nullptr || stat(path, &info) != 0)
        return EDocumentRead::kUnreadable;
    if (!S_ISREG(info.st_mode))
        return EDocumentRead::kNotRegular;
    if (static_cast<unsigned long long>(info.st_size) > kMaxDocumentBytes)
        return EDocumentRead::kTooLarge;

    const int file = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0)
        return EDocumentRead::kUnreadable;
    // The path may have been replaced since the check.
    EDocumentRead result = EDocumentRead::kRead;
    if (fstat(file, &info) != 0)
        result = EDocumentRead::kUnreadable;
    else if (!S_ISREG(info.st_mode))
        result = EDocumentRead::kNotRegular;
    else
    {
        // One byte more than allowed tells a file that grew past the limit.
        char buffer[64 * 1024];
        for (;;)
        {
            const ssize_t count = read(file, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
            {
                result = EDocumentRead::kUnreadable;
                break;
            }
            if (count == 0)
                break;
            if (bytes.size() + static_cast<std::size_t>(count) > kMaxDocumentBytes)
            {
                result = EDocumentRead::kTooLarge;
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
    }
    close(file);
    if (result != EDocumentRead::kRead)
        bytes.clear();
    return result;
}

const char* DescribeDocumentRead(EDocumentRead result)
{
    switch (result)
    {
    case EDocumentRead::kRead:
        return "read";
    case EDocumentRead::kNotRegular:
        return "not a regular file";
    case EDocumentRead::kTooLarge:
        return "file larger than 8 MiB";
    case EDocumentRead::kUnreadable:
        break;
    }
    return "file cannot be read";
}

} // namespace AppEngine
} // namespace Tavrel
