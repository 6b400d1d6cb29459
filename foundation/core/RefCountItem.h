#pragma once

// Reference-counted holders of one shared value (a text, an owned object).
//
// A new item has the count 1, owned by its creator; passing it on takes a
// reference (retain first, then give back the old one), never a copy of the
// value, so a value built on one thread can reach another without being
// copied or freed under it. RefCountItem counts without atomics (one thread
// at a time); MTRefCountItem, its thread-safe twin, counts atomically.
// RefCountItemPtr is a slot that holds one reference.

#include <atomic>

#include "foundation/core/CharString.h"

namespace Tavrel {
namespace Core {

// Holds a pointer and deletes the object when it is destroyed.
template <class T>
class OwnedPtr
{
public:
    explicit OwnedPtr(T* object = nullptr) : m_object(object) {}
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;
    ~OwnedPtr() { delete m_object; }

    T* Get() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }

private:
    T* m_object;
};

// A reference-counted holder of one value. A new item has the count 1, owned
// by its creator; the Release that reaches 0 destroys the item and the value.
template <class T>
class IRefCountItem
{
public:
    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual int GetRefCount() const = 0;
    // The text (never null) or the held object.
    virtual T GetValue() const = 0;
    virtual ~IRefCountItem() {}
};

// How an item's holder is made from what the creator gives and how the value
// is read from it.
template <class Holder>
struct TRefCountHolder;

template <>
struct TRefCountHolder<CCharString>
{
    // The text is copied; null gives the empty text.
    typedef const char* Source;
    static const char* Get(const CCharString& holder) { return holder.GetString(); }
};

template <class T>
struct TRefCountHolder<OwnedPtr<T>>
{
    // The object is adopted and deleted with the item.
    typedef T* Source;
    static const T& Get(const OwnedPtr<T>& holder) { return *holder; }
};

namespace Detail {

// The two ways of counting: on one thread at a time, or atomically.
class CPlainCount
{
public:
    void Retain() { ++m_count; }
    // True when the count reached 0.
    bool Release() { return --m_count == 0; }
    int Get() const { return m_count; }

private:
    int m_count = 1;
};

class CAtomicCount
{
public:
    void Retain() { m_count.fetch_add(1, std::memory_order_relaxed); }
    bool Release() { return m_count.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    int Get() const { return m_count.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_count{1};
};

// An item that counts with Count: RefCountItem and MTRefCountItem below.
template <class T, class Holder, class Count>
class TRefCountItem : public virtual IRefCountItem<T>
{
public:
    explicit TRefCountItem(typename TRefCountHolder<Holder>::Source source) : m_holder(source) {}
    TRefCountItem(const TRefCountItem&) = delete;
    TRefCountItem& operator=(const TRefCountItem&) = delete;

    void Retain() override { m_count.Retain(); }
    void Release() override
    {
        if (m_count.Release())
            delete this;
    }
    int GetRefCount() const override { return m_count.Get(); }
    T GetValue() const override { return TRefCountHolder<Holder>::Get(m_holder); }

protected:
    // Only Release destroys an item.
    ~TRefCountItem() override {}

private:
    Holder m_holder;
    Count m_count;
};

} // namespace Detail

// Counts without atomics: retain and release on one thread at a time.
template <class T, class Holder>
using RefCountItem = Detail::TRefCountItem<T, Holder, Detail::CPlainCount>;

// The thread-safe twin: the count changes atomically.
template <class T, class Holder>
using MTRefCountItem = Detail::TRefCountItem<T, Holder, Detail::CAtomicCount>;

// A slot that holds one reference to an item, or nothing. Copying takes a
// reference; replacing takes the new reference before giving back the old
// one (so assigning a slot its own item is harmless); destroying gives it
// back.
template <class T>
class RefCountItemPtr
{
public:
    RefCountItemPtr() = default;
    // Takes a reference of its own; the caller keeps its reference.
    explicit RefCountItemPtr(IRefCountItem<T>* item) : m_item(item)
    {
        if (m_item != nullptr)
            m_item->Retain();
    }
    RefCountItemPtr(const RefCountItemPtr& other) : RefCountItemPtr(other.m_item) {}
    ~RefCountItemPtr() { Reset(nullptr); }

    RefCountItemPtr& operator=(const RefCountItemPtr& other)
    {
        Reset(other.m_item);
        return *this;
    }
    RefCountItemPtr& operator=(IRefCountItem<T>* item)
    {
        Reset(item);
        return *this;
    }

    void Reset(IRefCountItem<T>* item)
    {
        if (item != nullptr)
            item->Retain();
        IRefCountItem<T>* old = m_item;
        m_item = item;
        if (old != nullptr)
            old->Release();
    }

    IRefCountItem<T>* Get() const { return m_item; }
    operator IRefCountItem<T>*() const { return m_item; }

private:
    IRefCountItem<T>* m_item = nullptr;
};

} // namespace Core
} // namespace Tavrel
