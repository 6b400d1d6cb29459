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

#include "serialization/DataBuffer.h"
#include "serialization/DataStream.h"
#include "serialization/MemoryDataStream.h"

namespace Tavrel {
namespace Serialization {

class CMemDataObject : public Detail::TMemoryDataStream<CMemDataObject, CDataBuffer*, CDataBuffer>,
                       public virtual ISerializable
{
    typedef Detail::TMemoryDataStream<CMemDataObject, CDataBuffer*, CDataBuffer> Base;
    friend Base;

public:
    explicit CMemDataObject(const Containers::IConstNamedAttributes* context = nullptr);
    // Takes the other's context and copies every entry.
    CMemDataObject(const CMemDataObject& other);
    // Clears, then copies every entry of the other (the context stays).
    CMemDataObject& operator=(const CMemDataObject& other);
    ~CMemDataObject() override;

    // The reads, GetContext, HasValue, the plain writes, RemoveValue (true
    // also when the name was absent), Clear and GetCount: see
    // TMemoryDataStream.
    bool IsIncremental() const override;
    // True whatever the object's Serialize returned; what it wrote stays.
    bool WriteObject(const char* name, const ISerialize& object) override;

    // Writes every entry into the stream under its name; the AND of the
    // results, true for an empty object.
    bool CopyTo(IWriteDataStream& stream) const;

    // The object as a list of items: "ItemsCount" (int64), then per entry
    // "ItemName<i>" (string) and "Item<i>" (the buffer's "type" and "value").
    bool Serialize(IWriteDataStream& stream) const override;
    bool DeSerialize(const IReadDataStream& stream) override;

    // The buffer stored under the name, or null.
    using Base::GetBuffer;

private:
    static const CDataBuffer* BufferOf(CDataBuffer* buffer) { return buffer; }
    static void ReleaseEntry(CDataBuffer* buffer) { delete buffer; }
    // Every write: replaces the entry by a new buffer holding the value and
    // returns the buffer's result.
    template <class Store, class Equals>
    bool WriteValue(const char* name, Store store, Equals)
    {
        if (name == nullptr)
            return false;
        RemoveValue(name);
        CDataBuffer* buffer = NewBuffer();
        const bool result = store(*buffer);
        Enter(name, buffer);
        return result;
    }

    CDataBuffer* NewBuffer() const;
    void CopyFrom(const CMemDataObject& other);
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
