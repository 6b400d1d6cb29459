#pragma once

// Test doubles for the timers of model objects: a timer provider whose timers
// only tick when a test ticks them, and a transition clock that only moves
// when a test advances it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "datamodel/links/TransitionClock.h"
#include "foundation/core/Command.h"
#include "foundation/system/TimerProvider.h"

namespace Tavrel::DataModel::Testing {

// Records StartTimer and StopTimer calls; Tick runs the timed commands on the
// calling thread. Not thread-safe: start, stop and tick from one thread.
class CTestTimerProvider : public System::ITimerProvider {
public:
    struct CCall {
        bool start;
        int periodMs;          // StartTimer only
        Core::ICommand* command;
        bool deleteCommand;    // StopTimer only
    };

    void StartTimer(int periodMs, Core::ICommand* command) override
    {
        calls.push_back(CCall{true, periodMs, command, false});
        for (auto& timer : m_timers) {
            if (timer.first == command) {
                timer.second = periodMs;
                return;
            }
        }
        m_timers.emplace_back(command, periodMs);
    }

    void StopTimer(Core::ICommand* command, bool deleteCommand) override
    {
        calls.push_back(CCall{false, 0, command, deleteCommand});
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->first == command) {
                m_timers.erase(it);
                break;
            }
        }
        if (deleteCommand)
            delete command;
    }

    // The command's period, -1 when it has no timer.
    int PeriodOf(const Core::ICommand* command) const
    {
        for (const auto& timer : m_timers)
            if (timer.first == command)
                return timer.second;
        return -1;
    }
    std::size_t TimerCount() const { return m_timers.size(); }
    // The period of the only running timer (-1 when there is not exactly one).
    int OnlyPeriod() const { return m_timers.size() == 1 ? m_timers.front().second : -1; }

    // One tick of every running timer.
    void TickAll()
    {
        std::vector<Core::ICommand*> commands;
        for (const auto& timer : m_timers)
            commands.push_back(timer.first);
        for (Core::ICommand* command : commands)
            if (PeriodOf(command) != -1)
                command->Execute();
    }

    std::vector<CCall> calls;

private:
    std::vector<std::pair<Core::ICommand*, int>> m_timers;
};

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
