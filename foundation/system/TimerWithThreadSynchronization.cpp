#include "foundation/system/TimerWithThreadSynchronization.h"

namespace Tavrel::System {

using Core::CAutoLock;
using Core::ICommand;

namespace {

typedef Core::TArgCommand<CTimerWithThreadSynchronization, ICommand*> DeliverCommand;
typedef Core::TArgCommandWrapper<DeliverCommand> Delivery;

} // namespace

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::CThreadSyncCommandAdapter(
    ICommand* command, CTimerWithThreadSynchronization* owner)
    : m_command(command), m_owner(owner), m_ready(true), m_skipCount(0)
{
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::Execute()
{
    {
        CAutoLock lock(m_lock);
        if (!m_ready && m_skipCount < kMaxSkippedTicks) {
            ++m_skipCount;
            return;
        }
        m_ready = false;
        m_skipCount = 0;
    }
    IThreadInvoker* invoker = m_owner->m_invoker;
    if (invoker != nullptr)
        invoker->InvokeAsync(new Delivery(DeliverCommand(m_owner, &CTimerWithThreadSynchronization::DeliverTick), m_command, false), true);
}

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* timerProvider, IThreadInvoker* invoker)
    : m_timerProvider(timerProvider), m_invoker(invoker)
{
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
    // Each adapter is taken off the provider (which deletes it), so that a
    // provider that outlives this object never ticks a freed adapter.
    AdapterMap adapters;
    adapters.swap(m_adapters);
    for (auto& entry : adapters) {
        if (m_timerProvider != nullptr)
            m_timerProvider->StopTimer(entry.second, true);
        else
            delete entry.second;
    }
}

void CTimerWithThreadSynchronization::StartTimer(int periodMs, ICommand* command)
{
    if (command == nullptr)
        return;
    CThreadSyncCommandAdapter*& adapter = m_adapters[command];
    if (adapter == nullptr)
        adapter = new CThreadSyncCommandAdapter(command, this);
    if (m_timerProvider != nullptr)
        m_timerProvider->StartTimer(periodMs, adapter);
}

void CTimerWithThreadSynchronization::StopTimer(ICommand* command, bool deleteCommand)
{
    auto found = command != nullptr ? m_adapters.find(command) : m_adapters.end();
    if (found != m_adapters.end()) {
        CThreadSyncCommandAdapter* adapter = found->second;
        m_adapters.erase(found);
        if (m_timerProvider != nullptr)
            m_timerProvider->StopTimer(adapter, true);
        else
            delete adapter;
    }
    if (deleteCommand)
        delete command;
}

void CTimerWithThreadSynchronization::DeliverTick(ICommand* command)
{
    if (command == nullptr || m_adapters.empty())
        return;
    auto found = m_adapters.find(command);
    if (found == m_adapters.end())
        return; // stopped meanwhile
    CThreadSyncCommandAdapter* adapter = found->second;
    {
        CAutoLock lock(adapter->m_lock);
        adapter->m_ready = true;
    }
    command->Execute();
}

} // namespace Tavrel::System
