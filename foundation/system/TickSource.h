#pragma once

// Where CPreciseCPUWatch reads the tick counter. Normally the monotonic
// clock; a test fixture that runs on virtual time points it at that time
// (foundation/tests/support/VirtualTimeFixture.h), so intervals measured by
// widgets follow the same clock as the run-loop timers that drive them.
// Header only, so that a fixture can set it without linking the foundation
// library. The hook is
// one per module that shares its symbols with the process: a plug-in module,
// built with hidden symbols and a local version script, keeps its own copy,
// which a fixture in the host process does not reach.

#include <atomic>
#include <cstdint>

namespace Tavrel::System {

// Nanosecond ticks.
typedef uint64_t (*TickSourceFunction)();

inline std::atomic<TickSourceFunction>& TickSourceHook()
{
    static std::atomic<TickSourceFunction> hook{nullptr};
    return hook;
}

// Null goes back to the monotonic clock.
inline void SetTickSource(TickSourceFunction source) { TickSourceHook().store(source, std::memory_order_release); }

inline TickSourceFunction GetTickSource() { return TickSourceHook().load(std::memory_order_acquire); }

} // namespace Tavrel::System
