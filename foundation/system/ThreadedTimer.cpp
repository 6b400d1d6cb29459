/*
 * Joins a message loop, which supplies the timer thread, to a synchronization object given both
 * that loop and the invoker. Timer calls are forwarded to that object, while the enable switch
 * starts and stops the loop alone.
 */
#include "foundation/system/ThreadedTimer.h"

namespace Tavrel::System {

CThreadedTimer::CThreadedTimer(IThreadInvoker* invoker, bool enabled)
    : m_invoker(invoker), m_loop(), m_timerSynchronization(&m_loop, invoker), m_enabled(enabled)
{
    // Started in the body, once every member exists.
    if (enabled)
        m_loop.Start();
}

CThreadedTimer::~CThreadedTimer()
{
    // The timer thread ends before the adapters it ticks are freed.
    m_loop.Stop();
}

void CThreadedTimer::StartTimer(int periodMs, Core::ICommand* command)
{
    m_timerSynchronization.StartTimer(periodMs, command);
}

void CThreadedTimer::StopTimer(Core::ICommand* command, bool deleteCommand)
{
    m_timerSynchronization.StopTimer(command, deleteCommand);
}

void CThreadedTimer::SetEnabled(bool enabled)
{
    // Setting the same value again neither touches the loop nor notifies listeners.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        m_loop.Stop();
    else if (!m_loop.IsRunning())
        m_loop.Start();
    // Comes last, so listeners find the switch and the loop already changed.
    m_enabledChanged.Notify();
}

bool CThreadedTimer::IsEnabled() const
{
    return m_enabled;
}

Core::IEventProvider& CThreadedTimer::GetEnabledChangedEvent() const
{
    return m_enabledChanged;
}

} // namespace Tavrel::System
