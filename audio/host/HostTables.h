#pragma once

// The two tables that the load-plug-in actions of a skin share, each the
// value of a custom property of the skin model and saved with it as a typed
// object:
//
// - CParamsMappingTable: entry i names the hosted parameter that mapping
//   slot i (the i-th mapping control) follows, as {plug-in number, parameter
//   index}; an entry with a -1 is empty. Saved as the object "map" with
//   "mCount" and the entries "m0", "m1", ... ({"pluginPropIndex",
//   "paramIndex"}).
// - CMIDIRoutingTable: connections from MIDI input ports to hosted plug-ins
//   and from plug-ins to MIDI output ports, each {source type, source index,
//   destination type, destination index, channel} (types 0 port, 1 plug-in;
//   channel 0 all, else 1 to 16), kept sorted by those five fields. Saved as
//   the object "connections" with "cCount" and "c0", "c1", ...
//
// The plug-in number is the integer after "dsp.input_property" in the id of
// the custom property that holds a hosted plug-in.
//
// Users never change a table in place: they change a copy and set it as the
// property's new value. Writing reports whether every write succeeded;
// reading a full stream fails on any missing part (a count whose items the
// stream does not hold changes nothing), an incremental one (an undo
// snapshot) accepts what it lacks. No locks: the tables are plain values.

#include "datamodel/objects/DynamicPropertyValue.h"
#include "foundation/core/Array.h"
#include "foundation/runtime/TypeInfo.h"
#include "serialization/DataStream.h"

#include <cstdint>
#include <list>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

// What both tables share: they answer their own class id, and only it.
template <class Table>
class TTableValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    Runtime::IDynamicObject* GetObject(const char* name) override { return Answers(name) ? this : nullptr; }
    const Runtime::IDynamicObject* GetObject(const char* name) const override
    {
        return Answers(name) ? this : nullptr;
    }
    const char* GetTypeId() const override { return Runtime::TTypeInfo<Table>::TypeId(); }

    // The table inside another custom property value, or null.
    static const Table* Of(const DataModel::Objects::IDynamicPropertyValue& value)
    {
        return dynamic_cast<const Table*>(value.GetObject(Runtime::TTypeInfo<Table>::TypeId()));
    }

private:
    static bool Answers(const char* name);
};

class CParamsMappingTable : public TTableValue<CParamsMappingTable>
{
public:
    struct PluginParamIndex : public virtual Serialization::ISerializable
    {
        PluginParamIndex() = default;
        PluginParamIndex(std::int32_t plugin, std::int32_t param) : pluginPropIndex(plugin), paramIndex(param) {}
        PluginParamIndex(const PluginParamIndex& other) = default;
        PluginParamIndex& operator=(const PluginParamIndex& other) = default;

        bool IsEmpty() const { return pluginPropIndex == -1 || paramIndex == -1; }
        PluginParamIndex& Reset();
        bool operator==(const PluginParamIndex& other) const
        {
            return pluginPropIndex == other.pluginPropIndex && paramIndex == other.paramIndex;
        }

        // Both values; true when both writes succeeded.
        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        // Both values, each left as it was when absent; true when both were
        // read, else the stream's IsIncremental.
        bool DeSerialize(const Serialization::IReadDataStream& stream) override;

        std::int32_t pluginPropIndex = -1;
        std::int32_t paramIndex = -1;
    };
    typedef Core::Array<PluginParamIndex> CEntries;

    // `count` empty entries.
    explicit CParamsMappingTable(int count = 0);
    CParamsMappingTable(const CParamsMappingTable& other);
    CParamsMappingTable& operator=(const CParamsMappingTable& other) = default;

    DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CParamsMappingTable(*this); }
    // Same entries in the same order; capacity plays no part.
    bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    CEntries& GetEntries() { return m_entries; }
    const CEntries& GetEntries() const { return m_entries; }

private:
    CEntries m_entries;
};

class CMIDIRoutingTable : public TTableValue<CMIDIRoutingTable>
{
public:
    struct MIDIConnection : public virtual Serialization::ISerializable
    {
        MIDIConnection() = default;
        MIDIConnection(std::int32_t sourceType_, std::int32_t sourceIndex_, std::int32_t destinationType_,
                       std::int32_t destinationIndex_, std::int32_t channel_)
            : sourceType(sourceType_), sourceIndex(sourceIndex_), destinationType(destinationType_),
              destinationIndex(destinationIndex_), channel(channel_)
        {
        }
        MIDIConnection(const MIDIConnection& other) = default;
        MIDIConnection& operator=(const MIDIConnection& other) = default;

        bool operator==(const MIDIConnection& other) const;
        bool operator!=(const MIDIConnection& other) const { return !(*this == other); }
        // By source type, source index, destination type, destination index
        // and channel, each ascending.
        bool operator<(const MIDIConnection& other) const;
        bool SameEndpoints(const MIDIConnection& other) const;

        // The five values; true when every write succeeded.
        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        // The five values; true when all were read, else IsIncremental.
        bool DeSerialize(const Serialization::IReadDataStream& stream) override;

        std::int32_t sourceType = -1;
        std::int32_t sourceIndex = -1;
        std::int32_t destinationType = -1;
        std::int32_t destinationIndex = -1;
        std::int32_t channel = 0;
    };
    typedef std::list<MIDIConnection> CConnections;

    CMIDIRoutingTable() = default;
    CMIDIRoutingTable(const CMIDIRoutingTable& other);
    CMIDIRoutingTable& operator=(const CMIDIRoutingTable& other) = default;

    DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CMIDIRoutingTable(*this); }
    bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads into the present connections by position, then sorts.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // Refused (false) when a type or index is negative, the channel is
    // negative, or the connection is there already. An all-channels
    // connection replaces every connection of its endpoints; a one-channel
    // connection replaces the all-channels one of its endpoints.
    bool AddConnection(const MIDIConnection& connection);
    // Removes every connection the pattern matches (-1 fields and channel 0
    // match anything); false when none did.
    bool RemoveConnections(const MIDIConnection& pattern);

    const CConnections& GetConnections() const { return m_connections; }

private:
    CConnections m_connections;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Audio::PluginHost::CParamsMappingTable, "CParamsMappingTable",
                 "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}")
TAVREL_TYPE_INFO(Tavrel::Audio::PluginHost::CMIDIRoutingTable, "CMIDIRoutingTable",
                 "{8AEA2701-2745-4DF5-A676-A38410DC2723}")

TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Audio::PluginHost::CParamsMappingTable,
                              Tavrel::DataModel::Objects::IDynamicPropertyValue)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Audio::PluginHost::CMIDIRoutingTable,
                              Tavrel::DataModel::Objects::IDynamicPropertyValue)
