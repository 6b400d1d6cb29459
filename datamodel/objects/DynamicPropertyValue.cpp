/*
 * Implements the custom-property value without content, whose identity is its class GUID alone.
 * Object lookup and comparison both come down to matching that GUID, and the registration at the
 * end lets the objects factory create the class from a stored type.
 */
#include "datamodel/objects/DynamicPropertyValue.h"

#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

// The null test must come first, as strcmp may not be given a null pointer. The comparison is
// case-sensitive.
bool IsEmptyValueClassId(const char* name)
{
    return name != nullptr && std::strcmp(name, Runtime::TTypeInfo<CEmptyDynamicPropertyValue>::TypeId()) == 0;
}

} // namespace

Runtime::IDynamicObject* CEmptyDynamicPropertyValue::GetObject(const char* name)
{
    return IsEmptyValueClassId(name) ? static_cast<Runtime::IDynamicObject*>(this) : nullptr;
}

const Runtime::IDynamicObject* CEmptyDynamicPropertyValue::GetObject(const char* name) const
{
    return IsEmptyValueClassId(name) ? static_cast<const Runtime::IDynamicObject*>(this) : nullptr;
}

IDynamicPropertyValue* CEmptyDynamicPropertyValue::Clone() const
{
    return new CEmptyDynamicPropertyValue();
}

bool CEmptyDynamicPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    const IDynamicPropertyValue& constOther = other;
    // With no content to compare, answering for this class GUID is enough for equality.
    return constOther.GetObject(Runtime::TTypeInfo<CEmptyDynamicPropertyValue>::TypeId()) != nullptr;
}

const char* CEmptyDynamicPropertyValue::GetTypeId() const
{
    return Runtime::TTypeInfo<CEmptyDynamicPropertyValue>::TypeId();
}

// The stream is left untouched, so reading consumes nothing either.
bool CEmptyDynamicPropertyValue::Serialize(Serialization::IWriteDataStream&) const
{
    return true;
}

bool CEmptyDynamicPropertyValue::DeSerialize(const Serialization::IReadDataStream&)
{
    return true;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue,
                               Tavrel::DataModel::Objects::IDynamicPropertyValue)
