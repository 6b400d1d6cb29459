#pragma once

// Collection objects that present an array of items through a container
// interface (Tavrel::Containers::IConstVector or IVector of Interface, see
// foundation/containers/Containers.h). Neither checks its index: an index
// must be below the count.

namespace Tavrel {
namespace CoreUtilities {

// Over one storage vector (a TDynamicVector or TNCDynamicVector of Item) that
// the collection contains; destroying the collection destroys the elements.
template <class Item, class Interface, class VectorInterface, class Storage>
class TDynamicCollection : public VectorInterface
{
public:
    explicit TDynamicCollection(int count = 0) : m_storage(count) {}

    int GetCount() const override { return m_storage.GetSize(); }
    const Interface& GetItem(int index) const override { return m_storage[index]; }
    // The writable item, for an IVector interface.
    Interface& GetItem(int index) { return m_storage[index]; }

    Storage& GetStorage() { return m_storage; }
    const Storage& GetStorage() const { return m_storage; }

protected:
    Storage m_storage;
};

// Over an owned new[] array of pointers to Item; destroying the collection
// deletes every item it holds.
template <class Item, class Interface, class VectorInterface>
class TCollection : public VectorInterface
{
public:
    // `count` empty slots, filled with SetItem.
    explicit TCollection(int count = 0)
    {
        if (count > 0)
        {
            m_items = new Item*[count]();
            m_count = count;
        }
    }
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    ~TCollection() override
    {
        for (int i = 0; i < m_count; ++i)
        {
            delete m_items[i];
            m_items[i] = nullptr;
        }
        delete[] m_items;
    }

    int GetCount() const override { return m_count; }
    const Interface& GetItem(int index) const override { return *m_items[index]; }
    Interface& GetItem(int index) { return *m_items[index]; }

    // Takes ownership of `item`; the item held before is deleted.
    void SetItem(int index, Item* item)
    {
        if (index < 0 || index >= m_count || m_items[index] == item)
            return;
        delete m_items[index];
        m_items[index] = item;
    }
    Item* GetItemPointer(int index) const { return m_items[index]; }

private:
    Item** m_items = nullptr;
    int m_count = 0;
};

} // namespace CoreUtilities
} // namespace Tavrel
