#pragma once

// Observable values: anything that announces changes of its value through a
// value-changed event, read-only or writable, and a plain value that
// notifies when it changes.
//
// The plain value has two holder forms, for objects seen through an
// interface (TValue<X const&, E>: curves, surfaces, property values) and for
// text (TValue<char const*, E>). They keep a copy of their own, so whoever
// set a value may free or change it right afterwards. Neither takes a lock:
// the owner serialises the calls. A number or flag that one thread sets
// while others read it is a TSharedValue: the same value, stored whole.

#include "foundation/core/EventProvider.h"
#include "foundation/core/Ownership.h"
#include "foundation/core/RelaxedAtomic.h"
#include "foundation/core/ValueCopy.h"

#include <cstring>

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
// The value is kept in a Storage, which converts to T and is assigned from
// one.
template <class T, class EventProvider, class Storage = T>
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
    Storage m_value;
    mutable EventProvider m_valueChangedEvent;
};

// A plain value that one thread sets while others read it (the processing
// set-up a plug-in core publishes to its models' threads): each read and
// write is whole, without ordering; the setter's thread notifies, so
// listeners on other threads want a thread-safe event provider.
template <class T, class EventProvider>
using TSharedValue = TValue<T, EventProvider, TRelaxedAtomic<T>>;

// The object form: holds an owned Clone of the last value set, or nothing.
// Objects have no comparison, so every SetValue notifies.
template <class X, class EventProvider>
class TValue<const X&, EventProvider, const X&> : public virtual TIValue<const X&>
{
    typedef TValueCopy<const X&> Copy;

public:
    TValue() : m_value(nullptr, true) {}
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;
    // The event goes first (members in reverse), then the held copy.
    ~TValue() override = default;

    IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    // The held copy; not to be called on an empty holder.
    const X& GetValue() const override { return *m_value.Get(); }

    // Holds a Clone of the value (made before the old copy goes, so the value
    // may be the held copy itself) and notifies.
    void SetValue(const X& value) override
    {
        m_value.Set(Copy::Make(value), true);
        m_valueChangedEvent.Notify();
    }

    bool HasValue() const { return m_value.Get() != nullptr; }
    // Takes over a copy made elsewhere (null empties the holder), without
    // copying it again and without notifying.
    void Adopt(X* copy) { m_value.Set(copy, true); }
    // Frees the held copy without notifying.
    void Clear() { m_value.Set(nullptr, true); }

private:
    TOwnership<const X> m_value;
    mutable EventProvider m_valueChangedEvent;
};

// The text form: holds a new[] copy of the last text set, or null. Only a
// different text counts as a change: two texts are compared with strcmp, and
// a null text differs from every other.
template <class EventProvider>
class TValue<const char*, EventProvider, const char*> : public virtual TIValue<const char*>
{
    typedef TValueCopy<const char*> Copy;

public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;
    // The text goes first, then the event.
    ~TValue() override { Clear(); }

    IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    // The held copy, or null.
    const char* GetValue() const override { return m_text; }

    // A different text is copied (null stays null), replaces the held one and
    // notifies; an equal text changes nothing. The text may lie inside the
    // held copy: it is copied before the old copy goes.
    void SetValue(const char* text) override
    {
        if (!Differs(text))
            return;
        char* copy = Copy::Make(text);
        Clear();
        m_text = copy;
        m_owned = true;
        m_valueChangedEvent.Notify();
    }

    bool HasValue() const { return m_text != nullptr; }
    // Takes over a new[] text made elsewhere (null empties the holder),
    // without copying it and without notifying.
    void Adopt(char* copy)
    {
        if (copy == m_text)
            return;
        Clear();
        m_text = copy;
        m_owned = true;
    }
    // Frees the held copy without notifying.
    void Clear()
    {
        if (m_owned && m_text != nullptr)
            Copy::Delete(m_text);
        m_text = nullptr;
    }

private:
    bool Differs(const char* text) const
    {
        if (text == nullptr || m_text == nullptr)
            return text != m_text;
        return text != m_text && std::strcmp(text, m_text) != 0;
    }

    char* m_text = nullptr;
    bool m_owned = false;
    mutable EventProvider m_valueChangedEvent;
};

} // namespace Core
} // namespace Tavrel
