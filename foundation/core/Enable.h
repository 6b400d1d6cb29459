#pragma once

namespace Tavrel::Core {

class IEventProvider;

// Something that can be switched on and off and announces each change.
class IConstEnable {
public:
    virtual bool IsEnabled() const = 0;
    // Notified whenever the enabled state changes.
    virtual IEventProvider& GetEnabledChangedEvent() const = 0;
    virtual ~IConstEnable() {}
};

class IEnable : public virtual IConstEnable {
public:
    virtual void SetEnabled(bool enabled) = 0;
};

} // namespace Tavrel::Core
