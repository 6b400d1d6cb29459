/*
 * Checks where rulers put their labels, how they draw them and when they ask to be redrawn. The
 * tests change the parameter info, the mapping or the graphics settings and then read the labels
 * back from the graphics, so the labels have to reflect all three at the time of the call. The
 * fixture supplies one ruler with round pixel distances; the curve rulers at the end take their
 * scales from the two axes of a curve instead.
 */
#include "gui/widgets/Ruler.h"

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/objects/ParamInfo.h"
#include "graphics/tests/support/Probe.h"
#include "gui/tests/support/LightTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DRectangle;
using Core::C2DSize;
using Graphics::CColor;

typedef std::vector<int> Ints;

// A ruler on a real parameter 0..10 (default 0), 11 positions, 105 x 20
// with a margin of 2: the positions lie 10 pixels apart from x = 2.
class RulerTest : public ::testing::Test
{
protected:
    RulerTest() : info(Objects::kParamTypeReal, 0.0, 10.0, 0.0), ruler(info)
    {
        // Of the 105 pixels the two margins leave 101, so the first and last position are 100
        // pixels apart and the 11 positions have 10 steps of 10 pixels between them.
        ruler.GetMapping().SetPositionsCount(11);
        Graphics().SetSize(C2DSize(105, 20));
        Graphics().SetMargin(2);
        Graphics().SetTextCentered(false);
    }

    CGUIRulerGraphics& Graphics() { return ruler.GetRulerGraphics(); }
    // The labels' values, read back through the label texts' numbers.
    std::vector<double> Values()
    {
        // Keeps the order of GetLabels(), as Xs() does, so equal indices in both lists belong to
        // the same label. A label without a leading number makes std::stod throw, which fails the
        // test.
        std::vector<double> values;
        for (const auto& label : Graphics().GetLabels())
            values.push_back(std::stod(label.text));
        return values;
    }
    Ints Xs()
    {
        Ints xs;
        for (const auto& label : Graphics().GetLabels())
            xs.push_back(label.x);
        return xs;
    }

    // Must stay declared before the ruler: members are constructed in this order, and the ruler is
    // built from it and still follows later changes such as a new default.
    Objects::CParamInfo info;
    CGUIRuler ruler;
};

TEST_F(RulerTest, LabelsGoUpFromTheDefaultThenDownToTheMinimum)
{
    struct SCase
    {
        double defaultValue;
        bool reverse;
        std::vector<double> values;
        Ints xs;
    };
    // With default 5 the labels start at x = 2 + 5 * 10 = 52, run up to 102, and only then
    // continue at 42 and go down to 2.
    const SCase cases[] = {
        {0.0, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {2, 12, 22, 32, 42, 52, 62, 72, 82, 92, 102}},
        {5.0, false, {5, 6, 7, 8, 9, 10, 4, 3, 2, 1, 0}, {52, 62, 72, 82, 92, 102, 42, 32, 22, 12, 2}},
        // Reversed: the minimum at the far end; its position 1 comes first.
        {0.0, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {102, 92, 82, 72, 62, 52, 42, 32, 22, 12, 2}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "default " << c.defaultValue << (c.reverse ? " reversed" : ""));
        info.SetDefault(c.defaultValue);
        ruler.GetMapping().SetReverse(c.reverse);
        EXPECT_EQ(Values(), c.values);
        EXPECT_EQ(Xs(), c.xs);
        for (const auto& label : Graphics().GetLabels())
            EXPECT_EQ(label.y, 0);
    }
}

TEST_F(RulerTest, CentredLabelsHaveTheirMiddlesOnThePositions)
{
    struct SCase
    {
        bool vertical;
        bool centered;
    };
    const SCase cases[] = {{false, true}, {true, true}, {true, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical" : "horizontal")
                                        << (c.centered ? " centred" : ""));
        // The long side stays 105 in both orientations, so the positions remain 10 pixels apart
        // along the axis.
        Graphics().SetSize(c.vertical ? C2DSize(60, 105) : C2DSize(105, 20));
        Graphics().SetVertical(c.vertical);
        Graphics().SetTextCentered(c.centered);
        const auto labels = Graphics().GetLabels();
        ASSERT_EQ(labels.size(), 11u);
        for (std::size_t k = 0; k < labels.size(); ++k)
        {
            SCOPED_TRACE(k);
            const C2DSize text = labels[k].size;
            ASSERT_GT(text.width, 0);
            // Label k is position k only because the default is the minimum here; with another
            // default the labels would not come in position order.
            const int at = 10 * static_cast<int>(k);
            if (c.vertical)
            {
                // Position 0 at y = 105 - 2, position 1 at the top; right
                // aligned one pixel from the right edge.
                EXPECT_EQ(labels[k].y, 103 - at - (c.centered ? text.height / 2 : 0));
                EXPECT_EQ(labels[k].x, 59 - text.width);
            }
            else
            {
                // The only horizontal case is centred, so half the width is always taken off. The
                // division truncates: a text 7 pixels wide starts 3 pixels left of its position.
                EXPECT_EQ(labels[k].x, 2 + at - text.width / 2);
                EXPECT_EQ(labels[k].y, 0);
            }
        }
    }
}

TEST_F(RulerTest, NothingIsLabelledWithFewerThanTwoPositions)
{
    ruler.GetMapping().SetPositionsCount(1);
    EXPECT_TRUE(Graphics().GetLabels().empty());
    Graphics::Testing::CCanvas canvas(105, 20);
    Graphics().Draw(*canvas);
    // A word of 0 is an untouched pixel. ASSERT ends the test at the first drawn pixel instead of
    // reporting up to 2100 of them.
    for (int x = 0; x < 105; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(canvas.Word(x, y), 0u);
}

TEST_F(RulerTest, AContinuousMappingIsLabelledOncePerPixelOfWidth)
{
    // A count of -1 makes the mapping continuous; without a margin, the 21 pixels of width then
    // give 21 labels.
    ruler.GetMapping().SetPositionsCount(-1);
    Graphics().SetSize(C2DSize(21, 20));
    Graphics().SetMargin(0);
    EXPECT_EQ(Graphics().GetLabels().size(), 21u);
}

TEST_F(RulerTest, HugeCountsAndFarDefaultsLabelABoundedNumber)
{
    struct SCase
    {
        const char* name;
        int positions;
        double zoom;
    };
    const SCase cases[] = {{"all positions a script can ask for", INT_MAX, 1.0}, {"a default far outside", INT_MAX, 1e4}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ruler.GetMapping().SetPositionsCount(c.positions);
        ruler.GetMapping().SetZoom(c.zoom);
        ruler.GetMapping().SetOffset(1.0);
        const auto labels = Graphics().GetLabels();
        // The upper limit does not depend on the position count, so INT_MAX positions cannot lead
        // to a label each. The lower limit rules out meeting it by labelling nothing.
        EXPECT_LE(labels.size(), 3u * kMaxGridLines);
        EXPECT_GE(labels.size(), 2u);
    }
}

TEST_F(RulerTest, LabelsAreDrawnInTheColour)
{
    Graphics().SetColor(CColor(0, 0, 255));
    Graphics::Testing::CCanvas canvas(105, 20);
    Graphics().Draw(*canvas);
    int blue = 0;
    for (int x = 0; x < 105; ++x)
        for (int y = 0; y < 20; ++y)
        {
            // Zero words are background. The mask keeps red and green, so a half covered pixel
            // such as 0x80000080 passes while any other tint fails.
            const std::uint32_t word = canvas.Word(x, y);
            if (word == 0u)
                continue;
            // Premultiplied blue only, at any coverage.
            EXPECT_EQ(word & 0x00FFFF00u, 0u) << x << ", " << y;
            ++blue;
        }
    // Without this an empty drawing would pass, since the loop skips untouched pixels.
    EXPECT_GT(blue, 0);
}

TEST_F(RulerTest, SettersInvalidateOnlyOnAChangeButTheFontAlways)
{
    GUI::Testing::CInvalidations invalidations(Graphics().GetInvalidateEventProvider());
    CGUIRulerGraphics& g = Graphics();
    const std::function<void()> sets[] = {
        [&g] { g.SetColor(CColor(1, 2, 3)); },
        [&g] { g.SetVertical(true); },
        [&g] { g.SetMargin(5); },
        [&g] { g.SetTextCentered(true); },
    };
    // Each setter runs twice with the same value: the first call must invalidate the whole ruler,
    // the second must add nothing. The count is taken in between because one change may report
    // more than one rectangle.
    for (const auto& set : sets)
    {
        invalidations.rectangles.clear();
        set();
        ASSERT_FALSE(invalidations.rectangles.empty());
        EXPECT_EQ(invalidations.rectangles.back(), C2DRectangle(0, 0, 105, 20));
        const std::size_t count = invalidations.rectangles.size();
        set();
        EXPECT_EQ(invalidations.rectangles.size(), count);
    }
    invalidations.rectangles.clear();
    // The same font twice still gives two invalidations, unlike the setters above.
    g.SetFont(Graphics::GetDefaultFont());
    g.SetFont(Graphics::GetDefaultFont());
    EXPECT_EQ(invalidations.rectangles.size(), 2u);
    invalidations.rectangles.clear();
    ruler.GetMapping().SetZoom(2.0);
    EXPECT_FALSE(invalidations.rectangles.empty());
    EXPECT_FALSE(ruler.IsMouseSensitive());
}

TEST_F(RulerTest, FitHeightToTextKeepsTheWidth)
{
    // The fixture's height of 20 exceeds the text height of the default font, so fitting has to
    // shrink the ruler.
    Graphics().FitHeightToText();
    const C2DSize size = Graphics().GetSize();
    EXPECT_EQ(size.width, 105);
    EXPECT_GT(size.height, 0);
    EXPECT_LT(size.height, 20);
}

TEST(CurveRulerTest, TheScalesOrientationIsFixedByItsClassAndFollowsItsOwnAxis)
{
    Objects::CCaptureCurve curve;
    curve.GetInfo().GetXInfo().SetMax(10.0);
    curve.GetInfo().GetYInfo().SetMax(100.0);
    CGUIXCurveRuler x(curve);
    CGUIYCurveRuler y(curve);
    // Each viewer is given the orientation opposite to its ruler's, which must not get through to
    // the ruler graphics.
    x.GetViewer().SetVertical(true);
    y.GetViewer().SetVertical(false);
    EXPECT_FALSE(x.GetRulerGraphics().IsVertical());
    EXPECT_TRUE(y.GetRulerGraphics().IsVertical());
    // Three positions fall on the minimum, middle and maximum. The axes end at 10 and 100, so a
    // ruler reading the wrong one would show 50 where 5 is expected.
    x.GetViewer().GetXConfig().SetPositionsCount(3);
    y.GetViewer().GetYConfig().SetPositionsCount(3);
    x.GetRulerGraphics().SetSize(C2DSize(50, 50));
    y.GetRulerGraphics().SetSize(C2DSize(50, 50));
    std::vector<double> xs, ys;
    for (const auto& label : x.GetRulerGraphics().GetLabels())
        xs.push_back(std::stod(label.text));
    for (const auto& label : y.GetRulerGraphics().GetLabels())
        ys.push_back(std::stod(label.text));
    EXPECT_EQ(xs, (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(ys, (std::vector<double>{0, 50, 100}));
    EXPECT_FALSE(x.IsMouseSensitive());
    EXPECT_FALSE(y.IsMouseSensitive());
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
