/*
 * Tests a pad on which a dragged rectangle becomes the zoom and offset of two axes. A press opens
 * a gesture on the two zooms and two offsets, dragging grows a selection held by the drawer, and
 * the release writes the new values and closes the gestures; a right click or a press with the
 * reset modifier restores the defaults instead. The zoom and offset of the pad's x and y controls
 * describe the range in view, and the selection is measured against it. The tests therefore set
 * them apart from the parameters that receive the result.
 */
#include "gui/widgets/XYZoomSelector.h"

#include <memory>
#include <string>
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
using GUI::Testing::CInvalidations;
using GUI::Testing::operator<<;
using namespace Testing;

// x and y 0..1; zooms 1..100 (default 1); offsets 0..1 (default 0); a pad
// of 101 x 101 with nothing zoomed yet.
class ZoomPadTest : public ::testing::Test
{
protected:
    ZoomPadTest()
    {
        for (Objects::CCaptureParam* param : {&x, &y, &xOffset, &yOffset})
            param->GetInfo().SetMax(1.0);
        for (Objects::CCaptureParam* param : {&xZoom, &yZoom})
        {
            param->GetInfo().SetMin(1.0);
            param->GetInfo().SetMax(100.0);
            param->GetInfo().SetDefault(1.0);
            param->SetValue(1.0);
        }
        // Built after the ranges and start values are in place, and sized last, so each test
        // starts on a 101 x 101 pad at zoom 1.
        pad.reset(new CGUIXYZoomSelector(x, y, xZoom, xOffset, yZoom, yOffset));
        for (Controls::CParamControl* control : {&pad->GetXControl(), &pad->GetYControl()})
            control->SetPositionsCount(-1);
        pad->SetSize(C2DSize(101, 101));
    }

    // The gesture log of one of the four.
    void Watch(Objects::CCaptureParam& param, const std::string& name)
    {
        log.Watch(param.GetBeginCaptureEvent(), name + " begin");
        log.Watch(param.GetValueChangedEvent(), name, [&param] { return Text(param.GetValue()); });
        log.Watch(param.GetEndCaptureEvent(), name + " end");
    }
    void WatchAll()
    {
        Watch(xZoom, "xz");
        Watch(yZoom, "yz");
        Watch(xOffset, "xo");
        Watch(yOffset, "yo");
    }
    // Everything the log holds for one name.
    std::vector<std::string> Of(const std::string& name) const
    {
        // Compares one character beyond the name, a space for begin and end or a colon for a
        // value, so "xz" finds "xz begin" and "xz:5.05" but no longer name that merely starts with
        // it.
        std::vector<std::string> found;
        for (const std::string& entry : log.Entries())
            if (entry.compare(0, name.size() + 1, name + " ") == 0 || entry.compare(0, name.size() + 1, name + ":") == 0)
                found.push_back(entry);
        return found;
    }

    // Plays a whole left-button drag with a stop halfway. The halfway rectangle differs from the
    // final one, so a result taken too early would show.
    void Drag(C2DPoint from, C2DPoint to, unsigned modifiers = kNoKeys)
    {
        Mouse().OnLeftButtonDown(CMouse(from.x, from.y, modifiers));
        Mouse().OnMouseDrag(CMouse((from.x + to.x) / 2, (from.y + to.y) / 2, modifiers));
        Mouse().OnMouseDrag(CMouse(to.x, to.y, modifiers));
        Mouse().OnLeftButtonUp(CMouse(to.x, to.y, modifiers));
    }

    GUI::IMouseTarget& Mouse() { return *pad->GetOwnMouseTarget(); }

    // The pad and the log are declared after the parameters they refer to, and so are destroyed
    // before them.
    Objects::CCaptureParam x, y, xZoom, xOffset, yZoom, yOffset;
    std::unique_ptr<CGUIXYZoomSelector> pad;
    CEventLog log;
};

TEST_F(ZoomPadTest, ADragZoomsSoTheSelectionFillsTheView)
{
    struct SCase
    {
        const char* name;
        C2DPoint from, to;
        double xZoomMax;
        double zx, zy, ox, oy;
    };
    // Columns 10 to 29 are 20 pixels and rows 20 to 59 are 40, since both ends count. The zooms
    // are 101 / 20 = 5.05 and 101 / 40 = 2.525. The centre is (10 + 10) / 100 = 0.2 across and
    // (100 - 40) / 100 = 0.6 up, and the offset that puts it mid-view is (centre x zoom - 0.5) /
    // (zoom - 1).
    const SCase cases[] = {
        // 20 x 40 at (10, 20): centre 0.2 across, 0.6 up.
        {"down right", {10, 20}, {29, 59}, 100.0, 5.05, 2.525, (0.2 * 5.05 - 0.5) / 4.05, (0.6 * 2.525 - 0.5) / 1.525},
        // Both corners belong to the selection whichever way it was drawn.
        {"up left", {29, 59}, {10, 20}, 100.0, 5.05, 2.525, (0.2 * 5.05 - 0.5) / 4.05, (0.6 * 2.525 - 0.5) / 1.525},
        // The offset follows the zoom the parameter kept.
        {"limited zoom", {10, 20}, {29, 59}, 4.0, 4.0, 2.525, (0.2 * 4.0 - 0.5) / 3.0, (0.6 * 2.525 - 0.5) / 1.525},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The limit has to be in place before the drag, because the offset is computed from the
        // zoom after the parameter has cut it, here from 5.05 to 4.
        xZoom.GetInfo().SetMax(c.xZoomMax);
        for (Objects::CCaptureParam* param : {&xZoom, &yZoom})
            param->SetValue(1.0);
        xOffset.SetValue(0.0);
        yOffset.SetValue(0.0);
        Drag(c.from, c.to);
        EXPECT_DOUBLE_EQ(xZoom.GetValue(), c.zx);
        EXPECT_DOUBLE_EQ(yZoom.GetValue(), c.zy);
        EXPECT_NEAR(xOffset.GetValue(), c.ox, 1e-12);
        EXPECT_NEAR(yOffset.GetValue(), c.oy, 1e-12);
        // The selection is gone, and x and y followed the pointer.
        EXPECT_EQ(pad->GetDrawer().GetSelectionRectangle(), C2DRectangle(c.to.x, c.to.y, 0, 0));
        // For the drag ending at (29, 59) this is 0.29 across and (100 - 59) / 100 = 0.41 up.
        EXPECT_DOUBLE_EQ(x.GetValue(), c.to.x / 100.0);
        EXPECT_DOUBLE_EQ(y.GetValue(), (100 - c.to.y) / 100.0);
    }
    // Checks the last case against a plain number rather than the formula: (0.2 x 4 - 0.5) / 3 =
    // 0.1.
    EXPECT_NEAR(xOffset.GetValue(), 0.1, 1e-12);
}

TEST_F(ZoomPadTest, EachPressIsOneGestureOnEachOfTheFour)
{
    // x and y are left unwatched; they follow the pointer during the drag and would add entries of
    // their own.
    WatchAll();
    Drag({10, 20}, {29, 59});
    EXPECT_EQ(Of("xz"), (Log{"xz begin", "xz:5.05", "xz end"}));
    EXPECT_EQ(Of("yz"), (Log{"yz begin", "yz:2.525", "yz end"}));
    // Begin, one value and end. The value itself is a rounded fraction, checked in the test above.
    EXPECT_EQ(Of("xo").size(), 3u);
    EXPECT_EQ(Of("yo").size(), 3u);
    // Every gesture is open until the release and closed after it.
    EXPECT_EQ(log.Entries().front(), "xz begin");
    EXPECT_EQ(log.Entries().back(), "yo end");

    // A right click resets the four, each in one gesture of the click.
    log.Clear();
    Mouse().OnRightButtonDown(CMouse(50, 50));
    // The press opens the gestures but changes nothing yet; the defaults are written at the
    // release.
    EXPECT_EQ(log.Entries(), (Log{"xz begin", "yz begin", "xo begin", "yo begin"}));
    Mouse().OnRightButtonUp(CMouse(50, 50));
    EXPECT_EQ(Of("xz"), (Log{"xz begin", "xz:1", "xz end"}));
    EXPECT_EQ(Of("yz"), (Log{"yz begin", "yz:1", "yz end"}));
    EXPECT_EQ(Of("xo"), (Log{"xo begin", "xo:0", "xo end"}));
    EXPECT_EQ(Of("yo"), (Log{"yo begin", "yo:0", "yo end"}));
}

TEST_F(ZoomPadTest, TheResetModifierResetsAtThePressAndStartsNoDrag)
{
    struct SCase
    {
        const char* name;
        GUI::EModifierKey resetKey;
        unsigned held;
        bool resets;
    };
    const SCase cases[] = {
        {"Option by default", GUI::kModifierAlt, kAlt, true},
        {"Control when set", GUI::kModifierControl, kControl, true},
        {"Option when Control is the key", GUI::kModifierControl, kAlt, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        pad->GetMouseControl().SetResetModifier(c.resetKey);
        // Moved off their defaults so that a reset is a real change. The y pair stays at its
        // defaults, which is why the reset branch looks at the x pair alone.
        xZoom.SetValue(3.0);
        xOffset.SetValue(0.5);
        // Without this, WatchAll would connect again on every pass and each event would be logged
        // more than once.
        log.DisconnectAll();
        log.Clear();
        WatchAll();
        Mouse().OnLeftButtonDown(CMouse(10, 20, c.held));
        EXPECT_EQ(pad->GetMouseControl().IsDragging(), !c.resets);
        if (c.resets)
        {
            // The gesture is already complete at the press, unlike that of a right click, which
            // waits for the release.
            EXPECT_EQ(Of("xz"), (Log{"xz begin", "xz:1", "xz end"}));
            EXPECT_EQ(Of("xo"), (Log{"xo begin", "xo:0", "xo end"}));
            EXPECT_EQ(pad->GetDrawer().GetSelectionRectangle(), C2DRectangle(0, 0, 0, 0));
        }
        else
        {
            EXPECT_EQ(log.Entries(), (Log{"xz begin", "yz begin", "xo begin", "yo begin"}));
            // A press without movement selects the one pixel under the pointer.
            EXPECT_EQ(pad->GetDrawer().GetSelectionRectangle(), C2DRectangle(10, 20, 1, 1));
        }
        Mouse().OnLeftButtonUp(CMouse(10, 20, c.held));
    }
}

TEST_F(ZoomPadTest, AClickCentresTheViewOnTheClickedPointWhereAxesAreZoomed)
{
    // x is zoomed twice and shows the right half; y is not zoomed.
    pad->GetXControl().SetZoom(2.0);
    // The view starts offset x (zoom - 1) = 0.5 pad widths into a range two pad widths long.
    pad->GetXControl().SetOffset(0.5);
    xZoom.SetValue(2.0);
    xOffset.SetValue(0.5);
    WatchAll();
    Mouse().OnLeftButtonDown(CMouse(50, 50));
    Mouse().OnLeftButtonUp(CMouse(50, 50));
    // 1 x 1 keeps the zooms (written again); the centre of the clicked
    // pixel, 0.5 + 0.505 of 2, goes to the middle of the view.
    EXPECT_DOUBLE_EQ(xZoom.GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(yZoom.GetValue(), 1.0);
    // Pixel 50 has its centre at 50.5 / 100 = 0.505 of the pad, so the clicked point is (0.5 +
    // 0.505) / 2 = 0.5025 of the range, and the new offset is 0.505.
    EXPECT_NEAR(xOffset.GetValue(), (0.5025 * 2.0 - 0.5) / 1.0, 1e-12);
    // At zoom 1 the divisor zoom - 1 is zero, so no offset is written, yet the gesture still opens
    // and closes.
    EXPECT_EQ(Of("yo"), (Log{"yo begin", "yo end"}));
}

TEST_F(ZoomPadTest, TheSelectionReachesBeyondThePadOnlyAsFarAsTheRangeInView)
{
    struct SCase
    {
        const char* name;
        double zoom, offset;
        C2DPoint from, to;
        double expectedZoom;
    };
    // The expected zoom is the current zoom x 101 / selected width, both end columns included.
    // Columns 10 to 100 are 91 pixels, 0 to 50 are 51, 10 to 200 are 191, and -99 to 50 are 150.
    const SCase cases[] = {
        // Unzoomed, the range ends with the pad: (300, -50) counts as (100, 0).
        {"unzoomed", 1.0, 0.0, {10, 50}, {300, 50}, 101.0 / 91.0},
        {"unzoomed, left", 1.0, 0.0, {50, 50}, {-40, 50}, 101.0 / 51.0},
        // Zoomed twice on the left half, the range goes on to x = 200.
        {"zoomed on the left half", 2.0, 0.0, {10, 50}, {300, 50}, 2.0 * 101.0 / 191.0},
        // Zoomed twice on the right half, the range starts left of the pad;
        // its limit, 0.5 - 100, is cut toward zero: x = -99.
        {"zoomed on the right half", 2.0, 1.0, {50, 50}, {-300, 50}, 2.0 * 101.0 / 150.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The control gets the same zoom as the parameter; the limits of the selection come from
        // the control's zoom and offset.
        pad->GetXControl().SetZoom(c.zoom);
        pad->GetXControl().SetOffset(c.offset);
        xZoom.SetValue(c.zoom);
        Drag(c.from, c.to);
        EXPECT_NEAR(xZoom.GetValue(), c.expectedZoom, 1e-12);
    }
}

TEST_F(ZoomPadTest, APadTooSmallToZoomStillClosesItsGestures)
{
    // One column gives no width to zoom by. The y axis gets no value either, although the pad is
    // 101 rows high and the drag covers 41 of them.
    pad->SetSize(C2DSize(1, 101));
    WatchAll();
    Drag({0, 10}, {0, 50});
    EXPECT_EQ(log.Entries(), (Log{"xz begin", "yz begin", "xo begin", "yo begin", "xz end", "yz end", "xo end",
                                  "yo end"}));
}

TEST_F(ZoomPadTest, ADetachedZoomControlLeavesTheOtherAxisWorking)
{
    // The x offset stays put along with the zoom, although its own control is still connected.
    pad->GetXZoomControl().Connect(nullptr);
    Drag({10, 20}, {29, 59});
    EXPECT_DOUBLE_EQ(xZoom.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(xOffset.GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(yZoom.GetValue(), 2.525);
}

TEST_F(ZoomPadTest, TheSelectionInvalidatesWhereItWasAndWhereItIs)
{
    CGUIXYZoomSelectorGraphics& drawer = pad->GetDrawer();
    CInvalidations seen(drawer.GetInvalidateEventProvider());
    drawer.SetSelectionRectangle(C2DRectangle(10, 20, 20, 40));
    drawer.SetSelectionRectangle(C2DRectangle(10, 20, 20, 40));
    drawer.SetSelectionRectangle(C2DRectangle(12, 20, 20, 40));
    // The outline's own invalidation lies where the outline lies.
    drawer.SetColor(Graphics::CColor(255, 0, 0));
    drawer.SetColor(Graphics::CColor(255, 0, 0));
    // The first change reports the old empty rectangle and the new one, the repeat reports
    // nothing, and the move reports old and new again. The first colour change adds the outline's
    // rectangle, and the second, with the same colour, adds nothing.
    const std::vector<C2DRectangle> expected = {C2DRectangle(0, 0, 0, 0), C2DRectangle(10, 20, 20, 40),
                                                C2DRectangle(10, 20, 20, 40), C2DRectangle(12, 20, 20, 40),
                                                C2DRectangle(12, 20, 20, 40)};
    EXPECT_EQ(seen.rectangles, expected);
}

TEST_F(ZoomPadTest, TheOutlineIsDrawnOnePixelWideAtTheSelection)
{
    CGUIXYZoomSelectorGraphics& drawer = pad->GetDrawer();
    drawer.SetSelectionRectangle(C2DRectangle(10, 20, 5, 4));
    Graphics::Testing::CCanvas canvas(40, 40);
    drawer.Draw(*canvas);
    // No colour was set, so white is the outline's default.
    const std::uint32_t white = 0xFFFFFFFFu;
    // The outline lies inside the rectangle: the last column is 10 + 5 - 1 = 14 and the last row
    // 20 + 4 - 1 = 23. The next loop probes one interior pixel and three just outside.
    for (const C2DPoint& p : {C2DPoint(10, 20), C2DPoint(14, 20), C2DPoint(10, 23), C2DPoint(14, 23),
                              C2DPoint(12, 20), C2DPoint(10, 22)})
        EXPECT_EQ(canvas.Word(p.x, p.y), white) << p.x << ", " << p.y;
    for (const C2DPoint& p : {C2DPoint(12, 22), C2DPoint(9, 20), C2DPoint(15, 23), C2DPoint(12, 24)})
        EXPECT_EQ(canvas.Word(p.x, p.y), 0u) << p.x << ", " << p.y;
    // An empty selection draws nothing.
    Graphics::Testing::CCanvas empty(40, 40);
    // Drawn on a fresh canvas, since the first one still holds the outline at this position.
    drawer.SetSelectionRectangle(C2DRectangle(10, 20, 0, 0));
    drawer.Draw(*empty);
    EXPECT_EQ(empty.Word(10, 20), 0u);
    EXPECT_TRUE(drawer.IsTransparent());
    // The drawer accepts points far outside the pad.
    EXPECT_TRUE(drawer.HitTest(C2DPoint(500, -3)));
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
