#pragma once

// Handlers on the main run loop for code that works with plain callbacks
// rather than run-loop objects (an X toolkit inside a hosted plug-in's
// editor, for one): a handler called whenever a file descriptor has data to
// read, and a repeating timer. Both run on the main thread, in the common
// modes, so that they also run while a menu is tracked or a modal panel
// runs.
//
// File descriptors are watched by one thread of their own; when the descriptor
// becomes readable (or is hung up, or fails), its handler is queued on the
// main run loop, and the descriptor is not looked at again until the
// handler has run: a handler that reads what is there is called once per
// arrival, one that leaves it is called again. A descriptor that is closed
// while watched is dropped from the watch (its handler stays registered
// until removed).
//
// Timers follow the frameworks' clock (virtual time in tests).
//
// Add and remove on any thread; once a removal returns on the main thread,
// the handler is not called again (a handler may remove itself, or others,
// while it runs).

#include <cstdint>
#include <functional>

namespace Tavrel {
namespace Platform {

// Names a handler or a timer; 0 names none.
typedef std::uint64_t RunLoopHandlerID;

// Calls `handler(fd)` on the main run loop each time `fd` is readable; 0
// for a negative descriptor or an empty handler.
RunLoopHandlerID AddFileDescriptorHandler(int fd, std::function<void(int)> handler);
// False when the id names no handler (also for 0).
bool RemoveFileDescriptorHandler(RunLoopHandlerID id);
// The handlers registered now.
int GetFileDescriptorHandlerCount();

// Calls `handler` on the main run loop every `interval` seconds from now;
// 0 for an interval that is not positive or an empty handler.
RunLoopHandlerID AddRunLoopTimer(double interval, std::function<void()> handler);
// False when the id names no timer (also for 0).
bool RemoveRunLoopTimer(RunLoopHandlerID id);
int GetRunLoopTimerCount();

} // namespace Platform
} // namespace Tavrel
