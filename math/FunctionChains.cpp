/*
 * Supplies the type ids of the three chain classes and registers each class for creation under the
 * interface it implements. Evaluation, cloning and streaming are inline in the header, because the
 * shared fold and the operator list belong to a class template.
 */
#include "math/FunctionChains.h"

#include "foundation/runtime/ObjectsFactory.h"

namespace Tavrel {
namespace Math {

const char* CConstantsChain::GetTypeId() const { return Runtime::TTypeInfo<CConstantsChain>::TypeId(); }

const char* CFunctionsChain::GetTypeId() const { return Runtime::TTypeInfo<CFunctionsChain>::TypeId(); }

const char* CBinaryFunctionsChain::GetTypeId() const { return Runtime::TTypeInfo<CBinaryFunctionsChain>::TypeId(); }

} // namespace Math
} // namespace Tavrel

// Start-up registration under each class's interface GUID.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CConstantsChain, Tavrel::Math::IConstant)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CFunctionsChain, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CBinaryFunctionsChain, Tavrel::Math::IBinaryFunction)
