#pragma once

// What the value types of the foundation layer (strings, URLs, numbers,
// booleans, dictionaries) share: allocators, hash codes, and the equality
// and hash of any two objects.
//
// The frameworks allocate with the C++ heap; an allocator argument is
// accepted and not used, and kCFAllocatorDefault is null.

#include <cstdint>

#include "platform/corefoundation/CoreFoundation.h"

extern "C" {

typedef const struct CFAllocator* CFAllocatorRef;
typedef unsigned long CFHashCode;
typedef std::uint8_t UInt8;

typedef const struct CFString* CFStringRef;

#define kCFAllocatorDefault (static_cast<CFAllocatorRef>(nullptr))

// Strings are equal when their texts are, numbers when their values are
// (an integer and a floating-point number of the same value included),
// booleans when both are true or both false; any other objects only when
// they are the same object. False when either is null.
Boolean CFEqual(CFTypeRef first, CFTypeRef second);

// Equal objects hash alike. 0 for null.
CFHashCode CFHash(CFTypeRef object);

// The kind of an object, as the Get...TypeID functions of the kinds name
// them; 0 for null, kCFOtherTypeID for objects of no kind of this layer.
typedef unsigned long CFTypeID;
enum : CFTypeID
{
    kCFOtherTypeID = 1
};
CFTypeID CFGetTypeID(CFTypeRef object);

} // extern "C"
