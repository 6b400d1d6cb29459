/*
 * Runs one event loop per thread: queued functions, timers and signalled sources are handled on
 * the loop's own thread, one mode at a time. CFRunLoopRunInMode is the centre; calls that add work
 * change the loop's lists under one lock shared by all loops, then set wakePending and notify the
 * condition it sleeps on. Callbacks run with that lock released, as they may call back into these
 * functions. A loop is made on its thread's first CFRunLoopGetCurrent and let go when the thread
 * ends. Under virtual time the main loop jumps the clock to its next deadline instead of sleeping.
 */
#include "platform/corefoundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/corefoundation/RunLoopObjects.h"

using Tavrel::Platform::GetRunLoopLock;

const CFRunLoopMode kCFRunLoopDefaultMode = "kCFRunLoopDefaultMode";
const CFRunLoopMode kCFRunLoopCommonModes = "kCFRunLoopCommonModes";
const CFRunLoopMode NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
const CFRunLoopMode NSModalPanelRunLoopMode = "NSModalPanelRunLoopMode";
const CFRunLoopMode NSEventTrackingRunLoopMode = "NSEventTrackingRunLoopMode";
const CFRunLoopMode NSRunLoopCommonModes = "kCFRunLoopCommonModes";

namespace Tavrel {
namespace Platform {

namespace {

// A run longer than this has no end of its own.
const double kNoLimit = 1e9;
// How long, in real time, the main thread waits for another thread to wake
// its loop when virtual time cannot end the wait.
const auto kVirtualIdleWait = std::chrono::seconds(2);

std::vector<CFRunLoopRef>& GetAllLoops()
{
    static std::vector<CFRunLoopRef>* loops = new std::vector<CFRunLoopRef>;
    return *loops;
}

CFRunLoopRef MakeLoopForThisThread()
{
    CFRunLoopRef loop = new __CFRunLoop(GetRunLoopClass());
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    GetAllLoops().push_back(loop);
    return loop;
}

// Ties a loop to its thread: the thread_local's destructor runs when the thread ends. Others may
// still hold the loop after that, so threadEnded makes PerformOnRunLoop and
// PerformOnRunLoopAndWait refuse new work.
struct CThreadLoop
{
    CFRunLoopRef loop = nullptr;
    ~CThreadLoop()
    {
        if (loop == nullptr)
            return;
        // What is still queued never runs: its waiters are let go.
        std::deque<__CFRunLoop::CPerform> dropped;
        {
            std::lock_guard<std::mutex> guard(GetRunLoopLock());
            auto& loops = GetAllLoops();
            loops.erase(std::remove(loops.begin(), loops.end(), loop), loops.end());
            loop->threadEnded = true;
            // Taken out under the lock but destroyed after it, since destroying a queued function
            // may run code of its own that needs the lock.
            dropped.swap(loop->performs);
            for (auto& perform : dropped)
            {
                if (perform.waiter != nullptr)
                {
                    perform.waiter->done = true;
                    perform.waiter->abandoned = true;
                    perform.waiter->finished.notify_all();
                }
            }
        }
        dropped.clear();
        // Must come after the guard has gone: the loop's destructor takes the same lock.
        CFRelease(loop);
    }
};

thread_local CThreadLoop t_loop;

CFRunLoopRef s_mainLoop = nullptr;

// The frameworks library is loaded on the main thread: its run loop is made
// now.
const bool s_mainLoopMade = [] {
    s_mainLoop = CFRunLoopGetCurrent();
    s_mainLoop->isMain = true;
    // A reference of its own, so the pointer from CFRunLoopGetMain stays good after the main
    // thread's holder has released the loop.
    CFRetain(s_mainLoop);
    return true;
}();

// Turns a mode into the list of modes to store items under. The common modes are a fixed set of
// three, so an item added to them is entered three times; null gives no mode.
std::vector<std::string> ExpandModes(CFRunLoopMode mode)
{
    if (mode == nullptr)
        return {};
    if (std::strcmp(mode, kCFRunLoopCommonModes) == 0)
        return {kCFRunLoopDefaultMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode};
    return {mode};
}

// Queued functions keep the common-modes name and are matched here at run time, unlike sources,
// which ExpandModes enters under each mode when they are added.
bool ModeMatches(const std::string& queued, const std::string& running)
{
    if (queued == kCFRunLoopCommonModes)
        return running == kCFRunLoopDefaultMode || running == NSModalPanelRunLoopMode
               || running == NSEventTrackingRunLoopMode;
    return queued == running;
}

bool ModesMatch(const std::vector<std::string>& queued, const std::string& running)
{
    for (const std::string& mode : queued)
    {
        if (ModeMatches(mode, running))
            return true;
    }
    return false;
}

// Gives a text that outlives the string passed in. Set nodes do not move, so later insertions
// leave earlier pointers valid.
const char* InternMode(const std::string& mode)
{
    // Modes are few; their texts live as long as the process.
    static std::mutex lock;
    static std::set<std::string>* names = new std::set<std::string>;
    std::lock_guard<std::mutex> guard(lock);
    return names->insert(mode).first->c_str();
}

bool TimerBefore(CFRunLoopTimerRef a, CFRunLoopTimerRef b)
{
    if (a->fireDate != b->fireDate)
        return a->fireDate < b->fireDate;
    if (a->order != b->order)
        return a->order < b->order;
    return a->sequence < b->sequence;
}

// The timer of the mode to fire now, or null.
CFRunLoopTimerRef DueTimerLocked(__CFRunLoop::CMode& mode, CFAbsoluteTime now)
{
    CFRunLoopTimerRef due = nullptr;
    for (CFRunLoopTimerRef timer : mode.timers)
    {
        // A timer whose callout is still on the stack is passed over, so a nested run started from
        // that callout cannot fire it again.
        if (timer->valid && !timer->firing && timer->fireDate <= now && (due == nullptr || TimerBefore(timer, due)))
            due = timer;
    }
    return due;
}

double NextTimerDateLocked(const __CFRunLoop::CMode& mode, bool& found)
{
    found = false;
    double next = 0.0;
    for (CFRunLoopTimerRef timer : mode.timers)
    {
        // Leaves out the same timers as DueTimerLocked. If a firing timer counted here, a nested
        // run would wait for a date it cannot act on.
        if (!timer->valid || timer->firing)
            continue;
        if (!found || timer->fireDate < next)
            next = timer->fireDate;
        found = true;
    }
    return next;
}

CFRunLoopSourceRef SignalledSourceLocked(__CFRunLoop::CMode& mode)
{
    CFRunLoopSourceRef chosen = nullptr;
    for (CFRunLoopSourceRef source : mode.sources)
    {
        if (source->valid && source->signalled && (chosen == nullptr || source->order < chosen->order))
            chosen = source;
    }
    return chosen;
}

// Fires one timer (lock held on entry and on return).
void FireTimer(std::unique_lock<std::mutex>& guard, CFRunLoopTimerRef timer, CFAbsoluteTime now)
{
    timer->firing = true;
    const CFAbsoluteTime firedDate = timer->fireDate;
    // The next date is set before the callout runs, so a date that the callout sets itself is not
    // overwritten afterwards.
    if (timer->interval > 0.0)
    {
        double next = firedDate + timer->interval;
        // Missed dates are skipped, not made up, and the rhythm is kept: with date 10, interval 2
        // and now 15, the next date would be 12, so it becomes 10 + 2 * (floor(5 / 2) + 1) = 16.
        if (next <= now)
            next = firedDate + timer->interval * (std::floor((now - firedDate) / timer->interval) + 1.0);
        timer->fireDate = next;
    }
    const CFAbsoluteTime scheduledDate = timer->fireDate;
    CFRetain(timer);
    CFRunLoopTimerCallBack callout = timer->callout;
    void* info = timer->context.info;
    guard.unlock();
    if (callout != nullptr)
        callout(timer, info);
    guard.lock();
    timer->firing = false;
    // A one-shot timer ends with its firing, unless its callout set a new date.
    const bool oneShotDone = timer->interval <= 0.0 && timer->valid && timer->fireDate == scheduledDate;
    guard.unlock();
    if (oneShotDone)
        CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
    guard.lock();
}

} // namespace

// One lock for all loops, timers and sources, since a source can be in several loops at once. It
// is not recursive: callbacks, and releases that may destroy an object, have to run without it.
std::mutex& GetRunLoopLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

void WakeAllRunLoops()
{
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    for (CFRunLoopRef loop : GetAllLoops())
    {
        loop->wakePending = true;
        loop->wake.notify_all();
    }
}

// Sleeps in real time until this thread's loop is woken, without running anything from it. A wake
// already pending returns at once, and the flag is used up either way.
bool WaitForRunLoopWakeUp(double seconds)
{
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    std::unique_lock<std::mutex> guard(GetRunLoopLock());
    const bool woken = loop->wake.wait_for(guard, std::chrono::duration<double>(std::max(0.0, seconds)),
                                           [loop] { return loop->wakePending; });
    loop->wakePending = false;
    return woken;
}

bool IsMainThread() { return s_mainLoop != nullptr && s_mainLoop->thread == std::this_thread::get_id(); }

namespace {

std::vector<std::string> ModeNames(const std::vector<CFRunLoopMode>& modes)
{
    std::vector<std::string> names;
    for (CFRunLoopMode mode : modes)
    {
        if (mode != nullptr)
            names.push_back(mode);
    }
    return names;
}

} // namespace

void PerformOnRunLoop(CFRunLoopRef loop, CFRunLoopMode mode, std::function<void()> function)
{
    PerformOnRunLoop(loop, std::vector<CFRunLoopMode>{mode}, std::move(function));
}

// Queues the function and returns at once. It runs at most once, in whichever of the given modes
// the loop runs first, and is dropped unrun if the thread ends before that.
void PerformOnRunLoop(CFRunLoopRef loop, const std::vector<CFRunLoopMode>& modes, std::function<void()> function)
{
    std::vector<std::string> names = ModeNames(modes);
    if (loop == nullptr || names.empty() || !function)
        return;
    std::unique_lock<std::mutex> guard(GetRunLoopLock());
    if (loop->threadEnded)
    {
        guard.unlock();
        return; // nobody would ever run it
    }
    loop->performs.push_back(__CFRunLoop::CPerform{std::move(names), std::move(function), nullptr});
    loop->wakePending = true;
    loop->wake.notify_all();
}

// Queues the function with a waiter and sleeps until the loop marks it done, after the function
// has returned. If the thread ends first, CThreadLoop marks the waiter abandoned and the result is
// false. While the loop runs in none of the given modes, the caller stays blocked.
bool PerformOnRunLoopAndWait(CFRunLoopRef loop, const std::vector<CFRunLoopMode>& modes,
                             std::function<void()> function)
{
    std::vector<std::string> names = ModeNames(modes);
    if (loop == nullptr || names.empty() || !function)
        return false;
    // Waiting here would block the one thread that could run the function, so it runs at once,
    // whatever the mode.
    if (loop->thread == std::this_thread::get_id())
    {
        function();
        return true;
    }
    auto waiter = std::make_shared<__CFRunLoop::CWaiter>();
    std::unique_lock<std::mutex> guard(GetRunLoopLock());
    if (loop->threadEnded)
        return false;
    loop->performs.push_back(__CFRunLoop::CPerform{std::move(names), std::move(function), waiter});
    loop->wakePending = true;
    loop->wake.notify_all();
    waiter->finished.wait(guard, [&waiter] { return waiter->done; });
    return !waiter->abandoned;
}

} // namespace Platform
} // namespace Tavrel

// ---------------------------------------------------------------------------

__CFRunLoop::__CFRunLoop(Class cls) : CObject(cls), thread(std::this_thread::get_id()) {}

__CFRunLoop::~__CFRunLoop()
{
    std::vector<CFTypeRef> held;
    for (auto& entry : modes)
    {
        for (CFRunLoopTimerRef timer : entry.second.timers)
            held.push_back(timer);
        for (CFRunLoopSourceRef source : entry.second.sources)
            held.push_back(source);
    }
    {
        // Sources and timers can outlive the loop; their links back to it are cut so that a later
        // invalidation does not follow a dead pointer.
        std::lock_guard<std::mutex> guard(GetRunLoopLock());
        for (auto& entry : modes)
        {
            for (CFRunLoopTimerRef timer : entry.second.timers)
            {
                if (timer->loop == this)
                    timer->loop = nullptr;
            }
            for (CFRunLoopSourceRef source : entry.second.sources)
                source->loops.erase(std::remove(source->loops.begin(), source->loops.end(), this), source->loops.end());
        }
        modes.clear();
    }
    for (CFTypeRef object : held)
        CFRelease(object);
}

__CFRunLoopSource::~__CFRunLoopSource()
{
    if (context.release != nullptr && context.info != nullptr)
        context.release(context.info);
}

CFRunLoopRef CFRunLoopGetCurrent()
{
    using namespace Tavrel::Platform;
    if (t_loop.loop == nullptr)
        t_loop.loop = MakeLoopForThisThread();
    return t_loop.loop;
}

CFRunLoopRef CFRunLoopGetMain() { return Tavrel::Platform::s_mainLoop; }

// Handles the mode's work until it is stopped, times out, has nothing left to wait for or, when
// asked, has handled one queued function or source. Each pass does at most one thing, in this
// order: a stop request, a due timer, a queued function, a signalled source; it then starts over,
// because a callback may have changed the lists. Only a pass that finds nothing looks at the
// limit, so a run of 0 seconds still handles what is ready. Firing a timer does not count for
// returnAfterSourceHandled.
CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled)
{
    using namespace Tavrel::Platform;
    if (mode == nullptr)
        return kCFRunLoopRunFinished;
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    const std::string modeName(mode);
    const CFAbsoluteTime start = CFAbsoluteTimeGetCurrent();
    const bool limited = seconds < kNoLimit;
    const CFAbsoluteTime limit = limited ? start + std::max(0.0, seconds) : 0.0;

    std::unique_lock<std::mutex> guard(GetRunLoopLock());
    loop->runningModes.push_back(modeName);
    CFRunLoopRunResult result = kCFRunLoopRunTimedOut;
    for (;;)
    {
        if (loop->stopRequested)
        {
            loop->stopRequested = false;
            result = kCFRunLoopRunStopped;
            break;
        }
        __CFRunLoop::CMode& items = loop->modes[modeName];
        const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();

        if (CFRunLoopTimerRef timer = DueTimerLocked(items, now))
        {
            FireTimer(guard, timer, now);
            continue;
        }

        bool handled = false;
        for (auto it = loop->performs.begin(); it != loop->performs.end(); ++it)
        {
            if (ModesMatch(it->modes, modeName))
            {
                // Taken off the queue before the call, since a nested run started by the function
                // would otherwise find the entry again. The search ends afterwards because the
                // iterator is no longer valid.
                std::function<void()> function = std::move(it->function);
                std::shared_ptr<__CFRunLoop::CWaiter> waiter = std::move(it->waiter);
                loop->performs.erase(it);
                guard.unlock();
                function();
                // What the function captured is destroyed without the lock, and before the waiter
                // is let go.
                function = nullptr;
                guard.lock();
                if (waiter != nullptr)
                {
                    waiter->done = true;
                    waiter->finished.notify_all();
                }
                handled = true;
                break;
            }
        }
        if (!handled)
        {
            if (CFRunLoopSourceRef source = SignalledSourceLocked(loop->modes[modeName]))
            {
                // Cleared before the call, so a signal given during perform leads to another call.
                source->signalled = false;
                CFRetain(source);
                void (*perform)(void*) = source->context.perform;
                void* info = source->context.info;
                guard.unlock();
                if (perform != nullptr)
                    perform(info);
                CFRelease(source);
                guard.lock();
                handled = true;
            }
        }
        if (handled)
        {
            if (returnAfterSourceHandled)
            {
                result = kCFRunLoopRunHandledSource;
                break;
            }
            continue;
        }

        __CFRunLoop::CMode& current = loop->modes[modeName];
        bool hasTimer = false;
        const double nextTimer = NextTimerDateLocked(current, hasTimer);
        bool hasPerform = false;
        for (const auto& perform : loop->performs)
            hasPerform = hasPerform || ModesMatch(perform.modes, modeName);
        if (!hasTimer && current.sources.empty() && !hasPerform)
        {
            result = kCFRunLoopRunFinished;
            break;
        }
        if (limited && now >= limit)
        {
            result = kCFRunLoopRunTimedOut;
            break;
        }
        // Checked before a sleep or a jump of virtual time: a wake that arrived during a callback
        // brings one more pass. The flag has to be cleared, or waits that test it would end at
        // once each time.
        if (loop->wakePending)
        {
            loop->wakePending = false;
            continue;
        }

        const bool hasDeadline = hasTimer || limited;
        const double deadline = hasTimer && limited ? std::min(nextTimer, limit) : (hasTimer ? nextTimer : limit);
        loop->waiting = true;
        if (IsClockVirtual())
        {
            if (loop->isMain && hasDeadline)
            {
                // Nothing to do until the deadline: virtual time jumps there.
                loop->waiting = false;
                // AdvanceVirtualClockTo wakes the loops and takes the run-loop lock for it. With
                // now 5, a timer at 8 and a limit of 20, time becomes 8 and the next pass fires
                // the timer.
                guard.unlock();
                AdvanceVirtualClockTo(deadline);
                guard.lock();
                continue;
            }
            if (loop->isMain)
            {
                // Only another thread can end this wait.
                const bool woken = loop->wake.wait_for(guard, kVirtualIdleWait, [loop] { return loop->wakePending; });
                loop->waiting = false;
                if (!woken)
                {
                    result = kCFRunLoopRunFinished;
                    break;
                }
                continue;
            }
            // Other threads get no time-out in virtual time: a change of the clock wakes all
            // loops, and the next pass compares the dates again.
            loop->wake.wait(guard, [loop] { return loop->wakePending || loop->stopRequested; });
        }
        else
        {
            if (hasDeadline)
            {
                const double wait = std::max(0.0, deadline - now);
                loop->wake.wait_for(guard, std::chrono::duration<double>(wait),
                                    [loop] { return loop->wakePending || loop->stopRequested; });
            }
            else
                loop->wake.wait(guard, [loop] { return loop->wakePending || loop->stopRequested; });
        }
        loop->waiting = false;
    }
    loop->runningModes.pop_back();
    return result;
}

void CFRunLoopRun()
{
    for (;;)
    {
        // 1e10 seconds is past kNoLimit, so the run ends only by a stop or when the mode has
        // nothing left.
        const CFRunLoopRunResult result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e10, false);
        if (result == kCFRunLoopRunStopped || result == kCFRunLoopRunFinished)
            return;
    }
}

void CFRunLoopStop(CFRunLoopRef loop)
{
    if (loop == nullptr)
        return;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    // A stop for a loop that is not running is dropped, or it would end the next run before it did
    // anything.
    if (loop->runningModes.empty())
        return;
    loop->stopRequested = true;
    loop->wake.notify_all();
}

void CFRunLoopWakeUp(CFRunLoopRef loop)
{
    if (loop == nullptr)
        return;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    loop->wakePending = true;
    loop->wake.notify_all();
}

// The innermost run's mode, or null when the loop is not running. The caller has nothing to free:
// the text is interned.
CFRunLoopMode CFRunLoopCopyCurrentMode(CFRunLoopRef loop)
{
    if (loop == nullptr)
        return nullptr;
    std::string mode;
    {
        std::lock_guard<std::mutex> guard(GetRunLoopLock());
        if (loop->runningModes.empty())
            return nullptr;
        mode = loop->runningModes.back();
    }
    return Tavrel::Platform::InternMode(mode);
}

Boolean CFRunLoopIsWaiting(CFRunLoopRef loop)
{
    if (loop == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    return loop->waiting;
}

// ---------------------------------------------------------------------------
// Sources

CFRunLoopSourceRef CFRunLoopSourceCreate(CFTypeRef, CFIndex order, CFRunLoopSourceContext* context)
{
    if (context == nullptr)
        return nullptr;
    CFRunLoopSourceRef source = new __CFRunLoopSource;
    source->order = order;
    source->context = *context;
    // The pointer that retain returns replaces the one given, and it is what perform and release
    // get later.
    if (source->context.retain != nullptr && source->context.info != nullptr)
        source->context.info = const_cast<void*>(source->context.retain(source->context.info));
    return source;
}

// Only marks the source: the loop is not woken, so a sleeping one needs CFRunLoopWakeUp too.
// Signals given before the loop gets to the source merge into one call.
void CFRunLoopSourceSignal(CFRunLoopSourceRef source)
{
    if (source == nullptr)
        return;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    if (source->valid)
        source->signalled = true;
}

// Takes the source out of its loops for good; CFRunLoopAddSource refuses it from then on. A source
// in the three common modes of one loop gives up three references here.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source)
{
    if (source == nullptr)
        return;
    std::vector<CFTypeRef> released;
    {
        std::lock_guard<std::mutex> guard(GetRunLoopLock());
        if (!source->valid)
            return;
        source->valid = false;
        source->signalled = false;
        for (CFRunLoopRef loop : source->loops)
        {
            for (auto& entry : loop->modes)
            {
                auto& sources = entry.second.sources;
                for (auto it = sources.begin(); it != sources.end();)
                {
                    if (*it == source)
                    {
                        released.push_back(source);
                        it = sources.erase(it);
                    }
                    else
                        ++it;
                }
            }
        }
        source->loops.clear();
    }
    for (CFTypeRef object : released)
        CFRelease(object);
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source)
{
    if (source == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    return source->valid;
}

// Each mode entry holds one reference, so adding to the common modes takes three; a mode that has
// the source already is skipped. The loop is noted once in source->loops, through which
// CFRunLoopSourceInvalidate finds the entries.
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode)
{
    if (loop == nullptr || source == nullptr)
        return;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    if (!source->valid)
        return;
    for (const std::string& name : Tavrel::Platform::ExpandModes(mode))
    {
        auto& sources = loop->modes[name].sources;
        if (std::find(sources.begin(), sources.end(), source) != sources.end())
            continue;
        CFRetain(source);
        sources.push_back(source);
        if (std::find(source->loops.begin(), source->loops.end(), loop) == source->loops.end())
            source->loops.push_back(loop);
    }
    loop->wakePending = true;
    loop->wake.notify_all();
}

void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode)
{
    if (loop == nullptr || source == nullptr)
        return;
    std::vector<CFTypeRef> released;
    {
        std::lock_guard<std::mutex> guard(GetRunLoopLock());
        for (const std::string& name : Tavrel::Platform::ExpandModes(mode))
        {
            auto found = loop->modes.find(name);
            if (found == loop->modes.end())
                continue;
            auto& sources = found->second.sources;
            auto it = std::find(sources.begin(), sources.end(), source);
            if (it != sources.end())
            {
                sources.erase(it);
                released.push_back(source);
            }
        }
        // The loop leaves source->loops only when no mode holds the source any longer; otherwise a
        // later invalidation would miss the entries that remain.
        bool stillThere = false;
        for (auto& entry : loop->modes)
        {
            auto& sources = entry.second.sources;
            stillThere = stillThere || std::find(sources.begin(), sources.end(), source) != sources.end();
        }
        if (!stillThere)
            source->loops.erase(std::remove(source->loops.begin(), source->loops.end(), loop), source->loops.end());
    }
    for (CFTypeRef object : released)
        CFRelease(object);
}

// For the common modes the answer is true only when the source is in all three.
Boolean CFRunLoopContainsSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode)
{
    if (loop == nullptr || source == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    for (const std::string& name : Tavrel::Platform::ExpandModes(mode))
    {
        auto found = loop->modes.find(name);
        if (found == loop->modes.end())
            return false;
        auto& sources = found->second.sources;
        if (std::find(sources.begin(), sources.end(), source) == sources.end())
            return false;
    }
    return true;
}
