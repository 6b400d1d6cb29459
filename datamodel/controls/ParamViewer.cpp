/*
 * Converts a parameter's value into a clipped position and keeps it current. Value changes reach
 * UpdatePosition through Update, mapping changes such as a new zoom or curve through the
 * config-changed event. Two gesture states stay separate: m_paramCapture follows the parameter's
 * begin and end events, while m_captured changes in BeginOwnCapture and EndOwnCapture. Connect
 * switches the parameter and its description together, so that value and range belong to each
 * other.
 */
#include "datamodel/controls/ParamViewer.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

CBaseParamViewer::CBaseParamViewer(const IConstCaptureParam& parameter)
    : CParamViewerConfig(parameter.GetInfo()),
      m_position(0.0),
      m_captured(false),
      m_param(nullptr),
      m_valueCommand(static_cast<Core::IUpdate*>(this), &Core::IUpdate::Update),
      m_captureBeginCommand(&m_paramCapture, &Core::CCapture::BeginCapture),
      m_captureEndCommand(&m_paramCapture, &Core::CCapture::EndCapture),
      m_configCommand(this, &CBaseParamViewer::UpdatePosition)
{
    // Subscribed before Connect, so a config change raised there already updates the position.
    GetConfigChangedEvent().Connect(m_configCommand);
    Connect(&parameter);
}

CBaseParamViewer::~CBaseParamViewer()
{
    // Neither ends a gesture nor fires anything: listeners of this viewer are
    // going with it.
    Unsubscribe();
    m_param = nullptr;
    GetConfigChangedEvent().DisconnectAll(&m_configCommand);
}

void CBaseParamViewer::Unsubscribe()
{
    if (m_param == nullptr)
        return;
    m_param->GetValueChangedEvent().DisconnectAll(&m_valueCommand);
    m_param->GetBeginCaptureEvent().DisconnectAll(&m_captureBeginCommand);
    m_param->GetEndCaptureEvent().DisconnectAll(&m_captureEndCommand);
}

void CBaseParamViewer::Connect(const IConstCaptureParam* parameter)
{
    Unsubscribe();
    m_param = parameter;
    if (m_param == nullptr)
    {
        // m_param is already null, so a config change raised by the detach makes UpdatePosition
        // return early and m_position stays.
        DetachParamInfo();
        return;
    }
    m_param->GetValueChangedEvent().Connect(m_valueCommand);
    m_param->GetBeginCaptureEvent().Connect(m_captureBeginCommand);
    m_param->GetEndCaptureEvent().Connect(m_captureEndCommand);
    // m_param must already be the new parameter here: the config-changed handler then pairs the
    // new value with the new range.
    SetParamInfo(m_param->GetInfo());
    UpdatePosition();
}

void CBaseParamViewer::UpdatePosition()
{
    if (m_param == nullptr)
        return;
    const double position = ValueToPosition(m_param->GetValue(), true);
    // Clipping comes first, so a value moving further outside the zoom window stays at 0 or 1 and
    // fires nothing.
    if (position == m_position)
        return;
    m_position = position;
    m_positionChangedEvent.Notify();
}

// The gesture is a flag, not a count: of two begins in a row the second returns false, and one
// EndOwnCapture closes it.
bool CBaseParamViewer::BeginOwnCapture()
{
    if (m_captured)
        return false;
    m_captured = true;
    m_beginCaptureEvent.Notify();
    return true;
}

bool CBaseParamViewer::EndOwnCapture()
{
    if (!m_captured)
        return false;
    m_captured = false;
    m_endCaptureEvent.Notify();
    return true;
}

Core::IEventProvider& CBaseParamViewer::GetPositionChangedEvent() const { return m_positionChangedEvent; }

const IConstCaptureParam* CBaseParamViewer::GetParam() const { return m_param; }

double CBaseParamViewer::GetPosition() const { return m_position; }

const Core::IConstCapture& CBaseParamViewer::GetParamCapture() const { return m_paramCapture; }

Core::ICapture& CBaseParamViewer::GetParamCapture() { return m_paramCapture; }

void CBaseParamViewer::Update() { UpdatePosition(); }

Core::IEventProvider& CBaseParamViewer::GetBeginCaptureEvent() const { return m_beginCaptureEvent; }

Core::IEventProvider& CBaseParamViewer::GetEndCaptureEvent() const { return m_endCaptureEvent; }

bool CBaseParamViewer::IsCaptured() const { return m_captured; }

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
