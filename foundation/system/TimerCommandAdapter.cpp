/*
 * Execute only raises an atomic flag, and the periodic tick, registered with the provider as a
 * heap-allocated command, lowers it and runs the wrapped command. A run is thus delayed until the
 * next tick, and idle ticks cost one flag test.
 */
#include "foundation/system/TimerCommandAdapter.h"

namespace Tavrel::System {

CTimerCommandAdapter::CTimerCommandAdapter(ITimerProvider* provider, Core::ICommand* command, bool owned)
    : m_pending(false),
      m_provider(provider),
      m_command(command, owned),
      m_tickCommand(new TickCommand(this, &CTimerCommandAdapter::OnTimer)),
      m_active(true),
      m_refreshTimeMs(50)
{
    if (m_provider != nullptr)
        m_provider->StartTimer(m_refreshTimeMs, m_tickCommand);
}

CTimerCommandAdapter::~CTimerCommandAdapter()
{
    // The provider deletes the tick command because of the true; without a provider it has to be
    // deleted here.
    if (m_provider != nullptr)
        m_provider->StopTimer(m_tickCommand, true);
    else
        delete m_tickCommand;
    m_tickCommand = nullptr;
}

void CTimerCommandAdapter::Execute()
{
    m_pending = true;
}

void CTimerCommandAdapter::OnTimer()
{
    if (!m_active)
        return;
    // Cleared before the run, so a request made while the command runs is served by the next tick.
    if (m_pending.exchange(false)) {
        Core::ICommand* command = m_command.Get();
        if (command != nullptr)
            command->Execute();
    }
}

void CTimerCommandAdapter::SetRefreshTime(int ms)
{
    if (m_provider != nullptr)
        m_provider->StopTimer(m_tickCommand, true);
    else
        delete m_tickCommand;
    m_tickCommand = new TickCommand(this, &CTimerCommandAdapter::OnTimer);
    if (m_provider != nullptr)
        m_provider->StartTimer(ms, m_tickCommand);
    m_refreshTimeMs = ms;
}

int CTimerCommandAdapter::GetRefreshTime() const
{
    return m_refreshTimeMs;
}

void CTimerCommandAdapter::Suspend(bool suspend)
{
    m_active = !suspend;
}

bool CTimerCommandAdapter::IsSuspended() const
{
    return !m_active;
}

} // namespace Tavrel::System
