#include "datamodel/capture/CapturedParam.h"

#include <cmath>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

// x = lo when lo > v, else v; then x = hi unless x < hi. A NaN request is not
// given here: it would end at the maximum.
double ClampRequest(double value, double lo, double hi)
{
    double x = (lo > value) ? lo : value;
    return (x < hi) ? x : hi;
}

// The same bounds for a value already stored: kept when above the minimum.
double ClampStored(double value, double lo, double hi)
{
    double x = (value > lo) ? value : lo;
    return (x < hi) ? x : hi;
}

} // namespace

CCaptureParam::CCaptureParam()
    : m_info(kParamTypeReal, 0.0, 0.0, 0.0, nullptr, nullptr, nullptr, nullptr, nullptr),
      m_infoChangedCommand(this, &CCaptureParam::OnInfoChanged),
      m_value(0.0),
      m_captured(false)
{
    m_info.GetInfoChangedEvent().Connect(m_infoChangedCommand);
}

CCaptureParam::~CCaptureParam()
{
    m_info.GetInfoChangedEvent().DisconnectAll(&m_infoChangedCommand);
}

Core::IEventProvider& CCaptureParam::GetValueChangedEvent() const { return m_valueChangedEvent; }

double CCaptureParam::GetValue() const { return m_value; }

const IConstParamInfo& CCaptureParam::GetInfo() const { return m_info; }

CParamInfo& CCaptureParam::GetInfo() { return m_info; }

void CCaptureParam::SetValue(double value)
{
    // A NaN is no value: the stored one stays (a link whose formula yields
    // NaN must not drive its target to the maximum). The write is still
    // announced to those who hear every write.
    if (std::isnan(value))
    {
        m_valueSetEvent.Notify();
        return;
    }
    double x = ClampRequest(value, m_info.GetMin(), m_info.GetMax());
    if (x != m_value)
    {
        m_value = x;
        m_valueChangedEvent.Notify();
    }
    m_valueSetEvent.Notify();
}

void CCaptureParam::BeginCapture() { Detail::BeginGesture(m_captured, m_beginCaptureEvent); }

void CCaptureParam::EndCapture() { Detail::EndGesture(m_captured, m_endCaptureEvent); }

Core::IEventProvider& CCaptureParam::GetBeginCaptureEvent() const { return m_beginCaptureEvent; }

Core::IEventProvider& CCaptureParam::GetEndCaptureEvent() const { return m_endCaptureEvent; }

bool CCaptureParam::IsCaptured() const { return m_captured; }

Core::IEventProvider& CCaptureParam::GetValueSetEvent() const { return m_valueSetEvent; }

void CCaptureParam::OnInfoChanged()
{
    double x = ClampStored(m_value, m_info.GetMin(), m_info.GetMax());
    if (x != m_value)
    {
        m_value = x;
        m_valueChangedEvent.Notify();
    }
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
