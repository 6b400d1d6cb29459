/*
 * Keeps the number of items held by a factory equal to a stored count. Count changes go through
 * UpdateItems, which compares the count with what the factory holds and then creates or destroys
 * the difference between a changing and a changed event. CSkinCollection gets its count from
 * SetCount; CForEachSkinCollection listens to those two events of its sources and takes their
 * smallest count. Pre-compilation uses the same factory for one temporary item, which leaves the
 * count and the events alone.
 */
#include "SkinEngine/model/SkinCollections.h"

#include "serialization/Serializers.h"

namespace Tavrel {
namespace AppEngine {

namespace {

// prefix + "[" + index + "]", or prefix + "[]" for index -1.
Core::CCharString ItemName(const Core::CCharString& prefix, int index)
{
    Core::CCharString name(prefix);
    name.Append("[");
    if (index >= 0)
    {
        Core::CCharString number;
        CoreUtilities::IntToString(index, number, false, 0);
        name.Append(number);
    }
    name.Append("]");
    return name;
}

} // namespace

// ---------------------------------------------------------------------------
// CSkinCollectionBase

CSkinCollectionBase::CSkinCollectionBase(const char* id)
    : m_prefix(id != nullptr ? id : ""), m_itemIdName("item_id")
{
}

CSkinCollectionBase::~CSkinCollectionBase()
{
    // A count of 0 makes UpdateItems take the shrinking path, so the items are disconnected and
    // destroyed while the factory still exists.
    m_count = 0;
    UpdateItems();
    m_factory.reset();
}

void CSkinCollectionBase::SetItemFactory(ISkinCollectionItemFactory* factory)
{
    if (m_factory != nullptr && m_factory.get() != factory)
    {
        // The items of a factory that is replaced go with it.
        const int count = m_count;
        // Listeners see a real drop to 0 here, so a foreach over this collection drops its items
        // too and builds them again once the new factory is filled.
        m_count = 0;
        UpdateItems();
        m_count = count;
    }
    m_factory.reset(factory);
    UpdateItems();
}

bool ISkinCollectionItemFactory::AdmitItems(const char*, int, int) { return true; }

void CSkinCollectionBase::UpdateItems()
{
    // Without a factory the count is only remembered and no event fires: a count of 5 set now
    // creates five items when a factory arrives.
    if (m_factory == nullptr)
        return;
    // The comparison is with the factory's own count, not an earlier m_count, so a repeated call
    // does nothing.
    const int current = m_factory->GetCount();
    const int count = m_count;
    if (current == count)
        return;
    if (count > current && !m_factory->AdmitItems(m_prefix.GetString(), current, count))
    {
        // Growing from 3 to 10 and being refused puts 3 back before any event fires, so listeners
        // never hear of the attempt.
        m_count = current;
        return;
    }
    // Sent while the leaving items still exist; a foreach relies on this to disconnect its own
    // items first.
    m_countChangingEvent.Notify(count);
    const int delta = count - current;
    m_factory->BeginResize(delta);
    if (delta > 0)
    {
        for (int i = current; i < count; ++i)
        {
            Containers::CNamedAttributes attributes;
            attributes.SetValue(m_itemIdName.GetString(), ItemName(m_prefix, i).GetString());
            AddItemAttributes(attributes, i);
            m_factory->CreateItem(i, attributes);
        }
    }
    else
    {
        for (int i = count; i < current; ++i)
        {
            if (ISkinCollectionItem* item = m_factory->GetItem(i))
                item->Disconnect();
        }
        // Indices are those from before the shrink: going from 5 to 2 destroys 2, 3 and 4 in that
        // order, so a factory must not close gaps before EndResize.
        for (int i = count; i < current; ++i)
            m_factory->DestroyItem(i);
    }
    m_factory->EndResize(delta);
    m_countChangedEvent.Notify();
}

bool CSkinCollectionBase::PreCompile()
{
    if (m_preCompiled)
        return true;
    // Set before any work, so a call that comes back here, or a later one, returns true at once
    // whatever the first result was.
    m_preCompiled = true;
    const bool sources = PreCompileSources();
    if (m_factory == nullptr)
        return sources;
    Containers::CNamedAttributes attributes;
    attributes.SetValue(m_itemIdName.GetString(), ItemName(m_prefix, -1).GetString());
    AddItemAttributes(attributes, -1);
    m_factory->BeginResize(1);
    // Fills place 0 under a name such as "c[]". As long as the factory counts this item,
    // UpdateItems takes it for an ordinary one.
    const bool built = m_factory->CreatePreCompileItem(0, attributes);
    m_factory->EndResize(1);
    return sources && built;
}

void CSkinCollectionBase::DisconnectPreCompileItem()
{
    if (!m_preCompiled || m_factory == nullptr || m_factory->GetCount() < 1)
        return;
    if (ISkinCollectionItem* item = m_factory->GetItem(0))
        item->Disconnect();
}

void CSkinCollectionBase::RemovePreCompileItem()
{
    if (!m_preCompiled)
        return;
    if (m_factory != nullptr && m_factory->GetCount() >= 1)
    {
        m_factory->BeginResize(-1);
        m_factory->DestroyItem(0);
        m_factory->EndResize(-1);
    }
    // Allows PreCompile to run again; the sources of a foreach keep their own flags.
    m_preCompiled = false;
}

void CSkinCollectionBase::DisconnectItemsFrom(int first)
{
    // The count is read again after each item: disconnecting may change it.
    for (int i = first < 0 ? 0 : first; m_factory != nullptr && i < m_factory->GetCount(); ++i)
    {
        if (ISkinCollectionItem* item = m_factory->GetItem(i))
            item->Disconnect();
    }
}

void CSkinCollectionBase::Disconnect() { DisconnectItemsFrom(0); }

void CSkinCollectionBase::AddItemAttributes(Containers::INamedAttributes&, int) {}

// ---------------------------------------------------------------------------
// CSkinCollection

void CSkinCollection::SetRange(int minimum, int maximum)
{
    // Only stored: the present count is not adjusted until the next SetCount.
    m_minimum = minimum;
    m_maximum = maximum;
}

void CSkinCollection::SetCount(int count)
{
    // With a range of 2 to 8, a count of 1 becomes 2 and 12 becomes 8. With the ends crossed, 5
    // and 3, the second line always gives 3.
    count = count < m_minimum ? m_minimum : count;
    count = count > m_maximum ? m_maximum : count;
    SetCountValue(count);
    UpdateItems();
}

// ---------------------------------------------------------------------------
// CForEachSkinCollection

CForEachSkinCollection::CForEachSkinCollection(const char* id)
    : CSkinCollectionBase(id), m_countChangingListener(this, &CForEachSkinCollection::OnSourceCountChanging),
      m_countChangedListener(this, &CForEachSkinCollection::OnSourceCountChanged)
{
}

// Must happen here: the base destructor no longer reaches this override, and the sources would
// keep pointers to listeners that are gone.
CForEachSkinCollection::~CForEachSkinCollection() { Disconnect(); }

void CForEachSkinCollection::AddSource(const char* name, DataModel::IConstCollection& source)
{
    m_sources.push_back(SSource{Core::CCharString(name != nullptr ? name : ""), &source});
    source.GetCountChangedEvent().Connect(m_countChangedListener);
    source.GetCountChangingEvent().Connect(m_countChangingListener);
    // The new source counts at once: joining one of 3 to one of 5 shrinks this collection to 3.
    SetCountValue(GetSmallestSourceCount());
    UpdateItems();
}

int CForEachSkinCollection::GetSmallestSourceCount() const
{
    if (m_sources.empty())
        return 0;
    int smallest = m_sources.front().collection->GetCount();
    for (const SSource& source : m_sources)
        smallest = source.collection->GetCount() < smallest ? source.collection->GetCount() : smallest;
    return smallest;
}

void CForEachSkinCollection::OnSourceCountChanging(int count)
{
    // Own items beside source items about to go are cut off before those go.
    if (GetItemFactory() == nullptr || count >= GetCount())
        return;
    // With 4 own items and a source going to 2, items 2 and 3 are disconnected now and destroyed
    // later, in OnSourceCountChanged.
    for (int i = count < 0 ? 0 : count; i < GetCount() && i < GetItemFactory()->GetCount(); ++i)
    {
        if (ISkinCollectionItem* item = GetItemFactory()->GetItem(i))
            item->Disconnect();
    }
}

void CForEachSkinCollection::OnSourceCountChanged()
{
    SetCountValue(GetSmallestSourceCount());
    UpdateItems();
}

void CForEachSkinCollection::AddItemAttributes(Containers::INamedAttributes& attributes, int index)
{
    for (const SSource& source : m_sources)
    {
        Core::CCharString name(source.name);
        name.Append("_");
        name.Append(GetItemIdAttributeName());
        // For a source added as "c" and the default attribute name, item 3 gets c_item_id =
        // "c[3]". The name is the one given to AddSource, not the source's own prefix.
        attributes.SetValue(name.GetString(), ItemName(source.name, index).GetString());
    }
}

bool CForEachSkinCollection::PreCompileSources()
{
    bool all = true;
    for (const SSource& source : m_sources)
        all = source.collection->PreCompile() && all;
    return all;
}

void CForEachSkinCollection::Disconnect()
{
    // Items are cut off while the sources are still connected. They are not destroyed and the
    // count stays; a second call finds no sources left.
    CSkinCollectionBase::Disconnect();
    for (const SSource& source : m_sources)
    {
        source.collection->GetCountChangedEvent().DisconnectAll(&m_countChangedListener);
        source.collection->GetCountChangingEvent().DisconnectAll(&m_countChangingListener);
    }
    m_sources.clear();
}

} // namespace AppEngine
} // namespace Tavrel
