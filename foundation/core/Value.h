#pragma once

// Observable values: anything that announces changes of its value through a
// value-changed event, read-only or writable, and a plain one that holds its
// value.

#include "foundation/core/EventProvider.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace Core {

// Any object with a value-changed event; registered by that name so that such
// objects can be looked up by this interface alone.
class IValueChangedEventProvider
{
public:
    // Fires when the value changes (what "changes" means is the implementer's
    // rule: some fire on every set).
    virtual IEventProvider& GetValueChangedEvent() const = 0;
    virtual ~IValueChangedEventProvider() = default;
};

// A read-only observable value.
template <class T>
class TIConstValue : public virtual IValueChangedEventProvider
{
public:
    typedef T ValueType;

    virtual T GetValue() const = 0;
};

// A writable observable value.
template <class T>
class TIValue : public virtual TIConstValue<T>
{
public:
    virtual void SetValue(T value) = 0;
};

// A plain observable value: SetValue stores and notifies when it changes.
template <class T, class EventProvider>
class TValue : public virtual TIValue<T>
{
public:
    explicit TValue(T value = T()) : m_value(value) {}

    IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    T GetValue() const override { return m_value; }
    void SetValue(T value) override
    {
        if (value == m_value)
            return;
        m_value = value;
        m_valueChangedEvent.Notify();
    }

private:
    T m_value;
    mutable EventProvider m_valueChangedEvent;
};

} // namespace Core
} // namespace Tavrel
