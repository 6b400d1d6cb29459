#pragma once

// Immutable arrays of the foundation layer, as property values hand lists
// of objects out (factory presets, value names).
//
// With kCFTypeArrayCallBacks the values are retained while the array
// lives; null callbacks keep the pointers as they are.

#include "platform/corefoundation/CFBase.h"

extern "C" {

typedef const struct CFArray* CFArrayRef;

typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFArrayEqualCallBack)(const void* first, const void* second);

struct CFArrayCallBacks
{
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
};

extern const CFArrayCallBacks kCFTypeArrayCallBacks;

// A new array (one reference, the caller's) of `count` values; null for a
// negative count, or a null array with a count above 0.
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count,
                         const CFArrayCallBacks* callBacks);
// 0 for null.
CFIndex CFArrayGetCount(CFArrayRef array);
// The value at the index (not retained for the caller); null outside the
// array.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

CFTypeID CFArrayGetTypeID();

} // extern "C"
