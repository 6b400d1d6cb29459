#pragma once

// The data stream kept in memory: a table from entry names to typed values
// (CDataBuffer). Used for in-memory copies of object state and for
// resetting an object (an empty memory object is a full stream without
// entries, so every member a reader looks for takes its default).
//
// A memory object can copy its entries into any other stream (CopyTo, or a
// CMemDataObjectWriter handed to WriteObject), and can serialise itself as a
// list of items ("ItemsCount", then "ItemName<i>" and "Item<i>" per entry) so
// that a snapshot can be stored as XML and read back.

#include <cstdint>

#include <boost/unordered_map.hpp>

#include "foundation/core/StringHash.h"
#include "serialization/DataBuffer.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Serialization {

class CMemDataObject : public virtual IReadWriteDataStream, public virtual ISerializable
{
public:
    explicit CMemDataObject(const Containers::IConstNamedAttributes* context = nullptr);
    // Takes the other's context and copies every entry.
    CMemDataObject(const CMemDataObject& other);
    // Clears, then copies every entry of the other (the context stays).
    CMemDataObject& operator=(const CMemDataObject& other);
    ~CMemDataObject() override;

    bool IsIncremental() const override;
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadInt32(const char* name, std::int32_t& value) const override;
    bool ReadInt64(const char* name, std::int64_t& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadString(const char* name, char*& text) const override;
    bool ReadNewData(const char* name, void*& data, unsigned int& count) const override;
    bool ReadNewData(const char* name, void*& data, unsigned long& count) const override;
    bool ReadObject(const char* name, IDeSerialize& object) const override;
    bool ReadData(const char* name, void* buffer, unsigned int& count) const override;
    const Containers::IConstNamedAttributes* GetContext() const override;
    bool HasValue(const char* name) const override;

    bool WriteBool(const char* name, const bool& value) override;
    bool WriteInt32(const char* name, const std::int32_t& value) override;
    bool WriteInt64(const char* name, const std::int64_t& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteData(const char* name, const void* data, unsigned int count) override;
    // True whatever the object's Serialize returned; what it wrote stays.
    bool WriteObject(const char* name, const ISerialize& object) override;

    // True also when the name was absent.
    virtual bool RemoveValue(const char* name);
    virtual void Clear();

    // Writes every entry into the stream under its name; the AND of the
    // results, true for an empty object.
    bool CopyTo(IWriteDataStream& stream) const;

    // The object as a list of items: "ItemsCount" (int64), then per entry
    // "ItemName<i>" (string) and "Item<i>" (the buffer's "type" and "value").
    bool Serialize(IWriteDataStream& stream) const override;
    bool DeSerialize(const IReadDataStream& stream) override;

    // Number of entries.
    std::size_t GetCount() const { return m_entries.size(); }
    // The buffer stored under the name, or null.
    const CDataBuffer* GetBuffer(const char* name) const;

private:
    typedef boost::unordered_map<const char*, CDataBuffer*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        CEntriesMap;

    // Enters the buffer under a copy of the name; the name must be absent.
    void Insert(const char* name, CDataBuffer* buffer);
    CDataBuffer* NewBuffer() const;
    void CopyFrom(const CMemDataObject& other);

    CEntriesMap m_entries; // keys: new[] copies, owned
    const Containers::IConstNamedAttributes* m_context;
};

// Serialising the writer copies the entries of its memory object into the
// target stream; used to store a nested memory object as a plain nested
// object of another stream.
class CMemDataObjectWriter : public virtual ISerialize
{
public:
    explicit CMemDataObjectWriter(const CMemDataObject* object = nullptr) : m_object(object) {}

    bool Serialize(IWriteDataStream& stream) const override;

private:
    const CMemDataObject* m_object; // not owned
};

} // namespace Serialization
} // namespace Tavrel
