#pragma once

#include <memory>

#include <boost/unordered_map.hpp>

#include "foundation/core/Command.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/ThreadInvoker.h"
#include "foundation/system/TimerProvider.h"

namespace Tavrel::System {

// Measures timers on one thread (its timer provider's) and runs their
// commands on another (its invoker's). A tick that arrives while the previous
// delivery still waits is dropped, at most 16 times in a row.
//
// StartTimer, StopTimer and the deliveries run on the invoker's thread. The
// owner tears this object down only after the timer thread has stopped.
// Deliveries still queued on the invoker at that point stay harmless: each
// reaches this object only through a shared gate that teardown closes, so a
// late delivery does nothing and a running one is waited for.
class CTimerWithThreadSynchronization : public ITimerProvider {
public:
    CTimerWithThreadSynchronization(ITimerProvider* timerProvider, IThreadInvoker* invoker);
    ~CTimerWithThreadSynchronization() override;

    CTimerWithThreadSynchronization(const CTimerWithThreadSynchronization&) = delete;
    CTimerWithThreadSynchronization& operator=(const CTimerWithThreadSynchronization&) = delete;

    void StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool deleteCommand) override;

    // Most ticks dropped in a row while a delivery waits.
    static const int kMaxSkippedTicks = 16;

    // The timer command registered on the underlying provider for one command.
    class CThreadSyncCommandAdapter : public Core::ICommand {
    public:
        CThreadSyncCommandAdapter(Core::ICommand* command, CTimerWithThreadSynchronization* owner);

        // The tick, on the timer thread: hands it to the invoker's thread
        // unless a delivery still waits.
        void Execute() override;

    private:
        friend class CTimerWithThreadSynchronization;

        Core::ICommand* m_command;
        CTimerWithThreadSynchronization* m_owner;
        bool m_ready; // no delivery waiting
        CCriticalSection m_lock;
        int m_skipCount;
    };

    // Runs the command's tick on the invoker's thread (the delivery).
    void DeliverTick(Core::ICommand* command);

    // What a queued delivery holds instead of a pointer to this object: it
    // outlives this object as long as a delivery does, and teardown clears
    // the owner under the lock.
    struct CDeliveryGate {
        explicit CDeliveryGate(CTimerWithThreadSynchronization* owner) : owner(owner) {}
        CCriticalSection lock;
        CTimerWithThreadSynchronization* owner; // null once torn down
    };

private:
    typedef boost::unordered_map<Core::ICommand*, CThreadSyncCommandAdapter*> AdapterMap;

    ITimerProvider* m_timerProvider;
    IThreadInvoker* m_invoker;
    AdapterMap m_adapters;
    std::shared_ptr<CDeliveryGate> m_gate;
};

} // namespace Tavrel::System
