#pragma once

// Immutable byte buffers of the foundation layer.

#include "platform/corefoundation/CFBase.h"

extern "C" {

typedef const struct CFData* CFDataRef;

// A new buffer (one reference, the caller's) with a copy of the bytes;
// null for a negative length, or null bytes with a length above 0.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
// 0 for null.
CFIndex CFDataGetLength(CFDataRef data);
// The bytes (null for null or an empty buffer); valid while the buffer lives.
const UInt8* CFDataGetBytePtr(CFDataRef data);

CFTypeID CFDataGetTypeID();

} // extern "C"
