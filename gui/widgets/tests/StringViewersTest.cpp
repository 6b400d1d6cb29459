#include "gui/widgets/StringViewers.h"

#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedString.h"
#include "gui/macos/Utilities.h"
#include "gui/tests/support/LightTestSupport.h"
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

// A string "Preset name" (default "Init") holding "Warm pad", on a text
// field at (20, 10) in the editor window, and its edit log.
class StringViewerTest : public GUI::Testing::CLightTest
{
protected:
    void SetUp() override
    {
        CLightTest::SetUp();
        text.GetInfo().SetName("Preset name");
        text.GetInfo().SetDefaultValue("Init");
        text.SetValue("Warm pad");
        field = new CGUIStringEditableViewer(text, true);
        field->SetPosition(C2DPoint(20, 10));
        root->AddChild(field, true);
        log.Watch(text.GetBeginCaptureEvent(), "begin");
        log.Watch(text.GetValueChangedEvent(), "set", [this] { return std::string(text.GetValue()); });
        log.Watch(text.GetEndCaptureEvent(), "end");
    }
    void TearDown() override
    {
        log.DisconnectAll();
        CLightTest::TearDown();
    }
    // A click at a point of the field, through the window's event path.
    void ClickField(int x, int y, int clicks = 1)
    {
        Input().Click(field->GetPosition().x + x, field->GetPosition().y + y, clicks);
    }
    static bool IsOpen(GUI::CWindow* dialog) { return dialog != nullptr && dialog->GetNativeHandle() != nullptr; }

    Objects::CCaptureString text;
    CGUIStringEditableViewer* field = nullptr;
    CEventLog log;
};

TEST_F(StringViewerTest, AClickOpensTheStringDialogAtTheClickOverTheWholeString)
{
    ASSERT_GT(field->GetSize().width, 4);
    EXPECT_EQ(field->GetDialog(), nullptr);
    ClickField(3, 2);
    CGUISysStringFineEditDialog* dialog = field->GetDialog();
    ASSERT_TRUE(IsOpen(dialog));
    C2DPoint expected(3, 2);
    field->LocalToScreen(expected);
    EXPECT_EQ(dialog->GetPosition(), expected);
    EXPECT_STREQ(dialog->GetTitle(), "Preset name");
    // The dialog edits through the field's control, and the whole string is
    // selected: typing replaces it, keystroke by keystroke.
    EXPECT_EQ(&dialog->GetStringEditBox().GetStringControl().GetControlledString(),
              static_cast<ICaptureString*>(&field->GetStringControl()));
    CEventInjector keys(GUI::OSX::AsWindow(dialog->GetNativeHandle()));
    keys.Type(u"Ice");
    EXPECT_EQ(log.Entries(), (Log{"begin", "set:I", "set:Ic", "set:Ice"}));
    keys.Key(u'\r');
    EXPECT_FALSE(IsOpen(dialog));
    EXPECT_EQ(log.Entries().back(), "end");
    EXPECT_STREQ(text.GetValue(), "Ice");
}

TEST_F(StringViewerTest, AnotherClickReplacesTheOpenDialog)
{
    ClickField(3, 2);
    ASSERT_TRUE(IsOpen(field->GetDialog()));
    // A click elsewhere in the editor makes it the key window again: the
    // panel closes on the next turn of the run loop.
    Platform::Send<void>(Window(), "makeKeyWindow");
    Platform::Testing::Advance(10);
    EXPECT_EQ(log.Entries(), (Log{"begin", "end"}));
    ClickField(5, 3);
    EXPECT_TRUE(IsOpen(field->GetDialog()));
    // A new click while one is open: the old one goes first, ending its edit.
    ClickField(6, 3);
    EXPECT_TRUE(IsOpen(field->GetDialog()));
    EXPECT_EQ(log.Entries(), (Log{"begin", "end", "begin", "end", "begin"}));
    // The widget's teardown deletes its dialog and ends the edit.
    root->RemoveChild(field);
    delete field;
    field = nullptr;
    EXPECT_EQ(log.Entries().back(), "end");
    EXPECT_FALSE(text.IsCaptured());
}

TEST_F(StringViewerTest, TheRightButtonSetsTheDefaultInOneEditAndOpensNothing)
{
    struct SCase
    {
        const char* name;
        const char* defaultText;
        Log expected;
    };
    const SCase cases[] = {
        {"a default", "Init", {"begin", "set:Init", "end"}},
        {"an empty default", "", {"begin", "set:", "end"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        text.SetValue("Warm pad");
        text.GetInfo().SetDefaultValue(c.defaultText);
        log.Clear();
        Input().RightClick(field->GetPosition().x + 3, field->GetPosition().y + 2);
        EXPECT_EQ(log.Entries(), c.expected);
        EXPECT_EQ(field->GetDialog(), nullptr);
    }
}

TEST_F(StringViewerTest, WithoutOpenOnClickADoubleClickOpensTheDialog)
{
    field->SetOpenOnClick(false);
    ClickField(3, 2);
    EXPECT_EQ(field->GetDialog(), nullptr);
    EXPECT_TRUE(log.Entries().empty());
    ClickField(4, 2, 2);
    ASSERT_TRUE(IsOpen(field->GetDialog()));
    C2DPoint expected(4, 2);
    field->LocalToScreen(expected);
    EXPECT_EQ(field->GetDialog()->GetPosition(), expected);
    // With it on, a double click opens nothing more than its first click.
    field->SetOpenOnClick(true);
    CGUISysStringFineEditDialog* before = field->GetDialog();
    field->GetOwnMouseTarget()->OnLeftDoubleClick(CMouse(4, 2));
    EXPECT_EQ(field->GetDialog(), before);
}

TEST_F(StringViewerTest, ThePlainViewerFollowsEveryChangeOfItsString)
{
    CGUIStringViewer* viewer = new CGUIStringViewer(text, true);
    viewer->SetPosition(C2DPoint(20, 50));
    root->AddChild(viewer, true);
    EXPECT_STREQ(viewer->GetStringViewer().GetValue(), "Warm pad");
    const C2DSize before = viewer->GetSize();
    text.SetValue("A much longer preset name");
    EXPECT_STREQ(viewer->GetStringViewer().GetValue(), "A much longer preset name");
    EXPECT_GT(viewer->GetSize().width, before.width);
    EXPECT_TRUE(viewer->GetTextDrawer().IsTransparent());
    CGUIStringViewer opaque(text, false);
    EXPECT_FALSE(opaque.GetTextDrawer().IsTransparent());
    // A click on it edits nothing.
    Input().Click(22, 52);
    EXPECT_TRUE(log.Entries().size() == 1u && log.Entries()[0] == "set:A much longer preset name");
    EXPECT_EQ(field->GetDialog(), nullptr);
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
