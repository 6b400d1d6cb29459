/*
 * Keeps byte streams in memory: a write stream grows a vector, and a read stream moves a position
 * through a block it was given. Calls on a stream turn the handle back into the object with
 * ObjectCast and report failure, or do nothing, when that yields none. Opening and closing only
 * flip a flag that reads and writes check; neither rewinds the position nor drops bytes, so what
 * was written can still be copied out after the close.
 */
#include "platform/corefoundation/CFStream.h"

#include <vector>

#include "platform/corefoundation/CFData.h"
#include "platform/corefoundation/CFString.h"
#include "platform/objc/Object.h"

namespace {

struct CNullAllocator
{
};
const CNullAllocator s_nullAllocator = {};

} // namespace

// Only the address matters here: CFReadStreamCreateWithBytesNoCopy compares against it to decide
// who owns the bytes.
const CFAllocatorRef kCFAllocatorNull = reinterpret_cast<CFAllocatorRef>(&s_nullAllocator);
const CFStringRef kCFStreamPropertyDataWritten = CFSTR("kCFStreamPropertyDataWritten");

struct CFWriteStream : public Tavrel::Platform::CObject
{
    bool open = false;
    std::vector<UInt8> bytes;
};

struct CFReadStream : public Tavrel::Platform::CObject
{
    // Frees the block only when the stream took it over, so such a block must come from new[].
    ~CFReadStream() override
    {
        if (owned)
            delete[] bytes;
    }
    const UInt8* bytes = nullptr;
    CFIndex length = 0;
    CFIndex position = 0;
    bool owned = false;
    bool open = false;
};

using Tavrel::Platform::ObjectCast;

extern "C" {

CFWriteStreamRef CFWriteStreamCreateWithAllocatedBuffers(CFAllocatorRef, CFAllocatorRef) { return new CFWriteStream; }

CFReadStreamRef CFReadStreamCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                                                  CFAllocatorRef bytesDeallocator)
{
    if (length < 0 || (length > 0 && bytes == nullptr))
        return nullptr;
    CFReadStream* stream = new CFReadStream;
    stream->bytes = bytes;
    stream->length = length;
    // A null deallocator takes the bytes over too. The null return above comes before any
    // ownership passes, so the caller still has the bytes then.
    stream->owned = bytesDeallocator != kCFAllocatorNull && bytes != nullptr;
    return stream;
}

Boolean CFWriteStreamOpen(CFWriteStreamRef stream)
{
    CFWriteStream* s = ObjectCast<CFWriteStream>(stream);
    if (s == nullptr)
        return false;
    s->open = true;
    return true;
}

void CFWriteStreamClose(CFWriteStreamRef stream)
{
    if (CFWriteStream* s = ObjectCast<CFWriteStream>(stream))
        s->open = false;
}

CFIndex CFWriteStreamWrite(CFWriteStreamRef stream, const UInt8* buffer, CFIndex length)
{
    CFWriteStream* s = ObjectCast<CFWriteStream>(stream);
    if (s == nullptr || !s->open || length < 0 || (length > 0 && buffer == nullptr))
        return -1;
    s->bytes.insert(s->bytes.end(), buffer, buffer + length);
    return length;
}

CFTypeRef CFWriteStreamCopyProperty(CFWriteStreamRef stream, CFStringRef name)
{
    const CFWriteStream* s = ObjectCast<CFWriteStream>(stream);
    if (s == nullptr || !CFEqual(name, kCFStreamPropertyDataWritten))
        return nullptr;
    return CFDataCreate(kCFAllocatorDefault, s->bytes.data(), static_cast<CFIndex>(s->bytes.size()));
}

Boolean CFReadStreamOpen(CFReadStreamRef stream)
{
    CFReadStream* s = ObjectCast<CFReadStream>(stream);
    if (s == nullptr)
        return false;
    s->open = true;
    return true;
}

void CFReadStreamClose(CFReadStreamRef stream)
{
    if (CFReadStream* s = ObjectCast<CFReadStream>(stream))
        s->open = false;
}

CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8* buffer, CFIndex length)
{
    CFReadStream* s = ObjectCast<CFReadStream>(stream);
    if (s == nullptr || !s->open || length < 0 || (length > 0 && buffer == nullptr))
        return -1;
    // Cut to what is left: with length 10, position 8 and a request for 5, count is 2; at the end
    // it is 0.
    const CFIndex count = length < s->length - s->position ? length : s->length - s->position;
    for (CFIndex i = 0; i < count; ++i)
        buffer[i] = s->bytes[s->position + i];
    s->position += count;
    return count;
}

} // extern "C"
