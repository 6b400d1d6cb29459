#include "platform/executable/ExecutablePath.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Reads the /proc/self/exe link whole. readlink does not report the link's
// length, so the buffer grows until the text fits with room to spare.
bool ReadExecutableLink(std::string& path)
{
    std::string buffer(256, '\0');
    for (;;)
    {
        const ssize_t count = readlink("/proc/self/exe", &buffer[0], buffer.size());
        if (count < 0)
            return false;
        if (static_cast<size_t>(count) < buffer.size())
        {
            buffer.resize(static_cast<size_t>(count));
            path.swap(buffer);
            return true;
        }
        if (buffer.size() >= (1u << 20))
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

extern "C" int TavrelGetExecutablePath(char* buffer, uint32_t* bufferSize)
{
    if (bufferSize == nullptr)
        return -1;
    std::string path;
    if (!ReadExecutableLink(path))
    {
        *bufferSize = 0;
        return -1;
    }
    const uint32_t needed = static_cast<uint32_t>(path.size() + 1);
    if (buffer == nullptr || *bufferSize < needed)
    {
        *bufferSize = needed;
        return -1;
    }
    std::memcpy(buffer, path.c_str(), needed);
    return 0;
}
