#include "serialization/NamedAttributesSerializer.h"

#include "serialization/IncrementalMemoryDataObject.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using Tavrel::Containers::CNamedAttributes;
using Tavrel::Containers::IConstNamedAttributes;
using Tavrel::Containers::IConstValueIterator;
using namespace Tavrel::Serialization;

namespace {

typedef std::map<std::string, std::string> CPairs;

CPairs Pairs(const IConstNamedAttributes& attributes)
{
    CPairs pairs;
    IConstValueIterator<const char*>* names = attributes.CreateNamesIterator();
    IConstValueIterator<const char*>* values = attributes.CreateValuesIterator();
    for (names->GoFirst(), values->GoFirst(); !names->IsEnd() && !values->IsEnd(); names->GoNext(), values->GoNext())
        pairs[names->GetValue()] = values->GetValue();
    delete names;
    delete values;
    return pairs;
}

void Fill(CNamedAttributes& table, const CPairs& pairs)
{
    table.Clear();
    for (const auto& pair : pairs)
        table.SetValue(pair.first.c_str(), pair.second.c_str());
}

std::string ReadText(const IReadDataStream& stream, const char* name)
{
    char* text = nullptr;
    if (!stream.ReadString(name, text))
        return "<absent>";
    std::string result = text;
    delete[] text;
    return result;
}

// Reads the stored list back entry by entry, as another program would.
class CListProbe : public virtual IDeSerialize
{
public:
    bool DeSerialize(const IReadDataStream& stream) override
    {
        count = -1;
        stream.ReadInt32("itemCount", count);
        for (int i = 0; i < count; ++i)
        {
            CItemProbe item;
            const std::string key = "item" + std::to_string(i);
            if (stream.ReadObject(key.c_str(), item))
                items.push_back(item.name + "=" + item.value);
        }
        return true;
    }

    std::int32_t count = -1;
    std::vector<std::string> items;

private:
    struct CItemProbe : public virtual IDeSerialize
    {
        bool DeSerialize(const IReadDataStream& stream) override
        {
            name = ReadText(stream, "name");
            value = ReadText(stream, "value");
            return true;
        }
        std::string name;
        std::string value;
    };
};

TEST(NamedAttributesSerializationTest, PairsAreStoredSortedByName)
{
    CNamedAttributes table;
    Fill(table, {{"b", "2"}, {"a", "1"}, {"B", "upper"}, {"aa", ""}});
    CMemDataObject stream;
    ASSERT_TRUE(CNamedAttributesSerializer(table).Serialize(stream));

    CListProbe probe;
    ASSERT_TRUE(stream.ReadObject("namedValues", probe));
    EXPECT_EQ(probe.count, 4);
    EXPECT_EQ(probe.items, (std::vector<std::string>{"B=upper", "a=1", "aa=", "b=2"}));
}

TEST(NamedAttributesSerializationTest, XmlFormIsElementsWithAttributes)
{
    CNamedAttributes table;
    Fill(table, {{"b", "2"}, {"a", "1"}});
    CXmlDataObject xml("Root", kXmlModeAttributes);
    ASSERT_TRUE(CNamedAttributesSerializer(table).Serialize(xml));
    char* text = nullptr;
    ASSERT_TRUE(xml.PrintToString(text));
    const std::string printed = text;
    delete[] text;
    EXPECT_NE(printed.find("<namedValues itemCount=\"2\">"), std::string::npos) << printed;
    EXPECT_NE(printed.find("<item0 name=\"a\" value=\"1\"/><item1 name=\"b\" value=\"2\"/>"), std::string::npos)
        << printed;
}

TEST(NamedAttributesSerializationTest, RoundTripThroughXmlText)
{
    const CPairs pairs = {{"path", "/a/b c.png"},
                          {"quote", "say \"hi\" & <bye>"},
                          {"empty", ""},
                          {"utf8", "gr\xc3\xbc\xc3\x9f"},
                          {"Case", "upper"},
                          {"case", "lower"}};
    CNamedAttributes table;
    Fill(table, pairs);
    CXmlDataObject xml("Root", kXmlModeAttributes);
    ASSERT_TRUE(CNamedAttributesSerializer(table).Serialize(xml));
    char* text = nullptr;
    ASSERT_TRUE(xml.PrintToString(text));

    CXmlDataObject loaded("Root", kXmlModeAttributes);
    const bool parsed = loaded.LoadFromString(text, std::strlen(text));
    delete[] text;
    ASSERT_TRUE(parsed);
    CNamedAttributes copy;
    copy.SetValue("stale", "removed by a full read");
    ASSERT_TRUE(CNamedAttributesDeSerializer(copy).DeSerialize(loaded));
    EXPECT_EQ(Pairs(copy), pairs);
}

TEST(NamedAttributesSerializationTest, EmptyTableRoundTrips)
{
    CNamedAttributes table;
    CMemDataObject stream;
    ASSERT_TRUE(CNamedAttributesSerializer(table).Serialize(stream));
    CListProbe probe;
    ASSERT_TRUE(stream.ReadObject("namedValues", probe));
    EXPECT_EQ(probe.count, 0);

    CNamedAttributes target;
    target.SetValue("x", "1");
    EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerialize(stream));
    EXPECT_EQ(target.GetCount(), 0);
}

TEST(NamedAttributesSerializationTest, FullStreamFailuresEmptyTheTable)
{
    CNamedAttributes target;
    Fill(target, {{"keep", "?"}});
    CMemDataObject empty;
    EXPECT_FALSE(CNamedAttributesDeSerializer(target).DeSerialize(empty));
    EXPECT_EQ(target.GetCount(), 0);

    // item1 lacks its "value".
    struct CBrokenList : public virtual ISerialize
    {
        bool Serialize(IWriteDataStream& stream) const override
        {
            stream.WriteInt32("itemCount", 2);
            stream.WriteObject("item0", TSerializableNamedValue<char*>("a", "1"));
            struct CNameOnly : public virtual ISerialize
            {
                bool Serialize(IWriteDataStream& s) const override { return s.WriteString("name", "b"); }
            };
            stream.WriteObject("item1", CNameOnly());
            return true;
        }
    };
    CMemDataObject broken;
    broken.WriteObject("namedValues", CBrokenList());
    Fill(target, {{"keep", "?"}});
    EXPECT_FALSE(CNamedAttributesDeSerializer(target).DeSerialize(broken));
    EXPECT_EQ(target.GetCount(), 0);

    // A forged count larger than the stored items.
    struct CForgedCount : public virtual ISerialize
    {
        bool Serialize(IWriteDataStream& stream) const override
        {
            stream.WriteInt32("itemCount", 1000000000);
            return stream.WriteObject("item0", TSerializableNamedValue<char*>("a", "1"));
        }
    };
    CMemDataObject forged;
    forged.WriteObject("namedValues", CForgedCount());
    Fill(target, {{"keep", "?"}});
    EXPECT_FALSE(CNamedAttributesDeSerializer(target).DeSerialize(forged));
    EXPECT_EQ(target.GetCount(), 0);
}

TEST(NamedAttributesSerializationTest, IncrementalStreamsUpdateByPosition)
{
    // Two snapshots that differ in one value, and the delta between them.
    CNamedAttributes table;
    Fill(table, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    CIncrementalMemDataObject first(nullptr, false, nullptr);
    ASSERT_TRUE(CNamedAttributesSerializer(table).Serialize(first));
    table.SetValue("b", "changed");
    CIncrementalMemDataObject second(&first, false, nullptr);
    ASSERT_TRUE(CNamedAttributesSerializer(table).Serialize(second));
    CIncrementalMemDataObject delta(nullptr, false, nullptr);
    ASSERT_TRUE(CIncrementalMemDataObject::BuildDelta(first, second, delta));
    ASSERT_TRUE(delta.IsIncremental());

    CNamedAttributes target;
    Fill(target, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerialize(delta));
    EXPECT_EQ(Pairs(target), (CPairs{{"a", "1"}, {"b", "changed"}, {"c", "3"}}));

    // An incremental stream without the table keeps it whole.
    CIncrementalMemDataObject nothing(nullptr, true, nullptr);
    EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerialize(nothing));
    EXPECT_EQ(Pairs(target), (CPairs{{"a", "1"}, {"b", "changed"}, {"c", "3"}}));
}

TEST(NamedAttributesSerializationTest, SerializableTableInANamedPointer)
{
    CNamedAttributes table;
    Fill(table, {{"x", "1"}, {"y", "2"}});
    CSerializableNamedAttributes serializable(table);
    CMemDataObject stream;
    ASSERT_TRUE(stream.WriteObject("defs", TSerializableNamedPointer<CSerializableNamedAttributes>("set", &serializable)));

    CNamedAttributes copy;
    CSerializableNamedAttributes target(copy);
    TSerializableNamedPointer<CSerializableNamedAttributes> pointer(nullptr, &target);
    ASSERT_TRUE(stream.ReadObject("defs", pointer));
    EXPECT_STREQ(pointer.GetName().GetString(), "set");
    EXPECT_EQ(Pairs(copy), Pairs(table));
}

} // namespace
