#pragma once

#include <atomic>

#include "foundation/core/Command.h"
#include "foundation/core/Ownership.h"
#include "foundation/core/RefreshTime.h"
#include "foundation/system/TimerProvider.h"

namespace Tavrel::System {

// Turns a command into a coalescing request: any number of Execute calls
// between two ticks of its timer make the wrapped command run once, on the
// timer's thread.
class CTimerCommandAdapter : public Core::ICommand, public Core::IRefreshTime {
public:
    CTimerCommandAdapter(ITimerProvider* provider, Core::ICommand* command, bool owned);
    ~CTimerCommandAdapter() override;

    CTimerCommandAdapter(const CTimerCommandAdapter&) = delete;
    CTimerCommandAdapter& operator=(const CTimerCommandAdapter&) = delete;

    // Requests a run at the next tick; callable from any thread.
    void Execute() override;

    void SetRefreshTime(int ms) override;
    int GetRefreshTime() const override;

    // The tick.
    virtual void OnTimer();

    // While suspended, requests stay pending.
    void Suspend(bool suspend);
    bool IsSuspended() const;

private:
    typedef Core::TCommand<CTimerCommandAdapter> TickCommand;

    std::atomic<bool> m_pending;
    ITimerProvider* m_provider;
    Core::TOwnership<Core::ICommand> m_command;
    TickCommand* m_tickCommand; // owned; registered on the provider
    bool m_active;
    int m_refreshTimeMs;
};

} // namespace Tavrel::System
