// A gesture that a held key began must end when the key's release can no
// longer come to the widget: when the focus moves to another widget (the
// knobs, sliders, text controls and pads take it as the pointer passes), or
// when the window stops being the key window. Otherwise the host sees a
// touch that is never released.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/ImageParamJoystick.h"
#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/LinearParamSlider.h"
#include "gui/widgets/ParamButtons.h"
#include "gui/widgets/ParamMenuButtons.h"
#include "gui/widgets/ParamScratchPad.h"
#include "gui/widgets/ParamTextWidgets.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"
#include "platform/testing/Events.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using namespace Testing;

// A strip of two 20 x 10 frames.
std::unique_ptr<Graphics::CDIBBitmap> Strip()
{
    std::unique_ptr<Graphics::CDIBBitmap> bitmap(new Graphics::CDIBBitmap(C2DSize(20, 20), 32));
    bitmap->Clear();
    return bitmap;
}

// What a held key of each family begins on `a`, and the key.
struct SFamily
{
    const char* name;
    std::function<GUI::CLightWidget*(Objects::CCaptureParam& a, Objects::CCaptureParam& y,
                                     Objects::CCaptureParam& z)>
        make;
    char16_t key;
    Log held;
};

// The window of the light-widget tests with parameters 0..1 (at 0.5): the
// widget under test edits `a` (a pad also `y` and `z`), a knob on `b`
// stands beside it.
class KeyGestureFocusTest : public GUI::Testing::CLightTest
{
protected:
    void SetUp() override
    {
        CLightTest::SetUp();
        for (Objects::CCaptureParam* param : {&a, &b, &y, &z})
        {
            param->GetInfo().SetMax(1.0);
            param->SetValue(0.5);
        }
        other = AddKnob(b, C2DPoint(150, 40));
        WatchGesture(log, a);
        WatchGesture(otherLog, b);
    }
    void TearDown() override
    {
        log.DisconnectAll();
        otherLog.DisconnectAll();
        CLightTest::TearDown();
    }

    // The family's widget on `a` (at 0.5), focused, with its key held down.
    GUI::CLightWidget* Hold(const SFamily& family)
    {
        a.SetValue(0.5);
        GUI::CLightWidget* widget = family.make(a, y, z);
        root->AddChild(widget, true);
        widget->SetFocus(true);
        log.Clear();
        otherLog.Clear();
        Input().KeyDown(family.key);
        EXPECT_EQ(log.Entries(), family.held);
        return widget;
    }

    // A knob of two 20 x 10 frames (so two positions) at the position.
    CGUIImageParamKnob* AddKnob(Objects::CCaptureParam& param, const C2DPoint& at)
    {
        auto* knob = new CGUIImageParamKnob(param);
        images.push_back(Strip());
        for (int slot = 0; slot < PushableWidget::kStatesCount; ++slot)
            knob->GetKnobGraphics().SetImage(slot, *images.back());
        knob->GetKnobGraphics().UpdateSize();
        knob->SetPosition(at);
        root->AddChild(knob, true);
        return knob;
    }

    Objects::CCaptureParam a, b, y, z;
    GUI::CLightWidget* other = nullptr;
    CEventLog log;
    CEventLog otherLog;
    std::vector<std::unique_ptr<Graphics::CDIBBitmap>> images;
};

const SFamily kFamilies[] = {
    {"knob",
     [](auto& a, auto&, auto&) {
         auto* knob = new CGUIImageParamKnob(a);
         knob->GetParamControl().SetPositionsCount(-1);
         return knob;
     },
     NSUpArrowFunctionKey, {"begin", "value:" + Text(0.5 + 1.0 / 60)}},
    {"slider", [](auto& a, auto&, auto&) { return new CSkinLinearParamSlider(a); }, NSUpArrowFunctionKey,
     {"begin", "value:" + Text(0.5 + 1.0 / 60)}},
    {"text control", [](auto& a, auto&, auto&) { return new CGUIParamTextControl(a, true); }, u'+',
     {"begin", "value:" + Text(0.5 + 1.0 / 60)}},
    {"scratch pad", [](auto& a, auto& y, auto& z) { return new CParamScratchPad(a, y, z); },
     NSRightArrowFunctionKey, {"begin", "value:" + Text(0.5 + 1.0 / 40)}},
    {"joystick", [](auto& a, auto& y, auto& z) { return new CGUIImageParamJoystick(a, y, z); },
     NSRightArrowFunctionKey, {"begin", "value:" + Text(0.5 + 1.0 / 40)}},
    // The step of a button comes with the release; a press let go by the
    // focus makes none.
    {"button",
     [](auto& a, auto&, auto&) {
         auto* button = new CGUIInvisibleParamButton(a);
         button->GetParamControl().SetPositionsCount(5);
         return button;
     },
     u'\r', {"begin"}},
    {"toggle switch", [](auto& a, auto&, auto&) { return new CGUIInvisibleParamToggleSwitch(a); }, u'\r',
     {"begin", "value:1"}},
    {"drop-down list",
     [](auto& a, auto&, auto&) {
         auto* list = new CGUIInvisibleParamDropDownList(a);
         list->GetParamControl().SetPositionsCount(5);
         return list;
     },
     NSDownArrowFunctionKey, {"begin", "value:0.75"}},
};

// What the focus going does to the gesture of a held key: the end, and for
// the toggle switch first the way back to 0.
Log EndOf(const SFamily& family)
{
    Log expected = family.held;
    if (std::string(family.name) == "toggle switch")
        expected.push_back("value:0");
    expected.push_back("end");
    return expected;
}

TEST_F(KeyGestureFocusTest, TheFocusMovingOnEndsTheGestureAHeldKeyBegan)
{
    for (const SFamily& family : kFamilies)
    {
        SCOPED_TRACE(family.name);
        GUI::CLightWidget* widget = Hold(family);
        // The pointer passes to the other knob, which takes the focus.
        other->SetFocus(true);
        EXPECT_EQ(log.Entries(), EndOf(family));
        EXPECT_FALSE(a.IsCaptured());
        // The release reaches the other knob, which began nothing.
        Input().KeyUp(family.key);
        EXPECT_EQ(log.Entries(), EndOf(family));
        EXPECT_EQ(otherLog.Entries(), Log{});

        root->RemoveChild(widget);
        delete widget;
    }
}

TEST_F(KeyGestureFocusTest, TheWindowLosingKeyStatusEndsTheGestureAndTheFocusComesBack)
{
    for (const SFamily& family : kFamilies)
    {
        SCOPED_TRACE(family.name);
        GUI::CLightWidget* widget = Hold(family);
        // Another window takes the keys.
        NSWindow* elsewhere = Platform::Testing::MakeHostWindow(50, 50, 400, 400);
        ASSERT_NE(Window(), NSApplication::GetShared()->GetKeyWindow());
        EXPECT_EQ(log.Entries(), EndOf(family));
        EXPECT_FALSE(a.IsCaptured());
        EXPECT_FALSE(widget->HasFocus());

        // Back again: the keys reach the widget as before.
        Platform::Send<void>(Window(), "makeKeyWindow");
        EXPECT_TRUE(widget->HasFocus());
        Input().KeyUp(family.key);
        EXPECT_EQ(log.Entries(), EndOf(family));
        Platform::Send<void>(elsewhere, "close");
        elsewhere->Release();

        root->RemoveChild(widget);
        delete widget;
    }
}

// The issue as a user meets it: key down over one knob, the pointer on to
// another, key up.
TEST_F(KeyGestureFocusTest, AKeyHeldOverOneKnobIsReleasedWhenThePointerMovesToAnother)
{
    AddKnob(a, C2DPoint(20, 40));
    Input().MoveTo(30, 45);
    log.Clear();
    Input().KeyDown(NSUpArrowFunctionKey);
    EXPECT_TRUE(a.IsCaptured());
    Input().MoveTo(160, 45);
    EXPECT_TRUE(other->HasFocus());
    EXPECT_FALSE(a.IsCaptured());
    Input().KeyUp(NSUpArrowFunctionKey);
    EXPECT_EQ(log.Entries(), (Log{"begin", "value:1", "end"}));
    EXPECT_FALSE(b.IsCaptured());
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
