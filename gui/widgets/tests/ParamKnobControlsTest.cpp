/*
 * Checks how mouse, wheel and key input on an image knob becomes parameter values and capture
 * gestures. The fixture binds one parameter to one knob, sends events straight to the knob's own
 * input targets without a window, and logs begin, value and end. A case sets up the mapping first,
 * then calls Start to set the value and empty the log, then sends its events and compares the log
 * or the value. The expected numbers rest on a sweep of 60 pixels, or 600 with Shift, unless a
 * case sets another pixel range.
 */
#include "gui/widgets/ParamKnobControls.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using GUI::IKeyEvent;
using namespace Testing;

// A real parameter 0..1 with the default 0.3 on a knob whose mapping is
// continuous (or stepped, where a case says so), and its gesture log.
class ControlsTest : public ::testing::Test
{
protected:
    ControlsTest()
    {
        param.GetInfo().SetMax(1.0);
        param.GetInfo().SetDefault(0.3);
        knob.reset(new CGUIImageParamKnob(param));
        // A count of -1 makes the mapping continuous, so values such as 0.7 are not rounded to a
        // position. Cases that need steps set their own count later.
        Control().SetPositionsCount(-1);
        WatchGesture(log, param);
    }
    // The body runs before the members are destroyed, so the log disconnects while the parameter
    // still exists.
    ~ControlsTest() override { log.DisconnectAll(); }

    Controls::CParamControl& Control() { return knob->GetParamControl(); }
    GUI::IMouseTarget& Mouse() { return *knob->GetOwnMouseTarget(); }
    GUI::IKeyboardTarget& Keys() { return *knob->GetOwnKeyboardTarget(); }
    // The log is cleared after the value is set; the other way round, the setup's own value change
    // would stand in front of the expected entries.
    void Start(double value)
    {
        param.SetValue(value);
        log.Clear();
    }
    void Press(const CKey& key)
    {
        Keys().OnKeyDown(key);
        Keys().OnKeyUp(key);
    }

    // Declared before the knob, because members are destroyed in reverse order and the parameter
    // has to outlive the knob built on it.
    Objects::CCaptureParam param;
    std::unique_ptr<CGUIImageParamKnob> knob;
    CEventLog log;
};

// A value comes from the press point, not from the previous move: start plus offset / 60, then
// held within 0..1.
TEST_F(ControlsTest, DragsAreAbsoluteFromTheAnchorWithADeadZoneBeyondTheEnds)
{
    struct SCase
    {
        const char* name;
        double start;
        bool horizontal;
        std::vector<int> moves; // offsets from the press point along the drag axis
        Log expected;
    };
    // 30 up from 0.25 gives 0.25 + 30 / 60 = 0.75. From 0.9, 12 up gives 1.1, held at 1; the move
    // to 600 yields 1 again and so adds no entry.
    const SCase cases[] = {
        {"30 up", 0.25, false, {-30}, {"begin", "value:0.75", "end"}},
        // 0 is reached 30 px down; the value leaves it only above that point.
        {"60 down, then the dead zone", 0.5, false, {60, 90, 31, 30, 24}, {"begin", "value:0", "value:0.1", "end"}},
        {"beyond the top", 0.9, false, {-12, -600}, {"begin", "value:1", "end"}},
        // Horizontally, right raises the value; the vertical offset counts
        // for nothing.
        {"right", 0.25, true, {15}, {"begin", "value:0.5", "end"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        knob->SetHorizontal(c.horizontal);
        Start(c.start);
        Mouse().OnLeftButtonDown(CMouse(20, 100));
        EXPECT_TRUE(knob->GetPushableState().IsPushed());
        // For {60, 90, 31, 30, 24} from 0.5, the raw values are -0.5, -1, about -0.02, 0 and 0.1.
        // The first four all come out as 0 and log once; summing the moves step by step would
        // leave 0 too early, at the move from 90 to 31.
        for (int move : c.moves)
            Mouse().OnMouseDrag(c.horizontal ? CMouse(20 + move, 100 + 7) : CMouse(20, 100 + move));
        // The release lies at the press point again, yet no value follows it: the drag does not
        // return to its start.
        Mouse().OnLeftButtonUp(CMouse(20, 100));
        EXPECT_FALSE(knob->GetPushableState().IsPushed());
        EXPECT_EQ(log.Entries(), c.expected);
    }
}

// Covers the keyboard and mouse sides acting on one capture: the Shift key arrives at the keyboard
// target while the mouse target holds the drag.
TEST_F(ControlsTest, ShiftDuringADragReanchorsAndItsReleaseKeepsOneGesture)
{
    Start(0.5);
    Mouse().OnLeftButtonDown(CMouse(0, 0));
    Mouse().OnMouseDrag(CMouse(0, -12));
    // Shift goes down where the pointer is: no jump, then 600 px per range.
    Keys().OnKeyDown(CKey(IKeyEvent::kKeyShift, kShift));
    // The same point as before, now fine: without a new anchor, 12 px at 600 per range would drop
    // the value from 0.7 to 0.52.
    Mouse().OnMouseDrag(CMouse(0, -12, kShift));
    // 60 px further at 600 per range adds 0.1, giving 0.8. After the release of Shift, 6 px at 60
    // per range add another 0.1, giving 0.9.
    Mouse().OnMouseDrag(CMouse(0, -72, kShift));
    // Releasing Shift must not end the drag's gesture.
    Keys().OnKeyUp(CKey(IKeyEvent::kKeyShift));
    EXPECT_TRUE(param.IsCaptured());
    Mouse().OnMouseDrag(CMouse(0, -72));
    Mouse().OnMouseDrag(CMouse(0, -78));
    Mouse().OnLeftButtonUp(CMouse(0, -78));
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:0.7", "value:0.8", "value:0.9", "end"}));
}

TEST_F(ControlsTest, ResetModifierAndRightButtonSetTheDefault)
{
    // Option by default: one whole gesture within the press; no drag.
    Start(0.8);
    Mouse().OnLeftButtonDown(CMouse(5, 5, kAlt));
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:0.3", "end"}));
    EXPECT_FALSE(knob->GetPushableState().IsPushed());
    // The reset press has already ended its gesture, so this movement and the release find no drag
    // to continue.
    Mouse().OnMouseDrag(CMouse(5, -50, kAlt));
    Mouse().OnLeftButtonUp(CMouse(5, -50, kAlt));
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:0.3", "end"}));

    // With Control as the reset key, Option starts a drag.
    knob->GetMouseControl().SetResetModifierKey(GUI::kModifierControl);
    Start(0.8);
    Mouse().OnLeftButtonDown(CMouse(5, 5, kAlt));
    Mouse().OnLeftButtonUp(CMouse(5, 5, kAlt));
    // A drag without movement still captures the parameter, but leaves it at 0.8 and logs no
    // value.
    EXPECT_EQ(log.Entries(), (Log{"begin", "end"}));
    log.Clear();
    Mouse().OnLeftButtonDown(CMouse(5, 5, kControl));
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:0.3", "end"}));

    // The right button holds the gesture until it is released.
    Start(0.8);
    Mouse().OnRightButtonDown(CMouse(5, 5));
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:0.3"}));
    Mouse().OnRightButtonUp(CMouse(5, 5));
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:0.3", "end"}));
}

// A wheel event has no release, so it opens and closes its gesture itself. Three entries per event
// also mean that several units are applied as one change of value.
TEST_F(ControlsTest, WheelEventsAreOneGestureEach)
{
    struct SCase
    {
        const char* name;
        int positions; // -1 continuous
        double start;
        int delta;
        unsigned modifiers;
        double expected;
    };
    // A continuous unit is one pixel's worth, 1 / 60. With 5 positions a unit is one position, 1 /
    // (5 - 1) = 0.25, so two down from 0.75 give 0.25.
    const SCase cases[] = {
        {"continuous", -1, 0.5, 1, kNoKeys, 0.5 + 1.0 / 60},
        {"continuous with Shift", -1, 0.5, 1, kShift, 0.5 + 1.0 / 600},
        {"continuous down", -1, 0.5, -3, kNoKeys, 0.5 - 3.0 / 60},
        {"5 positions", 5, 0.5, 1, kNoKeys, 0.75},
        {"5 positions, two down", 5, 0.75, -2, kNoKeys, 0.25},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Control().SetFineMode(false);
        Control().SetPositionsCount(c.positions);
        Start(c.start);
        Mouse().OnMouseWheel(CWheel(c.delta, c.modifiers));
        ASSERT_EQ(log.Entries().size(), 3u);
        EXPECT_EQ(log.Entries().front(), "begin");
        EXPECT_EQ(log.Entries().back(), "end");
        EXPECT_NEAR(param.GetValue(), c.expected, 1e-12);
        // Shift does not outlive the wheel event.
        EXPECT_FALSE(Control().IsFineMode());
    }
}

// Unlike the wheel, a key keeps the parameter captured between key down and key up.
TEST_F(ControlsTest, KeysStepAndHoldTheGestureUntilReleased)
{
    struct SCase
    {
        const char* name;
        int positions;
        bool reverse;
        double start;
        CKey key;
        double expected;
    };
    // A page is five steps: 5 * 0.25 from 0 is held at 1, and on the continuous mapping it is 5 /
    // 60.
    const SCase cases[] = {
        {"Up, 5 positions", 5, false, 0.0, CKey(IKeyEvent::kKeyUp), 0.25},
        {"Left, 5 positions", 5, false, 0.5, CKey(IKeyEvent::kKeyLeft), 0.25},
        {"Page Up, clamped", 5, false, 0.0, CKey(IKeyEvent::kKeyPageUp), 1.0},
        {"Page Down, continuous", -1, false, 0.5, CKey(IKeyEvent::kKeyPageDown), 0.5 - 5.0 / 60},
        {"Right with Shift", -1, false, 0.5, CKey(IKeyEvent::kKeyRight, kShift), 0.5 + 1.0 / 600},
        {"+", 5, false, 0.5, CKey('+'), 0.75},
        {"-", 5, false, 0.5, CKey('-'), 0.25},
        // Reversed, + lowers the position and so raises the value; Up still
        // raises the position.
        {"reversed +", 5, true, 0.5, CKey('+'), 0.75},
        {"reversed -", 5, true, 0.5, CKey('-'), 0.25},
        {"reversed Up", 5, true, 0.5, CKey(IKeyEvent::kKeyUp), 0.25},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Control().SetFineMode(false);
        Control().SetPositionsCount(c.positions);
        Control().SetReverse(c.reverse);
        // Start follows the changes of mapping, so that nothing they do to the value reaches the
        // log.
        Start(c.start);
        Keys().OnKeyDown(c.key);
        EXPECT_TRUE(param.IsCaptured());
        Keys().OnKeyUp(c.key);
        EXPECT_EQ(log.Entries(), (Log{"begin", "value:" + Text(c.expected), "end"}));
        EXPECT_NEAR(param.GetValue(), c.expected, 1e-12);
    }
}

// The D key writes the default without capturing the parameter, unlike the reset modifier and the
// right button, which log a begin and an end.
TEST_F(ControlsTest, DResetsWithoutAGestureAndOtherKeysAreNotTaken)
{
    Start(0.9);
    Press(CKey('d'));
    EXPECT_EQ(log.Entries(), (Log{"value:0.3"}));

    struct SCase
    {
        CKey key;
        bool accepted;
    };
    const SCase cases[] = {
        {CKey(IKeyEvent::kKeyShift), true}, {CKey(IKeyEvent::kKeyUp), true},  {CKey(IKeyEvent::kKeyPageDown), true},
        {CKey('E'), true},                  {CKey('D'), true},                {CKey('x'), false},
        {CKey(IKeyEvent::kKeyReturn), false}, {CKey(IKeyEvent::kKeyAlt), false}, {CKey(IKeyEvent::kKeyDelete), false},
    };
    // The character is printed as a number, so a key without a printable character can still be
    // told apart in a failure.
    for (const SCase& c : cases)
        EXPECT_EQ(Keys().AcceptsKey(c.key), c.accepted) << c.key.GetKeyCode() << " " << int(c.key.GetCharacter());
}

// Continuous steps are derived from the pixel range, so a range of 0 leaves them nothing to move
// by. Gestures still open and close.
TEST_F(ControlsTest, APixelRangeOfZeroMovesOnlySteppedParameters)
{
    knob->SetPixelRange(0);
    Start(0.5);
    Mouse().OnLeftButtonDown(CMouse(0, 0));
    Mouse().OnMouseDrag(CMouse(0, -40));
    Mouse().OnLeftButtonUp(CMouse(0, -40));
    Mouse().OnMouseWheel(CWheel(2));
    Press(CKey(IKeyEvent::kKeyUp));
    EXPECT_EQ(log.Entries(), (Log{"begin", "end", "begin", "end", "begin", "end"}));

    Control().SetPositionsCount(5);
    Start(0.5);
    Mouse().OnMouseWheel(CWheel(1));
    Press(CKey(IKeyEvent::kKeyUp));
    Mouse().OnLeftButtonDown(CMouse(0, 0));
    Mouse().OnMouseDrag(CMouse(0, -40));
    Mouse().OnLeftButtonUp(CMouse(0, -40));
    // Wheel and key go by position, 0.5 to 0.75 to 1. The drag depends on the pixel range even
    // with 5 positions and moves nothing.
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:0.75", "end", "begin", "value:1", "end", "begin", "end"}));
}

// The sign of the range carries over: 6 px up give 0.5 - 6 / 60 = 0.4, and the Up key then takes
// off another 1 / 60.
TEST_F(ControlsTest, ANegativePixelRangeReversesDragAndContinuousSteps)
{
    knob->SetPixelRange(-60);
    Start(0.5);
    Mouse().OnLeftButtonDown(CMouse(0, 0));
    Mouse().OnMouseDrag(CMouse(0, -6));
    Mouse().OnLeftButtonUp(CMouse(0, -6));
    EXPECT_NEAR(param.GetValue(), 0.4, 1e-12);
    Press(CKey(IKeyEvent::kKeyUp));
    EXPECT_NEAR(param.GetValue(), 0.4 - 1.0 / 60, 1e-12);
}

// The frame count alone makes the mapping stepped here, replacing the fixture's -1. 128 frames
// have 127 intervals, so 1270 px give 10 px to each, and the drag of 1300 px runs past the end.
TEST_F(ControlsTest, ADragOfA128FrameKnobTakesExactly128Values)
{
    knob->GetKnobGraphics().SetImagesCount(128);
    knob->SetPixelRange(1270);
    Start(0.0);
    // The set compares doubles exactly, so a position has to give the identical value for each
    // pixel that falls on it.
    std::set<double> values;
    Mouse().OnLeftButtonDown(CMouse(0, 0));
    for (int y = 0; y >= -1300; --y)
    {
        Mouse().OnMouseDrag(CMouse(0, y));
        values.insert(param.GetValue());
    }
    Mouse().OnLeftButtonUp(CMouse(0, -1300));
    EXPECT_EQ(values.size(), 128u);
    EXPECT_EQ(*values.begin(), 0.0);
    EXPECT_EQ(*values.rbegin(), 1.0);
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
