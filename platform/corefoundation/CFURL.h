#pragma once

// File URLs of the foundation layer: a local path given as a string,
// turned into a URL and back into the path the file system takes.
//
// A relative path is taken against the process's working folder at the
// time the URL is made, so that the URL names one file whatever the
// working folder becomes later.

#include "platform/corefoundation/CFBase.h"

extern "C" {

typedef const struct CFURL* CFURLRef;
typedef CFIndex CFURLPathStyle;

enum : CFURLPathStyle
{
    kCFURLPOSIXPathStyle = 0
};

// A new file URL (one reference, the caller's); null for a null or empty
// path or a style other than POSIX.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory);

// The absolute path with its terminator, into a buffer of `size` bytes;
// false, with nothing written, when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex size);

// A new string of the absolute path; null for null.
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);

// Whether the URL was made as a directory's.
Boolean CFURLHasDirectoryPath(CFURLRef url);

} // extern "C"
