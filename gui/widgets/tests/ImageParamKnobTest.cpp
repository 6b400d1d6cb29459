/*
 * Checks which picture an image knob shows: the parameter's value picks the frame and the pushable
 * state picks the strip. Strip paints both numbers into the pixels and Colour builds the same
 * word, so a drawn pixel can be compared with an expected pair. KnobTest draws to a canvas without
 * a window, after Fill has set count, orientation, pictures and size in that order. KnobWindowTest
 * sends window input and reads the pair back through Shown. One test also follows the drawer's
 * listeners to the end of its life.
 */
#include "gui/widgets/ImageParamKnob.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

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
using Graphics::CDIBBitmap;
using Graphics::Testing::CCanvas;
using namespace Testing;

// Frame k of strip s is coloured (s, k, 0), so one probe names both.
std::unique_ptr<CDIBBitmap> Strip(int strip, int frames, int side, bool vertical)
{
    const int width = vertical ? side : side * frames;
    const int height = vertical ? side * frames : side;
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(width, height), 32));
    unsigned char* data = static_cast<unsigned char*>(bitmap->GetData());
    const std::size_t row = CCanvas::RowOf(*bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Frames follow one another along one axis, so the index comes from that coordinate
            // alone: with side 4, row 9 of a vertical strip is in frame 2.
            const int frame = (vertical ? y : x) / side;
            const std::uint32_t word = 0xFF000000u | std::uint32_t(strip) << 16 | std::uint32_t(frame) << 8;
            std::memcpy(data + y * row + 4 * x, &word, 4);
        }
    return bitmap;
}

// Strip and frame must each fit in 8 bits; the highest frame used here is 63.
std::uint32_t Colour(int strip, int frame) { return 0xFF000000u | std::uint32_t(strip) << 16 | std::uint32_t(frame) << 8; }

class KnobTest : public ::testing::Test
{
protected:
    KnobTest()
    {
        param.GetInfo().SetMax(1.0);
        knob.reset(new CGUIImageParamKnob(param));
    }

    // Strips of the given frames count (one drawn frame at least) in every
    // slot, fitted.
    void Fill(int count, int side, bool vertical = true)
    {
        CParamKnobGraphics& graphics = knob->GetKnobGraphics();
        graphics.SetImagesCount(count);
        // The drawer gets the count as given, even 0 or -3, while the picture needs at least one
        // frame to have any pixels.
        const int frames = count < 1 ? 1 : count;
        graphics.SetVertical(vertical);
        strips.clear();
        for (int slot = 0; slot < PushableWidget::kStatesCount; ++slot)
        {
            strips.push_back(Strip(slot, frames, side, vertical));
            graphics.SetImage(slot, *strips.back());
        }
        // The size is that of one frame, so it is taken last, when count, orientation and pictures
        // are known.
        graphics.UpdateSize();
    }

    Objects::CCaptureParam param;
    std::unique_ptr<CGUIImageParamKnob> knob;
    std::vector<std::unique_ptr<CDIBBitmap>> strips;
};

// The frame is value * (count - 1), with halves rounded up: 64 frames at 0.5 give 31.5, so 32, and
// at 0.49 give 30.87, so 31.
TEST_F(KnobTest, TheFrameIsTheNearestToThePosition)
{
    struct SCase
    {
        int count;
        double value;
        int frame;
    };
    const SCase cases[] = {
        {64, 0.5, 32}, {64, 0.49, 31}, {64, 1.0, 63}, {64, 0.0, 0}, {2, 0.5, 1}, {2, 0.49, 0},
        // Counts below 2 leave one frame.
        {1, 1.0, 0},   {1, 0.5, 0},    {0, 1.0, 0},   {0, 0.5, 0}, {-3, 1.0, 0}, {-3, 0.5, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " frames at " << c.value);
        Fill(c.count, 4);
        param.SetValue(c.value);
        EXPECT_EQ(knob->GetKnobGraphics().GetFrameIndex(), c.frame);
        // Drawn: the frame of the normal strip fills the knob.
        ASSERT_EQ(knob->GetKnobGraphics().GetSize(), C2DSize(4, 4));
        CCanvas canvas(4, 4);
        knob->GetKnobGraphics().Draw(*canvas);
        // Opposite corners are read, so a frame cut even one row too high or too low would change
        // one of them.
        EXPECT_EQ(canvas.Word(0, 0), Colour(1, c.frame));
        EXPECT_EQ(canvas.Word(3, 3), Colour(1, c.frame));
    }
}

// The value is set before the strips, so the new count itself has to bring the frame up to date.
// The count also reaches the parameter's control, which then has as many positions as there are
// frames.
TEST_F(KnobTest, ANewFramesCountShowsTheRightFrameAtOnce)
{
    param.SetValue(0.5);
    Fill(64, 4);
    EXPECT_EQ(knob->GetKnobGraphics().GetFrameIndex(), 32);
    EXPECT_EQ(knob->GetParamControl().GetPositionsCount(), 64);
}

// The strip is 40 x 2560 when vertical and 2560 x 40 when horizontal, so the count must divide the
// right side to give 40 x 40.
TEST_F(KnobTest, SizeIsOneFrameOfEitherStripOrientation)
{
    const bool orientations[] = {true, false};
    for (bool vertical : orientations)
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Fill(64, 40, vertical);
        EXPECT_EQ(knob->GetKnobGraphics().GetSize(), C2DSize(40, 40));
        // UpdateSize was called on the drawer, yet the widget must have taken the same size.
        EXPECT_EQ(knob->GetSize(), C2DSize(40, 40));
        param.SetValue(1.0);
        CCanvas canvas(40, 40);
        knob->GetKnobGraphics().Draw(*canvas);
        EXPECT_EQ(canvas.Word(20, 20), Colour(1, 63));
    }
}

// The look and the pushed flag have separate events. Disabling is the first look change; pushing
// while disabled fires the flag's event alone; enabling uncovers the stored flag as the second
// look change; setting the flag to the value it has fires neither.
TEST_F(KnobTest, LooksFollowEnabledAndPushedWithoutAHost)
{
    CPushableWidgetState& state = knob->GetPushableState();
    GUI::Testing::CEventCount changes(state.GetValueChangedEvent());
    GUI::Testing::CEventCount pushes(state.GetPushedChangedEvent());
    EXPECT_EQ(state.GetValue(), PushableWidget::kNormal);

    knob->SetEnabled(false);
    state.SetPushed(true);
    // Disabled wins; the flag changed, the look did not.
    EXPECT_EQ(state.GetValue(), PushableWidget::kDisabled);
    EXPECT_EQ(changes.Count(), 1);
    EXPECT_EQ(pushes.Count(), 1);
    knob->SetEnabled(true);
    EXPECT_EQ(state.GetValue(), PushableWidget::kPushed);
    EXPECT_EQ(knob->GetKnobGraphics().GetStripIndex(), PushableWidget::kPushed);
    state.SetPushed(true);
    EXPECT_EQ(changes.Count(), 2);
    EXPECT_EQ(pushes.Count(), 1);

    // Disabled from the start: 0 at once.
    CGUIImageParamKnob disabledKnob(param);
    disabledKnob.SetEnabled(false);
    // Made after the widget was disabled, so it must read the flag on construction; no event will
    // come to tell it.
    CPushableWidgetState lateState(disabledKnob);
    EXPECT_EQ(lateState.GetValue(), PushableWidget::kDisabled);
}

// The control and the state outlive the drawer here. A listener that its destructor left behind
// would be called on a dead object at their next change.
TEST_F(KnobTest, TheDrawerLetsGoOfViewerAndStateWhenDeleted)
{
    Controls::CParamControl control(param);
    auto* state = new CPushableWidgetState(*knob);
    {
        CParamKnobGraphics graphics(control, *state);
        EXPECT_TRUE(dynamic_cast<Core::CEventProvider&>(control.GetPositionChangedEvent()).HasListeners());
    }
    EXPECT_FALSE(dynamic_cast<Core::CEventProvider&>(control.GetPositionChangedEvent()).HasListeners());
    EXPECT_FALSE(dynamic_cast<Core::CEventProvider&>(state->GetValueChangedEvent()).HasListeners());
    delete state;
}

// --- In a window ---------------------------------------------------------------------

class KnobWindowTest : public GUI::Testing::CLightTest
{
protected:
    // Five frames make steps of 0.25. The 20 x 20 knob at (50, 20) has its centre at (60, 30), the
    // pixel that Shown reads.
    void SetUp() override
    {
        CLightTest::SetUp();
        param.GetInfo().SetMax(1.0);
        knob = new CGUIImageParamKnob(param);
        knob->SetPosition(C2DPoint(50, 20));
        CParamKnobGraphics& graphics = knob->GetKnobGraphics();
        graphics.SetImagesCount(5);
        for (int slot = 0; slot < PushableWidget::kStatesCount; ++slot)
        {
            strips.push_back(Strip(slot, 5, 20, true));
            graphics.SetImage(slot, *strips.back());
        }
        graphics.UpdateSize();
        root->AddChild(knob, true);
    }

    // Strip and frame under the knob's centre.
    std::pair<int, int> Shown()
    {
        Display();
        const Platform::Testing::CPixel pixel = Pixel(60, 30);
        return {pixel.r, pixel.g};
    }

    Objects::CCaptureParam param;
    CGUIImageParamKnob* knob = nullptr;
    std::vector<std::unique_ptr<CDIBBitmap>> strips;
};

// Where several looks apply, pushed (4) beats mouse over (3), which beats focused (2), then normal
// (1); disabled (0) beats them all.
TEST_F(KnobWindowTest, DraggingShowsThePushedStripAndLooksKeepTheirOrder)
{
    EXPECT_EQ(Shown(), std::make_pair(1, 0));
    Input().MoveTo(60, 30);
    // Mouse over (and focused, through auto-focus): mouse over wins.
    EXPECT_TRUE(knob->HasFocus());
    EXPECT_EQ(Shown(), std::make_pair(3, 0));
    // 20 px span the range: 10 px up, inside the knob, reach the middle frame.
    knob->SetPixelRange(20);
    Input().Mouse(NSLeftMouseDown, 60, 30);
    EXPECT_EQ(Shown(), std::make_pair(4, 0));
    // 10 of 20 pixels make 0.5, and 0.5 * (5 - 1) is frame 2. Row 20 is the knob's top row, so the
    // pointer is still inside and the release shows mouse over.
    Input().Mouse(NSLeftMouseDragged, 60, 20);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(Shown(), std::make_pair(4, 2));
    Input().Mouse(NSLeftMouseUp, 60, 20);
    EXPECT_EQ(Shown(), std::make_pair(3, 2));
    Input().MoveTo(150, 80);
    // The focus stays when the pointer leaves, which is why the focused strip comes next.
    ASSERT_FALSE(knob->IsMouseOver());
    EXPECT_EQ(Shown(), std::make_pair(2, 2));
    // Disabling changes the strip but keeps frame 2, and the pointer's return below does not bring
    // mouse over back.
    knob->SetEnabled(false);
    EXPECT_EQ(Shown(), std::make_pair(0, 2));
    Input().MoveTo(60, 30);
    EXPECT_EQ(Shown(), std::make_pair(0, 2));
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
