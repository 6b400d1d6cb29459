/*
 * Draws parameter grids into in-memory canvases and checks which pixels light up and in which
 * colour. The fixture gives main lines, subdivisions and the origin a colour each, so a pixel's
 * value tells which kind of line was drawn there last. A test sets up the mappings and line
 * options, then the size, then draws; the lit pixels along a single row or column become a map
 * that is compared as a whole. Extreme counts are also run against a surface that counts strokes
 * instead of painting them. Further tests listen for invalidations and change events, and the last
 * one repeats the basic check on the grid of a curve viewer.
 */
#include "gui/widgets/GridGraphics.h"

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/objects/ParamInfo.h"
#include "graphics/CairoDrawSurface.h"
#include "graphics/tests/support/Probe.h"
#include "gui/tests/support/LightTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DRectangle;
using Core::C2DSize;
using Graphics::CColor;
using Graphics::Testing::CCanvas;

// Opaque ARGB words, compared exactly: a line spread by antialiasing over two pixels would match
// none of them. An untouched pixel is 0.
const std::uint32_t kMain = 0xFFFF0000u;   // red
const std::uint32_t kSubdiv = 0xFF00FF00u; // green
const std::uint32_t kOrigin = 0xFF0000FFu; // blue

// A grid over two real parameters 0..1 in red, with green subdivisions and
// a blue origin.
class GridGraphicsTest : public ::testing::Test
{
protected:
    // The default value, 0.0, equals the minimum, so unless a test moves it the origin lies at
    // column 0 and on the bottom row.
    GridGraphicsTest()
        : xInfo(Objects::kParamTypeReal, 0.0, 1.0, 0.0), yInfo(Objects::kParamTypeReal, 0.0, 1.0, 0.0), grid(xInfo, yInfo)
    {
        Graphics().SetColor(CColor(255, 0, 0));
        Graphics().SetSubdivColor(CColor(0, 255, 0));
        Graphics().SetOriginColor(CColor(0, 0, 255));
    }

    CGridGraphics& Graphics() { return grid.GetGridGraphics(); }
    // The canvas takes the widget's size, so SetSize must come before this. The double dereference
    // goes through the pointer and then through the canvas to its draw surface.
    std::unique_ptr<CCanvas> Draw()
    {
        const C2DSize size = Graphics().GetSize();
        std::unique_ptr<CCanvas> canvas(new CCanvas(size.width, size.height));
        Graphics().Draw(**canvas);
        return canvas;
    }
    // The colour of every column along `row` (or every row down `column`)
    // that is not empty.
    static std::map<int, std::uint32_t> Columns(const CCanvas& canvas, int row, int width)
    {
        // Keyed by position, so one comparison catches a missing line, an extra one and a wrong
        // colour. The row must be one that no horizontal line crosses, or every column would count
        // as lit.
        std::map<int, std::uint32_t> lit;
        for (int x = 0; x < width; ++x)
            if (canvas.Word(x, row) != 0u)
                lit[x] = canvas.Word(x, row);
        return lit;
    }
    static std::map<int, std::uint32_t> Rows(const CCanvas& canvas, int column, int height)
    {
        std::map<int, std::uint32_t> lit;
        for (int y = 0; y < height; ++y)
            if (canvas.Word(column, y) != 0u)
                lit[y] = canvas.Word(column, y);
        return lit;
    }

    // Members are built in the order of declaration, so both infos must stay above the grid made
    // from them. The grid goes on following them: a default changed after construction moves the
    // origin.
    Objects::CParamInfo xInfo;
    Objects::CParamInfo yInfo;
    CGUIGrid grid;
};

TEST_F(GridGraphicsTest, MainLinesFallOnPositionsWithSubdivisionsBetweenAndTheOriginAtTheDefault)
{
    grid.GetXMapping().SetPositionsCount(5);
    Graphics().SetXSubdivCount(1);
    Graphics().SetYLinesVisible(false);
    Graphics().SetSize(C2DSize(101, 11));
    const auto canvas = Draw();
    // Five positions on 101 pixels are 100 / 4 = 25 apart. The subdivision halfway, at 12.5, lands
    // on column 12, and likewise 37.5 on 37. Column 0 is a position too, but the origin's colour
    // wins there.
    const std::map<int, std::uint32_t> expected = {{0, kOrigin},   {12, kSubdiv}, {25, kMain},   {37, kSubdiv},
                                                   {50, kMain},    {62, kSubdiv}, {75, kMain},   {87, kSubdiv},
                                                   {100, kMain}};
    EXPECT_EQ(Columns(*canvas, 5, 101), expected);
}

TEST_F(GridGraphicsTest, PartialIntervalsAreSubdividedAtAllFourEdges)
{
    // 3 positions seen through a zoom of 1.25 from 0.1 on: the default (0.5)
    // at 0.525, main lines 0.625 apart beyond both ends. On 121 pixels: the
    // origin at 63, the neighbours at 138 and -12, 2 subdivisions 25 and 50
    // pixels from them.
    for (Controls::CParamViewerConfig* mapping : {&grid.GetXMapping(), &grid.GetYMapping()})
    {
        mapping->SetPositionsCount(3);
        mapping->SetZoom(1.25);
        // The offset is a share of what the zoom pushes out of view: 0.4 * (1.25 - 1) = 0.1. The
        // default then shows at 0.5 * 1.25 - 0.1 = 0.525, and 0.525 * 120 is pixel 63.
        mapping->SetOffset(0.4);
    }
    xInfo.SetDefault(0.5);
    yInfo.SetDefault(0.5);
    Graphics().SetXSubdivCount(2);
    Graphics().SetYSubdivCount(2);
    Graphics().SetSize(C2DSize(121, 121));
    const auto canvas = Draw();
    // Along row 50, which no y line crosses.
    const std::map<int, std::uint32_t> columns = {
        {14, kSubdiv}, {39, kSubdiv}, {63, kOrigin}, {88, kSubdiv}, {113, kSubdiv}};
    EXPECT_EQ(Columns(*canvas, 50, 121), columns);
    // Rows grow downward: the origin at 120 - 63.
    const std::map<int, std::uint32_t> rows = {{7, kSubdiv}, {32, kSubdiv}, {57, kOrigin}, {81, kSubdiv}, {106, kSubdiv}};
    // Column 50 lies between the x lines at 39 and 63, so only y lines show. Each row is 120 minus
    // a column from the map above, as in 120 - 113 = 7.
    EXPECT_EQ(Rows(*canvas, 50, 121), rows);
}

TEST_F(GridGraphicsTest, OnePositionLeavesOnlyTheXOrigin)
{
    struct SCase
    {
        const char* name;
        int xPositions;
        int yPositions;
        std::map<int, std::uint32_t> columns; // along row 2
        std::map<int, std::uint32_t> rows;    // down column 7
    };
    // Three positions on 11 pixels fall on 0, 5 and 10, so row 2 and column 7 cross the lines of
    // the other direction without running along one.
    const SCase cases[] = {
        {"one x position", 1, 3, {{0, kOrigin}}, {{0, kMain}, {5, kMain}, {10, kOrigin}}},
        // No y line at all, not even the origin.
        {"one y position", 3, 1, {{0, kOrigin}, {5, kMain}, {10, kMain}}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both counts are set on each pass because the cases share one grid; otherwise the second
        // case would inherit the single x position of the first.
        grid.GetXMapping().SetPositionsCount(c.xPositions);
        grid.GetYMapping().SetPositionsCount(c.yPositions);
        Graphics().SetSize(C2DSize(11, 11));
        const auto canvas = Draw();
        EXPECT_EQ(Columns(*canvas, 2, 11), c.columns);
        EXPECT_EQ(Rows(*canvas, 7, 11), c.rows);
    }
}

TEST_F(GridGraphicsTest, TheXOriginIsDrawnOverTheYLinesAndTheYOriginOverTheXLines)
{
    grid.GetXMapping().SetPositionsCount(3);
    grid.GetYMapping().SetPositionsCount(3);
    Graphics().SetSize(C2DSize(11, 11));
    const auto canvas = Draw();
    // Column 0 is the x origin, row 10 the y origin.
    EXPECT_EQ(canvas->Word(0, 5), kOrigin);  // over the y main line at row 5
    EXPECT_EQ(canvas->Word(5, 10), kOrigin); // over the x main line at column 5
    // Two main lines cross here, away from both origins, so this pixel keeps the main colour.
    EXPECT_EQ(canvas->Word(5, 5), kMain);
}

TEST_F(GridGraphicsTest, AContinuousMappingFillsTheWidgetWithMainLines)
{
    // The positions count is left alone: without one the mapping is continuous and has no steps to
    // space the lines by.
    Graphics().SetYLinesVisible(false);
    Graphics().SetSize(C2DSize(40, 5));
    const auto canvas = Draw();
    const auto lit = Columns(*canvas, 2, 40);
    // Must hold before the lookups below: 40 entries with keys 0 to 39 mean that no column is
    // missing, and at() throws on a missing key.
    ASSERT_EQ(lit.size(), 40u);
    EXPECT_EQ(lit.at(0), kOrigin);
    for (int x = 1; x < 40; ++x)
        EXPECT_EQ(lit.at(x), kMain) << x;
}

TEST_F(GridGraphicsTest, NothingIsDrawnWithBothKindsOfLinesHiddenOrWithoutRoom)
{
    struct SCase
    {
        const char* name;
        bool x, y;
        C2DSize size;
    };
    const SCase cases[] = {{"hidden", false, false, C2DSize(20, 20)}, {"no height", true, true, C2DSize(20, 0)}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graphics().SetXLinesVisible(c.x);
        Graphics().SetYLinesVisible(c.y);
        Graphics().SetSize(c.size);
        // The canvas has a fixed size here because the Draw helper would make one as large as the
        // widget, which in the second case has no height.
        CCanvas canvas(20, 20);
        Graphics().Draw(*canvas);
        EXPECT_TRUE(Columns(canvas, 10, 20).empty());
        EXPECT_TRUE(Rows(canvas, 10, 20).empty());
    }
}

// No time is measured. Walking all 2147483647 positions or subdivisions one by one would show as a
// test that takes far too long.
TEST_F(GridGraphicsTest, HugeCountsAndFarDefaultsDrawQuickly)
{
    struct SCase
    {
        const char* name;
        int positions;
        int subdivs;
        double zoom;
    };
    const SCase cases[] = {
        {"all positions a script can ask for", INT_MAX, 0, 1.0},
        {"as many subdivisions", 2, INT_MAX, 1.0},
        // The default lies about 10^4 widths left of the window, 4096 positions
        // in view.
        {"a default far outside", INT_MAX, 0, 1e4},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        grid.GetXMapping().SetPositionsCount(c.positions);
        grid.GetXMapping().SetZoom(c.zoom);
        // Pans to the far end. At zoom 1 nothing is hidden, so this moves nothing; at 1e4 the
        // default at 0 shifts by 1.0 * (1e4 - 1) = 9999 widths to the left.
        grid.GetXMapping().SetOffset(1.0);
        Graphics().SetXSubdivCount(c.subdivs);
        Graphics().SetYLinesVisible(false);
        Graphics().SetSize(C2DSize(101, 3));
        const auto canvas = Draw();
        // Lines land in the widget.
        EXPECT_GE(Columns(*canvas, 1, 101).size(), 2u);
    }
}

// Counts the strokes instead of drawing them, so that a runaway walk costs
// little more than its count.
class CStrokeCounter : public Graphics::CairoDrawSurface
{
public:
    CStrokeCounter() : CStrokeCounter(NewContext()) {}
    // The base version is not called, so nothing is rasterised and a surface of one pixel is
    // enough.
    void StrokePath() override { ++strokes; }
    long strokes = 0;

private:
    // Bases are initialised before members, so the context cannot come from m_cr. It arrives as a
    // parameter, which keeps it alive while the base is built, and is then shared with the member.
    explicit CStrokeCounter(std::shared_ptr<cairo_t> cr) : CairoDrawSurface(cr.get()), m_cr(cr) {}
    static std::shared_ptr<cairo_t> NewContext()
    {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        std::shared_ptr<cairo_t> cr(cairo_create(target), cairo_destroy);
        // Drops only this function's reference; the context holds its own, and the surface goes
        // when the context does.
        cairo_surface_destroy(target);
        return cr;
    }
    std::shared_ptr<cairo_t> m_cr;
};

TEST_F(GridGraphicsTest, SubdivisionsAreLimitedToThePixelsBetweenMainLines)
{
    struct SCase
    {
        const char* name;
        int positions;
        int subdivs;
        long maxStrokes; // both directions, origins included
    };
    const SCase cases[] = {
        // Each axis's 4096 positions crowd 101 pixels: no room for any
        // subdivision, only the main lines' own walk.
        {"huge counts of both", INT_MAX, INT_MAX, 2 * (2 * kMaxGridLines + 8)},
        // Two positions 100 pixels apart: at most one subdivision a pixel.
        {"two positions", 2, INT_MAX, 2 * (2 * 101 + 8)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (Controls::CParamViewerConfig* mapping : {&grid.GetXMapping(), &grid.GetYMapping()})
            mapping->SetPositionsCount(c.positions);
        Graphics().SetXSubdivCount(c.subdivs);
        Graphics().SetYSubdivCount(c.subdivs);
        Graphics().SetSize(C2DSize(101, 101));
        CStrokeCounter counter;
        Graphics().Draw(counter);
        // Only an upper bound. For two positions it is 2 * (2 * 101 + 8) = 420 strokes, against
        // the INT_MAX subdivisions asked for in each direction. That permitted subdivisions do
        // appear is checked after the loop.
        EXPECT_LE(counter.strokes, c.maxStrokes);
    }
    // Where there is room, every subdivision asked for is drawn: 9 in each of the
    // 10-pixel intervals of 11 positions light every column.
    for (Controls::CParamViewerConfig* mapping : {&grid.GetXMapping(), &grid.GetYMapping()})
        mapping->SetPositionsCount(11);
    Graphics().SetXSubdivCount(9);
    Graphics().SetYLinesVisible(false);
    const auto canvas = Draw();
    // Ten intervals of 9 subdivisions make 90 lines, and the 11 positions bring them to 101, one a
    // column. The size is still the 101 by 101 of the last case.
    EXPECT_EQ(Columns(*canvas, 50, 101).size(), 101u);
}

// On one pixel the five positions are (1 - 1) / 4 = 0 pixels apart, so a walk that relied on
// moving forward by pixels would never finish. Returning from Draw is half of what is tested.
TEST_F(GridGraphicsTest, AOnePixelWideGridWithPositionsDrawsItsOriginAndEnds)
{
    grid.GetXMapping().SetPositionsCount(5);
    Graphics().SetYLinesVisible(false);
    Graphics().SetSize(C2DSize(1, 4));
    const auto canvas = Draw();
    EXPECT_EQ(canvas->Word(0, 2), kOrigin);
}

TEST_F(GridGraphicsTest, SettersInvalidateOnlyOnAChange)
{
    Graphics().SetSize(C2DSize(30, 20));
    GUI::Testing::CInvalidations invalidations(Graphics().GetInvalidateEventProvider());
    CGridGraphics& g = Graphics();
    // Each value has to differ from the one in force, or the first call would change nothing. The
    // main colour is therefore (1, 0, 0) and not the fixture's (255, 0, 0).
    const std::function<void()> sets[] = {
        [&g] { g.SetXLinesVisible(false); },          [&g] { g.SetYLinesVisible(false); },
        [&g] { g.SetColor(CColor(1, 0, 0)); },        [&g] { g.SetPenStyle(Graphics::Draw::kDashPen); },
        [&g] { g.SetOriginColor(CColor(0, 0, 1)); },  [&g] { g.SetOriginPenStyle(Graphics::Draw::kDotPen); },
        [&g] { g.SetSubdivColor(CColor(0, 1, 0)); },  [&g] { g.SetSubdivPenStyle(Graphics::Draw::kDotPen); },
        [&g] { g.SetXSubdivCount(2); },               [&g] { g.SetYSubdivCount(3); },
    };
    for (const auto& set : sets)
    {
        invalidations.rectangles.clear();
        set();
        ASSERT_EQ(invalidations.rectangles.size(), 1u);
        EXPECT_EQ(invalidations.rectangles[0], C2DRectangle(0, 0, 30, 20));
        set();
        // The list is not cleared between the two calls, so a size still at 1 means that setting
        // the same value again stayed silent.
        EXPECT_EQ(invalidations.rectangles.size(), 1u);
    }
    // A mapping change invalidates too.
    invalidations.rectangles.clear();
    grid.GetYMapping().SetPositionsCount(7);
    EXPECT_EQ(invalidations.rectangles.size(), 1u);
    EXPECT_FALSE(grid.IsMouseSensitive());
}

TEST_F(GridGraphicsTest, ExtraPixelsFollowZoomAndSize)
{
    Graphics().SetSize(C2DSize(30, 20));
    // Connected after the first SetSize, so that resize is not among the counted changes.
    GUI::Testing::CEventCount changes(Graphics().GetExtraPixelsChangedEvent());
    grid.GetXMapping().SetZoom(2.0);
    grid.GetYMapping().SetZoom(1.5);
    // The extra pixels are what the zoom adds to the size: 30 * (2.0 - 1) = 30 across and 20 *
    // (1.5 - 1) = 10 down.
    EXPECT_DOUBLE_EQ(Graphics().GetXExtraPixels(), 30.0);
    EXPECT_DOUBLE_EQ(Graphics().GetYExtraPixels(), 10.0);
    Graphics().SetSize(C2DSize(40, 20));
    // One notification for each zoom and one for the new width, which takes the horizontal extra
    // from 30 to 40.
    EXPECT_EQ(changes.Count(), 3);
}

TEST(CurveGridTest, TheLinesFollowTheCurveViewersMappings)
{
    Objects::CCaptureCurve curve;
    curve.GetInfo().GetXInfo().SetMax(1.0);
    curve.GetInfo().GetYInfo().SetMax(1.0);
    CGUICurveGridViewer grid(curve);
    grid.GetViewer().GetXConfig().SetPositionsCount(3);
    grid.GetViewer().GetYConfig().SetPositionsCount(3);
    grid.GetGridGraphics().SetColor(CColor(255, 0, 0));
    grid.GetGridGraphics().SetOriginColor(CColor(0, 0, 255));
    grid.GetGridGraphics().SetSize(C2DSize(21, 21));
    CCanvas canvas(21, 21);
    grid.GetGridGraphics().Draw(*canvas);
    // Three positions on 21 pixels fall on 0, 10 and 20. Probing at 5 in the other direction stays
    // clear of crossings, so each pixel belongs to one line, and (5, 5) to none.
    EXPECT_EQ(canvas.Word(10, 5), kMain);
    EXPECT_EQ(canvas.Word(20, 5), kMain);
    EXPECT_EQ(canvas.Word(5, 10), kMain);
    EXPECT_EQ(canvas.Word(5, 0), kMain);
    EXPECT_EQ(canvas.Word(0, 5), kOrigin);
    EXPECT_EQ(canvas.Word(5, 20), kOrigin);
    EXPECT_EQ(canvas.Word(5, 5), 0u);
    EXPECT_FALSE(grid.IsMouseSensitive());
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
