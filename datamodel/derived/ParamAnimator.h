#pragma once

// The parameter animator: a writable parameter in front of another one (the
// target) that makes every change glide. A value written into the animator is
// its own value at once, and the target moves from where it is to that value
// over the duration (250 ms unless set), stepped by a timer. A change of the
// target by anybody else is adopted at once, so that the animator reads as
// the target whenever no movement is under way.
//
// The movement is a timed parameter link the animator owns (source: the
// animator, target: the target). While disabled, changes apply at once.
//
// No lock: the timer provider must run its commands on the thread that uses
// the animator and its target. The target (and its description) must outlive
// the animator or be detached first (Disconnect).

#include <cstdint>

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/capture/CaptureObjectWrapper.h"
#include "datamodel/links/CaptureLink.h"
#include "datamodel/links/TimedParamLink.h"
#include "datamodel/links/TransitionClock.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/RefreshTime.h"
#include "foundation/system/TimerProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

class CCaptureParamAnimation : public virtual TICaptureObjectWrapper<double, IConstParamInfo>,
                               public virtual Core::TIConnect<TICaptureObject<double, IConstParamInfo>>,
                               public virtual Core::IEnable,
                               public virtual IDisconnectAndPause,
                               public virtual Core::IRefreshTime
{
public:
    typedef TICaptureObject<double, IConstParamInfo> Target;

    static constexpr int kDefaultDurationMs = 250;

    // Enabled, with the link's timer running from here on; attaches the
    // target when one is given. The timer provider (and the clock, when
    // given; the machine's otherwise) must outlive the animator.
    CCaptureParamAnimation(System::ITimerProvider* timerProvider, Target* target, ITransitionClock* clock = nullptr);
    CCaptureParamAnimation(const CCaptureParamAnimation&) = delete;
    CCaptureParamAnimation& operator=(const CCaptureParamAnimation&) = delete;
    ~CCaptureParamAnimation() override;

    // TIConnect: animates another target, starting where it is (its value
    // and a copy of its description).
    void Connect(Target& target) override;
    // IDisconnect: lets go of the target; a gesture the link holds on it ends.
    void Disconnect() override;

    // The animator's description: a copy of the target's.
    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetInfo() override { return m_info; }
    // The last value written (the goal of the movement).
    double GetValue() const override { return m_value; }
    // Takes the value when it differs (a NaN changes nothing) and starts the
    // target's movement toward it; not clamped here, the target clamps.
    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_captured; }

    // IEnable: disabled, changes apply at once (a movement under way
    // completes at once).
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }

    // IRefreshTime: the link's stepping period (0 or less runs at its minimum).
    void SetRefreshTime(int milliseconds) override { m_link.SetRefreshTime(milliseconds); }
    int GetRefreshTime() const override { return m_link.GetRefreshTime(); }
    // IDisconnectAndPause: a paused animator moves nothing.
    void SetPaused(bool paused) override { m_link.SetPaused(paused); }
    bool IsPaused() const { return m_link.IsPaused(); }

    // Length of a movement while enabled, in milliseconds.
    void SetDuration(int milliseconds);
    int GetDuration() const { return m_duration; }

    Target* GetTarget() const { return m_link.GetTarget(); }
    const CCaptureParamTimeLink& GetLink() const { return m_link; }

private:
    void OnTargetValueChanged();
    void OnTargetInfoChanged();

    double m_value;
    bool m_captured;
    bool m_enabled;
    int32_t m_duration;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    mutable Core::CEventProvider m_enabledChangedEvent;
    CCaptureParamTimeLink m_link;
    CParamInfo m_info;
    Core::TCommand<CCaptureParamAnimation> m_valueCommand;
    Core::TCommand<CCaptureParamAnimation> m_infoCommand;
    bool m_setting;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
