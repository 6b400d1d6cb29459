/*
 * Backs the application layer's strings, arrays, data and bundles with C++ objects and registers
 * their methods with the Objective-C run time, so that a message and a direct call end in the same
 * code. Each GetNativeClass builds its class once, on first use, and the constant at the end asks
 * for them all during static initialisation. Text enters through Assign or AssignUnits, which
 * refresh the UTF-16 units and the UTF-8 copy together; lengths, indexes and comparisons use the
 * units. Arrays own one reference to each element and replace their contents through Assign.
 * Create functions hand one reference to the caller, while the class methods answer autoreleased
 * objects.
 */
#include "platform/appkit/Foundation.h"

#include "platform/corefoundation/CFString.h"
#include "platform/objc/Diagnostics.h"

using namespace Tavrel::Platform;

namespace {

// UTF-8 to UTF-16; a malformed sequence gives U+FFFD for its first byte.
std::u16string ToUnits(const std::string& text)
{
    std::u16string units;
    std::size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many continuation bytes follow. A stray continuation
        // byte (0x80 to 0xBF) or a byte from 0xF8 up gives -1 and stays U+FFFD.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        unsigned long code = 0xFFFD;
        std::size_t length = 1;
        // The last continuation byte has to lie inside the text. A sequence cut off by the end
        // fails this test, keeps length 1 and so turns into one U+FFFD per remaining byte.
        if (extra == 0)
            code = c;
        else if (extra > 0 && i + static_cast<std::size_t>(extra) < text.size())
        {
            // The mask keeps the lead byte's payload, and each further byte adds six bits. E2 82
            // AC: 0xE2 & 0x0F is 2, then 0x82, then 0x20AC.
            unsigned long value = c & (0x3F >> extra);
            bool good = true;
            for (int k = 1; good && k <= extra; ++k)
            {
                const unsigned char next = static_cast<unsigned char>(text[i + k]);
                good = (next & 0xC0) == 0x80;
                value = (value << 6) | (next & 0x3F);
            }
            // The smallest value each length may encode. Overlong forms such as C0 80 (value 0,
            // below 0x80) are refused, and so are encoded surrogates and values above 0x10FFFF.
            const unsigned long minimum[] = {0, 0x80, 0x800, 0x10000};
            if (good && value >= minimum[extra] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF))
            {
                code = value;
                length = static_cast<std::size_t>(extra) + 1;
            }
        }
        if (code >= 0x10000)
        {
            // Beyond 16 bits a surrogate pair is needed. U+1F600 leaves 0xF600, whose upper ten
            // bits (0x3D) give D83D and lower ten (0x200) give DE00.
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
            units.push_back(static_cast<char16_t>(code));
        // After a malformed sequence this advances by one byte only, so decoding resumes at the
        // very next byte and valid text after the damage is kept.
        i += length;
    }
    return units;
}

// The reverse of ToUnits. A surrogate without its partner cannot be written as UTF-8 and becomes
// U+FFFD, so such a string does not survive a round trip.
std::string ToUTF8(const std::u16string& units)
{
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        unsigned long code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            // Joins a pair into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
            // 0x1F600. The extra increment keeps the low half from being read again as a lone
            // surrogate.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        if (code < 0x80)
            text.push_back(static_cast<char>(code));
        else if (code < 0x800)
        {
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            text.push_back(static_cast<char>(0xE0 | (code >> 12)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
        {
            text.push_back(static_cast<char>(0xF0 | (code >> 18)));
            text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return text;
}

id StringWithUTF8String(id, SEL, const char* utf8)
{
    return Send<id>(NSString::Create(utf8 != nullptr ? utf8 : ""), "autorelease");
}

Class BuildStringClass()
{
    Class cls = AllocateNativeClass<NSString>("NSString", GetRootClass());
    AddMethod<&NSString::InitWithUTF8String>(cls, "initWithUTF8String:");
    AddMethod<&NSString::UTF8String>(cls, "UTF8String");
    AddMethod<&NSString::Length>(cls, "length");
    AddMethod<&NSString::CharacterAtIndex>(cls, "characterAtIndex:");
    AddMethod<&NSString::IsEqualToString>(cls, "isEqualToString:");
    // A class method belongs to the metaclass, which object_getClass answers for a class; added to
    // cls itself it would answer instances instead.
    AddMethod(object_getClass(cls), "stringWithUTF8String:", &StringWithUTF8String);
    objc_registerClassPair(cls);
    return cls;
}

Class BuildArrayClass()
{
    Class cls = AllocateNativeClass<NSArray>("NSArray", GetRootClass());
    AddMethod<&NSArray::Count>(cls, "count");
    AddMethod<&NSArray::ObjectAtIndex>(cls, "objectAtIndex:");
    AddMethod<&NSArray::IndexOfObject>(cls, "indexOfObject:");
    objc_registerClassPair(cls);
    return cls;
}

Class BuildMutableArrayClass()
{
    // Asking NSArray for its class here makes sure the superclass is built and registered before
    // its subclass, whichever of the two is requested first.
    Class cls = AllocateNativeClass<NSMutableArray>("NSMutableArray", NSArray::GetNativeClass());
    AddMethod<&NSMutableArray::InitWithCapacity>(cls, "initWithCapacity:");
    AddMethod<&NSMutableArray::AddObject>(cls, "addObject:");
    AddMethod<&NSMutableArray::RemoveAllObjects>(cls, "removeAllObjects");
    objc_registerClassPair(cls);
    return cls;
}

Class BuildDataClass()
{
    Class cls = AllocateNativeClass<NSData>("NSData", GetRootClass());
    AddMethod<&NSData::InitWithBytesLength>(cls, "initWithBytes:length:");
    AddMethod<&NSData::Bytes>(cls, "bytes");
    AddMethod<&NSData::Length>(cls, "length");
    objc_registerClassPair(cls);
    return cls;
}

id BundleWithPath(id, SEL, id path)
{
    // A path that is nil or not a string makes the cast give null, and the answer is then nil, as
    // it is when no bundle can be made.
    const NSString* text = dynamic_cast<const NSString*>(path);
    NSBundle* bundle = text != nullptr ? NSBundle::Create(text->GetUTF8()) : nullptr;
    return bundle != nullptr ? Send<id>(bundle, "autorelease") : nullptr;
}

Class BuildBundleClass()
{
    Class cls = AllocateNativeClass<NSBundle>("NSBundle", GetRootClass());
    AddMethod<&NSBundle::ClassNamed>(cls, "classNamed:");
    AddMethod<&NSBundle::Load>(cls, "load");
    AddMethod(object_getClass(cls), "bundleWithPath:", &BundleWithPath);
    objc_registerClassPair(cls);
    return cls;
}

} // namespace

// ---------------------------------------------------------------------------

NSBundle::NSBundle(Class cls) : CObject(cls) {}

NSBundle::~NSBundle() { CFRelease(m_bundle); }

Class NSBundle::GetNativeClass()
{
    static Class cls = BuildBundleClass();
    return cls;
}

NSBundle* NSBundle::Create(const char* path)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
    CFURLRef url = text != nullptr ? CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true) : nullptr;
    CFBundleRef made = url != nullptr ? CFBundleCreate(nullptr, url) : nullptr;
    // The path string and URL served only to make the bundle. The reference in `made` passes to
    // the NSBundle below, whose destructor releases it.
    CFRelease(url);
    CFRelease(text);
    if (made == nullptr)
        return nullptr;
    NSBundle* bundle = new NSBundle;
    bundle->m_bundle = made;
    return bundle;
}

bool NSBundle::Load() { return CFBundleLoadExecutable(m_bundle) != 0; }

Class NSBundle::ClassNamed(NSString* name)
{
    // Loading comes before the lookup because the bundle's code registers its classes as it is
    // loaded. A failed load answers nil even if a class of that name exists elsewhere.
    if (name == nullptr || !Load())
        return nullptr;
    return objc_getClass(name->GetUTF8());
}

// ---------------------------------------------------------------------------

NSString::NSString(Class cls) : CObject(cls) {}

Class NSString::GetNativeClass()
{
    static Class cls = BuildStringClass();
    return cls;
}

NSString* NSString::Create(const char* utf8)
{
    NSString* string = new NSString;
    string->Assign(utf8);
    return string;
}

NSString* NSString::CreateWithUnits(const std::u16string& units)
{
    NSString* string = new NSString;
    string->AssignUnits(units);
    return string;
}

const char* NSString::TextOf(id object)
{
    // The pointer answered for a string belongs to that string and is good only until it is
    // reassigned or destroyed; callers that keep the text must copy it.
    const NSString* string = dynamic_cast<const NSString*>(object);
    return string != nullptr ? string->GetUTF8() : "";
}

void NSString::Assign(const char* utf8)
{
    m_units = ToUnits(utf8 != nullptr ? utf8 : "");
    // Made from the units rather than copied from the input, so both forms describe the same text.
    // GetUTF8 therefore shows U+FFFD where the given bytes were malformed.
    m_utf8 = ToUTF8(m_units);
}

void NSString::AssignUnits(const std::u16string& units)
{
    // The units are kept exactly as given, even a lone surrogate, which only the UTF-8 copy
    // replaces. A zero unit counts in Length but ends the text for readers of GetUTF8.
    m_units = units;
    m_utf8 = ToUTF8(units);
}

NSString* NSString::InitWithUTF8String(const char* utf8)
{
    if (utf8 == nullptr)
    {
        ReportMessage(EMessageLevel::kError, "initWithUTF8String: was given no text.");
        utf8 = "";
    }
    Assign(utf8);
    return this;
}

unsigned short NSString::CharacterAtIndex(NSUInteger index) const
{
    // The index counts UTF-16 units, so a character outside the basic plane takes two indexes, one
    // for each surrogate.
    if (index >= m_units.size())
    {
        ReportMessage(EMessageLevel::kError, "characterAtIndex: %lu is beyond the string's %lu characters.", index,
                      static_cast<unsigned long>(m_units.size()));
        return 0;
    }
    return m_units[index];
}

bool NSString::IsEqualToString(NSString* other) const { return other != nullptr && other->m_units == m_units; }

NSArray::NSArray(Class cls) : CObject(cls) {}

// Assigning an empty list gives back the array's reference to each element.
NSArray::~NSArray() { Assign({}); }

Class NSArray::GetNativeClass()
{
    static Class cls = BuildArrayClass();
    return cls;
}

NSArray* NSArray::Create(const std::vector<id>& objects)
{
    NSArray* array = new NSArray;
    array->Assign(objects);
    return array;
}

void NSArray::Assign(const std::vector<id>& objects)
{
    // The new objects are retained before the old ones are released, so an object in both lists
    // never drops to zero in between. Elements must not be null. The old list is moved aside
    // first, so code run by a release already finds the new contents.
    for (id object : objects)
        object->Retain();
    std::vector<id> previous;
    previous.swap(m_objects);
    m_objects = objects;
    for (id object : previous)
        object->Release();
}

id NSArray::ObjectAtIndex(NSUInteger index) const
{
    if (index >= m_objects.size())
    {
        ReportMessage(EMessageLevel::kError, "objectAtIndex: %lu is beyond the array's %lu objects.", index,
                      static_cast<unsigned long>(m_objects.size()));
        return nullptr;
    }
    // The array keeps its reference; a caller that needs the object beyond the array's hold on it
    // must retain it.
    return m_objects[index];
}

NSUInteger NSArray::IndexOfObject(id object) const
{
    const NSString* string = dynamic_cast<const NSString*>(object);
    for (std::size_t i = 0; i < m_objects.size(); ++i)
    {
        if (m_objects[i] == object)
            return i;
        // Strings match by content, so a newly made "b" is found at index 1 of ["a", "b"]. Other
        // objects match by identity alone.
        const NSString* other = dynamic_cast<const NSString*>(m_objects[i]);
        if (string != nullptr && other != nullptr && other->GetUnits() == string->GetUnits())
            return i;
    }
    return NSNotFound;
}

NSMutableArray::NSMutableArray(Class cls) : NSArray(cls) {}

Class NSMutableArray::GetNativeClass()
{
    static Class cls = BuildMutableArrayClass();
    return cls;
}

NSMutableArray* NSMutableArray::InitWithCapacity(NSUInteger capacity)
{
    // Reserves room only: the count stays as it was, and the array can still grow beyond the
    // capacity.
    m_objects.reserve(capacity);
    return this;
}

void NSMutableArray::AddObject(id object)
{
    if (object == nullptr)
    {
        ReportMessage(EMessageLevel::kError, "addObject: was given no object.");
        return;
    }
    // This reference is given back by Assign, which both RemoveAllObjects and the destructor call.
    object->Retain();
    m_objects.push_back(object);
}

void NSMutableArray::RemoveAllObjects() { Assign({}); }

NSData::NSData(Class cls) : CObject(cls) {}

Class NSData::GetNativeClass()
{
    static Class cls = BuildDataClass();
    return cls;
}

NSData* NSData::Create(const void* bytes, NSUInteger length)
{
    return (new NSData)->InitWithBytesLength(bytes, length);
}

NSData* NSData::InitWithBytesLength(const void* bytes, NSUInteger length)
{
    if (bytes == nullptr && length != 0)
    {
        ReportMessage(EMessageLevel::kError, "initWithBytes:length: was given no bytes for %lu bytes.", length);
        // Without bytes to read the length must drop to zero, or the copy below would run from a
        // null pointer. The result is empty data, not nil.
        length = 0;
    }
    const unsigned char* begin = static_cast<const unsigned char*>(bytes);
    m_bytes.assign(begin, begin + length);
    return this;
}

// Registers the classes while the program starts, so a lookup by name finds them before any C++
// code has created an instance. Other static initialisers may run earlier: they go through the
// same GetNativeClass and build the class themselves. The chain stops at the first null class.
static const bool s_foundationClassesMade = NSString::GetNativeClass() != nullptr && NSArray::GetNativeClass() != nullptr &&
                                           NSMutableArray::GetNativeClass() != nullptr && NSData::GetNativeClass() != nullptr &&
                                           NSBundle::GetNativeClass() != nullptr;
