#include "math/FunctionProxy.h"

#include "foundation/runtime/ObjectsFactory.h"
#include "math/FunctionsLibrary.h"
#include "math/OwningReader.h"
#include "math/UnaryFunctions.h"
#include "serialization/Serializers.h"

namespace Tavrel {
namespace Math {

namespace {

const IFunction* SharedIdentity()
{
    return TFunction<&FunctionsLibrary::Identity>::GetInstance();
}

} // namespace

CFunctionProxy::CFunctionProxy() : m_target(SharedIdentity(), false) {}

CFunctionProxy::CFunctionProxy(const IFunction* function, bool owned)
    : m_target(function != nullptr ? function : SharedIdentity(), function != nullptr && owned)
{
}

CFunctionProxy::CFunctionProxy(const CFunctionProxy& other) : IFunction(), m_target(other.m_target) {}

CFunctionProxy::~CFunctionProxy() = default;

bool CFunctionProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject("value", Serialization::CTypeSerializer(m_target.Get()));
}

const char* CFunctionProxy::GetTypeId() const
{
    return Runtime::TTypeInfo<CFunctionProxy>::TypeId();
}

double CFunctionProxy::Evaluate(double x) const
{
    return m_target.Get()->Evaluate(x);
}

IFunction* CFunctionProxy::Clone() const
{
    return new CFunctionProxy(*this);
}

bool CFunctionProxy::DeSerialize(const Serialization::IReadDataStream& stream)
{
    Serialization::TOwnershipWithCloneTypeDeSerializer<IFunction> reader(m_target);
    const bool read = stream.ReadObject("value", reader);
    if (read && m_target.Get() != nullptr)
        return true;
    // A target stored as null has emptied the holder (deleting an owned
    // target): it counts as unreadable, and since the proxy is never left
    // without a target, the identity takes its place in any stream.
    if (!stream.IsIncremental() || m_target.Get() == nullptr)
        m_target.Set(SharedIdentity(), false);
    return stream.IsIncremental();
}

void CFunctionProxy::SetTarget(const IFunction* function, bool owned)
{
    if (function == nullptr)
        m_target.Set(SharedIdentity(), false);
    else
        m_target.Set(function, owned);
}

} // namespace Math
} // namespace Tavrel

TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CFunctionProxy, Tavrel::Math::IFunction)
