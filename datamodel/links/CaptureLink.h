#pragma once

// Links: one capture object (the target) kept in step with another (the
// source). While a link is effective (enabled and not paused) every change of
// the source's value is written into the target, and the source's edit
// gesture is repeated on the target, so that whoever watches the target's
// gestures sees one around the values the link writes.
//
// A link holds both objects without owning them and subscribes member
// commands to the source's events; the source and the target must outlive
// the link or be detached first. A link takes no lock: it runs on the thread
// that changes the linked objects.

#include "datamodel/capture/CaptureObject.h"
#include "foundation/core/Command.h"
#include "foundation/core/Disconnect.h"
#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Math {
class IFunction;
class IBinaryFunction;
} // namespace Math

namespace DataModel {
namespace Objects {
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Objects

// The face of a link that its owner keeps: pausing keeps every connection
// but makes the implementer ignore what it observes; resuming re-synchronises.
class IDisconnectAndPause : public virtual Core::IDisconnect
{
public:
    virtual void SetPaused(bool paused) = 0;
};

// A mirrored mapping. The event fires only when the flag changes.
class IReverse
{
public:
    virtual void SetReverse(bool reverse) = 0;
    virtual bool IsReverse() const = 0;
    virtual Core::IEventProvider& GetReverseChangedEvent() const = 0;
    virtual ~IReverse() = default;
};

// Source: a read-only capture object; Target: a writable one. The template
// uses the source's events and gesture state and the target's gesture; what
// "writing the target" means is Update's, which every concrete link defines.
template <class Source, class Target>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    typedef Source SourceType;
    typedef Target TargetType;

    // Created disabled and not paused; nothing is written until enabled.
    TBaseCaptureObjectLink(Source* source, Target* target)
        : m_source(nullptr),
          m_target(target),
          m_triggerOnModify(false),
          m_targetGestureHeld(false),
          m_valueChangedCommand(this, &TBaseCaptureObjectLink::OnSourceValueChanged),
          m_beginCaptureCommand(this, &TBaseCaptureObjectLink::OnSourceBeginCapture),
          m_endCaptureCommand(this, &TBaseCaptureObjectLink::OnSourceEndCapture),
          m_enabled(false),
          m_paused(false)
    {
        AttachSource(source);
    }

    TBaseCaptureObjectLink(const TBaseCaptureObjectLink&) = delete;
    TBaseCaptureObjectLink& operator=(const TBaseCaptureObjectLink&) = delete;

    // A gesture the link began on the target is ended here: a target left
    // captured would stay in an edit gesture for good.
    ~TBaseCaptureObjectLink() override
    {
        EndHeldGesture();
        DetachSource();
        m_target = nullptr;
        m_enabled = false;
    }

    // IConstEnable / IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }

    void SetEnabled(bool enabled) override
    {
        if (enabled == m_enabled)
            return;
        if (m_source != nullptr)
        {
            if (enabled)
                RunEnablingSteps();
            else
                RunDisablingSteps();
        }
        m_enabled = enabled;
        m_enabledChangedEvent.Notify();
    }

    // IDisconnectAndPause. Pausing leaves a held gesture open; resuming an
    // enabled link ends it and re-synchronises as enabling does, without an
    // enabled-changed event.
    void SetPaused(bool paused) override
    {
        if (paused == m_paused)
            return;
        m_paused = paused;
        if (paused)
            return;
        if (m_enabled && m_source != nullptr)
        {
            RunDisablingSteps();
            RunEnablingSteps();
        }
    }

    bool IsPaused() const { return m_paused; }

    // Lets go of the target and the source. A gesture the link began on the
    // target is ended first. The enabled flag keeps its value.
    void Disconnect() override
    {
        EndHeldGesture();
        OnTargetChanging();
        m_target = nullptr;
        OnTargetChanged();
        SetSource(nullptr);
    }

    // Writes the target from the source.
    virtual void Update() = 0;

    // Re-attaches the link to another source (null detaches). An enabled link
    // is disabled around the change and re-synchronises with the new source.
    void SetSource(Source* source)
    {
        const bool wasEnabled = m_enabled;
        SetEnabled(false);
        DetachSource();
        OnSourceChanging();
        AttachSource(source);
        OnSourceChanged();
        SetEnabled(wasEnabled);
    }

    // Replaces the target (null detaches); an effective link writes the new
    // target at once unless it triggers on modify only. The held-gesture flag
    // is left as it is.
    void SetTarget(Target* target)
    {
        OnTargetChanging();
        m_target = target;
        OnTargetChanged();
        if (!m_triggerOnModify && target != nullptr)
            OnSourceValueChanged();
    }

    Source* GetSource() const { return m_source; }
    Target* GetTarget() const { return m_target; }

    // When set, the target is written only when the source's value changes:
    // never on enabling, resuming or re-targeting.
    void SetTriggerOnModify(bool triggerOnModify) { m_triggerOnModify = triggerOnModify; }
    bool IsTriggerOnModify() const { return m_triggerOnModify; }

    // Whether the link has begun a gesture on the target and not ended it.
    bool IsTargetGestureHeld() const { return m_targetGestureHeld; }

    // Source notifications.
    virtual void OnSourceBeginCapture()
    {
        if (IsEffective() && m_target != nullptr)
        {
            m_targetGestureHeld = true;
            m_target->BeginCapture();
        }
    }

    virtual void OnSourceValueChanged()
    {
        if (IsEffective())
            Update();
    }

    // Ends the target's gesture whether or not the link began it.
    virtual void OnSourceEndCapture()
    {
        if (IsEffective() && m_target != nullptr)
        {
            m_targetGestureHeld = false;
            m_target->EndCapture();
        }
    }

protected:
    // Hooks for derived links; the template's do nothing.
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnSourceChanging() {}
    virtual void OnSourceChanged() {}
    virtual void OnTargetChanging() {}
    virtual void OnTargetChanged() {}

    bool IsEffective() const { return m_enabled && !m_paused; }

    // Ends a gesture the link holds on the target (when there is one).
    void EndHeldGesture()
    {
        if (!m_targetGestureHeld)
            return;
        m_targetGestureHeld = false;
        if (m_target != nullptr)
            m_target->EndCapture();
    }

    Source* m_source;
    Target* m_target;
    bool m_triggerOnModify;
    bool m_targetGestureHeld;

private:
    void RunEnablingSteps()
    {
        m_enabled = true;
        if (m_source->IsCaptured())
            OnSourceBeginCapture();
        OnEnabled();
        if (!m_triggerOnModify)
            OnSourceValueChanged();
    }

    void RunDisablingSteps()
    {
        m_enabled = false;
        EndHeldGesture();
        OnDisabled();
    }

    void AttachSource(Source* source)
    {
        m_source = source;
        if (source == nullptr)
            return;
        source->GetValueChangedEvent().Connect(m_valueChangedCommand);
        source->GetBeginCaptureEvent().Connect(m_beginCaptureCommand);
        source->GetEndCaptureEvent().Connect(m_endCaptureCommand);
    }

    void DetachSource()
    {
        if (m_source == nullptr)
            return;
        m_source->GetValueChangedEvent().DisconnectAll(&m_valueChangedCommand);
        m_source->GetBeginCaptureEvent().DisconnectAll(&m_beginCaptureCommand);
        m_source->GetEndCaptureEvent().DisconnectAll(&m_endCaptureCommand);
        m_source = nullptr;
    }

    Core::TCommand<TBaseCaptureObjectLink> m_valueChangedCommand;
    Core::TCommand<TBaseCaptureObjectLink> m_beginCaptureCommand;
    Core::TCommand<TBaseCaptureObjectLink> m_endCaptureCommand;
    bool m_enabled;
    bool m_paused;
    mutable Core::CEventProvider m_enabledChangedEvent;
};

// A link between two objects of the same value type: the target receives the
// source's current value as it is (a text pointer or a reference); copying or
// cloning it is the target's business, and the link keeps nothing.
template <class Source, class Target>
class TCaptureObjectLink : public TBaseCaptureObjectLink<Source, Target>
{
public:
    TCaptureObjectLink(Source* source, Target* target) : TBaseCaptureObjectLink<Source, Target>(source, target) {}

    void Update() override
    {
        if (this->m_source != nullptr && this->m_target != nullptr)
            this->m_target->SetValue(this->m_source->GetValue());
    }
};

namespace Objects {

class CCaptureStringLink
    : public TCaptureObjectLink<TIConstCaptureObject<char const*, IConstStringInfo>,
                                TICaptureObject<char const*, IConstStringInfo>>
{
public:
    CCaptureStringLink(TIConstCaptureObject<char const*, IConstStringInfo>* source,
                       TICaptureObject<char const*, IConstStringInfo>* target)
        : TCaptureObjectLink(source, target) {}
};

class CCaptureCurveLink
    : public TCaptureObjectLink<TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>,
                                TICaptureObject<Math::IFunction const&, IConstCurveInfo>>
{
public:
    CCaptureCurveLink(TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>* source,
                      TICaptureObject<Math::IFunction const&, IConstCurveInfo>* target)
        : TCaptureObjectLink(source, target) {}
};

class CCaptureSurfaceLink
    : public TCaptureObjectLink<TIConstCaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo>,
                                TICaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo>>
{
public:
    CCaptureSurfaceLink(TIConstCaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo>* source,
                        TICaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo>* target)
        : TCaptureObjectLink(source, target) {}
};

class CCaptureCustomPropertyLink
    : public TCaptureObjectLink<TIConstCaptureObject<IDynamicPropertyValue const&, IConstCustomPropertyInfo>,
                                TICaptureObject<IDynamicPropertyValue const&, IConstCustomPropertyInfo>>
{
public:
    CCaptureCustomPropertyLink(
        TIConstCaptureObject<IDynamicPropertyValue const&, IConstCustomPropertyInfo>* source,
        TICaptureObject<IDynamicPropertyValue const&, IConstCustomPropertyInfo>* target)
        : TCaptureObjectLink(source, target) {}
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
