/*
 * Tests an invisible pad that turns the pointer's place into the values of two parameters.
 * Synthetic mouse events go to the pad's own mouse target, the pad's two controls map the pixel to
 * a value, and one shared log collects value changes and gesture events from both parameters.
 * Because the log is compared whole, an unexpected begin, end or extra change fails a test as
 * surely as a wrong value.
 */
#include "gui/widgets/XYParamPad.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DSize;
using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using namespace Testing;

// Two parameters 0..1 at 0.5 on a pad, with one log for both ("x:..",
// "y:..", and any gesture).
class XYPadTest : public ::testing::Test
{
protected:
    XYPadTest()
    {
        for (Objects::CCaptureParam* param : {&x, &y})
        {
            param->GetInfo().SetMax(1.0);
            param->SetValue(0.5);
        }
        pad.reset(new CGUIParamMouseCoordinates(x, y));
        // The tables below expect the plain pixel fraction, such as 25 / 100 = 0.25, so both
        // controls get this count before any event.
        pad->GetXControl().SetPositionsCount(-1);
        pad->GetYControl().SetPositionsCount(-1);
        Watch(x, "x");
        Watch(y, "y");
    }

    void Watch(Objects::CCaptureParam& param, const std::string& name)
    {
        log.Watch(param.GetBeginCaptureEvent(), name + " begin");
        // The value is read when the event fires, through a reference, so the parameter has to
        // outlive the log; the member order sees to that.
        log.Watch(param.GetValueChangedEvent(), name, [&param] { return Text(param.GetValue()); });
        log.Watch(param.GetEndCaptureEvent(), name + " end");
    }

    GUI::IMouseTarget& Mouse() { return *pad->GetOwnMouseTarget(); }

    Objects::CCaptureParam x;
    Objects::CCaptureParam y;
    std::unique_ptr<CGUIParamMouseCoordinates> pad;
    CEventLog log;
};

TEST_F(XYPadTest, ThePointerPlaceBecomesTwoPositionsWithoutAGesture)
{
    struct SCase
    {
        const char* name;
        C2DSize size;
        int u, v;
        Log expected;
    };
    // Across, the value is u / (width - 1): 25 / 100 = 0.25. Down, it is counted from the bottom
    // row, (height - 1 - v) / (height - 1): row 9 of 11 gives (10 - 9) / 10 = 0.1.
    const SCase cases[] = {
        {"middle column of 101", C2DSize(101, 11), 50, 0, {"x:0.5", "y:1"}},
        {"left column, bottom row", C2DSize(101, 11), 0, 10, {"x:0", "y:0"}},
        {"right column, top row", C2DSize(101, 11), 100, 0, {"x:1", "y:1"}},
        {"one row to the bottom", C2DSize(101, 11), 25, 9, {"x:0.25", "y:0.1"}},
        // A single column (row) has no second one to tell positions apart.
        {"one pixel high", C2DSize(101, 1), 25, 0, {"x:0.25"}},
        {"one pixel wide", C2DSize(1, 11), 0, 9, {"y:0.1"}},
        // Outside the rectangle nothing changes.
        {"left of it", C2DSize(101, 11), -1, 5, {}},
        {"above it", C2DSize(101, 11), 5, -1, {}},
        {"at the width", C2DSize(101, 11), 101, 5, {}},
        {"at the height", C2DSize(101, 11), 5, 11, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No case expects 0.3, so a pointer move that sets a parameter shows up as a change. The
        // log is cleared after this setup, which itself raises events.
        x.SetValue(0.3);
        y.SetValue(0.3);
        pad->SetSize(c.size);
        log.Clear();
        Mouse().OnMouseMove(CMouse(c.u, c.v));
        EXPECT_EQ(log.Entries(), c.expected);
    }
}

TEST_F(XYPadTest, DragsAndOtherButtonsChangeNothing)
{
    pad->SetSize(C2DSize(101, 101));
    Mouse().OnLeftButtonDown(CMouse(10, 10));
    Mouse().OnMouseDrag(CMouse(20, 20));
    Mouse().OnLeftButtonUp(CMouse(20, 20));
    Mouse().OnRightButtonDown(CMouse(20, 20));
    Mouse().OnRightButtonUp(CMouse(20, 20));
    Mouse().OnMouseWheel(CWheel(3));
    EXPECT_EQ(log.Entries(), Log{});
}

TEST_F(XYPadTest, PositionsGoThroughTheMappingAndADisabledControl)
{
    pad->SetSize(C2DSize(101, 101));
    // Column 25 would give 0.25, and reversed it gives 1 - 0.25 = 0.75. Row 0 would set y to 1,
    // but its control is disabled and nothing is logged for it.
    pad->GetXControl().SetReverse(true);
    pad->GetYControl().SetEnabled(false);
    Mouse().OnMouseMove(CMouse(25, 0));
    EXPECT_EQ(log.Entries(), Log{"x:0.75"});
}

TEST_F(XYPadTest, ThePadIsInvisibleAndTakesTheMouseInsideItsRectangle)
{
    pad->SetSize(C2DSize(30, 20));
    Graphics::I2DGraphics& graphics = *pad->GetGraphics();
    EXPECT_TRUE(graphics.IsTransparent());
    EXPECT_TRUE(graphics.HitTest(Core::C2DPoint(0, 0)));
    // The last pixel of 30 x 20; the width and height themselves lie outside.
    EXPECT_TRUE(graphics.HitTest(Core::C2DPoint(29, 19)));
    EXPECT_FALSE(graphics.HitTest(Core::C2DPoint(30, 5)));
    EXPECT_FALSE(graphics.HitTest(Core::C2DPoint(5, -1)));
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
