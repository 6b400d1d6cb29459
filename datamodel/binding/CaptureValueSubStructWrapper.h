#pragma once

// One integer member of a structured property (the x or y of a C2DPoint, the
// width or height of a C2DSize, a part of a C2DVector) published as a
// parameter of its own, so that a user interface addresses, say, the horizontal and
// the vertical position of a window as two independent numbers.
//
// Reading calls the owner's structure getter and takes the member from the
// copy; writing reads the structure, replaces the member (the value
// truncated toward zero, saturating at the ends of int, NaN giving 0) and
// hands the whole structure to the owner's setter, so the other member goes
// back with the value just read. Everything else (description, events,
// relays, gesture, disconnection) is the capture value wrapper's.

#include "datamodel/binding/CaptureValueWrapper.h"

namespace Tavrel {
namespace DataModel {
namespace Detail {

// Reads and writes one member of an owner's structure property.
template <class Owner, class Struct, class TGet, class TSet = TGet>
class TSubStructAccess
{
public:
    typedef TOwnerMember<Owner, Struct> StructGetter;
    typedef TOwnerMember<Owner, void, const Struct&> StructSetter;
    typedef TOwnerMember<Struct, TGet> MemberGetter;
    typedef TOwnerMember<Struct, void, TSet> MemberSetter;

    TSubStructAccess(StructGetter structGetter, MemberGetter memberGetter, StructSetter structSetter,
                     MemberSetter memberSetter)
        : m_structGetter(structGetter), m_memberGetter(memberGetter), m_structSetter(structSetter),
          m_memberSetter(memberSetter)
    {
    }

    bool CanRead() const { return m_structGetter && m_memberGetter; }
    bool CanWrite() const { return m_structGetter && m_structSetter && m_memberSetter; }

    TGet Read(Owner& owner) const
    {
        Struct value = m_structGetter(owner);
        return m_memberGetter(value);
    }

    void Write(Owner& owner, TSet member) const
    {
        Struct value = m_structGetter(owner);
        m_memberSetter(value, member);
        m_structSetter(owner, value);
    }

private:
    StructGetter m_structGetter;
    MemberGetter m_memberGetter;
    StructSetter m_structSetter;
    MemberSetter m_memberSetter;
};

} // namespace Detail

template <class Owner, class IConstInfo, class CInfo, class Struct, class TMember,
          class EventProvider = Core::CEventProvider>
class TConstCaptureValueSubStructWrapper
    : public TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, TMember, EventProvider>
{
    typedef TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, TMember, EventProvider> Base;
    typedef Detail::TSubStructAccess<Owner, Struct, TMember> Access;

public:
    typedef typename Base::ValueType ValueType;

    TConstCaptureValueSubStructWrapper(Owner* owner, typename Access::StructGetter structGetter,
                                       typename Access::MemberGetter memberGetter,
                                       Core::IEventProvider* ownerValueChangedEvent,
                                       Core::IEventProvider* ownerBeginCaptureEvent,
                                       Core::IEventProvider* ownerEndCaptureEvent)
        : Base(owner, nullptr, ownerValueChangedEvent, ownerBeginCaptureEvent, ownerEndCaptureEvent),
          m_access(structGetter, memberGetter, nullptr, nullptr)
    {
    }

    ValueType GetValue() const override
    {
        if (this->m_owner == nullptr || !m_access.CanRead())
            return Base::Value::Default(this->m_info);
        return Base::Conversion::Read(m_access.Read(*this->m_owner));
    }

private:
    Access m_access;
};

template <class Owner, class IConstInfo, class CInfo, class Struct, class TGet, class TSet,
          class EventProvider = Core::CEventProvider>
class TCaptureValueSubStructWrapper : public TCaptureValueWrapper<Owner, IConstInfo, CInfo, TGet, TSet, EventProvider>
{
    typedef TCaptureValueWrapper<Owner, IConstInfo, CInfo, TGet, TSet, EventProvider> Base;
    typedef Detail::TSubStructAccess<Owner, Struct, TGet, TSet> Access;

public:
    typedef typename Base::ValueType ValueType;
    typedef typename Base::Action Action;

    TCaptureValueSubStructWrapper(Owner* owner, typename Access::StructGetter structGetter,
                                  typename Access::StructSetter structSetter,
                                  typename Access::MemberGetter memberGetter,
                                  typename Access::MemberSetter memberSetter, Action captureFunction,
                                  Action releaseFunction, Core::IEventProvider* ownerValueChangedEvent,
                                  Core::IEventProvider* ownerBeginCaptureEvent,
                                  Core::IEventProvider* ownerEndCaptureEvent)
        : Base(owner, nullptr, nullptr, captureFunction, releaseFunction, ownerValueChangedEvent,
               ownerBeginCaptureEvent, ownerEndCaptureEvent),
          m_access(structGetter, memberGetter, structSetter, memberSetter)
    {
    }

    ValueType GetValue() const override
    {
        if (this->m_owner == nullptr || !m_access.CanRead())
            return Base::Value::Default(this->m_info);
        return Base::Conversion::Read(m_access.Read(*this->m_owner));
    }

    // One read-modify-write of the whole structure; notifies as the plain
    // wrapper does (every call, unless the owner's own event announces).
    void SetValue(ValueType value) override
    {
        if (this->m_owner != nullptr && m_access.CanWrite())
            m_access.Write(*this->m_owner, Base::Conversion::template Write<TSet>(value));
        Base::SetValue(value);
    }

private:
    Access m_access;
};

} // namespace DataModel
} // namespace Tavrel
