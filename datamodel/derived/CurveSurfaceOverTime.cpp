/*
 * Samples a curve on timer ticks and offers the stored samples as a surface over time. OnTick
 * stamps the curve's current function with the watch's elapsed seconds, adds it to m_curves and
 * fires value-changed. SetRefreshTime and SetDuration both size that ring from the period and the
 * length, each reading the value the other last stored. Connect and Disconnect share Detach, so
 * the old curve's description is unsubscribed before the pointer changes.
 */
#include "datamodel/derived/CurveSurfaceOverTime.h"

#include <cmath>

#include "math/Constants.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(Curve* curve,
                                                                   System::ITimerProvider* timerProvider,
                                                                   ITransitionClock* clock)
    : m_curve(nullptr),
      m_timer(timerProvider),
      m_info("", ""),
      m_refreshTime(static_cast<double>(kDefaultRefreshTimeMs)),
      m_running(true),
      m_watch(clock),
      m_infoCommand(this, &CCaptureSurfaceFromCurveOverTime::OnCurveInfoChanged)
{
    Connect(curve);
    SetRefreshTime(kDefaultRefreshTimeMs);
    SetDuration(kDefaultDurationMs);
    m_watch.Start();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
    // m_infoCommand must leave the curve's event before it is destroyed; listeners notified here
    // already find GetCurve null.
    Detach();
    m_timer.Stop();
}

void CCaptureSurfaceFromCurveOverTime::Detach()
{
    if (m_curve != nullptr)
        m_curve->GetInfo().GetInfoChangedEvent().DisconnectAll(&m_infoCommand);
    m_curve = nullptr;
    m_curves.SetDefaultFunction(Math::CConstantFunction(0.0));
    m_valueChangedEvent.Notify();
}

void CCaptureSurfaceFromCurveOverTime::CopyCurveInfo()
{
    const IConstCurveInfo& info = m_curve->GetInfo();
    m_curves.SetDefaultFunction(Math::CConstantFunction(info.GetYInfo().GetDefault()));
    m_info.SetYInfo(info.GetXInfo());
    m_info.SetZInfo(info.GetYInfo());
}

void CCaptureSurfaceFromCurveOverTime::Connect(Curve* curve)
{
    Detach();
    m_curve = curve;
    if (curve == nullptr)
        return;
    CopyCurveInfo();
    curve->GetInfo().GetInfoChangedEvent().Connect(m_infoCommand);
}

void CCaptureSurfaceFromCurveOverTime::Disconnect()
{
    Detach();
}

void CCaptureSurfaceFromCurveOverTime::OnCurveInfoChanged()
{
    if (m_curve != nullptr)
        CopyCurveInfo();
}

void CCaptureSurfaceFromCurveOverTime::SetRefreshTime(int milliseconds)
{
    m_refreshTime = Detail::StoredRefreshPeriod(milliseconds);
    m_timer.Restart(milliseconds, this, &CCaptureSurfaceFromCurveOverTime::OnTick);

    // The length in whole milliseconds is divided by the stored period: a 10 s history asks for
    // 100 points at 100 ms and 200 at 50 ms, before clamping.
    const double milli = std::trunc(m_curves.GetDuration() * 1000.0);
    m_curves.SetPointsCount(Detail::ClampSweepPoints(milli / m_refreshTime));
}

void CCaptureSurfaceFromCurveOverTime::SetDuration(int milliseconds)
{
    const double seconds = Detail::SweepDurationSeconds(milliseconds);
    m_curves.SetDuration(seconds);
    m_curves.SetPointsCount(Detail::ClampSweepPoints(seconds * 1000.0 / m_refreshTime));
    m_info.SetXInfo(Detail::SweepTimeAxis(milliseconds));

    m_valueChangedEvent.Notify();
}

void CCaptureSurfaceFromCurveOverTime::OnTick()
{
    // A pause stops the sampling but neither the timer nor the watch, so the first curve stored
    // afterwards carries a time that includes the pause.
    if (!m_running || m_curve == nullptr)
        return;
    const double seconds = m_watch.GetElapsedSeconds();
    m_curves.AddCurve(seconds, m_curve->GetValue());
    m_valueChangedEvent.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
