#pragma once

// The three interfaces through which every mathematical function of the
// system is held:
//
//   IConstant        an expression without a variable     Evaluate()
//   IFunction        a curve y = f(x)                      Evaluate(x)
//   IBinaryFunction  a surface z = f(x, y)                 Evaluate(x, y)
//
// All three are typed serialisable objects: GetTypeId() is the class GUID
// under which the concrete class is registered with the objects factory, and
// a reader re-creates a stored function with
//   Runtime::CreateObject(storedType, Runtime::TTypeInfo<IFunction>::TypeId())
// (and likewise for IConstant / IBinaryFunction). Function classes are
// registered under their interface only, never under their own class GUID.
//
// Rules every concrete function class follows:
//  - Evaluate is read-only and never fails: out-of-domain arguments give what
//    the scalar library gives (infinities and NaN included).
//  - Clone returns a new object of the same class, equal in value, owning
//    clones of all its members; the caller deletes it through the interface.
//  - Serialize writes the named values; nested function members go through
//    Serialization::CTypeSerializer ("isNull", "type", content).
//  - DeSerialize follows the reading rule: a missing value or member is reset
//    to the class default with result false on a full stream, kept with result
//    true on an incremental one. Nested members are read through
//    Serialization::TOwnershipWithCloneTypeDeSerializer (math/OwningReader.h).
//  - Members are held in owned-or-borrowed holders (the typedefs below). The
//    stateless shared instances (TFunction<&FunctionsLibrary::X>::GetInstance()
//    and TBinaryFunction<&FunctionsLibrary::X>::GetInstance()) are only ever
//    borrowed: never owned, never deleted, never modified.
//
// The type names and interface GUIDs of the three interfaces are declared
// with the system's shared type descriptors (foundation/runtime/SharedTypeInfo.h):
//   "IConstant"       "{EAD44198-7EE3-4880-BC12-476597EF40AA}"
//   "IFunction"       "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"
//   "IBinaryFunction" "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}"

#include "foundation/containers/Containers.h"
#include "foundation/core/Ownership.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "foundation/runtime/TypeInfo.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Math {

// An expression without a variable.
class IConstant : public virtual Serialization::ITypeSerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override = 0;
    ~IConstant() override {}
    const char* GetTypeId() const override = 0;
    // The constant's value.
    virtual double Evaluate() const = 0;
    // A new, independent copy owned by the caller.
    virtual IConstant* Clone() const = 0;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override = 0;
};

// A function of one variable, y = f(x).
class IFunction : public virtual Serialization::ITypeSerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override = 0;
    ~IFunction() override {}
    const char* GetTypeId() const override = 0;
    // The value at x.
    virtual double Evaluate(double x) const = 0;
    // A new, independent copy owned by the caller.
    virtual IFunction* Clone() const = 0;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override = 0;
};

// A function of two variables, z = f(x, y).
class IBinaryFunction : public virtual Serialization::ITypeSerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override = 0;
    ~IBinaryFunction() override {}
    const char* GetTypeId() const override = 0;
    // The value at (x, y).
    virtual double Evaluate(double x, double y) const = 0;
    // A new, independent copy owned by the caller.
    virtual IBinaryFunction* Clone() const = 0;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override = 0;
};

// Owned-or-borrowed holders of read-only members. Copying a holder makes one
// that owns a clone; replacing or dropping the object deletes it only when
// owned. Composite functions keep one per member and read it with
// Serialization::TOwnershipWithCloneTypeDeSerializer<I>.
typedef Core::TOwnershipWithClone<const IConstant> CConstantOwnership;
typedef Core::TOwnershipWithClone<const IFunction> CFunctionOwnership;
typedef Core::TOwnershipWithClone<const IBinaryFunction> CBinaryFunctionOwnership;

} // namespace Math
} // namespace Tavrel
