/*
 * Each operation takes m_lock and then runs the CEventProvider method of the same name, which does
 * the real work on the list and the flag. The lock object lives until the method returns, so
 * results are computed before another thread can get in.
 */
#include "foundation/system/MTEventProvider.h"

namespace Tavrel {
namespace System {

CMTEventProvider::CMTEventProvider() = default;

// The base is default-constructed instead of copied, so nothing is read from the source and its
// lock is not needed.
CMTEventProvider::CMTEventProvider(const CMTEventProvider&) : CEventProvider() {}

CMTEventProvider& CMTEventProvider::operator=(const CMTEventProvider&)
{
    // Assignment changes nothing: the target keeps its own listeners, and no lock is taken.
    return *this;
}

CMTEventProvider::~CMTEventProvider() = default;

void CMTEventProvider::Connect(Core::ICommand* command)
{
    Core::CAutoLock lock(m_lock);
    CEventProvider::Connect(command);
}

void CMTEventProvider::Connect(Core::ICommand& command)
{
    Core::CAutoLock lock(m_lock);
    CEventProvider::Connect(command);
}

void CMTEventProvider::Disconnect(Core::ICommand*& command, bool deleteCommand)
{
    // The caller's pointer is passed on by reference, so the base reads it under the lock.
    Core::CAutoLock lock(m_lock);
    CEventProvider::Disconnect(command, deleteCommand);
}

void CMTEventProvider::DisconnectAll(Core::ICommand* command)
{
    Core::CAutoLock lock(m_lock);
    CEventProvider::DisconnectAll(command);
}

void CMTEventProvider::Notify()
{
    // A listener must not wait for another thread that calls this provider: that thread blocks
    // here until the listener returns.
    Core::CAutoLock lock(m_lock);
    CEventProvider::Notify();
}

void CMTEventProvider::EnableNotifications(bool enable)
{
    Core::CAutoLock lock(m_lock);
    CEventProvider::EnableNotifications(enable);
}

bool CMTEventProvider::IsNotificationEnabled() const
{
    Core::CAutoLock lock(m_lock);
    return CEventProvider::IsNotificationEnabled();
}

bool CMTEventProvider::HasListeners() const
{
    // The answer may be outdated once the lock is released, so a check followed by Notify is not
    // one atomic step.
    Core::CAutoLock lock(m_lock);
    return CEventProvider::HasListeners();
}

int CMTEventProvider::GetMissedNotificationsCount() const
{
    Core::CAutoLock lock(m_lock);
    return CEventProvider::GetMissedNotificationsCount();
}

} // namespace System
} // namespace Tavrel
