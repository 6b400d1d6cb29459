#pragma once

// Dictionaries of dynamic objects: named objects reached by their id text.
// Iterators are new objects that the caller deletes; they start at their
// end (GoFirst moves to the first entry) and must not outlive the dictionary
// or survive a change of it.

#include "foundation/containers/Containers.h"
#include "foundation/containers/Iterators.h"
#include "foundation/runtime/DynamicObject.h"

namespace Tavrel {
namespace Runtime {

class IConstDynamicObjectsDictionary
{
public:
    typedef Containers::IIterator<IDynamicObject> CIterator;
    typedef Containers::IConstValueIterator<const IDynamicObject*> CConstIterator;
    typedef Containers::IConstValueIterator<const char*> CNamesIterator;

    // The object of an id, or null (a null id included).
    virtual IDynamicObject* GetObject(const char* name) const = 0;
    // New iterators over the objects and over their ids; walked in step, an
    // object iterator and the names iterator stay paired entry by entry.
    virtual CIterator* CreateIterator() const = 0;
    virtual CConstIterator* CreateConstIterator() const = 0;
    virtual CNamesIterator* CreateNamesIterator() const = 0;
    virtual ~IConstDynamicObjectsDictionary() = default;
};

class IDynamicObjectsDictionary : public virtual IConstDynamicObjectsDictionary
{
public:
    // Removes every entry, destroying the owned objects.
    virtual void Clear() = 0;
    // Files the object under the id; false when the id is null, empty or
    // taken (an owned object is then destroyed).
    virtual bool AddObject(const char* name, IDynamicObject* object, bool owned) = 0;
    // Removes the entry and hands its object back undestroyed, with its owned
    // flag; null (the flag untouched) when there is no such entry.
    virtual IDynamicObject* DetachObject(const char* name, bool& owned) = 0;
    // Removes the entry, destroying an owned object.
    virtual void RemoveObject(const char* name) = 0;
};

} // namespace Runtime
} // namespace Tavrel
