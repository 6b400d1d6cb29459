/*
 * Tests buttons that pick a parameter's value from a pop-up menu, with clicks sent through a
 * window and keys sent to the button's keyboard target. The answer to a menu is given to the
 * responder before the input that opens it, because the input returns only after the menu has
 * closed. The responder keeps the titles, ticks and frames of the menus shown, and the log keeps
 * the parameter's gesture. Tests that connect the control to a local parameter connect it back to
 * the fixture's own before that local goes away.
 */
#include "gui/widgets/ParamMenuButtons.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/objects/EnumerationTexts.h"
#include "gui/NativeFacade.h"
#include "gui/macos/Menu.h"
#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"
#include "platform/testing/Events.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using GUI::IKeyEvent;
using Platform::Testing::CMenuResponder;
using namespace Testing;

typedef std::vector<std::string> Titles;
typedef std::vector<int> Indices;

// An invisible menu button of 40 x 20 at (20, 10) in the editor window, on
// an integer parameter 1..3 named "Low", "Mid", "High" (default 3), with its
// gesture log and a menu responder. The items read the bare value texts.
class MenuButtonTest : public GUI::Testing::CLightTest
{
protected:
    void SetUp() override
    {
        CLightTest::SetUp();
        param.GetInfo().SetType(Objects::kParamTypeInteger);
        param.GetInfo().SetMin(1.0);
        param.GetInfo().SetMax(3.0);
        param.GetInfo().SetDefault(3.0);
        // The 1 matches the minimum: value 1 reads "Low", 2 "Mid" and 3 "High".
        param.GetInfo().SetValueToText(new Objects::CEnumToText("Low;Mid;High", 1), true);
        // Set before the log watches the parameter, and different from the default 3, so that a
        // reset shows up as a change.
        param.SetValue(1.0);
        button = new CGUIInvisibleParamDropDownList(param);
        // The template holds nothing but the value's text, so a title is "Low" with no further
        // wording.
        button->GetMenuAction().GetItemTextViewer().GetConverter().SetTemplate("{text_value}");
        button->GetWidgetGraphics().SetSize(C2DSize(40, 20));
        button->SetPosition(C2DPoint(20, 10));
        root->AddChild(button, true);
        WatchGesture(log, param);
    }
    void TearDown() override
    {
        // The log lets go of the parameter before the base class takes down its own setup.
        log.DisconnectAll();
        CLightTest::TearDown();
    }

    void Start(double value)
    {
        param.SetValue(value);
        log.Clear();
    }
    // A click in the middle of the button, through the window's event path.
    void ClickButton() { Input().Click(40, 20); }
    Controls::CParamControl& Control() { return button->GetParamControl(); }

    // The control refers to this parameter between tests' own connections; as a fixture member it
    // lives on past TearDown.
    Objects::CCaptureParam param;
    CGUIInvisibleParamDropDownList* button = nullptr;
    CEventLog log;
    CMenuResponder menus;
};

TEST_F(MenuButtonTest, TheMenuListsEveryPositionByItsTextAndTicksTheNearest)
{
    // An integer parameter needs no explicit count: 1..3 gives 3 - 1 + 1 = 3 positions.
    ASSERT_EQ(Control().GetPositionsCount(), 3);
    Start(2.0);
    menus.Dismiss();
    ClickButton();
    ASSERT_EQ(menus.GetShown().size(), 1u);
    EXPECT_EQ(menus.GetShown()[0], (Titles{"Low", "Mid", "High"}));
    // Ticks are item indices from 0, so value 2 of 1..3 is item 1.
    EXPECT_EQ(menus.GetChecked()[0], (Indices{1}));

    // A real parameter between two of three positions ticks the nearest.
    Objects::CCaptureParam real;
    real.GetInfo().SetMax(1.0);
    // The count is set after connecting, so it applies to the mapping of the new parameter.
    Control().Connect(real);
    Control().SetPositionsCount(3);
    struct SCase
    {
        double value;
        int ticked;
    };
    // With positions at 0, 0.5 and 1 the tick changes at 0.25 and 0.75. 0.24 * 2 = 0.48 rounds to
    // item 0, 0.3 * 2 = 0.6 to item 1, and 0.76 * 2 = 1.52 to item 2.
    const SCase cases[] = {{0.0, 0}, {0.24, 0}, {0.3, 1}, {0.5, 1}, {0.76, 2}, {1.0, 2}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        real.SetValue(c.value);
        menus.Dismiss();
        ClickButton();
        // The responder's records grow with each menu, so the latest one is at the back.
        EXPECT_EQ(menus.GetShown().back().size(), 3u);
        EXPECT_EQ(menus.GetChecked().back(), (Indices{c.ticked}));
    }
    // Positions 0, 0.5 and 1: the first item sets 0.
    real.SetValue(0.5);
    menus.Choose({0});
    ClickButton();
    EXPECT_EQ(real.GetValue(), 0.0);
    // The local parameter is destroyed when the test body ends, before TearDown and while the
    // button still exists; the control must no longer point to it.
    Control().Connect(param);
}

TEST_F(MenuButtonTest, TheMenuShowsAtTheButtonsCentreInTheWindow)
{
    // Inside a group at (50, 40): the button's absolute place is (70, 50),
    // and half of 41 x 21 is 20 x 10.
    GUI::Testing::CLoggingLight* group = Add(Core::C2DRectangle(50, 40, 100, 50), Graphics::CColor(0, 0, 255));
    // The button has to survive its removal, since the same object is added to the group right
    // after.
    root->RemoveChild(button);
    group->AddChild(button, true);
    button->GetWidgetGraphics().SetSize(C2DSize(41, 21));
    menus.Dismiss();
    // A point inside the button but away from its centre at (90, 60), so a menu placed at the
    // pointer would not pass.
    Input().Click(75, 55);
    ASSERT_EQ(menus.GetFrames().size(), 1u);

    // Where a menu shown at that point of the host shows.
    GUI::IWidget& host = *button->GetHostWidget();
    C2DPoint centre(90, 60);
    // Converts the point in place; Popup below takes it in screen coordinates.
    GUI::WidgetToScreen(host, centre);
    GUI::CPopupMenu reference;
    reference.AddTextItem("reference", nullptr);
    menus.Dismiss();
    reference.Popup(host, centre);
    // The first frame belongs to the button's menu and the second to the reference. Comparing the
    // two spares the test from computing screen positions itself.
    ASSERT_EQ(menus.GetFrames().size(), 2u);
    const NSRect shown = menus.GetFrames()[0];
    const NSRect expected = menus.GetFrames()[1];
    EXPECT_EQ(shown.origin.x, expected.origin.x);
    EXPECT_EQ(shown.origin.y, expected.origin.y);
    // Two empty frames would also have equal origins, so the width shows that a real menu was
    // recorded.
    EXPECT_GT(shown.size.width, 0);
}

// The gesture spans the menu, whatever the answer. Choosing the ticked item leaves the value at 2
// and so logs no value, just like dismissing.
TEST_F(MenuButtonTest, EveryMenuIsOneGestureChosenOrNot)
{
    struct SCase
    {
        const char* name;
        std::function<void(CMenuResponder&)> answer;
        Log expected;
        double value;
    };
    const SCase cases[] = {
        {"the first item", [](CMenuResponder& m) { m.Choose({0}); }, {"begin", "value:1", "end"}, 1.0},
        {"the last item", [](CMenuResponder& m) { m.Choose({2}); }, {"begin", "value:3", "end"}, 3.0},
        {"the ticked item", [](CMenuResponder& m) { m.Choose({1}); }, {"begin", "end"}, 2.0},
        {"dismissed", [](CMenuResponder& m) { m.Dismiss(); }, {"begin", "end"}, 2.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(2.0);
        // The answer must be in place before the click, which does not return while the menu is
        // open.
        c.answer(menus);
        ClickButton();
        EXPECT_EQ(log.Entries(), c.expected);
        EXPECT_EQ(param.GetValue(), c.value);
        EXPECT_FALSE(param.IsCaptured());
    }
}

// The click includes the release, so the gesture is complete by the time the log is read. No
// answer is prepared, as no menu may open.
TEST_F(MenuButtonTest, ARightClickSetsTheDefaultInOneGestureWithoutAMenu)
{
    Start(1.0);
    Input().RightClick(40, 20);
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:3", "end"}));
    EXPECT_TRUE(menus.GetShown().empty());
}

// The arrows follow the menu's order: Down and Right go to the next item, Up and Left to the
// previous one. On the knob, Up raises the position instead.
TEST_F(MenuButtonTest, KeysStepWithoutAMenuAndReturnOpensIt)
{
    struct SCase
    {
        const char* name;
        bool reverse;
        double start;
        IKeyEvent::EKeyCode code;
        char character;
        Log expected;
    };
    const SCase cases[] = {
        {"Down", false, 1.0, IKeyEvent::kKeyDown, 0, {"begin", "value:2", "end"}},
        {"Right", false, 1.0, IKeyEvent::kKeyRight, 0, {"begin", "value:2", "end"}},
        {"Up", false, 3.0, IKeyEvent::kKeyUp, 0, {"begin", "value:2", "end"}},
        {"Left", false, 3.0, IKeyEvent::kKeyLeft, 0, {"begin", "value:2", "end"}},
        // Below the first position the control holds the parameter at it.
        {"Up at the first position", false, 1.0, IKeyEvent::kKeyUp, 0, {"begin", "end"}},
        {"+", false, 1.0, IKeyEvent::kKeyCharacter, '+', {"begin", "value:2", "end"}},
        {"-", false, 3.0, IKeyEvent::kKeyCharacter, '-', {"begin", "value:2", "end"}},
        // On a reversed mapping + lowers the position (raising the value)
        // and - raises it.
        {"+ reversed", true, 2.0, IKeyEvent::kKeyCharacter, '+', {"begin", "value:3", "end"}},
        {"- reversed", true, 2.0, IKeyEvent::kKeyCharacter, '-', {"begin", "value:1", "end"}},
        {"D", false, 1.0, IKeyEvent::kKeyCharacter, 'D', {"value:3"}},
        {"d", false, 1.0, IKeyEvent::kKeyCharacter, 'd', {"value:3"}},
    };
    GUI::IKeyboardTarget& keys = *button->GetKeyboardTarget();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Control().SetReverse(c.reverse);
        Start(c.start);
        // A character of 0 marks a case that is given by its key code; otherwise the key is built
        // from the character and the code in the table is not used.
        const CKey key = c.character != 0 ? CKey(c.character) : CKey(c.code);
        EXPECT_TRUE(keys.AcceptsKey(key));
        keys.OnKeyDown(key);
        keys.OnKeyUp(key);
        EXPECT_EQ(log.Entries(), c.expected);
        EXPECT_TRUE(menus.GetShown().empty());
    }
    // The last cases leave the mapping as they set it, so it is put back before the steps below,
    // which count on 1, 2, 3.
    Control().SetReverse(false);

    // A held key repeats its step inside one gesture.
    Start(1.0);
    keys.OnKeyDown(CKey(IKeyEvent::kKeyDown));
    keys.OnKeyDown(CKey(IKeyEvent::kKeyDown));
    keys.OnKeyUp(CKey(IKeyEvent::kKeyDown));
    // Two key downs and one key up: 1 to 2 to 3, with one begin and one end.
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:2", "value:3", "end"}));

    EXPECT_FALSE(keys.AcceptsKey(CKey('x')));
    // Return pushes the button; its release opens the menu.
    Start(1.0);
    // Prepared before the key goes down, although the menu opens only on release. Item 1 then sets
    // value 2.
    menus.Choose({1});
    keys.OnKeyDown(CKey(IKeyEvent::kKeyReturn));
    EXPECT_TRUE(menus.GetShown().empty());
    keys.OnKeyUp(CKey(IKeyEvent::kKeyReturn));
    ASSERT_EQ(menus.GetShown().size(), 1u);
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:2", "end"}));
}

TEST_F(MenuButtonTest, OnePositionIsOneItemAtTheFirstPosition)
{
    // A real parameter 0..10 whose mapping has a single position.
    Objects::CCaptureParam real;
    real.GetInfo().SetMax(10.0);
    real.GetInfo().SetValueToText(new Objects::CParamValueToText("%.0f", false, "{value} dB"), true);
    real.SetValue(7.0);
    Control().Connect(real);
    Control().SetPositionsCount(1);
    ASSERT_EQ(Control().GetPositionsCount(), 1);
    // The value of the only position is asked of the mapping, not written down here. It has to
    // differ from 7, or choosing the item would log no value.
    const double single = Control().PositionToValue(0.0);
    ASSERT_NE(single, 7.0);
    CEventLog realLog;
    // Connected after the mapping is set up, so that setting the value to 7 and reducing the count
    // are not in the log.
    WatchGesture(realLog, real);

    menus.Choose({0});
    ClickButton();
    ASSERT_EQ(menus.GetShown().size(), 1u);
    EXPECT_EQ(menus.GetShown()[0], (Titles{Text(single) + " dB"}));
    // With one item there is nothing nearer, so it is ticked although the parameter holds 7.
    EXPECT_EQ(menus.GetChecked()[0], (Indices{0}));
    EXPECT_EQ(realLog.Entries(), (Log{"begin", "value:" + Text(single), "end"}));
    realLog.DisconnectAll();
    Control().Connect(param);
}

// 4096 items are the most a menu takes. Beyond that the list is not cut short: no menu opens and
// the parameter is not captured.
TEST_F(MenuButtonTest, TooManyPositionsOrNoneGiveNoMenuAndNoGesture)
{
    Objects::CCaptureParam real;
    real.GetInfo().SetMax(1.0);
    Control().Connect(real);
    CEventLog realLog;
    WatchGesture(realLog, real);
    struct SCase
    {
        int positions;
        std::size_t items;
    };
    // -1: continuous. Skins and scripts can ask for up to 2^31 - 1.
    const SCase cases[] = {{4096, 4096}, {4097, 0}, {2147483647, 0}, {-1, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.positions);
        Control().SetPositionsCount(c.positions);
        // Menus from earlier cases stay recorded, so a case is judged by how the count changes.
        const std::size_t shownBefore = menus.GetShown().size();
        // Cleared after the count is set, since a new mapping may move the value.
        realLog.Clear();
        menus.Dismiss();
        ClickButton();
        if (c.items == 0)
        {
            EXPECT_EQ(menus.GetShown().size(), shownBefore);
            EXPECT_TRUE(realLog.Entries().empty());
        }
        else
        {
            ASSERT_EQ(menus.GetShown().size(), shownBefore + 1);
            EXPECT_EQ(menus.GetShown().back().size(), c.items);
            // The accepted case is dismissed, so its gesture holds no value.
            EXPECT_EQ(realLog.Entries(), (Log{"begin", "end"}));
        }
    }
    realLog.DisconnectAll();
    Control().Connect(param);
}

TEST_F(MenuButtonTest, TheActionRunsWhileTheMenuIsUpAndNeedsAHost)
{
    CDropDownListButtonAction& action = button->GetMenuAction();
    EXPECT_STREQ(action.GetInfo().GetName(), "");
    EXPECT_TRUE(action.IsEnabled());
    bool runningDuringMenu = false;
    int runningChanges = 0;
    DataModel::Testing::CFunctionCommand counter([&] { ++runningChanges; });
    // Running changes twice per menu: once when the action starts and once when it ends.
    action.GetRunningChangedEvent().Connect(&counter);
    // The widget's position is read while the menu is shown: the action runs.
    DataModel::Testing::CFunctionCommand probe([&] { runningDuringMenu = action.IsRunning(); });
    // The probe runs inside the parameter's begin event, so it reads true only if the action is
    // marked as running before the gesture opens.
    param.GetBeginCaptureEvent().Connect(&probe);
    Start(2.0);
    menus.Dismiss();
    ClickButton();
    EXPECT_TRUE(runningDuringMenu);
    EXPECT_FALSE(action.IsRunning());
    EXPECT_EQ(runningChanges, 2);

    // Without a host nothing is shown and nothing changes.
    CGUIImageParamDropDownList loose(param);
    log.Clear();
    // If a menu did open, this answer would take the parameter from 2 to 1 and show in the log.
    // The count of shown menus stays at the 1 from the click above.
    menus.Choose({0});
    loose.GetMenuAction().Execute();
    EXPECT_EQ(menus.GetShown().size(), 1u);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(loose.GetMenuAction().IsRunning());
    // Both commands are locals, while the parameter and the action outlive the test body, so they
    // must be disconnected here.
    param.GetBeginCaptureEvent().DisconnectAll(&probe);
    action.GetRunningChangedEvent().DisconnectAll(&counter);
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
