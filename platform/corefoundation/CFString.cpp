/*
 * Makes immutable strings whose UTF-8 text is checked once, at creation, so later calls can rely
 * on it and on the stored UTF-16 length and ASCII flag. Both creating calls go through Make, which
 * has MeasureUTF8 validate and count in one pass. CFStringMakeConstantString adds a table under a
 * lock that gives the same object for the same text. Reading the text back lends or copies the
 * stored bytes and converts nothing.
 */
#include "platform/corefoundation/CFString.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/corefoundation/Values.h"

struct CFString : public Tavrel::Platform::CValueObject
{
    CFString(std::string text_, CFIndex length_, bool ascii_) : text(std::move(text_)), length(length_), ascii(ascii_) {}

    bool IsEqualTo(const CValueObject& other) const override
    {
        const CFString* string = dynamic_cast<const CFString*>(&other);
        // Equal text is enough: length and ascii both follow from it, and GetHash covers the same
        // bytes, so equal strings hash alike.
        return string != nullptr && string->text == text;
    }

    CFHashCode GetHash() const override
    {
        // FNV-1a over the UTF-8 bytes.
        std::uint32_t hash = 0x811c9dc5u;
        for (unsigned char c : text)
        {
            hash ^= c;
            hash *= 16777619u;
        }
        return hash;
    }

    const std::string text;
    const CFIndex length; // UTF-16 units
    const bool ascii;
};

namespace {

using Tavrel::Platform::ObjectCast;

// The UTF-16 length of valid UTF-8, or -1 when it is not valid.
CFIndex MeasureUTF8(const unsigned char* p, bool& ascii)
{
    CFIndex units = 0;
    ascii = true;
    while (*p != 0)
    {
        const unsigned char lead = *p;
        int extra = 0;
        std::uint32_t code = 0;
        if (lead < 0x80)
        {
            ++p;
            ++units;
            continue;
        }
        ascii = false;
        // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF, so
        // neither is accepted as a lead byte.
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            extra = 1;
            code = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            code = lead & 0x0F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            code = lead & 0x07;
        }
        else
        {
            return -1;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p)
        {
            // The terminator fails this test too, so a sequence cut short by the end of the text
            // is refused without reading past it.
            if ((*p & 0xC0) != 0x80)
                return -1;
            code = (code << 6) | (*p & 0x3F);
        }
        // The least code point that needs this many bytes: E0 80 80 decodes to 0, below 0x800, and
        // is refused as overlong.
        const std::uint32_t smallest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return -1;
        // Code points from 0x10000 up take a surrogate pair: F0 9F 98 80 is U+1F600 and counts 2.
        units += code >= 0x10000 ? 2 : 1;
    }
    return units;
}

CFString* Make(const char* text, CFStringEncoding encoding)
{
    if (text == nullptr || (encoding != kCFStringEncodingUTF8 && encoding != kCFStringEncodingASCII))
        return nullptr;
    bool ascii = false;
    const CFIndex length = MeasureUTF8(reinterpret_cast<const unsigned char*>(text), ascii);
    if (length < 0 || (encoding == kCFStringEncodingASCII && !ascii))
        return nullptr;
    return new CFString(text, length, ascii);
}

} // namespace

extern "C" {

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding)
{
    return Make(text, encoding);
}

CFIndex CFStringGetLength(CFStringRef string)
{
    const CFString* s = ObjectCast<CFString>(string);
    return s != nullptr ? s->length : 0;
}

const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding)
{
    const CFString* s = ObjectCast<CFString>(string);
    if (s == nullptr)
        return nullptr;
    if (encoding == kCFStringEncodingUTF8 || (encoding == kCFStringEncodingASCII && s->ascii))
        return s->text.c_str();
    return nullptr;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding encoding)
{
    const CFString* s = ObjectCast<CFString>(string);
    if (s == nullptr || buffer == nullptr || size <= 0 || CFStringGetCStringPtr(string, encoding) == nullptr)
        return false;
    // The terminator needs room as well: "abc" takes a size of at least 4.
    if (static_cast<std::size_t>(size) < s->text.size() + 1)
        return false;
    std::memcpy(buffer, s->text.c_str(), s->text.size() + 1);
    return true;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    if (encoding == kCFStringEncodingASCII)
        return length;
    // Three bytes a unit is the most: code points up to U+FFFF take at most 3 bytes for one unit,
    // and those above take 4 for two.
    if (encoding == kCFStringEncodingUTF8)
        return length * 3;
    return -1;
}

CFStringRef CFStringMakeConstantString(const char* text)
{
    // Never destroyed: constants outlive every other object of the process.
    static std::map<std::string, CFString*>* const constants = new std::map<std::string, CFString*>;
    static std::mutex* const lock = new std::mutex;
    if (text == nullptr)
        return nullptr;
    // Constants may be made on any thread.
    std::lock_guard<std::mutex> guard(*lock);
    auto found = constants->find(text);
    if (found != constants->end())
        return found->second;
    CFString* string = Make(text, kCFStringEncodingUTF8);
    // Text that is not valid UTF-8 is not entered in the table, so a later call with it fails the
    // same way.
    if (string == nullptr)
        return nullptr;
    // The table keeps the creation's reference.
    string->MakeConstant();
    constants->emplace(text, string);
    return string;
}

} // extern "C"

extern "C" CFTypeID CFStringGetTypeID() { return 7; }

bool Tavrel::Platform::IsStringObject(const void* object) { return ObjectCast<CFString>(object) != nullptr; }
