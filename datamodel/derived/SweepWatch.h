#pragma once

// What the objects that record another object over time share: the clock of
// their time stamps and the sizing of their rings.

#include <cstdint>

#include "datamodel/links/TransitionClock.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace Detail {

// Seconds since Start on a monotonic clock (the machine's unless another is
// given), in double precision: a recorder runs for as long as its host does,
// and single-precision seconds grow coarser than the sampling period within
// days (at 12 days a float second has steps of 62.5 ms, so 50 ms ticks would
// share stamps and be dropped). The watch never stops, so successive time
// stamps never decrease.
class CSweepWatch
{
public:
    explicit CSweepWatch(ITransitionClock* clock)
        : m_clock(clock != nullptr ? clock : &CMachineTransitionClock::GetInstance()), m_startTicks(0)
    {
    }

    void Start() { m_startTicks = m_clock->GetCurrentTicks(); }

    double GetElapsedSeconds() const
    {
        const uint64_t now = m_clock->GetCurrentTicks();
        const uint64_t elapsed = now >= m_startTicks ? now - m_startTicks : 0;
        const double milliseconds = m_clock->TicksToNanoseconds(elapsed) / 1000000.0;
        return milliseconds * 0.001;
    }

private:
    ITransitionClock* m_clock;
    uint64_t m_startTicks;
};

// The longest ring a recorder asks for. The history length comes from skin
// attributes: a huge duration over a short period must not make the ring
// allocate gigabytes (or overflow the count).
constexpr int kMaxSweepPoints = 1 << 20;

// A point count computed in double precision, taken to an int within
// 0..kMaxSweepPoints (NaN gives 0).
inline int ClampSweepPoints(double points)
{
    if (!(points > 0.0))
        return 0;
    if (points >= static_cast<double>(kMaxSweepPoints))
        return kMaxSweepPoints;
    return static_cast<int>(points);
}

// The history length in seconds for a duration in milliseconds: computed in
// single precision and widened (10000 gives exactly 10, 5000 exactly 5).
inline double SweepDurationSeconds(int milliseconds)
{
    return static_cast<double>(static_cast<float>(milliseconds) * 0.001f);
}

// The refresh period kept for the ring size: p when above 1 ms, else 1 ms.
inline double StoredRefreshPeriod(int milliseconds)
{
    return milliseconds > 1 ? static_cast<double>(milliseconds) : 1.0;
}

} // namespace Detail
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
