/*
 * Holds an absolute file path with a directory flag, and converts it to and from strings, raw path
 * bytes and percent-escaped text. URLs are built by CFURLCreateWithFileSystemPath, which the
 * byte-buffer variant reaches through a temporary string; the string's own checks keep anything
 * but UTF-8 out of the path. Relative paths are joined to the working folder there, so the reading
 * calls do not need it. The path is not tidied: ".." parts, double slashes and links stay as
 * given.
 */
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

    // Leaves out the directory flag, which IsEqualTo compares: a folder and a file of one path
    // share a hash yet differ, while equal URLs still hash alike.
    CFHashCode GetHash() const override { return std::hash<std::string>()(path); }

    const std::string path; // absolute
    const bool directory;
};

namespace {

using Tavrel::Platform::ObjectCast;

std::string WorkingFolder()
{
    std::string folder(256, '\0');
    // getcwd reports ERANGE when the buffer is too small, and the buffer is then doubled: 256, 512
    // and so on. Any other error, or a buffer already above 1 MiB, gives an empty string, which
    // the caller takes as failure.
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
        // The root folder already ends in a slash: "/" and "a" give "/a", while "/home" and "a"
        // give "/home/a".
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

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer, CFIndex length,
                                                 Boolean isDirectory)
{
    if (buffer == nullptr || length <= 0)
        return nullptr;
    const std::string text(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    // c_str() below would end at a zero byte, and the URL would name a shorter path.
    if (text.find('\0') != std::string::npos)
        return nullptr;
    CFStringRef path = CFStringCreateWithCString(allocator, text.c_str(), kCFStringEncodingUTF8);
    if (path == nullptr)
        return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(allocator, path, kCFURLPOSIXPathStyle, isDirectory);
    CFRelease(path);
    return url;
}

CFStringRef CFURLCopyPath(CFURLRef url)
{
    const CFURL* u = ObjectCast<CFURL>(url);
    if (u == nullptr)
        return nullptr;
    static const char digits[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : u->path)
    {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           std::strchr("-._~/", c) != nullptr;
        // strchr also finds the terminator, so a zero byte would count as plain without the second
        // test.
        if (plain && c != 0)
            escaped += static_cast<char>(c);
        else
        {
            escaped += '%';
            escaped += digits[c >> 4];
            escaped += digits[c & 15];
        }
    }
    if (u->directory && (escaped.empty() || escaped.back() != '/'))
        escaped += '/';
    return CFStringCreateWithCString(kCFAllocatorDefault, escaped.c_str(), kCFStringEncodingUTF8);
}

CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef allocator, CFStringRef string,
                                                        CFStringRef leaveEscaped)
{
    const char* text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
    if (text == nullptr)
        return nullptr;
    // The same string with one more reference, which the caller releases as it would a new one.
    if (leaveEscaped == nullptr)
        return static_cast<CFStringRef>(CFRetain(string));
    const char* kept = CFStringGetCStringPtr(leaveEscaped, kCFStringEncodingUTF8);
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string result;
    for (const char* p = text; *p != 0; ++p)
    {
        if (*p != '%')
        {
            result += *p;
            continue;
        }
        const int high = hex(p[1]);
        // The second digit is read only when the first is valid, so a "%" at the end of the text
        // does not lead past the terminator.
        const int low = high >= 0 ? hex(p[2]) : -1;
        if (low < 0)
            return nullptr;
        const char c = static_cast<char>(high * 16 + low);
        if (c == 0)
            return nullptr;
        // The escape of a listed character is copied as written, all three characters: "%2F" stays
        // when "/" is listed and becomes "/" otherwise.
        if (kept != nullptr && std::strchr(kept, c) != nullptr)
            result.append(p, 3);
        else
            result += c;
        p += 2;
    }
    return CFStringCreateWithCString(allocator, result.c_str(), kCFStringEncodingUTF8);
}

CFTypeID CFURLGetTypeID() { return 29; }

} // extern "C"

bool Tavrel::Platform::IsURLObject(const void* object) { return ObjectCast<CFURL>(object) != nullptr; }
