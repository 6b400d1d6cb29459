/*
 * Checks an action, its texts and icon, and the control that follows an action, largely through
 * the order of the events they raise. A log connects listeners to the events of interest, the test
 * drives the object, and the recorded entries are compared as one list, so a missing, extra or
 * misplaced event fails. Many listeners read the object's state while the event is being raised,
 * which pins that the state has already changed by then. Commands are mostly stack objects handed
 * over with a false ownership flag, and counters raised by destructors show who deletes the
 * others.
 */
#include "datamodel/controls/Action.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/controls/ActionControl.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "datamodel/tests/support/TrackedIcon.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Controls::CActionControl;
using Testing::CEventLog;
using Testing::CFunctionCommand;
using Testing::CTrackedIcon;
using Testing::Log;

// The cast is to a reference, so a provider that is not a Core::CEventProvider throws
// std::bad_cast and fails the test instead of reading as "no listeners".
bool HasListeners(Core::IEventProvider& event) { return dynamic_cast<Core::CEventProvider&>(event).HasListeners(); }

// A command that counts its runs and reports its own deletion.
class CTrackedCommand : public CFunctionCommand
{
public:
    explicit CTrackedCommand(int* deleted, std::function<void()> function = {})
        : CFunctionCommand(std::move(function)), m_deleted(deleted)
    {
    }
    // Adds one instead of setting a flag, so a test can reset the counter and check exact numbers.
    // The counter must outlive the command.
    ~CTrackedCommand() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// --- CAction ----------------------------------------------------------------------

TEST(ActionTest, StartsEnabledIdleAndUnnamed)
{
    CAction action;
    EXPECT_TRUE(action.IsEnabled());
    EXPECT_FALSE(action.IsRunning());
    EXPECT_STREQ("", action.GetInfo().GetName());
    EXPECT_STREQ("", action.GetInfo().GetComment());
    // The cast to const makes the const GetInfo() the one that is called.
    EXPECT_EQ(nullptr, static_cast<const CAction&>(action).GetInfo().GetGraphics());
    EXPECT_EQ(nullptr, action.GetCommand());
}

TEST(ActionTest, ExecuteRunsTheCommandBetweenTwoRunningEvents)
{
    CAction action;
    CEventLog log;
    // The text is computed when the event fires, so "running:on" proves that IsRunning() was
    // already true for the listener, and "running:off" that it was already false.
    log.Watch(action.GetRunningChangedEvent(), "running", [&]() { return action.IsRunning() ? "on" : "off"; });

    std::string trace;
    CFunctionCommand probe([&]() { trace += action.IsRunning() ? "run(running) " : "run(idle) "; });
    // The false leaves ownership with the test; probe lives on the stack and must not be deleted
    // by the action.
    action.SetCommand(&probe, false);
    action.Execute();
    EXPECT_EQ("run(running) ", trace);
    EXPECT_EQ((Log{"running:on", "running:off"}), log.Entries());
    EXPECT_FALSE(action.IsRunning());
}

TEST(ActionTest, NothingRunsOrFiresWhenDisabledOrWithoutCommand)
{
    int runs = 0;
    CFunctionCommand run([&]() { ++runs; });

    CAction withoutCommand;
    CAction disabled(&run, false);
    // Disabled before the log is attached, so the enabled event of this call does not count
    // against the empty log expected below.
    disabled.SetEnabled(false);
    for (CAction* action : {&withoutCommand, &disabled})
    {
        CEventLog log;
        log.Watch(action->GetRunningChangedEvent(), "running");
        log.Watch(action->GetEnabledChangedEvent(), "enabled");
        action->Execute();
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_FALSE(action->IsRunning());
    }
    EXPECT_EQ(0, runs);
}

TEST(ActionTest, NestedExecuteOnlyDeepensTheRunningState)
{
    CAction action;
    std::string trace;
    int calls = 0;
    CFunctionCommand run([&]() {
        ++calls;
        trace += "run" + std::to_string(action.GetRunningDepth()) + (action.IsRunning() ? "+ " : "- ");
        // Only the first run re-enters; without this check the command would call Execute()
        // without end.
        if (calls == 1)
            action.Execute();
    });
    action.SetCommand(&run, false);
    CEventLog log;
    log.Watch(action.GetRunningChangedEvent(), "running",
              [&]() { return std::to_string(action.GetRunningDepth()); });

    action.Execute();
    // The outer Execute() raises the depth to 1 and fires, then the command runs. The nested one
    // goes to 2 and back to 1 without an event, and the return to 0 fires the second event.
    EXPECT_EQ("run1+ run2+ ", trace);
    EXPECT_EQ((Log{"running:1", "running:0"}), log.Entries());
    EXPECT_EQ(0, action.GetRunningDepth());
}

TEST(ActionTest, CommandIsReadAgainAfterTheRunningEvent)
{
    std::string trace;
    CFunctionCommand first([&]() { trace += "first "; });
    CFunctionCommand second([&]() { trace += "second "; });
    CAction action(&first, false);
    // The running event also fires when the action goes idle, so the IsRunning() check limits the
    // swap to the start of the run.
    CFunctionCommand swap([&]() {
        if (action.IsRunning())
            action.SetCommand(&second, false);
    });
    action.GetRunningChangedEvent().Connect(&swap);
    // The action holds first when Execute() is called, yet only second runs: the command is looked
    // up after the listeners have had their turn, not before.
    action.Execute();
    EXPECT_EQ("second ", trace);

    // A listener that takes the command away leaves nothing to run, and the
    // action still returns to idle.
    CFunctionCommand drop([&]() {
        if (action.IsRunning())
            action.Disconnect();
    });
    // The swap listener has to go first, since it would put second back at the start of the next
    // run and compete with drop.
    action.GetRunningChangedEvent().DisconnectAll(&swap);
    action.GetRunningChangedEvent().Connect(&drop);
    trace.clear();
    action.Execute();
    EXPECT_EQ("", trace);
    EXPECT_FALSE(action.IsRunning());
    // The drop command is declared after the action and so destroyed before it; disconnecting
    // keeps the event from holding a pointer to a dead command.
    action.GetRunningChangedEvent().DisconnectAll(&drop);
}

TEST(ActionTest, SetEnabledFiresOnlyOnChange)
{
    CAction action;
    CEventLog log;
    log.Watch(action.GetEnabledChangedEvent(), "enabled", [&]() { return action.IsEnabled() ? "on" : "off"; });
    // An action starts enabled, so this call changes nothing. Of the four calls only the third
    // state change back to true and the first false differ from the state before them, hence two
    // entries.
    action.SetEnabled(true);
    action.SetEnabled(false);
    action.SetEnabled(false);
    action.SetEnabled(true);
    EXPECT_EQ((Log{"enabled:off", "enabled:on"}), log.Entries());

    // The enabled state is one through every interface of the action.
    IAction& asAction = action;
    Core::IEnable& asEnable = action;
    asEnable.SetEnabled(false);
    EXPECT_FALSE(asAction.IsEnabled());
    EXPECT_FALSE(static_cast<IConstAction&>(action).IsEnabled());
    // Comparing addresses shows there is one event object, so a listener connected through either
    // interface hears the same changes.
    EXPECT_EQ(&action.GetEnabledChangedEvent(), &asAction.GetEnabledChangedEvent());
}

TEST(ActionTest, CommandOwnership)
{
    // One row per ownership flag; the numbers are the deletions counted after each step.
    struct SCase
    {
        const char* name;
        bool owned;
        int deletedAfterReplace; // SetCommand with another command
        int deletedAfterSame;    // SetCommand with the held command
        int deletedAfterDisconnect;
    };
    const SCase cases[] = {
        {"owned", true, 1, 0, 1},
        {"borrowed", false, 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int deleted = 0;
        int otherDeleted = 0;
        // Stays alive for the whole pass and is lent with false, so otherDeleted must still be 0
        // at the end of the loop body.
        CTrackedCommand borrowed(&otherDeleted);
        {
            // Replaced by another command.
            CTrackedCommand* command = new CTrackedCommand(&deleted);
            CAction action(command, c.owned);
            action.SetCommand(&borrowed, false);
            EXPECT_EQ(c.deletedAfterReplace, deleted);
            // The action never deletes a borrowed command, so the test does it, here after the
            // action has let go of it.
            if (!c.owned)
                delete command;
        }
        deleted = 0;
        {
            // Set again with itself, then detached.
            CTrackedCommand* command = new CTrackedCommand(&deleted);
            CAction action(command, c.owned);
            // Setting the held command again must not delete it first, or the action would be left
            // with a dangling pointer; the count stays 0 even when owned.
            action.SetCommand(command, c.owned);
            EXPECT_EQ(c.deletedAfterSame, deleted);
            action.Disconnect();
            EXPECT_EQ(c.deletedAfterDisconnect, deleted);
            EXPECT_EQ(nullptr, action.GetCommand());
            // After Disconnect() an owned command is already deleted, so this call must find no
            // command and do nothing.
            action.Execute();
            if (!c.owned)
                delete command;
        }
        deleted = 0;
        {
            CTrackedCommand* command = new CTrackedCommand(&deleted);
            {
                // The inner scope destroys the action while it still holds the command, so the
                // count below shows what the destructor alone does.
                CAction action(command, c.owned);
            }
            EXPECT_EQ(c.owned ? 1 : 0, deleted);
            if (!c.owned)
                delete command;
        }
        EXPECT_EQ(0, otherDeleted);
    }
}

// --- CActionInfo ------------------------------------------------------------------

TEST(ActionInfoTest, IconIsReplacedWithoutEventsAndDeletedOnlyWhenOwned)
{
    // Both icons and the later one share this counter. The borrowed icon outlives the last check,
    // so the final 2 is made up of the two owned icons only.
    int deleted = 0;
    CTrackedIcon borrowed(&deleted);
    auto* owned = new CTrackedIcon(&deleted);
    {
        CActionInfo info("Save", "Saves the preset", owned, true);
        EXPECT_EQ(owned, info.GetGraphics());
        CEventLog log;
        log.Watch(info.GetInfoChangedEvent(), "info");

        info.SetGraphics(owned, true); // the held icon: kept
        EXPECT_EQ(0, deleted);
        // Replacing deletes the owned icon, so the pointer owned must not be used after this line.
        info.SetGraphics(&borrowed, false);
        EXPECT_EQ(1, deleted);
        EXPECT_EQ(&borrowed, info.GetGraphics());
        info.SetGraphics(nullptr, false);
        EXPECT_EQ(nullptr, info.GetGraphics());
        EXPECT_TRUE(log.Entries().empty());

        // Left in place on purpose to be deleted by the destructor of info, which takes the count
        // from 1 to 2.
        info.SetGraphics(new CTrackedIcon(&deleted), true);
    }
    EXPECT_EQ(2, deleted);
}

TEST(ActionInfoTest, CopyAndComparisonCoverTextsOnly)
{
    int deleted = 0;
    CTrackedIcon icon(&deleted);
    CActionInfo source("Load", "Loads a preset", &icon, false);
    CActionInfo target;
    CEventLog log;
    log.Watch(target.GetInfoChangedEvent(), "info");

    target.CopyFrom(source);
    EXPECT_STREQ("Load", target.GetName());
    EXPECT_STREQ("Loads a preset", target.GetComment());
    // The source has an icon but the copy gets none, so copying cannot leave two descriptions
    // holding the same icon.
    EXPECT_EQ(nullptr, target.GetGraphics());
    EXPECT_TRUE(target.IsEqual(source));
    // Name and comment both changed, yet CopyFrom() announces them with a single event.
    EXPECT_EQ((Log{"info"}), log.Entries());

    CActionInfo other("Load", "Loads a preset");
    target = other;
    // Equal although source has an icon and other has none.
    EXPECT_TRUE(source.IsEqual(other));
    EXPECT_EQ(nullptr, target.GetGraphics());
}

// --- CActionControl ---------------------------------------------------------------

class ActionControlTest : public ::testing::Test
{
protected:
    ActionControlTest()
    {
        first.GetInfo().SetName("First");
        second.GetInfo().SetName("Second");
    }

    // Fixture members outlive the controls created in the test bodies, which unsubscribe from
    // these actions when they are destroyed.
    CAction first;
    CAction second;
};

TEST_F(ActionControlTest, ConnectAnnouncesTheNewActionInOrder)
{
    struct SCase
    {
        const char* name;
        bool firstEnabled;
        bool secondEnabled;
        // The enabled entry is expected only where the two actions differ, since otherwise the
        // control's own state does not change.
        Log expected;
    };
    const SCase cases[] = {
        {"enabled to disabled", true, false, Log{"action:Second", "enabled:off", "info:Second"}},
        {"disabled to enabled", false, true, Log{"action:Second", "enabled:on", "info:Second"}},
        {"enabled to enabled", true, true, Log{"action:Second", "info:Second"}},
        {"disabled to disabled", false, false, Log{"action:Second", "info:Second"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        first.SetEnabled(c.firstEnabled);
        second.SetEnabled(c.secondEnabled);
        CActionControl control(first);
        EXPECT_EQ(c.firstEnabled, control.IsEnabled());
        CEventLog log;
        // Resolves the action anew at each event, so "action:Second" shows that the control
        // already points to the new action when it announces it.
        auto name = [&]() { return std::string(control.GetAction().GetInfo().GetName()); };
        log.Watch(control.GetActionChangedEvent(), "action", name);
        log.Watch(control.GetEnabledChangedEvent(), "enabled", [&]() { return control.IsEnabled() ? "on" : "off"; });
        log.Watch(control.GetInfoChangedEvent(), "info", name);

        control.Connect(second);
        EXPECT_EQ(c.expected, log.Entries());
        EXPECT_EQ(&second, &control.GetAction());
    }
}

TEST_F(ActionControlTest, RelaysTheFollowedActionOnly)
{
    CActionControl control(first);
    CEventLog log;
    log.Watch(control.GetEnabledChangedEvent(), "enabled");
    log.Watch(control.GetInfoChangedEvent(), "info");

    first.SetEnabled(false);
    first.GetInfo().SetName("Renamed");
    first.GetInfo().SetComment("Comment");
    EXPECT_EQ((Log{"enabled", "info", "info"}), log.Entries());
    EXPECT_FALSE(control.IsEnabled());

    control.Connect(second);
    // Connect() itself raises events on the watched control; they are dropped so that only later
    // relays are counted.
    log.Clear();
    first.SetEnabled(true);
    first.GetInfo().SetName("Ignored");
    EXPECT_TRUE(log.Entries().empty());
    second.SetEnabled(false);
    EXPECT_EQ((Log{"enabled"}), log.Entries());
}

TEST_F(ActionControlTest, GestureIsTheWidgetsOwn)
{
    std::string trace;
    CFunctionCommand run([&]() { trace += "run "; });
    first.SetCommand(&run, false);
    CActionControl control(first);
    CEventLog log;
    log.Watch(control.GetBeginCaptureEvent(), "begin");
    log.Watch(first.GetRunningChangedEvent(), "running");
    log.Watch(control.GetEndCaptureEvent(), "end");

    // How a widget runs an action.
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    // Beginning the gesture on the control does not start the action; the caller runs it
    // separately.
    EXPECT_FALSE(first.IsRunning());
    static_cast<Core::ICommand&>(control.GetAction()).Execute();
    control.EndCapture();
    // The two middle entries are the start and the end of the run, both inside the gesture.
    EXPECT_EQ((Log{"begin", "running", "running", "end"}), log.Entries());
    EXPECT_EQ("run ", trace);
}

TEST_F(ActionControlTest, TearDownEndsTheGestureAndUnsubscribes)
{
    CEventLog log;
    {
        auto control = std::make_unique<CActionControl>(first);
        log.Watch(control->GetEndCaptureEvent(), "end");
        control->BeginCapture();
        EXPECT_TRUE(HasListeners(first.GetEnabledChangedEvent()));
        EXPECT_TRUE(HasListeners(first.GetInfo().GetInfoChangedEvent()));
        // Destroyed while still captured: the end event fires from the teardown and its listener
        // is still called.
        control.reset();
        EXPECT_EQ((Log{"end"}), log.Entries());
        // The watched event died with the control, so the log has to drop its record of it instead
        // of disconnecting later.
        log.Forget();
    }
    EXPECT_FALSE(HasListeners(first.GetEnabledChangedEvent()));
    EXPECT_FALSE(HasListeners(first.GetInfo().GetInfoChangedEvent()));
    // With a subscription left behind, these two changes would call into the destroyed control.
    first.SetEnabled(false);
    first.GetInfo().SetName("after");
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
