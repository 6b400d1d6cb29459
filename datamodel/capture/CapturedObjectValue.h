#pragma once

// The shared design of the capture objects whose value is itself an object
// (curves, surfaces, custom properties): the value is held with an owned flag,
// every SetValue stores an owned clone of what it is given and notifies, and
// values are never compared.

#include "datamodel/capture/CaptureObject.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Ownership.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace Detail {

// Read-only side. V is the value's interface (it has Clone), IInfo the
// description interface, Info the embedded description class, and
// CreateDefault makes the owned value taken when none is given.
template <class V, class IInfo, class Info, V* (*CreateDefault)()>
class TConstCaptureObjectValue : public virtual TIConstCaptureObject<V const&, IInfo>
{
public:
    // Keeps `value` (owned or borrowed as `owned` says); a null value is
    // replaced by an owned default value. A borrowed value must outlive this
    // object or its first SetValue.
    TConstCaptureObjectValue(const V* value, bool owned)
        : m_info("", ""),
          m_value(value != nullptr ? value : CreateDefault(), value != nullptr ? owned : true),
          m_captured(false)
    {
    }
    TConstCaptureObjectValue(const TConstCaptureObjectValue&) = delete;
    TConstCaptureObjectValue& operator=(const TConstCaptureObjectValue&) = delete;
    // Releases the events, then the value when owned, then the description.
    ~TConstCaptureObjectValue() override = default;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    // The held object; valid until the next SetValue or this object's release.
    V const& GetValue() const override { return *m_value.Get(); }
    const IInfo& GetInfo() const override { return m_info; }
    // The description itself, for the owner to shape.
    Info& GetInfo() override { return m_info; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_captured; }

protected:
    Info m_info;
    Core::TOwnershipWithClone<const V> m_value;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    bool m_captured;
};

// Writable side, on top of the read-only class Const. Starts with the kind's
// default value.
template <class Const, class V, class IInfo>
class TCaptureObjectValue : public Const, public virtual TICaptureObject<V const&, IInfo>
{
public:
    TCaptureObjectValue() : Const(nullptr, true) {}
    ~TCaptureObjectValue() override = default;

    // Stores an owned clone of `value` (the caller keeps `value`), releases
    // the old value when it was owned, then fires value-changed: on every
    // call, since values of these kinds are not compared. `value` may be the
    // object GetValue returned: it is cloned before the old one goes.
    void SetValue(V const& value) override
    {
        const V* clone = value.Clone();
        this->m_value.Set(clone, true);
        this->m_valueChangedEvent.Notify();
    }

    void BeginCapture() override { DataModel::Detail::BeginGesture(this->m_captured, this->m_beginCaptureEvent); }
    void EndCapture() override { DataModel::Detail::EndGesture(this->m_captured, this->m_endCaptureEvent); }
};

} // namespace Detail
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
