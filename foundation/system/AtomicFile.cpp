#include "foundation/system/AtomicFile.h"

#include <string>
#include <sys/stat.h>

namespace Tavrel {
namespace System {

bool WriteFileAtomically(const char* path, const void* data, std::size_t size)
{
    if (path == nullptr || path[0] == '\0' || (data == nullptr && size > 0))
        return false;
    // A folder is refused before anything is made beside it.
    struct stat info;
    if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode))
        return false;
    CReplacingFile file;
    std::string error;
    return file.Open(path, error) && file.Write(data, size) && file.Commit(error);
}

} // namespace System
} // namespace Tavrel
