// Actions over an owner's member functions: a direct one that asks its
// enabled function and runs at once, and a posted one that runs on its
// invoker, follows a source event for its enabled state and drops a run
// still queued when it goes.

#include "datamodel/controls/ActionWrappers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::DataModel::Objects;

namespace {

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

// Keeps what is posted until the test runs it.
class CQueueInvoker : public System::IThreadInvoker
{
public:
    ~CQueueInvoker() override { Drop(); }
    bool Invoke(Core::ICommand* command, bool owned) override
    {
        command->Execute();
        if (owned)
            delete command;
        return true;
    }
    bool InvokeAsync(Core::ICommand* command, bool owned) override
    {
        m_queue.push_back({command, owned});
        return true;
    }
    bool IsInvokerThread() const override { return true; }
    std::size_t GetPendingCount() const { return m_queue.size(); }
    void RunAll()
    {
        std::vector<SEntry> queue;
        queue.swap(m_queue);
        for (SEntry& entry : queue)
        {
            entry.command->Execute();
            if (entry.owned)
                delete entry.command;
        }
    }

private:
    struct SEntry
    {
        Core::ICommand* command;
        bool owned;
    };
    void Drop()
    {
        for (SEntry& entry : m_queue)
            if (entry.owned)
                delete entry.command;
        m_queue.clear();
    }
    std::vector<SEntry> m_queue;
};

class CCounter
{
public:
    explicit CCounter(Core::IEventProvider& event) : m_event(event), m_command(this, &CCounter::Add)
    {
        m_event.Connect(m_command);
    }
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
    owner.action = &action;
    action.GetInfo().SetName("Run");
    EXPECT_STREQ(static_cast<const IConstAction&>(action).GetInfo().GetName(), "Run");
    CCounter running(action.GetRunningChangedEvent());

    action.Execute();
    EXPECT_EQ(owner.runs, 1);
    EXPECT_TRUE(owner.runningSeen) << "running around the call";
    EXPECT_FALSE(action.IsRunning());
    EXPECT_EQ(running.count, 2);

    owner.allowed = false;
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
    CQueueInvoker invoker;
    Core::CEventProvider source;
    TConstAsyncActionWrapper<COwner> action(&invoker, &owner, &COwner::Run, &COwner::CanRun, &source);
    owner.action = &action;
    CCounter enabled(action.GetEnabledChangedEvent());
    CCounter running(action.GetRunningChangedEvent());

    action.Execute();
    EXPECT_EQ(owner.runs, 0) << "posted, not run";
    EXPECT_EQ(running.count, 2) << "running while it posts";
    ASSERT_EQ(invoker.GetPendingCount(), 1u);
    invoker.RunAll();
    EXPECT_EQ(owner.runs, 1);
    EXPECT_TRUE(owner.runningSeen);
    EXPECT_EQ(running.count, 4);

    owner.allowed = false;
    EXPECT_FALSE(action.IsEnabled());
    source.Notify();
    EXPECT_EQ(enabled.count, 1);
}

TEST(ActionWrappersTest, ARunStillQueuedWhenThePostedActionGoesDoesNothing)
{
    COwner owner;
    CQueueInvoker invoker;
    Core::CEventProvider source;
    {
        TConstAsyncActionWrapper<COwner> action(&invoker, &owner, &COwner::Run, nullptr, &source);
        EXPECT_TRUE(action.IsEnabled()) << "enabled without a function";
        action.Execute();
        action.Execute();
    }
    ASSERT_EQ(invoker.GetPendingCount(), 2u);
    invoker.RunAll();
    EXPECT_EQ(owner.runs, 0);
    source.Notify(); // disconnected: nothing reaches the action
}

} // namespace
