#include "foundation/system/MessageLoop.h"

#include <cstdint>

namespace Tavrel::System {

using Core::CAutoLock;
using Core::ICommand;

CMessageLoop::CMessageLoop()
    : m_run(false),
      m_running(false),
      m_wakeUp(false),
      m_started(false),
      m_thread(new Core::TCommand<CMessageLoop>(this, &CMessageLoop::Run), true, false),
      m_hasDeadline(false),
      m_nextDeadlineTicks(0),
      m_wakeUps(0),
      m_bodyThread(),
      m_hasBodyThread(false),
      m_joinPending(false),
      m_timerSerializer(this)
{
}

CMessageLoop::~CMessageLoop()
{
    RequestEnd();
    if (!IsInvokerThread())
        JoinLoopThread();

    {
        // Discarded items: owned commands are deleted, completion events of
        // waiting Invoke calls are not set.
        CAutoLock lock(m_queueLock);
        for (CQueueItem* item : m_queue)
            delete item;
        m_queue.clear();
    }
    {
        // Timer commands stay their starters'.
        CAutoLock lock(m_timerLock);
        for (auto& timer : m_timers)
            delete timer.second;
        m_timers.clear();
        m_dueList.clear();
    }
}

bool CMessageLoop::Invoke(ICommand* command, bool owned)
{
    if (command == nullptr)
        return false;
    if (IsInvokerThread()) {
        Core::TOwnership<ICommand> holder(command, owned);
        command->Execute();
        return true;
    }
    CEvent completion(false);
    {
        // Ahead of every asynchronous item.
        CAutoLock lock(m_queueLock);
        m_queue.push_front(new CQueueItem(command, owned, &completion));
    }
    m_wakeUp.Signal();
    completion.Wait(-1);
    return true;
}

bool CMessageLoop::InvokeAsync(ICommand* command, bool owned)
{
    if (command == nullptr)
        return false;
    {
        CAutoLock lock(m_queueLock);
        m_queue.push_back(new CQueueItem(command, owned, nullptr));
    }
    m_wakeUp.Signal();
    return true;
}

bool CMessageLoop::IsInvokerThread() const
{
    CAutoLock lock(m_stateLock);
    return m_hasBodyThread && CThread::IsSameThread(m_bodyThread, CThread::GetCurrentThreadHandle());
}

uint64_t CMessageLoop::MillisecondsToTicks(int periodMs) const
{
    if (periodMs <= 0)
        return 0;
    return static_cast<uint64_t>(m_clock.MillisecondsToTicks(static_cast<double>(periodMs)));
}

void CMessageLoop::StartTimer(int periodMs, ICommand* command)
{
    if (command == nullptr)
        return;
    const uint64_t periodTicks = MillisecondsToTicks(periodMs);
    CTimerEntry* fresh = new CTimerEntry(command, periodTicks);
    CTimerEntry* existing = nullptr;
    {
        CAutoLock lock(m_timerLock);
        fresh->watch.Start();
        auto inserted = m_timers.emplace(command, fresh);
        if (!inserted.second) {
            // Restart the command's timer with the new period.
            existing = inserted.first->second;
            existing->periodTicks = periodTicks;
            existing->watch.Start();
            if (existing->onDueList) {
                m_dueList.remove(existing);
                existing->onDueList = false;
            }
            ++existing->references;
        }
    }
    if (existing != nullptr) {
        delete fresh;
        WaitForRun(existing);
        ReleaseEntry(existing);
    }
    m_wakeUp.Signal();
}

void CMessageLoop::StopTimer(ICommand* command, bool deleteCommand)
{
    if (command == nullptr)
        return;
    CTimerEntry* entry = nullptr;
    bool deleteAfterRun = false;
    {
        CAutoLock lock(m_timerLock);
        auto found = m_timers.find(command);
        if (found != m_timers.end()) {
            // The map's reference passes to this call.
            entry = found->second;
            m_timers.erase(found);
            if (entry->onDueList) {
                m_dueList.remove(entry);
                entry->onDueList = false;
            }
            entry->removed = true;
            // A command that stops its own timer from inside its run and asks
            // for deletion is deleted once that run has returned.
            if (deleteCommand && entry->running && IsInvokerThread()) {
                entry->deleteCommandAfterRun = true;
                deleteAfterRun = true;
            }
        }
    }
    if (entry != nullptr) {
        WaitForRun(entry);
        ReleaseEntry(entry);
    }
    if (deleteCommand && !deleteAfterRun)
        delete command;
}

void CMessageLoop::WaitForRun(CTimerEntry* entry)
{
    // Recursive: on the loop thread inside the entry's own run this returns
    // at once.
    entry->lock.Lock();
    entry->lock.Unlock();
}

void CMessageLoop::ReleaseEntry(CTimerEntry* entry)
{
    bool last;
    {
        CAutoLock lock(m_timerLock);
        last = --entry->references == 0;
    }
    if (last)
        delete entry;
}

bool CMessageLoop::Start()
{
    // A thread that ended after RequestStop (or Stop on the loop thread) is
    // joined before a new one is made.
    JoinLoopThread();
    m_run = true;
    {
        CAutoLock lock(m_stateLock);
        if (m_thread.Start() != 0) {
            m_run = false;
            return false;
        }
        m_joinPending = true;
    }
    m_started.Wait(-1);
    return true;
}

void CMessageLoop::RequestEnd()
{
    if (m_running) {
        m_run = false;
        m_wakeUp.Signal();
    }
}

void CMessageLoop::Stop()
{
    RequestEnd();
    if (!IsInvokerThread())
        JoinLoopThread();
}

void CMessageLoop::RequestStop()
{
    RequestEnd();
}

bool CMessageLoop::IsRunning() const
{
    return m_running;
}

void CMessageLoop::JoinLoopThread()
{
    bool join;
    {
        CAutoLock lock(m_stateLock);
        join = m_joinPending;
        m_joinPending = false;
    }
    if (join)
        m_thread.Join(-1);
}

CTimerSerializer& CMessageLoop::GetTimerSerializer()
{
    return m_timerSerializer;
}

void CMessageLoop::RunInCallingThread()
{
    m_run = true;
    Run();
}

void CMessageLoop::SetBodyThread(bool running)
{
    CAutoLock lock(m_stateLock);
    m_hasBodyThread = running;
    if (running)
        m_bodyThread = CThread::GetCurrentThreadHandle();
}

void CMessageLoop::Run()
{
    m_running = true;
    SetBodyThread(true);
    m_started.Set();

    // The first pass runs at once: work may have been posted, and timers
    // started, while the loop was not running.
    m_hasDeadline = true;
    m_nextDeadlineTicks = CPreciseCPUWatch::GetMachineTicks();
    while (m_run) {
        if (m_hasDeadline)
            m_wakeUp.WaitUntil(m_clock.TicksToMonotonicTime(m_nextDeadlineTicks));
        else
            m_wakeUp.Wait(-1);
        ++m_wakeUps;
        if (!RunPending())
            break;
        m_hasDeadline = ComputeNextDeadline(m_nextDeadlineTicks);
    }

    m_started.Reset();
    SetBodyThread(false);
    m_running = false;
}

bool CMessageLoop::RunPending()
{
    for (;;) {
        if (!m_run)
            return false;
        const bool ranQueued = RunNextQueued();
        const bool ranTimer = RunNextDueTimer();
        if (!ranQueued && !ranTimer)
            break;
    }
    return m_run;
}

bool CMessageLoop::RunNextQueued()
{
    CQueueItem* item = nullptr;
    {
        CAutoLock lock(m_queueLock);
        if (!m_queue.empty()) {
            item = m_queue.front();
            m_queue.pop_front();
        }
    }
    if (item == nullptr)
        return false;
    item->command.Get()->Execute();
    // An owned command is released before the waiting Invoke returns, so that
    // its teardown never outlives what the caller lent it.
    CEvent* completion = item->completion;
    delete item;
    if (completion != nullptr)
        completion->Set();
    return true;
}

bool CMessageLoop::RunNextDueTimer()
{
    CTimerEntry* entry = nullptr;
    {
        CAutoLock lock(m_timerLock);
        if (!m_dueList.empty()) {
            entry = m_dueList.front();
            m_dueList.pop_front();
            entry->onDueList = false;
            ++entry->references;
            // The next period counts from the start of this run.
            entry->watch.Start();
        }
    }
    if (entry == nullptr)
        return false;

    entry->lock.Lock();
    bool run;
    {
        CAutoLock lock(m_timerLock);
        run = !entry->removed;
        entry->running = run;
    }
    ICommand* const command = entry->command;
    if (run)
        command->Execute();
    bool deleteCommand;
    {
        CAutoLock lock(m_timerLock);
        entry->running = false;
        deleteCommand = entry->deleteCommandAfterRun;
        entry->deleteCommandAfterRun = false;
    }
    entry->lock.Unlock();
    if (deleteCommand)
        delete command;
    ReleaseEntry(entry);
    return true;
}

bool CMessageLoop::ComputeNextDeadline(uint64_t& deadlineTicks)
{
    const uint64_t t0 = CPreciseCPUWatch::GetMachineTicks();
    int64_t smallest = INT64_MAX;
    bool anyTimer = false;
    {
        CAutoLock lock(m_timerLock);
        for (auto& timer : m_timers) {
            CTimerEntry* entry = timer.second;
            anyTimer = true;
            int64_t remaining = static_cast<int64_t>(entry->periodTicks) - static_cast<int64_t>(entry->watch.GetElapsed());
            if (remaining <= 0) {
                // Stopped at 0 so that it does not fall due again while it waits.
                if (!entry->onDueList) {
                    entry->watch.Reset();
                    m_dueList.push_back(entry);
                    entry->onDueList = true;
                }
                remaining = 0;
            }
            const int64_t sinceT0 = static_cast<int64_t>(CPreciseCPUWatch::GetMachineTicks() - t0);
            if (remaining + sinceT0 < smallest)
                smallest = remaining + sinceT0;
        }
        if (!m_dueList.empty())
            smallest = 0;
    }
    if (!anyTimer)
        return false;
    // The wait ends when the nearest timer falls due, to the tick: a wait
    // cut to whole milliseconds would wake early and spin on a zero wait
    // until the timer is due.
    deadlineTicks = t0 + static_cast<uint64_t>(smallest);
    return true;
}

CMessageLoopThread::CMessageLoopThread()
{
    Start();
}

} // namespace Tavrel::System
