#include "serialization/ObjectClipboard.h"

#include <climits>
#include <cstring>
#include <string>

#include "foundation/containers/Containers.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "serialization/Clipboard.h"
#include "serialization/XMLDataObject.h"

namespace Tavrel {
namespace Serialization {

namespace {

const char* const kRootName = "ClipboardData";
const char* const kDataTypeName = "DataType";
const char* const kDataName = "Data";
const char* const kKeyEnd = "]-";

// The parts of a clipboard type name of this program.
struct CEntryName
{
    std::string key;
    std::string type;
};

// False for a name that is not ours: without the prefix or without "]-".
bool ParseEntryName(const char* name, CEntryName& parts)
{
    if (name == nullptr)
        return false;
    const std::size_t prefixLength = std::strlen(kPrivateClipboardTypePrefix);
    if (std::strncmp(name, kPrivateClipboardTypePrefix, prefixLength) != 0)
        return false;
    const char* keyStart = name + prefixLength;
    const char* keyEnd = std::strstr(keyStart, kKeyEnd);
    if (keyEnd == nullptr)
        return false;
    parts.key.assign(keyStart, static_cast<std::size_t>(keyEnd - keyStart));
    parts.type.assign(keyEnd + std::strlen(kKeyEnd));
    return true;
}

bool KeyMatches(const CEntryName& parts, const char* key)
{
    return key == nullptr || parts.key == key;
}

bool IsRegisteredFor(const std::string& classId, const char* interfaceId)
{
    return Runtime::IsObjectFactoryRegistered(classId.c_str(), interfaceId);
}

// The entry an id accepts: its own type part, or a class registered for the
// id as interface; a null id accepts any entry.
bool TypeMatches(const CEntryName& parts, const char* id)
{
    if (id == nullptr)
        return true;
    return parts.type == id || IsRegisteredFor(parts.type, id);
}

// Walks the clipboard's type names in its order.
class CEntryWalker
{
public:
    explicit CEntryWalker(const System::IClipboard* clipboard)
        : m_iterator(clipboard != nullptr ? clipboard->GetFormats() : nullptr)
    {
        if (m_iterator != nullptr)
            m_iterator->GoFirst();
    }
    ~CEntryWalker() { delete m_iterator; }

    CEntryWalker(const CEntryWalker&) = delete;
    CEntryWalker& operator=(const CEntryWalker&) = delete;

    // The next type name of this program with the key; false at the end.
    bool Next(const char* key, std::string& typeName, CEntryName& parts)
    {
        while (m_iterator != nullptr && !m_iterator->IsEnd())
        {
            // The name is the iterator's until it moves: keep a copy.
            const char* name = m_iterator->GetValue();
            std::string copy(name != nullptr ? name : "");
            m_iterator->GoNext();
            if (name == nullptr)
                continue;
            if (ParseEntryName(copy.c_str(), parts) && KeyMatches(parts, key))
            {
                typeName.swap(copy);
                return true;
            }
        }
        return false;
    }

private:
    Containers::IConstValueIterator<const char*>* m_iterator;
};

// Fetches the entry's bytes and parses them. The text ends at the first zero
// byte within the buffer or at the buffer's end, whichever comes first: the
// data need not carry its terminator.
bool LoadEntry(const System::IClipboard* clipboard, const std::string& typeName, CXmlDataObject& xml)
{
    Core::IConstBuffer* buffer = clipboard->GetData(typeName.c_str());
    if (buffer == nullptr)
        return false;
    const char* text = static_cast<const char*>(buffer->GetData());
    const std::size_t size = buffer->GetSize();
    bool loaded = false;
    if (text != nullptr && size != 0)
    {
        const void* zero = std::memchr(text, 0, size);
        const std::size_t length = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size;
        loaded = xml.LoadFromString(text, length);
    }
    delete buffer;
    return loaded;
}

// The "DataType" of the entry; false when it cannot be fetched, parsed or
// has none.
bool ReadDataType(const System::IClipboard* clipboard, const std::string& typeName, std::string& dataType)
{
    CXmlDataObject xml(kRootName, kXmlModeAttributes);
    if (!LoadEntry(clipboard, typeName, xml))
        return false;
    char* text = nullptr;
    if (!xml.ReadString(kDataTypeName, text) || text == nullptr)
    {
        delete[] text;
        return false;
    }
    dataType = text;
    delete[] text;
    return true;
}

} // namespace

CObjectClipboard::CObjectClipboard(System::IClipboard* clipboard) : m_clipboard(clipboard) {}

CObjectClipboard::~CObjectClipboard() {}

bool CObjectClipboard::Clear()
{
    return m_clipboard != nullptr && m_clipboard->Clear();
}

bool CObjectClipboard::Copy(const ISerialize& object, const char* typeName, const char* dataType, const char* key)
{
    if (m_clipboard == nullptr)
        return false;

    Core::CCharString type;
    System::MakePrivateClipboardType(typeName, key, type);

    CXmlDataObject xml(kRootName, kXmlModeAttributes);
    if (dataType != nullptr && !xml.WriteString(kDataTypeName, dataType))
        return false;
    if (!xml.WriteObject(kDataName, object))
        return false;

    char* text = nullptr;
    if (!xml.PrintToString(text) || text == nullptr)
    {
        delete[] text;
        return false;
    }
    const std::size_t length = std::strlen(text);
    bool result = false;
    if (length < static_cast<std::size_t>(INT_MAX))
        result = m_clipboard->SetData(text, static_cast<int>(length + 1), type.GetString());
    delete[] text;
    return result;
}

bool CObjectClipboard::CopyTypedObject(const ITypeSerializable& object, const char* typeName, const char* key)
{
    const char* dataType = object.GetTypeId();
    return Copy(object, typeName != nullptr ? typeName : dataType, dataType, key);
}

bool CObjectClipboard::CopyObject(const ISerialize& object, const char* typeName, const char* key)
{
    return Copy(object, typeName, nullptr, key);
}

bool CObjectClipboard::CanPaste(const char* id, const char* key) const
{
    CEntryWalker walker(m_clipboard);
    std::string typeName;
    CEntryName parts;
    while (walker.Next(key, typeName, parts))
    {
        if (TypeMatches(parts, id))
            return true;
    }
    return false;
}

bool CObjectClipboard::Paste(IDeSerialize& object, const char* id, const char* key) const
{
    CEntryWalker walker(m_clipboard);
    std::string typeName;
    CEntryName parts;
    while (walker.Next(key, typeName, parts))
    {
        if (!TypeMatches(parts, id))
            continue;
        // Only the first matching entry is tried.
        CXmlDataObject xml(kRootName, kXmlModeAttributes);
        if (!LoadEntry(m_clipboard, typeName, xml))
            return false;
        return xml.ReadObject(kDataName, object);
    }
    return false;
}

bool CObjectClipboard::CanPasteAs(const char* interfaceId, const char* key) const
{
    if (interfaceId == nullptr)
        return false;
    CEntryWalker walker(m_clipboard);
    std::string typeName;
    CEntryName parts;
    while (walker.Next(key, typeName, parts))
    {
        if (IsRegisteredFor(parts.type, interfaceId))
            return true;
        if (parts.type == interfaceId)
        {
            // Filed under the interface itself: the stored class decides.
            std::string dataType;
            return ReadDataType(m_clipboard, typeName, dataType) && IsRegisteredFor(dataType, interfaceId);
        }
    }
    return false;
}

void* CObjectClipboard::CreatePastedObject(const char* interfaceId, const char* key) const
{
    if (interfaceId == nullptr)
        return nullptr;
    CEntryWalker walker(m_clipboard);
    std::string typeName;
    CEntryName parts;
    while (walker.Next(key, typeName, parts))
    {
        if (parts.type != interfaceId && !IsRegisteredFor(parts.type, interfaceId))
            continue;
        std::string dataType;
        if (!ReadDataType(m_clipboard, typeName, dataType))
            return nullptr;
        return Runtime::CreateObject(dataType.c_str(), interfaceId);
    }
    return nullptr;
}

} // namespace Serialization
} // namespace Tavrel
