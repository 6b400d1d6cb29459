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

// A new file URL from `length` bytes of a UTF-8 path (taken as
// CFURLCreateWithFileSystemPath takes it); null for bytes that are no
// UTF-8 text or hold a zero byte.
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer, CFIndex length,
                                                 Boolean isDirectory);

// A new string of the URL's path as a URL writes it: every byte outside
// the unreserved characters and "/" percent-escaped ("%20" for a space).
CFStringRef CFURLCopyPath(CFURLRef url);

// A new string with the percent escapes replaced by the bytes they stand
// for, except those of the characters in `leaveEscaped` (null: all are
// left); null when an escape is malformed or the result is no UTF-8 text.
CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef allocator, CFStringRef string,
                                                        CFStringRef leaveEscaped);

CFTypeID CFURLGetTypeID();

} // extern "C"
