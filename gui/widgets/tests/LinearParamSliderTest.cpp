/*
 * Drives a linear slider with mouse and key events and checks the resulting parameter changes as
 * an ordered log of begin, value and end entries. The fixture connects the log to the parameter,
 * not to the slider, so it records what a listener on the parameter would see. A test calls Build
 * for the geometry, then Start, which sets the value and empties the log, and then sends events.
 * Pixels become values through the bar's inner length, its length less both margins.
 */
#include "gui/widgets/LinearParamSlider.h"

#include <gtest/gtest.h>

#include "gui/widgets/tests/support/BarImages.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DSize;
using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using GUI::IKeyEvent;
using namespace Testing;

// A real parameter 0..1 (default 0.3), continuous, on a slider whose bar and
// thumb are plain pictures fitted as the skin fits them.
class SliderTest : public ::testing::Test
{
protected:
    SliderTest()
    {
        param.GetInfo().SetMax(1.0);
        param.GetInfo().SetDefault(0.3);
        slider.reset(new CSkinLinearParamSlider(param));
        // A count of -1 makes the parameter continuous, so pixel positions such as 0.6 are not
        // rounded to a step.
        slider->GetParamControl().SetPositionsCount(-1);
        WatchGesture(log, param);
    }
    // Disconnects in the destructor body, which runs while the parameter and the log both still
    // exist.
    ~SliderTest() override { log.DisconnectAll(); }

    void Build(bool horizontal, C2DSize bar, int m1, int m2, C2DSize thumb)
    {
        CSkinParamLinearSliderGraphics& g = slider->GetSliderGraphics();
        slider->SetHorizontal(horizontal);
        g.GetBar().SetStartMargin(m1);
        g.GetBar().SetEndMargin(m2);
        // Emptied first so that the indices below hold when a test builds again: 0 is lit, 1 is
        // unlit and 2 the thumb, if there is one.
        images.clear();
        images.push_back(Solid(bar.width, bar.height, kLit));
        images.push_back(Solid(bar.width, bar.height, kUnlit));
        if (thumb.width > 0)
            images.push_back(Solid(thumb.width, thumb.height, kThumb));
        for (int slot = 0; slot < 4; ++slot)
        {
            g.GetBar().GetLitCatalog().SetImage(slot, *images[0]);
            g.GetBar().GetUnlitCatalog().SetImage(slot, *images[1]);
            if (thumb.width > 0)
                g.GetThumb().GetCatalog().SetImage(slot, *images[2]);
        }
        g.GetBar().FitSizeToImages();
        g.GetThumb().FitSizeToImages();
        g.SetSize(g.ComputeRequiredSize());
    }
    void Start(double value)
    {
        param.SetValue(value);
        // Clearing after the value is set keeps the setup's own change out of the expected
        // entries.
        log.Clear();
    }
    void Click(int x, int y, unsigned modifiers = kNoKeys)
    {
        slider->GetOwnMouseTarget()->OnLeftButtonDown(CMouse(x, y, modifiers));
        slider->GetOwnMouseTarget()->OnLeftButtonUp(CMouse(x, y, modifiers));
    }

    Objects::CCaptureParam param;
    std::unique_ptr<CSkinLinearParamSlider> slider;
    std::vector<std::unique_ptr<Graphics::CDIBBitmap>> images;
    CEventLog log;
};

TEST_F(SliderTest, AClickOffTheThumbJumpsInOneGesture)
{
    struct SCase
    {
        const char* name;
        bool horizontal;
        C2DSize bar;
        int m1, m2;
        C2DSize thumb;
        double start;
        int x, y;
        Log expected;
    };
    // For the first case the position is (100 - 10) / 180 = 0.5. In the second, x = 5 lies before
    // the inner length and is held at 0. Vertical bars count from the bottom, so y = 25 of 100
    // gives 0.75. The start values differ from the targets, so each jump shows up as a value
    // entry.
    const SCase cases[] = {
        {"middle of the bar", true, C2DSize(200, 20), 10, 10, C2DSize(21, 31), 1.0, 100, 15,
         {"begin", "value:0.5", "end"}},
        {"inside the start margin", true, C2DSize(200, 20), 10, 10, C2DSize(21, 31), 1.0, 5, 15,
         {"begin", "value:0", "end"}},
        {"vertical, a quarter down", false, C2DSize(10, 100), 0, 0, C2DSize(0, 0), 0.0, 5, 25,
         {"begin", "value:0.75", "end"}},
        // A bar with no inner length jumps to 0.
        {"no inner length", true, C2DSize(20, 20), 10, 10, C2DSize(0, 0), 0.5, 15, 5, {"begin", "value:0", "end"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new slider per case drops the previous geometry. The parameter stays the same object,
        // so the log remains connected.
        slider.reset(new CSkinLinearParamSlider(param));
        slider->GetParamControl().SetPositionsCount(-1);
        Build(c.horizontal, c.bar, c.m1, c.m2, c.thumb);
        Start(c.start);
        Click(c.x, c.y);
        EXPECT_EQ(log.Entries(), c.expected);
    }
}

TEST_F(SliderTest, AClickOnTheThumbChangesNothingAndDragsFollowThePointer)
{
    Build(true, C2DSize(200, 20), 10, 10, C2DSize(21, 31));
    Start(0.5);
    // The thumb spans x 90..110 at 0.5.
    GUI::IMouseTarget& mouse = *slider->GetOwnMouseTarget();
    mouse.OnLeftButtonDown(CMouse(100, 15));
    EXPECT_EQ(log.Entries(), Log({"begin"}));
    // 18 pixels of a 180-pixel travel.
    mouse.OnMouseDrag(CMouse(118, 15));
    mouse.OnLeftButtonUp(CMouse(118, 15));
    EXPECT_EQ(log.Entries(), Log({"begin", "value:0.6", "end"}));
}

TEST_F(SliderTest, TheResetModifierResetsWithoutAJump)
{
    Build(true, C2DSize(200, 20), 10, 10, C2DSize(21, 31));
    slider->GetMouseControl().SetResetModifierKey(GUI::kModifierControl);
    Start(1.0);
    // At 1.0 the thumb starts at x = 179, so a plain click here would jump to 0.5. The modifier
    // has to win over the jump and give the default, 0.3.
    Click(100, 15, kControl);
    EXPECT_EQ(log.Entries(), Log({"begin", "value:0.3", "end"}));
    EXPECT_FALSE(slider->GetMouseControl().IsDragging());
}

TEST_F(SliderTest, TheDragAndKeyRangeIsTheBarsInnerLength)
{
    Build(true, C2DSize(200, 20), 10, 10, C2DSize(21, 31));
    EXPECT_EQ(slider->GetMouseControl().GetPixelRange(), 180);
    EXPECT_EQ(slider->GetKeyboardControl().GetPixelRange(), 180);
    Start(0.5);
    slider->GetOwnKeyboardTarget()->OnKeyDown(CKey(IKeyEvent::kKeyUp));
    slider->GetOwnKeyboardTarget()->OnKeyUp(CKey(IKeyEvent::kKeyUp));
    // One key press moves the value by one pixel of the range, 1 / 180.
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5 + 1.0 / 180);
    // A given range holds until the bar is resized again.
    slider->SetPixelRange(50);
    EXPECT_EQ(slider->GetMouseControl().GetPixelRange(), 50);
    // Resizing recomputes the range from the bar: 320 - 10 - 10 = 300, replacing the 50 set by
    // hand.
    slider->GetSliderGraphics().SetSize(C2DSize(320, 31));
    EXPECT_EQ(slider->GetMouseControl().GetPixelRange(), 300);
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
