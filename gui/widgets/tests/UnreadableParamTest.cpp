// Every widget family over a parameter that reads NaN (a formula gone wrong,
// a broken link): it shows the low end of its travel, never full scale, and
// one step from the keyboard or the wheel starts there, so it writes a
// value one step above the minimum instead of the maximum.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "gui/widgets/ImageParamJoystick.h"
#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/ImageParamMeters.h"
#include "gui/widgets/LinearParamSlider.h"
#include "gui/widgets/ParamButtons.h"
#include "gui/widgets/ParamMenuButtons.h"
#include "gui/widgets/ParamScratchPad.h"
#include "gui/widgets/ParamTextWidgets.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using GUI::IKeyEvent;
using namespace Testing;

// A parameter 0..1 that reads NaN until something is written to it, and
// remembers every write.
class CUnreadableParam : public Objects::CCaptureParam
{
public:
    CUnreadableParam() { GetInfo().SetMax(1.0); }
    double GetValue() const override { return m_written ? CCaptureParam::GetValue() : std::nan(""); }
    void SetValue(double value) override
    {
        writes.push_back(value);
        m_written = true;
        CCaptureParam::SetValue(value);
    }

    std::vector<double> writes;

private:
    bool m_written = false;
};

// A widget on the parameter, what it shows (0 at the low end: a frame index,
// a bar's value, a position) and one step of its own keys or wheel (none for
// meters).
struct SShown
{
    std::unique_ptr<GUI::CLightWidget> widget;
    std::function<double()> shown;
    std::function<void()> step;
};

void Press(GUI::IKeyboardTarget& keys, const IKeyEvent& key)
{
    keys.OnKeyDown(key);
    keys.OnKeyUp(key);
}

struct SFamily
{
    const char* name;
    std::function<SShown(CUnreadableParam&)> make;
    // The one write the step makes; NaN for a widget that only shows.
    double written;
};

TEST(UnreadableParamTest, EachFamilyShowsTheLowEndAndStepsFromThere)
{
    const double nan = std::nan("");
    const SFamily families[] = {
        {"knob, Up key",
         [](CUnreadableParam& p) {
             auto* knob = new CGUIImageParamKnob(p);
             knob->GetKnobGraphics().SetImagesCount(31);
             return SShown{std::unique_ptr<GUI::CLightWidget>(knob),
                           [knob] { return static_cast<double>(knob->GetKnobGraphics().GetFrameIndex()); },
                           [knob] { Press(*knob->GetOwnKeyboardTarget(), CKey(IKeyEvent::kKeyUp)); }};
         },
         // Its 31 frames make 31 steps.
         1.0 / 30},
        {"knob, wheel",
         [](CUnreadableParam& p) {
             auto* knob = new CGUIImageParamKnob(p);
             knob->GetKnobGraphics().SetImagesCount(31);
             return SShown{std::unique_ptr<GUI::CLightWidget>(knob),
                           [knob] { return static_cast<double>(knob->GetKnobGraphics().GetFrameIndex()); },
                           [knob] { knob->GetOwnMouseTarget()->OnMouseWheel(CWheel(1)); }};
         },
         1.0 / 30},
        {"slider",
         [](CUnreadableParam& p) {
             auto* slider = new CSkinLinearParamSlider(p);
             return SShown{std::unique_ptr<GUI::CLightWidget>(slider),
                           [slider] { return static_cast<double>(slider->GetSliderGraphics().GetBar().GetValue()); },
                           [slider] { Press(*slider->GetOwnKeyboardTarget(), CKey(IKeyEvent::kKeyUp)); }};
         },
         1.0 / 60},
        {"text control",
         [](CUnreadableParam& p) {
             auto* text = new CGUIParamTextControl(p, true);
             return SShown{std::unique_ptr<GUI::CLightWidget>(text),
                           [text] { return text->GetParamControl().GetPosition(); },
                           [text] { Press(*text->GetOwnKeyboardTarget(), CKey('+')); }};
         },
         1.0 / 60},
        {"image meter",
         [](CUnreadableParam& p) {
             auto* meter = new CGUIImageParamMeter(p);
             meter->GetMeterGraphics().SetImagesCount(31);
             return SShown{std::unique_ptr<GUI::CLightWidget>(meter),
                           [meter] { return static_cast<double>(meter->GetMeterGraphics().GetFrameIndex()); },
                           nullptr};
         },
         nan},
        {"linear meter",
         [](CUnreadableParam& p) {
             auto* meter = new CGUIImageParamLinearMeter(p);
             return SShown{std::unique_ptr<GUI::CLightWidget>(meter),
                           [meter] { return static_cast<double>(meter->GetMeterGraphics().GetBar().GetValue()); },
                           nullptr};
         },
         nan},
        {"button on five steps",
         [](CUnreadableParam& p) {
             auto* button = new CGUIImageParamButton(p);
             button->GetParamControl().SetPositionsCount(5);
             button->GetWidgetGraphics().SetImagesCount(5);
             return SShown{std::unique_ptr<GUI::CLightWidget>(button),
                           [button] { return static_cast<double>(button->GetWidgetGraphics().GetFrameIndex()); },
                           [button] { Press(*button->GetOwnKeyboardTarget(), CKey(IKeyEvent::kKeyReturn)); }};
         },
         0.25},
        {"drop-down list on five steps",
         [](CUnreadableParam& p) {
             auto* list = new CGUIInvisibleParamDropDownList(p);
             list->GetParamControl().SetPositionsCount(5);
             return SShown{std::unique_ptr<GUI::CLightWidget>(list),
                           [list] { return list->GetParamControl().GetPosition(); },
                           [list] { Press(*list->GetOwnKeyboardTarget(), CKey(IKeyEvent::kKeyDown)); }};
         },
         0.25},
    };
    for (const SFamily& family : families)
    {
        SCOPED_TRACE(family.name);
        CUnreadableParam param;
        SShown shown = family.make(param);
        EXPECT_EQ(shown.shown(), 0.0);
        if (!shown.step)
            continue;
        shown.step();
        ASSERT_EQ(param.writes.size(), 1u);
        EXPECT_DOUBLE_EQ(param.writes[0], family.written);
    }
}

// The pads edit three parameters; x and y show at their low ends and the
// arrows step each from there (one fortieth of the travel by default).
TEST(UnreadableParamTest, PadsShowTheLowEndsAndStepFromThere)
{
    struct SPad
    {
        const char* name;
        std::function<GUI::CLightWidget*(CUnreadableParam&, CUnreadableParam&, CUnreadableParam&)> make;
    };
    const SPad pads[] = {
        {"scratch pad",
         [](CUnreadableParam& x, CUnreadableParam& y, CUnreadableParam& z) { return new CParamScratchPad(x, y, z); }},
        {"joystick", [](CUnreadableParam& x, CUnreadableParam& y,
                        CUnreadableParam& z) { return new CGUIImageParamJoystick(x, y, z); }},
    };
    for (const SPad& pad : pads)
    {
        SCOPED_TRACE(pad.name);
        CUnreadableParam x, y, z;
        std::unique_ptr<GUI::CLightWidget> widget(pad.make(x, y, z));
        Controls::IParamControl* controls[3];
        if (auto* scratch = dynamic_cast<CParamScratchPad*>(widget.get()))
            controls[0] = &scratch->GetXControl(), controls[1] = &scratch->GetYControl(),
            controls[2] = &scratch->GetZControl();
        else
        {
            auto* stick = dynamic_cast<CGUIImageParamJoystick*>(widget.get());
            ASSERT_NE(stick, nullptr);
            controls[0] = &stick->GetXControl(), controls[1] = &stick->GetYControl(),
            controls[2] = &stick->GetZControl();
        }
        for (Controls::IParamControl* control : controls)
            EXPECT_EQ(control->GetPosition(), 0.0);
        Press(*widget->GetOwnKeyboardTarget(), CKey(IKeyEvent::kKeyRight));
        Press(*widget->GetOwnKeyboardTarget(), CKey(IKeyEvent::kKeyUp));
        Press(*widget->GetOwnKeyboardTarget(), CKey('+'));
        for (CUnreadableParam* param : {&x, &y, &z})
        {
            ASSERT_EQ(param->writes.size(), 1u);
            EXPECT_DOUBLE_EQ(param->writes[0], 1.0 / 40);
        }
    }
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
