#pragma once

// Read-only parameters computed from other model objects when read:
//
//   CCaptureCurveValueParam    a curve's function at the value of an x
//                              parameter, described like the curve's y axis;
//   CCaptureSurfaceValueParam  a surface's function at the values of an x and
//                              a y parameter, described like the surface's z
//                              axis.
//
// A user interface shows with them, say, the gain of a response curve at a frequency a
// knob chooses. The object keeps no value of its own: every change of a
// source is announced as its own value change, and the edit gestures of its
// sources are presented as one gesture that begins when the first source
// begins one and ends when the last one ends its own.
//
// Sources are held without being owned and must outlive the object or be
// detached first (the setters with null, or Disconnect). A source detached
// in the middle of its gesture counts as having ended it. No lock: the object
// is notified on the thread that changes its sources.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/capture/CaptureObjectWrapper.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "math/Function.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace Detail {

// What both forms share: the description, the events, the value command and
// the merged gesture over up to three sources, each known by its slot.
class CFunctionValueParamBase : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo>
{
public:
    CFunctionValueParamBase(const CFunctionValueParamBase&) = delete;
    CFunctionValueParamBase& operator=(const CFunctionValueParamBase&) = delete;
    ~CFunctionValueParamBase() override;

    // Both accessors: the object's own description, a copy of the function
    // source's value axis (real over 0..0, default 0 before any source).
    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetInfo() override { return m_info; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    // Whether any source is in an edit gesture.
    bool IsCaptured() const override;

protected:
    static constexpr int kMaxSources = 3;

    explicit CFunctionValueParamBase(int sourceCount);

    // Subscribes the value command and new gesture commands of the slot to
    // the source's events.
    void AttachSource(int slot, const Core::IValueChangedEventProvider& value, const Core::IConstCapture& capture);
    // Undoes AttachSource (deleting the gesture commands); a source detached
    // during its gesture ends its part of the merged gesture.
    void DetachSource(int slot, const Core::IValueChangedEventProvider& value, const Core::IConstCapture& capture);

    CParamInfo m_info;

private:
    class CGestureCommand;

    void OnSourceValueChanged();
    void OnSourceGesture(int slot, bool begin);

    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    int m_sourceCount;
    bool m_captured[kMaxSources];
    Core::ICommand* m_beginCommands[kMaxSources];
    Core::ICommand* m_endCommands[kMaxSources];
    Core::TCommand<CFunctionValueParamBase> m_valueCommand;
};

} // namespace Detail

class CCaptureCurveValueParam : public Detail::CFunctionValueParamBase
{
public:
    typedef TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo> Curve;
    typedef TIConstCaptureObject<double, IConstParamInfo> Param;

    // Either source may be null.
    CCaptureCurveValueParam(Curve* curve, Param* xParam);
    ~CCaptureCurveValueParam() override;

    // Follows another curve (null detaches) and copies its y axis into the
    // description; no value-changed event.
    void SetCurve(Curve* curve);
    void SetXParam(Param* xParam);
    Curve* GetCurve() const { return m_curve; }
    Param* GetXParam() const { return m_xParam; }

    // IDisconnect: detaches from every source.
    void Disconnect() override;

    // The curve's function at the x parameter's value; the description's
    // default while a source is missing.
    double GetValue() const override;

private:
    enum { kXSlot = 0, kCurveSlot = 1 };

    void OnCurveInfoChanged();

    Curve* m_curve;
    Param* m_xParam;
    Core::TCommand<CCaptureCurveValueParam> m_infoCommand;
};

class CCaptureSurfaceValueParam : public Detail::CFunctionValueParamBase
{
public:
    typedef TIConstCaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo> Surface;
    typedef TIConstCaptureObject<double, IConstParamInfo> Param;

    // Any source may be null.
    CCaptureSurfaceValueParam(Surface* surface, Param* xParam, Param* yParam);
    ~CCaptureSurfaceValueParam() override;

    // Follows another surface (null detaches) and copies its z axis into the
    // description; no value-changed event.
    void SetSurface(Surface* surface);
    void SetXParam(Param* xParam);
    void SetYParam(Param* yParam);
    Surface* GetSurface() const { return m_surface; }
    Param* GetXParam() const { return m_xParam; }
    Param* GetYParam() const { return m_yParam; }

    // IDisconnect: detaches from every source.
    void Disconnect() override;

    // The surface's function at (x value, y value); the description's
    // default while a source is missing.
    double GetValue() const override;

private:
    enum { kXSlot = 0, kYSlot = 1, kSurfaceSlot = 2 };

    void OnSurfaceInfoChanged();
    void SetParam(Param*& stored, int slot, Param* param);

    Surface* m_surface;
    Param* m_xParam;
    Param* m_yParam;
    Core::TCommand<CCaptureSurfaceValueParam> m_infoCommand;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
