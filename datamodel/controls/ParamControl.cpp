#include "datamodel/controls/ParamControl.h"

#include <cstdint>
#include <climits>

namespace Tavrel {
namespace DataModel {
namespace Controls {

CParamControl::CParamControl(ICaptureParam& parameter)
    : CBaseParamViewer(parameter), m_controlledParam(nullptr), m_pageRatio(5.0), m_fineRatio(10), m_fineMode(false)
{
    Connect(parameter);
}

CParamControl::~CParamControl()
{
    // A gesture left open here would keep the parameter (and the host's
    // automation) in an edit for good.
    EndCapture();
    m_controlledParam = nullptr;
}

void CParamControl::SetEnabled(bool enabled) { m_enable.SetEnabled(enabled); }

bool CParamControl::IsEnabled() const { return m_enable.IsEnabled(); }

Core::IEventProvider& CParamControl::GetEnabledChangedEvent() const { return m_enable.GetEnabledChangedEvent(); }

void CParamControl::Connect(ICaptureParam& parameter) { Connect(&parameter); }

void CParamControl::Connect(ICaptureParam* parameter)
{
    // The gesture belongs to the parameter it was begun on.
    if (parameter != m_controlledParam)
        EndCapture();
    m_controlledParam = parameter;
    CBaseParamViewer::Connect(parameter);
}

void CParamControl::BeginCapture()
{
    if (!BeginOwnCapture())
        return;
    if (m_controlledParam != nullptr)
        m_controlledParam->BeginCapture();
}

void CParamControl::EndCapture()
{
    if (!EndOwnCapture())
        return;
    if (m_controlledParam != nullptr)
        m_controlledParam->EndCapture();
}

void CParamControl::SetPosition(double position)
{
    if (!m_enable.IsEnabled() || m_controlledParam == nullptr)
        return;
    // Not a position at all: nothing sensible to set.
    if (position != position)
        return;
    position = position < 0.0 ? 0.0 : (position > 1.0 ? 1.0 : position);
    // The stored position follows from the parameter's value-changed event.
    m_controlledParam->SetValue(PositionToValue(position));
}

void CParamControl::ResetToDefault()
{
    if (!m_enable.IsEnabled() || m_controlledParam == nullptr)
        return;
    m_controlledParam->SetValue(m_controlledParam->GetInfo().GetDefault());
}

ICaptureParam* CParamControl::GetControlledParam() const { return m_controlledParam; }

double CParamControl::GetPageRatio() const { return m_pageRatio; }

void CParamControl::SetFineMode(bool fine)
{
    if (fine == m_fineMode)
        return;
    m_fineMode = fine;

    const int count = GetPositionsCount();
    const int ratio = m_fineRatio;
    // Continuous: widgets divide their drag distances by the fine ratio.
    if (ratio == 0 || count == -1)
        return;

    if (fine)
    {
        const int64_t wanted = static_cast<int64_t>(count - 1) * ratio + 1;
        if (wanted <= INT_MAX)
            SetPositionsCount(static_cast<int>(wanted));
        if (wanted > INT_MAX || GetPositionsCount() != wanted)
        {
            // The type cannot hold the finer count: refused.
            SetPositionsCount(count);
            m_fineMode = false;
        }
    }
    else
        ApplyPositionsCount((count - 1) / ratio + 1);
}

bool CParamControl::IsFineMode() const { return m_fineMode; }

void CParamControl::SetFineRatio(int ratio)
{
    const int stored = ratio <= 0 ? 1 : ratio;
    if (stored == m_fineRatio)
        return;
    if (m_fineMode)
    {
        SetFineMode(false);
        m_fineRatio = stored;
        SetFineMode(true);
    }
    else
        m_fineRatio = stored;
}

int CParamControl::GetFineRatio() const { return m_fineRatio; }

void CParamControl::BeginPositionCapture() { GetParamCapture().BeginCapture(); }

void CParamControl::EndPositionCapture() { GetParamCapture().EndCapture(); }

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
