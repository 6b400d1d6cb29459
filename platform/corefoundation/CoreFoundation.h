#pragma once

// The foundation layer of the platform frameworks: untyped object handles and
// their reference counting. Every object the frameworks hand out is counted
// by the same object core (platform/objc/Object.h); CFRetain and CFRelease
// are its retain and release.

#include <cstdint>

extern "C" {

typedef const void* CFTypeRef;
typedef long CFIndex;
typedef std::uint8_t Boolean;

// Adds one reference and returns the object. Null is returned unchanged.
CFTypeRef CFRetain(CFTypeRef object);

// Gives up one reference; the last one destroys the object. Null is ignored.
void CFRelease(CFTypeRef object);

// The current number of references; 0 for null.
CFIndex CFGetRetainCount(CFTypeRef object);

} // extern "C"
