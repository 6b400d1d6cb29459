#include "gui/widgets/FineEditDialogs.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedString.h"
#include "gui/macos/Utilities.h"
#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"
#include "platform/testing/Driver.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using DataModel::Testing::CEventLog;
using DataModel::Testing::Log;
using Platform::Testing::CEventInjector;
using namespace Testing;

// A continuous parameter "Drive" 0..100 on a knob in the editor window,
// and its gesture log.
class DialogTest : public GUI::Testing::CLightTest
{
protected:
    void SetUp() override
    {
        CLightTest::SetUp();
        param.GetInfo().SetName("Drive");
        param.GetInfo().SetMax(100.0);
        param.SetValue(40.0);
        knob = new CGUIImageParamKnob(param);
        knob->GetParamControl().SetPositionsCount(-1);
        knob->SetPosition(C2DPoint(30, 20));
        root->AddChild(knob, true);
        WatchGesture(log, param);
    }
    void TearDown() override
    {
        log.DisconnectAll();
        CLightTest::TearDown();
    }

    // Opens the keyboard control's dialog with E.
    CGUISysParamFineEditDialog* OpenWithE()
    {
        knob->GetOwnKeyboardTarget()->OnKeyDown(CKey('E'));
        return knob->GetKeyboardControl().GetDialog();
    }
    static NSWindow* Panel(GUI::CWindow& dialog) { return GUI::OSX::AsWindow(dialog.GetNativeHandle()); }
    static bool IsOpen(GUI::CWindow& dialog) { return dialog.GetNativeHandle() != nullptr; }
    void Drain() { Platform::Testing::Advance(10); }
    void MakeEditorKey() { Platform::Send<void>(Window(), "makeKeyWindow"); }

    Objects::CCaptureParam param;
    CGUIImageParamKnob* knob = nullptr;
    CEventLog log;
};

TEST_F(DialogTest, ThePanelIsTheTitledEditBoxAndTheGestureLastsWhileItIsOpen)
{
    CGUISysParamFineEditDialog* dialog = OpenWithE();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(IsOpen(*dialog));
    EXPECT_STREQ(dialog->GetTitle(), "Drive");
    EXPECT_EQ(dialog->GetContent()->GetSize(), C2DSize(110, 23));
    EXPECT_EQ(dialog->GetEditBox().GetSize(), C2DSize(110, 23));
    EXPECT_TRUE(dialog->GetEditBox().HasFocus());
    EXPECT_EQ(log.Entries(), (Log{"begin"}));

    // A wider box on the string dialog.
    Objects::CCaptureString text;
    CGUISysStringFineEditDialog wide(text);
    wide.SetEditWidth(120);
    EXPECT_EQ(wide.GetEditBox().GetSize(), C2DSize(120, 23));
}

TEST_F(DialogTest, TypedTextIsAppliedOnReturnAndClosesThePanel)
{
    struct SCase
    {
        const char* name;
        std::u16string typed;
        Log expected;
        double value;
    };
    const SCase cases[] = {
        {"a number", u"12", {"begin", "value:12", "end"}, 12.0},
        {"above the maximum", u"250", {"begin", "value:100", "end"}, 100.0},
        {"letters", u"abc", {"begin", "end"}, 40.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        param.SetValue(40.0);
        log.Clear();
        CGUISysParamFineEditDialog* dialog = OpenWithE();
        ASSERT_TRUE(IsOpen(*dialog));
        CEventInjector keys(Panel(*dialog));
        keys.Type(c.typed);
        // Nothing reaches the parameter before editing ends.
        EXPECT_EQ(log.Entries(), (Log{"begin"}));
        keys.Key(u'\r');
        EXPECT_EQ(log.Entries(), c.expected);
        EXPECT_DOUBLE_EQ(param.GetValue(), c.value);
        EXPECT_FALSE(IsOpen(*dialog));
        EXPECT_FALSE(param.IsCaptured());
    }
}

TEST_F(DialogTest, EscapeOrAClickElsewhereEndsTheGestureOnce)
{
    CGUISysParamFineEditDialog* dialog = OpenWithE();
    // The panel goes on the key down; there is nothing left for the key up.
    CEventInjector(Panel(*dialog)).KeyDown(u'\x1b');
    EXPECT_FALSE(IsOpen(*dialog));
    EXPECT_EQ(log.Entries(), (Log{"begin", "end"}));

    log.Clear();
    dialog = OpenWithE();
    ASSERT_TRUE(IsOpen(*dialog));
    // The editor window becomes the key window (as after a click in it):
    // the panel goes through a posted close, when the run loop runs.
    MakeEditorKey();
    EXPECT_TRUE(IsOpen(*dialog));
    Drain();
    EXPECT_FALSE(IsOpen(*dialog));
    EXPECT_EQ(log.Entries(), (Log{"begin", "end"}));
}

TEST_F(DialogTest, ADoubleClickOpensTheMouseControlsOwnDialogWhereItWas)
{
    CGUISysParamFineEditDialog* keyDialog = OpenWithE();
    knob->GetOwnMouseTarget()->OnLeftDoubleClick(CMouse(3, 4));
    CGUISysParamFineEditDialog* mouseDialog = knob->GetMouseControl().GetDialog();
    ASSERT_NE(mouseDialog, nullptr);
    // Two dialogs, each its control's.
    EXPECT_TRUE(IsOpen(*keyDialog));
    EXPECT_TRUE(IsOpen(*mouseDialog));
    C2DPoint expected(3, 4);
    knob->LocalToScreen(expected);
    EXPECT_EQ(mouseDialog->GetPosition(), expected);
    // The double click itself leaves the value alone.
    EXPECT_DOUBLE_EQ(param.GetValue(), 40.0);
}

TEST_F(DialogTest, TheBoxFollowsTheParameterTheControlFollows)
{
    Objects::CCaptureParam other;
    other.GetInfo().SetName("Tone");
    other.GetInfo().SetMax(10.0);
    CGUISysParamFineEditDialog* dialog = OpenWithE();
    knob->GetParamControl().Connect(other);
    EXPECT_EQ(dialog->GetParamEditBox().GetTextControl().GetControlledParam(), &other);
    ASSERT_TRUE(IsOpen(*dialog));
    EXPECT_TRUE(dialog->GetEditBox().HasFocus());
    // The field took the new parameter's text; editing starts again over it.
    dialog->GetEditBox().SelectAll();
    CEventInjector keys(Panel(*dialog));
    keys.Type(u"7");
    keys.Key(u'\r');
    EXPECT_DOUBLE_EQ(other.GetValue(), 7.0);
    EXPECT_DOUBLE_EQ(param.GetValue(), 40.0);
    EXPECT_FALSE(IsOpen(*dialog));
    EXPECT_FALSE(other.IsCaptured());
    knob->GetParamControl().Connect(param);
}

TEST_F(DialogTest, DeletingAnOpenDialogEndsItsGesture)
{
    OpenWithE();
    // E again replaces the keyboard control's dialog, whose gesture ends
    // first; deleting the knob deletes the second one.
    OpenWithE();
    EXPECT_EQ(log.Entries(), (Log{"begin", "end", "begin"}));
    root->RemoveChild(knob);
    delete knob;
    knob = nullptr;
    EXPECT_EQ(log.Entries(), (Log{"begin", "end", "begin", "end"}));
    EXPECT_FALSE(param.IsCaptured());
}

TEST_F(DialogTest, ReopeningWhileACloseIsPostedIsSafe)
{
    CGUISysParamFineEditDialog* first = OpenWithE();
    ASSERT_TRUE(IsOpen(*first));
    MakeEditorKey();
    // The close is posted for the first dialog, which goes now; the posted
    // close then finds nothing to close.
    OpenWithE();
    EXPECT_EQ(log.Entries(), (Log{"begin", "end", "begin"}));
    Drain();
    CGUISysParamFineEditDialog* second = knob->GetKeyboardControl().GetDialog();
    EXPECT_TRUE(IsOpen(*second));
    EXPECT_EQ(log.Entries(), (Log{"begin", "end", "begin"}));
}

TEST_F(DialogTest, TheStringDialogSetsTheStringAtEachKeystroke)
{
    Objects::CCaptureString text;
    text.GetInfo().SetName("Preset name");
    CEventLog strings;
    strings.Watch(text.GetBeginCaptureEvent(), "begin");
    strings.Watch(text.GetValueChangedEvent(), "set", [&text] { return std::string(text.GetValue()); });
    strings.Watch(text.GetEndCaptureEvent(), "end");

    CGUISysStringFineEditDialog dialog(text);
    dialog.SetVisible(false);
    ASSERT_TRUE(dialog.CreateNative(Window()));
    dialog.BringToFront();
    dialog.SetVisible(true);
    EXPECT_STREQ(dialog.GetTitle(), "Preset name");
    CEventInjector keys(Panel(dialog));
    keys.Type(u"ab");
    EXPECT_EQ(strings.Entries(), (Log{"begin", "set:a", "set:ab"}));
    keys.Key(u'\r');
    EXPECT_FALSE(IsOpen(dialog));
    EXPECT_EQ(strings.Entries().back(), "end");
    EXPECT_STREQ(text.GetValue(), "ab");
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
