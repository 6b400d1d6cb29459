#pragma once

#include <atomic>
#include <cstdint>
#include <list>

#include <boost/unordered_map.hpp>

#include "foundation/core/Command.h"
#include "foundation/core/Ownership.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/PreciseCPUWatch.h"
#include "foundation/system/SingletonInstance.h"
#include "foundation/system/Thread.h"
#include "foundation/system/ThreadInvoker.h"
#include "foundation/system/TimerProvider.h"
#include "foundation/system/TimerSerializer.h"
#include "foundation/system/WaitableEvent.h"

namespace Tavrel::System {

// A worker thread that runs commands posted to it, one at a time and in
// order, and periodic timer commands on the same thread.
//
// Locking: the queue has its own lock; the timer map and the due list share
// the timer lock; each timer entry has a lock held while its command runs.
// No thread ever waits for a running timer command while it holds the queue
// or the timer lock, so a timer command may post, start and stop timers (its
// own included) from inside its execution.
class CMessageLoop : public IThreadInvoker, public ITimerProvider {
public:
    CMessageLoop();
    ~CMessageLoop() override;

    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    // IThreadInvoker
    bool Invoke(Core::ICommand* command, bool owned) override;
    bool InvokeAsync(Core::ICommand* command, bool owned) override;
    bool IsInvokerThread() const override;

    // ITimerProvider: timers keep their exact period in milliseconds.
    void StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool deleteCommand) override;

    // Starts the loop thread and returns once its body runs. Not to be called
    // while the loop runs (check IsRunning first).
    bool Start();
    // Ends the loop after its current command; waits for the loop thread to
    // end unless called on that thread.
    void Stop();
    // Asks the loop to end without waiting.
    void RequestStop();
    bool IsRunning() const;

    // Multiplexes coarse timers onto one timer of this loop.
    CTimerSerializer& GetTimerSerializer();

    // Runs the loop body on the calling thread until the loop is stopped.
    void RunInCallingThread();

private:
    friend struct CMessageLoopTestPeer;

    struct CQueueItem {
        CQueueItem(Core::ICommand* command, bool owned, CEvent* completion)
            : command(command, owned), completion(completion) {}
        Core::TOwnership<Core::ICommand> command;
        CEvent* completion; // set once the command has run (Invoke); null for InvokeAsync
    };

    struct CTimerEntry {
        CTimerEntry(Core::ICommand* command, uint64_t periodTicks)
            : watch(CPreciseCPUWatch::kMachineClock), periodTicks(periodTicks), command(command) {}
        // The loop's thread waits for real time, whatever clock tests set.
        CPreciseCPUWatch watch;
        uint64_t periodTicks;
        Core::ICommand* command;
        CCriticalSection lock; // held while the command runs

        // Bookkeeping, under the loop's timer lock.
        int references = 1;             // the map's, plus each thread still using the entry
        bool onDueList = false;
        bool removed = false;           // taken out of the map: must not run again
        bool running = false;           // its command is executing
        bool deleteCommandAfterRun = false;
    };

    typedef boost::unordered_map<Core::ICommand*, CTimerEntry*> TimerMap;

    void Run();
    // Runs queued commands and due timers, one of each per pass, until both
    // are exhausted; false when the run flag was cleared meanwhile.
    bool RunPending();
    bool RunNextQueued();
    bool RunNextDueTimer();
    // Moves elapsed timers to the due list; sets the tick at which the next
    // one falls due and returns true, or returns false without timers.
    bool ComputeNextDeadline(uint64_t& deadlineTicks);
    // Drops one reference; the last one frees the entry.
    void ReleaseEntry(CTimerEntry* entry);
    // Waits until a run of the entry's command that has begun has finished.
    static void WaitForRun(CTimerEntry* entry);
    void RequestEnd();
    // Joins a thread started by Start that has not been joined yet.
    void JoinLoopThread();
    void SetBodyThread(bool running);
    uint64_t MillisecondsToTicks(int periodMs) const;

    CCriticalSection m_queueLock;
    std::list<CQueueItem*> m_queue;

    CCriticalSection m_timerLock;
    TimerMap m_timers;
    std::list<CTimerEntry*> m_dueList;

    std::atomic<bool> m_run;
    std::atomic<bool> m_running;

    CWaitableEvent m_wakeUp;
    CEvent m_started;
    CCommandThread m_thread;
    // When the body's next wait ends (a tick of the monotonic counter); no
    // limit without a deadline.
    bool m_hasDeadline;
    uint64_t m_nextDeadlineTicks;
    // Returns from that wait (written and read on the loop thread only).
    uint64_t m_wakeUps;

    // The thread running the body, recorded by the body itself.
    mutable CCriticalSection m_stateLock;
    ThreadHandle m_bodyThread;
    bool m_hasBodyThread;
    bool m_joinPending;

    CPreciseCPUWatch m_clock; // timebase for conversions
    CTimerSerializer m_timerSerializer;
};

// A message loop that starts itself when constructed. The process-wide one is
// shared through CMessageLoopThread::Instance holders.
class CMessageLoopThread : public CMessageLoop {
public:
    CMessageLoopThread();

    typedef TSingletonInstance<CMessageLoopThread, CCriticalSection> Instance;
};

} // namespace Tavrel::System
