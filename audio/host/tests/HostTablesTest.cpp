/*
 * Checks the two tables a host saves: the parameter mapping table, a sized array whose entries may
 * be empty, and the MIDI routing table, a sorted list of connections. The tests save tables into
 * memory streams and read them back, or write streams by hand to leave out or reorder items. Small
 * adapters turn lambdas into the serialisation interfaces, so nested objects can be written and
 * read inside a test. The tables treat incomplete data differently: the mapping table takes
 * nothing from it, while the routing table keeps the connections before the gap.
 */
#include "audio/host/HostTables.h"

#include "foundation/runtime/ObjectsFactory.h"
#include "serialization/IncrementalMemoryDataObject.h"
#include "serialization/MemoryDataObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using Audio::PluginHost::CMIDIRoutingTable;
using Audio::PluginHost::CParamsMappingTable;
using Serialization::CIncrementalMemDataObject;
using Serialization::CMemDataObject;
using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;

namespace {

typedef CMIDIRoutingTable::MIDIConnection Connection;
typedef CParamsMappingTable::PluginParamIndex Entry;

// Passes a nested object's stream to a function and returns its result as the result of the read.
// The functions here capture locals by reference, so a reader must not outlive the scope that made
// it.
class CReader : public Serialization::IDeSerialize
{
public:
    explicit CReader(std::function<bool(const IReadDataStream&)> read) : m_read(std::move(read)) {}
    bool DeSerialize(const IReadDataStream& stream) override { return m_read(stream); }

private:
    std::function<bool(const IReadDataStream&)> m_read;
};

// The writing counterpart of CReader: the function's result becomes the result of Serialize, so
// returning false would report a failed write.
class CWriter : public Serialization::ISerialize
{
public:
    explicit CWriter(std::function<bool(IWriteDataStream&)> write) : m_write(std::move(write)) {}
    bool Serialize(IWriteDataStream& stream) const override { return m_write(stream); }

private:
    std::function<bool(IWriteDataStream&)> m_write;
};

// The int32 values of the nested objects outer/item, in the order named.
std::vector<int> ValuesOf(const IReadDataStream& stream, const char* outer, const char* item,
                          const std::vector<const char*>& names)
{
    std::vector<int> values;
    CReader itemReader([&](const IReadDataStream& s) {
        for (const char* name : names)
        {
            // Starts at -99 so that a missing value stays distinct from the -1 that an empty entry
            // really saves.
            std::int32_t value = -99;
            s.ReadInt32(name, value);
            values.push_back(value);
        }
        return true;
    });
    CReader outerReader([&](const IReadDataStream& s) { return s.ReadObject(item, itemReader); });
    // The result is not checked: if either object is missing, the list stays empty and the
    // caller's comparison fails.
    stream.ReadObject(outer, outerReader);
    return values;
}

std::vector<Connection> ConnectionsOf(const CMIDIRoutingTable& table)
{
    return std::vector<Connection>(table.GetConnections().begin(), table.GetConnections().end());
}

// A saved connection list "connections" with the items given, each a list
// of (name, value) pairs, and the count.
void WriteConnections(IWriteDataStream& stream, int count,
                      const std::vector<std::vector<std::pair<const char*, int>>>& items)
{
    // The count is written as given and not taken from items, so a test can make the two disagree.
    // Items are named by position: c0, c1 and so on.
    CWriter writer([&](IWriteDataStream& s) {
        s.WriteInt32("cCount", count);
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            CWriter item([&, i](IWriteDataStream& w) {
                for (const auto& value : items[i])
                    w.WriteInt32(value.first, value.second);
                return true;
            });
            s.WriteObject(("c" + std::to_string(i)).c_str(), item);
        }
        return true;
    });
    stream.WriteObject("connections", writer);
}

} // namespace

// ---------------------------------------------------------------------------
// The parameter mapping table

TEST(ParamsMappingTableTest, EntriesStartEmptyAndRoundTripThroughTheSavedForm)
{
    CParamsMappingTable table(3);
    // Entry 1 is left unset between two used ones, to show that a gap keeps its place when saved,
    // as -1 and -1 under "m1".
    table.GetEntries()[0] = Entry(2, 7);
    table.GetEntries()[2] = Entry(0, 1);
    EXPECT_TRUE(table.GetEntries()[1].IsEmpty());

    CMemDataObject saved;
    EXPECT_TRUE(table.Serialize(saved));
    EXPECT_EQ(ValuesOf(saved, "map", "m1", {"pluginPropIndex", "paramIndex"}), (std::vector<int>{-1, -1}));

    CParamsMappingTable read;
    EXPECT_TRUE(read.DeSerialize(saved));
    EXPECT_TRUE(read.IsEqual(table));
    ASSERT_EQ(read.GetEntries().GetSize(), 3);
    EXPECT_EQ(read.GetEntries()[0].paramIndex, 7);
    EXPECT_TRUE(read.GetEntries()[1].IsEmpty());

    CParamsMappingTable empty;
    CMemDataObject savedEmpty;
    EXPECT_TRUE(empty.Serialize(savedEmpty));
    // Starts with two entries so that a size of 0 proves the read replaces the old contents even
    // when the saved table is empty.
    CParamsMappingTable readEmpty(2);
    EXPECT_TRUE(readEmpty.DeSerialize(savedEmpty));
    EXPECT_EQ(readEmpty.GetEntries().GetSize(), 0);
}

TEST(ParamsMappingTableTest, ACountWhoseItemsAreMissingFailsAFullReadAndChangesNothing)
{
    CMemDataObject saved;
    CWriter map([](IWriteDataStream& s) {
        // The count promises three entries but "m1" is never written. The readable "m0" before it
        // must not reach the table either.
        s.WriteInt32("mCount", 3);
        for (const char* name : {"m0", "m2"})
        {
            CWriter entry([](IWriteDataStream& w) {
                w.WriteInt32("pluginPropIndex", 1);
                w.WriteInt32("paramIndex", 4);
                return true;
            });
            s.WriteObject(name, entry);
        }
        return true;
    });
    saved.WriteObject("map", map);

    CParamsMappingTable table;
    EXPECT_FALSE(table.DeSerialize(saved));
    EXPECT_EQ(table.GetEntries().GetSize(), 0);

    // A table without "map" in an undo snapshot is accepted as it is.
    CIncrementalMemDataObject snapshot(nullptr, true, nullptr);
    CParamsMappingTable kept(2);
    kept.GetEntries()[1] = Entry(3, 3);
    EXPECT_TRUE(kept.DeSerialize(snapshot));
    EXPECT_EQ(kept.GetEntries()[1].paramIndex, 3);
    CMemDataObject full;
    // In a full stream the same missing "map" is an error; only an incremental one may leave it
    // out to mean that nothing changed.
    EXPECT_FALSE(kept.DeSerialize(full));
}

// Every write counts: a stream that refuses one makes the save fail.
TEST(ParamsMappingTableTest, SavingReportsWhetherEveryWriteSucceeded)
{
    // Writes nested objects into itself; refuses every "paramIndex".
    class CRefusing : public IWriteDataStream
    {
    public:
        bool WriteBool(const char*, const bool&) override { return true; }
        bool WriteInt32(const char* name, const std::int32_t&) override { return std::string(name) != "paramIndex"; }
        bool WriteInt64(const char*, const std::int64_t&) override { return true; }
        bool WriteFloat(const char*, const float&) override { return true; }
        bool WriteDouble(const char*, const double&) override { return true; }
        bool WriteString(const char*, const char*) override { return true; }
        bool WriteData(const char*, const void*, unsigned int) override { return true; }
        // Nested objects write to this same stream, so a refusal deep inside comes back through
        // each level: "paramIndex" fails, then the entry, then the map, then the table's
        // Serialize. A table that ignored one of these results would report success.
        bool WriteObject(const char*, const Serialization::ISerialize& object) override
        {
            return object.Serialize(*this);
        }
        const Containers::IConstNamedAttributes* GetContext() const override { return nullptr; }
    };
    CRefusing refusing;
    CParamsMappingTable table(1);
    EXPECT_FALSE(table.Serialize(refusing));
    CMIDIRoutingTable routing;
    routing.AddConnection(Connection(0, 0, 1, 0, 0));
    EXPECT_TRUE(routing.Serialize(refusing)); // no "paramIndex" in a connection
}

// Tables a and b hold the same entries, (0, 1) and (0, 2), in opposite order, and are unequal
// because an entry's position is part of its meaning.
TEST(ParamsMappingTableTest, EqualityLooksAtTheEntriesInOrderNotAtCapacityOrClass)
{
    CParamsMappingTable a(2), b(2);
    a.GetEntries()[0] = Entry(0, 1);
    a.GetEntries()[1] = Entry(0, 2);
    b.GetEntries()[0] = Entry(0, 2);
    b.GetEntries()[1] = Entry(0, 1);
    EXPECT_FALSE(a.IsEqual(b));

    CParamsMappingTable spare(5);
    // Shrinks the size to 2 while the capacity stays larger. Equality ignores that spare room, and
    // a clone allocates just the 2 entries in use.
    spare.GetEntries().SetSize(2);
    spare.GetEntries()[0] = Entry(0, 1);
    spare.GetEntries()[1] = Entry(0, 2);
    EXPECT_TRUE(a.IsEqual(spare));
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(spare.Clone());
    EXPECT_EQ(dynamic_cast<CParamsMappingTable&>(*clone).GetEntries().GetCapacity(), 2);
    EXPECT_TRUE(clone->IsEqual(a));

    CMIDIRoutingTable routing;
    // Compared in both directions, since each class has its own IsEqual and must reject the
    // other's type.
    EXPECT_FALSE(a.IsEqual(routing));
    EXPECT_FALSE(routing.IsEqual(a));
    EXPECT_EQ(a.GetObject(Runtime::TTypeInfo<CMIDIRoutingTable>::TypeId()), nullptr);
    EXPECT_EQ(a.GetObject(nullptr), nullptr);
}

TEST(HostTablesTest, TheObjectsFactoryMakesBothTablesFromTheirClassIds)
{
    for (const char* id : {Runtime::TTypeInfo<CParamsMappingTable>::TypeId(),
                           Runtime::TTypeInfo<CMIDIRoutingTable>::TypeId()})
    {
        // The cast relies on the interface id passed to CreateObject naming the same type as the
        // cast. The unique_ptr then owns the new table.
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> made(
            static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
                id, Runtime::TTypeInfo<DataModel::Objects::IDynamicPropertyValue>::TypeId())));
        ASSERT_NE(made, nullptr) << id;
        EXPECT_STREQ(made->GetTypeId(), id);
        // The second id must name an interface the factory can return; the table's own class id is
        // not accepted there.
        EXPECT_EQ(Runtime::CreateObject(id, id), nullptr);
    }
}

// ---------------------------------------------------------------------------
// The MIDI routing table

TEST(MIDIRoutingTableTest, AddingFollowsTheChannelRules)
{
    struct Case
    {
        const char* what;
        std::vector<Connection> present;
        Connection added;
        bool result;
        std::vector<Connection> after;
    };
    // The five numbers are source type, source index, destination type, destination index and
    // channel, where channel 0 stands for all channels. Between the same two ends, channel 0 and
    // single channels exclude each other, and the newest addition wins: adding 0 to channels 3 and
    // 7 leaves only 0. Different single channels can stand side by side.
    const std::vector<Case> cases = {
        {"one channel replaces all channels", {{0, 2, 1, 0, 0}}, {0, 2, 1, 0, 5}, true, {{0, 2, 1, 0, 5}}},
        {"all channels replaces every channel", {{0, 2, 1, 0, 3}, {0, 2, 1, 0, 7}}, {0, 2, 1, 0, 0}, true,
         {{0, 2, 1, 0, 0}}},
        {"other channels stay", {{0, 2, 1, 0, 3}}, {0, 2, 1, 0, 7}, true, {{0, 2, 1, 0, 3}, {0, 2, 1, 0, 7}}},
        {"a duplicate is refused", {{0, 2, 1, 0, 3}}, {0, 2, 1, 0, 3}, false, {{0, 2, 1, 0, 3}}},
        {"a negative field is refused", {}, {-1, 2, 1, 0, 3}, false, {}},
        {"a negative channel is refused", {}, {0, 2, 1, 0, -1}, false, {}},
        {"a channel above 16 is taken", {}, {0, 2, 1, 0, 17}, true, {{0, 2, 1, 0, 17}}},
    };
    for (const Case& c : cases)
    {
        CMIDIRoutingTable table;
        // The starting connections go through AddConnection as well, so a row can only list ones
        // that do not replace or refuse each other.
        for (const Connection& present : c.present)
            ASSERT_TRUE(table.AddConnection(present)) << c.what;
        EXPECT_EQ(table.AddConnection(c.added), c.result) << c.what;
        EXPECT_EQ(ConnectionsOf(table), c.after) << c.what;
    }
}

TEST(MIDIRoutingTableTest, ConnectionsAreKeptAndSavedInOrder)
{
    CMIDIRoutingTable table;
    // Added in reverse of the expected order. Sorting compares the fields from left to right, so
    // source type 0 comes before 1, and within type 0 source index 0 comes before 1. The saved
    // names c0 to c2 follow the sorted order.
    table.AddConnection(Connection(1, 0, 0, 1, 0));
    table.AddConnection(Connection(0, 1, 1, 0, 0));
    table.AddConnection(Connection(0, 0, 1, 0, 4));

    CMemDataObject saved;
    EXPECT_TRUE(table.Serialize(saved));
    const std::vector<const char*> names = {"sourceType", "sourceIndex", "destinationType", "destinationIndex",
                                            "channel"};
    EXPECT_EQ(ValuesOf(saved, "connections", "c0", names), (std::vector<int>{0, 0, 1, 0, 4}));
    EXPECT_EQ(ValuesOf(saved, "connections", "c1", names), (std::vector<int>{0, 1, 1, 0, 0}));
    EXPECT_EQ(ValuesOf(saved, "connections", "c2", names), (std::vector<int>{1, 0, 0, 1, 0}));

    CMIDIRoutingTable read;
    EXPECT_TRUE(read.DeSerialize(saved));
    EXPECT_TRUE(read.IsEqual(table));
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(table.Clone());
    EXPECT_TRUE(clone->IsEqual(table));
}

TEST(MIDIRoutingTableTest, RemovingByPatternMatchesUnsetFieldsAndAllChannels)
{
    CMIDIRoutingTable table;
    for (const Connection& c : {Connection(0, 1, 1, 3, 2), Connection(0, 4, 1, 3, 0), Connection(0, 1, 1, 2, 0),
                                Connection(1, 3, 0, 0, 0)})
        table.AddConnection(c);
    // In a pattern, -1 matches any value of its field and channel 0 matches every channel. This
    // one removes {0, 1, 1, 3, 2} and {0, 4, 1, 3, 0}, whose destination is 1, 3, and leaves the
    // other two. Repeating it finds nothing and returns false.
    EXPECT_TRUE(table.RemoveConnections(Connection(0, -1, 1, 3, 0)));
    EXPECT_EQ(ConnectionsOf(table), (std::vector<Connection>{{0, 1, 1, 2, 0}, {1, 3, 0, 0, 0}}));
    EXPECT_FALSE(table.RemoveConnections(Connection(0, -1, 1, 3, 0)));
    EXPECT_TRUE(table.RemoveConnections(Connection(-1, -1, -1, -1, 0)));
    EXPECT_TRUE(table.GetConnections().empty());
}

TEST(MIDIRoutingTableTest, ReadingAFullStreamStopsAtTheFirstIncompleteConnection)
{
    CMemDataObject saved;
    // The second connection has no "channel". Reading keeps the first, stops there and reports
    // failure, so the third is not taken although it is complete.
    WriteConnections(saved, 3,
                     {{{"sourceType", 0}, {"sourceIndex", 2}, {"destinationType", 1}, {"destinationIndex", 0},
                       {"channel", 0}},
                      {{"sourceType", 0}, {"sourceIndex", 1}, {"destinationType", 1}, {"destinationIndex", 0}},
                      {{"sourceType", 1}, {"sourceIndex", 0}, {"destinationType", 0}, {"destinationIndex", 0},
                       {"channel", 0}}});
    CMIDIRoutingTable table;
    EXPECT_FALSE(table.DeSerialize(saved));
    EXPECT_EQ(ConnectionsOf(table), (std::vector<Connection>{{0, 2, 1, 0, 0}}));

    // Read back out of order, the list is sorted.
    CMemDataObject unsorted;
    WriteConnections(unsorted, 2,
                     {{{"sourceType", 1}, {"sourceIndex", 0}, {"destinationType", 0}, {"destinationIndex", 0},
                       {"channel", 0}},
                      {{"sourceType", 0}, {"sourceIndex", 5}, {"destinationType", 1}, {"destinationIndex", 0},
                       {"channel", 0}}});
    CMIDIRoutingTable sorted;
    EXPECT_TRUE(sorted.DeSerialize(unsorted));
    EXPECT_EQ(ConnectionsOf(sorted), (std::vector<Connection>{{0, 5, 1, 0, 0}, {1, 0, 0, 0, 0}}));

    CMemDataObject none;
    // A full stream without "connections" fails before the list is touched, so the two connections
    // read earlier remain.
    EXPECT_FALSE(sorted.DeSerialize(none));
    EXPECT_EQ(sorted.GetConnections().size(), 2u);
}
