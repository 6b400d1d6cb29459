#pragma once

// Curves made of an ordered list of other curves.
//
// TNFunctionsAggregate<Interface> (for curves, and as the lists of the
// chains of FunctionChains.h for constants and surfaces too) holds the list: entries are pointers to
// read-only functions (an entry may be null) and one owned flag for all of
// them (1: the list deletes every non-null entry it removes, replaces or
// drops; anything else: the entries are borrowed). It counts, copies, writes
// and reads the entries; its concrete classes give the list a value:
//
//   CFunctionsComposition                 x passed through every entry in list
//                                         order: e[n-1](...e[1](e[0](x)))
//   TFunctionsOperation<&FunctionsLibrary::F>
//                                         the entries' values at x folded from
//                                         the left with F, starting from entry
//                                         0 (0 when the list is empty or entry
//                                         0 is null); null entries after the
//                                         first are skipped. Instances:
//                                         CFunctionsSum, CFunctionsDiff,
//                                         CFunctionsProduct, CFunctionsRatio.
//
// Saved form: a nested object "functions" holding "itemCount" and one typed
// object "item<i>" per entry ("isNull", and for a present entry "type" and its
// values). The owned flag is not saved; a list read from a stream, and every
// copy, owns its entries. Reading an incremental stream into a list that
// borrows its entries first replaces them with private clones, so borrowed
// functions (shared instances) are never modified. A stored count is checked
// before anything is sized for it: a negative count, or one announcing items
// that are not stored, fails the read.

#include "foundation/containers/Containers.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/Function.h"
#include "math/FunctionsLibrary.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Math {

template <class Interface>
class TNFunctionsAggregate : public virtual Interface, public virtual Containers::ICount
{
public:
    typedef Core::WrappedPtr<const Interface> CEntry;
    typedef Core::TDynamicVector<CEntry, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CEntries;

    // Empty, borrowing (the objects factory's state).
    TNFunctionsAggregate();
    // count null entries; owned as given (1 owns).
    TNFunctionsAggregate(int count, int owned);
    // Clones every non-null entry of the other (nulls stay null); owns them.
    TNFunctionsAggregate(const TNFunctionsAggregate& other);
    TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;
    // RemoveAll(), then the array is freed.
    ~TNFunctionsAggregate() override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    int GetCount() const override { return m_entries.GetSize(); }
    // Shrinking deletes the dropped entries when owned; growing adds nulls.
    void SetCount(int count) override;
    // A new object of the same concrete class, copy-constructed; the caller
    // owns it.
    virtual TNFunctionsAggregate* CloneAggregate() const = 0;

    // Sets the entry at index (ignored outside [0, count)). An owned previous
    // entry is deleted unless it is the same object; the new one is owned or
    // borrowed according to the list's flag.
    void SetFunction(int index, const Interface* function);
    const Interface* GetFunction(int index) const
    {
        return index >= 0 && index < GetCount() ? m_entries[index].Get() : nullptr;
    }
    // Deletes every non-null entry when owned; count 0; the flag is kept.
    void RemoveAll();

    int GetOwned() const { return m_owned; }
    bool IsOwned() const { return m_owned == 1; }

protected:
    const CEntries& GetEntries() const { return m_entries; }

private:
    // Resizes the array (step rule, shrinking allowed); slots beyond the
    // count are always null.
    void Resize(int count);

    CEntries m_entries;
    int m_owned;
};

// The entries applied one after the other, entry 0 first. Empty: identity.
class CFunctionsComposition : public TNFunctionsAggregate<IFunction>
{
public:
    CFunctionsComposition() {}
    CFunctionsComposition(int count, int owned) : TNFunctionsAggregate<IFunction>(count, owned) {}
    CFunctionsComposition(const CFunctionsComposition& other)
        : IFunction(), Containers::IConstCount(), Containers::ICount(), TNFunctionsAggregate<IFunction>(other)
    {
    }
    ~CFunctionsComposition() override {}

    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
    IFunction* Clone() const override { return CloneAggregate(); }
    TNFunctionsAggregate<IFunction>* CloneAggregate() const override { return new CFunctionsComposition(*this); }
};

// The entries' values at x folded with Function, accumulated value first.
template <double (*Function)(double, double)>
class TFunctionsOperation : public TNFunctionsAggregate<IFunction>
{
public:
    TFunctionsOperation() {}
    TFunctionsOperation(int count, int owned) : TNFunctionsAggregate<IFunction>(count, owned) {}
    TFunctionsOperation(const TFunctionsOperation& other)
        : IFunction(), Containers::IConstCount(), Containers::ICount(), TNFunctionsAggregate<IFunction>(other)
    {
    }
    ~TFunctionsOperation() override {}

    const char* GetTypeId() const override { return Runtime::TTypeInfo<TFunctionsOperation>::TypeId(); }

    double Evaluate(double x) const override
    {
        const CEntries& entries = this->GetEntries();
        const int count = entries.GetSize();
        if (count == 0)
            return 0.0;
        double accumulated = entries[0].Get() != nullptr ? entries[0]->Evaluate(x) : 0.0;
        for (int i = 1; i < count; ++i)
        {
            const IFunction* entry = entries[i].Get();
            if (entry != nullptr)
                accumulated = Function(accumulated, entry->Evaluate(x));
        }
        return accumulated;
    }

    IFunction* Clone() const override { return CloneAggregate(); }
    TNFunctionsAggregate<IFunction>* CloneAggregate() const override { return new TFunctionsOperation(*this); }
};

typedef TFunctionsOperation<&FunctionsLibrary::Sum> CFunctionsSum;
typedef TFunctionsOperation<&FunctionsLibrary::Difference> CFunctionsDiff;
typedef TFunctionsOperation<&FunctionsLibrary::Product> CFunctionsProduct;
typedef TFunctionsOperation<&FunctionsLibrary::Division> CFunctionsRatio;

extern template class TNFunctionsAggregate<IConstant>;
extern template class TNFunctionsAggregate<IFunction>;
extern template class TNFunctionsAggregate<IBinaryFunction>;

} // namespace Math
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Math::CFunctionsComposition, "CFunctionsComposition",
                 "{C6B18AB7-10C4-46c3-975E-91255060ECA9}")
TAVREL_TYPE_INFO(Tavrel::Math::CFunctionsDiff, "CFunctionsDiff", "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}")
TAVREL_TYPE_INFO(Tavrel::Math::CFunctionsProduct, "CFunctionsProduct", "{3D5E106B-C306-476c-8817-24E755168A5C}")
TAVREL_TYPE_INFO(Tavrel::Math::CFunctionsRatio, "CFunctionsRatio", "{41B8F3B2-540C-4c85-B874-FFA435C71129}")
TAVREL_TYPE_INFO(Tavrel::Math::CFunctionsSum, "CFunctionsSum", "{B8280134-87FF-44ae-809E-1B645160B214}")

TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CFunctionsComposition, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CFunctionsDiff, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CFunctionsProduct, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CFunctionsRatio, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CFunctionsSum, Tavrel::Math::IFunction)
