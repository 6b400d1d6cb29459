/*
 * Provides numbers as objects: plain constants, constant curves and surfaces, and constants
 * computed from other constants. The three value classes share one stored key and one reading
 * rule, ReadValue. CConstantComposition feeds a constant through a curve, and reads each member
 * through TNonNullMemberReader so that a stored null ends in a default instead of an empty holder.
 * CConstantsCombination supplies only the constant-specific parts and leaves the rest to its base
 * template. Computed constants are worked out again on each Evaluate call, not cached.
 */
#include "math/Constants.h"

#include "foundation/runtime/ObjectsFactory.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"
#include "math/OwningReader.h"
#include "math/UnaryFunctions.h"
#include "serialization/Serializers.h"

namespace Tavrel {
namespace Math {

namespace {

// These names are used for both writing and reading, so changing one makes values saved under the
// old name unreadable.
const char* const kValueKey = "value";
const char* const kFunctionKey = "function";
const char* const kConstFunctionKey = "constFunction";

// The reading rule of the value classes: a missing value fails a full stream
// (value reset to 0) and is kept in an incremental one.
bool ReadValue(const Serialization::IReadDataStream& stream, double& value)
{
    if (stream.ReadDouble(kValueKey, value))
        return true;
    // With a current value of 5 and nothing stored, a full stream ends with 0 and false, while for
    // an incremental one this function leaves the value alone and returns true.
    if (!stream.IsIncremental())
        value = 0.0;
    return stream.IsIncremental();
}

// Reads a member through the owning typed reader, but refuses a member
// stored as null before the holder is touched: a composite never holds an
// empty member, so a stored null is an unreadable member. The caller installs
// its default for it, in full and incremental streams alike (as the other
// composites do); a full read fails.
template <class Interface>
class TNonNullMemberReader : public virtual Serialization::IDeSerialize
{
public:
    // Keeps a reference to the holder, so the reader must not outlive it. The composition creates
    // its readers as locals for a single read.
    explicit TNonNullMemberReader(Core::TOwnershipWithClone<const Interface>& holder) : m_holder(holder) {}

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        bool isNull = false;
        // A flag that cannot be read is treated like false, and the member then goes to the typed
        // reader.
        if (stream.ReadBool("isNull", isNull) && isNull)
        {
            // The return value cannot tell the caller about the null, since an incremental stream
            // returns true here. This flag carries that fact separately.
            m_storedNull = true;
            return stream.IsIncremental();
        }
        // Created only after the null test, so up to this point the holder still has its previous
        // member.
        Serialization::TOwnershipWithCloneTypeDeSerializer<Interface> reader(m_holder);
        return reader.DeSerialize(stream);
    }

    // Meaningful only after the read. The flag is never cleared, so each member needs a reader of
    // its own.
    bool WasStoredNull() const { return m_storedNull; }

private:
    Core::TOwnershipWithClone<const Interface>& m_holder;
    bool m_storedNull = false;
};

const IFunction* SharedIdentity()
{
    return TFunction<&FunctionsLibrary::Identity>::GetInstance();
}

} // namespace

// ---------------------------------------------------------------------------
// CConstant

bool CConstant::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteDouble(kValueKey, m_value);
}

const char* CConstant::GetTypeId() const
{
    return Runtime::TTypeInfo<CConstant>::TypeId();
}

IConstant* CConstant::Clone() const
{
    // The copy constructor carries the value over, and the caller receives a separate object to
    // delete.
    return new CConstant(*this);
}

bool CConstant::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // The value member is passed by reference and updated in place, so a failed full read still
    // changes the object, to 0.
    return ReadValue(stream, m_value);
}

// ---------------------------------------------------------------------------
// CConstantFunction

bool CConstantFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteDouble(kValueKey, m_value);
}

const char* CConstantFunction::GetTypeId() const
{
    return Runtime::TTypeInfo<CConstantFunction>::TypeId();
}

IFunction* CConstantFunction::Clone() const
{
    return new CConstantFunction(*this);
}

bool CConstantFunction::DeSerialize(const Serialization::IReadDataStream& stream)
{
    return ReadValue(stream, m_value);
}

// ---------------------------------------------------------------------------
// CConstantBinaryFunction

bool CConstantBinaryFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteDouble(kValueKey, m_value);
}

const char* CConstantBinaryFunction::GetTypeId() const
{
    return Runtime::TTypeInfo<CConstantBinaryFunction>::TypeId();
}

IBinaryFunction* CConstantBinaryFunction::Clone() const
{
    return new CConstantBinaryFunction(*this);
}

bool CConstantBinaryFunction::DeSerialize(const Serialization::IReadDataStream& stream)
{
    return ReadValue(stream, m_value);
}

// ---------------------------------------------------------------------------
// CConstantComposition

CConstantComposition::CConstantComposition()
    : m_function(SharedIdentity()->Clone(), true), m_constFunction(new CConstant(0.0), true)
{
}

// One flag covers both pointers that are passed in, but the defaults below set their own
// ownership.
CConstantComposition::CConstantComposition(const IFunction* function, const IConstant* constFunction, bool owned)
    : m_function(function, owned), m_constFunction(constFunction, owned)
{
    if (m_function.Get() == nullptr)
        m_function.Set(SharedIdentity(), false);
    // The identity is a shared object and is borrowed, whereas this constant is newly made and
    // must be owned or it would leak. Passing (f, null, false) therefore gives a borrowed f and an
    // owned constant 0.
    if (m_constFunction.Get() == nullptr)
        m_constFunction.Set(new CConstant(0.0), true);
}

CConstantComposition::CConstantComposition(const CConstantComposition& other)
    : IConstant(), m_function(other.m_function), m_constFunction(other.m_constFunction)
{
}

CConstantComposition::~CConstantComposition()
{
}

bool CConstantComposition::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Both members are always written.
    const bool function = stream.WriteObject(kFunctionKey, Serialization::CTypeSerializer(m_function.Get()));
    // Written even when the function failed, because the results are joined only afterwards.
    const bool constant = stream.WriteObject(kConstFunctionKey, Serialization::CTypeSerializer(m_constFunction.Get()));
    return function && constant;
}

const char* CConstantComposition::GetTypeId() const
{
    return Runtime::TTypeInfo<CConstantComposition>::TypeId();
}

double CConstantComposition::Evaluate() const
{
    // The constant is evaluated first and its value becomes the argument of the curve. Both
    // holders must be filled, which the constructors and DeSerialize take care of.
    return m_function.Get()->Evaluate(m_constFunction.Get()->Evaluate());
}

IConstant* CConstantComposition::Clone() const
{
    return new CConstantComposition(*this);
}

bool CConstantComposition::DeSerialize(const Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();

    TNonNullMemberReader<IFunction> functionReader(m_function);
    bool function = stream.ReadObject(kFunctionKey, functionReader);
    // The holder is never left empty, whatever the stream held.
    if (m_function.Get() == nullptr)
        function = false;
    // There are three ways to the default: a failed full read, a stored null in either kind of
    // stream, and an empty holder. A function merely absent from an incremental stream meets none
    // of them, so the current one stays. WasStoredNull has to be asked separately, because the
    // reader leaves the old function in place on a null.
    if ((!function && !incremental) || functionReader.WasStoredNull() || m_function.Get() == nullptr)
        m_function.Set(SharedIdentity(), false);

    TNonNullMemberReader<IConstant> constantReader(m_constFunction);
    bool constant = stream.ReadObject(kConstFunctionKey, constantReader);
    if (m_constFunction.Get() == nullptr)
        constant = false;
    // The same three cases as for the function, but the replacement is a new object and is
    // therefore handed over as owned.
    if ((!constant && !incremental) || constantReader.WasStoredNull() || m_constFunction.Get() == nullptr)
        m_constFunction.Set(new CConstant(0.0), true);

    // No incremental exception: a member absent from an incremental stream
    // reports false as well.
    return function && constant;
}

// ---------------------------------------------------------------------------
// CConstantsCombination

CConstantsCombination::CConstantsCombination()
    : IConstant(), TNFunctionsCombination<IConstant>(
          new CConstant(0.0), new CConstant(0.0),
          TBinaryFunction<&FunctionsLibrary::Average>::GetInstance()->Clone(), 1)
{
}

// The pointers reach the base template as given, with one flag for all three, so a caller cannot
// mix owned and borrowed members.
CConstantsCombination::CConstantsCombination(const IConstant* func1, const IConstant* func2,
                                             const IBinaryFunction* combineFunction, bool owned)
    : IConstant(), TNFunctionsCombination<IConstant>(func1, func2, combineFunction, owned ? 1 : 0)
{
}

CConstantsCombination::CConstantsCombination(const CConstantsCombination& other)
    : IConstant(), TNFunctionsCombination<IConstant>(other)
{
}

CConstantsCombination::~CConstantsCombination()
{
}

const char* CConstantsCombination::GetTypeId() const
{
    return Runtime::TTypeInfo<CConstantsCombination>::TypeId();
}

double CConstantsCombination::Evaluate() const
{
    // Combine takes no arguments here because constants need none; x and y exist only in the
    // surface version of the template.
    return Combine();
}

IConstant* CConstantsCombination::Clone() const
{
    return new CConstantsCombination(*this);
}

// Makes a new zero constant on each call, the same value the default constructor gives both
// operands, and the receiver owns it.
IConstant* CConstantsCombination::CreateDefaultFunction() const
{
    return new CConstant(0.0);
}

} // namespace Math
} // namespace Tavrel

// Start-up registration, in this order, under the interface GUID only.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CConstant, Tavrel::Math::IConstant)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CConstantFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CConstantBinaryFunction, Tavrel::Math::IBinaryFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CConstantComposition, Tavrel::Math::IConstant)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Math::CConstantsCombination, Tavrel::Math::IConstant)
