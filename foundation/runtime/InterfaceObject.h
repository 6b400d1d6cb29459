#pragma once

// Dynamic objects that stand for the interfaces of another object.
//
// A model entry is a CDynamicObject whose children are the interfaces of the
// object it stands for, each filed under the interface's type id. An
// interface that is not itself a dynamic object is filed through a
// TInterfaceObject<T>, a child that only holds the pointer; QueryInterface is
// the one way back to the typed pointer. It also accepts objects that answer
// an interface id with themselves (a dynamic object that implements the
// interface), so callers need not know which kind of object they hold.

#include "foundation/core/Ownership.h"
#include "foundation/runtime/DynamicObject.h"
#include "foundation/runtime/TypeInfo.h"

#include <type_traits>

namespace Tavrel {
namespace Runtime {

// A child holding one interface pointer, owned or borrowed. It has no
// children of its own.
template <class T>
class TInterfaceObject : public virtual IDynamicObject
{
public:
    TInterfaceObject(T* object, bool owned) : m_holder(object, owned) {}
    TInterfaceObject(const TInterfaceObject&) = delete;
    TInterfaceObject& operator=(const TInterfaceObject&) = delete;
    ~TInterfaceObject() override = default;

    T* Get() const { return m_holder.Get(); }

    IDynamicObject* GetObject(const char*) override { return nullptr; }
    const IDynamicObject* GetObject(const char*) const override { return nullptr; }

private:
    Core::TOwnership<T> m_holder;
};

// Files `object` in `entry` under the type id of T, owned or borrowed; false
// (and an owned object deleted) when the entry already has that interface.
template <class T>
bool AddInterface(CDynamicObject& entry, T* object, bool owned = false)
{
    if (object == nullptr)
        return false;
    return entry.AddChild(new CDynamicObject::CHolder(new TInterfaceObject<T>(object, owned), true),
                          TTypeInfo<T>::TypeId());
}

// The interface T of `object`, or null: the child filed under T's type id,
// taken out of its TInterfaceObject, or converted when the child is itself
// the implementing object. For T = IDynamicObject, the object itself.
template <class T>
T* QueryInterface(IDynamicObject* object)
{
    if (object == nullptr)
        return nullptr;
    if constexpr (std::is_same<T, IDynamicObject>::value)
        return object;
    else
    {
        IDynamicObject* child = object->GetObject(TTypeInfo<T>::TypeId());
        if (child == nullptr)
            return nullptr;
        if (TInterfaceObject<T>* holder = dynamic_cast<TInterfaceObject<T>*>(child))
            return holder->Get();
        return dynamic_cast<T*>(child);
    }
}

template <class T>
const T* QueryInterface(const IDynamicObject* object)
{
    if (object == nullptr)
        return nullptr;
    if constexpr (std::is_same<T, IDynamicObject>::value)
        return object;
    else
    {
        const IDynamicObject* child = object->GetObject(TTypeInfo<T>::TypeId());
        if (child == nullptr)
            return nullptr;
        if (const TInterfaceObject<T>* holder = dynamic_cast<const TInterfaceObject<T>*>(child))
            return holder->Get();
        return dynamic_cast<const T*>(child);
    }
}

} // namespace Runtime
} // namespace Tavrel
