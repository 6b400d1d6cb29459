#pragma once

// The monotonic clock on which timed links measure their transitions. Links
// use the machine's tick counter unless they are given another clock (a test
// clock that only moves when told to).

#include <cstdint>

#include "foundation/system/PreciseCPUWatch.h"

namespace Tavrel {
namespace DataModel {

class ITransitionClock
{
public:
    // The current value of the tick counter.
    virtual uint64_t GetCurrentTicks() const = 0;
    // Ticks converted to nanoseconds with the clock's ratio.
    virtual double TicksToNanoseconds(uint64_t ticks) const = 0;
    virtual ~ITransitionClock() = default;
};

// The machine's monotonic tick counter; one shared, stateless instance.
class CMachineTransitionClock : public ITransitionClock
{
public:
    uint64_t GetCurrentTicks() const override { return System::CPreciseCPUWatch::GetCurrentTicks(); }
    double TicksToNanoseconds(uint64_t ticks) const override { return m_watch.TicksToMilliseconds(ticks) * 1000000.0; }

    static CMachineTransitionClock& GetInstance()
    {
        static CMachineTransitionClock instance;
        return instance;
    }

private:
    // Only its tick-to-nanosecond ratio is used.
    System::CPreciseCPUWatch m_watch;
};

} // namespace DataModel
} // namespace Tavrel
