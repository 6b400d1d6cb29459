#pragma once

// An event provider for use from several threads: connecting, disconnecting
// and notifying each hold the provider's own recursive lock for their whole
// duration. Listeners run with the lock held, so a listener may connect,
// disconnect or notify on the same provider from its own thread, and another
// thread's call waits until the notification has finished.

#include "foundation/core/EventProvider.h"
#include "foundation/system/CriticalSection.h"

namespace Tavrel {
namespace System {

class CMTEventProvider : public Core::CEventProvider
{
public:
    CMTEventProvider();
    // A copy starts with an empty list and a lock of its own.
    CMTEventProvider(const CMTEventProvider&);
    CMTEventProvider& operator=(const CMTEventProvider&);
    ~CMTEventProvider() override;

    void Connect(Core::ICommand* command) override;
    void Connect(Core::ICommand& command) override;
    void Disconnect(Core::ICommand*& command, bool deleteCommand) override;
    void DisconnectAll(Core::ICommand* command) override;
    void Notify() override;

    // The flag and the list are read and written under the same lock.
    void EnableNotifications(bool enable);
    bool IsNotificationEnabled() const;
    bool HasListeners() const;
    int GetMissedNotificationsCount() const;

private:
    mutable CCriticalSection m_lock;
};

} // namespace System
} // namespace Tavrel
