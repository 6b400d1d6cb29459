#pragma once

// Timed links: instead of jumping, the target glides from where it is to the
// source's new value over a duration (250 ms unless set), in steps driven by
// a periodic timer (every 50 ms unless set). The transition follows elapsed
// time, not the number of ticks: late or missed ticks mean fewer steps, never
// a longer glide.
//
// The timer runs from construction to tear-down; its ticks must arrive on the
// thread that changes the linked objects, since the link takes no lock.

#include <algorithm>
#include <cstdint>

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/links/CaptureLink.h"
#include "datamodel/links/TransitionClock.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/RefreshTime.h"
#include "foundation/system/TimerProvider.h"

namespace Tavrel {
namespace DataModel {

template <class Source, class Target>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<Source, Target>, public virtual Core::IRefreshTime
{
    typedef TBaseCaptureObjectLink<Source, Target> Base;

public:
    // The shortest timer period; shorter ones (0 or negative) are raised to it.
    static constexpr int kMinimumRefreshTimeMs = 1;
    static constexpr int kDefaultRefreshTimeMs = 50;
    static constexpr double kDefaultDurationMs = 250.0;

    // Starts the timer at once. Without a clock the machine's is used; the
    // timer provider and the clock must outlive the link.
    TCaptureObjectTimeLink(System::ITimerProvider* timerProvider, Source* source, Target* target,
                           ITransitionClock* clock = nullptr)
        : Base(source, target),
          m_clock(clock != nullptr ? clock : &CMachineTransitionClock::GetInstance()),
          m_startTicks(0),
          m_transitioning(false),
          m_stepping(false),
          m_gestureEndPending(false),
          m_timerProvider(timerProvider),
          m_duration(kDefaultDurationMs),
          m_refreshTime(0),
          m_tickCommand(this, &TCaptureObjectTimeLink::OnTimer)
    {
        SetRefreshTime(kDefaultRefreshTimeMs);
    }

    ~TCaptureObjectTimeLink() override
    {
        if (m_timerProvider != nullptr)
            m_timerProvider->StopTimer(&m_tickCommand, false);
    }

    // True only while Step runs: the owner can tell the link's own writes to
    // the target from other changes.
    bool IsStepping() const { return m_stepping; }
    bool IsTransitioning() const { return m_transitioning; }
    bool IsGestureEndPending() const { return m_gestureEndPending; }

    // IRefreshTime. A period of 0 or less is raised to the minimum.
    void SetRefreshTime(int ms) override
    {
        if (ms < kMinimumRefreshTimeMs)
            ms = kMinimumRefreshTimeMs;
        if (ms == m_refreshTime)
            return;
        m_refreshTime = ms;
        if (m_timerProvider != nullptr)
        {
            m_timerProvider->StopTimer(&m_tickCommand, false);
            m_timerProvider->StartTimer(ms, &m_tickCommand);
        }
    }

    int GetRefreshTime() const override { return m_refreshTime; }

    // A duration of 0 or less makes the target jump; setting it so during a
    // transition completes the transition at once (unless paused).
    virtual void SetDuration(int ms)
    {
        const double duration = static_cast<double>(ms);
        if (duration == m_duration)
            return;
        const double old = m_duration;
        m_duration = duration;
        if (duration <= 0.0 && old > 0.0 && !this->IsPaused())
            OnTimer();
    }

    double GetDuration() const { return m_duration; }

    // A new transition starts from the target's current value, wherever an
    // earlier one left it.
    void Update() override
    {
        m_startTicks = m_clock->GetCurrentTicks();
        m_transitioning = StartTransition();
        if (!m_transitioning && m_gestureEndPending)
            EndPendingGesture();
        if (m_duration <= 0.0)
            OnTimer();
    }

    void OnSourceBeginCapture() override
    {
        // A gesture that begins again while its end is pending goes on: the
        // pending end is dropped and the target's gesture stays open.
        if (this->m_targetGestureHeld)
        {
            m_gestureEndPending = false;
            return;
        }
        if (this->IsEffective() && this->m_target != nullptr)
        {
            this->m_targetGestureHeld = true;
            this->m_target->BeginCapture();
        }
        m_gestureEndPending = false;
    }

    // During a transition the target's gesture stays open until the
    // transition ends, so that the gliding values fall inside it.
    void OnSourceEndCapture() override
    {
        if (!this->m_targetGestureHeld)
            return;
        if (m_transitioning)
        {
            m_gestureEndPending = true;
            return;
        }
        if (this->IsEffective() && this->m_target != nullptr)
        {
            this->m_targetGestureHeld = false;
            this->m_target->EndCapture();
        }
    }

    // The type-specific part: StartTransition takes the start and end values
    // and tells whether they differ; Step moves the target to the given
    // progress (0..1) and tells whether more steps are needed.
    virtual bool StartTransition() = 0;
    virtual bool Step(double progress) = 0;

    // One tick of the timer.
    void OnTimer()
    {
        if (!m_transitioning)
            return;
        const uint64_t now = m_clock->GetCurrentTicks();
        const double elapsedNs = m_clock->TicksToNanoseconds(now >= m_startTicks ? now - m_startTicks : 0);
        double progress = m_duration <= 0.0 ? 1.0 : elapsedNs / (m_duration * 1000000.0);
        progress = std::max(std::min(progress, 1.0), 0.0);
        if (progress == 1.0)
            m_transitioning = false;

        m_stepping = true;
        const bool more = Step(progress);
        m_stepping = false;

        // At progress 1 the transition is over even when the target did not
        // take the end value exactly (a clamped or stepped parameter); the
        // gesture it kept open is then ended like any other.
        if (more && progress < 1.0)
            return;
        if (progress == 1.0 && m_transitioning)
            return; // a new transition began during the step
        m_transitioning = false;
        if (m_gestureEndPending)
            EndPendingGesture();
    }

protected:
    void EndPendingGesture()
    {
        this->m_targetGestureHeld = false;
        if (this->m_target != nullptr)
            this->m_target->EndCapture();
        m_gestureEndPending = false;
    }

private:
    ITransitionClock* m_clock;
    uint64_t m_startTicks;
    bool m_transitioning;
    bool m_stepping;
    bool m_gestureEndPending;
    System::ITimerProvider* m_timerProvider;
    double m_duration;
    int m_refreshTime;
    Core::TCommand<TCaptureObjectTimeLink> m_tickCommand;
};

namespace Objects {

// The timed link between two parameters: linear interpolation from the
// target's value to the source's.
class CCaptureParamTimeLink
    : public TCaptureObjectTimeLink<TIConstCaptureObject<double, IConstParamInfo>, TICaptureObject<double, IConstParamInfo>>
{
public:
    typedef TIConstCaptureObject<double, IConstParamInfo> SourceParam;
    typedef TICaptureObject<double, IConstParamInfo> TargetParam;

    CCaptureParamTimeLink(System::ITimerProvider* timerProvider, SourceParam* source, TargetParam* target,
                          ITransitionClock* clock = nullptr);
    ~CCaptureParamTimeLink() override;

    // False without a target or a source; otherwise start = the target's
    // value, end = the source's, and true when they differ.
    bool StartTransition() override;
    // True without a target; false once the target holds the end value;
    // otherwise writes start + (end - start) * progress (the end value itself
    // at progress 1) and tells whether the target still differs from the end.
    bool Step(double progress) override;

    double GetStartValue() const { return m_startValue; }
    double GetEndValue() const { return m_endValue; }

private:
    double m_startValue;
    double m_endValue;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
