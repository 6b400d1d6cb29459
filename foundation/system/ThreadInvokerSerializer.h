#pragma once

#include <atomic>
#include <list>

#include "foundation/core/Command.h"
#include "foundation/core/Ownership.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/core/RefreshTime.h"
#include "foundation/system/ThreadInvoker.h"
#include "foundation/system/TimerProvider.h"

namespace Tavrel::System {

// Collects asynchronous posts for a thread and runs them in one batch on
// each tick of a timer of that thread; synchronous Invoke goes straight to
// the underlying invoker.
class CThreadInvokerSerializer : public IThreadInvoker, public Core::ICommand, public Core::IRefreshTime {
public:
    // Disabled until Start.
    CThreadInvokerSerializer(IThreadInvoker* invoker, ITimerProvider* timerProvider, int refreshMs);
    ~CThreadInvokerSerializer() override;

    CThreadInvokerSerializer(const CThreadInvokerSerializer&) = delete;
    CThreadInvokerSerializer& operator=(const CThreadInvokerSerializer&) = delete;

    bool Invoke(Core::ICommand* command, bool owned) override;
    // Runs the command on a later tick, never at once.
    bool InvokeAsync(Core::ICommand* command, bool owned) override;
    bool IsInvokerThread() const override;

    void SetRefreshTime(int ms) override;
    int GetRefreshTime() const override;

    // The tick: runs every queued command, those posted meanwhile included.
    void Execute() override;

    void Start();
    // Also ends a batch that is running, after its current command.
    void Stop();
    // Discards every queued command (owned ones are deleted).
    void ClearQueue();

private:
    typedef Core::TOwnership<Core::ICommand> Item;

    std::list<Item*> m_queue;
    ITimerProvider* m_timerProvider;
    IThreadInvoker* m_invoker;
    CCriticalSection m_queueLock;
    CCriticalSection m_runLock;
    int m_refreshTimeMs;
    std::atomic<bool> m_enabled;
};

} // namespace Tavrel::System
