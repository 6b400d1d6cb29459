/*
 * Checks that two parameter meters, a lit bar and a strip of frames, follow the parameter's value
 * and take their look from the widget's enabled flag alone. In both fixtures slot 0 holds the
 * inactive pictures and slot 1 the active ones. LinearMeterTest names the coloured stretches of
 * the drawn bar through Spans, while StripMeterTest reads one pixel whose colour holds strip and
 * frame. Drawing goes to a canvas, so no window is needed.
 */
#include "gui/widgets/ImageParamMeters.h"

#include <cstring>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/tests/support/BarImages.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DSize;
using Graphics::Testing::CCanvas;
using GUI::IWidgetBase;
using namespace Testing;

// The disabled look has two colours of its own, so the spans read back tell both the part and the
// look.
const std::uint32_t kDisabledLit = 0xFF008000u;
const std::uint32_t kDisabledUnlit = 0xFF800000u;

TEST(InactiveWidgetStateTest, FollowsTheEnabledFlagOnly)
{
    GUI::Testing::CLoggingLight widget(Core::C2DRectangle(0, 0, 4, 4), Graphics::CColor(0, 0, 0));
    // Disabled before the state is made, so the first check covers what the constructor reads,
    // without any change event.
    widget.SetEnabled(false);
    CInactiveWidgetState state(widget);
    EXPECT_EQ(state.GetValue(), InactiveWidget::kInactive);
    GUI::Testing::CEventCount changes(state.GetValueChangedEvent());
    widget.SetEnabled(true);
    EXPECT_EQ(state.GetValue(), InactiveWidget::kActive);
    EXPECT_EQ(changes.Count(), 1);
    // Focus and mouse-over change the widget's state, not this one.
    widget.GetState().SetValue(IWidgetBase::kStateMouseOver);
    widget.GetState().SetValue(IWidgetBase::kStateFocused);
    EXPECT_EQ(changes.Count(), 1);
    EXPECT_EQ(state.GetValue(), InactiveWidget::kActive);
}

// A horizontal bar of 100 x 4 with margins of 10, which leaves 80 pixels for the value to travel.
// The thumb gets no picture and adds nothing to the size.
class LinearMeterTest : public ::testing::Test
{
protected:
    LinearMeterTest()
    {
        param.GetInfo().SetMax(1.0);
        meter.reset(new CGUIImageParamLinearMeter(param));
        CGUIImageParamLinearMeterGraphics& g = meter->GetMeterGraphics();
        g.GetBar().SetHorizontal(true);
        g.GetBar().SetStartMargin(10);
        g.GetBar().SetEndMargin(10);
        images.push_back(Solid(100, 4, kUnlit));
        g.GetBar().GetUnlitCatalog().SetImage(1, *images.back());
        images.push_back(Solid(100, 4, kDisabledUnlit));
        g.GetBar().GetUnlitCatalog().SetImage(0, *images.back());
        images.push_back(Solid(100, 4, kLit));
        g.GetBar().GetLitCatalog().SetImage(1, *images.back());
        images.push_back(Solid(100, 4, kDisabledLit));
        g.GetBar().GetLitCatalog().SetImage(0, *images.back());
        // The order matters: bar and thumb are fitted to their pictures first, and then the meter
        // takes the size it computes.
        g.GetBar().FitSizeToImages();
        g.GetThumb().FitSizeToImages();
        g.SetSize(g.ComputeRequiredSize());
    }
    std::string Drawn()
    {
        CCanvas canvas(100, 4);
        meter->GetMeterGraphics().Draw(*canvas);
        return Spans(canvas, true, 1, 100, {{kLit, "lit"}, {kUnlit, "unlit"}, {kDisabledLit, "lit_disabled"},
                                            {kDisabledUnlit, "unlit_disabled"}});
    }

    Objects::CCaptureParam param;
    std::unique_ptr<CGUIImageParamLinearMeter> meter;
    std::vector<std::unique_ptr<Graphics::CDIBBitmap>> images;
};

// The middle lies at 10 + 0.5 * 80 = 50. The ends take in the margins: at 0 nothing is lit, not
// even the first 10 pixels, and at 1 the last 10 are lit as well.
TEST_F(LinearMeterTest, ShowsTheValueInTheLookOfTheEnabledFlag)
{
    EXPECT_EQ(meter->GetMeterGraphics().GetSize(), C2DSize(100, 4));
    const struct
    {
        double value;
        bool enabled;
        const char* spans;
    } cases[] = {
        {0.5, true, "lit 0-50 unlit 50-100"},
        {0.5, false, "lit_disabled 0-50 unlit_disabled 50-100"},
        {0.0, true, "unlit 0-100"},
        {1.0, true, "lit 0-100"},
        // Disabled, it still follows the value.
        {1.0, false, "lit_disabled 0-100"},
    };
    for (const auto& c : cases)
    {
        meter->SetEnabled(c.enabled);
        param.SetValue(c.value);
        EXPECT_EQ(Drawn(), c.spans) << c.value << (c.enabled ? " enabled" : " disabled");
    }
}

// No call is needed to turn the mouse off: both meters are insensitive as constructed.
TEST_F(LinearMeterTest, TakesNoMouseByDefault)
{
    EXPECT_FALSE(meter->IsMouseSensitive());
    CGUIImageParamMeter strip(param);
    EXPECT_FALSE(strip.IsMouseSensitive());
}

// Frame k of strip s coloured (s, k, 0).
std::unique_ptr<Graphics::CDIBBitmap> Strip(int strip, int frames, int side)
{
    std::unique_ptr<Graphics::CDIBBitmap> bitmap(new Graphics::CDIBBitmap(C2DSize(side, side * frames), 32));
    unsigned char* data = static_cast<unsigned char*>(bitmap->GetData());
    const std::size_t row = CCanvas::RowOf(*bitmap);
    for (int y = 0; y < side * frames; ++y)
        for (int x = 0; x < side; ++x)
        {
            // The integer division gives the frame: with side 4, rows 8 to 11 belong to frame 2.
            const std::uint32_t word = 0xFF000000u | std::uint32_t(strip) << 16 | std::uint32_t(y / side) << 8;
            std::memcpy(data + y * row + 4 * x, &word, 4);
        }
    return bitmap;
}

// The constructor sets no pictures, so a test calls Fill before it draws through Shown.
class StripMeterTest : public ::testing::Test
{
protected:
    StripMeterTest()
    {
        param.GetInfo().SetMax(1.0);
        meter.reset(new CGUIImageParamMeter(param));
    }
    void Fill(int count)
    {
        CGUIImageParamMeterGraphics& g = meter->GetMeterGraphics();
        g.SetImagesCount(count);
        // The meter is given the raw count, even 0 or -3; the picture still needs one frame to
        // have any pixels.
        const int frames = count < 1 ? 1 : count;
        strips.clear();
        for (int slot = 0; slot < 2; ++slot)
        {
            strips.push_back(Strip(slot, frames, 4));
            g.SetImage(slot, *strips.back());
        }
        g.UpdateSize();
    }
    // Draws on a new canvas at each call, so nothing from an earlier look can remain, and reads a
    // pixel inside the 4 x 4 frame.
    std::uint32_t Shown()
    {
        CCanvas canvas(4, 4);
        meter->GetMeterGraphics().Draw(*canvas);
        return canvas.Word(2, 2);
    }

    Objects::CCaptureParam param;
    std::unique_ptr<CGUIImageParamMeter> meter;
    std::vector<std::unique_ptr<Graphics::CDIBBitmap>> strips;
};

// Must pack the word just as Strip does, or no comparison with Shown would hold.
std::uint32_t Colour(int strip, int frame) { return 0xFF000000u | std::uint32_t(strip) << 16 | std::uint32_t(frame) << 8; }

// The frame is value * (count - 1), rounded to the nearest: 31 frames at 0.51 give 15.3, so 15,
// and at 0.52 give 15.6, so 16.
TEST_F(StripMeterTest, TheFrameIsTheNearestToThePosition)
{
    const struct
    {
        int count;
        double value;
        int frame;
    } cases[] = {
        {31, 0.5, 15}, {31, 0.51, 15}, {31, 0.52, 16}, {31, 1.0, 30}, {31, 0.0, 0},
        // Counts below 1 are one frame.
        {0, 1.0, 0},   {-3, 1.0, 0},   {-3, 0.0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " frames at " << c.value);
        Fill(c.count);
        param.SetValue(c.value);
        EXPECT_EQ(meter->GetMeterGraphics().GetFrameIndex(), c.frame);
        ASSERT_EQ(meter->GetMeterGraphics().GetSize(), C2DSize(4, 4));
        EXPECT_EQ(Shown(), Colour(1, c.frame));
    }
}

// The value 0.52 stays at frame 16 throughout, so the strip is the one thing the enabled flag
// changes. The mouse-over state set at the end must leave the active strip in place, since this
// meter has no look for it.
TEST_F(StripMeterTest, DisabledShowsTheInactiveStripAtTheSameFrame)
{
    Fill(31);
    param.SetValue(0.52);
    meter->SetEnabled(false);
    EXPECT_EQ(Shown(), Colour(0, 16));
    meter->SetEnabled(true);
    EXPECT_EQ(Shown(), Colour(1, 16));
    meter->GetState().SetValue(IWidgetBase::kStateMouseOver);
    EXPECT_EQ(Shown(), Colour(1, 16));
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
