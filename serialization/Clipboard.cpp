/*
 * Stores and fetches raw bytes on an AppKit pasteboard under string type names, by sending
 * Objective-C messages from C++. Reference counts are kept by hand: what is made with alloc is
 * released in the same method, and autoreleased results end with a local pool. Results handed to
 * callers are therefore wrapped in objects that retain the underlying data or type list before
 * that pool drains.
 */
#include "serialization/Clipboard.h"

#include "platform/appkit/Pasteboard.h"
#include "platform/corefoundation/AutoreleasePool.h"

using Tavrel::Platform::CAutoreleasePoolGuard;
using Tavrel::Platform::Send;

namespace Tavrel {
namespace System {

namespace {

const char* const kPrivateTypePrefix = "_OrvaneAudio_-[";
const char* const kPrivateTypeKindEnd = "]-";

// The caller owns the string and must release it. Text must not be null, which the public methods
// check beforehand.
id MakeString(const char* text)
{
    return Send<id>(Send<id>(objc_getClass("NSString"), "alloc"), "initWithUTF8String:", text);
}

} // namespace

// Null selects the general pasteboard. Either way the object is retained, to balance the release
// in the destructor.
CClipboard::CClipboard(id pasteboard)
    : m_pasteboard(pasteboard != nullptr ? pasteboard : Send<id>(objc_getClass("NSPasteboard"), "generalPasteboard"))
{
    Send<id>(m_pasteboard, "retain");
}

CClipboard::~CClipboard() { Send<void>(m_pasteboard, "release"); }

// Any Objective-C object can be passed to the constructor; this check keeps pasteboard messages
// from reaching one of another class.
bool CClipboard::IsPasteboard() const
{
    return m_pasteboard != nullptr && Send<bool>(m_pasteboard, "isKindOfClass:", objc_getClass("NSPasteboard"));
}

bool CClipboard::Clear()
{
    if (!IsPasteboard())
        return false;
    // A declaration replaces the earlier types, so declaring none clears them.
    Send<NSInteger>(m_pasteboard, "declareTypes:owner:", nullptr, nullptr);
    return true;
}

bool CClipboard::SetData(const void* data, int size, const char* type)
{
    // A negative length would become a huge one: nothing is read.
    if (!IsPasteboard() || type == nullptr || size < 0 || (data == nullptr && size != 0))
        return false;
    CAutoreleasePoolGuard pool;
    id typeName = MakeString(type);
    id types = Send<id>(m_pasteboard, "types");
    // A type must be declared before data is set for it. Adding it, unlike declaring anew, keeps
    // the other types, so successive calls can offer one content in several formats.
    if (Send<NSUInteger>(types, "indexOfObject:", typeName) == NSNotFound)
    {
        id added = NSArray::Create({typeName});
        Send<NSInteger>(m_pasteboard, "addTypes:owner:", added, nullptr);
        Send<void>(added, "release");
    }
    // NSData copies the bytes, so the caller's buffer is free again on return. Null data with size
    // 0 stores an empty item.
    id bytes = Send<id>(Send<id>(objc_getClass("NSData"), "alloc"), "initWithBytes:length:", data,
                        static_cast<NSUInteger>(size));
    const bool stored = Send<bool>(m_pasteboard, "setData:forType:", bytes, typeName);
    Send<void>(bytes, "release");
    Send<void>(typeName, "release");
    return stored;
}

bool CClipboard::HasFormat(const char* type) const
{
    if (!IsPasteboard() || type == nullptr)
        return false;
    CAutoreleasePoolGuard pool;
    id typeName = MakeString(type);
    const bool found = Send<NSUInteger>(Send<id>(m_pasteboard, "types"), "indexOfObject:", typeName) != NSNotFound;
    Send<void>(typeName, "release");
    return found;
}

// Two differing readings mean the contents changed hands in between; -1 means there is no
// pasteboard to ask.
int CClipboard::GetChangeCount() const
{
    if (!IsPasteboard())
        return -1;
    return static_cast<int>(Send<NSInteger>(m_pasteboard, "changeCount"));
}

// Returns a new buffer that the caller owns, or null when the type is absent.
Core::IConstBuffer* CClipboard::GetData(const char* type) const
{
    if (!IsPasteboard() || type == nullptr)
        return nullptr;
    CAutoreleasePoolGuard pool;
    id typeName = MakeString(type);
    id data = Send<id>(m_pasteboard, "dataForType:", typeName);
    Send<void>(typeName, "release");
    if (data == nullptr)
        return nullptr;
    return new CNSDataBuffer(data);
}

Containers::IConstValueIterator<const char*>* CClipboard::GetFormats() const
{
    if (!IsPasteboard())
        return nullptr;
    CAutoreleasePoolGuard pool;
    // The iterator starts at its end state, so the caller has to call GoFirst before reading.
    return new COSXClipboardFormatsIter(Send<id>(m_pasteboard, "types"));
}

IClipboard* GetClipboard()
{
    // Built on the first call and shared by all callers, who must not delete it.
    static CClipboard clipboard;
    return &clipboard;
}

// Overwrites result. Kind "a" and name "b" give the prefix followed by "a]-b".
void MakePrivateClipboardType(const char* name, const char* kind, Core::CCharString& result)
{
    result = kPrivateTypePrefix;
    result.Append(kind);
    result.Append(kPrivateTypeKindEnd);
    result.Append(name);
}

} // namespace System
} // namespace Tavrel

CNSDataBuffer::CNSDataBuffer(id data) : m_data(data) { Send<id>(m_data, "retain"); }

CNSDataBuffer::~CNSDataBuffer() { Send<void>(m_data, "release"); }

// The pointer belongs to the retained data and is good only while this buffer lives.
const void* CNSDataBuffer::GetData() const
{
    return m_data != nullptr ? Send<const void*>(m_data, "bytes") : nullptr;
}

std::size_t CNSDataBuffer::GetSize() const
{
    return m_data != nullptr ? Send<NSUInteger>(m_data, "length") : 0;
}

COSXClipboardFormatsIter::COSXClipboardFormatsIter(id types) : m_types(types), m_index(-1)
{
    Send<id>(m_types, "retain");
}

COSXClipboardFormatsIter::~COSXClipboardFormatsIter() { Send<void>(m_types, "release"); }

bool COSXClipboardFormatsIter::IsEnd() const { return m_index == -1; }

void COSXClipboardFormatsIter::Reset() { m_index = -1; }

void COSXClipboardFormatsIter::GoFirst()
{
    m_index = 0;
    TakeValue();
}

void COSXClipboardFormatsIter::GoNext()
{
    // Without this, stepping past the end would turn -1 into 0 and start the walk again.
    if (m_index == -1)
        return;
    ++m_index;
    TakeValue();
}

const char* COSXClipboardFormatsIter::GetValue() const { return m_value.GetString(); }

// Loads the value at the index or falls back to the end state. With two types, indexes 0 and 1
// load and 2 resets to -1.
void COSXClipboardFormatsIter::TakeValue()
{
    const NSUInteger count = m_types != nullptr ? Send<NSUInteger>(m_types, "count") : 0;
    if (m_index < 0 || static_cast<NSUInteger>(m_index) >= count)
    {
        m_index = -1;
        m_value = "";
        return;
    }
    id type = Send<id>(m_types, "objectAtIndex:", static_cast<NSUInteger>(m_index));
    const bool isString = type != nullptr && Send<bool>(type, "isKindOfClass:", objc_getClass("NSString"));
    // An entry that is not a string reads as empty text but does not end the walk.
    m_value = isString ? Send<const char*>(type, "UTF8String") : "";
}
