#pragma once

// Dynamic objects: nodes of named child objects that other layers look up by
// name at run time.

#include <cstddef>

#include <boost/unordered_map.hpp>

#include "foundation/core/Ownership.h"
#include "foundation/core/StringHash.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace Runtime {

// A node of named children.
class IDynamicObject
{
public:
    // The child registered under exactly `name`, or null.
    virtual IDynamicObject* GetObject(const char* name) = 0;
    virtual const IDynamicObject* GetObject(const char* name) const = 0;
    virtual ~IDynamicObject() {}
};

// A table of children registered under names. Names match exactly and
// case-sensitively; a name is never split into a path, so "a.b" is the name
// of one child. The node owns the holders of its children; each holder owns
// its child or not, as its creator decided.
class CDynamicObject : public virtual IDynamicObject
{
public:
    typedef Core::TOwnership<IDynamicObject> CHolder;

    CDynamicObject();
    // Starts the table with at least `bucketCountHint` buckets.
    explicit CDynamicObject(std::size_t bucketCountHint);
    ~CDynamicObject() override;

    CDynamicObject(const CDynamicObject&) = delete;
    CDynamicObject& operator=(const CDynamicObject&) = delete;

    // Registers `holder` under a copy of `name`; the node then owns the
    // holder. When `name` is null, empty or already taken, returns false and
    // deletes the holder (and with it the child, if the holder owns it); a
    // child registered earlier under the name stays.
    bool AddChild(CHolder* holder, const char* name);

    // Deletes the holder registered under `name` (and the child if owned) and
    // removes the entry; does nothing when no child has that name.
    void RemoveChild(const char* name);

    IDynamicObject* GetObject(const char* name) override;
    const IDynamicObject* GetObject(const char* name) const override;

private:
    typedef boost::unordered_map<const char*, CHolder*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        CChildrenMap;

    CChildrenMap m_children;
};

} // namespace Runtime
} // namespace Tavrel
