/*
 * Builds surfaces out of other function objects by chaining, forwarding or combining them.
 * Evaluate passes x and y down to the held members and calls them without a null test, which works
 * because the constructors and the read methods put a default wherever a member is missing.
 * Serialize and DeSerialize of the composition and the proxy go through the same holders under
 * fixed key names, while the combination leaves holding, saving and loading its members to its
 * base template. Clone goes through the copy constructors.
 */
#include "math/BinaryCompositions.h"

#include "foundation/runtime/ObjectsFactory.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"
#include "math/OwningReader.h"
#include "math/UnaryFunctions.h"
#include "serialization/Serializers.h"

namespace Tavrel {
namespace Math {

namespace {

// The result is a shared object, so it must go into a holder with the owned flag clear.
const IFunction* SharedIdentity()
{
    return TFunction<&FunctionsLibrary::Identity>::GetInstance();
}

const IBinaryFunction* SharedAverage()
{
    return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
}

// A combination member passed as null takes the shared Average, owned like
// the other members, so the combination never evaluates a null member.
const IBinaryFunction* SurfaceOrAverage(const IBinaryFunction* surface, bool owned)
{
    if (surface != nullptr)
        return surface;
    // The combination has one owned flag for all three members, so an owned combination needs a
    // default it may delete. With func1 given, func2 null and owned true, func2 becomes a fresh
    // clone that can be disposed of together with func1.
    return owned ? SharedAverage()->Clone() : SharedAverage();
}

} // namespace

// ---------------------------------------------------------------------------
// CBinaryFunctionComposition

CBinaryFunctionComposition::CBinaryFunctionComposition()
    : m_function(SharedIdentity(), false), m_binaryFunction(SharedAverage(), false)
{
}

// The flag is combined with the null test for each member, so a default stays borrowed even when
// owned is true. Passing (f, null, true) gives an owned f and a borrowed Average.
CBinaryFunctionComposition::CBinaryFunctionComposition(const IFunction* function,
                                                       const IBinaryFunction* binaryFunction, bool owned)
    : m_function(function != nullptr ? function : SharedIdentity(), function != nullptr && owned),
      m_binaryFunction(binaryFunction != nullptr ? binaryFunction : SharedAverage(), binaryFunction != nullptr && owned)
{
}

CBinaryFunctionComposition::CBinaryFunctionComposition(const CBinaryFunctionComposition& other)
    : IBinaryFunction(), m_function(other.m_function), m_binaryFunction(other.m_binaryFunction)
{
}

CBinaryFunctionComposition::~CBinaryFunctionComposition() = default;

bool CBinaryFunctionComposition::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Both writes run before their results are joined, so a failure on the first member does not
    // skip the second.
    const bool function = stream.WriteObject("function", Serialization::CTypeSerializer(m_function.Get()));
    const bool binaryFunction =
        stream.WriteObject("binaryFunction", Serialization::CTypeSerializer(m_binaryFunction.Get()));
    return function && binaryFunction;
}

const char* CBinaryFunctionComposition::GetTypeId() const
{
    return Runtime::TTypeInfo<CBinaryFunctionComposition>::TypeId();
}

double CBinaryFunctionComposition::Evaluate(double x, double y) const
{
    // The surface runs first and its result is the only argument of the curve. Any new code that
    // changes a holder must leave it filled, since neither pointer is tested here.
    return m_function.Get()->Evaluate(m_binaryFunction.Get()->Evaluate(x, y));
}

IBinaryFunction* CBinaryFunctionComposition::Clone() const
{
    return new CBinaryFunctionComposition(*this);
}

bool CBinaryFunctionComposition::DeSerialize(const Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();

    // A member stored as null empties its holder; it counts as unreadable and
    // its default takes its place in any stream, so none is left empty.
    Serialization::TOwnershipWithCloneTypeDeSerializer<IFunction> functionReader(m_function);
    // The reader works on m_function itself, so the holder may already have changed when the
    // result is examined.
    bool function = stream.ReadObject("function", functionReader);
    if (function && m_function.Get() == nullptr)
        function = false;
    // A full stream that gives no usable function resets it to the identity. An incremental stream
    // keeps the current function, unless a stored null has just emptied the holder.
    if (!function && (!incremental || m_function.Get() == nullptr))
        m_function.Set(SharedIdentity(), false);

    Serialization::TOwnershipWithCloneTypeDeSerializer<IBinaryFunction> binaryReader(m_binaryFunction);
    bool binaryFunction = stream.ReadObject("binaryFunction", binaryReader);
    if (binaryFunction && m_binaryFunction.Get() == nullptr)
        binaryFunction = false;
    if (!binaryFunction && (!incremental || m_binaryFunction.Get() == nullptr))
        m_binaryFunction.Set(SharedAverage(), false);

    // An incremental read reports success whatever was found. If only binaryFunction is present,
    // an incremental stream keeps the old function and returns true, while a full one installs the
    // identity and returns false.
    return (function && binaryFunction) || incremental;
}

// ---------------------------------------------------------------------------
// CBinaryFunctionProxy

CBinaryFunctionProxy::CBinaryFunctionProxy() : m_target(SharedAverage(), false) {}

// As in the composition, the flag counts only for a target that was really passed, so the shared
// Average is never marked as owned.
CBinaryFunctionProxy::CBinaryFunctionProxy(const IBinaryFunction* target, bool owned)
    : m_target(target != nullptr ? target : SharedAverage(), target != nullptr && owned)
{
}

CBinaryFunctionProxy::CBinaryFunctionProxy(const CBinaryFunctionProxy& other)
    : IBinaryFunction(), m_target(other.m_target)
{
}

CBinaryFunctionProxy::~CBinaryFunctionProxy() = default;

bool CBinaryFunctionProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject("value", Serialization::CTypeSerializer(m_target.Get()));
}

const char* CBinaryFunctionProxy::GetTypeId() const
{
    return Runtime::TTypeInfo<CBinaryFunctionProxy>::TypeId();
}

double CBinaryFunctionProxy::Evaluate(double x, double y) const
{
    return m_target.Get()->Evaluate(x, y);
}

IBinaryFunction* CBinaryFunctionProxy::Clone() const
{
    return new CBinaryFunctionProxy(*this);
}

bool CBinaryFunctionProxy::DeSerialize(const Serialization::IReadDataStream& stream)
{
    Serialization::TOwnershipWithCloneTypeDeSerializer<IBinaryFunction> reader(m_target);
    const bool read = stream.ReadObject("value", reader);
    if (read && m_target.Get() != nullptr)
        return true;
    // A target stored as null has emptied the holder (deleting an owned
    // target): it counts as unreadable, and since the proxy is never left
    // without a target, Average takes its place in any stream.
    if (!stream.IsIncremental() || m_target.Get() == nullptr)
        m_target.Set(SharedAverage(), false);
    // Reached only when no usable target was read, which is a failure for a full stream and
    // acceptable for an incremental one.
    return stream.IsIncremental();
}

void CBinaryFunctionProxy::SetTarget(const IBinaryFunction* target, bool owned)
{
    // The owned argument is ignored for null, because the default is the shared instance and must
    // not be deleted by the holder.
    if (target == nullptr)
        m_target.Set(SharedAverage(), false);
    else
        m_target.Set(target, owned);
}

// ---------------------------------------------------------------------------
// CBinaryFunctionsCombination

CBinaryFunctionsCombination::CBinaryFunctionsCombination()
    : TNFunctionsCombination<IBinaryFunction>(SharedAverage(), SharedAverage(), SharedAverage(), 0)
{
}

// Each pointer is replaced before the base template sees it, and all replacements follow the same
// owned flag as the members that were passed.
CBinaryFunctionsCombination::CBinaryFunctionsCombination(const IBinaryFunction* func1, const IBinaryFunction* func2,
                                                         const IBinaryFunction* combineFunction, bool owned)
    : TNFunctionsCombination<IBinaryFunction>(SurfaceOrAverage(func1, owned), SurfaceOrAverage(func2, owned),
                                              SurfaceOrAverage(combineFunction, owned), owned ? 1 : 0)
{
}

CBinaryFunctionsCombination::CBinaryFunctionsCombination(const CBinaryFunctionsCombination& other)
    : IBinaryFunction(), TNFunctionsCombination<IBinaryFunction>(other)
{
}

CBinaryFunctionsCombination::~CBinaryFunctionsCombination() = default;

const char* CBinaryFunctionsCombination::GetTypeId() const
{
    return Runtime::TTypeInfo<CBinaryFunctionsCombination>::TypeId();
}

double CBinaryFunctionsCombination::Evaluate(double x, double y) const
{
    return Combine(x, y);
}

IBinaryFunction* CBinaryFunctionsCombination::Clone() const
{
    return new CBinaryFunctionsCombination(*this);
}

// Returns a new object that the receiver has to delete, unlike SharedAverage, whose result is only
// borrowed.
IBinaryFunction* CBinaryFunctionsCombination::CreateDefaultFunction() const
{
    return SharedAverage()->Clone();
}

} // namespace Math
} // namespace Tavrel

// These lines stand outside the namespaces, hence the fully qualified names. Each class is
// registered under IBinaryFunction, the interface it is held and cloned as.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CBinaryFunctionComposition, Tavrel::Math::IBinaryFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CBinaryFunctionProxy, Tavrel::Math::IBinaryFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CBinaryFunctionsCombination, Tavrel::Math::IBinaryFunction)
