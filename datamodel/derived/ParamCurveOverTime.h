#pragma once

// The recent history of a parameter as a read-only curve: x is time in
// seconds, from minus the history length up to 0 (now), y the parameter's
// value. Editors draw it as a scrolling trace.
//
// Every refresh period a timer tick reads the parameter and appends (seconds
// since construction, value) to a ring of recent values, which is itself the
// curve function. Changing the refresh period or the history length empties
// the ring; pausing only suspends sampling (readers interpolate across the
// gap).
//
// The object takes no lock: the timer provider must run its commands on the
// thread that uses the object and its parameter. The parameter (and its
// description) must outlive the object or be detached first (Disconnect).

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/capture/CaptureObjectWrapper.h"
#include "datamodel/derived/SweepWatch.h"
#include "datamodel/links/TransitionClock.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/RefreshTime.h"
#include "foundation/system/TimerProvider.h"
#include "math/Function.h"
#include "math/SweptValues.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

class CCurveFromParamOverTime : public virtual TIConstCaptureObjectWrapper<Math::IFunction const&, IConstCurveInfo>,
                                public virtual Core::IRefreshTime
{
public:
    typedef TIConstCaptureObject<double, IConstParamInfo> Param;

    static constexpr int kDefaultRefreshTimeMs = 50;
    static constexpr int kDefaultDurationMs = 10000;

    // Attaches the parameter (may be null), starts sampling every 50 ms over
    // a 10 s history and starts the clock. The timer provider (and the
    // clock, when given; the machine's otherwise) must outlive the object.
    CCurveFromParamOverTime(Param* parameter, System::ITimerProvider* timerProvider,
                            ITransitionClock* clock = nullptr);
    CCurveFromParamOverTime(const CCurveFromParamOverTime&) = delete;
    CCurveFromParamOverTime& operator=(const CCurveFromParamOverTime&) = delete;
    // Detaches from the parameter and stops its timer.
    ~CCurveFromParamOverTime() override;

    // Follows another parameter (null detaches): its description becomes the
    // y axis and its default the value where nothing was recorded. The
    // recorded history stays; no event fires.
    void Connect(Param* parameter);
    void Connect(Param& parameter) { Connect(&parameter); }
    // IDisconnect: forgets the parameter; the default value becomes 0.
    void Disconnect() override;

    // History length in milliseconds; empties the ring and rebuilds the x
    // axis (-duration .. 0 "s").
    void SetDuration(int milliseconds);
    double GetDuration() const { return m_values.GetDuration(); }
    void SetPaused(bool paused) { m_running = !paused; }
    bool IsPaused() const { return !m_running; }

    // IRefreshTime. A period of 1 ms or less counts as 1 ms; the timer is
    // never started with a period below 1 ms. Empties the ring.
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return static_cast<int>(m_refreshTime); }

    // The curve description: x time, y a copy of the parameter's.
    const IConstCurveInfo& GetInfo() const override { return m_info; }
    // The description itself, for the owner to name and comment.
    CCurveInfo& GetInfo() override { return m_info; }
    // The ring of recorded values.
    Math::IFunction const& GetValue() const override { return m_values; }
    const Math::CSweptValues& GetSweptValues() const { return m_values; }
    // Fires after every sampling tick.
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    // Never fired: nobody edits a recorded curve.
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return false; }

    Param* GetParam() const { return m_param; }

private:
    void OnTick();
    void OnParamInfoChanged();
    void Detach();
    void ResizeRing(int points);

    Param* m_param;
    Detail::CSweepTimer m_timer;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    Math::CSweptValues m_values;
    CCurveInfo m_info;
    double m_refreshTime;
    bool m_running;
    Detail::CSweepWatch m_watch;
    Core::TCommand<CCurveFromParamOverTime> m_infoCommand;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
