#pragma once

// Test doubles for timer providers and thread invokers: time only moves when a
// test ticks it, and posted commands only run when a test runs them.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/core/Command.h"
#include "foundation/system/ThreadInvoker.h"
#include "foundation/system/TimerProvider.h"

namespace Tavrel::Tests {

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

    // One tick of the command's timer (when it has one).
    void Tick(Core::ICommand* command, int times = 1)
    {
        for (int i = 0; i < times && PeriodOf(command) != -1; ++i)
            command->Execute();
    }

    // One tick of every timer.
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

// A thread invoker whose thread is the test's: posted commands wait until the
// test runs them. Thread-safe, so that a real timer thread may post to it.
class CTestThreadInvoker : public System::IThreadInvoker {
public:
    ~CTestThreadInvoker() override { Discard(); }

    bool Invoke(Core::ICommand* command, bool owned) override
    {
        command->Execute();
        if (owned)
            delete command;
        return true;
    }

    bool InvokeAsync(Core::ICommand* command, bool owned) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posted.emplace_back(command, owned);
        }
        m_changed.notify_all();
        return true;
    }

    bool IsInvokerThread() const override { return true; }

    std::size_t PendingCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posted.size();
    }

    // Runs every command posted so far, in posting order; returns how many.
    std::size_t RunPending()
    {
        std::deque<std::pair<Core::ICommand*, bool>> batch;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            batch.swap(m_posted);
        }
        for (auto& item : batch) {
            item.first->Execute();
            if (item.second)
                delete item.first;
        }
        return batch.size();
    }

    // Waits (bounded, so that a fault fails instead of hanging) until at
    // least count commands are pending.
    bool WaitForPending(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_posted.size() >= count; });
    }

    void Discard()
    {
        std::deque<std::pair<Core::ICommand*, bool>> batch;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            batch.swap(m_posted);
        }
        for (auto& item : batch)
            if (item.second)
                delete item.first;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<Core::ICommand*, bool>> m_posted;
};

// A command that counts its runs and can run an extra action.
class CCountingCommand : public Core::ICommand {
public:
    explicit CCountingCommand(bool* deleted = nullptr) : m_deleted(deleted) {}
    ~CCountingCommand() override
    {
        if (m_deleted != nullptr)
            *m_deleted = true;
    }
    void Execute() override
    {
        ++runs;
        if (action)
            action();
    }
    int runs = 0;
    std::function<void()> action;

private:
    bool* m_deleted;
};

} // namespace Tavrel::Tests
