#include "foundation/system/TimerWithThreadSynchronization.h"

#include <utility>

namespace Tavrel::System {

using Core::CAutoLock;
using Core::ICommand;

namespace {

// One tick handed to the invoker's thread. It reaches its timer
// synchronisation through the shared gate, never directly, so a delivery that
// is still queued when that object is torn down does nothing.
class CDelivery : public ICommand {
public:
    CDelivery(std::shared_ptr<CTimerWithThreadSynchronization::CDeliveryGate> gate, ICommand* command)
        : m_gate(std::move(gate)), m_command(command) {}

    void Execute() override
    {
        CAutoLock lock(m_gate->lock);
        if (m_gate->owner != nullptr)
            m_gate->owner->DeliverTick(m_command);
    }

private:
    std::shared_ptr<CTimerWithThreadSynchronization::CDeliveryGate> m_gate;
    ICommand* m_command;
};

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
        invoker->InvokeAsync(new CDelivery(m_owner->m_gate, m_command), true);
}

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* timerProvider, IThreadInvoker* invoker)
    : m_timerProvider(timerProvider), m_invoker(invoker), m_gate(std::make_shared<CDeliveryGate>(this))
{
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
    {
        // Waits for a delivery that is running on another thread; queued ones
        // find the gate closed.
        CAutoLock lock(m_gate->lock);
        m_gate->owner = nullptr;
    }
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
