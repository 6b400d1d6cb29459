#pragma once

// The recent history of a curve object as a read-only surface, so that an
// editor can draw how a curve (a spectrum, say) evolves: x is time in seconds
// from minus the history length up to 0 (now), y the curve's x axis and the
// value (z) the curve's y axis.
//
// Every refresh period a timer tick stores a time-stamped clone of the whole
// curve function in a ring of curves, which is itself the surface function.
// Changing the refresh period or the history length empties the ring;
// pausing only suspends sampling.
//
// The object takes no lock: the timer provider must run its commands on the
// thread that uses the object and its curve. The curve (and its description)
// must outlive the object or be detached first (Disconnect).

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/capture/CaptureObjectWrapper.h"
#include "datamodel/derived/SweepWatch.h"
#include "datamodel/links/TransitionClock.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/RefreshTime.h"
#include "foundation/system/TimerProvider.h"
#include "math/Function.h"
#include "math/SweptValues.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

class CCaptureSurfaceFromCurveOverTime
    : public virtual TIConstCaptureObjectWrapper<Math::IBinaryFunction const&, IConstSurfaceInfo>,
      public virtual Core::IRefreshTime
{
public:
    typedef TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo> Curve;

    static constexpr int kDefaultRefreshTimeMs = 100;
    static constexpr int kDefaultDurationMs = 10000;

    // Attaches the curve (may be null), starts sampling every 100 ms over a
    // 10 s history and starts the clock. The timer provider (and the clock,
    // when given; the machine's otherwise) must outlive the object.
    CCaptureSurfaceFromCurveOverTime(Curve* curve, System::ITimerProvider* timerProvider,
                                     ITransitionClock* clock = nullptr);
    CCaptureSurfaceFromCurveOverTime(const CCaptureSurfaceFromCurveOverTime&) = delete;
    CCaptureSurfaceFromCurveOverTime& operator=(const CCaptureSurfaceFromCurveOverTime&) = delete;
    // Detaches from the curve (which fires value-changed) and stops its timer.
    ~CCaptureSurfaceFromCurveOverTime() override;

    // Follows another curve (null detaches): the default curve becomes a
    // constant at its y default, its axes the surface's y and z axes. The
    // recorded history stays; value-changed fires.
    void Connect(Curve* curve);
    void Connect(Curve& curve) { Connect(&curve); }
    // IDisconnect: forgets the curve; the default curve becomes a constant 0
    // and value-changed fires.
    void Disconnect() override;

    // History length in milliseconds; empties the ring, rebuilds the x axis
    // (-duration .. 0 "s") and fires value-changed.
    void SetDuration(int milliseconds);
    double GetDuration() const { return m_curves.GetDuration(); }
    void SetPaused(bool paused) { m_running = !paused; }
    bool IsPaused() const { return !m_running; }

    // IRefreshTime. A period of 1 ms or less counts as 1 ms; the timer is
    // never started with a period below 1 ms. Empties the ring.
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return static_cast<int>(m_refreshTime); }

    const IConstSurfaceInfo& GetInfo() const override { return m_info; }
    // The description itself, for the owner to name and comment.
    CSurfaceInfo& GetInfo() override { return m_info; }
    // The ring of recorded curves.
    Math::IBinaryFunction const& GetValue() const override { return m_curves; }
    const Math::CSweptCurvesFunction& GetSweptCurves() const { return m_curves; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    // Never fired: nobody edits a recorded surface.
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return false; }

    Curve* GetCurve() const { return m_curve; }

private:
    void OnTick();
    void OnCurveInfoChanged();
    void Detach();
    void CopyCurveInfo();

    Curve* m_curve;
    Detail::CSweepTimer m_timer;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    Math::CSweptCurvesFunction m_curves;
    CSurfaceInfo m_info;
    double m_refreshTime;
    bool m_running;
    Detail::CSweepWatch m_watch;
    Core::TCommand<CCaptureSurfaceFromCurveOverTime> m_infoCommand;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
