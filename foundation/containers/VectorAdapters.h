#pragma once

// Views of a storage array of Item (anything with GetSize and operator[],
// such as Core::Array or a dynamic vector) as a read-only or writable vector
// of Interface, without copying: a start offset, a count (-1: up to the
// storage's size) and a reference to the storage. A count that was set never
// reaches past the storage's size, so a view never shows places the storage
// no longer holds. Converter::Convert presents one Item as Interface; the
// views own nothing and the storage must outlive them.

#include "foundation/containers/Containers.h"

namespace Tavrel
{
namespace Core
{

// Presents an Item as its own Interface base.
template <class Interface, class Item>
struct TIdentityConverter
{
    static const Interface& Convert(const Item& item) { return item; }
    static Interface& Convert(Item& item) { return item; }
};

} // namespace Core

namespace Containers
{
namespace Detail
{

// The range of a view over a storage of StorageRef (a const or writable
// reference to the storage type).
template <class StorageRef>
class TStorageRange
{
protected:
    TStorageRange(StorageRef storage, int start, int count) : m_start(start), m_count(count), m_storage(storage) {}

    int RangeCount() const
    {
        const int available = static_cast<int>(m_storage.GetSize()) - m_start;
        if (m_count < 0 || m_count > available)
            return available < 0 ? 0 : available;
        return m_count;
    }

    int m_start;
    int m_count;
    StorageRef m_storage;
};

} // namespace Detail

template <class Item, class Interface, class Storage, class Converter>
class TConstVectorAdapter : public virtual IConstVector<Interface>, private Detail::TStorageRange<const Storage&>
{
    typedef Detail::TStorageRange<const Storage&> Range;

public:
    explicit TConstVectorAdapter(const Storage& storage, int start = 0, int count = -1) : Range(storage, start, count)
    {
    }

    int GetCount() const override { return Range::RangeCount(); }
    // No bounds check: the caller keeps the index below the count.
    const Interface& GetItem(int index) const override
    {
        return Converter::Convert(Range::m_storage[Range::m_start + index]);
    }

    void SetCount(int count) { Range::m_count = count; }
};

template <class Item, class Interface, class Storage, class Converter>
class TVectorAdapter : public virtual IVector<Interface>, private Detail::TStorageRange<Storage&>
{
    typedef Detail::TStorageRange<Storage&> Range;

public:
    explicit TVectorAdapter(Storage& storage, int start = 0, int count = -1) : Range(storage, start, count) {}

    int GetCount() const override { return Range::RangeCount(); }
    // The same writable item from both slots; no bounds check.
    const Interface& GetItem(int index) const override
    {
        return Converter::Convert(Range::m_storage[Range::m_start + index]);
    }
    Interface& GetItem(int index) override { return Converter::Convert(Range::m_storage[Range::m_start + index]); }
};

} // namespace Containers
} // namespace Tavrel
