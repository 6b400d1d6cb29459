#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/Command.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/MessageLoop.h"
#include "foundation/system/SingletonInstance.h"
#include "foundation/system/WaitableEvent.h"
#include "foundation/tests/support/TestTimerProvider.h"

namespace Tavrel::System {

// Reads the loop's queue and timer table under their locks.
struct CMessageLoopTestPeer {
    static size_t QueueSize(CMessageLoop& loop)
    {
        Core::CAutoLock lock(loop.m_queueLock);
        return loop.m_queue.size();
    }
    static size_t TimerCount(CMessageLoop& loop)
    {
        Core::CAutoLock lock(loop.m_timerLock);
        return loop.m_timers.size();
    }
    static bool HasTimer(CMessageLoop& loop, Core::ICommand* command)
    {
        Core::CAutoLock lock(loop.m_timerLock);
        return loop.m_timers.count(command) != 0;
    }
    // How often the body has come back from its wait; read on the loop thread.
    static uint64_t WakeUps(const CMessageLoop& loop) { return loop.m_wakeUps; }
    static uint64_t PeriodTicks(CMessageLoop& loop, Core::ICommand* command)
    {
        Core::CAutoLock lock(loop.m_timerLock);
        auto found = loop.m_timers.find(command);
        return found == loop.m_timers.end() ? 0 : found->second->periodTicks;
    }
};

} // namespace Tavrel::System

namespace {

using Tavrel::Core::ICommand;
using Tavrel::System::CEvent;
using Tavrel::System::CMessageLoop;
using Tavrel::System::CMessageLoopTestPeer;
using Tavrel::System::CMessageLoopThread;
using Tavrel::Tests::CCountingCommand;

// Bound for every wait, so that a fault fails the test instead of hanging it.
const int kWaitMs = 20000;

// Yields until the condition holds or the bound passes; true when it holds.
template <class Condition>
bool SpinUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Appends its name to a log guarded by the loop thread's ordering; sets an
// event when it has run.
struct CLoggingCommand : ICommand {
    CLoggingCommand(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void Execute() override
    {
        log.push_back(name);
        if (action)
            action();
        done.Set();
    }
    std::vector<std::string>& log;
    std::string name;
    std::function<void()> action;
    CEvent done{false};
};

class MessageLoopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loop.Start()); }

    // Returns once the loop has finished the command it runs, so that what
    // that command touches may go out of scope.
    void Drain()
    {
        CCountingCommand noop;
        loop.Invoke(&noop, false);
    }

    CMessageLoop loop;
    std::vector<std::string> log;
};

TEST_F(MessageLoopTest, InvokeFromAnotherThreadRunsOnLoopThreadAndReturnsAfterRun)
{
    EXPECT_TRUE(loop.IsRunning());
    EXPECT_FALSE(loop.IsInvokerThread());
    CCountingCommand command;
    bool onLoopThread = false;
    command.action = [&] { onLoopThread = loop.IsInvokerThread(); };
    EXPECT_TRUE(loop.Invoke(&command, false));
    EXPECT_EQ(1, command.runs);
    EXPECT_TRUE(onLoopThread);
}

TEST_F(MessageLoopTest, InvokeOnLoopThreadRunsAtOnceAheadOfQueuedCommands)
{
    CLoggingCommand a(log, "a"), b(log, "b"), c(log, "c");
    a.action = [&] {
        loop.InvokeAsync(&b, false);
        EXPECT_TRUE(loop.Invoke(&c, false));
        log.push_back("a returned");
    };
    loop.InvokeAsync(&a, false);
    ASSERT_TRUE(b.done.Wait(kWaitMs));
    Drain();
    EXPECT_EQ((std::vector<std::string>{"a", "c", "a returned", "b"}), log);
}

TEST_F(MessageLoopTest, AsyncPostsRunInOrderAndSyncInvokeGoesAheadOfThem)
{
    // The loop is busy with `busy` while a and b are posted, then c is
    // invoked from another thread.
    CEvent entered(false), gate(false);
    CLoggingCommand busy(log, "busy"), a(log, "a"), b(log, "b"), c(log, "c");
    busy.action = [&] {
        entered.Set();
        gate.Wait(kWaitMs);
    };
    loop.InvokeAsync(&busy, false);
    ASSERT_TRUE(entered.Wait(kWaitMs));
    loop.InvokeAsync(&a, false);
    loop.InvokeAsync(&b, false);
    std::thread invoker([&] { loop.Invoke(&c, false); });
    EXPECT_TRUE(SpinUntil([&] { return CMessageLoopTestPeer::QueueSize(loop) == 3; }));
    gate.Set();
    invoker.join();
    ASSERT_TRUE(b.done.Wait(kWaitMs));
    Drain();
    EXPECT_EQ((std::vector<std::string>{"busy", "c", "a", "b"}), log);
}

TEST_F(MessageLoopTest, OwnedCommandsAreDeletedOnceRun)
{
    // Invoke from another thread: released before Invoke returns.
    bool deleted = false;
    auto* invoked = new CCountingCommand(&deleted);
    loop.Invoke(invoked, true);
    EXPECT_TRUE(deleted);

    // Invoke on the loop thread: at once.
    bool innerDeleted = false, innerDeletedAtReturn = false;
    CCountingCommand outer;
    outer.action = [&] {
        loop.Invoke(new CCountingCommand(&innerDeleted), true);
        innerDeletedAtReturn = innerDeleted;
    };
    loop.Invoke(&outer, false);
    EXPECT_TRUE(innerDeletedAtReturn);

    // InvokeAsync: deleted after running, before the next item runs.
    bool asyncDeleted = false, asyncDeletedBeforeNext = false;
    loop.InvokeAsync(new CCountingCommand(&asyncDeleted), true);
    CLoggingCommand next(log, "next");
    next.action = [&] { asyncDeletedBeforeNext = asyncDeleted; };
    loop.InvokeAsync(&next, false);
    ASSERT_TRUE(next.done.Wait(kWaitMs));
    Drain();
    EXPECT_TRUE(asyncDeletedBeforeNext);

    EXPECT_FALSE(loop.Invoke(nullptr, true));
    EXPECT_FALSE(loop.InvokeAsync(nullptr, true));
}

TEST(MessageLoopLifecycleTest, QueuedCommandsWaitForStartAndAreDiscardedAtTeardown)
{
    std::vector<std::string> log;
    {
        CLoggingCommand a(log, "a"); // outlives the loop that runs it
        CMessageLoop loop;
        loop.InvokeAsync(&a, false);
        EXPECT_FALSE(loop.IsRunning());
        ASSERT_TRUE(loop.Start());
        ASSERT_TRUE(a.done.Wait(kWaitMs));
        EXPECT_EQ(1u, log.size());
    }

    bool ownedDeleted = false, lentDeleted = false;
    CCountingCommand lent(&lentDeleted);
    auto* owned = new CCountingCommand(&ownedDeleted);
    {
        CMessageLoop loop;
        loop.InvokeAsync(owned, true);
        loop.InvokeAsync(&lent, false);
    }
    EXPECT_TRUE(ownedDeleted);
    EXPECT_FALSE(lentDeleted);
    EXPECT_EQ(0, lent.runs);
}

TEST_F(MessageLoopTest, StopFromInsideACommandReturnsAtOnceAndLoopEndsAfterIt)
{
    bool stopReturned = false;
    CEvent afterStop(false);
    CLoggingCommand a(log, "a"), b(log, "b");
    a.action = [&] {
        loop.Stop();
        stopReturned = true;
        afterStop.Set();
    };
    loop.InvokeAsync(&a, false);
    loop.InvokeAsync(&b, false);
    ASSERT_TRUE(afterStop.Wait(kWaitMs));
    loop.Stop(); // waits for the loop thread to end
    EXPECT_TRUE(stopReturned);
    EXPECT_FALSE(loop.IsRunning());
    EXPECT_EQ((std::vector<std::string>{"a"}), log);

    // b stayed queued and runs once the loop runs again.
    ASSERT_TRUE(loop.Start());
    ASSERT_TRUE(b.done.Wait(kWaitMs));
    Drain();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log);
}

TEST_F(MessageLoopTest, RequestStopThenStartAgain)
{
    loop.RequestStop();
    ASSERT_TRUE(SpinUntil([&] { return !loop.IsRunning(); }));
    ASSERT_TRUE(loop.Start());
    CCountingCommand command;
    loop.Invoke(&command, false);
    EXPECT_EQ(1, command.runs);
}

TEST(MessageLoopLifecycleTest, RunInCallingThreadMakesThatThreadTheInvokerThread)
{
    CMessageLoop loop;
    std::thread runner([&] { loop.RunInCallingThread(); });
    CCountingCommand command;
    bool onLoopThread = false;
    command.action = [&] { onLoopThread = loop.IsInvokerThread(); };
    loop.Invoke(&command, false);
    EXPECT_TRUE(onLoopThread);
    loop.RequestStop();
    runner.join();
    EXPECT_FALSE(loop.IsRunning());
}

// ---------------------------------------------------------------------------
// Timers

TEST(MessageLoopTimerTest, StartingATimerAgainKeepsOneEntryWithTheLaterPeriod)
{
    CMessageLoop loop;
    CCountingCommand command;
    loop.StartTimer(1000, &command);
    loop.StartTimer(20, &command);
    EXPECT_EQ(1u, CMessageLoopTestPeer::TimerCount(loop));
    EXPECT_EQ(20000000u, CMessageLoopTestPeer::PeriodTicks(loop, &command));
    loop.StopTimer(&command, false);
    EXPECT_EQ(0u, CMessageLoopTestPeer::TimerCount(loop));

    // Stopping a command without timer only deletes it when asked.
    bool deleted = false;
    loop.StopTimer(new CCountingCommand(&deleted), true);
    EXPECT_TRUE(deleted);
}

// Between two runs of a timer the loop sleeps until the timer is due. A wait cut to whole milliseconds wakes up to a millisecond early
// and then spins on zero waits until the timer is due: with a 1 ms period every
// wait is cut to nothing.
TEST_F(MessageLoopTest, LoopSleepsUntilATimerIsDueInsteadOfSpinning)
{
    const int kPeriodMs = 1;
    const int kWarmUpRuns = 5;
    const int kMeasuredRuns = 50;
    uint64_t wakeUpsAtStart = 0, wakeUpsAtEnd = 0;
    std::chrono::steady_clock::time_point start, end;
    CEvent measured(false);
    CCountingCommand timer;
    timer.action = [&] {
        // On the loop thread, the only writer of the count.
        if (timer.runs == kWarmUpRuns) {
            wakeUpsAtStart = CMessageLoopTestPeer::WakeUps(loop);
            start = std::chrono::steady_clock::now();
        } else if (timer.runs == kWarmUpRuns + kMeasuredRuns) {
            wakeUpsAtEnd = CMessageLoopTestPeer::WakeUps(loop);
            end = std::chrono::steady_clock::now();
            loop.StopTimer(&timer, false);
            measured.Set();
        }
    };
    loop.StartTimer(kPeriodMs, &timer);
    ASSERT_TRUE(measured.Wait(kWaitMs));

    // One wake-up at the deadline finds the timer due, one more (without
    // waiting) runs it.
    EXPECT_LE(wakeUpsAtEnd - wakeUpsAtStart, static_cast<uint64_t>(2 * kMeasuredRuns));
    // Sleeping to the deadline does not make the timer early: each period
    // counts from the start of the previous run.
    EXPECT_GE(std::chrono::duration<double>(end - start).count(), kMeasuredRuns * kPeriodMs * 1e-3);
}

TEST_F(MessageLoopTest, TimerCommandCanStopItselfAndDoesNotRunAgain)
{
    CEvent stopped(false);
    CCountingCommand timer;
    timer.action = [&] {
        if (timer.runs == 3) {
            loop.StopTimer(&timer, false);
            stopped.Set();
        }
    };
    loop.StartTimer(1, &timer);
    ASSERT_TRUE(stopped.Wait(kWaitMs));
    CCountingCommand noop;
    loop.Invoke(&noop, false);
    loop.Invoke(&noop, false);
    EXPECT_EQ(3, timer.runs);
    EXPECT_EQ(0u, CMessageLoopTestPeer::TimerCount(loop));
}

TEST_F(MessageLoopTest, TimerCommandDeletingItselfIsFreedOnlyAfterItsRun)
{
    bool deleted = false, deletedDuringRun = true;
    CEvent ran(false);
    auto* timer = new CCountingCommand(&deleted);
    timer->action = [&] {
        loop.StopTimer(timer, true);
        deletedDuringRun = deleted;
        ran.Set();
    };
    loop.StartTimer(1, timer);
    ASSERT_TRUE(ran.Wait(kWaitMs));
    CCountingCommand noop;
    loop.Invoke(&noop, false); // runs after the timer's run has finished
    EXPECT_FALSE(deletedDuringRun);
    EXPECT_TRUE(deleted);
}

TEST_F(MessageLoopTest, StopTimerFromAnotherThreadWaitsForTheRunThatHasBegun)
{
    CEvent entered(false), gate(false);
    std::atomic<bool> finished(false);
    CCountingCommand other, timer;
    timer.action = [&] {
        if (timer.runs != 1)
            return;
        entered.Set();
        gate.Wait(kWaitMs);
        // Timer operations from inside the run do not deadlock with the
        // StopTimer that waits for it.
        loop.StartTimer(1000, &other);
        loop.StopTimer(&other, false);
        finished = true;
    };
    loop.StartTimer(1, &timer);
    ASSERT_TRUE(entered.Wait(kWaitMs));

    std::atomic<bool> stopReturned(false);
    bool finishedWhenStopReturned = false;
    std::thread stopper([&] {
        loop.StopTimer(&timer, false);
        finishedWhenStopReturned = finished;
        stopReturned = true;
    });
    EXPECT_TRUE(SpinUntil([&] { return !CMessageLoopTestPeer::HasTimer(loop, &timer); }));
    EXPECT_FALSE(stopReturned);
    gate.Set();
    stopper.join();
    EXPECT_TRUE(finishedWhenStopReturned);

    CCountingCommand noop;
    loop.Invoke(&noop, false);
    EXPECT_EQ(1, timer.runs);
}

TEST_F(MessageLoopTest, TimerSerializerRunsOnTheLoopsTimer)
{
    CEvent ran(false);
    CCountingCommand command;
    command.action = [&] { ran.Set(); };
    Tavrel::System::CTimerSerializer& serializer = loop.GetTimerSerializer();
    CCountingCommand start, stop;
    start.action = [&] { serializer.StartTimer(5, &command); };
    stop.action = [&] { serializer.StopTimer(&command, false); };
    loop.Invoke(&start, false);
    EXPECT_EQ(10000000u, CMessageLoopTestPeer::PeriodTicks(loop, &serializer));
    ASSERT_TRUE(ran.Wait(kWaitMs));
    loop.Invoke(&stop, false);
    EXPECT_FALSE(CMessageLoopTestPeer::HasTimer(loop, &serializer));
}

TEST(MessageLoopTimerTest, TeardownWithRunningTimersAndQueuedWork)
{
    CCountingCommand timerA, timerB;
    bool deleted = false;
    CEvent ran(false); // outlives the loop, whose timer sets it
    {
        CMessageLoop loop;
        ASSERT_TRUE(loop.Start());
        timerA.action = [&] { ran.Set(); };
        loop.StartTimer(0, &timerA);
        loop.StartTimer(1, &timerB);
        ASSERT_TRUE(ran.Wait(kWaitMs));
        loop.InvokeAsync(new CCountingCommand(&deleted), true);
    }
    // Timer commands stay their starters'; the queued one ran or was discarded.
    EXPECT_TRUE(deleted);
    EXPECT_GE(timerA.runs, 1);
}

// ---------------------------------------------------------------------------
// Shared instance

struct CCountedInstance {
    CCountedInstance()
    {
        const int now = ++alive;
        int seen = maxAlive;
        while (now > seen && !maxAlive.compare_exchange_weak(seen, now)) {
        }
        ++created;
    }
    ~CCountedInstance() { --alive; }
    static std::atomic<int> alive, maxAlive, created;
};
std::atomic<int> CCountedInstance::alive(0), CCountedInstance::maxAlive(0), CCountedInstance::created(0);

typedef Tavrel::System::TSingletonInstance<CCountedInstance, Tavrel::System::CCriticalSection> CountedHolder;

TEST(SingletonInstanceTest, FirstHolderCreatesLastHolderDeletes)
{
    {
        CountedHolder first;
        EXPECT_EQ(0, CCountedInstance::alive.load()); // made on first need
        CCountedInstance* instance = first.Get();
        {
            CountedHolder second;
            EXPECT_EQ(instance, second.Get());
        }
        EXPECT_EQ(1, CCountedInstance::alive.load());
    }
    EXPECT_EQ(0, CCountedInstance::alive.load());
}

TEST(SingletonInstanceTest, HoldersOnManyThreadsNeverMakeTwoInstances)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                CountedHolder holder;
                EXPECT_NE(nullptr, holder.Get());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, CCountedInstance::alive.load());
    EXPECT_EQ(1, CCountedInstance::maxAlive.load());
}

TEST(MessageLoopThreadTest, SharedLoopRunsWhileHeld)
{
    CMessageLoopThread::Instance first, second;
    ASSERT_EQ(first.Get(), second.Get());
    EXPECT_TRUE(first->IsRunning());
    CCountingCommand command;
    second->Invoke(&command, false);
    EXPECT_EQ(1, command.runs);
}

} // namespace
