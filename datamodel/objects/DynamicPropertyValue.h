#pragma once

// Values of custom properties: objects that can copy, compare and serialise
// themselves. A stored value is written as a typed object (its class GUID,
// then its content) and re-created through the objects factory with the
// interface GUID of IDynamicPropertyValue, so every value class is registered
// under its own class GUID and that interface GUID:
//
//   IDynamicPropertyValue* value = static_cast<IDynamicPropertyValue*>(Runtime::CreateObject(
//       storedType, Runtime::TTypeInfo<IDynamicPropertyValue>::TypeId()));
//
// The type name "IDynamicPropertyValue" and the interface GUID
// "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}" are the shared descriptor in
// foundation/runtime/SharedTypeInfo.h.

#include "foundation/runtime/DynamicObject.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "foundation/runtime/TypeInfo.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

class IDynamicPropertyValue : public virtual Runtime::IDynamicObject, public virtual Serialization::ITypeSerializable
{
public:
    // The object of that name; a value answers for its own class GUID.
    Runtime::IDynamicObject* GetObject(const char* name) override = 0;
    const Runtime::IDynamicObject* GetObject(const char* name) const override = 0;
    ~IDynamicPropertyValue() override {}
    // A new, independent copy owned by the caller.
    virtual IDynamicPropertyValue* Clone() const = 0;
    // True for a value of the same class with the same content.
    virtual bool IsEqual(const IDynamicPropertyValue& other) const = 0;
    // The class GUID under which the value's class is registered.
    const char* GetTypeId() const override = 0;
    bool Serialize(Serialization::IWriteDataStream& stream) const override = 0;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override = 0;
};

// The value that holds nothing: what a custom property has before it gets a
// value of its own. Its stored form is the typed-object frame with an empty
// content.
class CEmptyDynamicPropertyValue : public virtual IDynamicPropertyValue
{
public:
    CEmptyDynamicPropertyValue() {}
    CEmptyDynamicPropertyValue(const CEmptyDynamicPropertyValue&) : IDynamicPropertyValue() {}
    CEmptyDynamicPropertyValue& operator=(const CEmptyDynamicPropertyValue&) { return *this; }
    ~CEmptyDynamicPropertyValue() override {}

    // This value when `name` is exactly its class GUID; null otherwise (and
    // for a null name).
    Runtime::IDynamicObject* GetObject(const char* name) override;
    const Runtime::IDynamicObject* GetObject(const char* name) const override;
    IDynamicPropertyValue* Clone() const override;
    // True when the other is an empty value too (it answers for the empty
    // value's class GUID).
    bool IsEqual(const IDynamicPropertyValue& other) const override;
    const char* GetTypeId() const override;
    // Nothing to write or read: both succeed.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue, "CEmptyDynamicPropertyValue",
                 "{161949FE-1A10-44e5-80F6-0B946CA65F5B}")

TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue,
                              Tavrel::DataModel::Objects::IDynamicPropertyValue)
