/*
 * Moves an attribute table through a sorted list of name and value pairs, which is what the stream
 * stores. Reading fills such a list first and rebuilds the table from it afterwards.
 */
#include "serialization/NamedAttributesSerializer.h"

#include "serialization/Serializers.h"

#include <cstring>
#include <list>

namespace Tavrel {
namespace Serialization {

namespace {

typedef TSerializableNamedValue<char*> CPair;
typedef std::list<CPair> CPairList;

const char* const kObjectName = "namedValues";
const char* const kItemPrefix = "item";

// The table's pairs, sorted by name.
void CollectSortedPairs(const Containers::IConstNamedAttributes& table, CPairList& pairs)
{
    // The two iterators advance in step, so a name and a value at the same position form one pair.
    Containers::IConstValueIterator<const char*>* names = table.CreateNamesIterator();
    Containers::IConstValueIterator<const char*>* values = table.CreateValuesIterator();
    if (names != nullptr && values != nullptr)
    {
        names->GoFirst();
        values->GoFirst();
        for (; !names->IsEnd() && !values->IsEnd(); names->GoNext(), values->GoNext())
            pairs.emplace_back(names->GetValue(), values->GetValue());
    }
    delete names;
    delete values;
    // std::list::sort is stable.
    pairs.sort([](const CPair& a, const CPair& b) {
        return std::strcmp(a.GetName().GetString(), b.GetName().GetString()) < 0;
    });
}

} // namespace

bool CNamedAttributesSerializer::Serialize(IWriteDataStream& stream) const
{
    CPairList pairs;
    CollectSortedPairs(*m_table, pairs);
    return stream.WriteObject(kObjectName, TStdContainerSerializer<CPairList>(pairs, kItemPrefix));
}

bool CNamedAttributesDeSerializer::DeSerialize(const IReadDataStream& stream)
{
    // An incremental stream may lack items, so the list starts with the present pairs: with a=1
    // and b=2, an item1 holding only the value 5 gives b=5.
    const bool incremental = stream.IsIncremental();
    CPairList pairs;
    if (incremental)
        CollectSortedPairs(*m_table, pairs);

    TStdContainerDeSerializer<CPair, CPairList> reader(pairs, kItemPrefix);
    const bool ok = stream.ReadObject(kObjectName, reader);

    // The table is emptied only now, since its old pairs were needed above; after a failed full
    // read it stays empty.
    m_table->Clear();
    if (ok || incremental)
    {
        for (const CPair& pair : pairs)
            m_table->SetValue(pair.GetName().GetString(), pair.GetValue().GetString());
    }
    return ok || incremental;
}

} // namespace Serialization
} // namespace Tavrel
