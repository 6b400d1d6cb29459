#pragma once

// The objects behind run-loop, source and timer handles, shared by the files
// of this folder. Nothing outside platform/corefoundation/ includes it.
//
// One lock guards every run loop's bookkeeping (its modes and their timers
// and sources, the timers' dates, the sources' signals); each loop waits on
// a condition of its own. Callouts run without the lock.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/corefoundation/RunLoop.h"
#include "platform/corefoundation/Timer.h"
#include "platform/objc/Runtime.h"

namespace Tavrel {
namespace Platform {

std::mutex& GetRunLoopLock();

// Wakes every run loop (the virtual clock moved, or was switched).
void WakeAllRunLoops();

// The run-time classes of the twins.
Class GetTimerClass();
Class GetRunLoopClass();

} // namespace Platform
} // namespace Tavrel

struct __CFRunLoopSource : public Tavrel::Platform::CObject
{
    __CFRunLoopSource() = default;
    ~__CFRunLoopSource() override;

    // Guarded by the run-loop lock.
    CFIndex order = 0;
    CFRunLoopSourceContext context{};
    bool valid = true;
    bool signalled = false;
    std::vector<CFRunLoopRef> loops; // loops holding it in at least one mode
};

struct __CFRunLoopTimer : public Tavrel::Platform::CObject
{
    explicit __CFRunLoopTimer(Class cls);
    ~__CFRunLoopTimer() override;

    // Guarded by the run-loop lock.
    CFAbsoluteTime fireDate = 0.0;
    CFTimeInterval interval = 0.0;
    CFIndex order = 0;
    CFRunLoopTimerCallBack callout = nullptr;
    CFRunLoopTimerContext context{};
    bool valid = true;
    bool firing = false;
    CFRunLoopRef loop = nullptr; // the loop it is added to, or null
    unsigned long sequence = 0;  // order of creation, for ties

    // Target and selector of an NSTimer made by the application layer; the
    // target is retained.
    id target = nullptr;
    SEL selector = nullptr;
    id userInfo = nullptr;
};

struct __CFRunLoop : public Tavrel::Platform::CObject
{
    explicit __CFRunLoop(Class cls);
    ~__CFRunLoop() override;

    struct CMode
    {
        std::vector<CFRunLoopTimerRef> timers;   // retained
        std::vector<CFRunLoopSourceRef> sources; // retained
    };
    // One who waits for a queued function to have run.
    struct CWaiter
    {
        bool done = false;      // ran, or will never run
        bool abandoned = false; // the loop's thread ended first
        std::condition_variable finished;
    };
    struct CPerform
    {
        std::vector<std::string> modes;
        std::function<void()> function;
        std::shared_ptr<CWaiter> waiter; // null: nobody waits
    };

    // Guarded by the run-loop lock.
    std::map<std::string, CMode> modes;
    std::deque<CPerform> performs;
    std::vector<std::string> runningModes; // innermost last
    bool stopRequested = false;
    bool wakePending = false;
    bool waiting = false;
    std::condition_variable wake;

    std::thread::id thread;
    bool isMain = false;
    bool threadEnded = false; // guarded by the run-loop lock
};
