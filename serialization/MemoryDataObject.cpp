/*
 * Keeps named, typed buffers in a table and moves them between streams in two forms. Copying lets
 * each buffer write itself under its own name into the target, which may be a second memory
 * object. The list form numbers the entries and stores name and buffer apart; DeSerialize empties
 * the table and rebuilds it from them.
 */
#include "serialization/MemoryDataObject.h"

#include <climits>
#include <cstring>

#include "foundation/core/CharString.h"
#include "serialization/Serializers.h"

namespace Tavrel {
namespace Serialization {

CMemDataObject::CMemDataObject(const Containers::IConstNamedAttributes* context) : Base(context) {}

// Base cannot be copied, so it starts as an empty table with the other's context and CopyFrom
// fills it.
CMemDataObject::CMemDataObject(const CMemDataObject& other)
    : IReadDataStream(), IWriteDataStream(), ISerialize(), IDeSerialize(), Base(other.m_context)
{
    CopyFrom(other);
}

CMemDataObject& CMemDataObject::operator=(const CMemDataObject& other)
{
    // Without this check, assigning an object to itself would clear the entries it is about to
    // copy.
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
    // Each value is written again through this object's own write methods, so the copy owns its
    // keys and buffers.
    for (CEntriesMap::const_iterator it = other.m_entries.begin(); it != other.m_entries.end(); ++it)
        it->second->WriteTo(*this, it->first);
}

CDataBuffer* CMemDataObject::NewBuffer() const
{
    return new CDataBuffer(m_context);
}

// ---------------------------------------------------------------------------
// Reading

bool CMemDataObject::IsIncremental() const
{
    return false;
}

// ---------------------------------------------------------------------------
// Writing

bool CMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    // The old entry goes before the object is stored, and the new buffer is entered even when
    // SetObject returns false. The comparison can be null because this class's WriteValue never
    // calls it.
    return WriteValue(
        name, [&](CDataBuffer& b) { return b.SetObject(object); }, nullptr);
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
    // The index is only a position in hash order, so the name must be stored with the item: a
    // single entry "a" gives ItemsCount 1, ItemName0 "a" and Item0.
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
    // Emptying comes first: a rejected count leaves an empty table, while a stop inside the loop
    // keeps the items entered so far.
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
                Enter(name, buffer);
                inserted = true;
            }
        }
        // Of two items named "a" the second buffer is deleted here, yet the result stays true.
        if (!inserted)
            delete buffer;
        if (!itemRead || !nameRead || name == nullptr)
            result = false;
        // Enter made its own copy of the key.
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
