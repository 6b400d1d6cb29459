#pragma once

// Left-grouped chains of binary operations, held flat:
//
//   value = op[n-2](... op[1](op[0](e[0], e[1]), e[2]) ..., e[n-1])
//
// for the n operands e and the n-1 operators op of the chain. That is the
// value of nested combinations (FunctionCombination.h) whose first member is
// again a combination, computed in the same order (e[0], e[1], op[0], e[2],
// op[1], ...), so the result is the same bit for bit. Nested combinations
// recurse once per operator whenever they are evaluated, copied, deleted,
// written or read; a chain loops over its operands instead and recurses into
// one operand at a time, so its length costs no stack. The formula builders
// make one for every operator chain of a formula too long to nest
// ('1+1+...+1' with thousands of terms).
//
// TNFunctionsChain<Interface> is the list of operands (TNFunctionsAggregate:
// saved as "functions") with a second list, of the operators, saved as the
// nested object "combineFunctions" holding a "functions" list of its own.
// Both lists own their entries. A step whose operand or operator is null is
// left out; a chain without operands is 0, and one without a first operand
// starts from 0. A full read that leaves the lists out of step (anything but
// one operator fewer than operands, or none of either) empties the chain and
// fails.

#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "math/Function.h"
#include "math/FunctionAggregates.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Math {

namespace Detail {

// The operators of a chain. Only ever a member of a chain: it is no function
// of its own (its value is 0) and is neither registered nor stored typed.
class CChainOperators : public TNFunctionsAggregate<IBinaryFunction>
{
public:
    CChainOperators() : TNFunctionsAggregate<IBinaryFunction>(0, 1) {}
    CChainOperators(const CChainOperators& other)
        : IBinaryFunction(), Containers::IConstCount(), Containers::ICount(),
          TNFunctionsAggregate<IBinaryFunction>(other)
    {
    }
    ~CChainOperators() override {}

    const char* GetTypeId() const override { return ""; }
    double Evaluate(double, double) const override { return 0.0; }
    IBinaryFunction* Clone() const override { return CloneAggregate(); }
    TNFunctionsAggregate<IBinaryFunction>* CloneAggregate() const override { return new CChainOperators(*this); }
};

} // namespace Detail

template <class Interface>
class TNFunctionsChain : public TNFunctionsAggregate<Interface>
{
    typedef TNFunctionsAggregate<Interface> CBase;

public:
    // Empty (0), owning.
    TNFunctionsChain() : CBase(0, 1) {}
    // Clones every operand and operator.
    TNFunctionsChain(const TNFunctionsChain& other)
        : Interface(), Containers::IConstCount(), Containers::ICount(), CBase(other), m_operators(other.m_operators)
    {
    }
    ~TNFunctionsChain() override {}

    // The operands are the list itself (GetCount, SetCount, GetFunction,
    // SetFunction); the operators have their own count. SetOperator takes
    // `combine` over, like SetFunction its operand.
    int GetOperatorCount() const { return m_operators.GetCount(); }
    void SetOperatorCount(int count) { m_operators.SetCount(count); }
    void SetOperator(int index, const IBinaryFunction* combine) { m_operators.SetFunction(index, combine); }
    const IBinaryFunction* GetOperator(int index) const { return m_operators.GetFunction(index); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // Both writes are made whatever the first gave.
        const bool operands = CBase::Serialize(stream);
        const bool operators = stream.WriteObject(kOperatorsKey, m_operators);
        return operands && operators;
    }

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        const bool operands = CBase::DeSerialize(stream);
        bool operators = stream.ReadObject(kOperatorsKey, m_operators);
        if (!operators && !incremental)
            m_operators.RemoveAll();
        const int count = this->GetCount();
        if (!incremental && GetOperatorCount() != (count > 0 ? count - 1 : 0))
        {
            this->RemoveAll();
            m_operators.RemoveAll();
            operators = false;
        }
        return (operands && operators) || incremental;
    }

protected:
    // The fold over the operands' values at the arguments. Allocates nothing.
    template <class... Arguments>
    double Fold(Arguments... arguments) const
    {
        const int count = this->GetCount();
        if (count == 0)
            return 0.0;
        const Interface* first = this->GetFunction(0);
        double value = first != nullptr ? first->Evaluate(arguments...) : 0.0;
        for (int i = 1; i < count; ++i)
        {
            const IBinaryFunction* combine = m_operators.GetFunction(i - 1);
            const Interface* operand = this->GetFunction(i);
            if (combine != nullptr && operand != nullptr)
                value = combine->Evaluate(value, operand->Evaluate(arguments...));
        }
        return value;
    }

private:
    static constexpr const char* kOperatorsKey = "combineFunctions";

    Detail::CChainOperators m_operators;
};

class CConstantsChain : public TNFunctionsChain<IConstant>
{
public:
    CConstantsChain() {}
    CConstantsChain(const CConstantsChain& other)
        : IConstant(), Containers::IConstCount(), Containers::ICount(), TNFunctionsChain<IConstant>(other)
    {
    }
    ~CConstantsChain() override {}

    const char* GetTypeId() const override;
    double Evaluate() const override { return Fold(); }
    IConstant* Clone() const override { return new CConstantsChain(*this); }
    TNFunctionsAggregate<IConstant>* CloneAggregate() const override { return new CConstantsChain(*this); }
};

class CFunctionsChain : public TNFunctionsChain<IFunction>
{
public:
    CFunctionsChain() {}
    CFunctionsChain(const CFunctionsChain& other)
        : IFunction(), Containers::IConstCount(), Containers::ICount(), TNFunctionsChain<IFunction>(other)
    {
    }
    ~CFunctionsChain() override {}

    const char* GetTypeId() const override;
    double Evaluate(double x) const override { return Fold(x); }
    IFunction* Clone() const override { return new CFunctionsChain(*this); }
    TNFunctionsAggregate<IFunction>* CloneAggregate() const override { return new CFunctionsChain(*this); }
};

class CBinaryFunctionsChain : public TNFunctionsChain<IBinaryFunction>
{
public:
    CBinaryFunctionsChain() {}
    CBinaryFunctionsChain(const CBinaryFunctionsChain& other)
        : IBinaryFunction(), Containers::IConstCount(), Containers::ICount(), TNFunctionsChain<IBinaryFunction>(other)
    {
    }
    ~CBinaryFunctionsChain() override {}

    const char* GetTypeId() const override;
    double Evaluate(double x, double y) const override { return Fold(x, y); }
    IBinaryFunction* Clone() const override { return new CBinaryFunctionsChain(*this); }
    TNFunctionsAggregate<IBinaryFunction>* CloneAggregate() const override
    {
        return new CBinaryFunctionsChain(*this);
    }
};

} // namespace Math
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Math::CConstantsChain, "CConstantsChain", "{7EACEBD6-517E-41f3-8280-D33892340E5A}")
TAVREL_TYPE_INFO(Tavrel::Math::CFunctionsChain, "CFunctionsChain", "{270F3366-A9A9-4317-B961-F363E06B35EE}")
TAVREL_TYPE_INFO(Tavrel::Math::CBinaryFunctionsChain, "CBinaryFunctionsChain",
                 "{E36CBE2E-A036-48e2-9264-605D24374B3A}")

TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CConstantsChain, Tavrel::Math::IConstant)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CFunctionsChain, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CBinaryFunctionsChain, Tavrel::Math::IBinaryFunction)
