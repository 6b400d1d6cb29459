/*
 * Checks the image joystick's geometry, invalidation, dragging and looks at two levels.
 * JoystickTest calls the drawer and the mouse target directly, without a window, so its
 * coordinates are the joystick's own; JoystickWindowTest puts the widget under a root and sends
 * window input, so its coordinates are shifted by the widget's position. In both, the parameter
 * values decide where the thumb lies and the pushable state picks the picture drawn there. The
 * pictures differ only in red, so one pixel read back tells both that the thumb is there and which
 * look it has.
 */
#include "gui/widgets/ImageParamJoystick.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/tests/support/Probe.h"
#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using GUI::Testing::CEventCount;
using GUI::Testing::CInvalidations;
using GUI::Testing::operator<<;
using Graphics::CDIBBitmap;
using Graphics::Testing::CCanvas;
using namespace Testing;

// The thumb of look s is a square of red 40 (s + 1).
int RedOf(int slot) { return 40 * (slot + 1); }

// Writes an opaque word straight into the pixel data, with red in bits 16 to 23. The red must stay
// within 0 to 255: 300 would lose its high bit in the alpha byte and read back as 44.
std::unique_ptr<CDIBBitmap> Square(int side, int red)
{
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(side, side), 32));
    unsigned char* data = static_cast<unsigned char*>(bitmap->GetData());
    // Rows are stepped by the bitmap's own row length, not by 4 * side, so the fill does not
    // depend on rows being packed.
    const std::size_t row = CCanvas::RowOf(*bitmap);
    const std::uint32_t word = 0xFF000000u | std::uint32_t(red) << 16;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            std::memcpy(data + y * row + 4 * x, &word, 4);
    return bitmap;
}

// x, y and z 0..1 (continuous) on a joystick 100 x 100 with margins 10 and
// thumbs of 20 x 20 in every look.
class JoystickTest : public ::testing::Test
{
protected:
    JoystickTest()
    {
        for (Objects::CCaptureParam* param : {&x, &y, &z})
            param->GetInfo().SetMax(1.0);
        stick.reset(new CGUIImageParamJoystick(x, y, z));
        // -1 stands for no steps. With steps, a position such as 0.31 could be drawn at the
        // nearest step instead of at its own pixel.
        for (Controls::CParamControl* control : {&stick->GetXControl(), &stick->GetYControl(), &stick->GetZControl()})
            control->SetPositionsCount(-1);
        for (int slot = 0; slot < PushableWidget::kStatesCount; ++slot)
        {
            thumbs.push_back(Square(20, RedOf(slot)));
            Drawer().SetThumbImage(slot, *thumbs.back());
        }
        // The field left for the anchor is 100 - 2 * 10 = 80 pixels each way, the number behind
        // the positions and drag distances below.
        Drawer().SetSize(C2DSize(100, 100));
        Drawer().SetHorizontalMargin(10);
        Drawer().SetVerticalMargin(10);
    }

    CImageJoystickGraphics& Drawer() { return stick->GetDrawer(); }
    // Gives the gesture handler itself, so a test can drive a drag with no hit test in between.
    GUI::IMouseTarget& Mouse() { return *stick->GetOwnMouseTarget(); }

    Objects::CCaptureParam x, y, z;
    // Declared after the parameters, so it is destroyed before the objects it was built on.
    std::unique_ptr<CGUIImageParamJoystick> stick;
    std::vector<std::unique_ptr<CDIBBitmap>> thumbs;
};

TEST_F(JoystickTest, TheThumbsAnchorLiesOnTheInnerField)
{
    struct SCase
    {
        const char* name;
        double x, y;
        // A coordinate of -1 asks for the middle of the thumb on that axis alone: {5, -1} means x
        // 5 and y 10, hence the corner (10 - 5, 10 - 10) = (5, 0).
        C2DPoint anchor;
        int hMargin;
        C2DPoint expected;
    };
    const SCase cases[] = {
        {"x 0, y 0: bottom left", 0.0, 0.0, {-1, -1}, 10, {0, 80}},
        {"x 1, y 1: top right", 1.0, 1.0, {-1, -1}, 10, {80, 0}},
        {"middle", 0.5, 0.5, {-1, -1}, 10, {40, 40}},
        {"rounded to the nearest pixel", 0.31, 0.7, {-1, -1}, 10, {25, 24}},
        {"anchor at the top left", 0.0, 1.0, {0, 0}, 10, {10, 10}},
        {"anchor x only", 0.0, 1.0, {5, -1}, 10, {5, 0}},
        {"no horizontal margin", 1.0, 0.0, {-1, -1}, 0, {90, 80}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Drawer().SetHorizontalMargin(c.hMargin);
        Drawer().SetThumbAnchor(c.anchor);
        x.SetValue(c.x);
        y.SetValue(c.y);
        EXPECT_EQ(Drawer().GetThumbPosition(), c.expected);
        // Drawn and hit there, and nowhere else.
        CCanvas canvas(120, 120);
        // The canvas is larger than the joystick because the thumb may reach past its edge: at x 1
        // with no margin it covers columns 90 to 109.
        Drawer().Draw(*canvas);
        const C2DPoint& p = c.expected;
        // The shift binds tighter than the mask, so this is the red byte.
        EXPECT_EQ(canvas.Word(p.x, p.y) >> 16 & 0xFF, unsigned(RedOf(PushableWidget::kNormal)));
        EXPECT_EQ(canvas.Word(p.x + 19, p.y + 19) >> 16 & 0xFF, unsigned(RedOf(PushableWidget::kNormal)));
        EXPECT_TRUE(Drawer().HitTest(C2DPoint(p.x + 19, p.y)));
        EXPECT_FALSE(Drawer().HitTest(C2DPoint(p.x + 20, p.y)));
        EXPECT_FALSE(Drawer().HitTest(C2DPoint(p.x, p.y - 1)));
        // At column 0 there is no pixel to the left to read.
        if (p.x > 0)
        {
            EXPECT_EQ(canvas.Word(p.x - 1, p.y), 0u);
        }
    }
    // The last case left the anchor at {-1, -1}; it reads back as the resolved middle of a 20 x 20
    // thumb, not as -1.
    EXPECT_EQ(Drawer().GetThumbAnchor(), C2DPoint(10, 10));
    EXPECT_EQ(Drawer().GetThumbSize(), C2DSize(20, 20));
}

// From x 0 to 0.5 the thumb goes from (0, 80) to (40, 80). Both rectangles are needed: the first
// wipes the old thumb, the second shows the new one.
TEST_F(JoystickTest, AMoveInvalidatesTheOldThumbThenTheNewOneAndALookTheWholeArea)
{
    CInvalidations seen(Drawer().GetInvalidateEventProvider());
    x.SetValue(0.5);
    EXPECT_EQ(seen.rectangles, (std::vector<C2DRectangle>{C2DRectangle(0, 80, 20, 20), C2DRectangle(40, 80, 20, 20)}));
    seen.rectangles.clear();
    stick->SetEnabled(false);
    EXPECT_EQ(seen.rectangles, std::vector<C2DRectangle>{C2DRectangle(0, 0, 100, 100)});
}

TEST_F(JoystickTest, OnlyAChangedMarginFiresAndThePixelRangesFollowIt)
{
    CEventCount margins(Drawer().GetMarginsChangedEvent());
    CInvalidations seen(Drawer().GetInvalidateEventProvider());
    // The constructor has already set both margins to 10, so these calls change nothing and must
    // stay silent.
    Drawer().SetHorizontalMargin(10);
    Drawer().SetVerticalMargin(10);
    EXPECT_EQ(margins.Count(), 0);
    EXPECT_TRUE(seen.rectangles.empty());
    EXPECT_EQ(stick->GetMouseControl().GetXPixelRange(), 80);
    EXPECT_EQ(stick->GetMouseControl().GetYPixelRange(), 80);

    // The vertical field shrinks to 100 - 2 * 20 = 60, and y 0 now puts the thumb's corner at 20 +
    // 60 - 10 = 70.
    Drawer().SetVerticalMargin(20);
    EXPECT_EQ(margins.Count(), 1);
    EXPECT_EQ(seen.rectangles, std::vector<C2DRectangle>{C2DRectangle(0, 0, 100, 100)});
    EXPECT_EQ(stick->GetVerticalMargin(), 20);
    EXPECT_EQ(stick->GetMouseControl().GetYPixelRange(), 60);
    // The thumb moved with the margin: x = y = 0 is now at (0, 70).
    EXPECT_EQ(Drawer().GetThumbPosition(), C2DPoint(0, 70));

    // A new size has to reach the mouse control as well: 140 - 2 * 10 = 120.
    Drawer().SetSize(C2DSize(140, 100));
    EXPECT_EQ(stick->GetMouseControl().GetXPixelRange(), 120);
}

TEST_F(JoystickTest, ADragMovesTheThumbWithThePointerAndShowsItPushed)
{
    CEventLog log;
    WatchGesture(log, x);
    x.SetValue(0.5);
    y.SetValue(0.5);
    // Drops whatever the SetValue calls above logged. The log watches x alone, so the move of y
    // does not appear in it.
    log.Clear();
    // The thumb's centre is at (50, 50): press there, move 20 px right and
    // 40 px up across the 80-pixel field.
    Mouse().OnLeftButtonDown(CMouse(50, 50));
    EXPECT_EQ(stick->GetPushableState().GetValue(), PushableWidget::kPushed);
    Mouse().OnMouseDrag(CMouse(70, 10));
    // The pixel range equals the field, so the thumb keeps pace with the pointer: 20 / 80 adds
    // 0.25 to x, and 40 / 80 adds 0.5 to y.
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.75);
    EXPECT_DOUBLE_EQ(y.GetValue(), 1.0);
    // The thumb's centre is under the pointer again.
    EXPECT_EQ(Drawer().GetThumbPosition(), C2DPoint(60, 0));
    CCanvas canvas(100, 100);
    Drawer().Draw(*canvas);
    EXPECT_EQ(canvas.Word(70, 10) >> 16 & 0xFF, unsigned(RedOf(PushableWidget::kPushed)));
    Mouse().OnLeftButtonUp(CMouse(70, 10));
    EXPECT_NE(stick->GetPushableState().GetValue(), PushableWidget::kPushed);
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:0.75", "end"}));
}

TEST_F(JoystickTest, EmptyThumbSlotsDrawNothingAndAreNeverHit)
{
    // No picture is set here, so there is no thumb area at all: the background shows through and
    // even the middle takes no click.
    CGUIImageParamJoystick bare(x, y, z);
    bare.GetDrawer().SetSize(C2DSize(100, 100));
    CCanvas canvas(100, 100);
    bare.GetDrawer().Draw(*canvas);
    EXPECT_EQ(canvas.Word(50, 50), 0u);
    EXPECT_FALSE(bare.GetDrawer().HitTest(C2DPoint(50, 50)));
    EXPECT_TRUE(bare.GetDrawer().IsTransparent());
    // Until a size is known the ranges keep the scratch pad's 40.
    CGUIImageParamJoystick fresh(x, y, z);
    EXPECT_EQ(fresh.GetMouseControl().GetXPixelRange(), 40);
}

// --- In a window ---------------------------------------------------------------------

// The joystick at (20, 0) in the 200 x 100 window, x = y = 0.5: the thumb
// covers (60, 40)-(79, 59).
class JoystickWindowTest : public GUI::Testing::CLightTest
{
protected:
    void SetUp() override
    {
        // Must come first, because root is used at the end of this method.
        CLightTest::SetUp();
        for (Objects::CCaptureParam* param : {&x, &y, &z})
        {
            param->GetInfo().SetMax(1.0);
            param->SetValue(0.5);
        }
        stick = new CGUIImageParamJoystick(x, y, z);
        for (Controls::CParamControl* control : {&stick->GetXControl(), &stick->GetYControl()})
            control->SetPositionsCount(-1);
        for (int slot = 0; slot < PushableWidget::kStatesCount; ++slot)
        {
            thumbs.push_back(Square(20, RedOf(slot)));
            stick->GetDrawer().SetThumbImage(slot, *thumbs.back());
        }
        stick->GetDrawer().SetHorizontalMargin(10);
        stick->GetDrawer().SetVerticalMargin(10);
        stick->SetSize(C2DSize(100, 100));
        stick->SetPosition(C2DPoint(20, 0));
        root->AddChild(stick, true);
    }

    // Repaints before reading, so the pixel shows the present state.
    int RedAt(int px, int py)
    {
        Display();
        return Pixel(px, py).r;
    }

    Objects::CCaptureParam x, y, z;
    // Plain pointer: SetUp hands the widget to root, and nothing in this fixture deletes it.
    CGUIImageParamJoystick* stick = nullptr;
    std::vector<std::unique_ptr<CDIBBitmap>> thumbs;
};

TEST_F(JoystickWindowTest, AClickOffTheThumbMissesTheJoystick)
{
    Input().MoveTo(30, 10);
    Input().Mouse(NSLeftMouseDown, 30, 10);
    Input().Mouse(NSLeftMouseDragged, 50, 10);
    Input().Mouse(NSLeftMouseUp, 50, 10);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.5);
    EXPECT_FALSE(stick->GetPushableState().IsPushed());
    // The joystick's rectangle holds the point, but only its thumb is hit.
    EXPECT_EQ(GUI::CLightWidgetAdapter::FindWidgetAt(root, C2DPoint(30, 10)), nullptr);
    // Column 59 is the last miss on the left; 60 and 79 are the first and last columns of the
    // thumb.
    EXPECT_EQ(GUI::CLightWidgetAdapter::FindWidgetAt(root, C2DPoint(59, 50)), nullptr);
    EXPECT_EQ(GUI::CLightWidgetAdapter::FindWidgetAt(root, C2DPoint(60, 50)), stick);
    EXPECT_EQ(GUI::CLightWidgetAdapter::FindWidgetAt(root, C2DPoint(79, 59)), stick);
    // Only the thumb is drawn: the root shows around it.
    EXPECT_EQ(RedAt(59, 50), 255);
    EXPECT_EQ(RedAt(60, 50), RedOf(PushableWidget::kNormal));
}

// The drag of 20 pixels adds 0.25 and takes the thumb to columns 80 to 99. The pointer at 90 is
// still over it, so the release goes back to mouse over and not to normal.
TEST_F(JoystickWindowTest, ADragFromTheThumbShowsItPushedUntilTheRelease)
{
    Input().MoveTo(70, 50);
    EXPECT_EQ(RedAt(70, 50), RedOf(PushableWidget::kMouseOver));
    Input().Mouse(NSLeftMouseDown, 70, 50);
    EXPECT_EQ(RedAt(70, 50), RedOf(PushableWidget::kPushed));
    Input().Mouse(NSLeftMouseDragged, 90, 50);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.75);
    EXPECT_EQ(RedAt(90, 50), RedOf(PushableWidget::kPushed));
    // Where the thumb was, the root shows again.
    EXPECT_EQ(RedAt(65, 50), 255);
    Input().Mouse(NSLeftMouseUp, 90, 50);
    EXPECT_EQ(RedAt(90, 50), RedOf(PushableWidget::kMouseOver));
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
