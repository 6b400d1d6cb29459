#include "datamodel/controls/ParamPositionMapping.h"

#include <climits>
#include <cmath>

#include "math/Function.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

namespace {

const Math::IFunction* LinearFunction()
{
    const Math::IFunction* function = nullptr;
    const Math::IFunction* inverse = nullptr;
    Objects::GetResponseCurveFunctions(Objects::kParamValueCurveLinear, function, inverse);
    return function;
}

// The description a detached mapping reads. It is never observed (so it can
// be shared between threads) and never released.
const IConstParamInfo& DetachedInfo()
{
    static const Objects::CParamInfo* const info = new Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 0.0, 0.0);
    return *info;
}

// Values the mapping produces are snapped by type: two-state types to one
// of their bounds, integers (and unknown types) to the nearest whole number
// with halves away from zero, reals not at all.
double SnapByType(double value, double minimum, double maximum, Objects::EParamType type)
{
    switch (type)
    {
    case Objects::kParamTypeBoolean:
    case Objects::kParamTypeTrigger:
        return (value - minimum > (maximum - minimum) * 0.5) ? maximum : minimum;
    case Objects::kParamTypeReal:
        return value;
    default:
        // Adding 0 turns a negative zero (rounded from just below 0) into 0,
        // which value texts would otherwise show as "-0".
        return (value > 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5)) + 0.0;
    }
}

// A whole count held in a double, as an int32 (saturated).
int SaturateToInt(double count)
{
    if (std::isnan(count))
        return -1;
    if (count >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (count <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(count);
}

} // namespace

CParamViewerConfig::CParamViewerConfig(const IConstParamInfo& info)
    : m_positionsCount(-1),
      m_reverse(false),
      m_logScale(false),
      m_info(nullptr),
      m_infoObserved(false),
      m_responseFunction(nullptr),
      m_inverseResponseFunction(nullptr),
      m_zoom(1.0),
      m_offset(0.0),
      m_positionsZoomBaseFactor(1.0),
      m_maxPositionsZoom(-1.0),
      m_minimum(0.0),
      m_maximum(0.0),
      m_linearFactor(0.0),
      m_logFactor(0.0),
      m_ratio(0.0),
      m_windowStart(0.0),
      m_inverseZoom(1.0),
      m_infoChangedCommand(this, &CParamViewerConfig::Refresh),
      m_positionsZoomEnabled(false),
      m_useParameterCurve(true)
{
    Objects::GetResponseCurveFunctions(Objects::kParamValueCurveLinear, m_responseFunction,
                                       m_inverseResponseFunction);
    m_info = &info;
    m_info->GetInfoChangedEvent().Connect(m_infoChangedCommand);
    m_infoObserved = true;
    Refresh();
    m_paramInfoChangedEvent.Notify();
}

CParamViewerConfig::~CParamViewerConfig()
{
    if (m_infoObserved)
        m_info->GetInfoChangedEvent().DisconnectAll(&m_infoChangedCommand);
    m_infoObserved = false;
    m_info = nullptr;
}

void CParamViewerConfig::SetParamInfo(const IConstParamInfo& info) { AttachParamInfo(&info); }

void CParamViewerConfig::DetachParamInfo() { AttachParamInfo(nullptr); }

void CParamViewerConfig::AttachParamInfo(const IConstParamInfo* info)
{
    if (m_infoObserved)
        m_info->GetInfoChangedEvent().DisconnectAll(&m_infoChangedCommand);
    m_infoObserved = false;
    if (info != nullptr)
    {
        m_info = info;
        m_info->GetInfoChangedEvent().Connect(m_infoChangedCommand);
        m_infoObserved = true;
    }
    else
        m_info = &DetachedInfo();
    Refresh();
    m_paramInfoChangedEvent.Notify();
}

// --- IReverse ---------------------------------------------------------------

void CParamViewerConfig::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    m_reverseChangedEvent.Notify();
    m_configChangedEvent.Notify();
}

bool CParamViewerConfig::IsReverse() const { return m_reverse; }

Core::IEventProvider& CParamViewerConfig::GetReverseChangedEvent() const { return m_reverseChangedEvent; }

// --- settings ---------------------------------------------------------------

const IConstParamInfo& CParamViewerConfig::GetParamInfo() const { return *m_info; }

void CParamViewerConfig::SetResponseCurve(Objects::EParamValueCurve curve)
{
    Objects::GetResponseCurveFunctions(curve, m_responseFunction, m_inverseResponseFunction);
    m_configChangedEvent.Notify();
}

void CParamViewerConfig::SetResponseFunctions(const Math::IFunction* curve, const Math::IFunction* inverse)
{
    // A missing function would be evaluated on every mapping.
    m_responseFunction = curve != nullptr ? curve : LinearFunction();
    m_inverseResponseFunction = inverse != nullptr ? inverse : LinearFunction();
    m_configChangedEvent.Notify();
}

void CParamViewerConfig::SetLogScale(bool logScale)
{
    if (logScale == m_logScale)
        return;
    m_logScale = logScale;
    m_configChangedEvent.Notify();
}

void CParamViewerConfig::SetUseParameterCurve(bool use)
{
    if (use == m_useParameterCurve)
        return;
    m_useParameterCurve = use;
    m_configChangedEvent.Notify();
}

void CParamViewerConfig::SetZoom(double zoom)
{
    // Compared after clamping: only a change of the stored zoom fires, so
    // asking for 0.5 on a zoom of 1 fires nothing.
    const double stored = zoom > 1.0 ? zoom : 1.0;
    if (stored == m_zoom)
        return;
    m_zoom = stored;
    m_inverseZoom = 1.0 / m_zoom;
    m_windowStart = (m_zoom - 1.0) * m_offset;
    m_zoomChangedEvent.Notify();
    m_configChangedEvent.Notify();
}

double CParamViewerConfig::GetZoom() const { return m_zoom; }

void CParamViewerConfig::SetOffset(double offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    m_windowStart = (m_zoom - 1.0) * offset;
    m_offsetChangedEvent.Notify();
    m_configChangedEvent.Notify();
}

double CParamViewerConfig::GetOffset() const { return m_offset; }

void CParamViewerConfig::EnablePositionsZoom(bool enable)
{
    if (enable == m_positionsZoomEnabled)
        return;
    m_positionsZoomEnabled = enable;
    m_configChangedEvent.Notify();
}

bool CParamViewerConfig::IsPositionsZoomEnabled() const { return m_positionsZoomEnabled; }

void CParamViewerConfig::SetPositionsZoomBaseFactor(int factor)
{
    const double value = static_cast<double>(factor);
    if (value == m_positionsZoomBaseFactor)
        return;
    m_positionsZoomBaseFactor = value;
    m_configChangedEvent.Notify();
}

void CParamViewerConfig::SetMaxPositionsZoom(int maximum)
{
    const double value = static_cast<double>(maximum);
    if (value == m_maxPositionsZoom)
        return;
    m_maxPositionsZoom = value;
    m_configChangedEvent.Notify();
}

// --- positions counts -------------------------------------------------------

int CParamViewerConfig::GetTypePositionsCount(Objects::EParamType type, double minimum, double maximum)
{
    switch (type)
    {
    case Objects::kParamTypeBoolean:
    case Objects::kParamTypeTrigger:
        return 2;
    case Objects::kParamTypeInteger:
        return SaturateToInt(std::trunc(maximum + 1.0 - minimum));
    default:
        return -1;
    }
}

int CParamViewerConfig::GetTypePositionsCount() const
{
    return GetTypePositionsCount(m_info->GetType(), m_info->GetMin(), m_info->GetMax());
}

void CParamViewerConfig::ApplyPositionsCount(int count)
{
    if (m_info->GetType() != Objects::kParamTypeReal)
    {
        const int typeCount = GetTypePositionsCount();
        if (typeCount < count || count < 0)
            count = typeCount;
    }
    if (count == m_positionsCount)
        return;
    if (count == 0)
        m_positionsCount = 1;
    else if (count < -1)
        m_positionsCount = -1;
    else
        m_positionsCount = count;
}

void CParamViewerConfig::SetPositionsCount(int count)
{
    const int previous = m_positionsCount;
    ApplyPositionsCount(count);
    if (m_positionsCount != previous)
        m_configChangedEvent.Notify();
}

int CParamViewerConfig::GetPositionsCount() const { return m_positionsCount; }

void CParamViewerConfig::ResetPositionsCount() { SetPositionsCount(GetTypePositionsCount()); }

double CParamViewerConfig::GetRefinementFactor() const
{
    if (!m_positionsZoomEnabled || !(m_zoom >= 1.0))
        return 1.0;
    double factor;
    if (m_positionsZoomBaseFactor <= 1.0)
        factor = std::floor(m_zoom);
    else
        factor = std::pow(m_positionsZoomBaseFactor,
                          std::floor(std::log(m_zoom) / std::log(m_positionsZoomBaseFactor)));
    if (m_maxPositionsZoom != -1.0 && m_maxPositionsZoom < factor)
        factor = m_maxPositionsZoom;
    return factor > 1.0 ? factor : 1.0;
}

int CParamViewerConfig::GetZoomedPositionsCount() const
{
    const int count = m_positionsCount;
    if (count <= 0)
        return count;
    // Large zooms would overflow the count; it saturates instead.
    const double factor = std::trunc(GetRefinementFactor());
    return SaturateToInt(static_cast<double>(count - 1) * factor + 1.0);
}

double CParamViewerConfig::GetVisiblePositionsCount() const
{
    const int count = m_positionsCount;
    if (count <= 0)
        return count;
    return static_cast<double>(count - 1) * GetRefinementFactor() / m_zoom + 1.0;
}

// --- mapping ----------------------------------------------------------------

double CParamViewerConfig::GetDefaultPosition(bool clip) const
{
    return ValueToPosition(m_info->GetDefault(), clip);
}

double CParamViewerConfig::GetMinPosition(bool clip) const
{
    return ValueToPosition(m_reverse ? m_info->GetMax() : m_info->GetMin(), clip);
}

double CParamViewerConfig::GetMaxPosition(bool clip) const
{
    return ValueToPosition(m_reverse ? m_info->GetMin() : m_info->GetMax(), clip);
}

double CParamViewerConfig::ValueToPosition(double value, bool clip) const
{
    double normalised;
    if (m_logScale)
        normalised = (m_minimum == 0.0) ? 0.0 : std::log(value / m_minimum) * m_logFactor;
    else if (m_useParameterCurve)
        normalised = m_info->GetPositionMapper().ValueToPosition(value);
    else
        normalised = (value - m_minimum) * m_linearFactor;

    double position = m_inverseResponseFunction->Evaluate(normalised);
    if (m_reverse)
        position = 1.0 - position;

    if (m_positionsCount != -1)
    {
        const int count = GetZoomedPositionsCount();
        const double steps = static_cast<double>(count - 1);
        const double step = std::trunc(position * steps + 0.5);
        position = count >= 2 ? step / steps : step;
    }

    position = position * m_zoom - m_windowStart;
    // A value that is no number (a formula gone wrong, a broken link) shows
    // at the low end of the travel, where steps then start; unclipped it
    // stays NaN, which drawers of curves know to leave out.
    if (clip)
        position = position > 0.0 ? (position < 1.0 ? position : 1.0) : 0.0;
    return position;
}

double CParamViewerConfig::PositionToValue(double position) const
{
    double normalised = (m_windowStart + position) * m_inverseZoom;

    const int count = GetZoomedPositionsCount();
    if (count >= 2)
    {
        const double steps = static_cast<double>(count - 1);
        normalised = std::trunc(normalised * steps + 0.5) / steps;
    }
    else if (count == 1)
        normalised = 0.0;

    const double shaped = m_responseFunction->Evaluate(m_reverse ? 1.0 - normalised : normalised);

    double value;
    if (m_logScale)
        value = (m_minimum == 0.0) ? 0.0 : std::pow(m_ratio, shaped) * m_minimum;
    else if (m_useParameterCurve)
        value = m_info->GetPositionMapper().PositionToValue(shaped);
    else
        value = m_minimum + (m_maximum - m_minimum) * shaped;

    return SnapByType(value, m_minimum, m_maximum, m_info->GetType());
}

// --- events -----------------------------------------------------------------

Core::IEventProvider& CParamViewerConfig::GetConfigChangedEvent() const { return m_configChangedEvent; }

Core::IEventProvider& CParamViewerConfig::GetZoomChangedEvent() const { return m_zoomChangedEvent; }

Core::IEventProvider& CParamViewerConfig::GetOffsetChangedEvent() const { return m_offsetChangedEvent; }

Core::IEventProvider& CParamViewerConfig::GetParamInfoChangedEvent() const { return m_paramInfoChangedEvent; }

// --- refresh ----------------------------------------------------------------

void CParamViewerConfig::Refresh()
{
    // A real parameter keeps a positions count set on it; every other type
    // gets its full type count back.
    const int typeCount = GetTypePositionsCount();
    ApplyPositionsCount((typeCount == -1 && m_positionsCount != -1) ? m_positionsCount : typeCount);

    m_minimum = m_info->GetMin();
    m_maximum = m_info->GetMax();
    m_linearFactor = 0.0;
    m_logFactor = 0.0;
    m_ratio = 0.0;
    if (m_maximum != m_minimum)
        m_linearFactor = 1.0 / (m_maximum - m_minimum);
    if (m_minimum != 0.0)
    {
        m_ratio = m_maximum / m_minimum;
        if (m_ratio != 1.0)
            m_logFactor = 1.0 / std::log(m_ratio);
    }

    m_configChangedEvent.Notify();
}

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
