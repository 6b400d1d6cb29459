/*
 * Computes parameter values on demand from a curve or a surface and its input parameters, and
 * merges the sources' events into one set. The base class subscribes to each source by slot: one
 * shared command forwards value changes, while a pair of commands per slot reports gestures to
 * OnSourceGesture. The derived classes hold the source pointers, so they do the attaching and
 * detaching, and they follow the function source's description with a command of their own.
 * Replacing a source detaches the old one before the new one is attached.
 */
#include "datamodel/derived/ParamFromFunction.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace Detail {

// A gesture command handed to one source's begin- or end-capture event; the
// event holds it until the source is detached, which deletes it.
class CFunctionValueParamBase::CGestureCommand : public Core::ICommand
{
public:
    CGestureCommand(CFunctionValueParamBase& owner, int slot, bool begin) : m_owner(owner), m_slot(slot), m_begin(begin)
    {
    }
    // Execute takes no arguments, so the slot and direction stored in the command tell the owner
    // which source began or ended.
    void Execute() override { m_owner.OnSourceGesture(m_slot, m_begin); }

private:
    CFunctionValueParamBase& m_owner;
    int m_slot;
    bool m_begin;
};

CFunctionValueParamBase::CFunctionValueParamBase(int sourceCount)
    : m_info(kParamTypeReal, 0.0, 0.0, 0.0),
      m_sourceCount(sourceCount < kMaxSources ? sourceCount : kMaxSources),
      m_valueCommand(this, &CFunctionValueParamBase::OnSourceValueChanged)
{
    // Clears all entries, even those a two-source object never uses, because the destructor
    // deletes every command entry.
    for (int i = 0; i < kMaxSources; ++i)
    {
        m_captured[i] = false;
        m_beginCommands[i] = nullptr;
        m_endCommands[i] = nullptr;
    }
}

CFunctionValueParamBase::~CFunctionValueParamBase()
{
    // The derived class detached every source: what is left was never handed
    // to an event.
    for (int i = 0; i < kMaxSources; ++i)
    {
        delete m_beginCommands[i];
        delete m_endCommands[i];
    }
}

bool CFunctionValueParamBase::IsCaptured() const
{
    for (int i = 0; i < m_sourceCount; ++i)
        if (m_captured[i])
            return true;
    return false;
}

void CFunctionValueParamBase::AttachSource(int slot, const Core::IValueChangedEventProvider& value,
                                           const Core::IConstCapture& capture)
{
    // Value changes need no slot: observers read the value again, and that read consults all the
    // sources.
    value.GetValueChangedEvent().Connect(m_valueCommand);
    m_beginCommands[slot] = new CGestureCommand(*this, slot, true);
    m_endCommands[slot] = new CGestureCommand(*this, slot, false);
    capture.GetBeginCaptureEvent().Connect(m_beginCommands[slot]);
    capture.GetEndCaptureEvent().Connect(m_endCommands[slot]);
}

void CFunctionValueParamBase::DetachSource(int slot, const Core::IValueChangedEventProvider& value,
                                           const Core::IConstCapture& capture)
{
    // One connection only: the same object may feed two slots (x and y).
    Core::ICommand* valueCommand = &m_valueCommand;
    value.GetValueChangedEvent().Disconnect(valueCommand, false);
    capture.GetBeginCaptureEvent().Disconnect(m_beginCommands[slot], true);
    capture.GetEndCaptureEvent().Disconnect(m_endCommands[slot], true);
    // A source let go of during its gesture will never end it here: its part
    // of the merged gesture ends now, so observers are not left captured.
    if (m_captured[slot])
        OnSourceGesture(slot, false);
}

void CFunctionValueParamBase::OnSourceValueChanged()
{
    m_valueChangedEvent.Notify();
}

void CFunctionValueParamBase::OnSourceGesture(int slot, bool begin)
{
    // Taken before the flag changes, to find the first begin and the last end. If x begins, the
    // curve begins, x ends and the curve ends, only the first and last steps notify. An end whose
    // begin was not seen here finds nothing captured and stays silent.
    const bool wasCaptured = IsCaptured();
    m_captured[slot] = begin;
    if (begin)
    {
        if (!wasCaptured)
            m_beginCaptureEvent.Notify();
    }
    else if (wasCaptured && !IsCaptured())
    {
        m_endCaptureEvent.Notify();
    }
}

} // namespace Detail

// ---------------------------------------------------------------------------
// CCaptureCurveValueParam

CCaptureCurveValueParam::CCaptureCurveValueParam(Curve* curve, Param* xParam)
    : Detail::CFunctionValueParamBase(2),
      m_curve(nullptr),
      m_xParam(nullptr),
      m_infoCommand(this, &CCaptureCurveValueParam::OnCurveInfoChanged)
{
    SetCurve(curve);
    SetXParam(xParam);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam()
{
    // The base class keeps no source pointers, so detaching has to happen here, while
    // m_infoCommand is still alive.
    Disconnect();
}

void CCaptureCurveValueParam::SetCurve(Curve* curve)
{
    if (m_curve != nullptr)
    {
        Curve* old = m_curve;
        // Cleared before detaching because DetachSource may fire the end-capture event: an
        // observer that reads the value then gets the default instead of evaluating the curve
        // being dropped.
        m_curve = nullptr;
        old->GetInfo().GetInfoChangedEvent().DisconnectAll(&m_infoCommand);
        DetachSource(kCurveSlot, *old, *old);
    }
    m_curve = curve;
    // With no new curve the description keeps the last curve's y axis, and so the default that
    // GetValue returns.
    if (curve == nullptr)
        return;
    m_info.CopyFrom(curve->GetInfo().GetYInfo());
    AttachSource(kCurveSlot, *curve, *curve);
    curve->GetInfo().GetInfoChangedEvent().Connect(m_infoCommand);
}

void CCaptureCurveValueParam::SetXParam(Param* xParam)
{
    if (m_xParam != nullptr)
    {
        Param* old = m_xParam;
        m_xParam = nullptr;
        DetachSource(kXSlot, *old, *old);
    }
    m_xParam = xParam;
    if (xParam != nullptr)
        AttachSource(kXSlot, *xParam, *xParam);
}

void CCaptureCurveValueParam::Disconnect()
{
    // If both sources are in a gesture, this call only clears the curve's flag; the end event
    // fires once, in the next call.
    SetCurve(nullptr);
    SetXParam(nullptr);
}

double CCaptureCurveValueParam::GetValue() const
{
    if (m_curve == nullptr || m_xParam == nullptr)
        return m_info.GetDefault();
    // Neither the x value nor the result is limited here to the described ranges.
    return m_curve->GetValue().Evaluate(m_xParam->GetValue());
}

void CCaptureCurveValueParam::OnCurveInfoChanged()
{
    // m_info is a copy, so it has to be refreshed when the curve's description changes.
    if (m_curve != nullptr)
        m_info.CopyFrom(m_curve->GetInfo().GetYInfo());
}

// ---------------------------------------------------------------------------
// CCaptureSurfaceValueParam

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(Surface* surface, Param* xParam, Param* yParam)
    : Detail::CFunctionValueParamBase(3),
      m_surface(nullptr),
      m_xParam(nullptr),
      m_yParam(nullptr),
      m_infoCommand(this, &CCaptureSurfaceValueParam::OnSurfaceInfoChanged)
{
    SetSurface(surface);
    SetXParam(xParam);
    SetYParam(yParam);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam()
{
    Disconnect();
}

void CCaptureSurfaceValueParam::SetSurface(Surface* surface)
{
    if (m_surface != nullptr)
    {
        Surface* old = m_surface;
        // Cleared first for the same reason as in the curve form: an end-capture observer must not
        // evaluate the old surface.
        m_surface = nullptr;
        old->GetInfo().GetInfoChangedEvent().DisconnectAll(&m_infoCommand);
        DetachSource(kSurfaceSlot, *old, *old);
    }
    m_surface = surface;
    if (surface == nullptr)
        return;
    m_info.CopyFrom(surface->GetInfo().GetZInfo());
    AttachSource(kSurfaceSlot, *surface, *surface);
    surface->GetInfo().GetInfoChangedEvent().Connect(m_infoCommand);
}

// Shared by the x and y setters. The reference lets it replace the member itself, and the slot
// must be the one belonging to that member, since it selects the gesture flag and commands.
void CCaptureSurfaceValueParam::SetParam(Param*& stored, int slot, Param* param)
{
    if (stored != nullptr)
    {
        Param* old = stored;
        stored = nullptr;
        DetachSource(slot, *old, *old);
    }
    stored = param;
    if (param != nullptr)
        AttachSource(slot, *param, *param);
}

void CCaptureSurfaceValueParam::SetXParam(Param* xParam)
{
    SetParam(m_xParam, kXSlot, xParam);
}

void CCaptureSurfaceValueParam::SetYParam(Param* yParam)
{
    SetParam(m_yParam, kYSlot, yParam);
}

void CCaptureSurfaceValueParam::Disconnect()
{
    SetSurface(nullptr);
    SetXParam(nullptr);
    SetYParam(nullptr);
}

double CCaptureSurfaceValueParam::GetValue() const
{
    // All three sources are needed: a surface with only its x parameter still gives the default.
    if (m_surface == nullptr || m_xParam == nullptr || m_yParam == nullptr)
        return m_info.GetDefault();
    return m_surface->GetValue().Evaluate(m_xParam->GetValue(), m_yParam->GetValue());
}

void CCaptureSurfaceValueParam::OnSurfaceInfoChanged()
{
    if (m_surface != nullptr)
        m_info.CopyFrom(m_surface->GetInfo().GetZInfo());
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
