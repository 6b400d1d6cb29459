#pragma once

// Object groups and the streaming of model objects.
//
// A group gathers model objects (dictionary entries) under names of its own
// so that they are saved, loaded, copied, pasted and kept in the model state
// as one object; its value-changed event follows every member. A group never
// contains itself, directly or through other groups: AddObject refuses the
// group itself and any group that already contains it, since saving,
// loading and capturing walk groups recursively.
//
// SerializeModelObject and DeSerializeModelObject write and read one model
// object's value under a name: a parameter as a double, a string as a text,
// a curve, surface or custom property as a typed object, a group as its
// content (one value per member, under the member's name). A value missing
// from a full stream resets the object to its default; one missing from an
// incremental stream leaves it unchanged; both count as success. A group
// whose content cannot be read resets every member. Values are set with the
// plain setters, without edit gestures.
//
// No locks: groups are used on the skin model's thread.

#include "SkinEngine/reader/ObjectsDictionary.h"
#include "datamodel/model/ObjectsGroup.h"
#include "datamodel/objects/ObjectInfo.h"
#include "foundation/core/Command.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace AppEngine {

class CObjectsGroup : public virtual DataModel::IObjectsGroup
{
public:
    CObjectsGroup();
    CObjectsGroup(const CObjectsGroup&) = delete;
    CObjectsGroup& operator=(const CObjectsGroup&) = delete;
    ~CObjectsGroup() override;

    // Removes every member (their entries announce it); members are not
    // deleted. The group can be filled again.
    void Disconnect() override;

    const DataModel::IConstObjectInfo& GetInfo() const override { return m_info; }
    const DataModel::IConstObjectInfo& GetInfo() override { return m_info; }
    // The description, for the GROUP element to fill.
    DataModel::CObjectInfo& GetWritableInfo() { return m_info; }

    const IConstSkinDynamicObjectsDictionary& GetObjects() const override { return m_members; }
    ISkinDynamicObjectsDictionary& GetObjects() override { return m_members; }

    // Not owned. False when the name is taken, when the object is this group
    // or a group that contains this group (directly or further down).
    bool AddObject(const char* name, Runtime::IDynamicObject* object) override;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_changeEvent; }

    // True when `group` is `inner` or contains it, directly or further down.
    static bool Contains(const DataModel::IConstObjectsGroup& group, const DataModel::IConstObjectsGroup& inner);

private:
    void OnEntryAdded(IConstSkinDynamicObjectsDictionary::Entry& entry);
    void OnEntryRemoved(IConstSkinDynamicObjectsDictionary::Entry& entry);
    void OnMemberChanged() { m_changeEvent.Notify(); }

    DataModel::CObjectInfo m_info;
    CDynamicObjectsDictionary m_members;
    mutable Core::CEventProvider m_changeEvent;
    Core::TArgCommand<CObjectsGroup, IConstSkinDynamicObjectsDictionary::Entry&> m_entryAddedHandler;
    Core::TArgCommand<CObjectsGroup, IConstSkinDynamicObjectsDictionary::Entry&> m_entryRemovedHandler;
    Core::TCommand<CObjectsGroup> m_memberChangedHandler;
};

// Writes every member of a group with SerializeModelObject; true when all
// were written.
class CObjectsGroupContentSerializer : public virtual Serialization::ISerialize
{
public:
    explicit CObjectsGroupContentSerializer(const DataModel::IConstObjectsGroup& group) : m_group(group) {}
    bool Serialize(Serialization::IWriteDataStream& stream) const override;

private:
    const DataModel::IConstObjectsGroup& m_group;
};

// Reads every member of a group with DeSerializeModelObject; true when all
// were read.
class CObjectsGroupContentDeSerializer : public virtual Serialization::IDeSerialize
{
public:
    explicit CObjectsGroupContentDeSerializer(DataModel::IObjectsGroup& group) : m_group(group) {}
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

private:
    DataModel::IObjectsGroup& m_group;
};

// False for an object of no streamable kind (nothing is written), else the
// result of the write.
bool SerializeModelObject(Serialization::IWriteDataStream& stream, const char* name,
                          const Runtime::IDynamicObject& object);
// False for an object of no writable streamable kind (it is left alone),
// else true.
bool DeSerializeModelObject(const Serialization::IReadDataStream& stream, const char* name,
                            Runtime::IDynamicObject& object);
// All or nothing: reads the value under `name` (for a group, the value of
// every member) into copies and sets the object only when every value was
// there and readable; false, the object untouched, otherwise or for an
// object of no writable streamable kind. For loading and pasting a value a
// user chose, where a missing value is an error, not a default.
bool ReadWholeModelObject(const Serialization::IReadDataStream& stream, const char* name,
                          Runtime::IDynamicObject& object);
// The type id of the first read-only interface the object answers among
// parameter, string, curve, surface, custom property and group (stored in
// exported files and on the clipboard); null for any other object. Static
// text.
const char* GetModelObjectDataType(const Runtime::IDynamicObject& object);

} // namespace AppEngine
} // namespace Tavrel
