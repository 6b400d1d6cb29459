#pragma once

// Byte streams of the foundation layer over memory: a write stream that
// collects what is written in buffers of its own, and a read stream over
// bytes the caller keeps. A stream is opened before use and closed after;
// reading and writing a stream that is not open do nothing (-1).

#include "platform/corefoundation/CFBase.h"

extern "C" {

typedef const struct CFReadStream* CFReadStreamRef;
typedef const struct CFWriteStream* CFWriteStreamRef;

// An allocator that frees nothing: bytes given with it stay the caller's.
extern const CFAllocatorRef kCFAllocatorNull;

// The property of a memory write stream that holds what was written: a new
// CFData (the caller's) from CFWriteStreamCopyProperty.
extern const CFStringRef kCFStreamPropertyDataWritten;

CFWriteStreamRef CFWriteStreamCreateWithAllocatedBuffers(CFAllocatorRef allocator, CFAllocatorRef bufferAllocator);
// The bytes are not copied: they must outlive the stream. Null for a
// negative length or null bytes with a length above 0. Any deallocator but
// kCFAllocatorNull frees the bytes with delete[] when the stream goes.
CFReadStreamRef CFReadStreamCreateWithBytesNoCopy(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length,
                                                  CFAllocatorRef bytesDeallocator);

Boolean CFWriteStreamOpen(CFWriteStreamRef stream);
void CFWriteStreamClose(CFWriteStreamRef stream);
// The bytes written (all of them), or -1.
CFIndex CFWriteStreamWrite(CFWriteStreamRef stream, const UInt8* buffer, CFIndex length);
CFTypeRef CFWriteStreamCopyProperty(CFWriteStreamRef stream, CFStringRef name);

Boolean CFReadStreamOpen(CFReadStreamRef stream);
void CFReadStreamClose(CFReadStreamRef stream);
// Up to `length` bytes; 0 at the end, -1 for a stream that is not open.
CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8* buffer, CFIndex length);

} // extern "C"
