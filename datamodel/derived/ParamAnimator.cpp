/*
 * Puts a writable value in front of a target parameter and lets a timed link carry the target to
 * it. SetValue stores the goal and fires value-changed, the event of the object the link has as
 * its source. The target's own change event comes back to OnTargetValueChanged, where m_setting
 * and the link's stepping state tell the animator's own effects from outside changes, which are
 * adopted.
 */
#include "datamodel/derived/ParamAnimator.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider* timerProvider, Target* target,
                                               ITransitionClock* clock)
    : m_value(0.0),
      m_captured(false),
      m_enabled(true),
      m_duration(kDefaultDurationMs),
      m_link(timerProvider, nullptr, nullptr, clock),
      m_info(kParamTypeReal, 0.0, 0.0, 0.0),
      m_valueCommand(this, &CCaptureParamAnimation::OnTargetValueChanged),
      m_infoCommand(this, &CCaptureParamAnimation::OnTargetInfoChanged),
      m_setting(false)
{
    m_link.SetDuration(m_duration);
    m_link.SetEnabled(true);
    if (target != nullptr)
        Connect(*target);
}

CCaptureParamAnimation::~CCaptureParamAnimation()
{
    Disconnect();
}

void CCaptureParamAnimation::Connect(Target& target)
{
    Disconnect();
    m_info.CopyFrom(target.GetInfo());
    m_link.SetTarget(&target);
    // Adopted before the animator becomes the link's source, so attaching does not send the target
    // toward the old goal.
    SetValue(target.GetValue());
    m_link.SetSource(this);
    target.GetValueChangedEvent().Connect(m_valueCommand);
    target.GetInfo().GetInfoChangedEvent().Connect(m_infoCommand);
}

void CCaptureParamAnimation::Disconnect()
{
    Target* target = m_link.GetTarget();
    if (target != nullptr)
    {
        target->GetValueChangedEvent().DisconnectAll(&m_valueCommand);
        target->GetInfo().GetInfoChangedEvent().DisconnectAll(&m_infoCommand);
    }
    m_link.Disconnect();
}

void CCaptureParamAnimation::SetValue(double value)
{
    // Saved and restored so that a nested SetValue from a listener does not clear the flag while
    // the outer call is still notifying.
    const bool wasSetting = m_setting;
    m_setting = true;
    if (value < m_value || value > m_value)
    {
        m_value = value;
        m_valueChangedEvent.Notify();
    }
    m_setting = wasSetting;
}

void CCaptureParamAnimation::BeginCapture()
{
    DataModel::Detail::BeginGesture(m_captured, m_beginCaptureEvent);
}

void CCaptureParamAnimation::EndCapture()
{
    DataModel::Detail::EndGesture(m_captured, m_endCaptureEvent);
}

void CCaptureParamAnimation::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // m_duration keeps the chosen length while the link runs with 0: 250 becomes 0 on disabling
    // and 250 again on enabling.
    m_link.SetDuration(enabled ? m_duration : 0);
    m_enabledChangedEvent.Notify();
}

void CCaptureParamAnimation::SetDuration(int milliseconds)
{
    m_duration = milliseconds;
    if (m_enabled)
        m_link.SetDuration(milliseconds);
}

void CCaptureParamAnimation::OnTargetValueChanged()
{
    Target* target = m_link.GetTarget();
    // Without the stepping test, a glide from 0 to 1 would adopt its first step, say 0.2, as the
    // new goal.
    if (target == nullptr || m_setting || m_link.IsStepping())
        return;
    SetValue(target->GetValue());
}

void CCaptureParamAnimation::OnTargetInfoChanged()
{
    Target* target = m_link.GetTarget();
    if (target != nullptr)
        m_info.CopyFrom(target->GetInfo());
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
