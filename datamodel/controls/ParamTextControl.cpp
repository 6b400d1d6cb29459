/*
 * Parses a set text into a parameter value and keeps track of a gesture begun here. SetValue
 * stores the raw text, has the inherited converter parse it, writes the clamped result to the
 * parameter and lets UpdateText bring back the formatted form. m_gestureHeld marks a capture this
 * control started, so that moving to another parameter or tear-down can end it.
 */
#include "datamodel/controls/ParamTextControl.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

CParamTextControl::CParamTextControl(ICaptureParam& parameter)
    : CBaseParamTextViewer(&parameter), m_controlledParam(&parameter), m_gestureHeld(false)
{
    Connect(parameter);
}

CParamTextControl::~CParamTextControl()
{
    EndHeldGesture();
    m_controlledParam = nullptr;
}

void CParamTextControl::Connect(ICaptureParam& parameter) { Connect(&parameter); }

void CParamTextControl::Connect(ICaptureParam* parameter)
{
    // Reconnecting the same parameter keeps a running gesture.
    if (parameter != m_controlledParam)
        EndHeldGesture();
    m_controlledParam = parameter;
    CBaseParamTextViewer::Connect(parameter);
}

void CParamTextControl::EndHeldGesture()
{
    if (!m_gestureHeld)
        return;
    m_gestureHeld = false;
    if (m_controlledParam != nullptr && m_controlledParam->IsCaptured())
        m_controlledParam->EndCapture();
}

void CParamTextControl::BeginCapture()
{
    if (m_controlledParam == nullptr)
        return;
    const bool wasCaptured = m_controlledParam->IsCaptured();
    m_controlledParam->BeginCapture();
    // A gesture already running on the parameter stays unclaimed, so tear-down does not end
    // somebody else's edit.
    if (!wasCaptured && m_controlledParam->IsCaptured())
        m_gestureHeld = true;
}

void CParamTextControl::EndCapture()
{
    m_gestureHeld = false;
    if (m_controlledParam != nullptr)
        m_controlledParam->EndCapture();
}

void CParamTextControl::SetValue(char const* text)
{
    // Stored first so that UpdateText sees a difference: an unparsable "abc" writes no value, yet
    // the formatted text returns with an event.
    StoreText(text);
    double value = 0.0;
    if (m_controlledParam != nullptr && GetConverter().TextToValue(text, value))
    {
        const Objects::IConstParamInfo& info = m_controlledParam->GetInfo();
        const double minimum = info.GetMin();
        const double maximum = info.GetMax();
        // A NaN fails this comparison and becomes the minimum; over 0..10, 12 becomes 10.
        value = value > minimum ? value : minimum;
        value = value < maximum ? value : maximum;
        m_controlledParam->SetValue(value);
    }
    NotifyTextChanged();
    UpdateText();
}

ICaptureParam* CParamTextControl::GetControlledParam() const { return m_controlledParam; }

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
