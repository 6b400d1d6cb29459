#pragma once

// Run-loop timers. A timer fires at its fire date, and again every interval
// when it repeats, on the thread of the run loop it was added to, whenever
// that loop runs in one of the modes the timer was added for. A timer is in
// at most one run loop (in any number of its modes); the loop keeps it
// alive until it is removed from every mode or invalidated. A one-shot timer
// is invalidated after it fired. A repeating timer that fell behind fires
// once and goes on at the next date after now.
//
// A timer is also the application layer's NSTimer: the same object answers
// `invalidate`, `isValid`, `fireDate`, `timeInterval` and `fire`.

#include "platform/corefoundation/RunLoop.h"

extern "C" {

typedef unsigned long CFOptionFlags;
typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);

struct CFRunLoopTimerContext
{
    CFIndex version; // 0
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
};

// A new timer (one reference, the caller's). interval <= 0: one shot. The
// context (may be null) is copied and its info retained.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFTypeRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
// The earliest fire date of the valid timers of the mode; 0 when none.
CFAbsoluteTime CFRunLoopGetNextTimerFireDate(CFRunLoopRef loop, CFRunLoopMode mode);

// Stops the timer for good: out of its run loop, its info released.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timer);

} // extern "C"
