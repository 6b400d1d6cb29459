#pragma once

// Run loops: one per thread, made on first use. A run loop runs in one mode
// at a time and serves only the timers, sources and queued functions added
// for that mode. The modes the frameworks use are the default mode, the mode
// of modal panels and the event-tracking mode (a mouse drag, a menu); the
// common modes are all three. The main thread is the thread that loaded the
// frameworks library; its run loop is the main run loop.
//
// Timers (platform/corefoundation/Timer.h) follow the frameworks' clock
// (platform/corefoundation/Clock.h): with virtual time, a run of the main
// run loop that has nothing to do jumps the clock to its next timer or to
// the end of its run.
//
// Run loops, sources and timers are counted objects (CFRetain, CFRelease).
// Any thread may add to or signal another thread's run loop; only the
// thread of a run loop runs it.

#include <functional>
#include <vector>

#include "platform/corefoundation/Clock.h"

extern "C" {

typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef struct __CFRunLoopTimer* CFRunLoopTimerRef;

// Modes are texts, compared by their characters.
typedef const char* CFRunLoopMode;

extern const CFRunLoopMode kCFRunLoopDefaultMode;
extern const CFRunLoopMode kCFRunLoopCommonModes;
// The same modes under the names of the application layer.
extern const CFRunLoopMode NSDefaultRunLoopMode;
extern const CFRunLoopMode NSModalPanelRunLoopMode;
extern const CFRunLoopMode NSEventTrackingRunLoopMode;
extern const CFRunLoopMode NSRunLoopCommonModes;

typedef std::int32_t CFRunLoopRunResult;
enum
{
    kCFRunLoopRunFinished = 1,      // the mode has nothing to run
    kCFRunLoopRunStopped = 2,       // CFRunLoopStop
    kCFRunLoopRunTimedOut = 3,      // the time given has passed
    kCFRunLoopRunHandledSource = 4  // a source was handled (when asked to return then)
};

CFRunLoopRef CFRunLoopGetCurrent();
CFRunLoopRef CFRunLoopGetMain();

// Runs the calling thread's run loop in `mode` for at most `seconds` (0 or
// less: only what is due now), firing due timers and performing signalled
// sources and queued functions, until it is stopped, the time has passed,
// the mode has nothing left, or (when asked) a source was performed. Runs
// nest: a callout may run the loop again, in any mode.
CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
// The default mode until stopped or finished.
void CFRunLoopRun();
// Ends the innermost run of the loop.
void CFRunLoopStop(CFRunLoopRef loop);
// Ends the loop's current wait so that it looks at its sources again.
void CFRunLoopWakeUp(CFRunLoopRef loop);
// The mode of the innermost run, or null when the loop is not running; the
// text lives as long as the frameworks.
CFRunLoopMode CFRunLoopCopyCurrentMode(CFRunLoopRef loop);
Boolean CFRunLoopIsWaiting(CFRunLoopRef loop);

// Sources: a perform callback that runs once per signal, on the thread of a
// run loop the source is added to, in a mode it is added for.
struct CFRunLoopSourceContext
{
    CFIndex version; // 0
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    void (*perform)(void* info);
};

// A new source (one reference); the context is copied and its info retained.
CFRunLoopSourceRef CFRunLoopSourceCreate(CFTypeRef allocator, CFIndex order, CFRunLoopSourceContext* context);
void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
// Removes the source from every run loop and releases its info.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);

void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);

} // extern "C"

namespace Tavrel {
namespace Platform {

// The perform queue: functions queued to run once on a loop's thread, each
// when the loop runs in one of the modes it was queued for (common modes:
// any of the three), in the order they were queued. Queuing wakes the loop.
void PerformOnRunLoop(CFRunLoopRef loop, CFRunLoopMode mode, std::function<void()> function);
void PerformOnRunLoop(CFRunLoopRef loop, const std::vector<CFRunLoopMode>& modes, std::function<void()> function);

// Queues the function as above and waits until it has run. Called on the
// loop's own thread, it runs at once, inside the call. Answers false, and
// the function never runs, when the loop's thread has ended (or ends while
// the entry waits); there is no other time-out.
bool PerformOnRunLoopAndWait(CFRunLoopRef loop, const std::vector<CFRunLoopMode>& modes,
                             std::function<void()> function);

// Waits, in real time and at most `seconds`, until the calling thread's run
// loop is woken (CFRunLoopWakeUp, a queued function, an added source or
// timer, a move of virtual time); answers whether it was. A wake-up that came
// before the call counts.
bool WaitForRunLoopWakeUp(double seconds);

// Whether the calling thread is the main thread.
bool IsMainThread();

} // namespace Platform
} // namespace Tavrel
