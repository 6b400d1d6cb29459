#pragma once

// What a persistent sub-skin saves with the skin around it: the kind of its
// source, the source (a skin file, or the skin text itself) and the values
// of the sub-skin's persistent objects. Stored as "srcType" ("file" or
// "string"), "src" and the object "state".

#include "SkinEngine/reader/ModelState.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "foundation/core/CharString.h"

class CSubSkinPersistentData : public virtual Tavrel::DataModel::Objects::IDynamicPropertyValue
{
public:
    // 0 a file, 1 a skin text.
    int sourceType = 0;
    Tavrel::Core::CCharString src;
    Tavrel::AppEngine::CModelState state;

    // This value for its own class id; null otherwise.
    Tavrel::Runtime::IDynamicObject* GetObject(const char* name) override;
    const Tavrel::Runtime::IDynamicObject* GetObject(const char* name) const override;
    IDynamicPropertyValue* Clone() const override;
    // Never equal: a sub-skin's state is always worth writing.
    bool IsEqual(const IDynamicPropertyValue&) const override { return false; }
    const char* GetTypeId() const override;
    // False for a source type that is neither.
    bool Serialize(Tavrel::Serialization::IWriteDataStream& stream) const override;
    // A "srcType" other than "file" and "string" keeps the type; true when
    // both "src" and "state" were read, else the stream's incremental flag.
    bool DeSerialize(const Tavrel::Serialization::IReadDataStream& stream) override;
};

TAVREL_TYPE_INFO(CSubSkinPersistentData, "CSubSkinPersistentData", "{C01F507E-1AD7-494C-819F-CD269B04257B}")

TAVREL_DECLARE_OBJECT_FACTORY(CSubSkinPersistentData, Tavrel::DataModel::Objects::IDynamicPropertyValue)
