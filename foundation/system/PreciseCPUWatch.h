#pragma once

#include <cstdint>
#include <time.h>

namespace Tavrel::System {

// Interval watch on the monotonic tick counter (never the time of day, so
// that clock adjustments do not disturb timers). The counter is the one the
// tick-source hook names (foundation/system/TickSource.h), unless the watch
// is made on the machine clock: threads that wait for real time use those.
class CPreciseCPUWatch {
public:
    enum EClock { kHookedClock, kMachineClock };

    explicit CPreciseCPUWatch(EClock clock = kHookedClock);
    virtual ~CPreciseCPUWatch() {}

    // Running, counting from now.
    void Start();
    // Stopped with an elapsed time of 0.
    void Reset();
    // Ticks since Start: up to now while running, up to the stop tick otherwise.
    uint64_t GetElapsed() const;
    bool IsRunning() const { return m_running; }

    double TicksToMilliseconds(uint64_t ticks) const;
    double MillisecondsToTicks(double ms) const;
    // The moment of a tick as a CLOCK_MONOTONIC time, for absolute waits.
    timespec TicksToMonotonicTime(uint64_t ticks) const;

    // The current value of the tick counter the hook names.
    static uint64_t GetCurrentTicks();
    // The monotonic clock itself, whatever the hook says.
    static uint64_t GetMachineTicks();

private:
    uint64_t Now() const;

    EClock m_clock;
    uint64_t m_startTicks;
    uint64_t m_stopTicks;
    bool m_running;
    // ticks * numerator / denominator = nanoseconds
    uint32_t m_timebaseNumerator;
    uint32_t m_timebaseDenominator;
};

} // namespace Tavrel::System
