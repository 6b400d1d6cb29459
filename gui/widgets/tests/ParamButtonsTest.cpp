/*
 * Checks what invisible push widgets do to a parameter when clicked, dragged out of, or operated
 * by keys. The button steps the value at the release, while the toggle switch holds it at 1 for as
 * long as it is pressed. Both share one fixture template, which records the parameter's begin,
 * value and end entries in order and puts the mouse over the widget first. Tests call Start to set
 * a value and empty the log, send events through the entry targets, then compare the log and the
 * pushed state. A last test covers the hit area of the invisible graphics.
 */
#include "gui/widgets/ParamButtons.h"

#include <functional>

#include <gtest/gtest.h>

#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using GUI::IKeyEvent;
using namespace Testing;

// A real parameter 0..1 (default 0.3), its gesture log, and a widget of the
// given kind with the mouse over it.
template <class Widget>
class PushTest : public ::testing::Test
{
public:
    // The members are public because the lambdas in the case tables reach them through a PushTest
    // reference, which protected access would not allow.
    PushTest()
    {
        param.GetInfo().SetMax(1.0);
        param.GetInfo().SetDefault(0.3);
        widget.reset(new Widget(param));
        WatchGesture(log, param);
        // The mouse has to be inside before a press, as it would be in real use. Without this the
        // widget would not count as under the pointer.
        Mouse().OnMouseEnter(CMouse(1, 1));
    }
    // Runs before the members are destroyed, so the log lets go of the parameter while both still
    // exist.
    ~PushTest() override { log.DisconnectAll(); }

    // The entry targets, as the toolkit delivers events: they keep the
    // mouse-over flag and hand on to the user control.
    GUI::IMouseTarget& Mouse() { return *widget->GetMouseTarget(); }
    GUI::IKeyboardTarget& Keys() { return *widget->GetKeyboardTarget(); }
    void Start(double value)
    {
        param.SetValue(value);
        log.Clear();
    }
    void Click(unsigned modifiers = kNoKeys)
    {
        Mouse().OnLeftButtonDown(CMouse(1, 1, modifiers));
        Mouse().OnLeftButtonUp(CMouse(1, 1, modifiers));
    }
    bool Pushed() { return widget->GetPushableState().GetValue() == PushableWidget::kPushed; }

    Objects::CCaptureParam param;
    std::unique_ptr<Widget> widget;
    CEventLog log;
};

// TEST_F builds a class name from the fixture's name, so the template instances need plain names.
typedef PushTest<CGUIInvisibleParamButton> ButtonTest;
typedef PushTest<CGUIInvisibleParamToggleSwitch> SwitchTest;

TEST_F(ButtonTest, ClicksStepThroughThePositions)
{
    struct SCase
    {
        const char* name;
        bool loop;
        double start;
        std::vector<double> after; // the value after each click
    };
    // Three positions put the steps at 0, 0.5 and 1. From 1 a looping button wraps to 0, and one
    // that does not loop stays at 1.
    const SCase cases[] = {
        {"looping", true, 0.0, {0.5, 1.0, 0.0, 0.5}},
        {"not looping", false, 0.0, {0.5, 1.0, 1.0}},
        // 0.4 is nearest to the step at 0.5, so the click goes on to 1.
        {"between steps", true, 0.4, {1.0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        widget->GetParamControl().SetPositionsCount(3);
        widget->SetLoop(c.loop);
        Start(c.start);
        for (double expected : c.after)
        {
            Click();
            EXPECT_DOUBLE_EQ(param.GetValue(), expected);
        }
        // The widget is reused by the next case, so it must be back in the released state.
        EXPECT_FALSE(Pushed());
    }
}

TEST_F(ButtonTest, EachClickIsOneGestureWithTheStepAtTheRelease)
{
    widget->GetParamControl().SetPositionsCount(3);
    Start(0.0);
    Mouse().OnLeftButtonDown(CMouse(1, 1));
    EXPECT_TRUE(Pushed());
    // The press opens the gesture but leaves the value alone, so a user can still back out by
    // leaving the widget.
    EXPECT_EQ(log.Entries(), Log({"begin"}));
    Mouse().OnLeftButtonUp(CMouse(1, 1));
    EXPECT_EQ(log.Entries(), Log({"begin", "value:0.5", "end"}));
}

TEST_F(ButtonTest, ShiftAtTheReleaseStepsInFineMode)
{
    widget->GetParamControl().SetPositionsCount(3);
    widget->GetParamControl().SetFineRatio(10);
    Start(0.0);
    Click(kShift);
    // A fine step is the normal step of 0.5 divided by the ratio of 10, which gives 0.05.
    EXPECT_DOUBLE_EQ(param.GetValue(), 1.0 / 20);
}

TEST_F(ButtonTest, DraggingOutAndBackIn)
{
    widget->GetParamControl().SetPositionsCount(3);
    struct SCase
    {
        const char* name;
        std::function<void(PushTest<CGUIInvisibleParamButton>&)> run;
        Log expected;
    };
    // Leaving with the button held ends the gesture without a step. Coming back while it is still
    // held opens a second gesture, and the release there steps. After a release outside, entering
    // again starts nothing, so the log stops at the first end.
    const SCase cases[] = {
        {"out, release outside",
         [](PushTest<CGUIInvisibleParamButton>& t) {
             t.Mouse().OnLeftButtonDown(CMouse(1, 1));
             t.Mouse().OnMouseLeave(CMouse(50, 1));
             t.Mouse().OnLeftButtonUp(CMouse(50, 1));
             t.Mouse().OnMouseEnter(CMouse(1, 1));
         },
         {"begin", "end"}},
        {"out and back in, release inside",
         [](PushTest<CGUIInvisibleParamButton>& t) {
             t.Mouse().OnLeftButtonDown(CMouse(1, 1));
             t.Mouse().OnMouseLeave(CMouse(50, 1));
             t.Mouse().OnMouseEnter(CMouse(1, 1));
             t.Mouse().OnLeftButtonUp(CMouse(1, 1));
         },
         {"begin", "end", "begin", "value:0.5", "end"}},
        {"right button resets in one gesture",
         [](PushTest<CGUIInvisibleParamButton>& t) {
             t.Mouse().OnRightButtonDown(CMouse(1, 1));
             t.Mouse().OnRightButtonUp(CMouse(1, 1));
         },
         {"begin", "value:0.3", "end"}},
        {"the reset modifier resets and the release steps nothing",
         [](PushTest<CGUIInvisibleParamButton>& t) { t.Click(kAlt); }, {"begin", "value:0.3", "end"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting from 0 makes the results distinct: a step gives 0.5 and a reset gives the
        // default, 0.3.
        Start(0.0);
        c.run(*this);
        EXPECT_EQ(log.Entries(), c.expected);
        EXPECT_FALSE(Pushed());
    }
}

TEST_F(ButtonTest, KeysStepForwardAtTheirRelease)
{
    widget->GetParamControl().SetPositionsCount(3);
    // Down and page down step forward just like return, and none of them steps backwards.
    const IKeyEvent::EKeyCode keys[] = {IKeyEvent::kKeyReturn, IKeyEvent::kKeyDown, IKeyEvent::kKeyPageDown};
    for (IKeyEvent::EKeyCode key : keys)
    {
        Start(0.0);
        EXPECT_TRUE(Keys().AcceptsKey(CKey(key)));
        Keys().OnKeyDown(CKey(key));
        EXPECT_TRUE(Pushed());
        Keys().OnKeyUp(CKey(key));
        EXPECT_EQ(log.Entries(), Log({"begin", "value:0.5", "end"})) << key;
    }
    // Key characters are case-sensitive: 'd' resets to the default and 'D' is refused.
    EXPECT_TRUE(Keys().AcceptsKey(CKey('d')));
    EXPECT_FALSE(Keys().AcceptsKey(CKey('D')));
    Start(1.0);
    Keys().OnKeyDown(CKey('d'));
    // The reset key acts at the press, and its change arrives without a begin or end around it,
    // unlike the mouse resets.
    EXPECT_EQ(log.Entries(), Log({"value:0.3"}));
}

TEST_F(ButtonTest, OnePositionOrAContinuousParameterIsNotChanged)
{
    // With one position there is no other step to go to, and -1 means continuous, with no steps at
    // all. The click still opens and closes a gesture, but no value is sent.
    const int counts[] = {1, -1};
    for (int count : counts)
    {
        widget->GetParamControl().SetPositionsCount(count);
        Start(0.25);
        Click();
        EXPECT_EQ(log.Entries(), Log({"begin", "end"})) << count;
    }
}

TEST_F(SwitchTest, HeldOnReleasedOff)
{
    struct SCase
    {
        const char* name;
        std::function<void(PushTest<CGUIInvisibleParamToggleSwitch>&)> run;
        Log expected;
    };
    // The value goes to 1 when the switch is pushed and back to 0 when it is let go, both inside
    // one gesture. Leaving counts as letting go, and returning with the button held pushes it
    // again in a new gesture. With two keys down, the second press adds nothing, the first release
    // ends the gesture, and the second release has nothing left to end.
    const SCase cases[] = {
        {"press, release", [](PushTest<CGUIInvisibleParamToggleSwitch>& t) { t.Click(); },
         {"begin", "value:1", "value:0", "end"}},
        {"out, back in, release",
         [](PushTest<CGUIInvisibleParamToggleSwitch>& t) {
             t.Mouse().OnLeftButtonDown(CMouse(1, 1));
             t.Mouse().OnMouseLeave(CMouse(50, 1));
             t.Mouse().OnMouseEnter(CMouse(1, 1));
             t.Mouse().OnLeftButtonUp(CMouse(1, 1));
         },
         {"begin", "value:1", "value:0", "end", "begin", "value:1", "value:0", "end"}},
        {"out, release outside, back in",
         [](PushTest<CGUIInvisibleParamToggleSwitch>& t) {
             t.Mouse().OnLeftButtonDown(CMouse(1, 1));
             t.Mouse().OnMouseLeave(CMouse(50, 1));
             t.Mouse().OnLeftButtonUp(CMouse(50, 1));
             t.Mouse().OnMouseEnter(CMouse(1, 1));
         },
         {"begin", "value:1", "value:0", "end"}},
        {"two keys: the first released turns it off",
         [](PushTest<CGUIInvisibleParamToggleSwitch>& t) {
             t.Keys().OnKeyDown(CKey(IKeyEvent::kKeyReturn));
             t.Keys().OnKeyDown(CKey(IKeyEvent::kKeyUp));
             t.Keys().OnKeyUp(CKey(IKeyEvent::kKeyReturn));
             t.Keys().OnKeyUp(CKey(IKeyEvent::kKeyUp));
         },
         {"begin", "value:1", "value:0", "end"}},
        {"the right button does nothing",
         [](PushTest<CGUIInvisibleParamToggleSwitch>& t) {
             t.Mouse().OnRightButtonDown(CMouse(1, 1));
             t.Mouse().OnRightButtonUp(CMouse(1, 1));
         },
         {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(0.0);
        c.run(*this);
        EXPECT_EQ(log.Entries(), c.expected);
        // Also holds for the right button, which must not leave the switch pushed.
        EXPECT_FALSE(Pushed());
    }
}

TEST_F(SwitchTest, PushedWhileHeld)
{
    Mouse().OnLeftButtonDown(CMouse(1, 1));
    EXPECT_TRUE(Pushed());
    // The control's own on flag has to agree with the pushed state seen by the graphics.
    EXPECT_TRUE(widget->GetUserControl().IsOn());
    Mouse().OnLeftButtonUp(CMouse(1, 1));
    EXPECT_FALSE(Pushed());
}

TEST(InvisibleGraphicsTest, HitsInsideItsSizeOnly)
{
    CInvisibleWidgetGraphics g;
    g.SetSize(Core::C2DSize(10, 5));
    // Being transparent does not stop it from taking hits: the hit area depends on the size alone.
    EXPECT_TRUE(g.IsTransparent());
    EXPECT_TRUE(g.HitTest(Core::C2DPoint(0, 0)));
    // The last pixel inside a 10 x 5 area is (9, 4). The right edge at x = 10 is already outside.
    EXPECT_TRUE(g.HitTest(Core::C2DPoint(9, 4)));
    EXPECT_FALSE(g.HitTest(Core::C2DPoint(10, 4)));
    EXPECT_FALSE(g.HitTest(Core::C2DPoint(-1, 0)));
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
