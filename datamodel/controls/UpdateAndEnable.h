#pragma once

// Two small faces the viewers and controls are built from: the update hook run
// when an observed value changes, and a plain enabled flag with its event.

#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Core {

// Run when an observed value changes.
class IUpdate
{
public:
    virtual void Update() = 0;
    virtual ~IUpdate() = default;
};

// An enabled flag, true initially; SetEnabled fires the event only when the
// state changes.
class CEnable : public virtual IEnable
{
public:
    CEnable() = default;
    CEnable(const CEnable&) = delete;
    CEnable& operator=(const CEnable&) = delete;
    ~CEnable() override = default;

    bool IsEnabled() const override { return m_enabled; }
    IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    void SetEnabled(bool enabled) override
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        m_enabledChangedEvent.Notify();
    }

private:
    bool m_enabled = true;
    mutable CEventProvider m_enabledChangedEvent;
};

} // namespace Core
} // namespace Tavrel
