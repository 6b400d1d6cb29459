#pragma once

// The frameworks' clock: absolute time in seconds, as run-loop timers and
// CFAbsoluteTimeGetCurrent see it. It is the system's wall clock unless a
// test driver switches it to virtual time, which stands still until it is
// advanced: by AdvanceVirtualClock, or by the main thread's run loop when it
// has nothing to do but wait for its next timer (it then jumps straight to
// that timer). With virtual time, waits and time-outs of the frameworks are
// exact and take no real time.

#include "platform/corefoundation/CoreFoundation.h"

extern "C" {

typedef double CFTimeInterval;
typedef double CFAbsoluteTime;

// Seconds since 1 January 2001 (real clock), or the virtual time.
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

} // extern "C"

namespace Tavrel {
namespace Platform {

bool IsClockVirtual();

// Switches to virtual time, starting at `start`, or back to the real clock.
void SetVirtualClock(bool enable, CFAbsoluteTime start = 0.0);

// Moves virtual time forward (never back) and wakes every run loop so that
// its due timers fire; nothing with the real clock.
void AdvanceVirtualClock(CFTimeInterval seconds);

// Sets virtual time to `time` when that is later than now.
void AdvanceVirtualClockTo(CFAbsoluteTime time);

} // namespace Platform
} // namespace Tavrel
