/*
 * Checks how commands reach a thread's run loop through the invoker and how the timer provider
 * fires them. Virtual time moves when a test advances it, so the number of runs can be predicted,
 * and the run loop mode passed along decides what gets served. The bool given with a command
 * states whether it is owned: owned commands are heap objects that must be deleted exactly once,
 * whether they ran, were dropped or were refused. Counters held outside the commands record runs
 * and deletions.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/core/Command.h"
#include "foundation/system/CriticalSection.h"
#include "gui/macos/NativeLifeCycle.h"
#include "gui/macos/OSXThreadInvoker.h"
#include "gui/macos/OSXTimerProvider.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::Platform;

namespace {

// Counts its runs and its deletions (in counters that outlive it).
struct CCountingCommand : public Core::ICommand
{
    // The counters are references because a deleted command can no longer be asked, and atomic
    // because one test reads them on a second thread while the main thread counts.
    CCountingCommand(std::atomic<int>& runs_, std::atomic<int>& deletions_) : runs(runs_), deletions(deletions_) {}
    ~CCountingCommand() override { ++deletions; }
    void Execute() override
    {
        ++runs;
        if (onRun)
            onRun();
    }

    std::atomic<int>& runs;
    std::atomic<int>& deletions;
    std::function<void()> onRun;
};

class InvokerTest : public Testing::CPlatformTest
{
protected:
    void TearDown() override
    {
        // Empty callbacks of dropped commands still queued run now.
        Testing::Advance(1);
        Testing::CPlatformTest::TearDown();
    }

    std::atomic<int> runs{0};
    std::atomic<int> deletions{0};
};

class TimersTest : public Testing::CPlatformTest
{
};

} // namespace

TEST_F(InvokerTest, InvokeOnItsThreadRunsBeforeReturning)
{
    COSXThreadInvoker invoker(NSThread::GetCurrent());
    EXPECT_TRUE(invoker.IsInvokerThread());
    CCountingCommand command(runs, deletions);
    EXPECT_TRUE(invoker.Invoke(&command, false));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(deletions, 0) << "not owned, never deleted";

    // A command that invokes on its own invoker runs the inner one at once.
    CCountingCommand inner(runs, deletions);
    CCountingCommand outer(runs, deletions);
    // Queueing the inner command and waiting for it would block forever here, as the thread that
    // should serve it is busy running the outer one.
    outer.onRun = [&] { EXPECT_TRUE(invoker.Invoke(&inner, false)); };
    EXPECT_TRUE(invoker.Invoke(&outer, false));
    EXPECT_EQ(runs, 3);

    // An owned command is deleted by the time Invoke returns, so runs goes from 3 to 4 and
    // deletions from 0 to 1.
    EXPECT_TRUE(invoker.Invoke(new CCountingCommand(runs, deletions), true));
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(invoker.GetPendingCount(), 0);
}

TEST_F(InvokerTest, InvokeAsyncOnTheMainThreadWaitsOutAnEventTrackingRun)
{
    COSXThreadInvoker invoker(NSThread::GetMain());
    CCountingCommand command(runs, deletions);
    EXPECT_TRUE(invoker.InvokeAsync(&command, false));
    EXPECT_EQ(runs, 0) << "queued";
    Testing::Advance(10, NSEventTrackingRunLoopMode);
    EXPECT_EQ(runs, 0) << "not inside a tracking loop";
    Testing::Advance(10, NSModalPanelRunLoopMode);
    EXPECT_EQ(runs, 1) << "a modal run serves it";
    EXPECT_EQ(invoker.GetPendingCount(), 0);
}

TEST_F(InvokerTest, FromAnotherThreadInvokeWaitsAndInvokeAsyncRunsInAnyMode)
{
    COSXThreadInvoker invoker(NSThread::GetMain());
    CCountingCommand waited(runs, deletions);
    CCountingCommand queued(runs, deletions);
    std::atomic<bool> returned{false};
    std::atomic<bool> ranBeforeReturn{false};
    std::atomic<bool> onMainThread{false};
    waited.onRun = [&] { onMainThread = IsMainThread(); };
    std::thread other([&] {
        EXPECT_FALSE(invoker.IsInvokerThread());
        EXPECT_TRUE(invoker.InvokeAsync(&queued, false));
        // The async command was queued first and commands run in order, so once this waiting call
        // returns both have run and the count is already 2.
        EXPECT_TRUE(invoker.Invoke(&waited, false));
        ranBeforeReturn = runs == 2;
        returned = true;
    });
    // Another thread's commands are served in the common modes, a tracking
    // run among them.
    EXPECT_TRUE(Testing::RunUntil([&] { return runs == 2; }, 1000));
    CFRunLoopRunInMode(NSEventTrackingRunLoopMode, 0, false);
    // The loop above may end before the other thread has woken from Invoke; the join makes sure
    // its flags are written before they are read.
    other.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_TRUE(onMainThread);
}

TEST_F(InvokerTest, AfterDropPendingNothingRunsAndOwnedCommandsDieOnce)
{
    COSXThreadInvoker invoker(NSThread::GetMain());
    CCountingCommand borrowed(runs, deletions);
    EXPECT_TRUE(invoker.InvokeAsync(new CCountingCommand(runs, deletions), true));
    EXPECT_TRUE(invoker.InvokeAsync(new CCountingCommand(runs, deletions), true));
    EXPECT_TRUE(invoker.InvokeAsync(&borrowed, false));
    EXPECT_EQ(invoker.GetPendingCount(), 3);
    invoker.SetThread(nullptr);
    // Two of the three pending commands are owned and get deleted; the borrowed one is merely
    // forgotten. The callbacks already handed to the run loop stay there and must find nothing to
    // run.
    invoker.DropPending();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(invoker.GetPendingCount(), 0);
    Testing::Advance(10);
    EXPECT_EQ(runs, 0) << "the queued callbacks ran empty";
    EXPECT_EQ(deletions, 2) << "each owned command deleted once";

    // With no thread set, both calls answer false. Ownership passes even on failure, so the caller
    // must not delete an owned command after a false.
    EXPECT_FALSE(invoker.InvokeAsync(new CCountingCommand(runs, deletions), true));
    EXPECT_FALSE(invoker.Invoke(&borrowed, false));
    EXPECT_EQ(deletions, 3) << "an owned command sent nowhere is deleted at once";
    EXPECT_EQ(runs, 0);
}

TEST_F(InvokerTest, DeletingTheInvokerDropsWhatIsPending)
{
    auto invoker = std::make_unique<COSXThreadInvoker>(NSThread::GetMain());
    EXPECT_TRUE(invoker->InvokeAsync(new CCountingCommand(runs, deletions), true));
    invoker.reset();
    EXPECT_EQ(deletions, 1);
    // Gives callbacks left in the run loop their chance to run now that the invoker is gone; they
    // must not reach it or its deleted command.
    Testing::Advance(10);
    EXPECT_EQ(runs, 0);
}

// A view going on the invoker's own thread, while its owner holds a lock
// that the invoker's commands take as they run: the drop waits for nothing
// and takes no lock of its own, so the two never stand in an order (the
// thread sanitizer's lock-order check runs this too).
TEST_F(InvokerTest, AViewGoingOnItsOwnThreadUnderTheOwnersLockDropsWithoutWaiting)
{
    System::CCriticalSection ownerLock;
    COSXThreadInvoker invoker(NSThread::GetCurrent());
    COSXTimerProvider timers;
    CCountingCommand* locking = new CCountingCommand(runs, deletions);
    locking->onRun = [&ownerLock] { Core::CAutoLock guard(ownerLock); };
    // This command runs to its end first, so the order "served by the invoker, then takes the
    // owner's lock" has really occurred before the detach happens under that lock.
    ASSERT_TRUE(invoker.InvokeAsync(locking, true));
    Testing::Advance(10);
    ASSERT_EQ(runs, 1);

    EXPECT_TRUE(invoker.InvokeAsync(new CCountingCommand(runs, deletions), true));
    {
        Core::CAutoLock guard(ownerLock);
        OSX::DetachFromThread(invoker, timers);
    }
    EXPECT_EQ(deletions, 2) << "the queued command is dropped";
    // The test is still on the same thread; the answer changes because detaching took the thread
    // away from the invoker.
    EXPECT_FALSE(invoker.IsInvokerThread());
    Testing::Advance(10);
    EXPECT_EQ(runs, 1);
}

// --- Timers -------------------------------------------------------------------------

TEST_F(TimersTest, ATimerWaitsForItsRunLoop)
{
    std::atomic<int> runs{0}, deletions{0};
    CCountingCommand command(runs, deletions);
    COSXTimerProvider timers;
    timers.StartTimer(10, &command);
    Testing::Advance(50);
    EXPECT_EQ(runs, 0) << "no run loop yet";
    timers.SetRunLoop(CFRunLoopGetMain());
    // Five periods of 10 ms went by without a run loop, yet they are not made up for: one overdue
    // run follows, then three more in the next 30 ms.
    Testing::Advance(1);
    EXPECT_EQ(runs, 1) << "the date that passed fires once";
    Testing::Advance(30);
    EXPECT_EQ(runs, 4);
    timers.SetRunLoop(nullptr);
    Testing::Advance(30);
    EXPECT_EQ(runs, 4);
    // Taking the run loop away paused the timer without forgetting it, so it goes on with no new
    // StartTimer. The check below sets just a lower bound: two runs of 10 ms fit into 25 ms, and
    // an overdue one may come on top.
    timers.SetRunLoop(CFRunLoopGetMain());
    Testing::Advance(25);
    EXPECT_GE(runs, 6);
    EXPECT_EQ(deletions, 0);
}

TEST_F(TimersTest, RestartingKeepsOneTimerWithTheNewPeriod)
{
    std::atomic<int> runs{0}, deletions{0};
    CCountingCommand command(runs, deletions);
    COSXTimerProvider timers(CFRunLoopGetMain());
    timers.StartTimer(10, &command);
    timers.StartTimer(40, &command);
    EXPECT_EQ(timers.GetTimerCount(), 1);
    Testing::Advance(100);
    // With a period of 40 ms the runs fall at 40 and 80. Had the first timer survived the restart,
    // its 10 ms runs would be counted as well.
    EXPECT_EQ(runs, 2);
    timers.StopTimer(&command, false);
    EXPECT_EQ(timers.GetTimerCount(), 0);
    Testing::Advance(100);
    EXPECT_EQ(runs, 2);
}

TEST_F(TimersTest, APeriodOfZeroFiresOnce)
{
    std::atomic<int> runs{0}, deletions{0};
    CCountingCommand command(runs, deletions);
    COSXTimerProvider timers(CFRunLoopGetMain());
    // A period of zero means a single run and no repeat; a repeating timer without a period would
    // never let the loop rest.
    timers.StartTimer(0, &command);
    Testing::Advance(100);
    EXPECT_EQ(runs, 1);
}

TEST_F(TimersTest, TimersFireInModalAndTrackingRuns)
{
    std::atomic<int> runs{0}, deletions{0};
    CCountingCommand command(runs, deletions);
    COSXTimerProvider timers(CFRunLoopGetMain());
    timers.StartTimer(10, &command);
    Testing::Advance(20, NSEventTrackingRunLoopMode);
    EXPECT_EQ(runs, 2);
    Testing::Advance(20, NSModalPanelRunLoopMode);
    EXPECT_EQ(runs, 4);
}

TEST_F(TimersTest, StoppingDeletesOnlyWhenAsked)
{
    std::atomic<int> runs{0}, deletions{0};
    COSXTimerProvider timers(CFRunLoopGetMain());
    CCountingCommand kept(runs, deletions);
    timers.StopTimer(&kept, false);
    EXPECT_EQ(deletions, 0);
    // The request to delete holds even for a command the provider has never seen, so a caller can
    // hand it over without knowing whether a timer was started.
    timers.StopTimer(new CCountingCommand(runs, deletions), true);
    EXPECT_EQ(deletions, 1) << "deleted although it had no timer";
    auto* running = new CCountingCommand(runs, deletions);
    timers.StartTimer(10, running);
    timers.StopTimer(running, true);
    EXPECT_EQ(deletions, 2);
    Testing::Advance(50);
    EXPECT_EQ(runs, 0);
    timers.StopTimer(nullptr, true); // nothing
}

TEST_F(TimersTest, TheProviderDeletesNoCommandWhenItGoes)
{
    std::atomic<int> runs{0}, deletions{0};
    CCountingCommand command(runs, deletions);
    {
        // The inner scope ends the provider while the command lives on, so a timer left behind
        // would show up as a run in the next 50 ms.
        COSXTimerProvider timers(CFRunLoopGetMain());
        timers.StartTimer(10, &command);
    }
    Testing::Advance(50);
    EXPECT_EQ(runs, 0) << "its timers went with it";
    EXPECT_EQ(deletions, 0);
}
