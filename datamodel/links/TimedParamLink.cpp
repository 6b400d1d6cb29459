#include "datamodel/links/TimedParamLink.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

CCaptureParamTimeLink::CCaptureParamTimeLink(System::ITimerProvider* timerProvider, SourceParam* source,
                                             TargetParam* target, ITransitionClock* clock)
    : TCaptureObjectTimeLink(timerProvider, source, target, clock), m_startValue(0.0), m_endValue(0.0)
{
}

CCaptureParamTimeLink::~CCaptureParamTimeLink() = default;

bool CCaptureParamTimeLink::StartTransition()
{
    if (m_target == nullptr || m_source == nullptr)
        return false;
    m_startValue = m_target->GetValue();
    m_endValue = m_source->GetValue();
    return m_startValue != m_endValue;
}

bool CCaptureParamTimeLink::Step(double progress)
{
    if (m_target == nullptr)
        return true;
    if (m_target->GetValue() == m_endValue)
        return false;
    // start + (end - start) * 1 need not round to end: the last step lands
    // on the end value itself.
    const double value = progress >= 1.0 ? m_endValue : m_startValue + (m_endValue - m_startValue) * progress;
    m_target->SetValue(value);
    return m_target->GetValue() != m_endValue;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
