#include "gui/widgets/SurfaceColorMap.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedSurface.h"
#include "graphics/tests/support/Probe.h"
#include "gui/tests/support/LightTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DSize;
using Graphics::CColor;
using Graphics::Testing::CCanvas;

// z = x / 2 + (y in thirds) / 8: on 3 x 4 positions z = c / 4 + r / 8 for
// column c and row r from the bottom, so the hue from red (0) to blue (4) is
// c + r / 2. Counts its evaluations.
class CSteps : public Math::IBinaryFunction
{
public:
    bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return false; }
    const char* GetTypeId() const override { return "steps test surface"; }
    double Evaluate(double x, double y) const override
    {
        ++evaluations;
        return x / 2 + std::round(3 * y) / 8;
    }
    IBinaryFunction* Clone() const override { return new CSteps; }
    static long evaluations;
};
long CSteps::evaluations = 0;

// Hue c + r / 2 at saturation 1 and value 255, components truncated.
const std::uint32_t kCells[3][4] = {
    {0xFFFF0000u, 0xFFFF7F00u, 0xFFFFFF00u, 0xFF7FFF00u},
    {0xFFFFFF00u, 0xFF7FFF00u, 0xFF00FF00u, 0xFF00FF7Fu},
    {0xFF00FF00u, 0xFF00FF7Fu, 0xFF00FFFFu, 0xFF007FFFu},
};

// The pixel pipeline weighs bilinear samples in steps of 1/128 and samples
// a hair before a cell's centre, so a centre may take up to 1/128 of each of
// the two neighbours it lies nearest (or of the transparent outside): 4 of
// 255 in every component.
void ExpectCellColour(std::uint32_t actual, std::uint32_t expected)
{
    for (int shift : {24, 16, 8, 0})
    {
        const int a = static_cast<int>(actual >> shift & 0xFFu);
        const int e = static_cast<int>(expected >> shift & 0xFFu);
        EXPECT_NEAR(a, e, 4) << std::hex << actual << " for " << expected;
    }
}

class SurfaceColorMapTest : public ::testing::Test
{
protected:
    SurfaceColorMapTest()
    {
        surface.GetInfo().GetXInfo().SetMax(1.0);
        surface.GetInfo().GetYInfo().SetMax(1.0);
        surface.GetInfo().GetZInfo().SetMax(1.0);
        surface.SetValue(CSteps());
        map.reset(new CGUISurfaceColorMap(surface));
        Drawer().SetLowColor(CColor(255, 0, 0));
        Drawer().SetHighColor(CColor(0, 0, 255));
    }
    CGUISurfaceColorMapDrawer& Drawer() { return map->GetDrawer(); }
    std::unique_ptr<CCanvas> Draw()
    {
        const C2DSize size = Drawer().GetSize();
        std::unique_ptr<CCanvas> canvas(new CCanvas(size.width, size.height));
        CSteps::evaluations = 0;
        Drawer().Draw(**canvas);
        return canvas;
    }

    Objects::CCaptureSurface surface;
    std::unique_ptr<CGUISurfaceColorMap> map;
};

TEST_F(SurfaceColorMapTest, SteppedAxesGiveOneCellPerPositionPairStretchedOverTheWidget)
{
    map->GetViewer().GetXConfig().SetPositionsCount(3);
    map->GetViewer().GetYConfig().SetPositionsCount(4);
    for (int vertical : {0, 1})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Drawer().SetVertical(vertical);
        // 11 pixels a cell, so cell centres fall on pixel centres.
        Drawer().SetSize(vertical ? C2DSize(44, 33) : C2DSize(33, 44));
        const auto canvas = Draw();
        EXPECT_EQ(CSteps::evaluations, 12);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
            {
                // Horizontally x to the right and y upward; vertically x
                // upward and y to the right.
                const int px = vertical ? 11 * r + 5 : 11 * c + 5;
                const int py = vertical ? 11 * (2 - c) + 5 : 11 * (3 - r) + 5;
                SCOPED_TRACE(testing::Message() << c << ", " << r);
                ExpectCellColour(canvas->Word(px, py), kCells[c][r]);
            }
        // The corners keep their cells' colours, fully opaque: the edge
        // cells continue outward instead of fading into the outside.
        const C2DSize size = Drawer().GetSize();
        EXPECT_EQ(canvas->Word(0, 0), vertical ? kCells[2][0] : kCells[0][3]);
        EXPECT_EQ(canvas->Word(size.width - 1, size.height - 1), vertical ? kCells[0][3] : kCells[2][0]);
        EXPECT_EQ(canvas->Word(0, size.height - 1), kCells[0][0]);
        EXPECT_EQ(canvas->Word(size.width - 1, 0), kCells[2][3]);
    }
}

TEST_F(SurfaceColorMapTest, ContinuousAxesAreSampledAtTheRate)
{
    struct SCase
    {
        float rate;
        int xPositions;
        long evaluations;
    };
    const SCase cases[] = {
        {0.5f, -1, 100L * 50},
        {1.0f, -1, 200L * 100},
        // No side gets more cells than the widget has pixels there: not a
        // rate above 1, not positions beyond what a bitmap side can hold,
        // not a stepped axis finer than the pixels.
        {2.0f, -1, 200L * 100},
        {1.0f, INT_MAX, 200L * 100},
        {1.0f, 4096, 200L * 100},
        // A coarser stepped axis keeps one cell per position.
        {1.0f, 150, 150L * 100},
        {0.0f, -1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << ", " << c.xPositions);
        map->GetViewer().GetXConfig().SetPositionsCount(c.xPositions);
        Drawer().SetSampleRate(c.rate);
        Drawer().SetSize(C2DSize(200, 100));
        Draw();
        EXPECT_EQ(CSteps::evaluations, c.evaluations);
    }
}

// Two axes of 4,096 positions each in a 300 x 200 widget evaluate the
// surface once per pixel, not 16.7 million times, and still show it: the
// corners hold the surface's values there.
TEST_F(SurfaceColorMapTest, AxesFinerThanThePixelsCostOneEvaluationPerPixel)
{
    map->GetViewer().GetXConfig().SetPositionsCount(4096);
    map->GetViewer().GetYConfig().SetPositionsCount(4096);
    Drawer().SetSize(C2DSize(300, 200));
    const auto canvas = Draw();
    EXPECT_EQ(CSteps::evaluations, 300L * 200);
    // z = 0 at the bottom left (low colour), 1/2 at the bottom right, 3/8 at
    // the top left and 7/8 at the top right.
    const struct
    {
        int x, y;
        std::uint32_t colour;
    } corners[] = {{0, 199, kCells[0][0]}, {299, 199, kCells[2][0]}, {0, 0, kCells[0][3]}, {299, 0, kCells[2][3]}};
    for (const auto& corner : corners)
    {
        SCOPED_TRACE(testing::Message() << corner.x << ", " << corner.y);
        ExpectCellColour(canvas->Word(corner.x, corner.y), corner.colour);
    }
}

TEST_F(SurfaceColorMapTest, SettingsNotifyWithoutInvalidating)
{
    Drawer().SetSize(C2DSize(20, 20));
    GUI::Testing::CInvalidations invalidations(Drawer().GetInvalidateEventProvider());
    GUI::Testing::CEventCount settings(Drawer().GetSettingsChangedEvent());
    Drawer().SetLowColor(CColor(0, 0, 0));
    Drawer().SetLowColor(CColor(0, 0, 0));
    Drawer().SetHighColor(CColor(1, 1, 1));
    Drawer().SetSampleRate(0.25f);
    Drawer().SetAntiAlias(true);
    EXPECT_EQ(settings.Count(), 4);
    EXPECT_TRUE(invalidations.rectangles.empty());
    Drawer().SetVertical(1);
    Drawer().SetVertical(1);
    EXPECT_EQ(invalidations.rectangles.size(), 1u);
    surface.SetValue(CSteps());
    EXPECT_EQ(invalidations.rectangles.size(), 2u);
    EXPECT_FALSE(map->IsMouseSensitive());
}

TEST_F(SurfaceColorMapTest, ExtraPixelsFollowZoomAndSize)
{
    Drawer().SetSize(C2DSize(30, 20));
    GUI::Testing::CEventCount changes(Drawer().GetExtraPixelsChangedEvent());
    map->GetViewer().GetXConfig().SetZoom(2.0);
    map->GetViewer().GetYConfig().SetZoom(1.5);
    map->GetViewer().GetZConfig().SetZoom(3.0);
    EXPECT_DOUBLE_EQ(Drawer().GetXExtraPixels(), 30.0);
    EXPECT_DOUBLE_EQ(Drawer().GetYExtraPixels(), 10.0);
    EXPECT_EQ(changes.Count(), 3);
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
