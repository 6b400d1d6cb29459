#include "serialization/MemoryDataObject.h"

#include <climits>
#include <cstring>

#include "foundation/core/CharString.h"
#include "serialization/Serializers.h"

namespace Tavrel {
namespace Serialization {

namespace {

// The first prime above 10 in the map's prime list.
const std::size_t kInitialBuckets = 17;

char* CopyName(const char* name)
{
    std::size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

} // namespace

CMemDataObject::CMemDataObject(const Containers::IConstNamedAttributes* context)
    : m_entries(kInitialBuckets), m_context(context)
{
    m_entries.max_load_factor(CoreUtilities::kMaxLoadFactor);
}

CMemDataObject::CMemDataObject(const CMemDataObject& other)
    : IReadDataStream(), IWriteDataStream(), ISerialize(), IDeSerialize(),
      m_entries(kInitialBuckets), m_context(other.m_context)
{
    m_entries.max_load_factor(CoreUtilities::kMaxLoadFactor);
    CopyFrom(other);
}

CMemDataObject& CMemDataObject::operator=(const CMemDataObject& other)
{
    if (this != &other)
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CMemDataObject::~CMemDataObject()
{
    Clear();
}

void CMemDataObject::CopyFrom(const CMemDataObject& other)
{
    for (CEntriesMap::const_iterator it = other.m_entries.begin(); it != other.m_entries.end(); ++it)
        it->second->WriteTo(*this, it->first);
}

CDataBuffer* CMemDataObject::NewBuffer() const
{
    return new CDataBuffer(m_context);
}

void CMemDataObject::Insert(const char* name, CDataBuffer* buffer)
{
    m_entries.emplace(CopyName(name), buffer);
}

const CDataBuffer* CMemDataObject::GetBuffer(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    CEntriesMap::const_iterator it = m_entries.find(name);
    return it != m_entries.end() ? it->second : nullptr;
}

// ---------------------------------------------------------------------------
// Reading

bool CMemDataObject::IsIncremental() const
{
    return false;
}

bool CMemDataObject::ReadBool(const char* name, bool& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->GetBool(value);
}

bool CMemDataObject::ReadInt32(const char* name, std::int32_t& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->GetInt32(value);
}

bool CMemDataObject::ReadInt64(const char* name, std::int64_t& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->GetInt64(value);
}

bool CMemDataObject::ReadFloat(const char* name, float& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->GetFloat(value);
}

bool CMemDataObject::ReadDouble(const char* name, double& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->GetDouble(value);
}

bool CMemDataObject::ReadString(const char* name, char*& text) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->GetString(text);
}

bool CMemDataObject::ReadNewData(const char* name, void*& data, unsigned int& count) const
{
    unsigned long count2 = 0;
    if (!ReadNewData(name, data, count2))
        return false;
    count = static_cast<unsigned int>(count2);
    return true;
}

bool CMemDataObject::ReadNewData(const char* name, void*& data, unsigned long& count) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->GetNewData(data, count);
}

bool CMemDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->GetObject(object);
}

bool CMemDataObject::ReadData(const char* name, void* buffer, unsigned int& count) const
{
    const CDataBuffer* stored = GetBuffer(name);
    return stored != nullptr && stored->GetData(buffer, count);
}

const Containers::IConstNamedAttributes* CMemDataObject::GetContext() const
{
    return m_context;
}

bool CMemDataObject::HasValue(const char* name) const
{
    return GetBuffer(name) != nullptr;
}

// ---------------------------------------------------------------------------
// Writing

#define TAVREL_MEM_WRITE(setter, ...)                                                                   \
    if (name == nullptr)                                                                                \
        return false;                                                                                   \
    RemoveValue(name);                                                                                  \
    CDataBuffer* buffer = NewBuffer();                                                                  \
    bool result = buffer->setter(__VA_ARGS__);                                                          \
    Insert(name, buffer);                                                                               \
    return result;

bool CMemDataObject::WriteBool(const char* name, const bool& value)
{
    TAVREL_MEM_WRITE(SetBool, value)
}

bool CMemDataObject::WriteInt32(const char* name, const std::int32_t& value)
{
    TAVREL_MEM_WRITE(SetInt32, value)
}

bool CMemDataObject::WriteInt64(const char* name, const std::int64_t& value)
{
    TAVREL_MEM_WRITE(SetInt64, value)
}

bool CMemDataObject::WriteFloat(const char* name, const float& value)
{
    TAVREL_MEM_WRITE(SetFloat, value)
}

bool CMemDataObject::WriteDouble(const char* name, const double& value)
{
    TAVREL_MEM_WRITE(SetDouble, value)
}

bool CMemDataObject::WriteString(const char* name, const char* text)
{
    TAVREL_MEM_WRITE(SetString, text)
}

bool CMemDataObject::WriteData(const char* name, const void* data, unsigned int count)
{
    TAVREL_MEM_WRITE(SetData, data, count)
}

bool CMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    TAVREL_MEM_WRITE(SetObject, object)
}

#undef TAVREL_MEM_WRITE

bool CMemDataObject::RemoveValue(const char* name)
{
    if (name == nullptr)
        return true;
    CEntriesMap::iterator it = m_entries.find(name);
    if (it != m_entries.end())
    {
        const char* key = it->first;
        CDataBuffer* buffer = it->second;
        m_entries.erase(it);
        delete[] key;
        delete buffer;
    }
    return true;
}

void CMemDataObject::Clear()
{
    for (CEntriesMap::iterator it = m_entries.begin(); it != m_entries.end(); ++it)
    {
        delete it->second;
        delete[] it->first;
    }
    m_entries.clear();
}

bool CMemDataObject::CopyTo(IWriteDataStream& stream) const
{
    bool result = true;
    for (CEntriesMap::const_iterator it = m_entries.begin(); it != m_entries.end(); ++it)
    {
        if (!it->second->WriteTo(stream, it->first))
            result = false;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Serialisation as a list of items

bool CMemDataObject::Serialize(IWriteDataStream& stream) const
{
    bool result = stream.WriteInt64("ItemsCount", static_cast<std::int64_t>(m_entries.size()));
    int index = 0;
    Core::CCharString key;
    for (CEntriesMap::const_iterator it = m_entries.begin(); it != m_entries.end(); ++it, ++index)
    {
        MakeListItemKey("ItemName", index, key);
        if (!stream.WriteString(key.GetString(), it->first))
            result = false;
        MakeListItemKey("Item", index, key);
        if (!stream.WriteObject(key.GetString(), *it->second))
            result = false;
    }
    return result;
}

bool CMemDataObject::DeSerialize(const IReadDataStream& stream)
{
    Clear();
    std::int64_t count = 0;
    bool result = stream.ReadInt64("ItemsCount", count);

    // The count comes from stored data: a negative count, or one larger than
    // the keys an int index can build, cannot be right.
    if (count < 0 || count > INT_MAX)
        return false;

    Core::CCharString itemKey;
    Core::CCharString nameKey;
    for (int i = 0; i < static_cast<int>(count); ++i)
    {
        MakeListItemKey("Item", i, itemKey);
        MakeListItemKey("ItemName", i, nameKey);
        // A stream holding `count` items has entries for every index; the
        // first index with neither entry shows that the count is larger than
        // what the stream holds, so the loop never runs past the stored data.
        if (!stream.HasValue(itemKey.GetString()) && !stream.HasValue(nameKey.GetString()))
            return false;

        CDataBuffer* buffer = NewBuffer();
        bool itemRead = stream.ReadObject(itemKey.GetString(), *buffer);
        char* name = nullptr;
        bool nameRead = stream.ReadString(nameKey.GetString(), name);
        bool inserted = false;
        if (itemRead && nameRead && name != nullptr)
        {
            // The entry read first stays.
            if (m_entries.find(name) == m_entries.end())
            {
                Insert(name, buffer);
                inserted = true;
            }
        }
        if (!inserted)
            delete buffer;
        if (!itemRead || !nameRead || name == nullptr)
            result = false;
        delete[] name;
    }
    return result;
}

// ---------------------------------------------------------------------------

bool CMemDataObjectWriter::Serialize(IWriteDataStream& stream) const
{
    if (m_object == nullptr)
        return false;
    return m_object->CopyTo(stream);
}

} // namespace Serialization
} // namespace Tavrel
