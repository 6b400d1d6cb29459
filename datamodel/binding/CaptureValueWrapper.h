#pragma once

// Capture value wrappers: one property of any owner object (a widget, a
// drawer, a window, a layout cell, a MIDI control setting) published as a
// capture object of the model, so that links, scripts and widgets read,
// write, follow and capture it like a parameter or a string.
//
// A parameter-like wrapper (IConstParamInfo, CParamInfo) presents the
// property as a double; a string-like one (IConstStringInfo, CStringInfo) as
// a char const* that the owner keeps. The owner's getter gives the value,
// its setter (writable form) takes it; its optional capture and release
// functions bracket a gesture; its optional value-changed, begin- and
// end-capture events are relayed to the wrapper's own events, which are the
// ones listeners connect to.
//
// Notifications: a wrapper whose owner has no value-changed event notifies
// on every SetValue, changed or not, and never for changes made by other
// means; one relaying an owner event notifies exactly when the owner does.
//
// Published numbers are doubles: a bool property reads 0 or 1 and is set
// true by any value other than 0, -0 and NaN; an int or an enumeration is
// truncated toward zero and saturates at the ends of int (NaN gives 0); a
// float receives the nearest float.
//
// The creator copies its description into GetWritableInfo right after
// construction, registers the wrapper with the object model, and the model
// calls Disconnect (while the owner and its events still exist) before the
// wrapper is deleted. Without an owner (null, or after Disconnect) reads give
// the description's default, and writes reach nobody but still notify.
//
// Threads: none of its own. All use of one wrapper stays on one thread; the
// relays run where the owner notifies. After construction nothing is
// allocated.

#include "datamodel/binding/OwnerMember.h"
#include "datamodel/capture/CaptureObjectWrapper.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/NumberConversion.h"

#include <type_traits>

namespace Tavrel {
namespace DataModel {
namespace Detail {

// What a wrapper presents for a description interface: the value type and
// the value read without an owner.
template <class IConstInfo>
struct TWrapperValue;

template <>
struct TWrapperValue<Objects::IConstParamInfo>
{
    typedef double Type;
    static double Default(const Objects::IConstParamInfo& info) { return info.GetDefault(); }
};

template <>
struct TWrapperValue<Objects::IConstStringInfo>
{
    typedef const char* Type;
    static const char* Default(const Objects::IConstStringInfo& info)
    {
        const char* text = info.GetDefaultValue();
        return text != nullptr ? text : "";
    }
};

// The description a new wrapper holds until its creator copies its own in:
// a real parameter over 0..0 with default 0 and empty texts, or an empty
// string description.
template <class CInfo>
struct TWrapperInfo;

template <>
struct TWrapperInfo<Objects::CParamInfo>
{
    static Objects::CParamInfo Make() { return Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 0.0, 0.0, "", "", ""); }
};

template <>
struct TWrapperInfo<Objects::CStringInfo>
{
    static Objects::CStringInfo Make() { return Objects::CStringInfo(); }
};

// Between the owner's types and the value type.
template <class T>
struct TPropertyConversion;

template <>
struct TPropertyConversion<double>
{
    template <class TGet>
    static double Read(TGet value)
    {
        if constexpr (std::is_same<TGet, bool>::value)
            return value ? 1.0 : 0.0;
        else if constexpr (std::is_enum<TGet>::value)
            return static_cast<double>(static_cast<typename std::underlying_type<TGet>::type>(value));
        else
        {
            static_assert(std::is_arithmetic<TGet>::value, "a published number reads a number, a bool or an enumeration");
            return static_cast<double>(value);
        }
    }

    template <class TSet>
    static TSet Write(double value)
    {
        if constexpr (std::is_same<TSet, bool>::value)
            return Core::NumberToBool(value);
        else if constexpr (std::is_same<TSet, int>::value)
            return Core::TruncateToIntSaturated(value);
        else if constexpr (std::is_same<TSet, float>::value)
            return static_cast<float>(value);
        else
        {
            static_assert(std::is_same<TSet, double>::value,
                          "a published number sets a double, a float, a bool or an int (enumerations through int)");
            return value;
        }
    }
};

template <>
struct TPropertyConversion<const char*>
{
    template <class TGet>
    static const char* Read(TGet value)
    {
        static_assert(std::is_convertible<TGet, const char*>::value, "a published string reads a text");
        return value;
    }

    template <class TSet>
    static TSet Write(const char* value)
    {
        static_assert(std::is_same<TSet, const char*>::value, "a published string sets a text");
        return value;
    }
};

} // namespace Detail

template <class Owner, class IConstInfo, class CInfo, class TGet, class EventProvider = Core::CEventProvider>
class TConstCaptureValueWrapper
    : public virtual TIConstCaptureObjectWrapper<typename Detail::TWrapperValue<IConstInfo>::Type, IConstInfo>
{
protected:
    typedef Detail::TWrapperValue<IConstInfo> Value;

public:
    typedef typename Value::Type ValueType;
    typedef Detail::TPropertyConversion<ValueType> Conversion;
    typedef Detail::TOwnerMember<Owner, TGet> Getter;

    // Connects to the owner's begin-capture, end-capture and value-changed
    // events, in this order, each only when given. The owner may be null.
    TConstCaptureValueWrapper(Owner* owner, Getter getter, Core::IEventProvider* ownerValueChangedEvent,
                              Core::IEventProvider* ownerBeginCaptureEvent, Core::IEventProvider* ownerEndCaptureEvent)
        : m_info(Detail::TWrapperInfo<CInfo>::Make()),
          m_owner(owner),
          m_getter(getter),
          m_ownerBeginCaptureEvent(ownerBeginCaptureEvent),
          m_ownerEndCaptureEvent(ownerEndCaptureEvent),
          m_ownerValueChangedEvent(ownerValueChangedEvent),
          m_valueChangedRelay(this, &TConstCaptureValueWrapper::OnOwnerValueChanged),
          m_beginCaptureRelay(this, &TConstCaptureValueWrapper::OnOwnerBeginCapture),
          m_endCaptureRelay(this, &TConstCaptureValueWrapper::OnOwnerEndCapture),
          m_captured(false)
    {
        if (m_ownerBeginCaptureEvent != nullptr)
            m_ownerBeginCaptureEvent->Connect(m_beginCaptureRelay);
        if (m_ownerEndCaptureEvent != nullptr)
            m_ownerEndCaptureEvent->Connect(m_endCaptureRelay);
        if (m_ownerValueChangedEvent != nullptr)
            m_ownerValueChangedEvent->Connect(m_valueChangedRelay);
    }
    TConstCaptureValueWrapper(const TConstCaptureValueWrapper&) = delete;
    TConstCaptureValueWrapper& operator=(const TConstCaptureValueWrapper&) = delete;

    // Leaves the owner events still recorded (none after Disconnect).
    ~TConstCaptureValueWrapper() override { DisconnectRelays(); }

    // Lets go of the owner and its events for good, without notifying.
    void Disconnect() override
    {
        DisconnectRelays();
        m_owner = nullptr;
        m_captured = false;
    }

    // The description served by GetInfo, for the creator to copy its own
    // into (CopyFrom) before it registers the wrapper.
    CInfo& GetWritableInfo() { return m_info; }
    const IConstInfo& GetInfo() const override { return m_info; }
    const IConstInfo& GetInfo() override { return m_info; }

    // The owner's value, or the description's default without an owner.
    ValueType GetValue() const override
    {
        if (m_owner == nullptr || !m_getter)
            return Value::Default(m_info);
        return Conversion::Read(m_getter(*m_owner));
    }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_captured; }

    Owner* GetOwner() const { return m_owner; }

protected:
    // The relays pass every owner notification on, whatever the flag was.
    void OnOwnerValueChanged() { m_valueChangedEvent.Notify(); }
    void OnOwnerBeginCapture()
    {
        m_captured = true;
        m_beginCaptureEvent.Notify();
    }
    void OnOwnerEndCapture()
    {
        m_captured = false;
        m_endCaptureEvent.Notify();
    }

    CInfo m_info;
    Owner* m_owner;
    Getter m_getter;
    Core::IEventProvider* m_ownerBeginCaptureEvent;
    Core::IEventProvider* m_ownerEndCaptureEvent;
    Core::IEventProvider* m_ownerValueChangedEvent;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    Core::TCommand<TConstCaptureValueWrapper> m_valueChangedRelay;
    Core::TCommand<TConstCaptureValueWrapper> m_beginCaptureRelay;
    Core::TCommand<TConstCaptureValueWrapper> m_endCaptureRelay;
    bool m_captured;

private:
    void DisconnectRelays()
    {
        if (m_ownerBeginCaptureEvent != nullptr)
            m_ownerBeginCaptureEvent->DisconnectAll(&m_beginCaptureRelay);
        if (m_ownerEndCaptureEvent != nullptr)
            m_ownerEndCaptureEvent->DisconnectAll(&m_endCaptureRelay);
        if (m_ownerValueChangedEvent != nullptr)
            m_ownerValueChangedEvent->DisconnectAll(&m_valueChangedRelay);
        m_ownerBeginCaptureEvent = nullptr;
        m_ownerEndCaptureEvent = nullptr;
        m_ownerValueChangedEvent = nullptr;
    }
};

// The writable form. TSet is the setter's argument: TGet, except that an
// enumeration is set through int.
template <class Owner, class IConstInfo, class CInfo, class TGet, class TSet, class EventProvider = Core::CEventProvider>
class TCaptureValueWrapper
    : public TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, TGet, EventProvider>,
      public virtual TICaptureObjectWrapper<typename Detail::TWrapperValue<IConstInfo>::Type, IConstInfo>
{
    typedef TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, TGet, EventProvider> Base;

public:
    typedef typename Base::ValueType ValueType;
    typedef typename Base::Getter Getter;
    typedef Detail::TOwnerMember<Owner, void, TSet> Setter;
    // A capture or release function; its result, if any, is dropped.
    typedef Detail::TOwnerMember<Owner, void> Action;

    TCaptureValueWrapper(Owner* owner, Getter getter, Setter setter, Action captureFunction, Action releaseFunction,
                         Core::IEventProvider* ownerValueChangedEvent, Core::IEventProvider* ownerBeginCaptureEvent,
                         Core::IEventProvider* ownerEndCaptureEvent)
        : Base(owner, getter, ownerValueChangedEvent, ownerBeginCaptureEvent, ownerEndCaptureEvent),
          m_setter(setter),
          m_captureFunction(captureFunction),
          m_releaseFunction(releaseFunction)
    {
    }

    // Converts the value for the owner's setter; notifies unless the owner's
    // own value-changed event is relayed (it then announces the change).
    void SetValue(ValueType value) override
    {
        if (this->m_owner != nullptr && m_setter)
            m_setter(*this->m_owner, Base::Conversion::template Write<TSet>(value));
        if (this->m_ownerValueChangedEvent == nullptr)
            this->m_valueChangedEvent.Notify();
    }

    // Calls the owner's capture function. When the owner also announces the
    // gesture, the relayed event sets the flag and notifies; otherwise the
    // wrapper does, once per gesture.
    void BeginCapture() override
    {
        if (m_captureFunction && this->m_owner != nullptr)
            m_captureFunction(*this->m_owner);
        if (this->m_ownerBeginCaptureEvent != nullptr && m_captureFunction)
            return;
        DataModel::Detail::BeginGesture(this->m_captured, this->m_beginCaptureEvent);
    }

    void EndCapture() override
    {
        if (m_releaseFunction && this->m_owner != nullptr)
            m_releaseFunction(*this->m_owner);
        if (this->m_ownerEndCaptureEvent != nullptr && m_releaseFunction)
            return;
        DataModel::Detail::EndGesture(this->m_captured, this->m_endCaptureEvent);
    }

private:
    Setter m_setter;
    Action m_captureFunction;
    Action m_releaseFunction;
};

} // namespace DataModel
} // namespace Tavrel
