/*
 * Checks the viewers that stand between a captured curve or surface and its display. A position is
 * mapped to a parameter value, the curve or surface is evaluated there, and the result is mapped
 * back to a position that may be clipped to 0..1. The viewers also turn zoom, mapping, value and
 * gesture changes into events of their own, whose exact order the tests log. Connecting to another
 * source must move both the mappings and the subscriptions, and a destroyed viewer must leave no
 * listener on its source.
 */
#include "datamodel/controls/CurveViewer.h"

#include <memory>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "math/Constants.h"
#include "math/UnaryFunctions.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {
namespace {

using Objects::CCaptureCurve;
using Objects::CCaptureSurface;
using Objects::CParamInfo;
using Testing::CEventLog;
using Testing::Log;

typedef Math::TFunction<&Math::FunctionsLibrary::Square> CSquare;

// The cast is to a reference, so an event of another class throws std::bad_cast instead of quietly
// counting as having no listeners.
bool HasListeners(Core::IEventProvider& event) { return dynamic_cast<Core::CEventProvider&>(event).HasListeners(); }

void SetRange(CParamInfo& info, double minimum, double maximum)
{
    info.SetMin(minimum);
    info.SetMax(maximum);
}

class CurveViewerTest : public ::testing::Test
{
protected:
    CurveViewerTest()
    {
        // With both axes at 0..1 a position equals its parameter value, so the expected numbers
        // can be read straight off the curve.
        SetRange(curve.GetInfo().GetXInfo(), 0.0, 1.0);
        SetRange(curve.GetInfo().GetYInfo(), 0.0, 1.0);
        curve.SetValue(CSquare());
    }

    CCaptureCurve curve;
};

TEST_F(CurveViewerTest, PositionIsTheCurveThroughBothMappings)
{
    // One viewer serves all the cases, so it has to pick up each new curve value without being
    // connected again.
    CCurveViewer viewer(curve);
    struct SCase
    {
        bool square;       // the square curve, else a constant
        double curveValue; // the constant
        double xPosition;
        bool clip;
        double expected;
    };
    // With clipping, 1.5 becomes 1 and -0.5 becomes 0; without it both come back unchanged. The
    // square at 0.5 gives 0.25.
    const SCase cases[] = {
        {true, 0.0, 0.5, true, 0.25}, {true, 0.0, 1.0, true, 1.0},   {true, 0.0, 0.0, false, 0.0},
        {false, 1.5, 0.5, true, 1.0}, {false, 1.5, 0.5, false, 1.5}, {false, -0.5, 0.3, true, 0.0},
        {false, -0.5, 0.3, false, -0.5},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.square ? "square" : "constant ") << c.curveValue << " at "
                                        << c.xPosition << " clip " << c.clip);
        if (c.square)
            curve.SetValue(CSquare());
        else
            curve.SetValue(Math::CConstantFunction(c.curveValue));
        EXPECT_DOUBLE_EQ(c.expected, viewer.GetPositionAt(c.xPosition, c.clip));
    }
}

TEST_F(CurveViewerTest, PositionHonoursTheTypeAndTheYMapping)
{
    // An integer x axis snaps the evaluated x; a reversed y mapping turns
    // the position around.
    curve.GetInfo().GetXInfo().SetType(Objects::kParamTypeInteger);
    SetRange(curve.GetInfo().GetXInfo(), 0.0, 4.0);
    SetRange(curve.GetInfo().GetYInfo(), 0.0, 16.0);
    CCurveViewer viewer(curve);
    EXPECT_DOUBLE_EQ(9.0 / 16.0, viewer.GetPositionAt(0.7, true)); // x = 2.8 snaps to 3
    // Reversing y acts after the curve is evaluated: x still snaps to 3, and 9/16 turns into 7/16.
    viewer.GetYConfig().SetReverse(true);
    EXPECT_DOUBLE_EQ(1.0 - 9.0 / 16.0, viewer.GetPositionAt(0.7, true));
}

TEST_F(CurveViewerTest, AnnouncesWhatADisplayRedraws)
{
    CCurveViewer viewer(curve);
    CEventLog log;
    log.Watch(viewer.GetZoomChangedEvent(), "zoom");
    log.Watch(viewer.GetMappingChangedEvent(), "mapping");
    log.Watch(viewer.GetChangedEvent(), "changed");

    viewer.GetYConfig().SetZoom(2.0);
    // A zoom change also changes the mapping, and that in turn what is drawn, so the events run
    // from the most specific to the most general.
    EXPECT_EQ((Log{"zoom", "mapping", "changed"}), log.Entries());

    log.Clear();
    curve.SetValue(Math::CConstantFunction(0.5));
    // A new curve value leaves the axes alone, so there is no mapping event.
    EXPECT_EQ((Log{"changed"}), log.Entries());

    log.Clear();
    // The viewer starts out not vertical, and setting the state it already has fires nothing.
    viewer.SetVertical(false);
    EXPECT_TRUE(log.Entries().empty());
    viewer.SetVertical(true);
    EXPECT_TRUE(viewer.IsVertical());
    EXPECT_EQ((Log{"mapping", "changed"}), log.Entries());

    log.Clear();
    viewer.GetXConfig().SetReverse(true);
    // Reversing an axis alters the mapping but not the zoom, so the zoom event stays out.
    EXPECT_EQ((Log{"mapping", "changed"}), log.Entries());

    // A change of an axis description reaches the mapping on its own.
    log.Clear();
    curve.GetInfo().GetYInfo().SetMax(2.0);
    EXPECT_EQ((Log{"mapping", "changed"}), log.Entries());
}

TEST_F(CurveViewerTest, MirrorsTheCurvesGesture)
{
    CCurveViewer viewer(curve);
    CEventLog log;
    // The callback reads the captured state when the event arrives. The entries "begin:on" and
    // "end:off" therefore show that the state has already switched by the time listeners are told.
    log.Watch(viewer.GetBeginCaptureEvent(), "begin", [&]() { return viewer.IsCaptured() ? "on" : "off"; });
    log.Watch(viewer.GetEndCaptureEvent(), "end", [&]() { return viewer.IsCaptured() ? "on" : "off"; });
    EXPECT_FALSE(viewer.IsCaptured());
    curve.BeginCapture();
    EXPECT_TRUE(viewer.IsCaptured());
    curve.EndCapture();
    EXPECT_FALSE(viewer.IsCaptured());
    EXPECT_EQ((Log{"begin:on", "end:off"}), log.Entries());
}

TEST_F(CurveViewerTest, ReattachingRebindsTheMappings)
{
    CCaptureCurve other;
    SetRange(other.GetInfo().GetXInfo(), -10.0, 10.0);
    SetRange(other.GetInfo().GetYInfo(), 0.0, 100.0);
    other.SetValue(CSquare());

    CCurveViewer viewer(curve);
    CEventLog log;
    log.Watch(viewer.GetChangedEvent(), "changed");
    viewer.Connect(other);

    EXPECT_EQ(&other, &viewer.GetCurve());
    // The mappings must refer to the new curve's own axis objects, not to equal ones, or later
    // changes of its axes would be missed.
    EXPECT_EQ(&other.GetInfo().GetXInfo(), &viewer.GetXConfig().GetParamInfo());
    EXPECT_EQ(&other.GetInfo().GetYInfo(), &viewer.GetYConfig().GetParamInfo());
    // This has to be an ASSERT, because back() on an empty list is undefined. Connecting may fire
    // more than one event, and just the last is checked.
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ("changed", log.Entries().back());
    EXPECT_DOUBLE_EQ(0.25, viewer.GetPositionAt(0.75, true)); // x = 5, 25 of 100

    // The previous curve is no longer followed, the new one is.
    log.Clear();
    curve.SetValue(CSquare());
    curve.BeginCapture();
    // A gesture on the former curve must not show through, which also means the state comes from
    // the curve now connected.
    EXPECT_FALSE(viewer.IsCaptured());
    curve.EndCapture();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(HasListeners(curve.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(curve.GetBeginCaptureEvent()));
    other.SetValue(CSquare());
    EXPECT_EQ((Log{"changed"}), log.Entries());
}

TEST_F(CurveViewerTest, ResetPositionsCountsGoesBackToTheTypes)
{
    curve.GetInfo().GetXInfo().SetType(Objects::kParamTypeInteger);
    SetRange(curve.GetInfo().GetXInfo(), 0.0, 4.0);
    CCurveViewer viewer(curve);
    // Counts that differ from the defaults are set first, so that the reset has something to undo.
    viewer.GetXConfig().SetPositionsCount(3);
    viewer.GetYConfig().SetPositionsCount(7);
    viewer.ResetPositionsCounts();
    // The integer x axis from 0 to 4 has five positions, both ends included. The y axis was not
    // made an integer and goes back to -1.
    EXPECT_EQ(5, viewer.GetXConfig().GetPositionsCount());
    EXPECT_EQ(-1, viewer.GetYConfig().GetPositionsCount());
}

TEST_F(CurveViewerTest, TearDownUnsubscribesEverything)
{
    auto viewer = std::make_unique<CCurveViewer>(curve);
    // Connecting through the base interface must have the same effect as calling the viewer
    // directly. Going to the other curve and back shows that each move drops the earlier
    // subscriptions.
    Core::TIConnect<IConstCaptureCurve>& connect = *viewer;
    CCaptureCurve other;
    connect.Connect(other);
    connect.Connect(curve);
    EXPECT_TRUE(HasListeners(curve.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(other.GetValueChangedEvent()));
    // The curve is still alive here, so its listeners can be inspected and it can be changed after
    // the viewer is gone.
    viewer.reset();

    EXPECT_FALSE(HasListeners(curve.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(curve.GetBeginCaptureEvent()));
    EXPECT_FALSE(HasListeners(curve.GetEndCaptureEvent()));
    // The curve and its axes change freely once the viewer is gone.
    curve.SetValue(CSquare());
    curve.BeginCapture();
    curve.EndCapture();
    curve.GetInfo().GetXInfo().SetMax(3.0);
}

// --- surfaces -------------------------------------------------------------------

class SurfaceViewerTest : public ::testing::Test
{
protected:
    SurfaceViewerTest()
    {
        SetRange(surface.GetInfo().GetXInfo(), 0.0, 1.0);
        SetRange(surface.GetInfo().GetYInfo(), 0.0, 2.0);
        // The z range is 0..1, so the value of the surface is also its position.
        SetRange(surface.GetInfo().GetZInfo(), 0.0, 1.0);
    }

    CCaptureSurface surface; // the average of x and y
};

TEST_F(SurfaceViewerTest, PositionIsTheSurfaceThroughThreeMappings)
{
    // The y axis spans 0..2, so position 0.5 means y = 1, and at (1, 1) the average is 1.5, beyond
    // the z range unless clipped.
    CSurfaceViewer viewer(surface);
    EXPECT_DOUBLE_EQ(0.75, viewer.GetPositionAt(0.5, 0.5, true)); // (0.5 + 1) / 2
    EXPECT_DOUBLE_EQ(1.0, viewer.GetPositionAt(1.0, 1.0, true));  // (1 + 2) / 2 clipped
    EXPECT_DOUBLE_EQ(1.5, viewer.GetPositionAt(1.0, 1.0, false));
    surface.SetValue(Math::CConstantBinaryFunction(0.2));
    EXPECT_DOUBLE_EQ(0.2, viewer.GetPositionAt(0.9, 0.1, true));
}

TEST_F(SurfaceViewerTest, AnnouncesChangesAndMirrorsTheGesture)
{
    CSurfaceViewer viewer(surface);
    CEventLog log;
    log.Watch(viewer.GetZoomChangedEvent(), "zoom");
    log.Watch(viewer.GetMappingChangedEvent(), "mapping");
    log.Watch(viewer.GetChangedEvent(), "changed");
    log.Watch(viewer.GetBeginCaptureEvent(), "begin");
    log.Watch(viewer.GetEndCaptureEvent(), "end");

    viewer.GetZConfig().SetZoom(4.0);
    EXPECT_EQ((Log{"zoom", "mapping", "changed"}), log.Entries());
    log.Clear();
    surface.BeginCapture();
    EXPECT_TRUE(viewer.IsCaptured());
    // The value changes in the middle of the gesture, so its event must fall between begin and
    // end, exactly once.
    surface.SetValue(Math::CConstantBinaryFunction(0.1));
    surface.EndCapture();
    EXPECT_FALSE(viewer.IsCaptured());
    EXPECT_EQ((Log{"begin", "changed", "end"}), log.Entries());
}

TEST_F(SurfaceViewerTest, ReattachingRebindsAndTearDownUnsubscribes)
{
    CCaptureSurface other;
    // Just the z range is set, since the checks compare the addresses of the axes and no position
    // is computed.
    SetRange(other.GetInfo().GetZInfo(), 0.0, 10.0);
    auto viewer = std::make_unique<CSurfaceViewer>(surface);
    // The first connection goes through the viewer interface and the second through the generic
    // connect interface. Both must unsubscribe from the surface that was connected before.
    ISurfaceViewer& asInterface = *viewer;
    CEventLog log;
    log.Watch(viewer->GetChangedEvent(), "changed");

    asInterface.Connect(other);
    EXPECT_EQ(&other, &viewer->GetSurface());
    EXPECT_EQ(&other.GetInfo().GetXInfo(), &viewer->GetXConfig().GetParamInfo());
    EXPECT_EQ(&other.GetInfo().GetYInfo(), &viewer->GetYConfig().GetParamInfo());
    EXPECT_EQ(&other.GetInfo().GetZInfo(), &viewer->GetZConfig().GetParamInfo());
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ("changed", log.Entries().back());
    EXPECT_FALSE(HasListeners(surface.GetValueChangedEvent()));

    Core::TIConnect<IConstCaptureSurface>& connect = *viewer;
    connect.Connect(surface);
    EXPECT_FALSE(HasListeners(other.GetValueChangedEvent()));
    // The log watches an event that belongs to the viewer, so it has to disconnect before the
    // viewer is destroyed.
    log.DisconnectAll();
    viewer.reset();
    EXPECT_FALSE(HasListeners(surface.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(surface.GetBeginCaptureEvent()));
    EXPECT_FALSE(HasListeners(surface.GetEndCaptureEvent()));
    // With the viewer gone, changes of the value and of an axis must no longer reach it.
    surface.SetValue(Math::CConstantBinaryFunction(0.3));
    surface.GetInfo().GetZInfo().SetMax(5.0);
}

} // namespace
} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
