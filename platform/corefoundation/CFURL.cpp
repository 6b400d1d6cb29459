#include "platform/corefoundation/CFURL.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

#include "platform/corefoundation/CFString.h"
#include "platform/corefoundation/Values.h"

struct CFURL : public Tavrel::Platform::CValueObject
{
    CFURL(std::string path_, bool directory_) : path(std::move(path_)), directory(directory_) {}

    bool IsEqualTo(const CValueObject& other) const override
    {
        const CFURL* url = dynamic_cast<const CFURL*>(&other);
        return url != nullptr && url->path == path && url->directory == directory;
    }

    CFHashCode GetHash() const override { return std::hash<std::string>()(path); }

    const std::string path; // absolute
    const bool directory;
};

namespace {

using Tavrel::Platform::ObjectCast;

std::string WorkingFolder()
{
    std::string folder(256, '\0');
    while (::getcwd(&folder[0], folder.size()) == nullptr)
    {
        if (errno != ERANGE || folder.size() > (1u << 20))
            return std::string();
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

} // namespace

extern "C" {

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle style, Boolean isDirectory)
{
    const char* text = CFStringGetCStringPtr(path, kCFStringEncodingUTF8);
    if (text == nullptr || *text == 0 || style != kCFURLPOSIXPathStyle)
        return nullptr;
    std::string absolute = text;
    if (absolute[0] != '/')
    {
        const std::string folder = WorkingFolder();
        if (folder.empty())
            return nullptr;
        absolute = folder + (folder.back() == '/' ? "" : "/") + absolute;
    }
    return new CFURL(std::move(absolute), isDirectory != 0);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex size)
{
    const CFURL* u = ObjectCast<CFURL>(url);
    if (u == nullptr || buffer == nullptr || size <= 0 || static_cast<std::size_t>(size) < u->path.size() + 1)
        return false;
    std::memcpy(buffer, u->path.c_str(), u->path.size() + 1);
    return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style)
{
    const CFURL* u = ObjectCast<CFURL>(url);
    if (u == nullptr || style != kCFURLPOSIXPathStyle)
        return nullptr;
    return CFStringCreateWithCString(kCFAllocatorDefault, u->path.c_str(), kCFStringEncodingUTF8);
}

Boolean CFURLHasDirectoryPath(CFURLRef url)
{
    const CFURL* u = ObjectCast<CFURL>(url);
    return u != nullptr && u->directory;
}

} // extern "C"
