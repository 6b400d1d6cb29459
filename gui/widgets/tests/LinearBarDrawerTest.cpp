#include "gui/widgets/LinearBarDrawer.h"

#include <gtest/gtest.h>

#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/tests/support/BarImages.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Graphics::Testing::CCanvas;
using namespace Testing;

struct SBar
{
    bool horizontal;
    int length;
    int m1;
    int m2;
    float value;
    bool reverse;
    const char* spans; // along the bar: left to right, or top to bottom
};

std::string Drawn(const SBar& c)
{
    CMultiBitmapLinearDrawer bar;
    const int across = 4;
    const C2DSize size = c.horizontal ? C2DSize(c.length, across) : C2DSize(across, c.length);
    auto lit = Solid(size.width, size.height, kLit);
    auto unlit = Solid(size.width, size.height, kUnlit);
    bar.GetLitCatalog().SetImageCount(1);
    bar.GetUnlitCatalog().SetImageCount(1);
    bar.GetLitCatalog().SetImage(0, *lit);
    bar.GetUnlitCatalog().SetImage(0, *unlit);
    bar.FitSizeToImages();
    bar.SetHorizontal(c.horizontal);
    bar.SetStartMargin(c.m1);
    bar.SetEndMargin(c.m2);
    bar.SetValue(c.value);
    bar.SetReverse(c.reverse);
    // A canvas larger than the bar shows anything drawn outside it.
    CCanvas canvas(size.width + 20, size.height + 20);
    bar.Draw(*canvas);
    return Spans(canvas, c.horizontal, 1, c.length + 20);
}

TEST(LinearBarDrawerTest, LitAndUnlitSpans)
{
    const SBar cases[] = {
        {true, 100, 10, 10, 0.5f, false, "lit 0-50 unlit 50-100 none 100-120"},
        // The start margin is lit only once the value leaves 0, the end
        // margin only at exactly 1.
        {true, 100, 10, 10, 0.0f, false, "unlit 0-100 none 100-120"},
        {true, 100, 10, 10, 1.0f, false, "lit 0-100 none 100-120"},
        {true, 100, 10, 10, 0.999999f, false, "lit 0-90 unlit 90-100 none 100-120"},
        {true, 100, 10, 10, 1e-6f, false, "lit 0-10 unlit 10-100 none 100-120"},
        {false, 100, 0, 0, 0.25f, false, "unlit 0-75 lit 75-100 none 100-120"},
        // Vertical margins: the end margin is at the top, the start at the
        // bottom.
        {false, 100, 10, 20, 0.5f, false, "unlit 0-55 lit 55-100 none 100-120"},
        {true, 100, 0, 0, 0.25f, true, "unlit 0-25 lit 25-100 none 100-120"},
        // L = 3 at 0.5: e = trunc(1.5 + 0.5) = 2.
        {true, 3, 0, 0, 0.5f, false, "lit 0-2 unlit 2-3 none 3-23"},
        // Margins longer than the bar draw nothing outside it.
        {true, 10, 30, 30, 0.5f, false, "lit 0-10 none 10-30"},
        {false, 10, 30, 30, 1.0f, false, "lit 0-10 none 10-30"},
        {true, 10, 8, 8, 0.0f, false, "unlit 0-10 none 10-30"},
    };
    for (const SBar& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.horizontal ? "horizontal " : "vertical ") << c.length << " margins "
                                        << c.m1 << "/" << c.m2 << " at " << c.value << (c.reverse ? " reversed" : ""));
        EXPECT_EQ(Drawn(c), c.spans);
    }
}

TEST(LinearBarDrawerTest, LitLengthRoundsInSinglePrecision)
{
    CMultiBitmapLinearDrawer bar;
    bar.SetHorizontal(true);
    const struct
    {
        int width;
        float value;
        int lit;
    } cases[] = {{3, 0.5f, 2}, {100, 0.5f, 50}, {100, 0.004f, 0}, {100, 0.005f, 1}, {180, 1.0f, 180}};
    for (const auto& c : cases)
    {
        bar.SetSize(C2DSize(c.width, 1));
        bar.SetValue(c.value);
        EXPECT_EQ(bar.GetLitLength(), c.lit) << c.width << " at " << c.value;
    }
}

TEST(LinearBarDrawerTest, ANarrowerLitImageLinesUpWithTheRightEdge)
{
    // A lit image 50 wide on a bar of 100: at v = 1 its source starts 50
    // left of the picture, so the picture shows at 50..100, right-aligned.
    CMultiBitmapLinearDrawer bar;
    auto unlit = Solid(100, 4, kUnlit);
    auto lit = Solid(50, 4, kLit);
    bar.GetLitCatalog().SetImageCount(1);
    bar.GetUnlitCatalog().SetImageCount(1);
    bar.GetLitCatalog().SetImage(0, *lit);
    bar.GetUnlitCatalog().SetImage(0, *unlit);
    bar.SetHorizontal(true);
    bar.FitSizeToImages();
    ASSERT_EQ(bar.GetSize(), C2DSize(100, 4));
    bar.SetValue(1.0f);
    CCanvas canvas(100, 4);
    bar.Draw(*canvas);
    EXPECT_EQ(Spans(canvas, true, 1, 100), "none 0-50 lit 50-100");
}

TEST(LinearBarDrawerTest, ChangesInvalidateTheWholeAreaOnlyWhenTheyChangeSomething)
{
    CMultiBitmapLinearDrawer bar;
    bar.SetSize(C2DSize(100, 8));
    GUI::Testing::CInvalidations log(bar.GetInvalidateEventProvider());
    bar.SetValue(0.0f);
    bar.SetReverse(false);
    bar.SetHorizontal(false);
    bar.SetStartMargin(0);
    bar.SetEndMargin(0);
    bar.SetImageIndex(0);
    EXPECT_TRUE(log.rectangles.empty());
    bar.SetValue(0.5f);
    bar.SetReverse(true);
    bar.SetHorizontal(true);
    bar.SetStartMargin(3);
    bar.SetEndMargin(4);
    bar.SetImageIndex(1);
    ASSERT_EQ(log.rectangles.size(), 6u);
    for (const C2DRectangle& r : log.rectangles)
        EXPECT_EQ(r, C2DRectangle(0, 0, 100, 8));
}

TEST(LinearBarDrawerTest, HitsFollowTheImageDrawnAtThePoint)
{
    // The lit image covers only the left 30 pixels; the unlit one the whole
    // bar. Lit at x < 50, so x = 40 misses (outside the lit picture) and x =
    // 60 hits the unlit one.
    CMultiBitmapLinearDrawer bar;
    auto unlit = Solid(100, 4, kUnlit);
    auto lit = Solid(30, 4, kLit);
    bar.GetLitCatalog().SetImageCount(1);
    bar.GetUnlitCatalog().SetImageCount(1);
    bar.GetLitCatalog().SetImage(0, *lit);
    bar.GetUnlitCatalog().SetImage(0, *unlit);
    bar.SetHorizontal(true);
    bar.SetSize(C2DSize(100, 4));
    bar.SetValue(0.5f);
    EXPECT_TRUE(bar.HitTest(C2DPoint(10, 1)));
    EXPECT_FALSE(bar.HitTest(C2DPoint(40, 1)));
    EXPECT_TRUE(bar.HitTest(C2DPoint(60, 1)));
    EXPECT_FALSE(bar.HitTest(C2DPoint(100, 1)));
    // Empty slots never hit and count as transparent.
    bar.SetImageIndex(3);
    EXPECT_FALSE(bar.HitTest(C2DPoint(60, 1)));
    EXPECT_TRUE(bar.IsTransparent());
    bar.SetImageIndex(0);
    EXPECT_FALSE(bar.IsTransparent());
}

TEST(LinearBarDrawerTest, MaxImageSizeSpansBothCatalogs)
{
    CMultiBitmapLinearDrawer bar;
    auto wide = Solid(120, 4, kLit);
    auto tall = Solid(10, 30, kUnlit);
    bar.GetLitCatalog().SetImageCount(2);
    bar.GetUnlitCatalog().SetImageCount(3);
    bar.GetLitCatalog().SetImage(1, *wide);
    bar.GetUnlitCatalog().SetImage(2, *tall);
    EXPECT_EQ(bar.GetMaxImageSize(), C2DSize(120, 30));
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
