/*
 * Drives push buttons and check boxes in a native test window with simulated mouse and keyboard
 * input, then looks at both the widget and its native button. Hooks, handlers and event watches
 * write to one shared log, so a comparison checks the order and the number of calls together. The
 * default button is followed on two sides, in the window's CDefaultButtonManager and as the native
 * window's default cell. The manager keeps plain pointers, so tests that leave it a local button
 * clear it before that button goes.
 */
#include <functional>

#include "gui/DefaultButtonManager.h"
#include "gui/TextEditBox.h"
#include "gui/macos/Button.h"
#include "gui/macos/tests/support/ControlsFixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using Tavrel::Platform::Send;

namespace {

// Writes to the same log as the event watches, which makes the order of hook and event visible.
class CHookedButton : public Widgets::CButton
{
public:
    explicit CHookedButton(Log& log) : m_log(log) {}

protected:
    void OnClicked() override { m_log.push_back("hook"); }

private:
    Log& m_log;
};

class ButtonTest : public CControlsTest
{
protected:
    // The window knows its default as a cell and not as a button, so comparisons need the cell.
    // Null as long as the button has no view.
    NSButtonCell* CellOf(Widgets::CButton& button)
    {
        NSButton* native = OSX::AsButton(button.GetNativeHandle());
        return native != nullptr ? native->GetCell() : nullptr;
    }
    NSButtonCell* WindowDefault() { return NativeWindow()->GetDefaultButtonCell(); }
};

} // namespace

TEST_F(ButtonTest, ADefaultChosenBeforeTheViewIsTheWindowsOnceCreatedAndReturnPressesIt)
{
    CHookedButton button(log);
    CWatch clicked(button.GetClickedEventProvider(), log, "clicked");
    // Through the window's manager, as a dialog does it.
    window->GetDefaultButtonManager()->SetDefaultButton(&button);
    // Without a view there is no cell to hand to the window; the choice waits in the manager until
    // CreateInWidget.
    EXPECT_EQ(WindowDefault(), nullptr);
    ASSERT_TRUE(button.CreateInWidget(Content()));
    ASSERT_NE(CellOf(button), nullptr);
    EXPECT_EQ(WindowDefault(), CellOf(button));

    // Return reaches the end of the responder chain: the default button
    // takes it; other keys do not.
    injector->Key(u'x');
    EXPECT_TRUE(log.empty());
    injector->Key(u'\r');
    EXPECT_EQ(log, (Log{"hook", "clicked"}));
    // The window outlives this local button, so the manager has to let go of it here.
    window->GetDefaultButtonManager()->Clear();
}

TEST_F(ButtonTest, EveryKindOfClickRunsTheHookThenTheEventOnce)
{
    CHookedButton button(log);
    button.SetPosition(Core::C2DPoint(30, 40));
    ASSERT_TRUE(button.CreateInWidget(Content()));
    CWatch clicked(button.GetClickedEventProvider(), log, "clicked");
    const struct
    {
        const char* name;
        std::function<void()> click;
        Log expected;
    } cases[] = {
        {"PerformClick", [&] { button.PerformClick(); }, Log{"hook", "clicked"}},
        {"mouse", [&] { Click(button); }, Log{"hook", "clicked"}},
        {"released outside", [&] {
             // The button starts at (30, 40) and is 80 by 25, so the press at (35, 45) is inside
             // and the release at (200, 200) is not: a press alone is no click.
             injector->Mouse(NSLeftMouseDown, 35, 45);
             injector->Mouse(NSLeftMouseUp, 200, 200);
         }, Log{}},
        {"disabled", [&] {
             // Neither the call from code nor the mouse gets through while the button is disabled.
             button.SetEnabled(false);
             button.PerformClick();
             Click(button);
             button.SetEnabled(true);
         }, Log{}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        c.click();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(ButtonTest, TurningOffAButtonThatIsNotTheDefaultLeavesTheDefault)
{
    Widgets::CButton a, b;
    ASSERT_TRUE(a.CreateInWidget(Content()));
    ASSERT_TRUE(b.CreateInWidget(Content()));
    a.SetDefault(true);
    // b never was the default, so turning it off must not take a's cell from the window.
    b.SetDefault(false);
    EXPECT_EQ(WindowDefault(), CellOf(a));
    a.SetDefault(false);
    EXPECT_EQ(WindowDefault(), nullptr);
    EXPECT_FALSE(a.IsDefault());
}

TEST_F(ButtonTest, TheDefaultFollowsTheFocusAmongRegisteredButtonsAndStaysForATextField)
{
    Widgets::CButton a, b;
    Widgets::CTextEditBox field;
    a.SetPosition(Core::C2DPoint(0, 0));
    b.SetPosition(Core::C2DPoint(100, 0));
    field.SetPosition(Core::C2DPoint(200, 0));
    ASSERT_TRUE(a.CreateInWidget(Content()));
    ASSERT_TRUE(b.CreateInWidget(Content()));
    ASSERT_TRUE(field.CreateInWidget(Content()));
    CDefaultButtonManager& manager = *window->GetDefaultButtonManager();
    // Being registered is what lets a button become the default by taking the focus; neither
    // button is made the default by hand here.
    manager.AddButton(&a);
    manager.AddButton(&b);

    a.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &a);
    EXPECT_EQ(WindowDefault(), CellOf(a));
    b.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &b);
    EXPECT_EQ(WindowDefault(), CellOf(b));
    EXPECT_FALSE(a.IsDefault());
    // The field takes the focus but is no button, so b stays the default and Return in the field
    // would still press it.
    field.SetFocus(true);
    EXPECT_TRUE(field.HasFocus());
    EXPECT_EQ(manager.GetDefaultButton(), &b);
    EXPECT_EQ(WindowDefault(), CellOf(b));
    manager.Clear();
}

TEST_F(ButtonTest, ARemovedDefaultThatIsDeletedIsNeverToldAgain)
{
    CDefaultButtonManager& manager = *window->GetDefaultButtonManager();
    // Held by pointer so that it can be destroyed in the middle of the test, while the window and
    // the manager live on.
    auto gone = std::make_unique<Widgets::CButton>();
    ASSERT_TRUE(gone->CreateInWidget(Content()));
    manager.SetDefaultButton(gone.get());
    // Has to come before the deletion, as the manager's pointer would otherwise dangle.
    manager.RemoveButton(gone.get());
    gone.reset();
    // The window keeps no cell of a button that went.
    injector->Key(u'\r');
    Widgets::CButton next;
    ASSERT_TRUE(next.CreateInWidget(Content()));
    // Naming a new default is when the manager would tell the old one to step down, and so when a
    // pointer kept by mistake would be used.
    manager.SetDefaultButton(&next);
    EXPECT_EQ(manager.GetDefaultButton(), &next);
    EXPECT_EQ(WindowDefault(), CellOf(next));
    manager.Clear();
}

namespace {

// Is its own events handler and logs the state it finds, so "handler on" after the first click
// proves that the box toggled before the handler was called.
class CCheckBox : public Widgets::CCheckBoxBase, public IButtonEventsHandler
{
public:
    explicit CCheckBox(Log& log) : m_log(log) {}
    IButtonEventsHandler* GetButtonEventsHandler() override { return this; }
    void OnButtonClicked() override { m_log.push_back(IsChecked() ? "handler on" : "handler off"); }

private:
    Log& m_log;
};

} // namespace

TEST_F(ButtonTest, ACheckBoxTogglesBeforeItsHandlerAndKeepsItsStyleAndTitle)
{
    CCheckBox box(log);
    EXPECT_EQ(box.GetSize(), Core::C2DSize(18, 18));
    box.SetChecked(true);
    EXPECT_FALSE(box.IsChecked()) << "no view: nothing to check";
    // Title and style, unlike the checked state, are remembered without a view and applied when it
    // is created.
    box.SetTitle("Loud");
    box.SetPushButtonStyle(true);
    ASSERT_TRUE(box.CreateInWidget(Content()));
    NSButton* native = OSX::AsButton(box.GetNativeHandle());
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(box.GetTitle(), "Loud");
    EXPECT_EQ(native->GetButtonType(), 1u);
    EXPECT_EQ(native->GetBezelStyle(), 1u);
    // With a mixed state a click could land on a third value; without it the box only goes between
    // on and off.
    EXPECT_FALSE(native->GetAllowsMixedState());

    CWatch clicked(box.GetClickedEventProvider(), log, "clicked");
    Click(box);
    box.PerformClick();
    // From off, the mouse click turns the box on and PerformClick turns it off again; each runs
    // the handler first and the event second.
    EXPECT_EQ(log, (Log{"handler on", "clicked", "handler off", "clicked"}));

    // Switched in place.
    box.SetPushButtonStyle(false);
    // The same native button before and after: the style is changed on it and no new view is made.
    EXPECT_EQ(native, OSX::AsButton(box.GetNativeHandle()));
    EXPECT_EQ(native->GetButtonType(), 3u);
    box.SetChecked(true);
    EXPECT_TRUE(box.IsChecked());
    // Drops what came before, so that the entries below belong to the click alone.
    log.clear();
    Click(box);
    EXPECT_EQ(log, (Log{"handler off", "clicked"})) << "a switch toggles too";
}

TEST_F(ButtonTest, APushButtonIsMadeMomentaryRoundedAndTitled)
{
    Widgets::CButton button;
    EXPECT_EQ(button.GetSize(), Core::C2DSize(80, 25));
    EXPECT_TRUE(button.CanBecomeKeyView());
    button.SetTitle("Go");
    ASSERT_TRUE(button.CreateInWidget(Content()));
    NSButton* native = OSX::AsButton(button.GetNativeHandle());
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(native->GetTitle(), "Go");
    EXPECT_EQ(native->GetButtonType(), 0u);
    EXPECT_EQ(native->GetBezelStyle(), 1u);
    // Sent to the native button directly, behind the widget's back; a title cached in the widget
    // would still read "Go".
    Send<void>(native, "setTitle:", static_cast<NSString*>(nullptr));
    EXPECT_STREQ(button.GetTitle(), "") << "the native title is read back";
    button.PerformClick();
    EXPECT_EQ(native->GetState(), 0) << "momentary buttons keep no state";
}
