/*
 * Runs the native check box and drop-down list on capture parameters inside a real window, in both
 * directions. A value set on the parameter has to move the native control without any call to its
 * events handler, while a click has to arrive as handler calls and end as one begin, value, end
 * gesture on the parameter. Two recorders note the handler calls and the fixture's log notes what
 * the parameter fires, so each test can compare both sides. The list tests also cover how items
 * are made from positions.
 */
#include "gui/widgets/SysParamControls.h"

#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamValueToText.h"
#include "gui/macos/tests/support/ControlsFixture.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using Platform::Testing::CMenuResponder;
using namespace Testing;

typedef std::vector<std::string> Calls;

// Both controls with every call into their native events handlers written
// down ("click"; "begin", "item 3", "end") before it is handed on.
class CRecordedCheckBox : public CGUISysParamCheckBox, public GUI::IButtonEventsHandler
{
public:
    explicit CRecordedCheckBox(ICaptureParam& parameter) : CGUISysParamCheckBox(parameter) {}
    // Returning this object puts the recorder between the native button and the control's own
    // handling.
    GUI::IButtonEventsHandler* GetButtonEventsHandler() override { return this; }
    void OnButtonClicked() override
    {
        calls.push_back("click");
        // The qualified name picks the base class's handler. A plain virtual call would return
        // this object again and recurse without end.
        CGUISysParamCheckBox::GetButtonEventsHandler()->OnButtonClicked();
    }
    Calls calls;
};

class CRecordedList : public CGUISysParamDropDownList, public IDropDownListEventsHandler
{
public:
    CRecordedList(ICaptureParam& parameter, bool autoFill) : CGUISysParamDropDownList(parameter, autoFill) {}
    IDropDownListEventsHandler* GetEventsHandler() override { return this; }
    void OnSelectionBegin() override
    {
        calls.push_back("begin");
        Inner().OnSelectionBegin();
    }
    void OnItemSelected(int index) override
    {
        calls.push_back("item " + std::to_string(index));
        Inner().OnItemSelected(index);
    }
    void OnSelectionEnd() override
    {
        calls.push_back("end");
        Inner().OnSelectionEnd();
    }
    // The item titles, in order.
    Calls Items() const
    {
        Calls titles;
        // Without a native pop-up button there are no titles to read, so a list that has not been
        // created yet gives an empty result instead of a null access.
        NSPopUpButton* popUp = GUI::OSX::AsPopUpButton(GetNativeHandle());
        if (popUp == nullptr)
            return titles;
        for (NSMenuItem* item : Platform::Send<NSMenu*>(popUp, "menu")->GetItems())
            titles.push_back(item->GetTitle());
        return titles;
    }
    Calls calls;

private:
    // Qualified for the same reason as in the check box: the virtual GetEventsHandler returns this
    // recorder, and forwarding to it would never end.
    IDropDownListEventsHandler& Inner() { return *CGUISysParamDropDownList::GetEventsHandler(); }
};

class SysParamControlsTest : public GUI::Testing::CControlsTest
{
protected:
    void TearDown() override
    {
        // Done first, while the watched parameters still exist: the fixture's members are
        // destroyed only after TearDown has returned.
        log.DisconnectAll();
        CControlsTest::TearDown();
    }
    void Watch(Objects::CCaptureParam& param) { WatchGesture(log, param); }
    // Clears the log after setting the value, so a test that is already watching sees only what
    // follows its starting point.
    void Start(Objects::CCaptureParam& param, double value)
    {
        param.SetValue(value);
        log.Clear();
    }

    // Parameters live as long as the fixture, so the log outlives none.
    Objects::CCaptureParam& NewParam() { return params.emplace_back(); }

    // A std::list keeps its elements in place as it grows, so references from earlier NewParam
    // calls stay valid when a test asks for another parameter. A vector could move them.
    std::list<Objects::CCaptureParam> params;
    CEventLog log;
    CMenuResponder menus;
};

TEST_F(SysParamControlsTest, TheCheckBoxIsCheckedAboveOneHalfAndReportsNothingThen)
{
    Objects::CCaptureParam& param = NewParam();
    param.GetInfo().SetMax(1.0);
    param.SetValue(1.0);
    CRecordedCheckBox box(param);
    ASSERT_TRUE(box.CreateInWidget(Content()));
    // The native box shows the state the parameter had before it existed.
    EXPECT_TRUE(box.IsChecked());
    Watch(param);
    struct SCase
    {
        double value;
        bool checked;
    };
    // The threshold is strict: 0.5 itself is unchecked and 0.500001 is checked. The last step from
    // 1 to 0.25 shows that the box also clears again.
    const SCase cases[] = {{0.0, false}, {0.5, false}, {0.500001, true}, {1.0, true}, {0.25, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        param.SetValue(c.value);
        EXPECT_EQ(box.IsChecked(), c.checked);
    }
    EXPECT_TRUE(box.calls.empty());
    EXPECT_EQ(log.Entries(), (Log{"value:0", "value:0.5", "value:0.500001", "value:1", "value:0.25"}))
        << "values only, no gesture";
}

TEST_F(SysParamControlsTest, AClickOnTheCheckBoxSetsOneOrZeroInOneGesture)
{
    Objects::CCaptureParam& param = NewParam();
    param.GetInfo().SetMax(1.0);
    CRecordedCheckBox box(param);
    ASSERT_TRUE(box.CreateInWidget(Content()));
    Watch(param);
    // At 0.5 the box is unchecked, so the first click writes 1 and the second writes 0; the value
    // never returns to 0.5.
    Start(param, 0.5);
    Click(box);
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:1", "end"}));
    EXPECT_TRUE(box.IsChecked());
    log.Clear();
    Click(box);
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:0", "end"}));
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(box.calls, (Calls{"click", "click"}));
}

TEST_F(SysParamControlsTest, AnAutoFilledListHasAnItemPerPositionReadingItsValueText)
{
    // A boolean parameter: the texts of its minimum and maximum.
    Objects::CCaptureParam& toggle = NewParam();
    toggle.GetInfo().SetType(Objects::kParamTypeBoolean);
    toggle.GetInfo().SetMax(1.0);
    toggle.GetInfo().SetValueToText(new Objects::CEnumToText("Off;On", 0), true);
    toggle.SetValue(1.0);
    CRecordedList onOff(toggle, true);
    onOff.GetTextViewer().GetConverter().SetTemplate("{text_value}");
    // The items appear only with the native control; until CreateInWidget there is no pop-up to
    // fill.
    EXPECT_TRUE(onOff.Items().empty());
    ASSERT_TRUE(onOff.CreateInWidget(Content()));
    EXPECT_EQ(onOff.Items(), (Calls{"Off", "On"}));
    EXPECT_EQ(onOff.GetSelectedItem(), 1);

    // An integer parameter 0..4 in its default linear mapping.
    Objects::CCaptureParam& count = NewParam();
    count.GetInfo().SetType(Objects::kParamTypeInteger);
    count.GetInfo().SetMax(4.0);
    count.GetInfo().SetValueToText(new Objects::CParamValueToText("%.0f", false, "{value}"), true);
    count.GetInfo().SetUnit("x");
    CRecordedList list(count, true);
    list.SetPosition(Core::C2DPoint(0, 40));
    ASSERT_TRUE(list.CreateInWidget(Content()));
    // Five positions over 0..4 lie 1 apart, so item 3 stands for the value 3. No template is set
    // on this list, and its titles carry the unit as well.
    EXPECT_EQ(list.Items(), (Calls{"0 x", "1 x", "2 x", "3 x", "4 x"}));
    EXPECT_EQ(list.GetSelectedItem(), 0);
    Watch(count);
    // The choice is prepared before the click, because the menu is opened, answered and closed
    // within Click.
    menus.Choose({3});
    Click(list);
    EXPECT_EQ(list.calls, (Calls{"begin", "item 3", "end"}));
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:3", "end"}));
    EXPECT_EQ(list.GetSelectedItem(), 3);

    // A continuous real parameter lists nothing.
    Objects::CCaptureParam& real = NewParam();
    real.GetInfo().SetMax(1.0);
    CRecordedList none(real, true);
    ASSERT_TRUE(none.CreateInWidget(Content()));
    EXPECT_EQ(none.GetItemCount(), 0);
}

TEST_F(SysParamControlsTest, TheListFollowsTheParameterAndItsFormatWithoutReportingBack)
{
    Objects::CCaptureParam& count = NewParam();
    count.GetInfo().SetType(Objects::kParamTypeInteger);
    count.GetInfo().SetMax(4.0);
    count.GetInfo().SetValueToText(new Objects::CParamValueToText("%.0f", false, "{value}"), true);
    CRecordedList list(count, true);
    ASSERT_TRUE(list.CreateInWidget(Content()));
    // Changing the template after creation has to rewrite the titles already in the menu.
    list.GetTextViewer().GetConverter().SetTemplate("#{text_value}");
    EXPECT_EQ(list.Items(), (Calls{"#0", "#1", "#2", "#3", "#4"}));
    Watch(count);
    count.SetValue(2.0);
    EXPECT_EQ(list.GetSelectedItem(), 2);
    // Fewer positions: the list is built again, the item of the value chosen.
    list.GetParamControl().SetPositionsCount(3);
    // Three positions over 0..4 lie 4 / (3 - 1) = 2 apart, giving 0, 2 and 4. The value is still
    // 2, which was item 2 of five and is now item 1 of three.
    EXPECT_EQ(list.Items(), (Calls{"#0", "#2", "#4"}));
    EXPECT_EQ(list.GetSelectedItem(), 1);
    count.SetValue(4.0);
    EXPECT_EQ(list.GetSelectedItem(), 2);
    // Neither the rebuild nor the changed selection may look like a choice by the user, or the
    // list would write back to the parameter it follows.
    EXPECT_TRUE(list.calls.empty());
    EXPECT_EQ(log.Entries(), (Log{"value:2", "value:4"}));
}

TEST_F(SysParamControlsTest, AListFilledByItsCreatorKeepsItsItemsAndSpreadsThemOverTheRange)
{
    Objects::CCaptureParam& param = NewParam();
    param.GetInfo().SetMax(1.0);
    param.SetValue(0.5);
    CRecordedList list(param, false);
    ASSERT_TRUE(list.CreateInWidget(Content()));
    EXPECT_EQ(list.GetItemCount(), 0);
    for (const char* title : {"Mono", "Stereo", "Wide"})
        list.AddItem(title);
    // Three items over 0..1 stand at 0, 0.5 and 1. The value 0.3 is nearest to 0.5, hence item 1.
    param.SetValue(0.3);
    EXPECT_EQ(list.GetSelectedItem(), 1);
    // The position count does not touch items the creator added, nor their spread: item 2 of three
    // still writes 2 / 2 = 1, where five positions would make it 0.5.
    list.GetParamControl().SetPositionsCount(5);
    EXPECT_EQ(list.Items(), (Calls{"Mono", "Stereo", "Wide"}));
    Watch(param);
    menus.Choose({2});
    Click(list);
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:1", "end"}));
}

TEST_F(SysParamControlsTest, OnePositionIsOneItemAtTheFirstPosition)
{
    Objects::CCaptureParam& real = NewParam();
    real.GetInfo().SetMax(10.0);
    real.SetValue(7.0);
    CRecordedList list(real, true);
    list.GetParamControl().SetPositionsCount(1);
    // The expected value is asked from the control, so the test does not fix where a single
    // position lies. Dividing by the count minus one would be a division by zero here.
    const double single = list.GetParamControl().PositionToValue(0.0);
    // The start must differ from the single position's value; otherwise the write below would
    // change nothing and prove little.
    ASSERT_NE(single, 7.0);
    ASSERT_TRUE(list.CreateInWidget(Content()));
    EXPECT_EQ(list.GetItemCount(), 1);
    // The only item is selected even though the parameter's 7 is not the value it stands for.
    EXPECT_EQ(list.GetSelectedItem(), 0);
    Watch(real);
    menus.Choose({0});
    Click(list);
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:" + Text(single), "end"}));
}

TEST_F(SysParamControlsTest, MorePositionsThanAMenuCanShowListNothing)
{
    Objects::CCaptureParam& real = NewParam();
    real.GetInfo().SetMax(1.0);
    struct SCase
    {
        int positions;
        int items;
    };
    // 4096 is the last count that is listed; one more gives an empty list, not a shortened one.
    // The largest 32-bit int is included because adding one to it would overflow.
    const SCase cases[] = {{4096, 4096}, {4097, 0}, {2147483647, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.positions);
        CRecordedList list(real, true);
        list.GetParamControl().SetPositionsCount(c.positions);
        ASSERT_TRUE(list.CreateInWidget(Content()));
        EXPECT_EQ(list.GetItemCount(), c.items);
    }
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
