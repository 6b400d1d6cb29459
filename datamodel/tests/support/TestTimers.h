#pragma once

// Test doubles for the timers of model objects: a timer provider whose timers
// only tick when a test ticks them, and a transition clock that only moves
// when a test advances it.

#include <cstdint>

#include "datamodel/links/TransitionClock.h"
#include "foundation/tests/support/TestTimerProvider.h"

namespace Tavrel::DataModel::Testing {

// The foundation's test timer provider: timers tick only when a test ticks
// them.
using CTestTimerProvider = Tests::CTestTimerProvider;

// A clock counting nanoseconds (one tick = 1 ns) from 0.
class CTestClock : public ITransitionClock {
public:
    uint64_t GetCurrentTicks() const override { return m_ticks; }
    double TicksToNanoseconds(uint64_t ticks) const override { return static_cast<double>(ticks); }

    void AdvanceMs(double ms) { m_ticks += static_cast<uint64_t>(ms * 1000000.0); }

private:
    uint64_t m_ticks = 0;
};

// Advances the clock by the period and ticks every timer: one period of a
// timer provider that runs on time.
inline void AdvanceAndTick(CTestClock& clock, CTestTimerProvider& timers, double ms)
{
    clock.AdvanceMs(ms);
    timers.TickAll();
}

} // namespace Tavrel::DataModel::Testing
