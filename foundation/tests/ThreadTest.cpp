/*
 * Exercises the locking, event and thread classes with real threads. Lock tests ask a second
 * thread whether the lock is free, since the owner could take it again. Event tests contrast
 * CWaitableEvent, whose flag is used up by one wait, with CEvent, whose state stays set until
 * Reset. Thread tests run small probes and commands and read their results after a join or a
 * signal. Many waits pass -1 and have no time limit, so a lost wake-up shows as a hanging test,
 * not as a failed check.
 */
#include "foundation/system/CriticalSection.h"
#include "foundation/system/Thread.h"
#include "foundation/system/WaitableEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tavrel::System;
using Tavrel::Core::CAutoLock;
using Tavrel::Core::ICommand;
using Tavrel::Core::TCommand;

namespace {

// Whether another thread can take the lock right now (taken and released
// again at once when it can).
bool OtherThreadCanLock(CCriticalSection& lock)
{
    bool acquired = false;
    // The lock is recursive, so a TryLock on the calling thread could succeed even while that
    // thread holds it. Only a different thread gives a meaningful answer.
    std::thread other([&] {
        acquired = lock.TryLock();
        if (acquired)
            lock.Unlock();
    });
    // The join also orders the other thread's write to acquired before the read below, so a plain
    // bool is enough.
    other.join();
    return acquired;
}

} // namespace

// ---------------------------------------------------------------------------
// Locks

TEST(CriticalSectionTest, MutexIsRecursiveWithPriorityInheritance)
{
    CCriticalSection lock;
#ifdef __GLIBC__
    // glibc keeps the mutex kind in the mutex itself: the type in the low
    // bits and the priority-inheritance protocol as a flag (32).
    const int kind = lock.GetNativeHandle()->__data.__kind;
    // The mask separates the type from the flag bits stored in the same field; the next check
    // looks at the flag alone.
    EXPECT_EQ(PTHREAD_MUTEX_RECURSIVE, kind & 3);
    EXPECT_NE(0, kind & 32) << "priority inheritance is not set";

    // A priority-inheriting mutex is a kernel PI futex: while it is held, its
    // lock word names the owner's thread id.
    lock.Lock();
    // The mask drops the top two bits, which the kernel uses for its waiters and owner-died marks,
    // and leaves the thread id.
    EXPECT_EQ(static_cast<unsigned>(syscall(SYS_gettid)),
              static_cast<unsigned>(lock.GetNativeHandle()->__data.__lock) & 0x3fffffffu);
    lock.Unlock();
#endif
    // The locking itself goes through the kernel for PI mutexes; it must
    // work.
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST(CriticalSectionTest, RecursiveLockingAndTryLockFromAnotherThread)
{
    CCriticalSection lock;
    lock.Lock();
    EXPECT_TRUE(lock.TryLock()); // held by this thread: recursive
    lock.Lock();
    EXPECT_FALSE(OtherThreadCanLock(lock));

    // A successful TryLock counts as a hold like Lock does. Three holds were taken, so two unlocks
    // leave one and the lock stays closed to other threads until the third.
    lock.Unlock();
    lock.Unlock();
    EXPECT_FALSE(OtherThreadCanLock(lock)) << "still held once";
    lock.Unlock();
    EXPECT_TRUE(OtherThreadCanLock(lock));
}

TEST(CriticalSectionTest, AutoLockHoldsForItsScope)
{
    CCriticalSection lock;
    {
        CAutoLock guard(lock);
        EXPECT_FALSE(OtherThreadCanLock(lock));
        {
            // The guard accepts a pointer as well as a reference. When this inner guard ends it
            // gives back one hold, and the outer one must still keep other threads out.
            CAutoLock nested(&lock);
            EXPECT_FALSE(OtherThreadCanLock(lock));
        }
        EXPECT_FALSE(OtherThreadCanLock(lock));
    }
    EXPECT_TRUE(OtherThreadCanLock(lock));
}

TEST(CriticalSectionTest, LockableBoolIsACriticalSectionWithAValue)
{
    CLockableBool lockable;
    EXPECT_TRUE(lockable.GetValue());
    {
        // The same object serves as the lock for the guard and as the holder of the value, and the
        // value can be changed while the lock is held.
        CAutoLock guard(lockable);
        lockable.SetValue(false);
        EXPECT_FALSE(OtherThreadCanLock(lockable));
    }
    EXPECT_FALSE(lockable.GetValue());
    EXPECT_TRUE(OtherThreadCanLock(lockable));
}

TEST(CriticalSectionTest, SerialisesIncrementsFromSeveralThreads)
{
    CCriticalSection lock;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
            {
                // The counter is a plain int, so the lock alone prevents lost increments. The
                // second guard takes the lock again on the same thread, which would deadlock if it
                // were not recursive.
                CAutoLock guard(lock);
                CAutoLock again(lock);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(4000, counter);
}

// ---------------------------------------------------------------------------
// Events

TEST(WaitableEventTest, DeadlineCarriesNanosecondsIntoSeconds)
{
    struct SCase
    {
        timespec now;
        int timeoutMs;
        timespec deadline;
    };
    // 5.6 s plus 1500 ms adds 1 s and 500000000 ns; the nanoseconds reach 1100000000, so one
    // second is carried and {7, 100000000} remains. The row with 600 ms lands exactly on
    // 1000000000, which must carry too, because a timespec's nanoseconds have to stay below that.
    const SCase cases[] = {
        {{5, 0}, 1500, {6, 500000000}},
        {{5, 600000000}, 1500, {7, 100000000}},
        {{5, 400000000}, 600, {6, 0}},
        {{5, 999999999}, 1, {6, 999999}},
        {{5, 123}, 0, {5, 123}},
        {{5, 0}, 999, {5, 999000000}},
        {{0, 500000000}, 2000, {2, 500000000}},
    };
    for (const SCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.timeoutMs);
        const timespec deadline = AddTimeout(testCase.now, testCase.timeoutMs);
        EXPECT_EQ(testCase.deadline.tv_sec, deadline.tv_sec);
        EXPECT_EQ(testCase.deadline.tv_nsec, deadline.tv_nsec);
    }
}

TEST(WaitableEventTest, SignalIsConsumedByOneWait)
{
    CWaitableEvent event(false);
    EXPECT_TRUE(event.Signal());
    EXPECT_TRUE(event.Wait(-1));
    EXPECT_FALSE(event.Wait(10)) << "the flag was consumed; the wait must time out";

    CWaitableEvent initiallySet(true);
    // A timeout of 0 only polls: it takes the flag if it is set and otherwise returns false
    // without waiting.
    EXPECT_TRUE(initiallySet.Wait(0));
    EXPECT_FALSE(initiallySet.Wait(0));

    // Two signals before a wait leave one flag, not two.
    event.Signal();
    event.Signal();
    EXPECT_TRUE(event.Wait(5));
    EXPECT_FALSE(event.Wait(5));
}

TEST(WaitableEventTest, SignalFromAnotherThreadReleasesOneWaiterAtATime)
{
    CWaitableEvent event(false);
    CWaitableEvent woke(false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
    {
        waiters.emplace_back([&] {
            if (event.Wait(-1))
            {
                // The count goes up before woke is signalled, so the test thread sees the new
                // value once its wait on woke returns.
                ++released;
                woke.Signal();
            }
        });
    }

    // It does not matter whether a waiter is already blocked: the flag stays set until one of them
    // consumes it.
    event.Signal();
    EXPECT_TRUE(woke.Wait(-1));
    EXPECT_EQ(1, released.load());

    // Sent only after the first waiter has reported back. Two signals in a row could merge into
    // one flag, and the second waiter would then block forever and hang the join.
    event.Signal();
    EXPECT_TRUE(woke.Wait(-1));
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(2, released.load());
}

TEST(WaitableEventTest, TimedWaitReturnsTrueWhenSignalledInTime)
{
    CWaitableEvent event(false);
    // The signal may come before or during the wait below. Both orders must return true, so the
    // threads need no further coordination.
    std::thread signaller([&] { event.Signal(); });
    // Generous limit: the signal arrives long before it.
    EXPECT_TRUE(event.Wait(10000));
    signaller.join();
}

TEST(WaitableEventTest, WaitUntilEndsAtTheDeadlineNotBeforeIt)
{
    CWaitableEvent event(false);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // A deadline already passed returns at once; so does a set flag, which
    // the wait consumes.
    EXPECT_FALSE(event.WaitUntil(now));
    event.Signal();
    EXPECT_TRUE(event.WaitUntil(now));
    EXPECT_FALSE(event.WaitUntil(now));

    // 1.5 ms ahead: a fraction of a millisecond is waited for, not cut off.
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    timespec deadline = start;
    deadline.tv_nsec += 1500000;
    // The added time is under a second, so a single carry brings the nanoseconds back into range.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        deadline.tv_sec += 1;
    }
    EXPECT_FALSE(event.WaitUntil(deadline));
    timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    // The nanosecond difference may be negative and is balanced by the seconds: from {5,
    // 999000000} to {6, 600000} gives 1000000000 - 998400000 = 1600000 ns. Only a lower bound is
    // checked, since the scheduler may wake the thread late.
    const long long waitedNs = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    EXPECT_GE(waitedNs, 1500000LL);
}

TEST(EventTest, ManualResetStateStaysUntilReset)
{
    CEvent event(true);
    // The three waits succeed in a row because a wait on this event does not clear its state; only
    // Reset does.
    EXPECT_TRUE(event.Wait(-1));
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(10));
    EXPECT_TRUE(event.Reset());
    EXPECT_FALSE(event.Wait(10));
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Wait(0));
}

TEST(EventTest, SetReleasesEveryWaiter)
{
    CEvent event(false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(-1))
                ++released;
        });
    // One Set is enough for the four threads. A thread that reaches its wait after this call still
    // passes, because the state stays set.
    event.Set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(4, released.load());
}

// ---------------------------------------------------------------------------
// Threads

namespace {

// Argument for thread callbacks that records what the callback saw. The optional pointers must be
// set before the thread starts; the plain fields are filled on that thread and read after it was
// joined.
struct SThreadProbe
{
    std::atomic<int> runs{0};
    ThreadHandle seenHandle = ThreadHandle();
    bool isCurrent = false;
    CThread* thread = nullptr;
    CEvent* release = nullptr;

    static void Callback(void* argument)
    {
        SThreadProbe* probe = static_cast<SThreadProbe*>(argument);
        probe->seenHandle = CThread::GetCurrentThreadHandle();
        if (probe->thread != nullptr)
            probe->isCurrent = probe->thread->IsCurrentThread();
        if (probe->release != nullptr)
            probe->release->Wait(-1);
        // Counted last, so runs stays 0 while the callback is held on the release event.
        ++probe->runs;
    }
};

} // namespace

TEST(ThreadTest, RunsCallbackWithArgumentOnItsOwnThread)
{
    SThreadProbe probe;
    CThread thread(&SThreadProbe::Callback, &probe, false);
    // The thread object is created without starting so that the probe can learn its address before
    // the callback reads it.
    probe.thread = &thread;
    EXPECT_EQ(ThreadHandle(), thread.GetHandle());

    ASSERT_EQ(0, thread.Start());
    EXPECT_TRUE(thread.Join(-1));
    EXPECT_EQ(1, probe.runs.load());
    EXPECT_TRUE(probe.isCurrent);
    EXPECT_FALSE(thread.IsCurrentThread());
    // The handle is still available after the join and can be compared with the one seen inside
    // the callback.
    EXPECT_TRUE(CThread::IsSameThread(probe.seenHandle, thread.GetHandle()));
    EXPECT_FALSE(CThread::IsSameThread(CThread::GetCurrentThreadHandle(), thread.GetHandle()));
    EXPECT_FALSE(thread.Join(-1)) << "already joined";
}

TEST(ThreadTest, JoinWithTimeoutReturnsAtOnceWhileThreadRuns)
{
    SThreadProbe probe;
    // Declared before the thread object, so it is destroyed after it.
    CEvent release(false);
    probe.release = &release;
    CThread thread(&SThreadProbe::Callback, &probe, true);

    // A join with a limit reports false while the callback is blocked and leaves the thread
    // joinable, as the unlimited join further down shows. Releasing the event has to come before
    // that join, or it would wait forever.
    EXPECT_FALSE(thread.Join(100));
    EXPECT_FALSE(thread.Join(0));
    EXPECT_EQ(0, probe.runs.load()); // still blocked on the release event

    release.Set();
    EXPECT_TRUE(thread.Join(-1));
    EXPECT_EQ(1, probe.runs.load());
}

TEST(ThreadTest, CanBeStartedAgainAfterItEnded)
{
    SThreadProbe probe;
    CThread thread(&SThreadProbe::Callback, &probe, true);
    EXPECT_TRUE(thread.Join(-1));
    // After a join the object can start a new thread with the callback and argument it was given
    // at construction, so the same probe counts 2.
    ASSERT_EQ(0, thread.Start());
    EXPECT_TRUE(thread.Join(-1));
    EXPECT_EQ(2, probe.runs.load());
}

TEST(ThreadTest, NullCallbackThreadJustEnds)
{
    CThread thread(nullptr, nullptr, true);
    EXPECT_TRUE(thread.Join(-1));
}

TEST(ThreadTest, StaticJoinWaitsForAThread)
{
    SThreadProbe probe;
    pthread_t handle;
    ASSERT_EQ(0, pthread_create(
                     &handle, nullptr,
                     [](void* argument) -> void* {
                         // Adapts the callback, which returns nothing, to the signature
                         // pthread_create requires. The thread belongs to no CThread object, so
                         // only the static join can be used on it.
                         SThreadProbe::Callback(argument);
                         return nullptr;
                     },
                     &probe));
    EXPECT_TRUE(CThread::JoinThread(handle));
    EXPECT_EQ(1, probe.runs.load());
}

TEST(ThreadTest, CancelEndsAThreadBlockedInACancellationPoint)
{
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    struct SBlocked
    {
        // Blocks until cancelled: nothing is ever written. The byte is not
        // on the stack: cancellation unwinds the stack without running the
        // address sanitizer's clean-up of stack variables.
        static void Read(void* argument)
        {
            static char byte;
            ssize_t result = read(*static_cast<int*>(argument), &byte, 1);
            (void)result;
        }
    };
    CThread thread(&SBlocked::Read, &pipeEnds[0], true);
    // The request may arrive before the thread reaches read. With the default deferred
    // cancellation it stays pending and takes effect there, so no handshake is needed.
    thread.Cancel();
    EXPECT_TRUE(thread.Join(-1));
    // The pipe is closed after the join, when the thread can no longer be reading from it.
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(ThreadTest, SetThreadPriorityWithinThePolicyRange)
{
    const ThreadHandle self = CThread::GetCurrentThreadHandle();
    int policyBefore = 0;
    sched_param before;
    ASSERT_EQ(0, pthread_getschedparam(self, &policyBefore, &before));

    for (float fraction : {0.0f, 1.0f})
    {
        SCOPED_TRACE(fraction);
        // Raising a real-time priority may need privileges; within an
        // ordinary policy the range is a single value and always allowed.
        const int minimum = sched_get_priority_min(policyBefore);
        const int maximum = sched_get_priority_max(policyBefore);
        if (minimum != maximum && fraction > 0.0f)
            continue;
        // Fraction 0 must map to the lowest priority of the current policy and 1 to the highest,
        // without changing the policy itself.
        EXPECT_TRUE(CThread::SetThreadPriority(self, fraction));
        int policy = 0;
        sched_param after;
        ASSERT_EQ(0, pthread_getschedparam(self, &policy, &after));
        EXPECT_EQ(policyBefore, policy);
        EXPECT_EQ(fraction == 0.0f ? minimum : maximum, after.sched_priority);
    }
    // The test changes the thread that runs the test program, so the old policy and priority are
    // put back for the tests that follow.
    pthread_setschedparam(self, policyBefore, &before);
}

namespace {

// Reports runs and its own destruction through references to counters outside it, so they can
// still be read once the command is gone. The run counter is atomic because Execute is called on
// another thread.
struct CCountingCommand : ICommand
{
    CCountingCommand(std::atomic<int>& executions, int& deletions) : executions(executions), deletions(deletions) {}
    ~CCountingCommand() override { ++deletions; }
    void Execute() override { ++executions; }
    std::atomic<int>& executions;
    int& deletions;
};

} // namespace

TEST(CommandThreadTest, RunsNothingUntilStarted)
{
    std::atomic<int> executions{0};
    int deletions = 0;
    CCountingCommand command(executions, deletions);
    // The command lives on the stack, so it is passed as not owned. The last argument leaves the
    // thread unstarted, which is why the handle is empty and the join fails at once.
    CCommandThread thread(&command, false, false);
    EXPECT_EQ(ThreadHandle(), thread.GetHandle());
    EXPECT_FALSE(thread.Join(-1)) << "nothing to join before Start";
    EXPECT_EQ(0, executions.load());

    ASSERT_EQ(0, thread.Start());
    EXPECT_TRUE(thread.Join(-1));
    EXPECT_EQ(1, executions.load());
}

TEST(CommandThreadTest, OwnedCommandIsDeletedWithTheThreadObject)
{
    struct SCase
    {
        bool owned;
        int deletions;
    };
    for (const SCase& testCase : {SCase{true, 1}, SCase{false, 0}})
    {
        SCOPED_TRACE(testCase.owned ? "owned" : "borrowed");
        std::atomic<int> executions{0};
        int deletions = 0;
        CCountingCommand* command = new CCountingCommand(executions, deletions);
        {
            CCommandThread thread(command, testCase.owned, true);
            EXPECT_TRUE(thread.Join(-1));
            EXPECT_EQ(1, executions.load());
        }
        // Checked after the thread object is gone but before the borrowed command is deleted by
        // hand, since that delete raises the counter as well.
        EXPECT_EQ(testCase.deletions, deletions);
        if (!testCase.owned)
            delete command;
    }
}

TEST(CommandThreadTest, MemberCommandRunsOnTheThread)
{
    struct CWorker
    {
        void Run()
        {
            // Written before done is signalled, so the value is in place when the waiting test
            // thread continues.
            ranOnThread = thread != nullptr && thread->IsCurrentThread();
            done.Signal();
        }
        CCommandThread* thread = nullptr;
        bool ranOnThread = false;
        CWaitableEvent done{false};
    };
    CWorker worker;
    // The thread object owns the new command. It is not started yet because the worker must first
    // get the pointer it compares against in Run.
    CCommandThread thread(new TCommand<CWorker>(&worker, &CWorker::Run), true, false);
    worker.thread = &thread;
    thread.Start();
    EXPECT_TRUE(worker.done.Wait(-1));
    EXPECT_TRUE(thread.Join(-1));
    EXPECT_TRUE(worker.ranOnThread);
}
