/*
 * Checks where a curve graph evaluates its curve and what it draws from the results. The fixture's
 * curve writes down each x it is asked for, and a recording surface writes down the path calls, so
 * sampling and drawing can be compared separately. Other tests use a real canvas for the
 * orientation, count invalidations and extra pixel events, or probe the hit test. On the recording
 * surface y grows upwards from the baseline of the widget, while canvas and hit test rows count
 * downwards.
 */
#include "gui/widgets/CurveGraph.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCurve.h"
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
using Graphics::Testing::CCanvas;
using namespace Testing;

typedef std::vector<double> Xs;

double Inf() { return std::numeric_limits<double>::infinity(); }

// A curve over x 0..1 and y 0..1 (y default 0.3) that records where it is
// evaluated, shown by a widget.
class CurveGraphTest : public ::testing::Test
{
protected:
    // The record must exist before Shape, which hands it to the curve's function. The default y of
    // 0.3 is the baseline from which bars and filled areas start.
    CurveGraphTest() : record(std::make_shared<Xs>())
    {
        curve.GetInfo().GetXInfo().SetMax(1.0);
        curve.GetInfo().GetYInfo().SetMax(1.0);
        curve.GetInfo().GetYInfo().SetDefault(0.3);
        // A null shape stands for the identity, y = x, so expected heights follow directly from
        // the positions.
        Shape(nullptr);
        widget.reset(new CGUICurveViewer(curve));
    }

    // The function gets the shared pointer, so evaluations made through the curve end up in the
    // vector the tests read.
    void Shape(CCountingFunction::Shape shape) { curve.SetValue(CCountingFunction(record, shape)); }
    CCurveGraphics& Graphics() { return widget->GetCurveGraphics(); }
    // Draws on a recording surface of the drawer's size (at least 1 x 1),
    // optionally clipped to a device rectangle; the evaluations start afresh.
    std::unique_ptr<CPathRecordingSurface> DrawOn(const C2DRectangle* clip = nullptr)
    {
        const C2DSize size = Graphics().GetSize();
        // Tests also set a width or height of 0, hence the minimum of one pixel for the surface.
        std::unique_ptr<CPathRecordingSurface> surface(
            new CPathRecordingSurface(std::max(size.width, 1), std::max(size.height, 1)));
        if (clip != nullptr)
            surface->Clip(clip->x, clip->y, clip->width, clip->height);
        // Cleared just before drawing, so that evaluations caused by the setup do not count.
        record->clear();
        Graphics().Draw(*surface);
        return surface;
    }
    static Xs Pixels(const std::vector<std::pair<double, double>>& points)
    {
        Xs xs;
        for (const auto& p : points)
            xs.push_back(p.first);
        return xs;
    }

    Objects::CCaptureCurve curve;
    std::shared_ptr<Xs> record;
    std::unique_ptr<CGUICurveViewer> widget;
};

// Sizes are compared first because the loop indexes both lists. A failed assertion leaves only
// this helper, and the calling test goes on.
void ExpectNear(const Xs& actual, const Xs& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "at " << i;
}

TEST_F(CurveGraphTest, AContinuousCurveIsSampledAtTheRateAndReachesTheFarEdge)
{
    struct SCase
    {
        int width;
        float rate;
        double step;
        bool closing;
    };
    // 100 pixels at 0.5 give 50 samples, the last at 98, so a closing point at 99 is added. 200 at
    // 1 end exactly on 199. 30 at 2 give 60 samples, the last at 29.5, already past the edge at
    // 29. 31 at 0.25 give 7.75, rounded to 8 samples ending at 28, and a closing point at 30.
    const SCase cases[] = {{100, 0.5f, 2.0, true}, {200, 1.0f, 1.0, false}, {30, 2.0f, 0.5, false}, {31, 0.25f, 4.0, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.rate);
        Graphics().SetSize(C2DSize(c.width, 50));
        Graphics().SetSampleRate(c.rate);
        const auto surface = DrawOn();
        const int n = static_cast<int>(c.width * c.rate + 0.5f);
        Xs pixels, positions;
        for (int i = 0; i < n; ++i)
        {
            pixels.push_back(i * c.step);
            // Divided by the width less one, so the last pixel is position 1. The sample at 29.5
            // of 30 pixels is evaluated slightly beyond it, at 29.5 / 29.
            positions.push_back(i * c.step / (c.width - 1));
        }
        if (c.closing)
        {
            pixels.push_back(c.width - 1);
            positions.push_back(1.0);
        }
        ExpectNear(Pixels(surface->Points()), pixels);
        ExpectNear(*record, positions);
        // One path, stroked once; the height of the identity curve is its x.
        EXPECT_EQ(surface->calls.front(), "clear");
        EXPECT_EQ(surface->calls.back(), "stroke");
        EXPECT_EQ(surface->calls[1].substr(0, 2), "M ");
        // 50 rows span 49 steps, so position 1 is at height 49.
        EXPECT_NEAR(surface->Points().back().second, 49.0 * positions.back(), 1e-9);
    }
}

TEST_F(CurveGraphTest, ASteppedCurveHasOneSamplePerPositionAndNoClosingPoint)
{
    // Five positions spread over 100 steps are 25 pixels apart; the sample rate plays no part.
    widget->GetViewer().GetXConfig().SetPositionsCount(5);
    Graphics().SetSize(C2DSize(101, 11));
    const auto surface = DrawOn();
    ExpectNear(Pixels(surface->Points()), Xs{0, 25, 50, 75, 100});
    ExpectNear(*record, Xs{0, 0.25, 0.5, 0.75, 1.0});
}

TEST_F(CurveGraphTest, APartialRedrawEvaluatesTheClipPlusOneStep)
{
    Graphics().SetSize(C2DSize(200, 50));
    const C2DRectangle clip(40, 0, 10, 50);
    const auto surface = DrawOn(&clip);
    Xs pixels;
    // The clip covers pixels 40 to 49. One more sample on either side, 39 and 50, lets the line
    // segments that cross its edges be drawn in full, which makes 12 evaluations.
    for (int x = 39; x <= 50; ++x)
        pixels.push_back(x);
    ExpectNear(Pixels(surface->Points()), pixels);
    EXPECT_EQ(record->size(), pixels.size());
}

TEST_F(CurveGraphTest, NonFinitePositionsLieOutsideTheWidget)
{
    // The three positions 0, 0.5 and 1 meet one branch each: plus infinity, minus infinity and not
    // a number.
    Shape([](double x) { return x < 0.3 ? Inf() : (x < 0.6 ? -Inf() : std::nan("")); });
    widget->GetViewer().GetXConfig().SetPositionsCount(3);
    Graphics().SetSize(C2DSize(21, 11));
    const auto surface = DrawOn();
    const auto points = surface->Points();
    ASSERT_EQ(points.size(), 3u);
    // Finite values lie between 0 and 10 on 11 rows. Infinity goes to 20 and minus infinity to
    // -10, one full height beyond either edge; not a number is treated like minus infinity.
    EXPECT_EQ(points[0].second, 20.0);
    EXPECT_EQ(points[1].second, -10.0);
    EXPECT_EQ(points[2].second, -10.0);
}

TEST_F(CurveGraphTest, NothingIsDrawnWithoutRoomOrSamples)
{
    struct SCase
    {
        const char* name;
        C2DSize size;
        int positions;
        float rate;
    };
    // A count of -1 keeps the curve continuous, so the rate decides the number of samples. A line
    // needs two of them, which is why one position, or one pixel at rate 1, draws nothing.
    const SCase cases[] = {
        {"no width", C2DSize(0, 10), -1, 1.0f},  {"no height", C2DSize(10, 0), -1, 1.0f},
        {"one position", C2DSize(10, 10), 1, 1.0f}, {"no positions", C2DSize(10, 10), 0, 1.0f},
        {"rate 0", C2DSize(10, 10), -1, 0.0f},  {"negative rate", C2DSize(10, 10), -1, -1.0f},
        {"one sample", C2DSize(1, 10), -1, 1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        widget->GetViewer().GetXConfig().SetPositionsCount(c.positions);
        Graphics().SetSize(c.size);
        Graphics().SetSampleRate(c.rate);
        const auto surface = DrawOn();
        // Not even a clear is issued, and the curve is not evaluated.
        EXPECT_TRUE(surface->calls.empty());
        EXPECT_TRUE(record->empty());
    }
}

TEST_F(CurveGraphTest, BarsRiseFromTheDefaultAndNoneWhereTheCurveIsOnIt)
{
    // The samples at 0 and 0.25 equal the default and get no bar. Those at 0.5, 0.75 and 1 rise
    // from 0.3 * 10 = 3 to 0.8 * 10 = 8, each as a path of its own.
    Shape([](double x) { return x < 0.4 ? 0.3 : 0.8; });
    widget->GetViewer().GetXConfig().SetPositionsCount(5);
    Graphics().SetSize(C2DSize(101, 11));
    Graphics().SetGraphStyle(CCurveGraphics::kBarGraph);
    const auto surface = DrawOn();
    const std::vector<std::string> expected = {"clear", "M 50 3", "L 50 8", "stroke", "clear", "M 75 3",
                                               "L 75 8", "stroke", "clear", "M 100 3", "L 100 8", "stroke"};
    EXPECT_EQ(surface->calls, expected);
}

TEST_F(CurveGraphTest, TheFilledAreaIsClosedOnTheBaseline)
{
    Graphics().SetSize(C2DSize(6, 11));
    // Half a sample per pixel on 6 pixels gives 3 samples. Pixel 2 is position 2 / 5 = 0.4, and
    // with 10 steps of height that is 4.
    Graphics().SetSampleRate(0.5f);
    Graphics().SetGraphStyle(CCurveGraphics::kFilled);
    const auto surface = DrawOn();
    // From the baseline (3) through the samples at 0, 2 and 4 and the far
    // edge at 5, back down to the baseline.
    const std::vector<std::string> expected = {"clear", "M 0 3", "L 0 0", "L 2 4", "L 4 8", "L 5 10", "L 5 3",
                                               "close", "fill"};
    EXPECT_EQ(surface->calls, expected);
}

TEST_F(CurveGraphTest, TheCurveRunsAlongTheBottomOrDownTheLeftColumn)
{
    Shape([](double) { return 0.0; });
    struct SCase
    {
        bool vertical;
        C2DPoint lit[2];
        C2DPoint dark;
    };
    // A constant 0 lies on the bottom row, 9 of 10, or in column 0 when vertical. The lit points
    // stay one pixel away from the ends of the line, and the dark one is right next to it.
    const SCase cases[] = {
        {false, {C2DPoint(1, 9), C2DPoint(18, 9)}, C2DPoint(5, 8)},
        {true, {C2DPoint(0, 1), C2DPoint(0, 8)}, C2DPoint(1, 5)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.vertical ? "vertical" : "horizontal");
        widget->GetViewer().SetVertical(c.vertical);
        Graphics().SetSize(c.vertical ? C2DSize(10, 10) : C2DSize(20, 10));
        Graphics().SetColor(Graphics::CColor(0, 0, 255));
        CCanvas canvas(20, 10);
        Graphics().Draw(*canvas);
        for (const C2DPoint& p : c.lit)
            EXPECT_EQ(canvas.Word(p.x, p.y), 0xFF0000FFu) << p.x << ", " << p.y;
        EXPECT_EQ(canvas.Word(c.dark.x, c.dark.y), 0u);
    }
}

TEST_F(CurveGraphTest, SettersInvalidateOnlyOnAChange)
{
    Graphics().SetSize(C2DSize(30, 20));
    GUI::Testing::CInvalidations invalidations(Graphics().GetInvalidateEventProvider());
    // Each value must differ from the current one, or the first call would not invalidate. Running
    // the same setter again must then add nothing.
    const std::function<void()> sets[] = {
        [this] { Graphics().SetColor(Graphics::CColor(0, 0, 1)); },
        [this] { Graphics().SetPenStyle(Graphics::Draw::kDotPen); },
        [this] { Graphics().SetGraphStyle(CCurveGraphics::kFilled); },
        [this] { Graphics().SetSampleRate(0.25f); },
        [this] { Graphics().SetAntiAlias(true); },
        [this] { Graphics().SetLineWidth(2.5f); },
    };
    for (const auto& set : sets)
    {
        invalidations.rectangles.clear();
        set();
        ASSERT_EQ(invalidations.rectangles.size(), 1u);
        EXPECT_EQ(invalidations.rectangles[0], C2DRectangle(0, 0, 30, 20));
        set();
        EXPECT_EQ(invalidations.rectangles.size(), 1u);
    }
    // A change of the curve invalidates too.
    invalidations.rectangles.clear();
    Shape([](double) { return 0.5; });
    EXPECT_FALSE(invalidations.rectangles.empty());
}

TEST_F(CurveGraphTest, ExtraPixelsFollowZoomAndSize)
{
    Graphics().SetSize(C2DSize(30, 20));
    // Created after the first size is set, so only the two zooms and the later resize are counted.
    GUI::Testing::CEventCount changes(Graphics().GetExtraPixelsChangedEvent());
    widget->GetViewer().GetXConfig().SetZoom(2.0);
    // The extra is the size times the zoom less one: 30 * (2 - 1) = 30 across and 20 * (1.5 - 1) =
    // 10 up. Widening to 40 raises the first to 40 with a single event.
    EXPECT_DOUBLE_EQ(Graphics().GetXExtraPixels(), 30.0);
    EXPECT_DOUBLE_EQ(Graphics().GetYExtraPixels(), 0.0);
    widget->GetViewer().GetYConfig().SetZoom(1.5);
    EXPECT_DOUBLE_EQ(Graphics().GetYExtraPixels(), 10.0);
    Graphics().SetSize(C2DSize(40, 20));
    EXPECT_DOUBLE_EQ(Graphics().GetXExtraPixels(), 40.0);
    EXPECT_EQ(changes.Count(), 3);
    EXPECT_FALSE(widget->IsMouseSensitive());
}

TEST_F(CurveGraphTest, HitsNearTheCurveOrBetweenItAndTheBaseline)
{
    Shape([](double) { return 0.8; });
    Graphics().SetSize(C2DSize(11, 11));
    // The curve is on row 2, the baseline (0.3) on row 7.
    struct SCase
    {
        int style;
        int y;
        bool hit;
    };
    // The curve style hits within a small distance of row 2, here from row 0 to row 3. Bars and
    // filled areas hit from the curve's row up to but not including the baseline's: 2 and 6 hit, 1
    // and 7 do not.
    const SCase cases[] = {
        {CCurveGraphics::kCurve, -1, false},   {CCurveGraphics::kCurve, 0, true},
        {CCurveGraphics::kCurve, 3, true},     {CCurveGraphics::kCurve, 4, false},
        {CCurveGraphics::kBarGraph, 1, false}, {CCurveGraphics::kBarGraph, 2, true},
        {CCurveGraphics::kBarGraph, 6, true},  {CCurveGraphics::kBarGraph, 7, false},
        {CCurveGraphics::kFilled, 5, true},    {CCurveGraphics::kFilled, 9, false},
    };
    for (const SCase& c : cases)
    {
        Graphics().SetGraphStyle(c.style);
        EXPECT_EQ(Graphics().HitTest(C2DPoint(5, c.y)), c.hit) << c.style << " at " << c.y;
    }
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
