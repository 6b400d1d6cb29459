/*
 * Tests a pad that controls three parameters at once: drags move x and y, the wheel moves z, and
 * keys step all three. The first fixture sends events straight to the pad's own input targets and
 * writes the three parameters' events to one log, so the order between the axes is checked too.
 * The second puts the pad in a window, which the fine edit dialogs, the focus and the drawing
 * need. Expected values follow from a range of 40 pixels a sweep, ten times that with Shift,
 * unless a case sets another.
 */
#include "gui/widgets/ParamScratchPad.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using GUI::IKeyEvent;
using namespace Testing;

// Three continuous parameters 0..1 with the defaults 0.1, 0.2 and 0.3 on a
// pad 100 x 100 with the default ranges of 40, and one log for all three
// ("x begin", "x:0.5", "x end", ...).
class ScratchPadTest : public ::testing::Test
{
protected:
    ScratchPadTest()
    {
        double defaultValue = 0.1;
        for (Objects::CCaptureParam* param : {&x, &y, &z})
        {
            param->GetInfo().SetMax(1.0);
            param->GetInfo().SetDefault(defaultValue);
            // The sums are not exact in binary: the third default is 0.30000000000000004. The log
            // still reads "z:0.3", because Text rounds it away.
            defaultValue += 0.1;
        }
        pad.reset(new CParamScratchPad(x, y, z));
        // All three mappings are made continuous; a stepped one would round results such as 0.525
        // to a position.
        for (Controls::CParamControl* control : {&pad->GetXControl(), &pad->GetYControl(), &pad->GetZControl()})
            control->SetPositionsCount(-1);
        pad->SetSize(C2DSize(100, 100));
        Watch(x, "x");
        Watch(y, "y");
        Watch(z, "z");
    }

    // The lambda keeps a reference and reads the value when the event fires, so the parameter has
    // to live as long as the connection.
    void Watch(Objects::CCaptureParam& param, const std::string& name)
    {
        log.Watch(param.GetBeginCaptureEvent(), name + " begin");
        log.Watch(param.GetValueChangedEvent(), name, [&param] { return Text(param.GetValue()); });
        log.Watch(param.GetEndCaptureEvent(), name + " end");
    }
    // All three values are set before the log is cleared, so none of these changes is left in it.
    void Start(double xValue, double yValue, double zValue)
    {
        x.SetValue(xValue);
        y.SetValue(yValue);
        z.SetValue(zValue);
        log.Clear();
    }
    void Press(const CKey& key)
    {
        // A failed ASSERT returns from this helper only. The test goes on, but the key is not
        // sent.
        ASSERT_TRUE(Keys().AcceptsKey(key));
        Keys().OnKeyDown(key);
        Keys().OnKeyUp(key);
    }

    GUI::IMouseTarget& Mouse() { return *pad->GetOwnMouseTarget(); }
    GUI::IKeyboardTarget& Keys() { return *pad->GetOwnKeyboardTarget(); }

    // The order of declaration matters: on destruction the log goes first, then the pad, and the
    // parameters they both use go last.
    Objects::CCaptureParam x, y, z;
    std::unique_ptr<CParamScratchPad> pad;
    CEventLog log;
};

// The press captures x and y together, even if only one of them moves, and the release ends both.
// z takes no part in a drag.
TEST_F(ScratchPadTest, DragsMoveXAndYRelativeToWhereTheyBegan)
{
    struct SCase
    {
        const char* name;
        unsigned modifiers;
        int xRange;
        std::vector<C2DPoint> moves; // offsets from the press point
        Log expected;
    };
    // A value is the offset over the range: 10 / 40 = 0.25 and 30 / 40 = 0.75 for the diagonal, 40
    // / 400 = 0.1 with Shift. Moves below 0 are held there and log nothing, as the value was 0
    // already.
    const SCase cases[] = {
        {"40 right is a whole sweep", kNoKeys, 40, {{40, 0}}, {"x begin", "y begin", "x:1", "x end", "y end"}},
        {"20 up is half a sweep", kNoKeys, 40, {{0, -20}}, {"x begin", "y begin", "y:0.5", "x end", "y end"}},
        {"diagonal", kNoKeys, 40, {{10, -30}}, {"x begin", "y begin", "x:0.25", "y:0.75", "x end", "y end"}},
        // The fine ratio is 10.
        {"Shift, 40 right", kShift, 40, {{40, 0}}, {"x begin", "y begin", "x:0.1", "x end", "y end"}},
        {"down and left stop at 0", kNoKeys, 40, {{-30, 50}}, {"x begin", "y begin", "x end", "y end"}},
        {"a range of 0 keeps x still", kNoKeys, 0, {{40, -20}}, {"x begin", "y begin", "y:0.5", "x end", "y end"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set for each case, so the range of 0 does not carry over to a later one. The y range
        // stays at 40 throughout.
        pad->SetXPixelRange(c.xRange);
        Start(0.0, 0.0, 0.0);
        // Where the press lies does not matter; only the movement counts.
        Mouse().OnLeftButtonDown(CMouse(70, 60, c.modifiers));
        for (const C2DPoint& move : c.moves)
            Mouse().OnMouseDrag(CMouse(70 + move.x, 60 + move.y, c.modifiers));
        Mouse().OnLeftButtonUp(CMouse(70, 60, c.modifiers));
        EXPECT_EQ(log.Entries(), c.expected);
    }
}

// The pad learns of Shift from the modifiers of the drag events; no key event is sent, unlike on
// the knob.
TEST_F(ScratchPadTest, ShiftInMidDragGoesOnFromTheCurrentValues)
{
    Start(0.0, 0.0, 0.0);
    Mouse().OnLeftButtonDown(CMouse(0, 0));
    Mouse().OnMouseDrag(CMouse(20, 0));
    // Shift goes down where the pointer is: no jump, then 400 px a sweep.
    Mouse().OnMouseDrag(CMouse(20, 0, kShift));
    // 40 px at 400 a sweep add 0.1 to 0.5. After Shift is released, 4 px at 40 a sweep add 0.1
    // again, giving 0.7.
    Mouse().OnMouseDrag(CMouse(60, 0, kShift));
    // Released: no jump back, 40 px a sweep again.
    Mouse().OnMouseDrag(CMouse(60, 0));
    Mouse().OnMouseDrag(CMouse(64, 0));
    Mouse().OnLeftButtonUp(CMouse(64, 0));
    EXPECT_EQ(log.Entries(), (Log{"x begin", "y begin", "x:0.5", "x:0.6", "x:0.7", "x end", "y end"}));
}

// Both ways of resetting include z, which a drag leaves alone, but they nest the gestures
// differently. The modifier captures all three before it sets a value and ends at once; the right
// button captures and sets one parameter after the other.
TEST_F(ScratchPadTest, TheResetModifierAndTheRightButtonSetTheDefaults)
{
    Start(0.8, 0.8, 0.8);
    Mouse().OnLeftButtonDown(CMouse(5, 5, kAlt));
    EXPECT_FALSE(pad->GetMouseControl().IsDragging());
    EXPECT_EQ(log.Entries(), (Log{"x begin", "y begin", "z begin", "x:0.1", "y:0.2", "z:0.3", "x end", "y end",
                                  "z end"}));
    Mouse().OnMouseDrag(CMouse(50, 5, kAlt));
    Mouse().OnLeftButtonUp(CMouse(50, 5, kAlt));
    // Still the nine entries of the press: the movement and the release after a reset add nothing.
    EXPECT_EQ(log.Entries().size(), 9u);

    // With Control as the key, Option starts a drag.
    pad->GetMouseControl().SetResetModifier(GUI::kModifierControl);
    Start(0.8, 0.8, 0.8);
    Mouse().OnLeftButtonDown(CMouse(5, 5, kAlt));
    EXPECT_TRUE(pad->GetMouseControl().IsDragging());
    Mouse().OnLeftButtonUp(CMouse(5, 5, kAlt));

    // The right button's gesture lasts until it is released.
    Start(0.8, 0.8, 0.8);
    Mouse().OnRightButtonDown(CMouse(5, 5));
    EXPECT_EQ(log.Entries(), (Log{"x begin", "x:0.1", "y begin", "y:0.2", "z begin", "z:0.3"}));
    Mouse().OnRightButtonUp(CMouse(5, 5));
    EXPECT_EQ(log.Entries(), (Log{"x begin", "x:0.1", "y begin", "y:0.2", "z begin", "z:0.3", "x end", "y end",
                                  "z end"}));
}

// A wheel event opens and closes a gesture on z even where the value cannot move, so a range of 0
// still logs a begin and an end.
TEST_F(ScratchPadTest, TheWheelMovesZInOneGesturePerEvent)
{
    struct SCase
    {
        const char* name;
        int positions; // -1 continuous
        int zRange;
        int delta;
        unsigned modifiers;
        Log expected;
    };
    // Stepped, a unit is 1 / (5 - 1) = 0.25 whatever the range; continuous, it is 1 / 40 = 0.025,
    // and a tenth of that with Shift.
    const SCase cases[] = {
        {"5 positions: a position per unit", 5, 40, 1, kNoKeys, {"z begin", "z:0.25", "z end"}},
        {"5 positions, two units", 5, 40, 2, kNoKeys, {"z begin", "z:0.5", "z end"}},
        {"continuous: 1 / 40 per unit", -1, 40, 1, kNoKeys, {"z begin", "z:0.025", "z end"}},
        {"continuous with Shift", -1, 40, 1, kShift, {"z begin", "z:0.0025", "z end"}},
        {"continuous, range 0", -1, 0, 3, kNoKeys, {"z begin", "z end"}},
        // One position leaves nowhere to step to (and nothing to divide by).
        {"a single position", 1, 40, 1, kNoKeys, {"z begin", "z end"}},
        {"down stops at 0", -1, 40, -1, kNoKeys, {"z begin", "z end"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        pad->GetZControl().SetPositionsCount(c.positions);
        pad->SetZPixelRange(c.zRange);
        Start(0.0, 0.0, 0.0);
        Mouse().OnMouseWheel(CWheel(c.delta, c.modifiers));
        EXPECT_EQ(log.Entries(), c.expected);
        // Shift applies to this one event and must not leave z in fine mode for the next.
        EXPECT_FALSE(pad->GetZControl().IsFineMode());
    }
}

// Up, Down and the page keys step y, Left and Right step x, and plus and minus step z. Only the
// axis concerned is captured.
TEST_F(ScratchPadTest, KeysStepTheirAxisInAGestureUntilReleased)
{
    struct SCase
    {
        const char* name;
        CKey key;
        bool reverseZ;
        Log expected;
    };
    // One step is 1 / 40 = 0.025, so 0.5 becomes 0.525 or 0.475. A page moves 5 / 40 = 0.125, and
    // Shift makes the step 0.0025. D sets all three defaults without a gesture.
    const SCase cases[] = {
        {"up", CKey(IKeyEvent::kKeyUp), false, {"y begin", "y:0.525", "y end"}},
        {"down", CKey(IKeyEvent::kKeyDown), false, {"y begin", "y:0.475", "y end"}},
        {"left", CKey(IKeyEvent::kKeyLeft), false, {"x begin", "x:0.475", "x end"}},
        {"right", CKey(IKeyEvent::kKeyRight), false, {"x begin", "x:0.525", "x end"}},
        {"Shift right", CKey(IKeyEvent::kKeyRight, kShift), false, {"x begin", "x:0.5025", "x end"}},
        // Five steps a page.
        {"page up", CKey(IKeyEvent::kKeyPageUp), false, {"y begin", "y:0.625", "y end"}},
        {"page down", CKey(IKeyEvent::kKeyPageDown), false, {"y begin", "y:0.375", "y end"}},
        {"plus", CKey('+'), false, {"z begin", "z:0.525", "z end"}},
        {"minus", CKey('-'), false, {"z begin", "z:0.475", "z end"}},
        // A reversed z is stepped down in position, which raises its value.
        {"plus on a reversed z", CKey('+'), true, {"z begin", "z:0.525", "z end"}},
        {"minus on a reversed z", CKey('-'), true, {"z begin", "z:0.475", "z end"}},
        {"D", CKey('D'), false, {"x:0.1", "y:0.2", "z:0.3"}},
        {"d", CKey('d'), false, {"x:0.1", "y:0.2", "z:0.3"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        pad->GetZControl().SetReverse(c.reverseZ);
        Start(0.5, 0.5, 0.5);
        Press(c.key);
        EXPECT_EQ(log.Entries(), c.expected);
    }
}

// The key finds x captured by the drag already. It must not log a second begin, and its release
// must not end the drag's gesture.
TEST_F(ScratchPadTest, AnArrowInMidDragStaysInTheDragsGesture)
{
    Start(0.5, 0.5, 0.5);
    Mouse().OnLeftButtonDown(CMouse(50, 50, kNoKeys));
    Mouse().OnMouseDrag(CMouse(54, 50, kNoKeys));
    Press(CKey(IKeyEvent::kKeyRight));
    Mouse().OnMouseDrag(CMouse(58, 50, kNoKeys));
    EXPECT_TRUE(x.IsCaptured());
    EXPECT_TRUE(y.IsCaptured());
    Mouse().OnLeftButtonUp(CMouse(58, 50, kNoKeys));
    // The drag goes on from where it began: the step is overwritten.
    const Log expected = {"x begin", "y begin", "x:0.6", "x:0.625", "x:0.7", "x end", "y end"};
    // 4 px give 0.5 + 4 / 40 = 0.6 and the arrow adds 0.025. At 8 px the drag computes 0.5 + 8 /
    // 40 = 0.7 from its own start, not 0.725.
    EXPECT_EQ(log.Entries(), expected);
    EXPECT_FALSE(x.IsCaptured());
}

// Shift is refused here, though the knob accepts it: the pad's drags read it from the mouse
// events.
TEST_F(ScratchPadTest, OnlyItsOwnKeysAreTaken)
{
    for (const CKey& key : {CKey('a'), CKey(IKeyEvent::kKeyReturn), CKey(IKeyEvent::kKeyShift),
                            CKey(IKeyEvent::kKeySpace)})
        EXPECT_FALSE(Keys().AcceptsKey(key)) << key.GetKeyCode() << " " << int(key.GetCharacter());
    for (const CKey& key : {CKey('E'), CKey('e'), CKey(IKeyEvent::kKeyPageDown)})
        EXPECT_TRUE(Keys().AcceptsKey(key));
}

// A range set on the pad goes to the mouse control and the keyboard control alike, so drags and
// key steps stay in proportion.
TEST_F(ScratchPadTest, PixelRangesReachBothControlsAndReadRounded)
{
    pad->SetXPixelRange(80);
    pad->SetYPixelRange(0);
    pad->SetZPixelRange(20);
    EXPECT_EQ(pad->GetXPixelRange(), 80);
    EXPECT_EQ(pad->GetYPixelRange(), 0);
    EXPECT_EQ(pad->GetZPixelRange(), 20);
    // The keyboard steps with the same ranges: 1 / 80 right, nothing up.
    Start(0.5, 0.5, 0.5);
    Press(CKey(IKeyEvent::kKeyRight));
    Press(CKey(IKeyEvent::kKeyUp));
    Press(CKey('+'));
    // The steps are 1 / 80 = 0.0125 for x, none for y with its range of 0, and 1 / 20 = 0.05 for
    // z. y still gets its empty gesture.
    EXPECT_EQ(log.Entries(), (Log{"x begin", "x:0.5125", "x end", "y begin", "y end", "z begin", "z:0.55", "z end"}));
    // The mouse control holds fractions while the pad reports whole pixels. 79.5 reads as 80;
    // cutting off the fraction would give 79.
    pad->GetMouseControl().SetXPixelRange(79.5);
    EXPECT_EQ(pad->GetXPixelRange(), 80);
}

// Switching fine edit off covers both ways in, the key and the double click. z must stay free,
// since an open dialog would hold it captured.
TEST_F(ScratchPadTest, WithoutFineEditNeitherEnorADoubleClickOpensADialog)
{
    pad->SetFineEditEnabled(false);
    Keys().OnKeyDown(CKey('E'));
    Keys().OnKeyUp(CKey('E'));
    Mouse().OnLeftDoubleClick(CMouse(3, 4));
    EXPECT_EQ(pad->GetKeyboardControl().GetDialog(), nullptr);
    EXPECT_EQ(pad->GetMouseControl().GetDialog(), nullptr);
    EXPECT_FALSE(z.IsCaptured());
}

// --- In a window ---------------------------------------------------------------------

class ScratchPadWindowTest : public GUI::Testing::CLightTest
{
protected:
    void SetUp() override
    {
        CLightTest::SetUp();
        for (Objects::CCaptureParam* param : {&x, &y, &z})
            param->GetInfo().SetMax(1.0);
        pad = new CParamScratchPad(x, y, z);
        pad->SetPosition(C2DPoint(30, 20));
        // Odd sizes make the halving visible: 61 / 2 and 41 / 2 round down to 30 and 20.
        pad->SetSize(C2DSize(61, 41));
        root->AddChild(pad, true);
    }

    Objects::CCaptureParam x, y, z;
    CParamScratchPad* pad = nullptr;
};

TEST_F(ScratchPadWindowTest, TheFineEditDialogsEditZWhereTheyOpen)
{
    // Key down alone opens the dialog; no release is sent.
    pad->GetOwnKeyboardTarget()->OnKeyDown(CKey('E'));
    CGUISysParamFineEditDialog* keyDialog = pad->GetKeyboardControl().GetDialog();
    ASSERT_NE(keyDialog, nullptr);
    // At the pad's centre, halves rounded down.
    C2DPoint centre(30, 20);
    // Converts in place from the pad's coordinates to the screen's. The centre (30, 20) only
    // happens to equal the pad's position in the window.
    pad->LocalToScreen(centre);
    EXPECT_EQ(keyDialog->GetPosition(), centre);
    // The open dialog holds z captured, while x and y stay free.
    EXPECT_TRUE(z.IsCaptured());
    EXPECT_FALSE(x.IsCaptured());
    EXPECT_FALSE(y.IsCaptured());

    // The keyboard's dialog has not been closed. Each control keeps its own, so the double click
    // gives a second one, placed at the clicked point instead of the centre.
    pad->GetOwnMouseTarget()->OnLeftDoubleClick(CMouse(3, 4));
    CGUISysParamFineEditDialog* mouseDialog = pad->GetMouseControl().GetDialog();
    ASSERT_NE(mouseDialog, nullptr);
    C2DPoint clicked(3, 4);
    pad->LocalToScreen(clicked);
    EXPECT_EQ(mouseDialog->GetPosition(), clicked);
}

TEST_F(ScratchPadWindowTest, ThePadTakesTheFocusWhenThePointerComesOver)
{
    EXPECT_FALSE(pad->HasFocus());
    // The pad covers 30..91 by 20..61 in the window, so this point lies on it. Moving there is
    // enough for the focus; no button is pressed.
    Input().MoveTo(50, 30);
    EXPECT_TRUE(pad->HasFocus());
    // Invisible: the root's white shows through.
    Display();
    EXPECT_EQ(Pixel(50, 30).r, 255);
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
