#pragma once

// Numbers and booleans of the foundation layer: immutable boxed values.
//
// A number keeps the value it was made with, as a 64-bit integer for the
// integer types and as a double for the floating-point ones; reading it as
// another type converts, and reports whether the value came through
// unchanged.

#include "platform/corefoundation/CFBase.h"

extern "C" {

typedef const struct CFNumber* CFNumberRef;
typedef const struct CFBoolean* CFBooleanRef;
typedef CFIndex CFNumberType;

enum : CFNumberType
{
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberCGFloatType = 16 // CGFloat is float
};

// A new number (one reference, the caller's) from the value at `value`,
// read as `type`; null for null or an unknown type.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);

// The type the number was made with; 0 for null.
CFNumberType CFNumberGetType(CFNumberRef number);

// Writes the value as `type` to `value`. False when the value had to be
// changed on the way (cut, rounded or out of range: the nearest value is
// written) or for null and unknown types (nothing written).
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

// Whether the number was made with a floating-point type.
Boolean CFNumberIsFloatType(CFNumberRef number);

// The two booleans of the process; retaining and releasing them are
// harmless.
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;

CFTypeID CFNumberGetTypeID();
CFTypeID CFBooleanGetTypeID();

// False for null and for kCFBooleanFalse.
Boolean CFBooleanGetValue(CFBooleanRef boolean);

} // extern "C"
