/*
 * Keeps a string object showing a parameter's value as formatted text. One command listens to the
 * source's description and copies it into the converter; another listens to the converter and
 * rewrites the target. A description change therefore travels from source to converter to target,
 * while Update formats the current value directly.
 */
#include "datamodel/links/ParamTextLink.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

CCaptureParamToStringLink::CCaptureParamToStringLink(SourceParam* source, TargetString* target)
    : TBaseCaptureObjectLink(source, target),
      m_textConverter("%.1f", false, "{text_value} {unit}"),
      m_converterCommand(this, &CCaptureParamToStringLink::OnConverterChanged),
      m_infoCommand(this, &CCaptureParamToStringLink::OnSourceInfoChanged),
      m_infoSource(nullptr)
{
    // The converter starts with the first source's description. This happens
    // before the converter command listens, so that construction writes
    // nothing into the target.
    ConnectInfoCommand();
    OnSourceInfoChanged();
    m_textConverter.GetChangedEvent().Connect(m_converterCommand);
}

CCaptureParamToStringLink::~CCaptureParamToStringLink()
{
    m_textConverter.GetChangedEvent().DisconnectAll(&m_converterCommand);
    DisconnectInfoCommand();
}

void CCaptureParamToStringLink::Update()
{
    if (m_source == nullptr || m_target == nullptr)
        return;
    // ValueToText hands back a new[] array that this method owns, so it is freed only after
    // SetValue has taken the text.
    char* text = nullptr;
    m_textConverter.ValueToText(m_source->GetValue(), text);
    m_target->SetValue(text);
    delete[] text;
}

void CCaptureParamToStringLink::OnSourceInfoChanged()
{
    if (m_source != nullptr)
    {
        m_textConverter.SetParamInfo(m_source->GetInfo());
    }
    else
    {
        const CParamInfo fresh(kParamTypeReal, 0.0, 0.0, 0.0);
        m_textConverter.SetParamInfo(fresh);
    }
}

void CCaptureParamToStringLink::OnSourceChanging()
{
    DisconnectInfoCommand();
    // m_source is already null at this point, so this loads the blank description, and an Update
    // triggered by it returns without touching the target.
    OnSourceInfoChanged();
}

void CCaptureParamToStringLink::OnSourceChanged()
{
    ConnectInfoCommand();
    // Connecting only covers later changes, so the new source's present description is copied once
    // here.
    OnSourceInfoChanged();
}

void CCaptureParamToStringLink::OnConverterChanged()
{
    if (!m_triggerOnModify)
        Update();
}

void CCaptureParamToStringLink::ConnectInfoCommand()
{
    m_infoSource = m_source;
    if (m_infoSource != nullptr)
        m_infoSource->GetInfo().GetInfoChangedEvent().Connect(m_infoCommand);
}

void CCaptureParamToStringLink::DisconnectInfoCommand()
{
    if (m_infoSource != nullptr)
        m_infoSource->GetInfo().GetInfoChangedEvent().DisconnectAll(&m_infoCommand);
    m_infoSource = nullptr;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
