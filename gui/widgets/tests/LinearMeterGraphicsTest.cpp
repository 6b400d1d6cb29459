/*
 * Checks how a parameter's value and a widget's state become the layout, drawing and invalidation
 * of a linear bar with a thumb. The fixture chains parameter, viewer and drawer, so a test sets
 * the parameter and reads the outcome from the drawer, with no update call in between. Build must
 * run before any geometry is read, because sizes and offsets follow from the images and margins it
 * installs. The expected pixels follow from one rule: the thumb's centre travels over the bar's
 * inner length, the bar less its two margins. The last test drives the state instead and compares
 * the image indices of slider and meter.
 */
#include "gui/widgets/LinearMeterGraphics.h"

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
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
using GUI::IWidgetBase;
using namespace Testing;

class BarAndThumbTest : public ::testing::Test
{
protected:
    // With a maximum of 1, the values the tests set can be read directly as positions along the
    // bar.
    BarAndThumbTest() : viewer(param), drawer(viewer, state) { param.GetInfo().SetMax(1.0); }

    // Bar images in every slot, the thumb in every slot unless its size is
    // 0 x 0; then fitted and sized as the skin does it.
    void Build(bool horizontal, C2DSize bar, int m1, int m2, C2DSize thumb)
    {
        drawer.GetBar().SetHorizontal(horizontal);
        drawer.GetBar().SetStartMargin(m1);
        drawer.GetBar().SetEndMargin(m2);
        lit = Solid(bar.width, bar.height, kLit);
        unlit = Solid(bar.width, bar.height, kUnlit);
        // The slider picks its slot by widget state, and the normal state used by this fixture
        // selects slot 1. Filling slot 0 alone would leave the bar undrawn.
        for (int slot = 0; slot < 4; ++slot)
        {
            drawer.GetBar().GetLitCatalog().SetImage(slot, *lit);
            drawer.GetBar().GetUnlitCatalog().SetImage(slot, *unlit);
        }
        if (thumb.width > 0)
        {
            thumbImage = Solid(thumb.width, thumb.height, kThumb);
            for (int slot = 0; slot < 4; ++slot)
                drawer.GetThumb().GetCatalog().SetImage(slot, *thumbImage);
        }
        // The images must be in the catalogs by now, since fitting takes the sizes of bar and
        // thumb from them. The drawer's own size comes last because it is computed from both
        // parts.
        drawer.GetBar().FitSizeToImages();
        drawer.GetThumb().FitSizeToImages();
        drawer.SetSize(drawer.ComputeRequiredSize());
    }

    // Members are constructed in this order: the viewer needs the parameter, and the drawer needs
    // the viewer and the state.
    Objects::CCaptureParam param;
    Controls::CParamViewer viewer;
    Core::TValue<IWidgetBase::EWidgetState, Core::CEventProvider> state{IWidgetBase::kStateNormal};
    CSkinParamLinearSliderGraphics drawer;
    std::unique_ptr<Graphics::CDIBBitmap> lit, unlit, thumbImage;
};

TEST_F(BarAndThumbTest, HorizontalPlacesBarAndThumb)
{
    Build(true, C2DSize(200, 20), 10, 10, C2DSize(21, 31));
    // Centres are (size - 1) / 2 in whole pixels: 21 x 31 gives (10, 15) and 200 x 20 gives (99,
    // 9). Lining up the centres across the bar puts it at y = 15 - 9 = 6.
    EXPECT_EQ(drawer.GetThumbCenter(), C2DPoint(10, 15));
    EXPECT_EQ(drawer.GetBarCenter(), C2DPoint(99, 9));
    EXPECT_EQ(drawer.GetBarOffset(), C2DPoint(0, 6));
    EXPECT_EQ(drawer.ComputeRequiredSize(), C2DSize(200, 31));
    EXPECT_EQ(drawer.GetBar().GetSize(), C2DSize(200, 20));
    // The inner length is 200 - 10 - 10 = 180, so the centre moves over 179 steps. At 0.5 the
    // offset is 10 + trunc(89.5 + 0.5) - 10 = 90.
    const struct
    {
        double value;
        C2DPoint thumb;
    } cases[] = {{0.0, C2DPoint(0, 0)}, {1.0, C2DPoint(179, 0)}, {0.5, C2DPoint(90, 0)}};
    for (const auto& c : cases)
    {
        param.SetValue(c.value);
        EXPECT_EQ(drawer.GetThumbOffset(), c.thumb) << "at " << c.value;
    }
}

TEST_F(BarAndThumbTest, DrawnBarAndThumbSitWhereTheOffsetsSay)
{
    Build(true, C2DSize(200, 20), 10, 10, C2DSize(21, 31));
    param.SetValue(0.5);
    CCanvas canvas(200, 31);
    drawer.Draw(*canvas);
    // Row 3 is above the bar: only the thumb. Row 10 crosses both.
    EXPECT_EQ(Spans(canvas, true, 3, 200), "none 0-90 thumb 90-111 none 111-200");
    // The lit part ends at 10 + 90 = 100, which the thumb hides, so lit and unlit appear to meet
    // the thumb's edges.
    EXPECT_EQ(Spans(canvas, true, 10, 200), "lit 0-90 thumb 90-111 unlit 111-200");
}

TEST_F(BarAndThumbTest, WithoutMarginsTheBarMovesInByTheThumbOverhang)
{
    Build(true, C2DSize(200, 20), 0, 0, C2DSize(21, 31));
    // The thumb reaches 10 pixels beyond its centre on both sides. With no margin to absorb that,
    // the bar starts at x = 10 and the width grows to 10 + 200 + 10 = 220.
    EXPECT_EQ(drawer.GetBarOffset(), C2DPoint(10, 6));
    EXPECT_EQ(drawer.ComputeRequiredSize(), C2DSize(220, 31));
    EXPECT_EQ(drawer.GetBar().GetSize(), C2DSize(200, 20));
    param.SetValue(1.0);
    EXPECT_EQ(drawer.GetThumbOffset(), C2DPoint(199, 0));
}

TEST_F(BarAndThumbTest, VerticalWithATopMarginOnlyOverhangsAtTheBottom)
{
    // Thumb 15 x 21: automatic centre (7, 10). m2 = 20 holds the top half.
    Build(false, C2DSize(15, 100), 0, 20, C2DSize(15, 21));
    EXPECT_EQ(drawer.GetBarOffset(), C2DPoint(0, 0));
    // The bottom has no margin, so the lower 10 pixels of the thumb add to the bar's 100.
    EXPECT_EQ(drawer.ComputeRequiredSize(), C2DSize(15, 110));
    param.SetValue(0.0);
    // Bottom of travel: 0 + 20 + trunc(79 + 0.5) - 10.
    EXPECT_EQ(drawer.GetThumbOffset(), C2DPoint(0, 89));
    param.SetValue(1.0);
    EXPECT_EQ(drawer.GetThumbOffset(), C2DPoint(0, 10));
}

TEST_F(BarAndThumbTest, WithoutAThumbTheBarTakesTheWholeLength)
{
    Build(true, C2DSize(100, 10), 5, 5, C2DSize(0, 0));
    EXPECT_EQ(drawer.ComputeRequiredSize(), C2DSize(100, 10));
    // With no thumb there is no overhang to subtract, so the bar gets all 160 pixels.
    drawer.SetSize(C2DSize(160, 10));
    EXPECT_EQ(drawer.GetBar().GetSize(), C2DSize(160, 10));
}

TEST_F(BarAndThumbTest, ALongerWidgetStretchesTheBarNotTheThumb)
{
    Build(true, C2DSize(200, 20), 0, 0, C2DSize(21, 31));
    drawer.SetSize(C2DSize(300, 31));
    // The overhang of 10 at both ends comes off the new length: 300 - 20 = 280.
    EXPECT_EQ(drawer.GetBar().GetSize(), C2DSize(280, 20));
    EXPECT_EQ(drawer.GetThumb().GetSize(), C2DSize(21, 31));
    // A negative size is clamped to 0. The bar's length then stops at 0 too, instead of becoming
    // -20, while its thickness stays 20.
    drawer.SetSize(C2DSize(-5, -5));
    EXPECT_EQ(drawer.GetSize(), C2DSize(0, 0));
    EXPECT_EQ(drawer.GetBar().GetSize(), C2DSize(0, 20));
}

TEST_F(BarAndThumbTest, AValueChangeInvalidatesOldThumbNewThumbAndBar)
{
    Build(true, C2DSize(200, 20), 10, 10, C2DSize(21, 31));
    param.SetValue(0.0);
    GUI::Testing::CInvalidations log(drawer.GetInvalidateEventProvider());
    param.SetValue(1.0);
    const std::vector<C2DRectangle>& r = log.rectangles;
    // The bar may report changes of its own in between, so only a minimum count is required. It
    // must stop the test here, because the index r.size() - 2 below relies on it.
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r.front(), C2DRectangle(0, 0, 21, 31));
    EXPECT_EQ(r[r.size() - 2], C2DRectangle(179, 0, 21, 31));
    EXPECT_EQ(r.back(), C2DRectangle(0, 6, 200, 20));
    EXPECT_FLOAT_EQ(drawer.GetBar().GetValue(), 1.0f);
}

TEST_F(BarAndThumbTest, TheReverseFlagOfTheMappingReachesTheBar)
{
    Build(true, C2DSize(100, 4), 0, 0, C2DSize(0, 0));
    param.SetValue(0.25);
    viewer.SetReverse(true);
    EXPECT_TRUE(drawer.GetBar().IsReverse());
    CCanvas canvas(100, 4);
    drawer.Draw(*canvas);
    // The position itself is reversed (0.75), and the images swap.
    EXPECT_EQ(Spans(canvas, true, 1, 100), "unlit 0-75 lit 75-100");
}

TEST(LinearMeterImageIndexTest, StatesMapToImages)
{
    Objects::CCaptureParam param;
    Controls::CParamViewer viewer(param);
    Core::TValue<IWidgetBase::EWidgetState, Core::CEventProvider> state(IWidgetBase::kStateNormal);
    CSkinParamLinearSliderGraphics slider(viewer, state);
    CGUIImageParamLinearMeterGraphics meter(viewer, state);
    // The slider has a separate image for each of the four states, while the meter only tells
    // disabled from the rest.
    const struct
    {
        IWidgetBase::EWidgetState state;
        int slider;
        int meter;
    } cases[] = {
        {IWidgetBase::kStateMouseOver, 3, 1},
        {IWidgetBase::kStateFocused, 2, 1},
        {IWidgetBase::kStateDisabled, 0, 0},
        {IWidgetBase::kStateNormal, 1, 1},
    };
    for (const auto& c : cases)
    {
        state.SetValue(c.state);
        EXPECT_EQ(slider.GetBar().GetImageIndex(), c.slider) << c.state;
        EXPECT_EQ(slider.GetThumb().GetImageIndex(), c.slider) << c.state;
        EXPECT_EQ(meter.GetBar().GetImageIndex(), c.meter) << c.state;
        EXPECT_EQ(meter.GetThumb().GetImageIndex(), c.meter) << c.state;
    }
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
