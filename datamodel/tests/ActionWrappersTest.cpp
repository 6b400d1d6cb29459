// Actions over an owner's member functions: a direct one that asks its
// enabled function and runs at once, and a posted one that runs on its
// invoker, follows a source event for its enabled state and drops a run
// still queued when it goes.

#include "datamodel/controls/ActionWrappers.h"
#include "foundation/tests/support/TestTimerProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::DataModel::Objects;

namespace {

// Records how often it was run and whether the action looked running from inside the call. The
// action pointer may stay null, in which case only the runs are counted.
class COwner
{
public:
    void Run()
    {
        ++runs;
        if (action != nullptr)
            runningSeen = action->IsRunning();
    }
    bool CanRun() const { return allowed; }

    int runs = 0;
    bool allowed = true;
    bool runningSeen = false;
    const IConstAction* action = nullptr;
};

class CCounter
{
public:
    explicit CCounter(Core::IEventProvider& event) : m_event(event), m_command(this, &CCounter::Add)
    {
        m_event.Connect(m_command);
    }
    // The event is held by reference and has to be alive here, so tests declare a counter after
    // the provider it listens to.
    ~CCounter() { m_event.DisconnectAll(&m_command); }
    int count = 0;

private:
    void Add() { ++count; }
    Core::IEventProvider& m_event;
    Core::TCommand<CCounter> m_command;
};

TEST(ActionWrappersTest, ADirectActionRunsAtOnceOnlyWhileItsEnabledFunctionAllowsIt)
{
    COwner owner;
    TActionWrapper<COwner> action(&owner, &COwner::Run, &COwner::CanRun);
    // Set afterwards because the action needs the owner's address first.
    owner.action = &action;
    action.GetInfo().SetName("Run");
    EXPECT_STREQ(static_cast<const IConstAction&>(action).GetInfo().GetName(), "Run");
    CCounter running(action.GetRunningChangedEvent());

    action.Execute();
    EXPECT_EQ(owner.runs, 1);
    EXPECT_TRUE(owner.runningSeen) << "running around the call";
    EXPECT_FALSE(action.IsRunning());
    // One event when the run starts and one when it ends.
    EXPECT_EQ(running.count, 2);

    owner.allowed = false;
    // The function is asked on each call, so changing the owner's field is enough; SetEnabled() is
    // not involved.
    EXPECT_FALSE(action.IsEnabled());
    action.Execute();
    EXPECT_EQ(owner.runs, 1);
}

TEST(ActionWrappersTest, ADirectActionWithoutAnEnabledFunctionKeepsItsFlagAndTellsChanges)
{
    COwner owner;
    TActionWrapper<COwner> action(&owner, &COwner::Run);
    CCounter changes(action.GetEnabledChangedEvent());
    EXPECT_TRUE(action.IsEnabled());
    action.SetEnabled(false);
    // Repeats the current state and adds no event, so the count stays 1 until the action is
    // enabled again.
    action.SetEnabled(false);
    EXPECT_EQ(changes.count, 1);
    action.Execute();
    EXPECT_EQ(owner.runs, 0);
    action.SetEnabled(true);
    action.Execute();
    EXPECT_EQ(owner.runs, 1);
    EXPECT_EQ(changes.count, 2);
}

TEST(ActionWrappersTest, APostedActionRunsOnItsInvokerAndFollowsItsSourceEvent)
{
    COwner owner;
    Tavrel::Tests::CTestThreadInvoker invoker;
    Core::CEventProvider source;
    TConstAsyncActionWrapper<COwner> action(&invoker, &owner, &COwner::Run, &COwner::CanRun, &source);
    owner.action = &action;
    CCounter enabled(action.GetEnabledChangedEvent());
    CCounter running(action.GetRunningChangedEvent());

    action.Execute();
    EXPECT_EQ(owner.runs, 0) << "posted, not run";
    // Execute() goes through running once around the posting, and the queued run does so again
    // around the owner's function; that gives 2 events here and 4 after RunPending().
    EXPECT_EQ(running.count, 2) << "running while it posts";
    ASSERT_EQ(invoker.PendingCount(), 1u);
    invoker.RunPending();
    EXPECT_EQ(owner.runs, 1);
    EXPECT_TRUE(owner.runningSeen);
    EXPECT_EQ(running.count, 4);

    owner.allowed = false;
    EXPECT_FALSE(action.IsEnabled());
    // The change of owner.allowed raises nothing by itself; the source event is what makes the
    // action announce its enabled state.
    source.Notify();
    EXPECT_EQ(enabled.count, 1);
}

TEST(ActionWrappersTest, ARunStillQueuedWhenThePostedActionGoesDoesNothing)
{
    COwner owner;
    Tavrel::Tests::CTestThreadInvoker invoker;
    Core::CEventProvider source;
    {
        TConstAsyncActionWrapper<COwner> action(&invoker, &owner, &COwner::Run, nullptr, &source);
        EXPECT_TRUE(action.IsEnabled()) << "enabled without a function";
        action.Execute();
        // Two calls queue two runs; they are not merged into one.
        action.Execute();
    }
    // The entries stay in the queue after the action is gone, so each must notice this when it
    // runs and leave the owner alone.
    ASSERT_EQ(invoker.PendingCount(), 2u);
    invoker.RunPending();
    EXPECT_EQ(owner.runs, 0);
    source.Notify(); // disconnected: nothing reaches the action
}

} // namespace
