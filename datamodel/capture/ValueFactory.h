#pragma once

// Value factories: objects that keep a value and never hand it out, only new
// copies of it. A reader asks for a copy (CreateValue) and owns what it gets;
// a writer's SetValue stores a copy of its argument. This is how a value that
// one thread keeps reaches readers on other threads without anyone reading
// it while it is replaced.
//
// The value kinds and their copies:
//   char const*                    a new[] copy of the text, freed by the
//                                  caller with delete[]; null for no text
//   X const& (a function, a        the value's Clone, deleted by the caller
//   surface, a property value)
//
// The capture forms add an edit gesture and, for objects, a description.

#include "foundation/core/Value.h"
#include "foundation/core/ValueCopy.h"
#include "foundation/core/Capture.h"
#include "foundation/core/EventProvider.h"

#include <cstring>
#include <type_traits>

namespace Tavrel {
namespace Core {

template <class T>
class TIConstValueFactory : public virtual IValueChangedEventProvider
{
public:
    typedef T ValueType;
    typedef typename TValueCopy<T>::Type CopyType;

    // A new copy of the current value, owned by the caller; null when there
    // is no value.
    virtual CopyType CreateValue() const = 0;
};

template <class T>
class TIValueFactory : public virtual TIConstValueFactory<T>
{
public:
    // Stores a copy; the caller keeps its value.
    virtual void SetValue(T value) = 0;
};

// The plain factory over one value holder: the value (a text or an object
// pointer), whether the holder owns it, and a plain event. Not locked: the
// owner serialises its calls.
template <class T, class EventProvider = CEventProvider>
class TValueFactory : public virtual TIValueFactory<T>
{
    typedef TValueCopy<T> Copy;
    static constexpr bool kIsText = std::is_same<T, const char*>::value;

public:
    typedef typename Copy::Type CopyType;
    typedef typename Copy::Stored Stored;

    TValueFactory() = default;
    TValueFactory(const TValueFactory&) = delete;
    TValueFactory& operator=(const TValueFactory&) = delete;
    ~TValueFactory() override { Free(); }

    IEventProvider& GetValueChangedEvent() const override { return m_event; }

    CopyType CreateValue() const override
    {
        if (m_value == nullptr)
            return nullptr;
        return Copy::Make(Copy::Value(m_value));
    }

    // A text that differs from the held one (strcmp; null and a text
    // differ) becomes an owned copy and the event fires; an equal text
    // changes nothing. An object becomes an owned Clone and the event always
    // fires.
    void SetValue(T value) override
    {
        if constexpr (kIsText)
        {
            if (SameText(m_value, value))
                return;
            Replace(Copy::Make(value), true);
        }
        else
        {
            Replace(Copy::Make(value), true);
        }
        m_event.Notify();
    }

    // Refers to a value that someone else owns: nothing is copied and the
    // holder will not delete it. A value owned before is deleted unless it
    // is the same one. The event fires, except for a text replacing an owned
    // copy of an equal text (a referenced text is never compared).
    void SetValueReference(T value)
    {
        const Stored address = Copy::Address(value);
        bool notify = true;
        if constexpr (kIsText)
        {
            if (m_owned && m_value != address)
                notify = !SameText(m_value, value);
        }
        Replace(address, false);
        if (notify)
            m_event.Notify();
    }

    bool HasValue() const { return m_value != nullptr; }
    bool IsOwned() const { return m_owned; }
    // The held value itself, for its owner.
    Stored GetStored() const { return m_value; }

private:
    static bool SameText(const char* a, const char* b)
    {
        if (a == nullptr || b == nullptr)
            return a == b;
        return std::strcmp(a, b) == 0;
    }

    void Replace(Stored value, bool owned)
    {
        if (m_owned && m_value != nullptr && m_value != value)
            Copy::Delete(m_value);
        m_value = value;
        m_owned = owned;
    }

    void Free()
    {
        if (m_owned && m_value != nullptr)
            Copy::Delete(m_value);
        m_value = nullptr;
        m_owned = false;
    }

    Stored m_value = nullptr;
    bool m_owned = false;
    mutable EventProvider m_event;
};

} // namespace Core

namespace DataModel {

template <class T>
class TIConstCaptureValueFactory : public virtual Core::TIConstValueFactory<T>, public virtual Core::IConstCapture
{
};

template <class T, class ConstInfo>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T>
{
public:
    typedef ConstInfo InfoType;

    // Both return the same description.
    virtual const ConstInfo& GetInfo() const = 0;
    virtual const ConstInfo& GetInfo() = 0;
};

template <class T>
class TICaptureValueFactory : public virtual Core::TIValueFactory<T>,
                              public virtual TIConstCaptureValueFactory<T>,
                              public virtual Core::ICapture
{
};

template <class T, class ConstInfo>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, ConstInfo>,
                               public virtual TICaptureValueFactory<T>
{
};

} // namespace DataModel
} // namespace Tavrel
