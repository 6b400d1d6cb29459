#pragma once

// Strings of the foundation layer: immutable texts made from C strings in
// UTF-8 or ASCII and read back as C strings.
//
// A string keeps its text as UTF-8. Making one from bytes that are not
// valid in the given encoding fails (null): invalid UTF-8 sequences,
// overlong forms, surrogates and code points above U+10FFFF are refused,
// and so is any byte above 0x7F in ASCII. Lengths count UTF-16 units, as
// the platform's strings do: a character outside the basic plane counts 2.

#include "platform/corefoundation/CFBase.h"

extern "C" {

typedef std::uint32_t CFStringEncoding;

enum : CFStringEncoding
{
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100
};

// A new string (one reference, the caller's); null for null text, an
// encoding other than the two above, or text not valid in the encoding.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);

// The length in UTF-16 units; 0 for null.
CFIndex CFStringGetLength(CFStringRef string);

// The text itself when it can be handed out in that encoding without
// conversion: always for UTF-8, for ASCII only when every character is
// ASCII. Null otherwise and for null. Valid while the string lives.
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);

// Copies the text with its terminator into the buffer of `size` bytes.
// False, with nothing written, when the buffer is too small or the text is
// not representable in the encoding.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding encoding);

// The most bytes `length` UTF-16 units can need in the encoding, without
// the terminator; -1 for an unknown encoding.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);

// A string of the process that lives until exit; the same text gives the
// same object. Retaining and releasing it are harmless, even unbalanced.
CFStringRef CFStringMakeConstantString(const char* text);

} // extern "C"

extern "C" CFTypeID CFStringGetTypeID();

#define CFSTR(text) CFStringMakeConstantString("" text "")
