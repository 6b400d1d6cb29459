/*
 * Queues asynchronous posts and runs them in Execute, which the timer provider calls because the
 * serializer registers itself as the timer's command. Invoke bypasses the queue, so it can
 * overtake commands posted earlier. m_runLock covers a whole batch and m_queueLock only brief
 * access to the list; where both are held, m_runLock is taken first.
 */
#include "foundation/system/ThreadInvokerSerializer.h"

namespace Tavrel::System {

using Core::CAutoLock;
using Core::ICommand;

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* invoker, ITimerProvider* timerProvider, int refreshMs)
    : m_timerProvider(timerProvider), m_invoker(invoker), m_refreshTimeMs(refreshMs), m_enabled(false)
{
}

CThreadInvokerSerializer::~CThreadInvokerSerializer()
{
    // A provider must never tick a serializer that is gone.
    if (m_enabled)
        Stop();
    ClearQueue();
}

bool CThreadInvokerSerializer::Invoke(ICommand* command, bool owned)
{
    if (m_invoker == nullptr) {
        // The caller has given the command away even though it is refused.
        if (owned)
            delete command;
        return false;
    }
    return m_invoker->Invoke(command, owned);
}

bool CThreadInvokerSerializer::InvokeAsync(ICommand* command, bool owned)
{
    if (command == nullptr)
        return false;
    CAutoLock lock(m_queueLock);
    // Posts are accepted while stopped too and wait for a tick after Start. The item carries the
    // owned flag, so deleting it settles the command's fate.
    m_queue.push_back(new Item(command, owned));
    return true;
}

bool CThreadInvokerSerializer::IsInvokerThread() const
{
    return m_invoker != nullptr && m_invoker->IsInvokerThread();
}

void CThreadInvokerSerializer::SetRefreshTime(int ms)
{
    if (ms == m_refreshTimeMs)
        return;
    m_refreshTimeMs = ms;
    if (m_enabled && m_timerProvider != nullptr) {
        // False, because the timer's command is this serializer, which the provider must not
        // delete. While stopped, the new period is merely kept for the next Start.
        m_timerProvider->StopTimer(this, false);
        m_timerProvider->StartTimer(m_refreshTimeMs, this);
    }
}

int CThreadInvokerSerializer::GetRefreshTime() const
{
    return m_refreshTimeMs;
}

void CThreadInvokerSerializer::Start()
{
    // Set before the timer starts, since a tick that finds it false runs nothing.
    m_enabled = true;
    if (m_timerProvider != nullptr)
        m_timerProvider->StartTimer(m_refreshTimeMs, this);
}

void CThreadInvokerSerializer::Stop()
{
    m_enabled = false;
    if (m_timerProvider != nullptr)
        m_timerProvider->StopTimer(this, false);
}

void CThreadInvokerSerializer::Execute()
{
    CAutoLock run(m_runLock);
    {
        CAutoLock lock(m_queueLock);
        if (m_queue.empty())
            return;
    }
    // Checked before each command: with A, B and C queued, a Stop during A leaves B and C in the
    // queue.
    while (m_enabled) {
        Item* item = nullptr;
        {
            CAutoLock lock(m_queueLock);
            if (!m_queue.empty()) {
                item = m_queue.front();
                m_queue.pop_front();
            }
        }
        if (item != nullptr) {
            // Runs without the queue lock, so other threads can post meanwhile; this same loop
            // picks those commands up.
            item->Get()->Execute();
            delete item;
        }
        CAutoLock lock(m_queueLock);
        if (m_queue.empty())
            break;
    }
}

void CThreadInvokerSerializer::ClearQueue()
{
    // Waits for a batch running on another thread to finish.
    CAutoLock run(m_runLock);
    std::list<Item*> discarded;
    {
        CAutoLock lock(m_queueLock);
        discarded.swap(m_queue);
    }
    // Deleted outside the queue lock: a command's teardown may post again.
    for (Item* item : discarded)
        delete item;
}

} // namespace Tavrel::System
