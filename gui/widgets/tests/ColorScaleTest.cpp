/*
 * Draws a colour scale onto a canvas and compares single pixels with known colours. The
 * description gives the value range, the mapping the number and direction of positions, and the
 * graphics the end colours, size and orientation. Between the ends the hue is interpolated, so red
 * to blue passes through yellow, green and cyan instead of purple. The tests cover stepped bands,
 * continuous ramps, degenerate ranges, opacity and the changes that call for a redraw.
 */
#include "gui/widgets/ColorScale.h"

#include <climits>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/objects/ParamInfo.h"
#include "graphics/tests/support/Probe.h"
#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/tests/support/HSVTable.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DSize;
using Graphics::CColor;
using Graphics::Testing::CCanvas;

using namespace Testing;

// The positions 0, 1/4, 1/2, 3/4 and 1 from red to blue.
const std::vector<std::uint32_t> kRedToBlue = {kRed, kYellow, kGreen, kCyan, kBlue};

// The description is declared before the scale because the scale is built on it; later changes to
// the description show in the next drawing.
class ColorScaleTest : public ::testing::Test
{
protected:
    ColorScaleTest() : info(Objects::kParamTypeReal, 0.0, 1.0, 0.0), scale(info)
    {
        Graphics().SetLowColor(CColor(255, 0, 0));
        Graphics().SetHighColor(CColor(0, 0, 255));
    }
    CColorScaleGraphics& Graphics() { return scale.GetScaleGraphics(); }
    // The canvas takes the current size of the graphics, so the size must be set before this is
    // called.
    std::unique_ptr<CCanvas> Draw()
    {
        const C2DSize size = Graphics().GetSize();
        std::unique_ptr<CCanvas> canvas(new CCanvas(size.width, size.height));
        Graphics().Draw(**canvas);
        return canvas;
    }

    Objects::CParamInfo info;
    CGUIColorScaleViewer scale;
};

TEST_F(ColorScaleTest, ASteppedParameterShowsEqualBandsWithoutBlending)
{
    struct SCase
    {
        const char* name;
        bool vertical;
        bool reverse;
        C2DSize size;
    };
    const SCase cases[] = {
        {"horizontal", false, false, C2DSize(100, 4)},
        {"horizontal, reversed", false, true, C2DSize(100, 4)},
        // Position 1 at the top.
        {"vertical", true, false, C2DSize(3, 55)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Five positions fall on the quarters of the range, which are exactly the five colours of
        // the table.
        scale.GetMapping().SetPositionsCount(5);
        scale.GetMapping().SetReverse(c.reverse);
        Graphics().SetVertical(c.vertical ? 1 : 0);
        Graphics().SetSize(c.size);
        const auto canvas = Draw();
        const int length = c.vertical ? c.size.height : c.size.width;
        for (int i = 0; i < length; ++i)
        {
            // Equal bands by integer division: 100 pixels give 20 per band, so pixel 39 is in band
            // 1 and pixel 40 in band 2. The 55 rows give 11 per band.
            int band = i * 5 / length;
            // Rows count downwards while values rise upwards, so a vertical scale is flipped just
            // as a reversed horizontal one is; both together would cancel out.
            if (c.vertical != c.reverse)
                band = 4 - band;
            const std::uint32_t word = c.vertical ? canvas->Word(1, i) : canvas->Word(i, 2);
            ASSERT_EQ(word, kRedToBlue[band]) << "at " << i;
        }
    }
}

TEST_F(ColorScaleTest, AContinuousParameterGetsOnePixelPerWidgetPixel)
{
    // Five pixels put pixel x at x / 4 of the range, so each one lands on an entry of the table.
    Graphics().SetSize(C2DSize(5, 2));
    const auto canvas = Draw();
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(canvas->Word(x, 1), kRedToBlue[x]) << x;
}

TEST_F(ColorScaleTest, ColoursFollowTheRangeOfTheDescription)
{
    struct SCase
    {
        const char* name;
        double minimum, maximum;
        CColor low, high;
        std::vector<std::uint32_t> expected; // at x = 0, 1, 2
    };
    const SCase cases[] = {
        // Blacks, greys and white keep hue and saturation 0: a plain ramp,
        // each component truncated (127.5 to 127).
        {"grey ramp", 0.0, 1.0, CColor(0, 0, 0), CColor(255, 255, 255), {0xFF000000u, 0xFF7F7F7Fu, 0xFFFFFFFFu}},
        // The minimum equals the maximum: every value is the minimum, t = 0.
        {"empty range", 2.0, 2.0, CColor(255, 0, 0), CColor(0, 0, 255), {kRed, kRed, kRed}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        info.SetMin(c.minimum);
        info.SetMax(c.maximum);
        // Keeps the default inside the range; the initial 0 would lie outside the range from 2 to
        // 2.
        info.SetDefault(c.minimum);
        Graphics().SetLowColor(c.low);
        Graphics().SetHighColor(c.high);
        Graphics().SetSize(C2DSize(3, 1));
        const auto canvas = Draw();
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(canvas->Word(x, 0), c.expected[x]) << x;
    }
}

TEST_F(ColorScaleTest, TheOpacityFadesThePixels)
{
    Graphics().SetSize(C2DSize(2, 1));
    Graphics().SetOpacity(0.5);
    const auto canvas = Draw();
    // Alpha 128, the colour premultiplied by it.
    EXPECT_EQ(canvas->Word(0, 0), 0x80800000u);
    EXPECT_EQ(canvas->Word(1, 0), 0x80000080u);
}

TEST_F(ColorScaleTest, AHugePositionsCountKeepsTheEnds)
{
    // With this many positions, arithmetic such as pixel times count would overflow an int. Both
    // ends must still get their exact colours.
    scale.GetMapping().SetPositionsCount(INT_MAX);
    // As many positions as the strip can hold: one a pixel.
    Graphics().SetSize(C2DSize(4096, 1));
    const auto canvas = Draw();
    EXPECT_EQ(canvas->Word(0, 0), kRed);
    EXPECT_EQ(canvas->Word(4095, 0), kBlue);
}

TEST_F(ColorScaleTest, ColoursInvalidateAlwaysOrientationAndMappingOnAChange)
{
    Graphics().SetSize(C2DSize(10, 2));
    // Attached after the size is set, so that change is not counted.
    GUI::Testing::CInvalidations invalidations(Graphics().GetInvalidateEventProvider());
    // Both colours equal the ones the fixture has set, yet each call invalidates. The orientation
    // below counts only the first of two equal calls, which brings the total from 2 to 3.
    Graphics().SetLowColor(CColor(255, 0, 0));
    Graphics().SetHighColor(CColor(0, 0, 255));
    EXPECT_EQ(invalidations.rectangles.size(), 2u);
    Graphics().SetVertical(1);
    Graphics().SetVertical(1);
    EXPECT_EQ(invalidations.rectangles.size(), 3u);
    scale.GetMapping().SetPositionsCount(3);
    EXPECT_EQ(invalidations.rectangles.size(), 4u);
    EXPECT_FALSE(scale.IsMouseSensitive());
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
