#pragma once

// Read-only and writable container interfaces over the counting faces of
// foundation/core/ContainerInterfaces.h, and the vectors that implement them
// over the framework's dynamic vectors.

#include "foundation/containers/Collections.h"
#include "foundation/core/ContainerInterfaces.h"
#include "foundation/core/DynamicVector.h"

namespace Tavrel {
namespace Containers {

template <class I>
class IConstVector : public virtual IConstCount
{
public:
    virtual const I& GetItem(int index) const = 0;
};

template <class I>
class IVector : public virtual IConstVector<I>
{
public:
    using IConstVector<I>::GetItem;
    virtual I& GetItem(int index) = 0;
};

// Read-only indexed values.
template <class T>
class IConstValueVector : public virtual IConstCount
{
public:
    ~IConstValueVector() override {}
    virtual T GetValue(int index) const = 0;
};

template <class R>
class IValueVector : public virtual IConstCount
{
public:
    virtual R GetValue(int index) const = 0;
    virtual void SetValue(int index, R value) = 0;
};

// An IVector of Interface over a vector of Item (one allocation per growth:
// the lists it serves are filled once).
template <class Interface, class Item>
class Vector
    : public CoreUtilities::TDynamicCollection<
          Item, Interface, IVector<Interface>,
          Core::TDynamicVector<Item, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>,
      public virtual ICount
{
    typedef CoreUtilities::TDynamicCollection<
        Item, Interface, IVector<Interface>,
        Core::TDynamicVector<Item, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
        Base;

public:
    explicit Vector(int count = 0) : Base(count) {}

    void SetCount(int count) override { this->m_storage.SetSize(count, true); }
};

// How a value vector turns its stored element into the value it hands out and
// back: by conversion, or, for a pointer wrapper and a reference value, by
// address (owning nothing).
template <class Ref, class Storage>
struct TValueAccess
{
    static Ref Get(const Storage& stored) { return stored; }
    static void Set(Storage& stored, Ref value) { stored = value; }
};

template <class T, class U>
struct TValueAccess<T&, Core::WrappedPtr<U>>
{
    static T& Get(const Core::WrappedPtr<U>& stored) { return *stored.Get(); }
    static void Set(Core::WrappedPtr<U>& stored, T& value) { stored = Core::WrappedPtr<U>(&value); }
};

template <class Ref, class Storage>
class ValueVector : public virtual IValueVector<Ref>, public virtual ICount
{
public:
    typedef Core::TDynamicVector<Storage, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CStorage;

    explicit ValueVector(int count = 0) : m_storage(count) {}

    int GetCount() const override { return m_storage.GetSize(); }
    Ref GetValue(int index) const override { return TValueAccess<Ref, Storage>::Get(m_storage[index]); }
    void SetValue(int index, Ref value) override { TValueAccess<Ref, Storage>::Set(m_storage[index], value); }
    void SetCount(int count) override { m_storage.SetSize(count, true); }

    CStorage& GetStorage() { return m_storage; }
    const CStorage& GetStorage() const { return m_storage; }

private:
    CStorage m_storage;
};

} // namespace Containers
} // namespace Tavrel
