// Skin collections against a recording item factory: the order in which a
// count change reaches the factory and the listeners, the item names, and
// how a for-each collection follows its sources.

#include "SkinEngine/model/SkinCollections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Tavrel;
using AppEngine::CForEachSkinCollection;
using AppEngine::CSkinCollection;
using AppEngine::ISkinCollectionItem;
using AppEngine::ISkinCollectionItemFactory;

namespace {

typedef std::vector<std::string> CJournal;

class CFakeItem : public virtual ISkinCollectionItem
{
public:
    // The item keeps a reference to the journal, so the journal has to outlive it; the tests get
    // this by declaring the journal before the collection.
    CFakeItem(CJournal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    void Disconnect() override { m_journal.push_back("disconnect " + m_name); }

private:
    CJournal& m_journal;
    std::string m_name;
};

// Writes every call into a journal shared with the listeners, each entry
// led by the factory's tag; items are named tag + index. An item built
// with the named attribute records "create tag index attribute=value".
class CFakeFactory : public virtual ISkinCollectionItemFactory
{
public:
    CFakeFactory(CJournal& journal, std::string tag, std::vector<std::string> shown = {"item_id"})
        : m_journal(journal), m_tag(std::move(tag)), m_shown(std::move(shown))
    {
    }
    // Deletes what the collection left in place. Slots can be null here, after DestroyItem or
    // before an item was created, and deleting null does nothing.
    ~CFakeFactory() override
    {
        for (ISkinCollectionItem* item : m_items)
            delete item;
    }

    int GetCount() const override { return static_cast<int>(m_items.size()); }
    // Growth adds the null slots up front because Create reaches them with at(), which throws past
    // the end. A shrink only writes its entry here: the slots must stay addressable for
    // DestroyItem and go in EndResize. For 3 to 1 the delta is -2, and GetCount still says 3 until
    // the end call.
    void BeginResize(int delta) override
    {
        Write("begin " + std::to_string(delta));
        if (delta > 0)
            m_items.resize(m_items.size() + delta, nullptr);
    }
    bool CreateItem(int index, const Attributes& attributes) override { return Create("create", index, attributes); }
    bool CreatePreCompileItem(int index, const Attributes& attributes) override
    {
        return Create("precompile", index, attributes);
    }
    // The slot is set to null so that neither the destructor nor a later Create deletes the same
    // item twice.
    void DestroyItem(int index) override
    {
        Write("destroy " + std::to_string(index));
        delete m_items.at(index);
        m_items.at(index) = nullptr;
    }
    ISkinCollectionItem* GetItem(int index) const override { return m_items.at(index); }
    void EndResize(int delta) override
    {
        Write("end " + std::to_string(delta));
        if (delta < 0)
            m_items.resize(m_items.size() + delta);
    }
    // The question goes into asked and not into the journal, so the expected call sequences stay
    // free of it. Only the wanted count decides; the current one is just recorded.
    bool AdmitItems(const char* collection, int current, int count) override
    {
        asked.push_back(std::string(collection) + " " + std::to_string(current) + " to " + std::to_string(count));
        return count <= admitted;
    }

    // The most items AdmitItems lets the collection have, and what it was
    // asked.
    int admitted = 1 << 30;
    std::vector<std::string> asked;

private:
    // Common path of both kinds of creation, which differ only in the word that leads the entry.
    // An attribute that was not passed shows as (none), so a test can also prove a name absent.
    bool Create(const char* what, int index, const Attributes& attributes)
    {
        std::string entry = std::string(what) + " " + std::to_string(index);
        for (const std::string& name : m_shown)
        {
            const char* value = attributes.GetValue(name.c_str());
            entry += " " + name + "=" + (value != nullptr ? value : "(none)");
        }
        Write(entry);
        delete m_items.at(index);
        m_items.at(index) = new CFakeItem(m_journal, m_tag + std::to_string(index));
        return true;
    }
    void Write(const std::string& text) { m_journal.push_back(m_tag + " " + text); }

    CJournal& m_journal;
    std::string m_tag;
    std::vector<std::string> m_shown;
    std::vector<ISkinCollectionItem*> m_items;
};

// Records both events of a collection into the journal.
class CListeners
{
public:
    CListeners(DataModel::IConstCollection& collection, CJournal& journal, std::string tag)
        : m_collection(collection), m_journal(journal), m_tag(std::move(tag)),
          m_changing(this, &CListeners::OnChanging), m_changed(this, &CListeners::OnChanged)
    {
        collection.GetCountChangingEvent().Connect(m_changing);
        collection.GetCountChangedEvent().Connect(m_changed);
    }
    // Takes out just this object's two commands, by address. It uses the collection, so listeners
    // are declared after the collection and destroyed before it.
    ~CListeners()
    {
        m_collection.GetCountChangingEvent().DisconnectAll(&m_changing);
        m_collection.GetCountChangedEvent().DisconnectAll(&m_changed);
    }

private:
    // The argument is the count to come, not the difference: a change from 3 to 1 gives "changing
    // 1".
    void OnChanging(int count) { m_journal.push_back(m_tag + " changing " + std::to_string(count)); }
    void OnChanged() { m_journal.push_back(m_tag + " changed"); }

    DataModel::IConstCollection& m_collection;
    CJournal& m_journal;
    std::string m_tag;
    Core::TArgCommand<CListeners, int> m_changing;
    Core::TCommand<CListeners> m_changed;
};

} // namespace

TEST(SkinCollections, GrowingAndShrinkingReachFactoryAndListenersInOrder)
{
    CJournal journal;
    CSkinCollection collection("c");
    collection.SetItemFactory(new CFakeFactory(journal, "c"));
    CListeners listeners(collection, journal, "c");
    EXPECT_TRUE(journal.empty()) << "a factory set at count 0 builds nothing";

    collection.SetCount(3);
    EXPECT_EQ(CJournal({"c changing 3", "c begin 3", "c create 0 item_id=c[0]", "c create 1 item_id=c[1]",
                        "c create 2 item_id=c[2]", "c end 3", "c changed"}),
              journal);
    journal.clear();

    collection.SetCount(1);
    // The factory gets the delta 1 - 3 = -2. Both leaving items are disconnected before the first
    // is destroyed, so neither is still connected when the other goes away; c0 is not touched.
    EXPECT_EQ(CJournal({"c changing 1", "c begin -2", "disconnect c1", "disconnect c2", "c destroy 1", "c destroy 2",
                        "c end -2", "c changed"}),
              journal);
    EXPECT_EQ(1, collection.GetCount());
    EXPECT_EQ(1, collection.GetItemFactory()->GetCount());
    journal.clear();

    collection.SetCount(1);
    EXPECT_TRUE(journal.empty()) << "the same count notifies nothing";
}

TEST(SkinCollections, AGrowthTheFactoryRefusesLeavesTheItemsAndTheCount)
{
    CJournal journal;
    CSkinCollection collection("c");
    CFakeFactory* factory = new CFakeFactory(journal, "c");
    factory->admitted = 2;
    collection.SetItemFactory(factory);
    collection.SetCount(2);
    CListeners listeners(collection, journal, "c");
    journal.clear();
    factory->asked.clear();

    // The factory is asked before the changing event, so a refusal needs no undoing: 1000000000 is
    // over the admitted 2, and neither a listener nor BeginResize hears of it.
    collection.SetCount(1000000000);
    EXPECT_EQ(CJournal{}, journal) << "nothing is built, nothing announced";
    EXPECT_EQ(std::vector<std::string>{"c 2 to 1000000000"}, factory->asked);
    EXPECT_EQ(2, collection.GetCount());
    EXPECT_EQ(2, factory->GetCount());
    journal.clear();
    // Shrinking asks nothing.
    collection.SetCount(1);
    EXPECT_EQ("c changing 1", journal.front());
    EXPECT_EQ(1u, factory->asked.size());

    // A for-each collection whose factory refuses keeps its items too.
    CSkinCollection source("s");
    source.SetItemFactory(new CFakeFactory(journal, "s"));
    CForEachSkinCollection each("f");
    CFakeFactory* eachFactory = new CFakeFactory(journal, "f");
    // With one item admitted, the source's count 1 is followed and its 3 is refused, so the
    // for-each collection stays at 1 while its source goes on to 3.
    eachFactory->admitted = 1;
    each.SetItemFactory(eachFactory);
    each.AddSource("s", source);
    source.SetCount(1);
    EXPECT_EQ(1, each.GetCount());
    source.SetCount(3);
    EXPECT_EQ(1, each.GetCount());
    EXPECT_EQ(1, eachFactory->GetCount());
}

TEST(SkinCollections, CountWithoutFactoryWaitsForIt)
{
    CJournal journal;
    CSkinCollection collection("c");
    collection.SetCount(2);
    EXPECT_EQ(2, collection.GetCount());
    // Attaching the factory carries out the remembered growth as one resize from 0 to 2, with the
    // same begin, create and end calls as SetCount.
    collection.SetItemFactory(new CFakeFactory(journal, "c"));
    EXPECT_EQ(CJournal({"c begin 2", "c create 0 item_id=c[0]", "c create 1 item_id=c[1]", "c end 2"}), journal);
}

TEST(SkinCollections, NegativeCountActsAsZero)
{
    CJournal journal;
    CSkinCollection collection("c");
    collection.SetItemFactory(new CFakeFactory(journal, "c"));
    collection.SetCount(2);
    collection.SetCount(-5);
    EXPECT_EQ(0, collection.GetCount());
    EXPECT_EQ(0, collection.GetItemFactory()->GetCount());
}

TEST(SkinCollections, ItemNameAttributeAndPreCompilationItem)
{
    CJournal journal;
    CSkinCollection collection("voices");
    // The new attribute name replaces item_id and is not added beside it, which is why the factory
    // is told to show both: item_id must read (none).
    collection.SetItemIdAttributeName("idx");
    collection.SetItemFactory(new CFakeFactory(journal, "v", {"idx", "item_id"}));

    EXPECT_TRUE(collection.PreCompile());
    EXPECT_TRUE(collection.PreCompile()) << "a second pre-compilation builds nothing";
    collection.DisconnectPreCompileItem();
    collection.RemovePreCompileItem();
    collection.RemovePreCompileItem();
    collection.SetCount(4);
    // The pre-compilation item sits at index 0 and has empty brackets for its index. Its one
    // disconnect comes from DisconnectPreCompileItem; removal does not repeat it, and a second
    // removal makes no call. The four real items then start at index 0 again.
    EXPECT_EQ(CJournal({"v begin 1", "v precompile 0 idx=voices[] item_id=(none)", "v end 1", "disconnect v0",
                        "v begin -1", "v destroy 0", "v end -1", "v begin 4",
                        "v create 0 idx=voices[0] item_id=(none)", "v create 1 idx=voices[1] item_id=(none)",
                        "v create 2 idx=voices[2] item_id=(none)", "v create 3 idx=voices[3] item_id=(none)",
                        "v end 4"}),
              journal);
}

TEST(SkinCollections, ForEachFollowsTheSmallestSourceAndCutsItsItemsOffFirst)
{
    CJournal journal;
    CSkinCollection a("a");
    CSkinCollection b("b");
    a.SetItemFactory(new CFakeFactory(journal, "a"));
    b.SetItemFactory(new CFakeFactory(journal, "b"));
    a.SetCount(4);
    b.SetCount(2);

    CForEachSkinCollection each("f");
    EXPECT_EQ(0, each.GetCount()) << "no source yet";
    each.SetItemIdAttributeName("idx");
    // A source's item name arrives under the source's prefix, an underscore and the attribute name
    // set on the for-each collection: a_idx, although a itself was never given the name idx.
    each.SetItemFactory(new CFakeFactory(journal, "f", {"idx", "a_idx", "b_idx"}));
    each.AddSource("a", a);
    each.AddSource("b", b);
    EXPECT_EQ(2, each.GetCount());
    journal.clear();

    // The count is the smallest of the sources' counts: min(4, 2) = 2 before, min(4, 5) = 4 now,
    // so b's fifth item has no partner.
    b.SetCount(5);
    EXPECT_EQ(4, each.GetCount());
    EXPECT_EQ(4, each.GetItemFactory()->GetCount());
    EXPECT_NE(journal.end(), std::find(journal.begin(), journal.end(), "f create 3 idx=f[3] a_idx=a[3] b_idx=b[3]"));
    journal.clear();

    a.SetCount(1);
    // The for-each items 1 to 3 are disconnected before a starts to shrink, while the source items
    // they were built on still exist. The for-each collection's own resize follows once a is done
    // and disconnects them again, so an item's Disconnect has to bear a second call.
    EXPECT_EQ(CJournal({"disconnect f1", "disconnect f2", "disconnect f3", "a begin -3", "disconnect a1",
                        "disconnect a2", "disconnect a3", "a destroy 1", "a destroy 2", "a destroy 3", "a end -3",
                        "f begin -3", "disconnect f1", "disconnect f2", "disconnect f3", "f destroy 1",
                        "f destroy 2", "f destroy 3", "f end -3"}),
              journal);
    EXPECT_EQ(1, each.GetCount());
}

TEST(SkinCollections, ForEachPreCompilesItsSourcesAndNamesTheirEmptyItems)
{
    CJournal journal;
    CSkinCollection a("a");
    a.SetItemFactory(new CFakeFactory(journal, "a"));
    CForEachSkinCollection each("");
    each.SetItemFactory(new CFakeFactory(journal, "f", {"item_id", "a_item_id"}));
    each.AddSource("a", a);
    // Only the for-each collection is asked, yet the source pre-compiles first; its empty item
    // name a[] is then handed on as a_item_id.
    EXPECT_TRUE(each.PreCompile());
    EXPECT_EQ(CJournal({"a begin 1", "a precompile 0 item_id=a[]", "a end 1", "f begin 1",
                        "f precompile 0 item_id=[] a_item_id=a[]", "f end 1"}),
              journal);
}

TEST(SkinCollections, DisconnectedForEachNoLongerFollowsItsSource)
{
    CJournal journal;
    CSkinCollection a("a");
    a.SetItemFactory(new CFakeFactory(journal, "a"));
    CForEachSkinCollection each("f");
    each.SetItemFactory(new CFakeFactory(journal, "f"));
    each.AddSource("a", a);
    a.SetCount(2);
    // Disconnect ends the following but keeps the items: the source goes to 3 and the count stays
    // at 2.
    each.Disconnect();
    a.SetCount(3);
    EXPECT_EQ(2, each.GetCount());
}
