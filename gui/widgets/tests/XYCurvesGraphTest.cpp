/*
 * Tests the graph that plots one captured curve against another, both evaluated at the same t. The
 * fixture feeds the curves with functions that record their arguments, draws on an 11 x 11 surface
 * that writes down its path calls, and compares both records with hand-computed points. Other
 * tests read pixels back from a canvas, bound the memory and evaluations of a huge positions
 * count, and watch the invalidation and extra-pixel events. With 11 pixels a side, a value v lies
 * at column 10v and row 10 - 10v.
 */
#include "gui/widgets/XYCurvesGraph.h"

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/tests/allocation/AllocationCounter.h"
#include "datamodel/capture/CapturedCurve.h"
#include "graphics/tests/support/Probe.h"
#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DRectangle;
using Core::C2DSize;
using Graphics::CColor;
using Graphics::Testing::CCanvas;
using namespace Testing;

typedef std::vector<double> Xs;

// Two curves over 0..1 (x and y), both the identity unless shaped.
class XYCurvesGraphTest : public ::testing::Test
{
protected:
    // The records must exist before Shape hands them to the functions, and the curves get their
    // ranges and functions before the widget is built on them.
    XYCurvesGraphTest() : xRecord(std::make_shared<Xs>()), yRecord(std::make_shared<Xs>())
    {
        for (Objects::CCaptureCurve* curve : {&xCurve, &yCurve})
        {
            curve->GetInfo().GetXInfo().SetMax(1.0);
            curve->GetInfo().GetYInfo().SetMax(1.0);
        }
        Shape(nullptr, nullptr);
        widget.reset(new CXYCurvesViewer(xCurve, yCurve));
        Graphics().SetColor(CColor(0, 0, 255));
        Graphics().SetSize(C2DSize(11, 11));
    }

    // A null shape means the identity. The curves are given temporaries, but copies of a counting
    // function share its record, so evaluations through a clone still arrive in xRecord and
    // yRecord.
    void Shape(CCountingFunction::Shape x, CCountingFunction::Shape y)
    {
        xCurve.SetValue(CCountingFunction(xRecord, x));
        yCurve.SetValue(CCountingFunction(yRecord, y));
    }
    CXYCurvesGraphics& Graphics() { return widget->GetXYGraphics(); }
    // Clears the records just before drawing, so that they hold the evaluations of this one Draw
    // and none from building or changing the widget.
    std::unique_ptr<CPathRecordingSurface> Record()
    {
        std::unique_ptr<CPathRecordingSurface> surface(new CPathRecordingSurface(11, 11));
        xRecord->clear();
        yRecord->clear();
        Graphics().Draw(*surface);
        return surface;
    }

    Objects::CCaptureCurve xCurve;
    Objects::CCaptureCurve yCurve;
    std::shared_ptr<Xs> xRecord;
    std::shared_ptr<Xs> yRecord;
    // Declared after the curves, so it is destroyed before them; it is built on references to
    // both.
    std::unique_ptr<CXYCurvesViewer> widget;
};

TEST_F(XYCurvesGraphTest, FewerThanTwoPositionsDrawNothing)
{
    for (int count : {1, 0, -5})
    {
        Graphics().SetPositionsCount(count);
        const auto surface = Record();
        EXPECT_TRUE(surface->calls.empty()) << count;
        // The curves are not even evaluated, so the count is checked before any sampling.
        EXPECT_TRUE(xRecord->empty()) << count;
    }
}

TEST_F(XYCurvesGraphTest, CurvePointsComeFromBothCurvesAtEvenT)
{
    struct SCase
    {
        const char* name;
        int positions;
        CCountingFunction::Shape y;
        std::vector<std::string> calls;
        Xs ts;
    };
    // Traced for three positions: t is 0, 0.5 and 1, x is t and y is 2t. The points are (0, 0),
    // (0.5, 1) and (1, 2), which land on column 0 row 10, column 5 row 0, and column 10 row 10 -
    // 20 = -10.
    const SCase cases[] = {
        {"two positions: one segment", 2, nullptr, {"clear", "M 0 10", "L 10 0", "stroke"}, {0.0, 1.0}},
        // One segment after the other, each stroked on its own; a value
        // above the range lies above the widget, unclipped.
        {"three positions",
         3,
         [](double t) { return 2.0 * t; },
         {"clear", "M 0 10", "L 5 0", "stroke", "clear", "M 5 0", "L 10 -10", "stroke"},
         {0.0, 0.5, 1.0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shape(nullptr, c.y);
        Graphics().SetGraphStyle(CXYCurvesGraphics::kCurve);
        Graphics().SetPositionsCount(c.positions);
        const auto surface = Record();
        EXPECT_EQ(surface->calls, c.calls);
        // An exact match also shows that the shared middle point of two segments is evaluated
        // once, not once per segment.
        EXPECT_EQ(*xRecord, c.ts);
        EXPECT_EQ(*yRecord, c.ts);
    }
}

TEST_F(XYCurvesGraphTest, DotsAreOnePixelWithTheirTopLeftOnThePoint)
{
    // The x curve gives 0.3 and 0.7 (columns 3 and 7), the y curve 0.6 and
    // 0.2 (rows 4 and 8).
    Shape([](double t) { return t < 0.5 ? 0.3 : 0.7; }, [](double t) { return t < 0.5 ? 0.6 : 0.2; });
    // Two positions give t = 0 and t = 1, one on either side of the 0.5 at which the shapes
    // switch. The graph style is not set, so this test relies on dots being the default.
    Graphics().SetPositionsCount(2);
    CCanvas canvas(11, 11);
    Graphics().Draw(*canvas);
    int lit = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            if (canvas.Word(x, y) != 0u)
            {
                ++lit;
                // Opaque blue, the colour set by the fixture.
                EXPECT_EQ(canvas.Word(x, y), 0xFF0000FFu) << x << ", " << y;
                EXPECT_TRUE((x == 3 && y == 4) || (x == 7 && y == 8)) << x << ", " << y;
            }
    EXPECT_EQ(lit, 2);
}

// Evaluates to t without recording, so that it allocates nothing.
class CPlain : public Math::IFunction
{
public:
    bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return false; }
    const char* GetTypeId() const override { return "plain test function"; }
    double Evaluate(double x) const override
    {
        // Counted in a static, because the curve evaluates a copy and a count kept in the object
        // would stay out of the test's reach.
        ++evaluations;
        return x;
    }
    IFunction* Clone() const override { return new CPlain; }
    static long evaluations;
};
long CPlain::evaluations = 0;

TEST_F(XYCurvesGraphTest, AnyPositionsCountDrawsWithinABoundedBuffer)
{
    xCurve.SetValue(CPlain());
    yCurve.SetValue(CPlain());
    // The setter keeps the huge count as given; the limit, kMaxXYPositions, applies when drawing.
    Graphics().SetPositionsCount(INT_MAX);
    EXPECT_EQ(Graphics().GetPositionsCount(), INT_MAX);
    for (int style : {CXYCurvesGraphics::kCurve, CXYCurvesGraphics::kDots})
    {
        Graphics().SetGraphStyle(style);
        CCanvas canvas(11, 11);
        CPlain::evaluations = 0;
        // Starts after the canvas is built, so the canvas's own memory is not counted.
        Tavrel::Testing::CScopedAllocationCounter counter;
        Graphics().Draw(*canvas);
        // Read into a local before any assertion runs, so that nothing an assertion allocates can
        // enter the figure.
        const long long bytes = counter.GetBytes();
        // 2 << 20 is 2,097,152 bytes, or 2 MiB.
        EXPECT_LE(bytes, 2LL << 20) << style;
        // One evaluation per position for each of the two curves.
        EXPECT_EQ(CPlain::evaluations, 2L * kMaxXYPositions) << style;
        // The diagonal is drawn.
        EXPECT_NE(canvas.Word(5, 5), 0u) << style;
        // The buffer is kept: a second draw allocates nothing more.
        counter.Restart();
        Graphics().Draw(*canvas);
        const long long again = counter.GetCount();
        EXPECT_EQ(again, 0) << style;
    }
}

TEST_F(XYCurvesGraphTest, SettersInvalidateOnlyOnAChange)
{
    // Sized before the listener is attached, so that the resize leaves no rectangle in the list.
    Graphics().SetSize(C2DSize(30, 20));
    GUI::Testing::CInvalidations invalidations(Graphics().GetInvalidateEventProvider());
    CXYCurvesGraphics& g = Graphics();
    // Each setter must receive a value that differs from the current one, or its first call would
    // report nothing. The loop calls it twice: the first call adds one rectangle covering the
    // whole widget, the repeat adds none.
    const std::function<void()> sets[] = {
        [&g] { g.SetColor(CColor(1, 2, 3)); },
        [&g] { g.SetPenStyle(Graphics::Draw::kDashPen); },
        [&g] { g.SetGraphStyle(CXYCurvesGraphics::kCurve); },
        [&g] { g.SetAntiAlias(true); },
        [&g] { g.SetPositionsCount(7); },
    };
    for (const auto& set : sets)
    {
        invalidations.rectangles.clear();
        set();
        // Asserted rather than expected, because the next line indexes the first element.
        ASSERT_EQ(invalidations.rectangles.size(), 1u);
        EXPECT_EQ(invalidations.rectangles[0], C2DRectangle(0, 0, 30, 20));
        set();
        EXPECT_EQ(invalidations.rectangles.size(), 1u);
    }
    invalidations.rectangles.clear();
    // Replacing the curves' functions must repaint too. Shape sets both curves, so the number of
    // rectangles is left open.
    Shape([](double) { return 0.5; }, nullptr);
    EXPECT_FALSE(invalidations.rectangles.empty());
    EXPECT_FALSE(widget->IsMouseSensitive());
}

TEST_F(XYCurvesGraphTest, ExtraPixelsFollowTheZoomOfEachCurvesValueMapping)
{
    // The extra pixels are size x (zoom - 1): 30 x (2 - 1) = 30 across and 20 x (1.5 - 1) = 10
    // down. The value axis of either viewer is its Y config, so the x curve's Y zoom acts on the
    // graph's width.
    Graphics().SetSize(C2DSize(30, 20));
    GUI::Testing::CEventCount changes(Graphics().GetExtraPixelsChangedEvent());
    widget->GetXViewer().GetYConfig().SetZoom(2.0);
    widget->GetYViewer().GetYConfig().SetZoom(1.5);
    widget->GetXViewer().GetXConfig().SetZoom(4.0); // the t axis: no pixels
    EXPECT_DOUBLE_EQ(Graphics().GetXExtraPixels(), 30.0);
    EXPECT_DOUBLE_EQ(Graphics().GetYExtraPixels(), 10.0);
    EXPECT_GE(changes.Count(), 2);
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
