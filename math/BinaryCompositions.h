#pragma once

// Composite surfaces z = f(x, y):
//
//   CBinaryFunctionComposition   z = function(binaryFunction(x, y))
//   CBinaryFunctionProxy         z = target(x, y), the target replaceable
//   CBinaryFunctionsCombination  z = combineFunction(func1(x, y), func2(x, y))
//
// Members are held with an owned flag: owned members are deleted when they
// are replaced by a different object and when the composite goes away,
// borrowed ones (typically shared instances) never. No member is ever null:
// wherever one is missing, unreadable or stored as null, the shared default
// (the identity function for a curve, Average for a surface) takes its place.

#include "foundation/core/Ownership.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "math/Function.h"
#include "math/FunctionCombination.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Math {

class CBinaryFunctionComposition : public virtual IBinaryFunction
{
public:
    typedef Core::TOwnershipWithClone<const IFunction> CFunctionHolder;
    typedef Core::TOwnershipWithClone<const IBinaryFunction> CBinaryFunctionHolder;

    // function: the shared identity; binaryFunction: the shared Average;
    // both borrowed.
    CBinaryFunctionComposition();
    // Both holders take their pointer and the same owned flag. A null member
    // is replaced by its shared default, borrowed.
    CBinaryFunctionComposition(const IFunction* function, const IBinaryFunction* binaryFunction, bool owned);
    // The copy owns clones of both members.
    CBinaryFunctionComposition(const CBinaryFunctionComposition& other);
    CBinaryFunctionComposition& operator=(const CBinaryFunctionComposition&) = delete;
    // Deletes the owned members, binaryFunction first.
    ~CBinaryFunctionComposition() override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override;
    double Evaluate(double x, double y) const override;
    IBinaryFunction* Clone() const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    const IFunction* GetFunction() const { return m_function.Get(); }
    const IBinaryFunction* GetBinaryFunction() const { return m_binaryFunction.Get(); }
    bool IsFunctionOwned() const { return m_function.IsOwned(); }
    bool IsBinaryFunctionOwned() const { return m_binaryFunction.IsOwned(); }

private:
    // Declared in this order so that binaryFunction goes first on disposal.
    CFunctionHolder m_function;
    CBinaryFunctionHolder m_binaryFunction;
};

class CBinaryFunctionProxy : public virtual IBinaryFunction
{
public:
    typedef Core::TOwnershipWithClone<const IBinaryFunction> CTargetHolder;

    // Target: the shared Average, borrowed.
    CBinaryFunctionProxy();
    // A null target is replaced by the shared Average, borrowed.
    CBinaryFunctionProxy(const IBinaryFunction* target, bool owned);
    // The copy owns a clone of the target.
    CBinaryFunctionProxy(const CBinaryFunctionProxy& other);
    CBinaryFunctionProxy& operator=(const CBinaryFunctionProxy&) = delete;
    ~CBinaryFunctionProxy() override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override;
    double Evaluate(double x, double y) const override;
    IBinaryFunction* Clone() const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // Replaces the target. The previous target is deleted when it was owned
    // and is not the new one. Null installs the shared Average, borrowed.
    // When several proxies stand for one parameter, the first owns the
    // function and the others borrow it; the owner must outlive the others.
    void SetTarget(const IBinaryFunction* target, bool owned);
    const IBinaryFunction* GetTarget() const { return m_target.Get(); }
    bool IsTargetOwned() const { return m_target.IsOwned(); }

private:
    CTargetHolder m_target;
};

// The IBinaryFunction instance of the combination template.
class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction>
{
public:
    // func1, func2 and combineFunction: the shared Average, borrowed.
    CBinaryFunctionsCombination();
    // Stores the members as given (owned: all three handed over). A null
    // member takes Average: a clone when owned, the shared instance otherwise.
    CBinaryFunctionsCombination(const IBinaryFunction* func1, const IBinaryFunction* func2,
                                const IBinaryFunction* combineFunction, bool owned);
    CBinaryFunctionsCombination(const CBinaryFunctionsCombination& other);
    ~CBinaryFunctionsCombination() override;

    const char* GetTypeId() const override;
    double Evaluate(double x, double y) const override;
    IBinaryFunction* Clone() const override;

    // A clone of the shared Average function.
    IBinaryFunction* CreateDefaultFunction() const override;
};

} // namespace Math
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Math::CBinaryFunctionComposition, "CBinaryFunctionComposition",
                 "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}")
TAVREL_TYPE_INFO(Tavrel::Math::CBinaryFunctionProxy, "CBinaryFunctionProxy", "{3F409A8F-20F5-4531-80DA-99441215C125}")
TAVREL_TYPE_INFO(Tavrel::Math::CBinaryFunctionsCombination, "CBinaryFunctionsCombination",
                 "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}")
