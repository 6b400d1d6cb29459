#pragma once

// What the objects that record another object over time share: the clock of
// their time stamps, the timer of their sampling ticks, their time axis and
// the sizing of their rings.

#include <cstdint>

#include "datamodel/links/TransitionClock.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Command.h"
#include "foundation/system/TimerProvider.h"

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

// The longest ring a recorder asks for. The history length comes from element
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

// The timer of a recorder's sampling ticks. The provider (may be null: no
// ticks) must outlive the timer; it runs the tick on the recorder's thread.
class CSweepTimer
{
public:
    explicit CSweepTimer(System::ITimerProvider* provider) : m_provider(provider), m_command(nullptr) {}
    CSweepTimer(const CSweepTimer&) = delete;
    CSweepTimer& operator=(const CSweepTimer&) = delete;
    ~CSweepTimer() { Stop(); }

    // Stops the running timer and, when there is a provider, starts a new
    // one that calls object->method every `milliseconds`. A period of 0 or
    // less would make a provider spin (or refuse): such periods run at the
    // shortest one, 1 ms, instead.
    template <class T>
    void Restart(int milliseconds, T* object, void (T::*method)())
    {
        Stop();
        if (m_provider == nullptr)
            return;
        m_command = new Core::TCommand<T>(object, method);
        m_provider->StartTimer(milliseconds > 1 ? milliseconds : 1, m_command);
    }

    // Stops the running timer (the provider deletes its command).
    void Stop()
    {
        if (m_command != nullptr && m_provider != nullptr)
            m_provider->StopTimer(m_command, true);
        else
            delete m_command;
        m_command = nullptr;
    }

private:
    System::ITimerProvider* m_provider;
    Core::ICommand* m_command;
};

// The time axis of a history `milliseconds` long: "time" in "s", from minus
// the length up to 0 (now), default 0.
inline CParamInfo SweepTimeAxis(int milliseconds)
{
    CParamInfo time(kParamTypeReal);
    time.SetMax(0.0);
    time.SetMin(-static_cast<double>(milliseconds) * 0.001);
    time.SetName("time");
    time.SetDefault(0.0);
    time.SetUnit("s");
    return time;
}

} // namespace Detail
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
