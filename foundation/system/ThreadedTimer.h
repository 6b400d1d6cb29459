#pragma once

#include <atomic>

#include "foundation/core/Enable.h"
#include "foundation/system/MTEventProvider.h"
#include "foundation/system/MessageLoop.h"
#include "foundation/system/TimerWithThreadSynchronization.h"

namespace Tavrel::System {

// Precise timers measured on a message-loop thread of its own and run on the
// given invoker's thread, behind an enable switch.
class CThreadedTimer : public ITimerProvider, public Core::IEnable {
public:
    CThreadedTimer(IThreadInvoker* invoker, bool enabled);
    ~CThreadedTimer() override;

    CThreadedTimer(const CThreadedTimer&) = delete;
    CThreadedTimer& operator=(const CThreadedTimer&) = delete;

    // On the invoker's thread.
    void StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool deleteCommand) override;

    // Disabling stops the timer thread (and waits for it); enabling starts it.
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;

private:
    IThreadInvoker* m_invoker;
    CMessageLoop m_loop;
    CTimerWithThreadSynchronization m_timerSynchronization;
    std::atomic<bool> m_enabled;
    mutable CMTEventProvider m_enabledChanged;
};

} // namespace Tavrel::System
