#include "gui/widgets/ParamTextWidgets.h"

#include <string>

#include <gtest/gtest.h>

#include "datamodel/objects/ParamValueToText.h"
#include "gui/NativeFacade.h"
#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using Graphics::CColor;
using GUI::IKeyEvent;
using namespace Testing;

// One colour per look, none of them black.
const CColor kStateColors[PushableWidget::kStatesCount] = {
    CColor(1, 1, 1), CColor(2, 2, 2), CColor(3, 3, 3), CColor(4, 4, 4), CColor(5, 5, 5)};

std::string Name(const CColor& c)
{
    return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
}

// A parameter 0..100 shown as "<value> dB", a text control at (20, 10) and a
// plain value text at (100, 10) in the editor window.
class ParamTextTest : public GUI::Testing::CLightTest
{
protected:
    void SetUp() override
    {
        CLightTest::SetUp();
        param.GetInfo().SetMax(100.0);
        param.GetInfo().SetDefault(50.0);
        param.GetInfo().SetValueToText(new Objects::CParamValueToText("%.0f", false, "{value}"), true);
        param.GetInfo().SetUnit("dB");
        param.SetValue(5.0);
        control = new CGUIParamTextControl(param, true);
        control->SetPosition(C2DPoint(20, 10));
        root->AddChild(control, true);
        text = new CGUIParamTextWidget(param);
        text->SetPosition(C2DPoint(100, 10));
        root->AddChild(text, true);
        WatchGesture(log, param);
    }
    void TearDown() override
    {
        log.DisconnectAll();
        CLightTest::TearDown();
    }
    std::string Colour() { return Name(control->GetTextDrawer().GetTextColor()); }
    void SetAllStateColours()
    {
        for (int state = 0; state < PushableWidget::kStatesCount; ++state)
            control->GetTextGraphics().SetStateTextColor(state, kStateColors[state]);
    }

    Objects::CCaptureParam param;
    CGUIParamTextControl* control = nullptr;
    CGUIParamTextWidget* text = nullptr;
    CEventLog log;
};

TEST_F(ParamTextTest, BothShowTheValueTextAndFollowTheParameter)
{
    EXPECT_STREQ(control->GetTextViewer().GetValue(), "5 dB");
    EXPECT_STREQ(text->GetTextViewer().GetValue(), "5 dB");
    const C2DSize shortText = control->GetSize();
    EXPECT_GT(shortText.width, 0);
    EXPECT_EQ(shortText, control->GetTextDrawer().GetSize());
    // A longer text re-fits the drawer, and the widget follows it.
    param.SetValue(100.0);
    EXPECT_STREQ(control->GetTextViewer().GetValue(), "100 dB");
    EXPECT_GT(control->GetSize().width, shortText.width);
    EXPECT_EQ(control->GetSize(), control->GetTextDrawer().GetSize());
    EXPECT_EQ(text->GetSize(), text->GetTextDrawer().GetSize());
    EXPECT_GT(text->GetSize().width, shortText.width - 1);
}

TEST_F(ParamTextTest, TheSystemTextColourStaysUntilTheLookFirstChanges)
{
    EXPECT_EQ(Colour(), Name(GUI::GetSystemColor(0)));
    // Whatever the constructor put there stays until the look changes; the
    // looks' colours are all black until set.
    control->GetTextDrawer().SetTextColor(CColor(200, 0, 0));
    control->GetMouseTarget()->OnMouseEnter(CMouse(1, 1));
    EXPECT_EQ(control->GetPushableState().GetValue(), PushableWidget::kMouseOver);
    EXPECT_EQ(Colour(), Name(CColor(0, 0, 0)));
    // A look's new colour shows at once when it is the current look's.
    control->GetTextGraphics().SetStateTextColor(PushableWidget::kNormal, CColor(9, 9, 9));
    EXPECT_EQ(Colour(), Name(CColor(0, 0, 0)));
    control->GetTextGraphics().SetStateTextColor(PushableWidget::kMouseOver, CColor(7, 7, 7));
    EXPECT_EQ(Colour(), Name(CColor(7, 7, 7)));
}

TEST_F(ParamTextTest, TheColourFollowsTheLookByItsPrecedence)
{
    SetAllStateColours();
    GUI::IMouseTarget& mouse = *control->GetMouseTarget();
    EXPECT_EQ(Colour(), Name(kStateColors[PushableWidget::kNormal]));
    control->SetFocus(true);
    EXPECT_EQ(Colour(), Name(kStateColors[PushableWidget::kFocused]));
    // The pointer over it shows hover, focused or not.
    mouse.OnMouseEnter(CMouse(1, 1));
    EXPECT_EQ(Colour(), Name(kStateColors[PushableWidget::kMouseOver]));
    // A drag shows pushed, and is one gesture.
    mouse.OnLeftButtonDown(CMouse(1, 1));
    EXPECT_EQ(Colour(), Name(kStateColors[PushableWidget::kPushed]));
    mouse.OnMouseDrag(CMouse(1, -5));
    mouse.OnLeftButtonUp(CMouse(1, -5));
    EXPECT_EQ(Colour(), Name(kStateColors[PushableWidget::kMouseOver]));
    ASSERT_GE(log.Entries().size(), 3u);
    EXPECT_EQ(log.Entries().front(), "begin");
    EXPECT_EQ(log.Entries().back(), "end");
    EXPECT_GT(param.GetValue(), 5.0);
    // Disabled wins over everything.
    mouse.OnLeftButtonDown(CMouse(1, 1));
    control->SetEnabled(false);
    EXPECT_EQ(Colour(), Name(kStateColors[PushableWidget::kDisabled]));
    mouse.OnLeftButtonUp(CMouse(1, 1));
}

TEST_F(ParamTextTest, TheTextControlEditsLikeAKnob)
{
    GUI::IKeyboardTarget& keys = *control->GetKeyboardTarget();
    // D sets the default.
    keys.OnKeyDown(CKey('d'));
    keys.OnKeyUp(CKey('d'));
    EXPECT_EQ(log.Entries(), (Log{"value:50"}));
    // Up steps by one pixel of the range.
    log.Clear();
    keys.OnKeyDown(CKey(IKeyEvent::kKeyUp));
    keys.OnKeyUp(CKey(IKeyEvent::kKeyUp));
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Entries().front(), "begin");
    EXPECT_GT(param.GetValue(), 50.0);
    // The pixel range reaches both controls.
    control->SetPixelRange(100);
    EXPECT_EQ(control->GetMouseControl().GetPixelRange(), 100.0);
    EXPECT_EQ(control->GetKeyboardControl().GetPixelRange(), 100.0);
    control->SetHorizontal(true);
    EXPECT_TRUE(control->GetMouseControl().IsHorizontal());
}

TEST_F(ParamTextTest, ThePlainTextPassesClicksToWhatLiesUnderIt)
{
    // A view under the editor's light widgets: the topmost light widget
    // under the point decides, and one that takes no mouse events leaves
    // the click to the view below.
    adapter->DestroySystemObject();
    GUI::Testing::CLoggingWidget* below = AddWidget(Core::C2DRectangle(0, 0, 200, 100));
    ASSERT_TRUE(adapter->CreateInWidget(Content()));
    below->only = {"left down"};
    root->log.clear();
    const C2DPoint at(text->GetPosition().x + 2, text->GetPosition().y + 2);
    Input().Click(at.x, at.y);
    EXPECT_EQ(below->log, (std::vector<std::string>{"left down (" + std::to_string(at.x) + ", "
                                                    + std::to_string(at.y) + ")"}));
    EXPECT_TRUE(root->Entries("down").empty());
    EXPECT_TRUE(log.Entries().empty());
    // The text control takes its clicks itself.
    Input().Click(control->GetPosition().x + 2, control->GetPosition().y + 2);
    EXPECT_EQ(below->log.size(), 1u);
    EXPECT_EQ(log.Entries(), (Log{"begin", "end"}));
}

TEST_F(ParamTextTest, OnlyAnOpaqueBackgroundStandsOnTheControlColour)
{
    CGUIParamTextControl opaque(param, false);
    EXPECT_FALSE(opaque.GetTextGraphics().IsTransparent());
    EXPECT_TRUE(control->GetTextGraphics().IsTransparent());
    EXPECT_EQ(Name(opaque.GetTextDrawer().GetBackgroundColor()), Name(GUI::GetSystemColor(3)));
    // The opacity is taken only over a transparent background.
    EXPECT_TRUE(control->GetTextGraphics().SetOpacity(0.5));
    EXPECT_FALSE(opaque.GetTextGraphics().SetOpacity(0.5));
    EXPECT_TRUE(opaque.GetTextGraphics().HitTest(C2DPoint(-3, 1000)));
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
