#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Core {

CEventProvider::CEventProvider() : m_missedCount(0), m_enabled(true) {}

CEventProvider::CEventProvider(const CEventProvider&) : CEventProvider() {}

CEventProvider& CEventProvider::operator=(const CEventProvider&)
{
    return *this;
}

CEventProvider::~CEventProvider() = default;

void CEventProvider::Connect(ICommand* command)
{
    m_listeners.Append(command);
}

void CEventProvider::Connect(ICommand& command)
{
    m_listeners.Append(&command);
}

void CEventProvider::Disconnect(ICommand*& command, bool deleteCommand)
{
    if (command == nullptr)
        return;
    m_listeners.Remove(command, false);
    if (deleteCommand)
    {
        delete command;
        command = nullptr;
    }
}

void CEventProvider::DisconnectAll(ICommand* command)
{
    if (command != nullptr)
        m_listeners.Remove(command, true);
}

void CEventProvider::Notify()
{
    if (!m_enabled)
    {
        ++m_missedCount;
        return;
    }
    m_listeners.Pass([](ICommand* command) { command->Execute(); });
}

void CEventProvider::EnableNotifications(bool enable)
{
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    if (enable)
        m_missedCount = 0;
}

bool CEventProvider::IsNotificationEnabled() const
{
    return m_enabled;
}

bool CEventProvider::HasListeners() const
{
    return !m_listeners.IsEmpty();
}

int CEventProvider::GetMissedNotificationsCount() const
{
    return m_missedCount;
}

} // namespace Core
} // namespace Tavrel
