/*
 * Builds, copies and evaluates the one-variable form of the combination, while the base template
 * handles the members. Null arguments are swapped for defaults before the base constructor runs,
 * since the base evaluates and clones its members without a null check. One owned flag covers all
 * three members, so a default has to match the ownership of the members passed beside it.
 */
#include "math/FunctionCombination.h"

#include "foundation/runtime/ObjectsFactory.h"
#include "math/UnaryFunctions.h"

namespace Tavrel {
namespace Math {

namespace {

// A member passed as null takes its default, owned like the other members,
// so the combination never evaluates a null member.
const IFunction* FunctionOrDefault(const IFunction* function, int owned)
{
    if (function != nullptr)
        return function;
    IFunction* identity = TFunction<&FunctionsLibrary::Identity>::GetInstance();
    // With owned at 1 the base destructor deletes every member, so a clone goes in and the shared
    // instance stays out of its reach. Any other value means borrowed, here and in the destructor.
    return owned == 1 ? identity->Clone() : identity;
}

const IBinaryFunction* CombineOrDefault(const IBinaryFunction* combineFunction, int owned)
{
    if (combineFunction != nullptr)
        return combineFunction;
    IBinaryFunction* average = TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
    return owned == 1 ? average->Clone() : average;
}

} // namespace

// The flag 0 keeps the destructor from deleting these shared instances.
CFunctionsCombination::CFunctionsCombination()
    : TNFunctionsCombination<IFunction>(TFunction<&FunctionsLibrary::Identity>::GetInstance(),
                                        TFunction<&FunctionsLibrary::Identity>::GetInstance(),
                                        TBinaryFunction<&FunctionsLibrary::Average>::GetInstance(), 0)
{
}

CFunctionsCombination::CFunctionsCombination(const IFunction* func1, const IFunction* func2,
                                             const IBinaryFunction* combineFunction, int owned)
    : TNFunctionsCombination<IFunction>(FunctionOrDefault(func1, owned), FunctionOrDefault(func2, owned),
                                        CombineOrDefault(combineFunction, owned), owned)
{
}

CFunctionsCombination::CFunctionsCombination(const CFunctionsCombination& other)
    : IFunction(), TNFunctionsCombination<IFunction>(other)
{
}

CFunctionsCombination::~CFunctionsCombination() = default;

const char* CFunctionsCombination::GetTypeId() const
{
    return Runtime::TTypeInfo<CFunctionsCombination>::TypeId();
}

double CFunctionsCombination::Evaluate(double x) const
{
    return Combine(x);
}

IFunction* CFunctionsCombination::Clone() const
{
    return new CFunctionsCombination(*this);
}

IFunction* CFunctionsCombination::CreateDefaultFunction() const
{
    // Has to be a new object: DeSerialize marks the combination as owner of what it installs, and
    // the destructor deletes it.
    return TFunction<&FunctionsLibrary::Identity>::GetInstance()->Clone();
}

} // namespace Math
} // namespace Tavrel

TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CFunctionsCombination, Tavrel::Math::IFunction)
