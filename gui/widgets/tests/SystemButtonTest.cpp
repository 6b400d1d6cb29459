/*
 * Tests a native push button bound to an action: the action's name and enabled state flow to the
 * button, and a press flows back to run the action and then fire the clicked event. The fixture
 * owns a window to show buttons in and two actions whose commands append to a shared trace, so the
 * order of effects can be read from text. A recording subclass notes each title and enabled call,
 * which shows redundant or missing updates that the final state would hide. The last test covers
 * the plain button without an action.
 */
#include "gui/widgets/SystemButton.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "datamodel/tests/support/TrackedIcon.h"
#include "gui/macos/FrameWindow.h"
#include "gui/macos/Utilities.h"
#include "platform/appkit/Controls.h"
#include "platform/testing/Fixture.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Objects::CAction;
using Testing::CEventLog;
using Testing::CFunctionCommand;
using Testing::CTrackedIcon;
using Testing::Log;

// The cast is to a reference, so an event of another type throws and fails the test instead of
// passing for one without listeners.
bool HasListeners(Core::IEventProvider& event) { return dynamic_cast<Core::CEventProvider&>(event).HasListeners(); }

// Records what the button asks of its native part once it is built.
class CRecordingButton : public CGUISysActionButton
{
public:
    using CGUISysActionButton::CGUISysActionButton;

    void SetTitle(const char* title) override
    {
        // A std::string must not be built from a null pointer, so null gets a text of its own in
        // the log.
        calls.push_back(std::string("title:") + (title != nullptr ? title : "(null)"));
        CGUISysActionButton::SetTitle(title);
    }
    void SetEnabled(bool enabled) override
    {
        calls.push_back(enabled ? "enabled:on" : "enabled:off");
        CGUISysActionButton::SetEnabled(enabled);
    }

    // Starts empty: while the base constructor runs, virtual calls do not yet reach the overrides
    // above, so the initial title and state are not recorded.
    Log calls;
};

// Shows a button in a window, as a dialog would, and presses it there.
class SystemButtonTest : public Platform::Testing::CPlatformTest
{
protected:
    SystemButtonTest() : action(&run, false), other(&runOther, false)
    {
        action.GetInfo().SetName("Save");
        other.GetInfo().SetName("Load");
    }

    void SetUp() override
    {
        CPlatformTest::SetUp();
        window = std::make_unique<GUI::CFrameWindow>();
        window->SetSize(Core::C2DSize(300, 200));
        ASSERT_TRUE(window->CreateNative(nullptr));
    }

    void TearDown() override
    {
        // The window goes before the base class takes the platform environment down.
        window.reset();
        CPlatformTest::TearDown();
    }

    // A failed ASSERT here leaves only this function; the test that called it runs on.
    void Show(GUI::Widgets::CButton& button) { ASSERT_TRUE(button.CreateInWidget(*window->GetContent())); }

    // A click of the platform's button; false when the button took none.
    bool Press(GUI::Widgets::CButton& button)
    {
        int count = 0;
        CFunctionCommand counter([&count]() { ++count; });
        button.GetClickedEventProvider().Connect(&counter);
        button.PerformClick();
        // The counter is a local object, so it must be disconnected before it goes out of scope,
        // or the button would keep a dangling pointer.
        button.GetClickedEventProvider().DisconnectAll(&counter);
        return count == 1;
    }

    std::unique_ptr<GUI::CFrameWindow> window;

    std::string trace;
    CFunctionCommand run{[this]() { trace += "save "; }};
    CFunctionCommand runOther{[this]() { trace += "load "; }};
    CAction action;
    CAction other;
};

TEST_F(SystemButtonTest, StartsAsTheActionShowsIt)
{
    // Disabled before the button exists, so the state has to be read at construction and not from
    // a change event.
    action.SetEnabled(false);
    CGUISysActionButton button(action);
    Show(button);
    NSButton* native = GUI::OSX::AsButton(button.GetNativeHandle());
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ("Save", button.GetTitle());
    EXPECT_STREQ("Save", native->GetTitle());
    EXPECT_FALSE(button.IsEnabled());
    EXPECT_FALSE(Platform::Send<bool>(native, "isEnabled"));
    EXPECT_EQ(Core::C2DSize(80, 25), button.GetSize());
    EXPECT_FALSE(button.IsDefault());
    EXPECT_EQ(&action, &button.GetActionControl().GetAction());

    button.SetDefault(true);
    NSWindow* nativeWindow = GUI::OSX::AsWindow(window->GetNativeHandle());
    EXPECT_EQ(nativeWindow->GetDefaultButtonCell(), native->GetCell());
}

TEST_F(SystemButtonTest, CaptionFollowsTheDescription)
{
    CRecordingButton button(action);
    action.GetInfo().SetName("Save As");
    action.GetInfo().SetComment("Saves under a new name");
    // A new icon fires nothing; the description owns it from here.
    action.GetInfo().SetGraphics(new CTrackedIcon, true);
    // The running state is not shown either.
    action.Execute();
    // The name and the comment each cause one title call, though the comment leaves the caption
    // the same. The icon and the run add no entry.
    EXPECT_EQ((Log{"title:Save As", "title:Save As"}), button.calls);
    EXPECT_STREQ("Save As", button.GetTitle());
}

TEST_F(SystemButtonTest, EnabledStateFollowsTheAction)
{
    CRecordingButton button(action);
    action.SetEnabled(false);
    EXPECT_FALSE(button.IsEnabled());
    // Setting the same state again reaches the button with no second call, so the log holds a
    // single "enabled:off".
    action.SetEnabled(false);
    action.SetEnabled(true);
    EXPECT_TRUE(button.IsEnabled());
    EXPECT_EQ((Log{"enabled:off", "enabled:on"}), button.calls);
}

TEST_F(SystemButtonTest, PressRunsTheActionThenFiresClicked)
{
    CGUISysActionButton button(action);
    Show(button);
    CEventLog log;
    // The trace is read at the moment the event fires. Finding "save " in the entry proves that
    // the action had already run.
    log.Watch(button.GetClickedEventProvider(), "clicked", [&]() { return trace; });
    log.Watch(button.GetActionControl().GetBeginCaptureEvent(), "begin");
    log.Watch(button.GetActionControl().GetEndCaptureEvent(), "end");

    EXPECT_TRUE(Press(button));
    EXPECT_EQ("save ", trace);
    // No gesture on the control: a press just runs the action.
    EXPECT_EQ((Log{"clicked:save "}), log.Entries());
}

TEST_F(SystemButtonTest, PressOnADisabledActionRunsNothing)
{
    CGUISysActionButton button(action);
    Show(button);
    CEventLog log;
    log.Watch(button.GetClickedEventProvider(), "clicked");

    action.SetEnabled(false);
    // The greyed native button takes no press.
    EXPECT_FALSE(Press(button));
    EXPECT_TRUE(log.Entries().empty());

    // Even a press that gets through runs nothing; the clicked event still
    // fires.
    button.SetEnabled(true);
    EXPECT_TRUE(Press(button));
    EXPECT_EQ("", trace);
    EXPECT_EQ((Log{"clicked"}), log.Entries());
}

TEST_F(SystemButtonTest, BindingAnotherActionUpdatesCaptionAndState)
{
    struct SCase
    {
        const char* name;
        bool otherEnabled;
        Log expected;
    };
    // The enabled state is passed on only when it differs between the two actions, and then before
    // the title.
    const SCase cases[] = {
        {"same state", true, Log{"title:Load"}},
        {"other state", false, Log{"enabled:off", "title:Load"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        other.SetEnabled(c.otherEnabled);
        CRecordingButton button(action);
        Show(button);
        // Drops whatever showing the button recorded, so only the effects of the new binding are
        // compared.
        button.calls.clear();
        Core::TIConnect<Objects::IConstAction>& binding = button.GetActionControl();
        binding.Connect(other);
        EXPECT_EQ(c.expected, button.calls);
        EXPECT_STREQ("Load", button.GetTitle());
        EXPECT_EQ(c.otherEnabled, button.IsEnabled());

        trace.clear();
        // Forces the button on so that the press gets through in both cases. Whether "load " is
        // written then depends on the newly bound action alone.
        button.SetEnabled(true);
        Press(button);
        EXPECT_EQ(c.otherEnabled ? "load " : "", trace);

        // The first action no longer reaches the button.
        button.calls.clear();
        action.GetInfo().SetName("Ignored");
        // Off and then on, so a change surely happens, and the shared action is enabled again for
        // the next case; its name is restored below for the same reason.
        action.SetEnabled(false);
        action.SetEnabled(true);
        EXPECT_TRUE(button.calls.empty());
        action.GetInfo().SetName("Save");
    }
}

TEST_F(SystemButtonTest, TearDownLeavesTheActionUnobserved)
{
    auto button = std::make_unique<CGUISysActionButton>(action);
    // Makes the checks after the reset meaningful: there was a listener to remove.
    EXPECT_TRUE(HasListeners(action.GetEnabledChangedEvent()));
    button.reset();
    EXPECT_FALSE(HasListeners(action.GetEnabledChangedEvent()));
    EXPECT_FALSE(HasListeners(action.GetInfo().GetInfoChangedEvent()));
    // With a listener left behind, these two changes would call into the destroyed button.
    action.SetEnabled(false);
    action.GetInfo().SetName("after");
}

// The plain native button, without an action.
TEST_F(SystemButtonTest, OnClickedRunsBeforeTheClickedEvent)
{
    class CHookedButton : public GUI::Widgets::CButton
    {
    public:
        explicit CHookedButton(std::string* trace) : m_trace(trace) {}

    protected:
        void OnClicked() override { *m_trace += "hook "; }

    private:
        std::string* m_trace;
    };

    // Hides the fixture's member of the same name, so hook and event write to one local text.
    std::string trace;
    CHookedButton button(&trace);
    Show(button);
    CFunctionCommand clicked([&]() { trace += "clicked "; });
    button.GetClickedEventProvider().Connect(&clicked);
    // A null title is accepted and reads back as an empty string, not as null.
    button.SetTitle(nullptr);
    EXPECT_STREQ("", button.GetTitle());
    button.PerformClick();
    EXPECT_EQ("hook clicked ", trace);
    // The command is declared after the button and so destroyed before it; disconnecting keeps the
    // button from holding a dead pointer in between.
    button.GetClickedEventProvider().DisconnectAll(&clicked);
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
