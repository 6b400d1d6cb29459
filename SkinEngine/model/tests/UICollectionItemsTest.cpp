// The UI-side item factory against a fake UI builder: each item's handler
// starts from the state the item before it left, item widgets queue their
// open commands on the list of the window that holds the collection and
// take them back when destroyed, and the holding cell is laid out once per
// change.

#include "SkinEngine/model/ModelCollectionItems.h"
#include "SkinEngine/model/UICollectionItems.h"
#include "SkinEngine/model/tests/support/SkinUIStub.h"
#include "gui/GroupLayoutCell.h"
#include "foundation/tests/support/TestTimerProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;

namespace {

typedef std::vector<std::string> CJournal;

// The state carries the position as untyped data, so the cast holds only for states made by
// WithPosition. A state without data counts as position 0.
int PositionOf(const CHandlerState& state)
{
    return state.rest != nullptr ? *static_cast<const int*>(state.rest.get()) : 0;
}

CHandlerState WithPosition(Layout::ILayoutCell* cell, int position)
{
    CHandlerState state;
    state.cell = cell;
    state.rest = std::make_shared<int>(position);
    return state;
}

class CFakeOpenList : public virtual ISkinWidgetOpenList
{
public:
    // Takes ownership of the command and deletes it at once; only the key is kept, since the tests
    // count keys and never run a command.
    void AddOpenCommand(const void* key, Core::ICommand* command) override
    {
        keys.insert(key);
        delete command;
    }
    void RemoveOpenCommand(const void* key) override { keys.erase(key); }
    bool IsRootOpenList() const override { return false; }
    std::set<const void*> keys;
};

class CFakeEnclosingSkin : public ModelTests::CSkinUIStub
{
public:
    void AddCaptureSource(Core::IConstCapture* source) override { followed.insert(source); }
    void RemoveCaptureSource(Core::IConstCapture* source) override { followed.erase(source); }
    const ISkinModel& GetSkinModel() const override { return model; }
    ISkinModel& GetSkinModel() override { return model; }

    // Declared before the model, whose initializer takes its address, so it is also destroyed
    // after the model.
    Tests::CTestTimerProvider timers;
    CSkinModel model{&timers, nullptr, nullptr};
    std::set<Core::IConstCapture*> followed;
};

class CFakeItemSkin : public ModelTests::CSkinUIStub, public virtual ISkinUIItemSkin
{
public:
    // The item has a model of its own but is given the enclosing model's timer provider and thread
    // invoker, so the enclosing skin must outlive the item.
    explicit CFakeItemSkin(ISkinUI& enclosing)
        : model(enclosing.GetSkinModel().GetTimerProvider(), enclosing.GetSkinModel().GetThreadInvoker(), nullptr)
    {
    }
    const ISkinModel& GetSkinModel() const override { return model; }
    ISkinModel& GetSkinModel() override { return model; }
    // Removes from the given list just the keys this item queued. Clearing them makes a second
    // call do nothing.
    void RemoveOpenCommands(ISkinWidgetOpenList& list) override
    {
        for (const void* key : keys)
            list.RemoveOpenCommand(key);
        keys.clear();
    }

    CSkinModel model;
    std::vector<const void*> keys;
};

// Each "W" element of the content advances the position by its "width" and
// queues one open command, keyed by a fresh token, on the open list on top
// (its own list when that is null).
class CFakeHandler : public virtual ISkinUIItemHandler
{
public:
    CFakeHandler(CJournal& journal, CSkinParser& parser, CFakeItemSkin& skin, std::vector<std::unique_ptr<int>>& tokens)
        : m_journal(journal), m_skin(skin), m_tokens(tokens)
    {
        parser.AddElementStartHandler(
            "W", new Core::TArgReturnCommand<CFakeHandler, bool, const Containers::IConstNamedAttributes&>(
                     this, &CFakeHandler::OnWidget));
    }
    void PushOpenList(ISkinWidgetOpenList* list) override { m_lists.push_back(list); }
    void PopOpenList() override { m_lists.pop_back(); }
    void SetState(const CHandlerState& state) override
    {
        m_state = state;
        m_position = PositionOf(state);
    }
    // Gives the same cell with the position reached after the item's widgets, which is what the
    // next item starts from: started at 10 with one W of width 10, it returns 20.
    CHandlerState GetState() const override { return WithPosition(m_state.cell, m_position); }
    void SetCustomWidgetLinkFlag(bool flag) override { m_linkFlag = flag; }
    // Writes down what the factory prepared before the item starts. The link flag begins as true
    // here, so an entry without "with link flag" shows that the factory switched it off.
    bool OnSkinStart(const Containers::IConstNamedAttributes&, bool preCompile) override
    {
        m_journal.push_back(std::string(preCompile ? "precompile" : "item") + " starts at " +
                            std::to_string(m_position) + (m_linkFlag ? " with link flag" : "") +
                            (m_state.cell != nullptr && !m_state.cell->IsLayoutEnabled() ? " layout off" : ""));
        return true;
    }
    bool OnSkinEnd() override { return true; }

private:
    bool OnWidget(const Containers::IConstNamedAttributes& attributes)
    {
        m_position += Containers::CNamedAttributesUtilities::GetInt(attributes, "width", 0);
        // The address of a fresh int serves as a unique key. The ints live in the kit, not in the
        // item, so no address is reused after an item is destroyed.
        m_tokens.emplace_back(new int(0));
        const void* key = m_tokens.back().get();
        if (!m_lists.empty() && m_lists.back() != nullptr)
        {
            // The key is noted on both sides: in the list, where the tests count it, and in the
            // skin, which needs it to take the command back. The list on top has to be a
            // CFakeOpenList.
            dynamic_cast<CFakeOpenList*>(m_lists.back())->keys.insert(key);
            m_skin.keys.push_back(key);
        }
        return true;
    }

    CJournal& m_journal;
    CFakeItemSkin& m_skin;
    std::vector<std::unique_ptr<int>>& m_tokens;
    std::vector<ISkinWidgetOpenList*> m_lists;
    CHandlerState m_state;
    int m_position = 0;
    bool m_linkFlag = true;
};

class CFakeKit : public virtual ISkinUIItemKit
{
public:
    ISkinUIItemSkin* CreateItemSkin(ISkinUI& enclosing) override { return new CFakeItemSkin(enclosing); }
    ISkinUIItemHandler* CreateHandler(Core::IMessageLog*, CSkinParser& parser, ISkinUIItemSkin& item, void*,
                                      ISkinUI&) override
    {
        return new CFakeHandler(journal, parser, dynamic_cast<CFakeItemSkin&>(item), tokens);
    }
    void ShowReport(CoreUtilities::CMemMessageLog&) override { journal.push_back("report"); }

    CJournal journal;
    std::vector<std::unique_ptr<int>> tokens;
};

// A collection whose items each hold one W of width 10, built into a fake
// skin through the UI-side factory.
struct CUIRig
{
    explicit CUIRig(const std::string& content = "<W width='10'/>")
    {
        // The content is recorded as a collection element records it: from
        // its start to its end.
        CSkinParser parser(&log);
        // Start and end of C bracket the recording, so for the default content the template holds
        // just the W element. The handlers use m_parser, which points at this local parser and is
        // valid only during the constructor.
        parser.AddElementStartHandler(
            "C", new Core::TArgReturnCommand<CUIRig, bool, const Containers::IConstNamedAttributes&>(this, &CUIRig::OnStart));
        parser.AddElementEndHandler("C", new Core::TReturnCommand<CUIRig, bool>(this, &CUIRig::OnEnd));
        m_parser = &parser;
        const std::string text = "<C>" + content + "</C>";
        EXPECT_TRUE(parser.ParseText(text.c_str()));
        std::unique_ptr<CSkinParser::CPublicState> state(parser.CreatePublicState(CSkinParser::kStatePaths));
        // Layout starts enabled, so an item that notes "layout off" shows that the factory
        // disabled it for the change.
        cell.EnableLayout(true);
        // Needs the recorded template and the parser state, so it follows the parse. The first
        // item gets position 0 in the rig's cell.
        factory = new CSkinUICollectionItemFactory(kit, enclosing, m_recorded, nullptr, WithPosition(&cell, 0), *state);
        factory->SetWidgetOpenList(&window);
        collection.SetItemFactory(factory);
    }

    bool OnStart(const Containers::IConstNamedAttributes&)
    {
        m_parser->StartContentRecording(nullptr);
        return true;
    }
    bool OnEnd()
    {
        m_recorded = m_parser->StopContentRecording(nullptr);
        return true;
    }

    CSkinParser* m_parser = nullptr;
    IParsedTemplate* m_recorded = nullptr;
    CoreUtilities::CMemMessageLog log;
    CFakeKit kit;
    CFakeEnclosingSkin enclosing;
    CFakeOpenList window;
    Layout::CGroupLayoutCell cell{-1, -1, 0, 0, 0, 0};
    CSkinUICollectionItemFactory* factory = nullptr;
    // Declared last so that it is destroyed first: its factory was given the kit, the enclosing
    // skin, the window list and the cell above.
    CSkinCollection collection{"c"};
};

} // namespace

TEST(UICollectionItems, LaterItemsContinueFromTheStateTheirPredecessorLeft)
{
    CUIRig rig;
    rig.collection.SetCount(3);
    rig.collection.SetCount(5);
    // Each item adds its W width of 10. The second change starts at 30, where the third item
    // ended, and not at 0 again. The state after all five is 5 * 10 = 50.
    EXPECT_EQ(CJournal({"item starts at 0 layout off", "item starts at 10 layout off", "item starts at 20 layout off",
                        "item starts at 30 layout off", "item starts at 40 layout off"}),
              rig.kit.journal);
    EXPECT_EQ(50, PositionOf(rig.factory->GetHandlerState(5)));
    EXPECT_TRUE(rig.cell.IsLayoutEnabled()) << "layout is back on after the change";
    rig.kit.journal.clear();

    // Place 1 is emptied and filled again. It starts at 10, the end of item 0, not at the 50
    // reached earlier.
    rig.collection.SetCount(1);
    rig.collection.SetCount(2);
    EXPECT_EQ(CJournal({"item starts at 10 layout off"}), rig.kit.journal)
        << "an item built again at a place starts from its predecessor's state";
}

TEST(UICollectionItems, ItemWidgetsOpenThroughTheWindowListAndTakeTheirCommandsBack)
{
    CUIRig rig("<W width='1'/><W width='1'/>");
    rig.collection.SetCount(2);
    // Two items with two W elements each queue 2 * 2 = 4 keys; the shrink to one item takes back
    // just the two of the last item.
    EXPECT_EQ(4u, rig.window.keys.size());
    rig.collection.SetCount(1);
    EXPECT_EQ(2u, rig.window.keys.size()) << "the destroyed item's commands are gone";
    rig.collection.SetCount(0);
    EXPECT_TRUE(rig.window.keys.empty());
}

TEST(UICollectionItems, PreCompilationItemOpensNothingAndEnclosingSkinFollowsItemsUntilDisconnected)
{
    CUIRig rig;
    EXPECT_TRUE(rig.collection.PreCompile());
    EXPECT_TRUE(rig.window.keys.empty()) << "the pre-compilation item pushes no open list";
    EXPECT_EQ(CJournal({"precompile starts at 0 layout off"}), rig.kit.journal);
    EXPECT_EQ(1u, rig.enclosing.followed.size());
    // Disconnecting already ends the following, while the item itself still stands; the removal
    // after it takes the factory's count back to 0.
    rig.collection.DisconnectPreCompileItem();
    EXPECT_TRUE(rig.enclosing.followed.empty());
    rig.collection.RemovePreCompileItem();
    EXPECT_EQ(0, rig.factory->GetCount());
}

TEST(UICollectionItems, ItemWithOnlyInfoMessagesShowsNoReportAndCountsAsBuilt)
{
    // The unknown element is skipped with an Info message.
    CUIRig rig("<UNKNOWN/><W width='1'/>");
    Containers::CNamedAttributes attributes;
    // The factory is called directly, with the creation between BeginResize and EndResize as in a
    // collection's growth, to see the result of CreateItem itself.
    rig.factory->BeginResize(1);
    EXPECT_TRUE(rig.factory->CreateItem(0, attributes));
    rig.factory->EndResize(1);
    EXPECT_EQ(CJournal({"item starts at 0 layout off"}), rig.kit.journal);
}

TEST(UICollectionItems, DisconnectedItemLeavesAnIdTheEnclosingModelGaveToAnotherObject)
{
    // An item whose registration of a fixed id was refused (the enclosing
    // model holds another object under it) takes out only its own objects.
    struct SCase
    {
        const char* kind;
        // Builds the item and hands out its inner model through the reference, so the same steps
        // run on both kinds of item.
        std::function<ISkinCollectionItem*(CFakeEnclosingSkin&, ISkinModel*&)> make;
    };
    const SCase cases[] = {
        {"model item",
         [](CFakeEnclosingSkin& enclosing, ISkinModel*& model) {
             auto* item = new CSkinModelCollectionItem(&enclosing.GetSkinModel());
             model = &item->GetModel();
             return item;
         }},
        {"ui item",
         [](CFakeEnclosingSkin& enclosing, ISkinModel*& model) {
             auto* skin = new CFakeItemSkin(enclosing);
             model = &skin->model;
             return new CSkinUICollectionItem(enclosing, skin);
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        CFakeEnclosingSkin enclosing;
        ISkinModel& outer = enclosing.GetSkinModel();
        ASSERT_TRUE(outer.AddEventProvider("fixed", new Core::CEventProvider, nullptr, true));
        Runtime::IDynamicObject* outerFixed = outer.GetObjectsDictionary().GetObject("fixed");

        ISkinModel* inner = nullptr;
        std::unique_ptr<ISkinCollectionItem> item(c.make(enclosing, inner));
        ASSERT_TRUE(inner->AddEventProvider("fixed", new Core::CEventProvider, nullptr, true));
        ASSERT_TRUE(inner->AddEventProvider("own", new Core::CEventProvider, nullptr, true));
        auto& shared = inner->GetObjectsDictionary();
        // The outer model already has an object under fixed, so the addition is refused and its
        // own object stays; own is free and is accepted.
        EXPECT_FALSE(outer.GetObjectsDictionary().AddObject("fixed", shared.GetObject("fixed"), false));
        EXPECT_TRUE(outer.GetObjectsDictionary().AddObject("own", shared.GetObject("own"), false));

        // Removal must go by object and not by id alone: under fixed the enclosing model holds
        // another object than the item does, and that one has to stay. Destroying the item
        // afterwards must not remove it either.
        item->Disconnect();
        EXPECT_EQ(outerFixed, outer.GetObjectsDictionary().GetObject("fixed"));
        EXPECT_EQ(nullptr, outer.GetObjectsDictionary().GetObject("own"));
        item.reset();
        EXPECT_EQ(outerFixed, outer.GetObjectsDictionary().GetObject("fixed"));
    }
}

TEST(UICollectionItems, ItemsPastTheElementBudgetAreRefusedIntoTheEnclosingModelsLog)
{
    CUIRig rig;
    CoreUtilities::CMemMessageLog modelLog;
    rig.enclosing.model.SetMessageLog(&modelLog);
    // The skin's other collections share the budget and left little of it.
    std::shared_ptr<CCollectionItemBudget> budget = std::make_shared<CCollectionItemBudget>();
    // Takes all but 3 elements. One item has one W, so it costs 1: two items leave 1, the third
    // takes the last, and the fourth would need 1 of 0 and is refused.
    budget->Take(budget->GetRemaining() - 3);
    rig.factory->SetItemBudget(budget);
    rig.collection.SetCount(2);
    EXPECT_EQ(2, rig.collection.GetCount());
    EXPECT_EQ(0, modelLog.GetCount());
    EXPECT_EQ(1, budget->GetRemaining());

    rig.collection.SetCount(3);
    EXPECT_EQ(3, rig.collection.GetCount());
    rig.collection.SetCount(4);
    EXPECT_EQ(3, rig.collection.GetCount()) << "the items stay as they were";
    ASSERT_EQ(1, modelLog.GetCount(Core::IMessageLog::kError));
    EXPECT_EQ("Collection 'c': 1 more items of 1 elements each would pass the element budget of the skin (0 of "
              "1000000 left); the count stays 3",
              std::string(modelLog.GetMessages()[0].text.GetString()));
    // Items that go give their elements back.
    rig.collection.SetCount(0);
    EXPECT_EQ(3, budget->GetRemaining());
    // The log is declared after the rig and destroyed before it, so the model must let go of its
    // pointer first.
    rig.enclosing.model.SetMessageLog(nullptr);
}
