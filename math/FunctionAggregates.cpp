#include "math/FunctionAggregates.h"

#include <cstdint>

#include "foundation/core/CharString.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "serialization/Serializers.h"

namespace Tavrel {
namespace Math {

namespace {

const char* const kFunctionsKey = "functions";
const char* const kItemPrefix = "item";

// Reads the stored list into the readers: the count, then every item. A
// count is refused before anything is sized for it when it is negative, or
// when an item it announces beyond the entries that already exist is not
// stored (a full stream must store every item anyway); a forged count thus
// costs no more than the items really stored. A refused count in an
// incremental stream still reads the items of the current count in place,
// as a stream without a count does.
template <class Readers>
class TCheckedListReader : public virtual Serialization::IDeSerialize
{
public:
    TCheckedListReader(Readers& readers, int previousCount) : m_readers(readers), m_previousCount(previousCount) {}

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        Core::CCharString key;
        Serialization::MakeListCountKey(kItemPrefix, key);
        std::int32_t count = 0;
        if (stream.ReadInt32(key.GetString(), count) && !IsCountPlausible(stream, count))
        {
            if (incremental)
                Serialization::TVectorDeSerializer<Readers>(m_readers, kItemPrefix).DeSerialize(stream);
            return false;
        }
        return Serialization::TDynamicVectorDeSerializer<Readers>(m_readers, kItemPrefix).DeSerialize(stream);
    }

private:
    bool IsCountPlausible(const Serialization::IReadDataStream& stream, std::int32_t count) const
    {
        if (count < 0)
            return false;
        Core::CCharString key;
        const int first = stream.IsIncremental() ? m_previousCount : 0;
        for (int i = first; i < count; ++i)
        {
            Serialization::MakeListItemKey(kItemPrefix, i, key);
            if (!stream.HasValue(key.GetString()))
                return false;
        }
        return true;
    }

    Readers& m_readers;
    const int m_previousCount;
};

} // namespace

// ---------------------------------------------------------------------------
// TNFunctionsAggregate

template <class Interface>
TNFunctionsAggregate<Interface>::TNFunctionsAggregate() : m_entries(), m_owned(0)
{
}

template <class Interface>
TNFunctionsAggregate<Interface>::TNFunctionsAggregate(int count, int owned)
    : m_entries(count > 0 ? count : 0), m_owned(owned)
{
}

template <class Interface>
TNFunctionsAggregate<Interface>::TNFunctionsAggregate(const TNFunctionsAggregate& other)
    : Interface(), Containers::IConstCount(), Containers::ICount(), m_entries(other.GetCount()), m_owned(1)
{
    const int count = other.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const Interface* entry = other.m_entries[i].Get();
        m_entries[i] = CEntry(entry != nullptr ? Core::Detail::CloneAs<const Interface>(entry->Clone()) : nullptr);
    }
}

template <class Interface>
TNFunctionsAggregate<Interface>::~TNFunctionsAggregate()
{
    RemoveAll();
}

template <class Interface>
void TNFunctionsAggregate<Interface>::Resize(int count)
{
    const int previous = GetCount();
    m_entries.SetSize(count, true);
    for (int i = previous; i < count; ++i)
        m_entries[i] = CEntry();
}

template <class Interface>
void TNFunctionsAggregate<Interface>::SetCount(int count)
{
    if (count < 0)
        count = 0;
    const int previous = GetCount();
    if (count == previous)
        return;
    for (int i = count; i < previous; ++i)
    {
        if (m_entries[i].Get() != nullptr && m_owned == 1)
            delete m_entries[i].Get();
        m_entries[i] = CEntry();
    }
    Resize(count);
}

template <class Interface>
void TNFunctionsAggregate<Interface>::SetFunction(int index, const Interface* function)
{
    if (index < 0 || index >= GetCount())
        return;
    const Interface* previous = m_entries[index].Get();
    if (m_owned == 1 && previous != nullptr && previous != function)
        delete previous;
    m_entries[index] = CEntry(function);
}

template <class Interface>
void TNFunctionsAggregate<Interface>::RemoveAll()
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
        if (m_owned == 1 && m_entries[i].Get() != nullptr)
            delete m_entries[i].Get();
        m_entries[i] = CEntry();
    }
    m_entries.SetSize(0, true);
}

template <class Interface>
bool TNFunctionsAggregate<Interface>::Serialize(Serialization::IWriteDataStream& stream) const
{
    typedef Core::TDynamicVector<Serialization::CTypeSerializer, Core::CStepGrowthStrategy,
                                 Core::TEqualOperatorCopier>
        CSerializers;
    const int count = GetCount();
    CSerializers serializers(count);
    for (int i = 0; i < count; ++i)
        serializers[i].SetObject(m_entries[i].Get());
    return stream.WriteObject(kFunctionsKey, Serialization::TVectorSerializer<CSerializers>(serializers, kItemPrefix));
}

template <class Interface>
bool TNFunctionsAggregate<Interface>::DeSerialize(const Serialization::IReadDataStream& stream)
{
    typedef Serialization::TRuntimeDeSerializer<Interface> CReader;
    typedef Core::TDynamicVector<CReader, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CReaders;

    const bool incremental = stream.IsIncremental();
    const int previous = GetCount();

    // Changes of an incremental stream go to private copies, never to
    // borrowed functions.
    if (m_owned != 1 && incremental)
    {
        for (int i = 0; i < previous; ++i)
        {
            const Interface* entry = m_entries[i].Get();
            if (entry != nullptr)
                m_entries[i] = CEntry(Core::Detail::CloneAs<const Interface>(entry->Clone()));
        }
        m_owned = 1;
    }
    const bool owned = m_owned == 1;

    // An owned entry is read in place when the stored item has its class;
    // borrowed entries are never read into.
    CReaders readers(previous);
    if (owned)
    {
        for (int i = 0; i < previous; ++i)
            *readers[i].GetTarget() = const_cast<Interface*>(m_entries[i].Get());
    }

    TCheckedListReader<CReaders> listReader(readers, previous);
    if (stream.ReadObject(kFunctionsKey, listReader))
    {
        const int count = readers.GetSize();
        for (int i = count; i < previous; ++i)
        {
            if (owned && m_entries[i].Get() != nullptr)
                delete m_entries[i].Get();
            m_entries[i] = CEntry();
        }
        Resize(count);
        for (int i = 0; i < count; ++i)
        {
            Interface* object = readers[i].GetObject();
            const Interface* entry = m_entries[i].Get();
            if (object != nullptr)
            {
                if (i < previous && owned && entry != nullptr && entry != object)
                    delete entry;
                m_entries[i] = CEntry(object);
            }
            else if (!owned)
            {
                // Stored as null over a borrowed entry: the list is about to
                // own its entries, so the borrowed one must not stay.
                m_entries[i] = CEntry();
            }
            // Otherwise an owned entry below the previous count is kept, and
            // a slot beyond it is already null.
        }
        m_owned = 1;
        return true;
    }

    // Failed: drop whatever the readers made that is not an entry.
    const int readCount = readers.GetSize();
    for (int i = 0; i < readCount; ++i)
    {
        Interface* object = readers[i].GetObject();
        if (object != nullptr && (i >= previous || object != m_entries[i].Get()))
            delete object;
    }
    if (!incremental)
    {
        RemoveAll();
        return false;
    }
    return true;
}

template class TNFunctionsAggregate<IConstant>;
template class TNFunctionsAggregate<IFunction>;
template class TNFunctionsAggregate<IBinaryFunction>;

// ---------------------------------------------------------------------------
// CFunctionsComposition

const char* CFunctionsComposition::GetTypeId() const
{
    return Runtime::TTypeInfo<CFunctionsComposition>::TypeId();
}

double CFunctionsComposition::Evaluate(double x) const
{
    const CEntries& entries = GetEntries();
    const int count = entries.GetSize();
    double value = x;
    for (int i = 0; i < count; ++i)
    {
        const IFunction* entry = entries[i].Get();
        if (entry != nullptr)
            value = entry->Evaluate(value);
    }
    return value;
}

} // namespace Math
} // namespace Tavrel

// Start-up registration, in this order, under the IFunction interface GUID.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CFunctionsComposition, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CFunctionsDiff, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CFunctionsProduct, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CFunctionsRatio, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CFunctionsSum, Tavrel::Math::IFunction)
