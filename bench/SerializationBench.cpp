#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>

#include "foundation/core/DynamicVector.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

using namespace Tavrel::Serialization;

namespace {

// One list item as a nested object: an element of its own with two
// attributes, which the XML library parses in linear time.
struct CBenchItem : public ISerializable
{
    std::int32_t id = 0;
    double gain = 0.0;

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool a = stream.WriteInt32("id", id);
        const bool b = stream.WriteDouble("gain", gain);
        return a && b;
    }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool a = stream.ReadInt32("id", id);
        const bool b = stream.ReadDouble("gain", gain);
        return a && b;
    }
};

typedef std::list<CBenchItem> CItemList;
typedef Tavrel::Core::TDynamicVector<double, Tavrel::Core::CStepGrowthStrategy, Tavrel::Core::TMemoryCopier>
    CNumberVector;

std::string PrintItemList(int count)
{
    CItemList items;
    for (int i = 0; i < count; ++i)
    {
        CBenchItem item;
        item.id = i;
        item.gain = 0.25 * i;
        items.push_back(item);
    }
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    xml.WriteObject("list", TStdContainerSerializer<CItemList>(items, "item"));
    char* text = nullptr;
    xml.PrintToString(text);
    std::string result(text);
    delete[] text;
    return result;
}

} // namespace

// Loading a preset that holds a list of objects: parsing the text and reading
// every item back. Each read looks the item up among all its siblings, so
// the whole read must stay linear in the number of items (well under a
// second for 100,000).
static void BM_XmlObjectListLoad(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string text = PrintItemList(count);
    for (auto _ : state)
    {
        CXmlDataObject xml("Preset", kXmlModeAttributes);
        xml.LoadFromString(text.c_str(), text.size());
        CItemList items;
        TStdContainerDeSerializer<CBenchItem, CItemList> reader(items, "item");
        if (!xml.ReadObject("list", reader) || items.size() != static_cast<std::size_t>(count))
            state.SkipWithError("list not read back");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_XmlObjectListLoad)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The read alone, from a parsed document.
static void BM_XmlObjectListRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string text = PrintItemList(count);
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    xml.LoadFromString(text.c_str(), text.size());
    for (auto _ : state)
    {
        CItemList items;
        TStdContainerDeSerializer<CBenchItem, CItemList> reader(items, "item");
        if (!xml.ReadObject("list", reader) || items.size() != static_cast<std::size_t>(count))
            state.SkipWithError("list not read back");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_XmlObjectListRead)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A list of numbers keeps its items as attributes of one element, and so
// does a memory object's list of names. Reading them is linear; building
// such an element (parsing or writing it) costs the XML library time that
// grows with the square of its attributes, so the document is made once.
static void BM_XmlNumberListRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CNumberVector numbers;
    numbers.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        numbers[i] = 0.5 * i;
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    xml.WriteObject("list", TVectorSerializer<CNumberVector>(numbers, "value"));
    for (auto _ : state)
    {
        CNumberVector read;
        TDynamicVectorDeSerializer<CNumberVector> reader(read, "value");
        if (!xml.ReadObject("list", reader) || read.GetSize() != count)
            state.SkipWithError("list not read back");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_XmlNumberListRead)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A memory object's state (names as attributes, values as child elements)
// read back from a document.
static void BM_XmlMemoryObjectRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CMemDataObject memory;
    for (int i = 0; i < count; ++i)
        memory.WriteDouble(("p" + std::to_string(i)).c_str(), 0.5 * i);
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    xml.WriteObject("state", memory);
    for (auto _ : state)
    {
        CMemDataObject read;
        if (!xml.ReadObject("state", read) || read.GetCount() != static_cast<std::size_t>(count))
            state.SkipWithError("state not read back");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_XmlMemoryObjectRead)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
