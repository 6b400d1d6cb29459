#pragma once

// Collections of a skin: a variable number of copies of a recorded piece of
// the skin. A COLLECTION keeps as many items as its count says; a FOREACH
// follows the smallest count of one or more other collections so that its
// items stand beside theirs one for one. Every item is played with an
// attribute that names it (c[3] for the fourth item of collection c), so
// its content can give its objects distinct ids ($item_id$.gain).
//
// A collection only decides when items come and go; an item factory builds,
// holds and destroys them. Every change reaches the factory as one
// BeginResize / EndResize bracket with the same delta; items are created in
// ascending order, and when shrinking every leaving item is disconnected
// before any of them is destroyed. A growth the factory refuses
// (AdmitItems: the items would pass the skin's element budget) changes
// nothing: the count stays what it was.
//
// One thread (the one that sets the counts); listeners are called
// synchronously.

#include "datamodel/model/Collection.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"

#include <climits>
#include <memory>
#include <vector>

namespace Tavrel {
namespace AppEngine {

class ISkinCollectionItem : public virtual Core::IDisconnect
{
public:
    ~ISkinCollectionItem() override = default;
};

class ISkinCollectionItemFactory : public virtual Containers::IConstCount
{
public:
    typedef Containers::IConstNamedAttributes Attributes;

    // GetCount: the number of item places.
    ~ISkinCollectionItemFactory() override = default;
    // Called before and after every change, with the same delta.
    virtual void BeginResize(int delta) = 0;
    // Fill an (empty) place; true when building logged no error.
    virtual bool CreateItem(int index, const Attributes& attributes) = 0;
    virtual bool CreatePreCompileItem(int index, const Attributes& attributes) = 0;
    virtual void DestroyItem(int index) = 0;
    // Null for an empty place.
    virtual ISkinCollectionItem* GetItem(int index) const = 0;
    virtual void EndResize(int delta) = 0;
    // Whether the collection `collection` may grow from `current` items to
    // `count`; a factory that refuses says why in its log, and the
    // collection then keeps its items as they are. Any growth by default.
    virtual bool AdmitItems(const char* collection, int current, int count);
};

class CSkinCollectionBase : public virtual DataModel::IConstCollection
{
public:
    explicit CSkinCollectionBase(const char* id);
    CSkinCollectionBase(const CSkinCollectionBase&) = delete;
    CSkinCollectionBase& operator=(const CSkinCollectionBase&) = delete;
    // Destroys every item, then the factory.
    ~CSkinCollectionBase() override;

    int GetCount() const override { return m_count; }
    Core::TIArgEventProvider<int>& GetCountChangingEvent() const override { return m_countChangingEvent; }
    Core::IEventProvider& GetCountChangedEvent() const override { return m_countChangedEvent; }
    bool PreCompile() override;
    // Disconnects every item.
    void Disconnect() override;

    // Takes the factory over (a previous one is destroyed with its items)
    // and brings the items to the count.
    void SetItemFactory(ISkinCollectionItemFactory* factory);
    ISkinCollectionItemFactory* GetItemFactory() const { return m_factory.get(); }
    void SetItemIdAttributeName(const char* name) { m_itemIdName = name != nullptr ? name : ""; }
    const char* GetItemIdAttributeName() const { return m_itemIdName.GetString(); }
    const char* GetItemNamePrefix() const { return m_prefix.GetString(); }

    void DisconnectPreCompileItem();
    void RemovePreCompileItem();

    // The attributes of item `index` beyond its name (-1: the
    // pre-compilation item).
    virtual void AddItemAttributes(Containers::INamedAttributes& attributes, int index);
    virtual bool PreCompileSources() { return true; }

protected:
    // Creates or destroys items until the factory holds `count` of them.
    void UpdateItems();
    void SetCountValue(int count) { m_count = count < 0 ? 0 : count; }
    void DisconnectItemsFrom(int first);

private:
    int m_count = 0;
    Core::CCharString m_prefix;
    Core::CCharString m_itemIdName;
    std::unique_ptr<ISkinCollectionItemFactory> m_factory;
    bool m_preCompiled = false;
    mutable Core::TArgEventProvider<int> m_countChangingEvent;
    mutable Core::CEventProvider m_countChangedEvent;
};

class CSkinCollection : public CSkinCollectionBase, public virtual DataModel::ICollection
{
public:
    explicit CSkinCollection(const char* id) : CSkinCollectionBase(id) {}

    int GetCount() const override { return CSkinCollectionBase::GetCount(); }
    Core::TIArgEventProvider<int>& GetCountChangingEvent() const override
    {
        return CSkinCollectionBase::GetCountChangingEvent();
    }
    Core::IEventProvider& GetCountChangedEvent() const override { return CSkinCollectionBase::GetCountChangedEvent(); }
    bool PreCompile() override { return CSkinCollectionBase::PreCompile(); }
    void Disconnect() override { CSkinCollectionBase::Disconnect(); }

    // The counts the collection keeps, whoever sets them (a link, a script,
    // a restored preset): a count outside acts as the nearer end, the
    // maximum winning when the two cross, and a count below 0 acts as 0.
    void SetRange(int minimum, int maximum);
    void SetCount(int count) override;

private:
    int m_minimum = 0;
    int m_maximum = INT_MAX;
};

class CForEachSkinCollection : public CSkinCollectionBase
{
public:
    // An empty id: an anonymous collection (items are named "[i]").
    explicit CForEachSkinCollection(const char* id);
    // Leaves the sources first.
    ~CForEachSkinCollection() override;

    // Follows the source (not owned) from now on; its items are passed to
    // the own items as name + "_" + item id attribute name.
    void AddSource(const char* name, DataModel::IConstCollection& source);
    // Disconnects every item and leaves every source.
    void Disconnect() override;
    void AddItemAttributes(Containers::INamedAttributes& attributes, int index) override;
    bool PreCompileSources() override;

    void OnSourceCountChanging(int count);
    void OnSourceCountChanged();

private:
    struct SSource
    {
        Core::CCharString name;
        DataModel::IConstCollection* collection;
    };

    int GetSmallestSourceCount() const;

    std::vector<SSource> m_sources;
    Core::TArgCommand<CForEachSkinCollection, int> m_countChangingListener;
    Core::TCommand<CForEachSkinCollection> m_countChangedListener;
};

} // namespace AppEngine
} // namespace Tavrel
