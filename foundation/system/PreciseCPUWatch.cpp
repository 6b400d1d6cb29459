/*
 * Measures an interval as the difference of two tick readings and converts ticks through a ratio
 * set at construction. Now picks the counter from the watch's clock, so both ends of an interval
 * are read the same way. A new watch is stopped with nothing elapsed.
 */
#include "foundation/system/PreciseCPUWatch.h"

#include <time.h>

#include "foundation/system/TickSource.h"

namespace Tavrel::System {

namespace {

// CLOCK_MONOTONIC counts nanoseconds: a timebase of 1/1.
void ReadTimebase(uint32_t& numerator, uint32_t& denominator)
{
    numerator = 1;
    denominator = 1;
}

} // namespace

CPreciseCPUWatch::CPreciseCPUWatch(EClock clock)
    : m_clock(clock), m_startTicks(0), m_stopTicks(0), m_running(false), m_timebaseNumerator(1), m_timebaseDenominator(1)
{
    ReadTimebase(m_timebaseNumerator, m_timebaseDenominator);
}

uint64_t CPreciseCPUWatch::GetCurrentTicks()
{
    // Asked on each call, so a changed hook shows in the next reading.
    const TickSourceFunction source = GetTickSource();
    return source != nullptr ? source() : GetMachineTicks();
}

uint64_t CPreciseCPUWatch::Now() const { return m_clock == kMachineClock ? GetMachineTicks() : GetCurrentTicks(); }

uint64_t CPreciseCPUWatch::GetMachineTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying: 2 s and 5 ns give 2000000005.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

void CPreciseCPUWatch::Start()
{
    m_running = true;
    m_startTicks = Now();
}

void CPreciseCPUWatch::Reset()
{
    m_running = false;
    m_startTicks = m_stopTicks = Now();
}

uint64_t CPreciseCPUWatch::GetElapsed() const
{
    const uint64_t end = m_running ? Now() : m_stopTicks;
    // Should the counter step back below the start, the unsigned difference would wrap to a huge
    // value; 0 is given instead.
    return end >= m_startTicks ? end - m_startTicks : 0;
}

double CPreciseCPUWatch::TicksToMilliseconds(uint64_t ticks) const
{
    // At 1/1, 2500000 ticks give 2.5 ms.
    return static_cast<double>(ticks) * m_timebaseNumerator / (static_cast<double>(m_timebaseDenominator) * 1000000.0);
}

double CPreciseCPUWatch::MillisecondsToTicks(double ms) const
{
    return ms * 1000000.0 * m_timebaseDenominator / m_timebaseNumerator;
}

timespec CPreciseCPUWatch::TicksToMonotonicTime(uint64_t ticks) const
{
    // The 128-bit product cannot overflow. At 1/1, 1500000000 ticks become 1 s and 500000000 ns.
    const unsigned __int128 nanoseconds =
        static_cast<unsigned __int128>(ticks) * m_timebaseNumerator / m_timebaseDenominator;
    timespec time;
    time.tv_sec = static_cast<time_t>(nanoseconds / 1000000000u);
    time.tv_nsec = static_cast<long>(nanoseconds % 1000000000u);
    return time;
}

} // namespace Tavrel::System
