#pragma once

// Property lists of the foundation layer: trees of dictionaries (string
// keys), arrays, strings, numbers, booleans and byte buffers, written to
// and read from streams.
//
// Only the binary format is written and read, in a layout of this layer's
// own (not the platform's): the eight bytes "tvplist1", then the root
// object, each object a one-byte tag and its content, little-endian:
//   'D' u32 count, then count pairs of a string object and any object
//   'A' u32 count, then count objects
//   'S' u32 length, then the UTF-8 bytes
//   'I' a signed 64-bit integer      'R' a 64-bit floating-point number
//   'T' true, 'F' false              'B' u32 length, then the bytes
// Reading checks every count and length against the bytes that remain and
// nests at most 64 deep, so a damaged or hostile list fails (null) instead
// of allocating or recursing without bound.

#include "platform/corefoundation/CFStream.h"

extern "C" {

typedef CFTypeRef CFPropertyListRef;
typedef CFIndex CFPropertyListFormat;
typedef unsigned long CFOptionFlags;

enum : CFPropertyListFormat
{
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200
};

enum : CFOptionFlags
{
    kCFPropertyListImmutable = 0
};

// Writes the list to an open stream; the bytes written, or 0 (with a new
// error text when `errorString` is given: the caller's) for another format
// or an object that is no property list.
CFIndex CFPropertyListWriteToStream(CFPropertyListRef list, CFWriteStreamRef stream, CFPropertyListFormat format,
                                    CFStringRef* errorString);

// Reads one list from an open stream (`length` bytes, 0: to the end); a new
// list (the caller's), or null with an error text when asked. The format
// found is stored in `format` when given.
CFPropertyListRef CFPropertyListCreateFromStream(CFAllocatorRef allocator, CFReadStreamRef stream, CFIndex length,
                                                 CFOptionFlags options, CFPropertyListFormat* format,
                                                 CFStringRef* errorString);

} // extern "C"
