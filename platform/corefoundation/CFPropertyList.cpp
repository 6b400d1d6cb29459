#include "platform/corefoundation/CFPropertyList.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/corefoundation/CFArray.h"
#include "platform/corefoundation/CFData.h"
#include "platform/corefoundation/CFDictionary.h"
#include "platform/corefoundation/CFNumber.h"
#include "platform/corefoundation/CFString.h"

namespace {

const char kMagic[] = "tvplist1";
const std::size_t kMagicSize = 8;
const int kMaxDepth = 64;

void SetError(CFStringRef* errorString, const char* text)
{
    if (errorString != nullptr)
        *errorString = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// ---------------------------------------------------------------------------
// Writing

void PutBytes(std::vector<UInt8>& out, const void* bytes, std::size_t count)
{
    const UInt8* b = static_cast<const UInt8*>(bytes);
    out.insert(out.end(), b, b + count);
}

void PutUInt(std::vector<UInt8>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<UInt8>(value >> (8 * i)));
}

bool PutLength(std::vector<UInt8>& out, CFIndex length)
{
    if (length < 0 || static_cast<std::uint64_t>(length) > 0xFFFFFFFFu)
        return false;
    PutUInt(out, static_cast<std::uint64_t>(length), 4);
    return true;
}

bool PutString(std::vector<UInt8>& out, CFStringRef string)
{
    const char* text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    out.push_back('S');
    if (!PutLength(out, static_cast<CFIndex>(length)))
        return false;
    PutBytes(out, text, length);
    return true;
}

bool PutObject(std::vector<UInt8>& out, CFTypeRef object, int depth)
{
    if (object == nullptr || depth > kMaxDepth)
        return false;
    const CFTypeID type = CFGetTypeID(object);
    if (type == CFStringGetTypeID())
        return PutString(out, static_cast<CFStringRef>(object));
    if (type == CFBooleanGetTypeID())
    {
        out.push_back(CFBooleanGetValue(static_cast<CFBooleanRef>(object)) ? 'T' : 'F');
        return true;
    }
    if (type == CFNumberGetTypeID())
    {
        CFNumberRef number = static_cast<CFNumberRef>(object);
        if (CFNumberIsFloatType(number))
        {
            double value = 0.0;
            CFNumberGetValue(number, kCFNumberFloat64Type, &value);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof(bits));
            out.push_back('R');
            PutUInt(out, bits, 8);
        }
        else
        {
            long long value = 0;
            CFNumberGetValue(number, kCFNumberSInt64Type, &value);
            out.push_back('I');
            PutUInt(out, static_cast<std::uint64_t>(value), 8);
        }
        return true;
    }
    if (type == CFDataGetTypeID())
    {
        CFDataRef data = static_cast<CFDataRef>(object);
        out.push_back('B');
        if (!PutLength(out, CFDataGetLength(data)))
            return false;
        PutBytes(out, CFDataGetBytePtr(data), static_cast<std::size_t>(CFDataGetLength(data)));
        return true;
    }
    if (type == CFArrayGetTypeID())
    {
        CFArrayRef array = static_cast<CFArrayRef>(object);
        const CFIndex count = CFArrayGetCount(array);
        out.push_back('A');
        if (!PutLength(out, count))
            return false;
        for (CFIndex i = 0; i < count; ++i)
            if (!PutObject(out, CFArrayGetValueAtIndex(array, i), depth + 1))
                return false;
        return true;
    }
    if (type == CFDictionaryGetTypeID())
    {
        CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(object);
        const CFIndex count = CFDictionaryGetCount(dictionary);
        std::vector<const void*> keys(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        out.push_back('D');
        if (!PutLength(out, count))
            return false;
        for (CFIndex i = 0; i < count; ++i)
        {
            if (CFGetTypeID(keys[i]) != CFStringGetTypeID() ||
                !PutString(out, static_cast<CFStringRef>(keys[i])) || !PutObject(out, values[i], depth + 1))
                return false;
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Reading

struct CReleaser
{
    void operator()(const void* object) const { CFRelease(object); }
};
typedef std::unique_ptr<const void, CReleaser> CHeld;

class CParser
{
public:
    CParser(const UInt8* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

    CFTypeRef Parse()
    {
        if (m_size < kMagicSize || std::memcmp(m_bytes, kMagic, kMagicSize) != 0)
            return nullptr;
        m_position = kMagicSize;
        CFTypeRef root = Object(0);
        if (root != nullptr && m_position != m_size)
        {
            CFRelease(root);
            return nullptr;
        }
        return root;
    }

private:
    std::size_t Left() const { return m_size - m_position; }

    bool UInt(int bytes, std::uint64_t& value)
    {
        if (Left() < static_cast<std::size_t>(bytes))
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint64_t>(m_bytes[m_position + i]) << (8 * i);
        m_position += static_cast<std::size_t>(bytes);
        return true;
    }

    // A count of items that each take at least `least` bytes.
    bool Count(std::size_t least, std::size_t& count)
    {
        std::uint64_t value = 0;
        if (!UInt(4, value) || value > Left() / least)
            return false;
        count = static_cast<std::size_t>(value);
        return true;
    }

    CFTypeRef Object(int depth)
    {
        if (depth > kMaxDepth || Left() < 1)
            return nullptr;
        const UInt8 tag = m_bytes[m_position++];
        switch (tag)
        {
        case 'T':
            return CFRetain(kCFBooleanTrue);
        case 'F':
            return CFRetain(kCFBooleanFalse);
        case 'I':
        case 'R':
        {
            std::uint64_t bits = 0;
            if (!UInt(8, bits))
                return nullptr;
            if (tag == 'I')
            {
                const long long value = static_cast<long long>(bits);
                return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
            }
            double value = 0.0;
            std::memcpy(&value, &bits, sizeof(value));
            return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value);
        }
        case 'S':
        case 'B':
        {
            std::size_t length = 0;
            if (!Count(1, length))
                return nullptr;
            const UInt8* start = m_bytes + m_position;
            m_position += length;
            if (tag == 'B')
                return CFDataCreate(kCFAllocatorDefault, start, static_cast<CFIndex>(length));
            const std::string text(reinterpret_cast<const char*>(start), length);
            if (text.find('\0') != std::string::npos)
                return nullptr;
            return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
        }
        case 'A':
        {
            std::size_t count = 0;
            if (!Count(1, count))
                return nullptr;
            std::vector<CHeld> held;
            std::vector<const void*> values;
            for (std::size_t i = 0; i < count; ++i)
            {
                CFTypeRef value = Object(depth + 1);
                if (value == nullptr)
                    return nullptr;
                held.emplace_back(value);
                values.push_back(value);
            }
            return CFArrayCreate(kCFAllocatorDefault, values.data(), static_cast<CFIndex>(count),
                                 &kCFTypeArrayCallBacks);
        }
        case 'D':
        {
            std::size_t count = 0;
            if (!Count(6, count))
                return nullptr;
            std::vector<CHeld> held;
            std::vector<const void*> keys, values;
            for (std::size_t i = 0; i < count; ++i)
            {
                if (Left() < 1 || m_bytes[m_position] != 'S')
                    return nullptr;
                CFTypeRef key = Object(depth + 1);
                if (key == nullptr)
                    return nullptr;
                held.emplace_back(key);
                CFTypeRef value = Object(depth + 1);
                if (value == nullptr)
                    return nullptr;
                held.emplace_back(value);
                keys.push_back(key);
                values.push_back(value);
            }
            return CFDictionaryCreate(kCFAllocatorDefault, keys.data(), values.data(), static_cast<CFIndex>(count),
                                      &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        }
        default:
            return nullptr;
        }
    }

    const UInt8* m_bytes;
    std::size_t m_size;
    std::size_t m_position = 0;
};

} // namespace

extern "C" {

CFIndex CFPropertyListWriteToStream(CFPropertyListRef list, CFWriteStreamRef stream, CFPropertyListFormat format,
                                    CFStringRef* errorString)
{
    if (format != kCFPropertyListBinaryFormat_v1_0)
    {
        SetError(errorString, "Only the binary format is written.");
        return 0;
    }
    std::vector<UInt8> bytes(kMagic, kMagic + kMagicSize);
    if (!PutObject(bytes, list, 0))
    {
        SetError(errorString, "The object is no property list.");
        return 0;
    }
    const CFIndex written = CFWriteStreamWrite(stream, bytes.data(), static_cast<CFIndex>(bytes.size()));
    if (written != static_cast<CFIndex>(bytes.size()))
    {
        SetError(errorString, "The stream took no property list.");
        return 0;
    }
    return written;
}

CFPropertyListRef CFPropertyListCreateFromStream(CFAllocatorRef, CFReadStreamRef stream, CFIndex length,
                                                 CFOptionFlags, CFPropertyListFormat* format,
                                                 CFStringRef* errorString)
{
    std::vector<UInt8> bytes;
    UInt8 buffer[4096];
    while (length <= 0 || static_cast<CFIndex>(bytes.size()) < length)
    {
        CFIndex wanted = static_cast<CFIndex>(sizeof(buffer));
        if (length > 0 && length - static_cast<CFIndex>(bytes.size()) < wanted)
            wanted = length - static_cast<CFIndex>(bytes.size());
        const CFIndex read = CFReadStreamRead(stream, buffer, wanted);
        if (read < 0)
        {
            SetError(errorString, "The stream could not be read.");
            return nullptr;
        }
        if (read == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + read);
    }
    CFTypeRef list = CParser(bytes.data(), bytes.size()).Parse();
    if (list == nullptr)
    {
        SetError(errorString, "The bytes hold no property list.");
        return nullptr;
    }
    if (format != nullptr)
        *format = kCFPropertyListBinaryFormat_v1_0;
    return list;
}

} // extern "C"
