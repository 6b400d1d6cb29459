#pragma once

// A named tree of items: a folder holds items and sub-folders, each of them a
// folder of the same kind. Menus of presets are built from such trees, whose
// items are indices into a flat list kept elsewhere.
//
// Folder<Item, FolderItem> stores its items as FolderItem and presents them
// as a vector of Item, its sub-folders by value as a vector of IFolder<Item>.
// Copying a folder copies its name, its items and its sub-folders (all the
// way down). A sub-folder reference stays valid until the next sub-folder is
// added to the same parent.

#include "foundation/containers/Containers.h"
#include "foundation/core/CharString.h"

namespace Tavrel {
namespace Containers {

template <class Item>
class IFolder
{
public:
    // Never null.
    virtual const char* GetName() const = 0;
    virtual const IVector<Item>& GetItems() const = 0;
    virtual const IVector<IFolder<Item>>& GetSubFolders() const = 0;
    virtual ~IFolder() = default;
};

template <class Item, class FolderItem = Item>
class Folder : public virtual IFolder<Item>
{
public:
    typedef Vector<Item, FolderItem> CItems;
    typedef Vector<IFolder<Item>, Folder> CSubFolders;

    // A null name gives the empty text.
    explicit Folder(const char* name = nullptr) : m_name(name != nullptr ? name : "") {}
    Folder(const Folder& other) : IFolder<Item>(), m_name(other.m_name), m_subFolders(other.m_subFolders), m_items(other.m_items)
    {
    }
    Folder& operator=(const Folder& other)
    {
        if (this != &other)
        {
            m_name = other.m_name;
            m_subFolders = other.m_subFolders;
            m_items = other.m_items;
        }
        return *this;
    }
    ~Folder() override = default;

    const char* GetName() const override { return m_name.GetString(); }
    const IVector<Item>& GetItems() const override { return m_items; }
    const IVector<IFolder<Item>>& GetSubFolders() const override { return m_subFolders; }

    // Appends an empty sub-folder of that name and answers it. Trees are
    // built by appending, so the lists double when they grow: a folder of n
    // entries costs O(n) copies, not one copy of the whole list per entry.
    Folder& AddSubFolder(const char* name)
    {
        Folder& added = m_subFolders.GetStorage().Append();
        added = Folder(name);
        return added;
    }
    Folder& GetSubFolder(int index) { return m_subFolders.GetStorage()[index]; }
    int GetSubFoldersCount() const { return m_subFolders.GetCount(); }

    void AddItem(const FolderItem& item) { m_items.GetStorage().Append() = item; }
    const FolderItem& GetItem(int index) const { return m_items.GetStorage()[index]; }
    int GetItemsCount() const { return m_items.GetCount(); }

    // Removes every item and every sub-folder; the name stays.
    void Clear()
    {
        m_subFolders.GetStorage().SetSize(0, true);
        m_items.GetStorage().SetSize(0, true);
    }

private:
    Core::CCharString m_name;
    CSubFolders m_subFolders;
    CItems m_items;
};

} // namespace Containers
} // namespace Tavrel
