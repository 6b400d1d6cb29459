/*
 * Timer ticks sample a parameter into a ring of time-stamped values, and the setters keep the
 * ring's size and the axis descriptions in step. The refresh period and the history length both
 * feed the point count, so changing either one recomputes it. The parameter's description reaches
 * the y axis and the ring's default value in Connect, and again whenever it reports a change.
 */
#include "datamodel/derived/ParamCurveOverTime.h"

#include <cmath>

namespace Tavrel {
namespace DataModel {
namespace Objects {

CCurveFromParamOverTime::CCurveFromParamOverTime(Param* parameter, System::ITimerProvider* timerProvider,
                                                 ITransitionClock* clock)
    : m_param(nullptr),
      m_timer(timerProvider),
      m_info("", ""),
      m_refreshTime(static_cast<double>(kDefaultRefreshTimeMs)),
      m_running(true),
      m_watch(clock),
      m_infoCommand(this, &CCurveFromParamOverTime::OnParamInfoChanged)
{
    Connect(parameter);
    SetRefreshTime(kDefaultRefreshTimeMs);
    // Settles the starting ring size: 10 s * 1000 / 50 ms = 200 points.
    SetDuration(kDefaultDurationMs);
    m_watch.Start();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
    Detach();
    // m_timer is declared ahead of the ring and the events, so its own destructor runs after
    // theirs; stopping here ends the ticks while all that OnTick uses still exists.
    m_timer.Stop();
}

void CCurveFromParamOverTime::Detach()
{
    if (m_param != nullptr)
        m_param->GetInfo().GetInfoChangedEvent().DisconnectAll(&m_infoCommand);
    m_param = nullptr;
    m_values.SetDefaultValue(0.0);
}

void CCurveFromParamOverTime::Connect(Param* parameter)
{
    Detach();
    m_param = parameter;
    if (parameter == nullptr)
        return;
    const IConstParamInfo& info = parameter->GetInfo();
    m_info.SetYInfo(info);
    m_values.SetDefaultValue(info.GetDefault());
    info.GetInfoChangedEvent().Connect(m_infoCommand);
}

void CCurveFromParamOverTime::Disconnect()
{
    Detach();
}

void CCurveFromParamOverTime::OnParamInfoChanged()
{
    if (m_param == nullptr)
        return;
    const IConstParamInfo& info = m_param->GetInfo();
    m_info.SetYInfo(info);
    m_values.SetDefaultValue(info.GetDefault());
}

void CCurveFromParamOverTime::ResizeRing(int points)
{
    m_values.SetPointsCount(points);
}

void CCurveFromParamOverTime::SetRefreshTime(int milliseconds)
{
    m_refreshTime = Detail::StoredRefreshPeriod(milliseconds);
    m_timer.Restart(milliseconds, this, &CCurveFromParamOverTime::OnTick);

    const double milli = std::trunc(m_values.GetDuration() * 1000.0);
    // The stored period is at least 1, so a period of 0 divides by 1. Fractions are cut off: 10000
    // ms at 3 ms gives 3333 points.
    ResizeRing(Detail::ClampSweepPoints(milli / m_refreshTime));
}

void CCurveFromParamOverTime::SetDuration(int milliseconds)
{
    const double seconds = Detail::SweepDurationSeconds(milliseconds);
    m_values.SetDuration(seconds);
    ResizeRing(Detail::ClampSweepPoints(seconds * 1000.0 / m_refreshTime));
    m_info.SetXInfo(Detail::SweepTimeAxis(milliseconds));
}

void CCurveFromParamOverTime::OnTick()
{
    if (!m_running || m_param == nullptr)
        return;
    // The watch runs on during a pause, so the first sample afterwards carries its true time.
    const double seconds = m_watch.GetElapsedSeconds();
    m_values.AddValue(seconds, m_param->GetValue());
    m_valueChangedEvent.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
