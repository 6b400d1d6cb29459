/*
 * Keeps a formatted text in step with one parameter. Value and converter changes arrive through
 * Update, description changes through OnDescriptionChanged; both lead to UpdateText, which fires
 * text-changed only when the result differs from m_text. Begin and end capture events are passed
 * on without storing a state, since IsCaptured asks the parameter itself. Connect drops the old
 * subscriptions before it takes up another parameter.
 */
#include "datamodel/controls/ParamTextViewer.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

CBaseParamTextViewer::CBaseParamTextViewer(const IConstCaptureParam* parameter)
    : m_converter("%.1f", false, "{text_value} {unit}"),
      m_param(nullptr),
      m_updateCommand(static_cast<Core::IUpdate*>(this), &Core::IUpdate::Update),
      m_beginRelayCommand(this, &CBaseParamTextViewer::RelayBeginCapture),
      m_endRelayCommand(this, &CBaseParamTextViewer::RelayEndCapture),
      m_descriptionCommand(this, &CBaseParamTextViewer::OnDescriptionChanged)
{
    CBaseParamTextViewer::Connect(parameter);
    if (m_param != nullptr)
    {
        const Objects::EParamType type = m_param->GetInfo().GetType();
        if (type == Objects::kParamTypeBoolean || type == Objects::kParamTypeInteger ||
            type == Objects::kParamTypeTrigger)
            m_converter.SetFormat("%.0f");
    }
    m_converter.GetChangedEvent().Connect(m_updateCommand);
    // The format may have changed after the first text was made.
    UpdateText();
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
    Unsubscribe();
    m_param = nullptr;
    m_converter.GetChangedEvent().DisconnectAll(&m_updateCommand);
}

void CBaseParamTextViewer::Unsubscribe()
{
    if (m_param == nullptr)
        return;
    m_param->GetValueChangedEvent().DisconnectAll(&m_updateCommand);
    m_param->GetBeginCaptureEvent().DisconnectAll(&m_beginRelayCommand);
    m_param->GetEndCaptureEvent().DisconnectAll(&m_endRelayCommand);
    // The description is reached through the old parameter, so that parameter must still exist
    // here and return the description that was subscribed to.
    m_param->GetInfo().GetInfoChangedEvent().DisconnectAll(&m_descriptionCommand);
}

void CBaseParamTextViewer::Connect(const IConstCaptureParam* parameter)
{
    // Works on the old m_param, so it has to run before the pointer is replaced.
    Unsubscribe();
    m_param = parameter;
    if (m_param == nullptr)
        return;
    m_param->GetValueChangedEvent().Connect(m_updateCommand);
    m_param->GetBeginCaptureEvent().Connect(m_beginRelayCommand);
    m_param->GetEndCaptureEvent().Connect(m_endRelayCommand);
    m_param->GetInfo().GetInfoChangedEvent().Connect(m_descriptionCommand);
    // The converter needs the new description before the text is made, or the value would be
    // formatted by the previous parameter's.
    m_converter.SetParamInfo(m_param->GetInfo());
    UpdateText();
}

void CBaseParamTextViewer::UpdateText()
{
    if (m_param == nullptr)
        return;
    char* text = nullptr;
    m_converter.ValueToText(m_param->GetValue(), text);
    Core::CCharString formatted(text, true);
    // Repeated calls for an unchanged result end here, so listeners are not told twice when a
    // converter event and a direct call follow the same change.
    if (formatted == m_text)
        return;
    // Stored before the event, so a listener that calls GetValue reads the new text.
    m_text = formatted;
    m_textChangedEvent.Notify();
}

void CBaseParamTextViewer::Update() { UpdateText(); }

// The next UpdateText compares against this text, so one that differs from the formatted value is
// replaced and announced.
void CBaseParamTextViewer::StoreText(const char* text) { m_text = text; }

void CBaseParamTextViewer::RelayBeginCapture() { m_beginCaptureEvent.Notify(); }

void CBaseParamTextViewer::RelayEndCapture() { m_endCaptureEvent.Notify(); }

void CBaseParamTextViewer::OnDescriptionChanged()
{
    if (m_param == nullptr)
        return;
    m_converter.SetParamInfo(m_param->GetInfo());
    UpdateText();
}

Core::IEventProvider& CBaseParamTextViewer::GetValueChangedEvent() const { return m_textChangedEvent; }

const char* CBaseParamTextViewer::GetValue() const { return m_text.GetString(); }

const IConstCaptureParam* CBaseParamTextViewer::GetParam() const { return m_param; }

Core::IEventProvider& CBaseParamTextViewer::GetBeginCaptureEvent() const { return m_beginCaptureEvent; }

Core::IEventProvider& CBaseParamTextViewer::GetEndCaptureEvent() const { return m_endCaptureEvent; }

bool CBaseParamTextViewer::IsCaptured() const { return m_param != nullptr && m_param->IsCaptured(); }

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
