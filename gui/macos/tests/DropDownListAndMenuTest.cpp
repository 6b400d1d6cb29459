/*
 * Checks that drop-down lists and native menus report the user's choices in the right order and
 * from the right object. A scripted responder in each fixture answers the menu that a click or
 * popup opens, so the choice has to be scripted before that call. Helper classes write what
 * happens to them into the fixture's log, and comparing the whole log fixes the order of the
 * entries as well as their presence. The menu tests also cover item positions, sub-menus, enabled
 * state and which actions a clear deletes.
 */
#include <functional>
#include <memory>

#include "datamodel/controls/Action.h"
#include "gui/DropDownList.h"
#include "gui/macos/Button.h"
#include "gui/macos/Menu.h"
#include "gui/macos/tests/support/ControlsFixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using Tavrel::Platform::Testing::CMenuResponder;

namespace {

class CLoggingList : public Widgets::CDropDownListWidgetBase, public IDropDownListEventsHandler
{
public:
    explicit CLoggingList(Log& log) : m_log(log) {}
    IDropDownListEventsHandler* GetEventsHandler() override { return this; }
    void OnSelectionBegin() override { m_log.push_back("begin"); }
    void OnItemSelected(int index) override { m_log.push_back("item " + std::to_string(index)); }
    void OnSelectionEnd() override { m_log.push_back("end"); }

private:
    Log& m_log;
};

class DropDownListTest : public CControlsTest
{
protected:
    CMenuResponder menus;
};

} // namespace

TEST_F(DropDownListTest, ItemsAreCountedSelectedFromCodeSilentlyAndChosenWithTheMouseAloud)
{
    CLoggingList list(log);
    EXPECT_EQ(list.GetSize(), Core::C2DSize(80, 25));
    // Before the widget is created, the answer 0 looks like a first index although nothing is
    // stored. The count on the next line tells the two apart, and "Mono" gets index 0 later.
    EXPECT_EQ(list.AddItem("no view"), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    ASSERT_TRUE(list.CreateInWidget(Content()));
    EXPECT_EQ(list.ReserveItems(10, 200), 10);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.AddItem("Mono"), 0);
    EXPECT_EQ(list.AddItem("Stereo"), 1);
    EXPECT_EQ(list.AddItem("Wide"), 2);
    EXPECT_EQ(list.GetItemCount(), 3);

    list.SelectItem(2);
    EXPECT_EQ(list.GetSelectedItem(), 2);
    EXPECT_TRUE(log.empty());

    // Moves the selection away from 2, so that the 2 read after the click can come only from the
    // mouse choice.
    list.SelectItem(0);
    menus.Choose({2});
    Click(list);
    EXPECT_EQ(log, (Log{"begin", "item 2", "end"}));
    EXPECT_EQ(list.GetSelectedItem(), 2);
    ASSERT_EQ(menus.GetShown().size(), 1u);
    EXPECT_EQ(menus.GetShown()[0], (Log{"Mono", "Stereo", "Wide"}));
    EXPECT_EQ(menus.GetModes()[0], std::string(NSEventTrackingRunLoopMode));
    EXPECT_STREQ(OSX::AsPopUpButton(list.GetNativeHandle())->GetShownTitle(), "Wide");

    // Dismissed: nothing.
    log.clear();
    menus.Dismiss();
    Click(list);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(list.GetSelectedItem(), 2);

    list.RemoveAllItems();
    EXPECT_EQ(list.GetSelectedItem(), -1);
    EXPECT_TRUE(log.empty());
}

TEST_F(DropDownListTest, ThePlainListFiresOnceForEveryChoiceAlsoOfTheSelectedItem)
{
    Widgets::CDropDownList list;
    ASSERT_TRUE(list.CreateInWidget(Content()));
    list.AddItem("a");
    list.AddItem("b");
    std::vector<int> seen;
    // Reads the selection back from the list while the event is being sent, which also proves that
    // the new index is stored before listeners run.
    struct CReader : Core::ICommand
    {
        CReader(Widgets::CDropDownList& list_, std::vector<int>& seen_) : list(list_), seen(seen_) {}
        void Execute() override { seen.push_back(list.GetSelectedItem()); }
        Widgets::CDropDownList& list;
        std::vector<int>& seen;
    } reader(list, seen);
    list.GetSelectionEventProvider().Connect(&reader);
    list.SelectItem(1);
    menus.Choose({0});
    Click(list);
    menus.Choose({0});
    Click(list);
    // The choices go from 1 to 0, then from 0 to 0. The second entry shows that choosing the
    // selected item fires again, and the absence of a 1 shows that SelectItem fired nothing.
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
    // The reader is declared after the list and so is destroyed first; without this call the
    // provider would still be connected to a dead object.
    list.GetSelectionEventProvider().DisconnectAll(&reader);
}

namespace {

// An action whose deletion the test sees.
class CTrackedAction : public DataModel::Objects::CAction
{
public:
    // Bases are constructed before members, so CAction receives the address of m_run while that
    // command does not exist yet. The pointer may be kept there but not used during construction.
    CTrackedAction(const char* name, Log& log) : CAction(&m_run, false), m_run(log, std::string("run ") + name), m_log(log), m_name(name)
    {
        GetInfo().SetName(name);
    }
    ~CTrackedAction() override { m_log.push_back(std::string("deleted ") + m_name); }

private:
    CLogCommand m_run;
    Log& m_log;
    std::string m_name;
};

class MenuTest : public CControlsTest
{
protected:
    CMenuResponder menus;
};

class CLoggingMenu : public CMenu
{
public:
    CLoggingMenu(const char* title, Log& log) : CMenu(title), m_log(log) {}
    void OnItemSelected(int index) override
    {
        // Logging comes before the base call, which runs the action. That is why "sub selected 0"
        // stands ahead of "run Deep" in the sub-menu test.
        m_log.push_back(std::string(GetTitle()) + " selected " + std::to_string(index));
        CMenu::OnItemSelected(index);
    }

private:
    Log& m_log;
};

} // namespace

TEST_F(MenuTest, ItemsAnswerTheirPositionsAndATextItemRunsNothingButNotifies)
{
    CTrackedAction save("Save", log);
    CPopupMenu menu;
    EXPECT_EQ(menu.AddActionItem(&save, false, nullptr), 0);
    // A separator takes up a position, so the text item after it gets 2, and it appears as an
    // empty string among the shown titles.
    EXPECT_EQ(menu.AddSeparator(), 1);
    EXPECT_EQ(menu.AddTextItem("About", ""), 2);
    CWatch selected(menu.GetItemSelectedEvent(), log, "selected");

    menus.Choose({2});
    EXPECT_EQ(menu.Popup(Content(), Core::C2DPoint(120, 130)), 2);
    EXPECT_EQ(log, (Log{"selected"}));

    log.clear();
    menus.Choose({0});
    EXPECT_EQ(menu.PopupInView(Content().GetNativeHandle(), Core::C2DPoint(120, 130)), 0);
    EXPECT_EQ(log, (Log{"run Save", "selected"})) << "the action runs before the event";

    log.clear();
    menus.Dismiss();
    EXPECT_EQ(menu.Popup(Content(), Core::C2DPoint(120, 130)), -1);
    menus.Choose({1});
    EXPECT_EQ(menu.Popup(Content(), Core::C2DPoint(120, 130)), -1) << "a separator is no choice";
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(menus.GetShown()[0], (Log{"Save", "", "About"}));
}

TEST_F(MenuTest, ASubMenuChoiceNotifiesTheSubMenuThenTheTopOnly)
{
    CTrackedAction top("Top", log);
    CTrackedAction deep("Deep", log);
    CLoggingMenu menu("menu", log);
    CLoggingMenu* sub = new CLoggingMenu("sub", log);
    menu.AddActionItem(&top, false, nullptr);
    EXPECT_EQ(sub->AddActionItem(&deep, false, nullptr), 0);
    // Listening before the sub-menu joins, so that the sub-menu's own
    // listener comes first.
    CWatch subSelected(sub->GetItemSelectedEvent(), log, "sub event");
    CWatch topSelected(menu.GetItemSelectedEvent(), log, "top event");
    EXPECT_EQ(menu.AddSubMenu(sub, true), 1);

    NSMenuItem* item = nullptr;
    CMenuResponder* responder = &menus;
    // The path is read from the top: item 1 of the menu, which is the sub-menu, then item 0 inside
    // it.
    responder->Choose({1, 0});
    item = ::NSMenu::Track(menu.GetNativeMenu());
    ASSERT_NE(item, nullptr);
    // There is no "menu selected" entry: a choice in the sub-menu fires the top menu's event
    // without calling the top menu's OnItemSelected.
    EXPECT_EQ(log, (Log{"sub selected 0", "run Deep", "sub event", "top event"}));
}

TEST_F(MenuTest, AnItemFollowsItsActionsEnabledStateUntilDisconnected)
{
    CTrackedAction save("Save", log);
    save.SetEnabled(false);
    CMenu menu("File");
    menu.AddActionItem(&save, false, "s");
    NSMenuItem* item = menu.GetNativeMenu()->GetItems()[0];
    EXPECT_STREQ(item->GetTitle(), "Save");
    EXPECT_STREQ(item->GetKeyEquivalent(), "s");
    EXPECT_FALSE(item->IsEnabledItem());
    save.SetEnabled(true);
    EXPECT_TRUE(item->IsEnabledItem());
    menu.SetItemChecked(0, true);
    EXPECT_EQ(item->GetState(), 1);
    menu.SetItemChecked(7, true);

    // Disconnecting leaves the native item in the menu with its last state, so disabling the
    // action afterwards no longer reaches it.
    menu.DisconnectItems(true);
    save.SetEnabled(false);
    EXPECT_TRUE(item->IsEnabledItem());
}

TEST_F(MenuTest, ARecursiveClearDeletesOwnedActionsAtBothLevels)
{
    CMenu menu("top");
    CMenu* sub = new CMenu("sub");
    menu.AddActionItem(new CTrackedAction("a", log), true, nullptr);
    sub->AddActionItem(new CTrackedAction("b", log), true, nullptr);
    // Added without ownership, so the recursive clear removes its item but leaves the object
    // alone. Its own "deleted kept" is logged only at the end of the scope, after the comparison.
    CTrackedAction kept("kept", log);
    sub->AddActionItem(&kept, false, nullptr);
    menu.AddSubMenu(sub, true);
    menu.Clear(true);
    EXPECT_EQ(log, (Log{"deleted a", "deleted b"}));
    EXPECT_TRUE(menu.GetNativeMenu()->GetItems().empty());
    EXPECT_EQ(menu.AddTextItem("again", nullptr), 0);
}
