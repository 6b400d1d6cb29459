#pragma once

// Two functions of the same kind combined by a function of two variables:
//
//   value = combineFunction(func1(arguments...), func2(arguments...))
//
// TNFunctionsCombination<Interface> holds the three members and one owned
// flag for all of them; it writes and reads them as nested typed objects
// "func1", "func2" and "combineFunction". Its instances (constants, curves
// and surfaces) add the evaluation for their kind of arguments, their class
// identity, their copy and the default that a reader installs for a func1 or
// func2 it cannot read.
//
// The members are never null: constructors receive objects, the factory
// defaults are shared instances, a member that cannot be read is replaced by
// its default from a full stream (kept from an incremental one), and a member
// stored as null is replaced by its default from any stream.

#include "foundation/runtime/SharedTypeInfo.h"
#include "math/BinaryFunctions.h"
#include "math/Function.h"
#include "math/FunctionsLibrary.h"
#include "serialization/DataStream.h"
#include "serialization/Serializers.h"

namespace Tavrel {
namespace Math {

template <class Interface>
class TNFunctionsCombination : public virtual Interface
{
public:
    // Stores the three members as given; owned = 1 hands all three to the
    // combination. None may be null: the instances put their default in the
    // place of a null argument before they get here.
    TNFunctionsCombination(const Interface* func1, const Interface* func2, const IBinaryFunction* combineFunction,
                           int owned)
        : m_func1(func1), m_func2(func2), m_combineFunction(combineFunction), m_owned(owned)
    {
    }

    // Clones the three members, in order; the copy owns them.
    TNFunctionsCombination(const TNFunctionsCombination& other)
        : Interface(), m_func1(other.m_func1->Clone()), m_func2(other.m_func2->Clone()),
          m_combineFunction(other.m_combineFunction->Clone()), m_owned(1)
    {
    }

    TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;

    ~TNFunctionsCombination() override { DeleteOwnedMembers(); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // All three writes are made whatever the earlier ones gave.
        const bool first = stream.WriteObject("func1", Serialization::CTypeSerializer(m_func1));
        const bool second = stream.WriteObject("func2", Serialization::CTypeSerializer(m_func2));
        const bool combine = stream.WriteObject("combineFunction", Serialization::CTypeSerializer(m_combineFunction));
        return first && second && combine;
    }

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();

        // Changes of an incremental stream go to private copies, never to
        // borrowed members.
        if (m_owned != 1 && incremental)
        {
            m_func1 = m_func1->Clone();
            m_func2 = m_func2->Clone();
            m_combineFunction = m_combineFunction->Clone();
            m_owned = 1;
        }

        Interface* candidate1 = m_owned == 1 ? const_cast<Interface*>(m_func1) : nullptr;
        Interface* candidate2 = m_owned == 1 ? const_cast<Interface*>(m_func2) : nullptr;
        IBinaryFunction* candidateCombine =
            m_owned == 1 ? const_cast<IBinaryFunction*>(m_combineFunction) : nullptr;

        const bool first = ReadMember<Interface>(stream, "func1", candidate1, [this] {
            return CreateDefaultFunction();
        });
        const bool second = ReadMember<Interface>(stream, "func2", candidate2, [this] {
            return CreateDefaultFunction();
        });
        const bool combine = ReadMember<IBinaryFunction>(stream, "combineFunction", candidateCombine,
                                                         [] { return CreateDefaultCombine(); });

        if (m_owned == 1)
        {
            DeleteReplaced(m_func1, candidate1);
            DeleteReplaced(m_func2, candidate2);
            DeleteReplaced(m_combineFunction, candidateCombine);
        }
        if (candidate1 != nullptr)
            m_func1 = candidate1;
        if (candidate2 != nullptr)
            m_func2 = candidate2;
        if (candidateCombine != nullptr)
            m_combineFunction = candidateCombine;
        m_owned = 1;

        return (first && second && combine) || incremental;
    }

    // A new member of the kind Interface, owned by the caller: what reading
    // installs for a func1 or func2 it cannot read.
    virtual Interface* CreateDefaultFunction() const = 0;

    const Interface* GetFunc1() const { return m_func1; }
    const Interface* GetFunc2() const { return m_func2; }
    const IBinaryFunction* GetCombineFunction() const { return m_combineFunction; }
    int GetOwned() const { return m_owned; }

protected:
    // combineFunction(func1(arguments...), func2(arguments...)), func1 first.
    template <class... Arguments>
    double Combine(Arguments... arguments) const
    {
        const double first = m_func1->Evaluate(arguments...);
        const double second = m_func2->Evaluate(arguments...);
        return m_combineFunction->Evaluate(first, second);
    }

private:
    // A clone of the shared Average function, owned by the caller.
    static IBinaryFunction* CreateDefaultCombine()
    {
        return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance()->Clone();
    }

    // Reads one member into its candidate. The candidate ends holding the
    // object the member takes, or null to keep the member as it is. A member
    // that cannot be read gets its default from a full stream and is kept
    // from an incremental one. A member stored as null counts as unreadable
    // and gets its default from any stream, as the members held in owning
    // holders do: a stored null replaces what was there, and no member may
    // be left empty.
    template <class Member, class MakeDefault>
    static bool ReadMember(const Serialization::IReadDataStream& stream, const char* name, Member*& candidate,
                           MakeDefault makeDefault)
    {
        const bool incremental = stream.IsIncremental();
        // The typed reader never deletes what the candidate held: a failed
        // read or a stored null leaves it as it was or null, and the member
        // is still ours to delete or keep.
        Serialization::TRuntimeDeSerializer<Member> reader(&candidate);
        bool result = stream.ReadObject(name, reader);
        if (result && candidate == nullptr)
        {
            result = false;
            candidate = makeDefault();
        }
        else if (!result)
        {
            candidate = incremental ? nullptr : makeDefault();
        }
        return result || incremental;
    }

    template <class Member>
    static void DeleteReplaced(const Member* current, const Member* candidate)
    {
        if (candidate != nullptr && candidate != current)
            delete current;
    }

    void DeleteOwnedMembers()
    {
        if (m_owned != 1)
            return;
        delete m_func1;
        delete m_func2;
        delete m_combineFunction;
    }

    const Interface* m_func1;
    const Interface* m_func2;
    const IBinaryFunction* m_combineFunction;
    int m_owned;
};

// The IFunction instance: combineFunction(func1(x), func2(x)).
class CFunctionsCombination : public TNFunctionsCombination<IFunction>
{
public:
    // func1 and func2: the shared identity; combineFunction: the shared
    // Average; nothing owned.
    CFunctionsCombination();
    // Stores the members as given (owned = 1: all three handed over). A null
    // member takes its default: the identity or Average, a clone when owned,
    // the shared instance otherwise.
    CFunctionsCombination(const IFunction* func1, const IFunction* func2, const IBinaryFunction* combineFunction,
                          int owned);
    CFunctionsCombination(const CFunctionsCombination& other);
    ~CFunctionsCombination() override;

    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
    IFunction* Clone() const override;

    // A clone of the shared identity function.
    IFunction* CreateDefaultFunction() const override;
};

} // namespace Math
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Math::CFunctionsCombination, "CFunctionsCombination",
                 "{FA439331-DF20-4e00-8922-1FEEE83F9B39}")
