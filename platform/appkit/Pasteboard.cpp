/*
 * Keeps the clipboard as a list of entries, each a copied type name with optional data, behind one
 * recursive lock. Declaring types empties the list and refills it, storing data fills an entry
 * that is already there, and reading looks the entry up by name and hands its data out
 * autoreleased. The text methods are a layer over the data methods that converts to and from
 * UTF-8. An array of the type names is kept beside the list and rebuilt when types are declared or
 * added.
 */
#include "platform/appkit/Pasteboard.h"

#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/objc/Diagnostics.h"

using namespace Tavrel::Platform;

namespace {

NSPasteboard* GeneralPasteboard(id, SEL) { return NSPasteboard::GetGeneral(); }

Class BuildPasteboardClass()
{
    Class cls = AllocateNativeClass<NSPasteboard>("NSPasteboard", GetRootClass());
    AddMethod<&NSPasteboard::DeclareTypesOwner>(cls, "declareTypes:owner:");
    AddMethod<&NSPasteboard::AddTypesOwner>(cls, "addTypes:owner:");
    AddMethod<&NSPasteboard::ClearContents>(cls, "clearContents");
    AddMethod<&NSPasteboard::Types>(cls, "types");
    AddMethod<&NSPasteboard::SetDataForType>(cls, "setData:forType:");
    AddMethod<&NSPasteboard::DataForType>(cls, "dataForType:");
    AddMethod<&NSPasteboard::SetStringForType>(cls, "setString:forType:");
    AddMethod<&NSPasteboard::StringForType>(cls, "stringForType:");
    AddMethod<&NSPasteboard::ChangeCount>(cls, "changeCount");
    // Added to the metaclass, because generalPasteboard is sent to the class itself and not to an
    // instance.
    AddMethod<&GeneralPasteboard>(object_getClass(cls), "generalPasteboard");
    objc_registerClassPair(cls);
    return cls;
}

} // namespace

NSString* const NSStringPboardType = NSString::Create("NSStringPboardType");

// The types start as an empty array, not null, because Types and RebuildTypes use the array
// without a check.
NSPasteboard::NSPasteboard(Class cls) : CObject(cls), m_types(NSArray::Create({})) {}

NSPasteboard::~NSPasteboard()
{
    RemoveAll();
    m_types->Release();
}

Class NSPasteboard::GetNativeClass()
{
    static Class cls = BuildPasteboardClass();
    return cls;
}

NSPasteboard* NSPasteboard::GetGeneral()
{
    static NSPasteboard* general = new NSPasteboard;
    return general;
}

// Compares the text of the names, so two separate string objects with equal units are the same
// type. -1 stands for a null or undeclared type.
long NSPasteboard::Find(NSString* type) const
{
    if (type == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        if (m_entries[i].type->GetUnits() == type->GetUnits())
            return static_cast<long>(i);
    }
    return -1;
}

// A name already in the list keeps its place and its data: adding B and C to A and B gives A, B,
// C.
void NSPasteboard::Append(NSString* type)
{
    if (type == nullptr || Find(type) >= 0)
        return;
    // A copy, so that a caller changing its string later changes nothing.
    m_entries.push_back(CEntry{NSString::CreateWithUnits(type->GetUnits()), nullptr});
}

void NSPasteboard::RemoveAll()
{
    for (CEntry& entry : m_entries)
    {
        entry.type->Release();
        if (entry.data != nullptr)
            entry.data->Release();
    }
    m_entries.clear();
}

void NSPasteboard::RebuildTypes()
{
    std::vector<id> types;
    for (const CEntry& entry : m_entries)
        types.push_back(entry.type);
    NSArray* previous = m_types;
    m_types = NSArray::Create(types);
    previous->Release();
}

NSInteger NSPasteboard::DeclareTypesOwner(NSArray* types, id)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    RemoveAll();
    if (types != nullptr)
    {
        // An element that is not a string becomes null in the cast, and Append skips it.
        for (id type : types->GetObjects())
            Append(dynamic_cast<NSString*>(type));
    }
    RebuildTypes();
    // Counts even when there are no new types: the first declaration answers 1, a clearContents
    // after it 2.
    return ++m_changeCount;
}

NSInteger NSPasteboard::AddTypesOwner(NSArray* types, id)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (types != nullptr)
    {
        for (id type : types->GetObjects())
            Append(dynamic_cast<NSString*>(type));
        RebuildTypes();
    }
    return m_changeCount;
}

NSInteger NSPasteboard::ClearContents() { return DeclareTypesOwner(nullptr, nullptr); }

NSArray* NSPasteboard::Types() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Autoreleased, so that a change on another thread cannot free it
    // before the caller retains it.
    m_types->Retain();
    AutoreleaseObject(m_types);
    return m_types;
}

bool NSPasteboard::SetDataForType(NSData* data, NSString* type)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const long index = Find(type);
    if (index < 0 || data == nullptr)
        return false;
    CEntry& entry = m_entries[static_cast<std::size_t>(index)];
    // Retained before the old data is released: when the same object is stored again, releasing
    // first could free it.
    data->Retain();
    if (entry.data != nullptr)
        entry.data->Release();
    entry.data = data;
    return true;
}

NSData* NSPasteboard::DataForType(NSString* type) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const long index = Find(type);
    NSData* data = index < 0 ? nullptr : m_entries[static_cast<std::size_t>(index)].data;
    if (data != nullptr)
    {
        data->Retain();
        AutoreleaseObject(data);
    }
    return data;
}

bool NSPasteboard::SetStringForType(NSString* text, NSString* type)
{
    if (text == nullptr)
        return false;
    NSData* data = NSData::Create(text->GetUTF8(), std::char_traits<char>::length(text->GetUTF8()));
    const bool stored = SetDataForType(data, type);
    // Gives up the reference from Create whether or not the data was stored; stored data lives on
    // by the entry's reference.
    data->Release();
    return stored;
}

NSString* NSPasteboard::StringForType(NSString* type) const
{
    std::string text;
    {
        // DataForType locks again on the same thread, which the recursive mutex allows.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const NSData* data = DataForType(type);
        if (data == nullptr)
            return nullptr;
        const char* bytes = static_cast<const char*>(data->Bytes());
        // The copy supplies the terminating zero that Create needs below; the data itself carries
        // only a length.
        text.assign(bytes != nullptr ? bytes : "", data->Length());
    }
    NSString* string = NSString::Create(text.c_str());
    AutoreleaseObject(string);
    return string;
}

NSInteger NSPasteboard::ChangeCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_changeCount;
}

// Registers the class when the library is loaded, before any C++ code asks for it.
static const bool s_pasteboardClassMade = NSPasteboard::GetNativeClass() != nullptr;
