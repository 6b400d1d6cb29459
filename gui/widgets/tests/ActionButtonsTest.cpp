/*
 * Drives action buttons through their mouse and keyboard targets and checks when the command
 * behind the action runs. The command notes the button's pushed look at the moment it executes, so
 * a test sees both the number of runs and whether the button was still down. Events go from the
 * button through the action to the command, while the enabled state travels from the action to the
 * button. The pointer is already over the button when a test begins.
 */
#include "gui/widgets/ActionButtons.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/controls/Action.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using GUI::IKeyEvent;
using namespace Testing;

// Writes down the button's look at each run: "run up" or "run pushed".
class CRecordingCommand : public Core::ICommand
{
public:
    // The look is read during the call, because the state may have changed by the time the test
    // checks. Without a pushable state the run is noted as up.
    void Execute() override { runs.push_back(pushable != nullptr && pushable->IsPushed() ? "run pushed" : "run up"); }
    std::vector<std::string> runs;
    const CPushableWidgetState* pushable = nullptr;
};

// The members are declared in the order in which they depend on each other: the action takes the
// command's address and the button takes the action. Reordering them would pass on objects that
// are not yet constructed.
class ActionButtonTest : public ::testing::Test
{
public:
    ActionButtonTest() : action(&command), button(action)
    {
        // Can only be set here, as the button is constructed after the command.
        command.pushable = &button.GetPushableState();
        Mouse().OnMouseEnter(CMouse(1, 1));
    }
    // The entry targets, as the toolkit delivers events.
    GUI::IMouseTarget& Mouse() { return *button.GetMouseTarget(); }
    GUI::IKeyboardTarget& Keys() { return *button.GetKeyboardTarget(); }

    CRecordingCommand command;
    Objects::CAction action;
    CGUIInvisibleActionButton button;
};

typedef std::vector<std::string> Runs;

TEST_F(ActionButtonTest, RunsOncePerPressWhereItShould)
{
    // Each case sends its own events; expected lists the looks in order of execution, and an empty
    // list means that the command must not run.
    struct SCase
    {
        const char* name;
        bool onMouseDown;
        std::function<void(ActionButtonTest&)> run;
        Runs expected;
    };
    const SCase cases[] = {
        {"press, release", false,
         [](ActionButtonTest& t) {
             t.Mouse().OnLeftButtonDown(CMouse(1, 1));
             EXPECT_TRUE(t.command.runs.empty());
             t.Mouse().OnLeftButtonUp(CMouse(1, 1));
         },
         {"run up"}},
        {"release outside", false,
         [](ActionButtonTest& t) {
             t.Mouse().OnLeftButtonDown(CMouse(1, 1));
             t.Mouse().OnMouseLeave(CMouse(50, 1));
             t.Mouse().OnLeftButtonUp(CMouse(50, 1));
             // Brings the pointer back in, since the cases share one button and the next one
             // presses it without entering first.
             t.Mouse().OnMouseEnter(CMouse(1, 1));
         },
         {}},
        {"out and back in", false,
         [](ActionButtonTest& t) {
             t.Mouse().OnLeftButtonDown(CMouse(1, 1));
             t.Mouse().OnMouseLeave(CMouse(50, 1));
             // Leaving during a press does not cancel it for good: coming back before the release
             // still runs the command once.
             t.Mouse().OnMouseEnter(CMouse(1, 1));
             t.Mouse().OnLeftButtonUp(CMouse(1, 1));
         },
         {"run up"}},
        {"on mouse down: at the press", true,
         [](ActionButtonTest& t) {
             t.Mouse().OnLeftButtonDown(CMouse(1, 1));
             // Checked before the release, so the run must come from the press itself, while the
             // button is down. The release then adds no second run.
             EXPECT_EQ(t.command.runs, Runs({"run pushed"}));
             t.Mouse().OnLeftButtonUp(CMouse(1, 1));
         },
         {"run pushed"}},
        {"double click", false,
         [](ActionButtonTest& t) {
             t.Mouse().OnLeftButtonDown(CMouse(1, 1));
             t.Mouse().OnLeftButtonUp(CMouse(1, 1));
             // The toolkit's double click takes the place of the second button down, so it has to
             // act as a press for the second release to run the command again.
             t.Mouse().OnLeftDoubleClick(CMouse(1, 1));
             t.Mouse().OnLeftButtonUp(CMouse(1, 1));
         },
         {"run up", "run up"}},
        {"Return", false,
         [](ActionButtonTest& t) {
             t.Keys().OnKeyDown(CKey(IKeyEvent::kKeyReturn));
             EXPECT_TRUE(t.command.runs.empty());
             t.Keys().OnKeyUp(CKey(IKeyEvent::kKeyReturn));
         },
         {"run up"}},
        // Return on a button that acts on mouse down runs at its release.
        {"Return, on mouse down", true,
         [](ActionButtonTest& t) {
             t.Keys().OnKeyDown(CKey(IKeyEvent::kKeyReturn));
             EXPECT_TRUE(t.command.runs.empty());
             t.Keys().OnKeyUp(CKey(IKeyEvent::kKeyReturn));
         },
         {"run up"}},
        {"the right button does nothing", false,
         [](ActionButtonTest& t) {
             t.Mouse().OnRightButtonDown(CMouse(1, 1));
             t.Mouse().OnRightButtonUp(CMouse(1, 1));
         },
         {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cases share the command, and runs left over from the last one would be counted here.
        command.runs.clear();
        button.GetUserControl().SetExecuteOnMouseDown(c.onMouseDown);
        c.run(*this);
        EXPECT_EQ(command.runs, c.expected);
        // Whatever the case did, the button must end up released, or the next case would start
        // from a pushed state.
        EXPECT_FALSE(button.GetPushableState().IsPushed());
    }
}

TEST_F(ActionButtonTest, OnlyReturnIsAccepted)
{
    EXPECT_TRUE(Keys().AcceptsKey(CKey(IKeyEvent::kKeyReturn)));
    EXPECT_FALSE(Keys().AcceptsKey(CKey(IKeyEvent::kKeyUp)));
    EXPECT_FALSE(Keys().AcceptsKey(CKey('d')));
}

TEST_F(ActionButtonTest, FollowsTheActionsEnabledState)
{
    action.SetEnabled(false);
    EXPECT_FALSE(button.IsEnabled());
    EXPECT_EQ(button.GetPushableState().GetValue(), PushableWidget::kDisabled);
    action.SetEnabled(true);
    EXPECT_TRUE(button.IsEnabled());
    // The pointer is still over the button, so the test only rules out the disabled look and does
    // not name the one that returns.
    EXPECT_NE(button.GetPushableState().GetValue(), PushableWidget::kDisabled);
    // Built on a disabled action, the button starts disabled.
    action.SetEnabled(false);
    CGUIImageActionButton image(action);
    EXPECT_FALSE(image.IsEnabled());
    // The image button picks its picture by the state's value, so the slot for the disabled state
    // must be selected from the start, without a change event.
    EXPECT_EQ(image.GetWidgetGraphics().GetSelectedSlot(), PushableWidget::kDisabled);
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
