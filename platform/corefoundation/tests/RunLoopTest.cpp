/*
 * Exercises the run loop on a virtual clock: timer order and dates, modes, nested runs, sources,
 * functions queued from other threads, and autorelease pools. Timer callbacks reach their test
 * through the context's info pointer and append to a log or count there, which the test compares
 * after advancing time or running a mode. The main loop and the clock are shared by the whole
 * process, and the info pointers refer to locals, so a timer or source that could still fire is
 * invalidated before its test ends. Tests with a second thread use atomics or a join to order what
 * the two threads see.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/Timer.h"
#include "platform/objc/Runtime.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;

namespace {

class RunLoopTest : public Testing::CPlatformTest
{
};

// What a timer saw when it fired.
struct CFiring
{
    std::string name;
    double time;

    // Times are compared exactly. That works because the dates used are binary fractions such as
    // 0.125 and 0.375, whose sums a double holds without rounding.
    bool operator==(const CFiring& other) const { return name == other.name && time == other.time; }
};

// Lets gtest print a firing as name@time when a comparison fails; it has to live in the namespace
// of CFiring to be found by argument lookup.
std::ostream& operator<<(std::ostream& out, const CFiring& firing) { return out << firing.name << "@" << firing.time; }

struct CTimerLog
{
    std::vector<CFiring> firings;
};

// The info of one timer: the name to record and the log to record it in. Several timers can share
// a log, which is how their relative order becomes visible.
struct CNamedTimer
{
    const char* name;
    CTimerLog* log;
};

void LogFiring(CFRunLoopTimerRef, void* info)
{
    CNamedTimer* timer = static_cast<CNamedTimer*>(info);
    timer->log->firings.push_back(CFiring{timer->name, CFAbsoluteTimeGetCurrent()});
}

// The caller owns the returned timer and must release it. The context has no retain or release
// callback, so named is merely borrowed and has to outlive the last possible firing.
CFRunLoopTimerRef MakeTimer(CNamedTimer& named, double fireDate, double interval, CFIndex order = 0)
{
    CFRunLoopTimerContext context{0, &named, nullptr, nullptr};
    return CFRunLoopTimerCreate(nullptr, fireDate, interval, 0, order, &LogFiring, &context);
}

} // namespace

TEST_F(RunLoopTest, TimersFireInDateOrderEachAtItsOwnDateOfVirtualTime)
{
    CTimerLog log;
    // Virtual time starts at 0, so the dates below are also seconds since the start of the test.
    CNamedTimer a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log};
    CFRunLoopTimerRef timers[] = {
        MakeTimer(a, 0.25, 0.0),     // once
        MakeTimer(b, 0.125, 0.375),  // repeats
        MakeTimer(c, 0.5, 0.0, 2),   // a tie with d, later in order
        MakeTimer(d, 0.5, 0.0, 1),
    };
    for (CFRunLoopTimerRef timer : timers)
        CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopDefaultMode);

    Testing::Advance(1000);

    // The repeating timer fires at 0.125, 0.125 + 0.375 = 0.5 and 0.875; its next date, 1.25, lies
    // beyond the 1000 ms advanced. Three timers meet at 0.5 and fire by ascending order value: b
    // with 0, d with 1, c with 2.
    const std::vector<CFiring> expected = {{"b", 0.125}, {"a", 0.25}, {"b", 0.5}, {"d", 0.5},
                                           {"c", 0.5},   {"b", 0.875}};
    EXPECT_EQ(log.firings, expected);
    EXPECT_DOUBLE_EQ(CFAbsoluteTimeGetCurrent(), 1.0);
    EXPECT_FALSE(CFRunLoopTimerIsValid(timers[0])) << "a one-shot timer ends with its firing";
    EXPECT_TRUE(CFRunLoopTimerIsValid(timers[1]));
    for (CFRunLoopTimerRef timer : timers)
    {
        // The repeating timer is still scheduled on the main loop and points at locals, so
        // releasing it without invalidating it would leave it to fire into a dead stack frame.
        CFRunLoopTimerInvalidate(timer);
        CFRelease(timer);
    }
}

TEST_F(RunLoopTest, ATimerFiresOnlyInTheModesItWasAddedFor)
{
    struct SCase
    {
        CFRunLoopMode addedFor;
        CFRunLoopMode runIn;
        bool fires;
    };
    // The last three rows show that a timer added for the common modes is served in the default,
    // modal panel and event tracking modes alike.
    const SCase cases[] = {
        {kCFRunLoopDefaultMode, kCFRunLoopDefaultMode, true},
        {kCFRunLoopDefaultMode, NSModalPanelRunLoopMode, false},
        {NSModalPanelRunLoopMode, NSModalPanelRunLoopMode, true},
        {NSEventTrackingRunLoopMode, kCFRunLoopDefaultMode, false},
        {kCFRunLoopCommonModes, kCFRunLoopDefaultMode, true},
        {kCFRunLoopCommonModes, NSModalPanelRunLoopMode, true},
        {kCFRunLoopCommonModes, NSEventTrackingRunLoopMode, true},
    };
    for (const SCase& test : cases)
    {
        CTimerLog log;
        CNamedTimer named{"t", &log};
        // The date is relative to now because the clock is not reset between cases. It lies 10 ms
        // ahead, well inside the 50 ms advanced below, while the keeper's 10 s lies far outside.
        CFRunLoopTimerRef timer = MakeTimer(named, CFAbsoluteTimeGetCurrent() + 0.01, 0.0);
        CFRunLoopAddTimer(CFRunLoopGetMain(), timer, test.addedFor);
        // A second timer in the mode run keeps the mode from being empty.
        CTimerLog other;
        CNamedTimer keeper{"k", &other};
        CFRunLoopTimerRef keep = MakeTimer(keeper, CFAbsoluteTimeGetCurrent() + 10.0, 0.0);
        CFRunLoopAddTimer(CFRunLoopGetMain(), keep, test.runIn);

        Testing::Advance(50, test.runIn);

        EXPECT_EQ(log.firings.size(), test.fires ? 1u : 0u) << test.addedFor << " run in " << test.runIn;
        // In the cases where the timer must not fire it is still pending here, and its info is
        // about to go out of scope.
        CFRunLoopTimerInvalidate(timer);
        CFRunLoopTimerInvalidate(keep);
        CFRelease(timer);
        CFRelease(keep);
    }
}

TEST_F(RunLoopTest, AnEmptyModeFinishesAtOnceAndTimeStandsStill)
{
    // With no timer or source in the mode there is nothing to wait for, so the run ends as
    // finished and does not use up its 5 seconds.
    EXPECT_EQ(CFRunLoopRunInMode(NSEventTrackingRunLoopMode, 5.0, false), kCFRunLoopRunFinished);
    EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 0.0);
}

namespace {

struct CNesting
{
    std::vector<std::string> events;
    CFRunLoopTimerRef inner = nullptr;
};

void InnerFired(CFRunLoopTimerRef, void* info)
{
    CNesting* nesting = static_cast<CNesting*>(info);
    nesting->events.push_back(std::string("inner in ") + CFRunLoopCopyCurrentMode(CFRunLoopGetCurrent()));
    // Stops the innermost run, the one started by OuterFired; the default mode run further up the
    // stack must not notice.
    CFRunLoopStop(CFRunLoopGetCurrent());
}

void OuterFired(CFRunLoopTimerRef, void* info)
{
    CNesting* nesting = static_cast<CNesting*>(info);
    nesting->events.push_back("outer");
    // A nested run in another mode, ended by the inner timer's stop.
    const CFRunLoopRunResult result = CFRunLoopRunInMode(NSModalPanelRunLoopMode, 100.0, false);
    nesting->events.push_back(result == kCFRunLoopRunStopped ? "nested run stopped" : "nested run ended otherwise");
}

} // namespace

TEST_F(RunLoopTest, ACalloutRunsTheLoopAgainInAnotherModeAndAStopEndsOnlyTheInnerRun)
{
    CNesting nesting;
    CFRunLoopTimerContext context{0, &nesting, nullptr, nullptr};
    CFRunLoopTimerRef outer = CFRunLoopTimerCreate(nullptr, 1.0, 0.0, 0, 0, &OuterFired, &context);
    CFRunLoopTimerRef inner = CFRunLoopTimerCreate(nullptr, 3.0, 0.0, 0, 0, &InnerFired, &context);
    CFRunLoopAddTimer(CFRunLoopGetMain(), outer, kCFRunLoopDefaultMode);
    // Added for the modal mode alone, so it can fire just while the outer callout has its nested
    // run going.
    CFRunLoopAddTimer(CFRunLoopGetMain(), inner, NSModalPanelRunLoopMode);

    // The outer timer fires at 1 and the inner one at 3. Both are one-shots, so the default mode
    // is then empty and the run finishes with the clock at 3, short of its 10 second limit.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunFinished)
        << "the outer run goes on after the nested one and finishes when nothing is left";
    const std::vector<std::string> expected = {"outer", "inner in NSModalPanelRunLoopMode", "nested run stopped"};
    EXPECT_EQ(nesting.events, expected);
    EXPECT_DOUBLE_EQ(CFAbsoluteTimeGetCurrent(), 3.0);
    // No run is active on the main loop any more, so it has no current mode.
    EXPECT_EQ(CFRunLoopCopyCurrentMode(CFRunLoopGetMain()), nullptr);
    CFRelease(outer);
    CFRelease(inner);
}

namespace {

struct CSourceCount
{
    std::atomic<int> performed{0};
    std::atomic<bool> onMain{false};
};

void CountPerform(void* info)
{
    CSourceCount* count = static_cast<CSourceCount*>(info);
    // Stored before the count goes up, so a reader that sees performed at 1 also sees the value
    // that belongs to that perform.
    count->onMain = IsMainThread();
    ++count->performed;
}

} // namespace

TEST_F(RunLoopTest, AnotherThreadSignalsASourceAndTheMainLoopPerformsIt)
{
    CSourceCount count;
    CFRunLoopSourceContext context{0, &count, nullptr, nullptr, &CountPerform};
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(nullptr, 0, &context);
    CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopCommonModes);

    std::thread worker([source] {
        EXPECT_FALSE(IsMainThread());
        // Signalling just marks the source as pending; the wake-up is what gets a sleeping loop to
        // look at it.
        CFRunLoopSourceSignal(source);
        CFRunLoopWakeUp(CFRunLoopGetMain());
    });
    EXPECT_TRUE(Testing::RunUntil([&] { return count.performed.load() == 1; }, 1000));
    worker.join();
    EXPECT_TRUE(count.onMain.load());
    EXPECT_EQ(count.performed.load(), 1) << "one signal, one perform";

    CFRunLoopSourceInvalidate(source);
    EXPECT_FALSE(CFRunLoopContainsSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode));
    CFRelease(source);
}

// A thread that only sets a flag (its call came back, say) wakes nobody: the
// driver still sees it at once, and virtual time does not run out to the cap
// while it waits. A wake-up left over from something the loop already did
// must not make it wait for another.
TEST_F(RunLoopTest, RunUntilSeesAFlagAnotherThreadSetsWithoutWakingTheLoop)
{
    CFRunLoopWakeUp(CFRunLoopGetMain());
    std::atomic<bool> set{false};
    // This sleep is in real time, which virtual time does not follow. The two limits checked at
    // the end therefore cover different failures: the clock racing to its 60 second cap, and the
    // driver really waiting too long.
    std::thread worker([&set] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        set = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Testing::RunUntil([&] { return set.load(); }, 60000));
    const auto waited = std::chrono::steady_clock::now() - start;
    worker.join();
    EXPECT_LT(CFAbsoluteTimeGetCurrent(), 60.0) << "virtual time ran out to the cap";
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(RunLoopTest, AWorkerLoopFiresItsTimerWhenTheMainThreadAdvancesVirtualTime)
{
    std::atomic<CFRunLoopRef> workerLoop{nullptr};
    std::atomic<int> fired{0};
    std::atomic<double> firedAt{-1.0};
    std::thread worker([&] {
        CFRunLoopTimerContext context{0, &fired, nullptr, nullptr};
        CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
            nullptr, 2.0, 0.0, 0, 0,
            [](CFRunLoopTimerRef, void* info) { ++*static_cast<std::atomic<int>*>(info); }, &context);
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
        // Published after the timer is added, so once the main thread sees the loop, the timer is
        // in place before any time is advanced.
        workerLoop = CFRunLoopGetCurrent();
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true);
        firedAt = CFAbsoluteTimeGetCurrent();
        CFRelease(timer);
    });
    while (workerLoop.load() == nullptr)
        std::this_thread::yield();
    EXPECT_NE(workerLoop.load(), CFRunLoopGetMain());
    // The first step leaves the clock at 1.0, short of the timer's date of 2.0; the second takes
    // it to 2.5. The result does not depend on when the worker enters its run: arriving late, it
    // finds the timer already due and still reads 2.5.
    AdvanceVirtualClock(1.0);
    AdvanceVirtualClock(1.5);
    // The worker's timer fired, its one-shot left the mode empty.
    worker.join();
    EXPECT_EQ(fired.load(), 1);
    EXPECT_DOUBLE_EQ(firedAt.load(), 2.5);
}

TEST_F(RunLoopTest, FunctionsQueuedFromAnyThreadRunOnTheLoopsThreadInTheirModes)
{
    // A plain vector is enough: the worker just queues the functions and is joined, and they
    // append later on the main thread.
    std::vector<std::string> ran;
    std::thread worker([&] {
        PerformOnRunLoop(CFRunLoopGetMain(), NSEventTrackingRunLoopMode, [&] { ran.push_back("tracking"); });
        PerformOnRunLoop(CFRunLoopGetMain(), kCFRunLoopCommonModes, [&] { ran.push_back("common"); });
    });
    worker.join();
    // Zero seconds gives one pass without waiting. It serves the function queued second, since the
    // first one is not for this mode.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false), kCFRunLoopRunFinished);
    EXPECT_EQ(ran, std::vector<std::string>{"common"}) << "the tracking function waits for its mode";
    CFRunLoopRunInMode(NSEventTrackingRunLoopMode, 0.0, false);
    EXPECT_EQ(ran, (std::vector<std::string>{"common", "tracking"}));
}

TEST_F(RunLoopTest, TheApplicationTimerCallsItsTargetAndLetsGoOfItWhenInvalidated)
{
    struct STarget
    {
        // Has the shape of a method implementation, receiver and selector first. The instance
        // variable holds the address of the test's counter, so the ticks are counted outside the
        // object.
        static void Tick(id self, SEL, id timer)
        {
            int* count = nullptr;
            object_getInstanceVariable(self, "m_count", reinterpret_cast<void**>(&count));
            ++*count;
            if (*count == 3)
                Send<void>(timer, "invalidate");
        }
    };
    Class cls = objc_allocateClassPair(GetRootClass(), "RunLoopTest_TimerTarget", 0);
    // Instance variables have to be added before the class is registered. The alignment is given
    // as a power of two, so 3 means 8 bytes, and "^i" encodes a pointer to int.
    class_addIvar(cls, "m_count", sizeof(void*), 3, "^i");
    AddMethod(cls, "tick:", &STarget::Tick);
    objc_registerClassPair(cls);
    id target = class_createInstance(cls, 0);
    int count = 0;
    object_setInstanceVariable(target, "m_count", &count);

    id timer = Send<id>(objc_getClass("NSTimer"), "scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:",
                        0.5, target, sel_registerName("tick:"), nullptr, YES);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(target->GetRetainCount(), 2) << "the timer holds its target";
    // Five seconds would hold ten intervals of 0.5; the count of 3 and the retain count back at 1
    // show that invalidation ended the timer and dropped its target.
    Testing::Advance(5000);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(target->GetRetainCount(), 1);
    // The last instance has to go before its class pair can be disposed of.
    target->Release();
    EXPECT_TRUE(DisposeClassPair(cls));
}

TEST_F(RunLoopTest, PoolsReleaseTheirObjectsWhenDrainedInnermostFirst)
{
    // Serves just as an object with a retain count; it is never added to a loop. Each retain below
    // is paired with an autorelease, so the count goes 1, 2, 3 and falls by one for each pool that
    // drains.
    CFRunLoopTimerRef kept = CFRunLoopTimerCreate(nullptr, 0, 0, 0, 0, nullptr, nullptr);
    void* outer = AutoreleasePoolPush();
    Send<id>(AsObject(kept), "retain");
    Send<id>(AsObject(kept), "autorelease");
    id pool = Send<id>(Send<id>(objc_getClass("NSAutoreleasePool"), "alloc"), "init");
    Send<id>(AsObject(kept), "retain");
    Send<id>(AsObject(kept), "autorelease");
    EXPECT_EQ(CFGetRetainCount(kept), 3);
    Send<void>(pool, "drain");
    EXPECT_EQ(CFGetRetainCount(kept), 2);
    AutoreleasePoolPop(outer);
    EXPECT_EQ(CFGetRetainCount(kept), 1);
    CFRelease(kept);
}

TEST_F(RunLoopTest, AGuardDrainsWhatItsScopeAutoreleasedWithThePoolsLeftOpenInIt)
{
    CFRunLoopTimerRef kept = CFRunLoopTimerCreate(nullptr, 0, 0, 0, 0, nullptr, nullptr);
    // The starting depth is not assumed to be zero, because the fixture keeps a pool of its own
    // open.
    const std::size_t depth = GetAutoreleasePoolDepth();
    {
        CAutoreleasePoolGuard guard;
        Send<id>(AsObject(kept), "retain");
        Send<id>(AsObject(kept), "autorelease");
        // Deliberately has no matching pop: the guard has to drain this inner pool along with its
        // own, which accounts for the depth + 2 below.
        AutoreleasePoolPush();
        Send<id>(AsObject(kept), "retain");
        Send<id>(AsObject(kept), "autorelease");
        EXPECT_EQ(GetAutoreleasePoolDepth(), depth + 2);
        EXPECT_EQ(CFGetRetainCount(kept), 3);
    }
    EXPECT_EQ(GetAutoreleasePoolDepth(), depth) << "the fixture's pool stays";
    EXPECT_EQ(CFGetRetainCount(kept), 1);
    CFRelease(kept);
}

TEST_F(RunLoopTest, AnAutoreleaseWithNoPoolIsReportedAndAThreadsPoolsAreDrainedWhenItEnds)
{
    CFRunLoopTimerRef object = CFRunLoopTimerCreate(nullptr, 0, 0, 0, 0, nullptr, nullptr);
    ExpectError("autoreleased with no pool in place");
    // Pools belong to a thread, so the pool the fixture holds on the main thread does not serve
    // this one.
    std::thread([object] {
        Send<id>(AsObject(object), "retain");
        Send<id>(AsObject(object), "autorelease");
    }).join();
    EXPECT_EQ(CFGetRetainCount(object), 2) << "the unpooled object leaks its reference";
    // Gives up the leaked reference, bringing the count back to 1 for the second half.
    CFRelease(object);

    std::thread([object] {
        // Never popped here; it is the end of the thread that drains it.
        AutoreleasePoolPush();
        Send<id>(AsObject(object), "retain");
        Send<id>(AsObject(object), "autorelease");
    }).join();
    EXPECT_EQ(CFGetRetainCount(object), 1);
    CFRelease(object);
}

TEST_F(RunLoopTest, AWaitOnTheLoopsOwnThreadRunsAtOnce)
{
    int runs = 0;
    // Queuing and then waiting would block the very thread that has to serve the queue, so the
    // function is run directly instead.
    EXPECT_TRUE(PerformOnRunLoopAndWait(CFRunLoopGetMain(), {NSEventTrackingRunLoopMode}, [&] { ++runs; }));
    EXPECT_EQ(runs, 1) << "whatever mode it was queued for";
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false), kCFRunLoopRunFinished) << "nothing left queued";
}

TEST_F(RunLoopTest, AnotherThreadsWaitEndsWhenTheLoopServedItInOneOfItsModes)
{
    // 0 means the worker has not started, 1 that it is about to queue, 2 that its function ran, 3
    // that its wait returned.
    std::atomic<int> stage{0};
    std::atomic<bool> answer{false};
    std::thread worker([&] {
        stage = 1;
        answer = PerformOnRunLoopAndWait(CFRunLoopGetMain(), {NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode},
                                         [&] { stage = 2; });
        stage = 3;
    });
    while (stage.load() == 0)
        std::this_thread::yield();
    // The worker has time to queue and wait; the default mode does not serve it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false);
    EXPECT_EQ(stage.load(), 1) << "still waiting";
    // Repeated because the worker may still not have queued its function when the first pass runs.
    // Serving one of the two modes it named is enough to end the wait.
    while (stage.load() < 2)
        CFRunLoopRunInMode(NSEventTrackingRunLoopMode, 0.0, true);
    worker.join();
    EXPECT_EQ(stage.load(), 3);
    EXPECT_TRUE(answer.load());
}

TEST_F(RunLoopTest, AWaitOnALoopWhoseThreadEndsIsLetGo)
{
    std::atomic<CFRunLoopRef> workerLoop{nullptr};
    std::atomic<bool> finish{false};
    std::thread worker([&] {
        CFRunLoopRef loop = CFRunLoopGetCurrent();
        // Keeps the loop object valid after its thread has ended, since it is used again below;
        // the matching release is the last line of the test.
        CFRetain(loop);
        workerLoop = loop;
        // The worker never runs its loop, so the queued function can be neither served nor refused
        // until the thread ends.
        while (!finish.load())
            std::this_thread::yield();
    });
    while (workerLoop.load() == nullptr)
        std::this_thread::yield();
    std::atomic<bool> ran{false};
    std::atomic<bool> answered{false};
    // Starts as true so that the false expected later must have been written by the wait itself.
    std::atomic<bool> answer{true};
    std::thread waiter([&] {
        answer = PerformOnRunLoopAndWait(workerLoop.load(), {kCFRunLoopDefaultMode}, [&] { ran = true; });
        answered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(answered.load());
    finish = true;
    worker.join();
    waiter.join();
    EXPECT_TRUE(answered.load());
    EXPECT_FALSE(answer.load());
    EXPECT_FALSE(ran.load());
    // Queuing on it now is a no-op.
    PerformOnRunLoop(workerLoop.load(), kCFRunLoopDefaultMode, [&] { ran = true; });
    EXPECT_FALSE(PerformOnRunLoopAndWait(workerLoop.load(), {kCFRunLoopDefaultMode}, [&] { ran = true; }));
    CFRelease(workerLoop.load());
}
