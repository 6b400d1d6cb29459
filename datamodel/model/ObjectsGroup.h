#pragma once

// Groups of model objects: objects gathered under one id so that they are
// saved, loaded, copied and kept in the model state as one object. The
// members live in a dictionary of the group's own, keyed by the name each
// has in the group; the group's value-changed event follows every member.
//
// The dictionaries are the skin object model's; they are only named here, so
// that the data model does not depend on the skin engine.

#include "foundation/core/Disconnect.h"
#include "foundation/core/Value.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace AppEngine {
class IConstSkinDynamicObjectsDictionary;
class ISkinDynamicObjectsDictionary;
} // namespace AppEngine

namespace DataModel {

class IConstObjectInfo;

class IConstObjectsGroup : public virtual Core::IDisconnect, public virtual Core::IValueChangedEventProvider
{
public:
    // The group's description (both accessors give the same one).
    virtual const IConstObjectInfo& GetInfo() const = 0;
    virtual const IConstObjectInfo& GetInfo() = 0;
    // The members, read-only.
    virtual const AppEngine::IConstSkinDynamicObjectsDictionary& GetObjects() const = 0;
};

class IObjectsGroup : public virtual IConstObjectsGroup
{
public:
    using IConstObjectsGroup::GetObjects;
    // Adds an object under a name, not owned; false when it cannot be added
    // (the name is taken, or the object would make the group contain itself).
    virtual bool AddObject(const char* name, Runtime::IDynamicObject* object) = 0;
    // The members, writable.
    virtual AppEngine::ISkinDynamicObjectsDictionary& GetObjects() = 0;
};

} // namespace DataModel
} // namespace Tavrel
