#pragma once

// Constant members of the function family and constant expressions.
//
//   CConstant                an IConstant holding one number
//   CConstantFunction        an IFunction with the same value for every x
//   CConstantBinaryFunction  an IBinaryFunction with the same value for every (x, y)
//   CConstantComposition     an IConstant function(constFunction)
//   CConstantsCombination    an IConstant combineFunction(func1, func2)
//
// The three value classes store their number as the double "value". A value
// missing from a full stream resets it to 0 and fails the read; in an
// incremental stream the value is kept and the read succeeds.
//
// The composition is stricter than every other reader: a member missing from
// an incremental stream makes its read report false too (the member stays as
// it was). A member stored as null is unreadable: a full stream installs the
// member's default (the shared identity function, a constant 0) and fails;
// an incremental stream keeps the member. No composite ever holds an empty
// member.
//
// All five are registered with the objects factory under their interface GUID
// only; the factory makes value 0, a composition identity(0) and a
// combination Average(0, 0).

#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/Function.h"
#include "math/FunctionCombination.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Math {

// An IConstant that holds one number.
class CConstant : public virtual IConstant
{
public:
    CConstant() : m_value(0.0) {}
    explicit CConstant(double value) : m_value(value) {}
    CConstant(const CConstant& other) : IConstant(), m_value(other.m_value) {}
    CConstant& operator=(const CConstant& other)
    {
        m_value = other.m_value;
        return *this;
    }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    ~CConstant() override {}
    const char* GetTypeId() const override;
    double Evaluate() const override { return m_value; }
    IConstant* Clone() const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    void SetValue(double value) { m_value = value; }

private:
    double m_value;
};

// An IFunction whose value is the same number for every x (a flat curve).
class CConstantFunction : public virtual IFunction
{
public:
    CConstantFunction() : m_value(0.0) {}
    explicit CConstantFunction(double value) : m_value(value) {}
    CConstantFunction(const CConstantFunction& other) : IFunction(), m_value(other.m_value) {}
    CConstantFunction& operator=(const CConstantFunction& other)
    {
        m_value = other.m_value;
        return *this;
    }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    ~CConstantFunction() override {}
    const char* GetTypeId() const override;
    double Evaluate(double) const override { return m_value; }
    IFunction* Clone() const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    void SetValue(double value) { m_value = value; }
    double GetValue() const { return m_value; }

    bool operator==(const CConstantFunction& other) const { return m_value == other.m_value; }
    bool operator!=(const CConstantFunction& other) const { return !(*this == other); }

private:
    double m_value;
};

// An IBinaryFunction whose value is the same number for every (x, y) (a flat
// surface).
class CConstantBinaryFunction : public virtual IBinaryFunction
{
public:
    CConstantBinaryFunction() : m_value(0.0) {}
    explicit CConstantBinaryFunction(double value) : m_value(value) {}
    CConstantBinaryFunction(const CConstantBinaryFunction& other) : IBinaryFunction(), m_value(other.m_value) {}
    CConstantBinaryFunction& operator=(const CConstantBinaryFunction& other)
    {
        m_value = other.m_value;
        return *this;
    }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    ~CConstantBinaryFunction() override {}
    const char* GetTypeId() const override;
    double Evaluate(double, double) const override { return m_value; }
    IBinaryFunction* Clone() const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    void SetValue(double value) { m_value = value; }
    double GetValue() const { return m_value; }

private:
    double m_value;
};

// An IConstant whose value is a function of one variable applied to a
// constant: function(constFunction).
class CConstantComposition : public virtual IConstant
{
public:
    // function: a clone of the shared identity, owned; constFunction: a new
    // constant 0, owned.
    CConstantComposition();
    // Both holders take their pointer with the same owned flag. A null
    // function stands for the shared identity (borrowed) and a null constant
    // for a new constant 0 (owned), so the composition never holds an empty
    // member.
    CConstantComposition(const IFunction* function, const IConstant* constFunction, bool owned);
    // Clones both members; the copy owns its clones.
    CConstantComposition(const CConstantComposition& other);
    CConstantComposition& operator=(const CConstantComposition&) = delete;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Deletes the owned members, the constant first.
    ~CConstantComposition() override;
    const char* GetTypeId() const override;
    double Evaluate() const override;
    IConstant* Clone() const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    const IFunction* GetFunction() const { return m_function.Get(); }
    const IConstant* GetConstFunction() const { return m_constFunction.Get(); }
    bool IsFunctionOwned() const { return m_function.IsOwned(); }
    bool IsConstFunctionOwned() const { return m_constFunction.IsOwned(); }

private:
    // Declared in this order so that destruction deletes the constant first.
    CFunctionOwnership m_function;
    CConstantOwnership m_constFunction;
};

// An IConstant whose value is a binary function of two constants:
// combineFunction(func1, func2).
class CConstantsCombination : public TNFunctionsCombination<IConstant>
{
public:
    // func1, func2: new constants 0; combineFunction: a clone of the shared
    // Average; all owned.
    CConstantsCombination();
    CConstantsCombination(const IConstant* func1, const IConstant* func2, const IBinaryFunction* combineFunction,
                          bool owned);
    // Clones all three members; the copy owns them.
    CConstantsCombination(const CConstantsCombination& other);
    ~CConstantsCombination() override;

    const char* GetTypeId() const override;
    double Evaluate() const override;
    IConstant* Clone() const override;

    // A new constant 0, owned by the caller.
    IConstant* CreateDefaultFunction() const override;
};

} // namespace Math
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Math::CConstant, "CConstant", "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}")
TAVREL_TYPE_INFO(Tavrel::Math::CConstantFunction, "CConstantFunction", "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}")
TAVREL_TYPE_INFO(Tavrel::Math::CConstantBinaryFunction, "CConstantBinaryFunction",
                 "{D21815E0-885C-4996-B493-90E08E953055}")
TAVREL_TYPE_INFO(Tavrel::Math::CConstantComposition, "CConstantComposition",
                 "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}")
TAVREL_TYPE_INFO(Tavrel::Math::CConstantsCombination, "CConstantsCombination",
                 "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}")

TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CConstant, Tavrel::Math::IConstant)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CConstantFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CConstantBinaryFunction, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CConstantComposition, Tavrel::Math::IConstant)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CConstantsCombination, Tavrel::Math::IConstant)
