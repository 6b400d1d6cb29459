/*
 * Stores two host tables as property values: parameter mapping entries, compared by position, and
 * MIDI connections, kept as a sorted list. Both serialise along the same path: the table opens a
 * nested object through WriteNested or ReadNested, a container serialiser walks the elements
 * inside it, and each element writes or reads its named integers through WriteValues or
 * ReadValues. Absent values count as success on an incremental stream, at the element and again at
 * the table. Changes to the MIDI list go through AddConnection and RemoveConnections, which share
 * the meaning of channel 0, and equality relies on the sorted order.
 */
#include "audio/host/HostTables.h"

#include "serialization/Serializers.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

namespace {

using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;

// Writes every value; true when all writes succeeded.
bool WriteValues(IWriteDataStream& stream, std::initializer_list<std::pair<const char*, std::int32_t>> values)
{
    bool written = true;
    // The call stands before "&& written", so a failed write does not stop the later values from
    // being written.
    for (const auto& value : values)
        written = stream.WriteInt32(value.first, value.second) && written;
    return written;
}

// Reads every value (each left as it was when absent); true when all were
// read, else the stream's IsIncremental.
bool ReadValues(const IReadDataStream& stream, std::initializer_list<std::pair<const char*, std::int32_t*>> values)
{
    bool read = true;
    // As in WriteValues, the read comes first in the expression, so one absent value does not keep
    // the following ones from being read.
    for (const auto& value : values)
        read = stream.ReadInt32(value.first, *value.second) && read;
    return read || stream.IsIncremental();
}

// The mapping entries as the vector readers and writers take them.
class CEntriesVector
{
public:
    explicit CEntriesVector(CParamsMappingTable::CEntries& entries) : m_entries(entries) {}
    int GetSize() const { return m_entries.GetSize(); }
    CParamsMappingTable::PluginParamIndex& operator[](int index) { return m_entries[index]; }
    const CParamsMappingTable::PluginParamIndex& operator[](int index) const { return m_entries[index]; }
    // The flag is part of the signature the vector readers call; it has no effect on these
    // entries.
    void SetSize(int count, bool) { m_entries.SetSize(count); }

private:
    // Refers to the table's own entries, so a resize or read through this adapter changes the
    // table directly, and the adapter must not outlive it.
    CParamsMappingTable::CEntries& m_entries;
};

// Lets a lambda stand where the stream expects a serialisable object, so a nested object needs no
// class of its own. Serialize is const, so the callable must be callable as const.
template <class Write>
class TObjectWriter : public virtual Serialization::ISerialize
{
public:
    explicit TObjectWriter(Write write) : m_write(write) {}
    bool Serialize(IWriteDataStream& stream) const override { return m_write(stream); }

private:
    Write m_write;
};

template <class Read>
class TObjectReader : public virtual Serialization::IDeSerialize
{
public:
    explicit TObjectReader(Read read) : m_read(read) {}
    bool DeSerialize(const IReadDataStream& stream) override { return m_read(stream); }

private:
    Read m_read;
};

// Writes the nested object `name` with `write`; true when the object and
// everything in it were written.
template <class Write>
bool WriteNested(IWriteDataStream& stream, const char* name, Write write)
{
    const TObjectWriter<Write> writer(write);
    return stream.WriteObject(name, writer);
}

template <class Read>
bool ReadNested(const IReadDataStream& stream, const char* name, Read read)
{
    // The reader lives only for this call, which is why the lambdas passed in may capture locals
    // by reference.
    TObjectReader<Read> reader(read);
    return stream.ReadObject(name, reader);
}

} // namespace

template <class Table>
bool TTableValue<Table>::Answers(const char* name)
{
    // Null is ruled out first because strcmp needs two valid strings.
    return name != nullptr && std::strcmp(name, Runtime::TTypeInfo<Table>::TypeId()) == 0;
}

// Answers is defined in this source file, not in the header, so each table type needs its
// instantiation here; without it, other sources that use the type would fail to link.
template class TTableValue<CParamsMappingTable>;
template class TTableValue<CMIDIRoutingTable>;

// ---------------------------------------------------------------------------
// The parameter mapping table

CParamsMappingTable::PluginParamIndex& CParamsMappingTable::PluginParamIndex::Reset()
{
    pluginPropIndex = -1;
    paramIndex = -1;
    return *this;
}

bool CParamsMappingTable::PluginParamIndex::Serialize(IWriteDataStream& stream) const
{
    return WriteValues(stream, {{"pluginPropIndex", pluginPropIndex}, {"paramIndex", paramIndex}});
}

bool CParamsMappingTable::PluginParamIndex::DeSerialize(const IReadDataStream& stream)
{
    return ReadValues(stream, {{"pluginPropIndex", &pluginPropIndex}, {"paramIndex", &paramIndex}});
}

CParamsMappingTable::CParamsMappingTable(int count) : m_entries(count) {}

CParamsMappingTable::CParamsMappingTable(const CParamsMappingTable& other)
    : IDynamicPropertyValue(), TTableValue<CParamsMappingTable>(), m_entries(other.m_entries)
{
}

bool CParamsMappingTable::IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    const CParamsMappingTable* table = Of(other);
    // Equal sizes are settled first, so the loop below can index both tables with one counter.
    if (table == nullptr || table->m_entries.GetSize() != m_entries.GetSize())
        return false;
    for (int i = 0; i < m_entries.GetSize(); ++i)
        if (!(m_entries[i] == table->m_entries[i]))
            return false;
    return true;
}

bool CParamsMappingTable::Serialize(IWriteDataStream& stream) const
{
    // The adapter holds a non-const reference because reading needs one. The adapter itself is
    // const here, so only its const access is available and the entries are not changed.
    CParamsMappingTable::CEntries& entries = const_cast<CParamsMappingTable::CEntries&>(m_entries);
    const CEntriesVector vector(entries);
    return WriteNested(stream, "map", [&](IWriteDataStream& map) {
        return Serialization::TVectorSerializer<CEntriesVector>(vector, "m").Serialize(map);
    });
}

bool CParamsMappingTable::DeSerialize(const IReadDataStream& stream)
{
    CEntriesVector vector(m_entries);
    const bool read = ReadNested(stream, "map", [&](const IReadDataStream& map) {
        return Serialization::TDynamicVectorDeSerializer<CEntriesVector>(vector, "m").DeSerialize(map);
    });
    // ReadNested fails when "map" is absent; for an incremental stream that means no change, so it
    // is reported as success.
    return read || stream.IsIncremental();
}

// ---------------------------------------------------------------------------
// The MIDI routing table

bool CMIDIRoutingTable::MIDIConnection::operator==(const MIDIConnection& other) const
{
    return SameEndpoints(other) && channel == other.channel;
}

bool CMIDIRoutingTable::MIDIConnection::SameEndpoints(const MIDIConnection& other) const
{
    return sourceType == other.sourceType && sourceIndex == other.sourceIndex &&
           destinationType == other.destinationType && destinationIndex == other.destinationIndex;
}

// Compares field by field in the listed order, the first difference deciding: {0, 1, 0, 2, 5}
// sorts before {0, 1, 0, 3, 1} because 2 < 3 is met before the channels. Equal connections give
// false both ways, as list sorting requires, and a field added to the struct belongs here and in
// operator== alike.
bool CMIDIRoutingTable::MIDIConnection::operator<(const MIDIConnection& other) const
{
    const std::int32_t a[] = {sourceType, sourceIndex, destinationType, destinationIndex, channel};
    const std::int32_t b[] = {other.sourceType, other.sourceIndex, other.destinationType, other.destinationIndex,
                              other.channel};
    for (int i = 0; i < 5; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return false;
}

bool CMIDIRoutingTable::MIDIConnection::Serialize(IWriteDataStream& stream) const
{
    return WriteValues(stream, {{"sourceType", sourceType},
                                {"sourceIndex", sourceIndex},
                                {"destinationType", destinationType},
                                {"destinationIndex", destinationIndex},
                                {"channel", channel}});
}

bool CMIDIRoutingTable::MIDIConnection::DeSerialize(const IReadDataStream& stream)
{
    return ReadValues(stream, {{"sourceType", &sourceType},
                               {"sourceIndex", &sourceIndex},
                               {"destinationType", &destinationType},
                               {"destinationIndex", &destinationIndex},
                               {"channel", &channel}});
}

CMIDIRoutingTable::CMIDIRoutingTable(const CMIDIRoutingTable& other)
    : IDynamicPropertyValue(), TTableValue<CMIDIRoutingTable>(), m_connections(other.m_connections)
{
}

bool CMIDIRoutingTable::IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    const CMIDIRoutingTable* table = Of(other);
    // Lists compare element by element in order; since adding and reading both sort, the order in
    // which connections were added does not matter.
    return table != nullptr && table->m_connections == m_connections;
}

bool CMIDIRoutingTable::Serialize(IWriteDataStream& stream) const
{
    return WriteNested(stream, "connections", [&](IWriteDataStream& connections) {
        return Serialization::TStdContainerSerializer<CConnections>(m_connections, "c").Serialize(connections);
    });
}

bool CMIDIRoutingTable::DeSerialize(const IReadDataStream& stream)
{
    const bool read = ReadNested(stream, "connections", [&](const IReadDataStream& connections) {
        return Serialization::TStdContainerDeSerializer<MIDIConnection, CConnections>(m_connections, "c")
            .DeSerialize(connections);
    });
    // A stream may list the connections in any order, so the order that IsEqual depends on is
    // restored here, whatever the read returned.
    m_connections.sort(); // stable
    return read || stream.IsIncremental();
}

// Adds a connection and keeps channel 0, which stands for every channel, from coexisting with
// single channels between the same endpoints. With channels 3 and 5 held, adding channel 0 removes
// both and leaves one entry; adding channel 4 afterwards replaces channel 0. Returns false, with
// the list unchanged, for a negative field or a connection already present.
bool CMIDIRoutingTable::AddConnection(const MIDIConnection& connection)
{
    if (connection.sourceType < 0 || connection.sourceIndex < 0 || connection.destinationType < 0 ||
        connection.destinationIndex < 0 || connection.channel < 0)
        return false;
    for (const MIDIConnection& present : m_connections)
        if (present == connection)
            return false;
    // Channel 0 works as a wildcard in RemoveConnections, and the endpoints were checked to be
    // non-negative, so none of them acts as the wildcard -1: just this pair's connections go.
    if (connection.channel == 0)
        RemoveConnections(connection);
    else
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
            if (it->SameEndpoints(connection) && it->channel == 0)
            {
                // Erasing invalidates the iterator, so the loop must be left before it is
                // advanced.
                m_connections.erase(it);
                break;
            }
    m_connections.push_back(connection);
    m_connections.sort();
    return true;
}

// Removes each connection that matches the pattern, where -1 matches any value of an endpoint
// field but the channel's wildcard is 0. The pattern {-1, -1, 1, -1, 0} removes all connections
// with destinationType 1, on every channel. The rest keep their order, so no sort is needed, and
// the result tells whether anything went.
bool CMIDIRoutingTable::RemoveConnections(const MIDIConnection& pattern)
{
    const auto field = [](std::int32_t wanted, std::int32_t value) { return wanted == -1 || wanted == value; };
    const std::size_t before = m_connections.size();
    m_connections.remove_if([&](const MIDIConnection& c) {
        return field(pattern.sourceType, c.sourceType) && field(pattern.sourceIndex, c.sourceIndex) &&
               field(pattern.destinationType, c.destinationType) &&
               field(pattern.destinationIndex, c.destinationIndex) &&
               (pattern.channel == 0 || pattern.channel == c.channel);
    });
    return m_connections.size() != before;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel

// Registers both tables as IDynamicPropertyValue objects, the interface through which they are
// stored; a further table needs its own entry here besides its TTableValue instantiation.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::PluginHost::CParamsMappingTable,
                               Tavrel::DataModel::Objects::IDynamicPropertyValue)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::PluginHost::CMIDIRoutingTable,
                               Tavrel::DataModel::Objects::IDynamicPropertyValue)
