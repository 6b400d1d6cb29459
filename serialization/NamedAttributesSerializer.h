#pragma once

// Writing a named-attributes table to a data stream and reading it back.
//
// Stream form: one nested object "namedValues" holding a list with the prefix
// "item": itemCount (int32) and item0, item1, ... each a nested object with the
// string entries "name" and "value". Pairs are stored sorted by name (strcmp
// order), so the same table always gives the same stream.
//
//   CNamedAttributes table;
//   stream.WriteObject("attributes", CNamedAttributesSerializer(table));
//   CNamedAttributesDeSerializer reader(table);
//   stream.ReadObject("attributes", reader);

#include "foundation/containers/NamedAttributes.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Serialization {

// Writes a table it does not own.
class CNamedAttributesSerializer : public virtual ISerialize
{
public:
    explicit CNamedAttributesSerializer(const Containers::IConstNamedAttributes& table) : m_table(&table) {}

    bool Serialize(IWriteDataStream& stream) const override;

private:
    const Containers::IConstNamedAttributes* m_table;
};

// Fills a table it does not own. From a full stream the table becomes exactly
// the stored pairs (empty, and false, when they cannot all be read); from an
// incremental stream the stored items update the table's pairs by position in
// name order, what the stream lacks keeps its value, and the result is true.
class CNamedAttributesDeSerializer : public virtual IDeSerialize
{
public:
    explicit CNamedAttributesDeSerializer(Containers::INamedAttributes& table) : m_table(&table) {}

    bool DeSerialize(const IReadDataStream& stream) override;

private:
    Containers::INamedAttributes* m_table;
};

// Both over one table, so that a table can stand wherever a serialisable
// object is expected (for example in a TSerializableNamedPointer). Owns
// nothing.
class CSerializableNamedAttributes : public virtual ISerializable
{
public:
    explicit CSerializableNamedAttributes(Containers::INamedAttributes& table)
        : m_serializer(table), m_deSerializer(table)
    {
    }

    bool Serialize(IWriteDataStream& stream) const override { return m_serializer.Serialize(stream); }
    bool DeSerialize(const IReadDataStream& stream) override { return m_deSerializer.DeSerialize(stream); }

private:
    CNamedAttributesSerializer m_serializer;
    CNamedAttributesDeSerializer m_deSerializer;
};

} // namespace Serialization
} // namespace Tavrel
