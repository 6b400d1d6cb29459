/*
 * Checks the timer and invoker classes that spread or defer command calls. Most tests use a
 * provider and an invoker that are driven by hand: the provider records start and stop calls and
 * fires on Tick, and the invoker holds posted commands until RunPending. Periods, batches and
 * dropped ticks can therefore be counted exactly without waiting for real time. Recurring themes
 * are who deletes a command and what happens to a delivery that is still queued when its timer
 * stops. The threaded timer tests at the end use a real timer thread and wait for its posts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/system/ThreadInvokerSerializer.h"
#include "foundation/system/ThreadedTimer.h"
#include "foundation/system/TimerCommandAdapter.h"
#include "foundation/system/TimerSerializer.h"
#include "foundation/system/TimerWithThreadSynchronization.h"
#include "foundation/tests/support/TestTimerProvider.h"

using Tavrel::Core::ICommand;
using Tavrel::System::CThreadInvokerSerializer;
using Tavrel::System::CThreadedTimer;
using Tavrel::System::CTimerCommandAdapter;
using Tavrel::System::CTimerSerializer;
using Tavrel::System::CTimerWithThreadSynchronization;
using Tavrel::Tests::CCountingCommand;
using Tavrel::Tests::CTestThreadInvoker;
using Tavrel::Tests::CTestTimerProvider;

namespace {

// Counts the notifications of an event provider.
struct CNotificationCounter {
    void OnNotify() { ++count; }
    int count = 0;
    // The command is bound to this object's address, so a copy of the counter would still count
    // into the original.
    Tavrel::Core::TCommand<CNotificationCounter> command{this, &CNotificationCounter::OnNotify};
};

// Appends its name to a shared log when it runs.
struct CLoggingCommand : ICommand {
    CLoggingCommand(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void Execute() override
    {
        // The name is logged before the action runs, so the log shows the order in which commands
        // started, even when an action posts or stops something.
        log.push_back(name);
        if (action)
            action();
    }
    std::vector<std::string>& log;
    std::string name;
    std::function<void()> action;
};

// ---------------------------------------------------------------------------
// CTimerSerializer

class TimerSerializerTest : public ::testing::Test {
protected:
    // Declared before the serializer that points to it, so it is destroyed after it.
    CTestTimerProvider provider;
    CTimerSerializer serializer{&provider};
    CNotificationCounter enabledChanges;

    void SetUp() override { serializer.GetEnabledChangedEvent().Connect(enabledChanges.command); }
    // The period of the underlying timer, -1 when it is stopped.
    int Tick() const { return provider.PeriodOf(&serializer); }
};

TEST_F(TimerSerializerTest, PeriodsRoundUpToMultiplesOfTenWithAtLeastTen)
{
    // Periods are rounded up: 25 becomes 30 and 1001 becomes 1010, while zero and negative values
    // become 10. INT_MAX is the exception: the next multiple of ten does not fit in an int, so it
    // ends at 2147483640, the greatest one that does.
    const struct {
        int requested;
        int tick;
    } cases[] = {
        {-5, 10}, {0, 10}, {1, 10}, {5, 10}, {10, 10}, {11, 20}, {20, 20},
        {25, 30}, {95, 100}, {1001, 1010}, {INT_MAX, INT_MAX / 10 * 10},
    };
    for (const auto& c : cases) {
        // A fresh pair for each row, because timers left from an earlier row would change the
        // common divisor.
        CTestTimerProvider localProvider;
        CTimerSerializer local(&localProvider);
        CCountingCommand command;
        local.StartTimer(c.requested, &command);
        EXPECT_EQ(c.tick, localProvider.PeriodOf(&local)) << "requested " << c.requested;
        EXPECT_EQ(c.tick, CTimerSerializer::RoundPeriod(c.requested)) << "requested " << c.requested;
        // Takes the underlying timer off the provider while the command still exists; declared
        // last, the command is destroyed first.
        local.SetEnabled(false);
    }
}

TEST_F(TimerSerializerTest, TickFollowsGreatestCommonDivisorOfPeriods)
{
    CCountingCommand a, b;
    serializer.StartTimer(30, &a);
    EXPECT_EQ(30, Tick());
    EXPECT_EQ(2, enabledChanges.count); // disable-enable pair restarts the timer

    serializer.StartTimer(45, &b); // period 50
    // The divisor of 30 and 50 is 10. Without the 30 timer only 50 is left, so the tick grows
    // again below. Each change of tick adds two notifications, one for disabling and one for
    // enabling.
    EXPECT_EQ(10, Tick());
    EXPECT_EQ(4, enabledChanges.count);

    serializer.StopTimer(&a, false);
    EXPECT_EQ(50, Tick());
    EXPECT_EQ(6, enabledChanges.count);

    serializer.StopTimer(&b, false);
    EXPECT_EQ(-1, Tick());
    EXPECT_EQ(0u, provider.TimerCount());
    EXPECT_EQ(6, enabledChanges.count); // stopping the last one does not notify
    ASSERT_FALSE(provider.calls.empty());
    EXPECT_FALSE(provider.calls.back().start);
    // The command behind the underlying timer is the serializer itself, so the provider must not
    // be told to delete it.
    EXPECT_FALSE(provider.calls.back().deleteCommand);
}

TEST_F(TimerSerializerTest, UnchangedTickDoesNotRestartUnderlyingTimer)
{
    CCountingCommand a, b;
    serializer.StartTimer(20, &a);
    const size_t calls = provider.calls.size();
    serializer.StartTimer(40, &b); // gcd stays 20
    // The number of recorded provider calls is compared, since a stop and a start with the same
    // period would leave the tick looking untouched.
    EXPECT_EQ(calls, provider.calls.size());
    EXPECT_EQ(20, Tick());
}

TEST_F(TimerSerializerTest, CommandsRunWhenTheirPeriodHasElapsed)
{
    CCountingCommand a, b;
    std::vector<int> aTicks, bTicks;
    int tick = 0;
    a.action = [&] { aTicks.push_back(tick); };
    b.action = [&] { bTicks.push_back(tick); };
    serializer.StartTimer(30, &a);
    serializer.StartTimer(50, &b);
    ASSERT_EQ(10, Tick());
    // The callbacks capture this variable, so they record the tick they ran in. At 10 ms per tick
    // the 30 ms command is due on every third tick and the 50 ms one on every fifth; on tick 15
    // both run.
    for (tick = 1; tick <= 15; ++tick)
        provider.Tick(&serializer);
    EXPECT_EQ((std::vector<int>{3, 6, 9, 12, 15}), aTicks);
    EXPECT_EQ((std::vector<int>{5, 10, 15}), bTicks);
}

TEST_F(TimerSerializerTest, CommandStoppingTimersDuringTickKeepsTheWalkSound)
{
    // a stops itself, b stops c (the entry after it): d still runs in the
    // same tick, c does not.
    CCountingCommand a, b, c, d;
    a.action = [&] { serializer.StopTimer(&a, false); };
    b.action = [&] { serializer.StopTimer(&c, false); };
    // Started in this order so that c comes after b in the walk and has not run yet when b stops
    // it. In the second tick b stops c once more, which must have no effect.
    for (CCountingCommand* command : {&a, &b, &c, &d})
        serializer.StartTimer(10, command);
    provider.Tick(&serializer);
    EXPECT_EQ(1, a.runs);
    EXPECT_EQ(1, b.runs);
    EXPECT_EQ(0, c.runs);
    EXPECT_EQ(1, d.runs);
    provider.Tick(&serializer);
    EXPECT_EQ(1, a.runs);
    EXPECT_EQ(2, b.runs);
    EXPECT_EQ(2, d.runs);
}

TEST_F(TimerSerializerTest, CommandDeletingItselfDuringTick)
{
    bool deleted = false;
    auto* self = new CCountingCommand(&deleted);
    CCountingCommand next;
    // When this StopTimer returns the command no longer exists, although the serializer is still
    // in the middle of running it. The walk must go on to the next entry without touching it; the
    // deleted flag lives outside the command so it can be checked.
    self->action = [&] { serializer.StopTimer(self, true); };
    serializer.StartTimer(10, self);
    serializer.StartTimer(10, &next);
    provider.Tick(&serializer);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(1, next.runs);
}

TEST_F(TimerSerializerTest, StartingATimedCommandAgainRestartsItsEntry)
{
    CCountingCommand a, fine;
    serializer.StartTimer(10, &fine); // keeps the tick at 10
    serializer.StartTimer(20, &a);
    provider.Tick(&serializer); // elapsed 10
    // Without the restart the next tick would bring a to 20 ms and run it. With it the elapsed
    // time is only 10 ms there, and the first run comes one tick later.
    serializer.StartTimer(20, &a); // one entry, elapsed back to 0
    provider.Tick(&serializer);
    EXPECT_EQ(0, a.runs);
    provider.Tick(&serializer);
    EXPECT_EQ(1, a.runs); // once per period: no second entry
    provider.Tick(&serializer, 2);
    EXPECT_EQ(2, a.runs);

    // A new period replaces the old one, and the tick follows it.
    serializer.StopTimer(&fine, false);
    serializer.StartTimer(50, &a);
    // Had the old period of 20 stayed next to the new one, the divisor would be 10 instead of 50.
    EXPECT_EQ(50, Tick());
    // One StopTimer removes the timer entirely.
    serializer.StopTimer(&a, false);
    EXPECT_EQ(-1, Tick());
}

TEST_F(TimerSerializerTest, DisabledSerializerKeepsItsTickButNoUnderlyingTimer)
{
    CCountingCommand a;
    serializer.SetEnabled(false);
    EXPECT_EQ(1, enabledChanges.count);
    serializer.SetEnabled(false); // unchanged: nothing
    EXPECT_EQ(1, enabledChanges.count);

    // Timers can be added while disabled. The period is kept, but nothing reaches the provider and
    // no notification is sent until the serializer is enabled again.
    serializer.StartTimer(30, &a);
    EXPECT_EQ(-1, Tick());
    EXPECT_EQ(1, enabledChanges.count);

    serializer.SetEnabled(true);
    EXPECT_EQ(30, Tick());
    EXPECT_TRUE(serializer.IsEnabled());
    EXPECT_EQ(2, enabledChanges.count);
}

TEST_F(TimerSerializerTest, StopTimerDeletesCommandWhenAskedEvenWithoutTimer)
{
    bool deleted = false;
    // The request to delete holds even for a command that was never started, so a caller that
    // passes true gives up the command in either case.
    serializer.StopTimer(new CCountingCommand(&deleted), true);
    EXPECT_TRUE(deleted);
    serializer.StopTimer(nullptr, true); // nothing
    EXPECT_EQ(-1, Tick());
}

TEST_F(TimerSerializerTest, ResetElapsedTimesAndSetTimerProvider)
{
    CCountingCommand a, fine;
    serializer.StartTimer(10, &fine); // keeps the tick at 10
    serializer.StartTimer(30, &a);
    provider.Tick(&serializer, 2);
    // The 30 ms command had reached 20 ms. Two more ticks after the reset bring it to 20 ms again,
    // so it has not run; without the reset it would have run on the first of them.
    serializer.ResetElapsedTimes();
    provider.Tick(&serializer, 2);
    EXPECT_EQ(0, a.runs);

    CTestTimerProvider other;
    // The running timer moves along: it is stopped on the old provider and started on the new one
    // with the same tick.
    serializer.SetTimerProvider(&other);
    EXPECT_EQ(-1, provider.PeriodOf(&serializer));
    EXPECT_EQ(10, other.PeriodOf(&serializer));
    // The new provider is local and is destroyed before the serializer, a member of the fixture,
    // so the timer is taken off it first.
    serializer.SetEnabled(false);
}

// ---------------------------------------------------------------------------
// CTimerCommandAdapter

TEST(TimerCommandAdapterTest, RequestsBetweenTicksCoalesceIntoOneRun)
{
    CTestTimerProvider provider;
    CCountingCommand command;
    CTimerCommandAdapter adapter(&provider, &command, false);
    ASSERT_EQ(1u, provider.TimerCount());
    ASSERT_EQ(50, adapter.GetRefreshTime());

    // Execute only notes a request. The provider's next tick runs the command once for the three
    // calls and clears the request, so the tick after that finds nothing to do.
    adapter.Execute();
    adapter.Execute();
    adapter.Execute();
    EXPECT_EQ(0, command.runs);
    provider.TickAll();
    EXPECT_EQ(1, command.runs);
    provider.TickAll();
    EXPECT_EQ(1, command.runs);
}

TEST(TimerCommandAdapterTest, SuspendedRequestStaysPending)
{
    CTestTimerProvider provider;
    CCountingCommand command;
    CTimerCommandAdapter adapter(&provider, &command, false);
    adapter.Execute();
    adapter.Suspend(true);
    EXPECT_TRUE(adapter.IsSuspended());
    // A tick during suspension neither runs the command nor uses up the request; the first tick
    // after resuming delivers it.
    provider.TickAll();
    EXPECT_EQ(0, command.runs);
    adapter.Suspend(false);
    provider.TickAll();
    EXPECT_EQ(1, command.runs);
}

TEST(TimerCommandAdapterTest, RefreshTimeReplacesTickAndTeardownReleasesAll)
{
    CTestTimerProvider provider;
    bool deleted = false;
    auto* command = new CCountingCommand(&deleted);
    {
        CTimerCommandAdapter adapter(&provider, command, true);
        adapter.SetRefreshTime(20);
        EXPECT_EQ(20, adapter.GetRefreshTime());
        ASSERT_EQ(1u, provider.TimerCount());
        ASSERT_GE(provider.calls.size(), 3u);
        // The recorded calls are, in order, the start at construction, the stop of the old tick
        // and the start with 20 ms.
        EXPECT_FALSE(provider.calls[1].start);
        EXPECT_TRUE(provider.calls[1].deleteCommand); // the old tick command is deleted
        EXPECT_EQ(20, provider.calls[2].periodMs);

        adapter.Execute();
        provider.TickAll();
        // Read inside the block, because the adapter owns the command and deletes it at the
        // closing brace.
        EXPECT_EQ(1, command->runs);
    }
    EXPECT_EQ(0u, provider.TimerCount());
    EXPECT_TRUE(deleted);
}

// ---------------------------------------------------------------------------
// CThreadInvokerSerializer

class ThreadInvokerSerializerTest : public ::testing::Test {
protected:
    CTestThreadInvoker invoker;
    CTestTimerProvider provider;
    // Declared after the invoker and the provider it uses, so it is destroyed before them.
    CThreadInvokerSerializer serializer{&invoker, &provider, 50};
    std::vector<std::string> log;
};

TEST_F(ThreadInvokerSerializerTest, PostsWaitUntilStartedThenRunInOneBatchInOrder)
{
    CLoggingCommand a(log, "a"), b(log, "b");
    ASSERT_TRUE(serializer.InvokeAsync(&a, false));
    ASSERT_TRUE(serializer.InvokeAsync(&b, false));
    EXPECT_EQ(0u, provider.TimerCount());
    // Calls the serializer directly, as its provider would on a tick. The queue must survive this
    // and keep its order until Start.
    serializer.Execute(); // a tick while disabled runs nothing
    EXPECT_TRUE(log.empty());

    serializer.Start();
    EXPECT_EQ(50, provider.PeriodOf(&serializer));
    provider.Tick(&serializer);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log);
    provider.Tick(&serializer);
    EXPECT_EQ(2u, log.size());
    serializer.Stop();
    EXPECT_EQ(0u, provider.TimerCount());
}

TEST_F(ThreadInvokerSerializerTest, PostsDuringBatchRunInSameBatchAndStopEndsIt)
{
    CLoggingCommand a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d");
    // In the first tick a runs and adds c behind b and d. Then b stops the serializer, which ends
    // the batch and leaves d and c queued. After the second Start they run in that order, giving
    // a, b, d, c.
    a.action = [&] { serializer.InvokeAsync(&c, false); };
    b.action = [&] { serializer.Stop(); };
    serializer.InvokeAsync(&a, false);
    serializer.InvokeAsync(&b, false);
    serializer.InvokeAsync(&d, false);
    serializer.Start();
    provider.Tick(&serializer);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log);

    serializer.Start();
    provider.Tick(&serializer);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "d", "c"}), log);
    serializer.Stop();
}

TEST_F(ThreadInvokerSerializerTest, InvokeGoesStraightToUnderlyingInvoker)
{
    CLoggingCommand a(log, "a");
    // The serializer is not started and no tick has fired, so the log entry shows that the call
    // does not pass through the queue.
    EXPECT_TRUE(serializer.Invoke(&a, false));
    EXPECT_EQ(1u, log.size());
    EXPECT_TRUE(serializer.IsInvokerThread());

    CThreadInvokerSerializer orphan(nullptr, &provider, 50);
    bool deleted = false;
    // With no invoker the call fails, yet an owned command is still deleted. The caller must not
    // delete it after a false result.
    EXPECT_FALSE(orphan.Invoke(new CCountingCommand(&deleted), true));
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(orphan.IsInvokerThread());
}

TEST_F(ThreadInvokerSerializerTest, RefreshTimeReregistersOnlyWhenEnabled)
{
    serializer.SetRefreshTime(20);
    EXPECT_EQ(20, serializer.GetRefreshTime());
    // Before Start the new time is only stored, with no call to the provider. Once started, a
    // change has to replace the registered timer.
    EXPECT_TRUE(provider.calls.empty());
    serializer.Start();
    serializer.SetRefreshTime(30);
    EXPECT_EQ(30, provider.PeriodOf(&serializer));
    serializer.Stop();
}

TEST_F(ThreadInvokerSerializerTest, DiscardedCommandsAreDeletedOnlyWhenOwned)
{
    bool ownedDeleted = false, lentDeleted = false;
    CCountingCommand lent(&lentDeleted);
    {
        CTestTimerProvider localProvider;
        CThreadInvokerSerializer local(&invoker, &localProvider, 50);
        local.InvokeAsync(new CCountingCommand(&ownedDeleted), true);
        local.InvokeAsync(&lent, false);
        // Clearing drops both commands without running them. The owned one is deleted and the lent
        // one is left to its owner.
        local.ClearQueue();
        EXPECT_TRUE(ownedDeleted);
        EXPECT_FALSE(lentDeleted);

        // Reset so that the check after the block detects the deletion of the second owned
        // command, which is still queued when the serializer is destroyed.
        ownedDeleted = false;
        local.InvokeAsync(new CCountingCommand(&ownedDeleted), true);
        local.Start();
        // Teardown while started also takes the serializer off its provider.
    }
    EXPECT_TRUE(ownedDeleted);
    EXPECT_FALSE(lentDeleted);
    EXPECT_EQ(0, lent.runs);
}

// ---------------------------------------------------------------------------
// CTimerWithThreadSynchronization

class TimerWithThreadSynchronizationTest : public ::testing::Test {
protected:
    CTestTimerProvider provider;
    CTestThreadInvoker invoker;
    CTimerWithThreadSynchronization timers{&provider, &invoker};
    CCountingCommand command;

    // The adapter registered on the provider for the command.
    ICommand* Adapter() const
    {
        // Searches from the newest call backwards and skips stops, so after a restart it returns
        // the adapter of the latest start.
        for (auto it = provider.calls.rbegin(); it != provider.calls.rend(); ++it)
            if (it->start)
                return it->command;
        return nullptr;
    }
};

TEST_F(TimerWithThreadSynchronizationTest, TicksAreDroppedWhileADeliveryWaitsAtMostSixteenInARow)
{
    timers.StartTimer(10, &command);
    ICommand* adapter = Adapter();
    ASSERT_NE(nullptr, adapter);
    ASSERT_EQ(10, provider.PeriodOf(adapter));

    // The invoker's thread is blocked for 20 ticks: tick 1 posts, ticks 2 to
    // 17 are dropped, tick 18 posts again, ticks 19 and 20 are dropped.
    std::vector<size_t> pendingAfterTick;
    for (int tick = 1; tick <= 20; ++tick) {
        provider.Tick(adapter);
        pendingAfterTick.push_back(invoker.PendingCount());
    }
    // The index is one less than the tick number: index 16 is tick 17, the last of the sixteen
    // dropped in a row, and index 17 is tick 18, which posts the second delivery.
    EXPECT_EQ(1u, pendingAfterTick[0]);
    EXPECT_EQ(1u, pendingAfterTick[16]);
    EXPECT_EQ(2u, pendingAfterTick[17]);
    EXPECT_EQ(2u, pendingAfterTick[19]);
    EXPECT_EQ(0, command.runs);

    // Twenty ticks have become two deliveries, so a blocked thread catches up with two runs and
    // not with twenty.
    EXPECT_EQ(2u, invoker.RunPending());
    EXPECT_EQ(2, command.runs);

    // With the delivery done, the next tick is handed over again.
    provider.Tick(adapter);
    EXPECT_EQ(1u, invoker.RunPending());
    EXPECT_EQ(3, command.runs);
    timers.StopTimer(&command, false);
}

TEST_F(TimerWithThreadSynchronizationTest, DeliveryOfAStoppedTimerDoesNothing)
{
    timers.StartTimer(10, &command);
    ICommand* adapter = Adapter();
    provider.Tick(adapter);
    timers.StopTimer(&command, false);
    EXPECT_EQ(0u, provider.TimerCount());
    ASSERT_FALSE(provider.calls.back().start);
    EXPECT_TRUE(provider.calls.back().deleteCommand); // the adapter is deleted by the provider
    // The queued delivery is still executed by the invoker, which is why it is counted, but it
    // must find its timer stopped. It cannot rely on the adapter, which is gone by now.
    EXPECT_EQ(1u, invoker.RunPending());
    EXPECT_EQ(0, command.runs);
}

TEST_F(TimerWithThreadSynchronizationTest, StartingAgainRestartsTheSameAdapter)
{
    timers.StartTimer(10, &command);
    ICommand* first = Adapter();
    timers.StartTimer(30, &command);
    // A second start with the same command changes the period on the existing adapter, so there is
    // one timer and one StopTimer ends it.
    EXPECT_EQ(first, Adapter());
    EXPECT_EQ(1u, provider.TimerCount());
    EXPECT_EQ(30, provider.PeriodOf(first));

    timers.StartTimer(10, nullptr); // nothing
    EXPECT_EQ(1u, provider.TimerCount());

    bool deleted = false;
    // This command was never started, so no timer is affected, but the request to delete it is
    // still honoured.
    timers.StopTimer(new CCountingCommand(&deleted), true);
    EXPECT_TRUE(deleted);
    timers.StopTimer(&command, false);
}

TEST_F(TimerWithThreadSynchronizationTest, DeliveryQueuedAtTeardownDoesNothing)
{
    CTestTimerProvider localProvider;
    {
        CTimerWithThreadSynchronization local(&localProvider, &invoker);
        local.StartTimer(10, &command);
        localProvider.TickAll();
        // Makes sure a delivery is really waiting before the timers object is destroyed. The
        // invoker belongs to the fixture and outlives it, so the delivery runs later without its
        // timer.
        ASSERT_EQ(1u, invoker.PendingCount());
    }
    EXPECT_EQ(1u, invoker.RunPending());
    EXPECT_EQ(0, command.runs);
}

TEST_F(TimerWithThreadSynchronizationTest, TeardownTakesRemainingAdaptersOffTheProvider)
{
    CTestTimerProvider localProvider;
    {
        CTimerWithThreadSynchronization local(&localProvider, &invoker);
        local.StartTimer(10, &command);
        EXPECT_EQ(1u, localProvider.TimerCount());
    }
    // The command was not stopped beforehand, so the destructor itself has to remove the adapter;
    // otherwise the provider would keep a timer for an object that no longer exists.
    EXPECT_EQ(0u, localProvider.TimerCount());
}

// ---------------------------------------------------------------------------
// CThreadedTimer (a real timer thread; waits are on events, bounded)

TEST(ThreadedTimerTest, EnablingTwiceNotifiesOnce)
{
    CTestThreadInvoker invoker;
    CThreadedTimer timer(&invoker, false);
    CNotificationCounter changes;
    timer.GetEnabledChangedEvent().Connect(changes.command);
    EXPECT_FALSE(timer.IsEnabled());
    timer.SetEnabled(true);
    // Setting the current state again sends no notification, so the two pairs of calls count 1 and
    // then 2.
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.IsEnabled());
    EXPECT_EQ(1, changes.count);
    timer.SetEnabled(false);
    timer.SetEnabled(false);
    EXPECT_EQ(2, changes.count);
}

TEST(ThreadedTimerTest, TicksAreMeasuredOnItsThreadAndRunOnTheInvokersThread)
{
    CTestThreadInvoker invoker;
    CCountingCommand command;
    int runsWhenStopped = 0;
    {
        CThreadedTimer timer(&invoker, true);
        timer.StartTimer(1, &command);

        ASSERT_TRUE(invoker.WaitForPending(1));
        // The timer thread only posts. Commands run inside RunPending, which is called here on the
        // test thread, so the count is still 0 after a post has arrived.
        EXPECT_EQ(0, command.runs); // nothing runs on the timer thread
        invoker.RunPending();
        EXPECT_GE(command.runs, 1);

        // Disabled: the timer thread has ended, nothing more is handed over.
        timer.SetEnabled(false);
        // Runs what was posted before the timer was disabled, so that the count taken next is a
        // stable baseline for the comparison after enabling.
        invoker.RunPending();
        const int runs = command.runs;
        EXPECT_EQ(0u, invoker.PendingCount());

        // Enabled again: ticks come back.
        timer.SetEnabled(true);
        ASSERT_TRUE(invoker.WaitForPending(1));
        invoker.RunPending();
        EXPECT_GT(command.runs, runs);

        timer.StopTimer(&command, false);
        // Taken after StopTimer and before the timer is destroyed; deliveries still queued from
        // before must not raise it.
        runsWhenStopped = command.runs;
    }
    // Ticks posted before the stop are run, not discarded, after the timer
    // is gone: they must do nothing.
    invoker.RunPending();
    EXPECT_EQ(runsWhenStopped, command.runs);
}

// Ticks already queued on the invoker when a timer is destroyed reach nothing
// of it, whether or not its command was stopped first.
TEST(ThreadedTimerTest, TicksQueuedWhenTheTimerIsDestroyedDoNothing)
{
    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped first" : "destroyed running");
        CTestThreadInvoker invoker;
        CCountingCommand command;
        {
            CThreadedTimer timer(&invoker, true);
            timer.StartTimer(10, &command);
            ASSERT_TRUE(invoker.WaitForPending(1));
            if (stopFirst)
                timer.StopTimer(&command, false);
        }
        // At least one delivery must have been waiting, otherwise the zero run count below would
        // prove nothing about queued ticks.
        EXPECT_GE(invoker.RunPending(), 1u);
        EXPECT_EQ(0, command.runs);
    }
}

} // namespace
