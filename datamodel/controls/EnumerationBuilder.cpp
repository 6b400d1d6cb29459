#include "datamodel/controls/EnumerationBuilder.h"

#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* description,
                                                                   IParamValueToText* fallBack)
    : CCaptureString(nullptr),
      m_enumeration("", 0),
      m_fallBack(fallBack),
      m_description(description),
      m_descriptionChangedCommand(this, &CParamTextEnumValueBuilderString::OnDescriptionChanged)
{
    if (m_description == nullptr)
        return;
    if (m_fallBack != nullptr)
        m_description->SetValueToText(m_fallBack, false);
    Core::IEventProvider& event = m_description->GetInfoChangedEvent();
    event.DisconnectAll(&m_descriptionChangedCommand);
    event.Connect(&m_descriptionChangedCommand);
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString()
{
    Disconnect();
    delete m_fallBack;
    m_fallBack = nullptr;
}

void CParamTextEnumValueBuilderString::SetCaseSensitive(bool caseSensitive)
{
    m_enumeration.SetCaseSensitive(caseSensitive);
}

void CParamTextEnumValueBuilderString::Disconnect()
{
    IParamInfo* description = m_description;
    if (description == nullptr)
        return;
    description->GetInfoChangedEvent().DisconnectAll(&m_descriptionChangedCommand);
    m_description = nullptr;

    // The description must not keep reading a converter of ours once we no
    // longer look after it: it gets a copy of its own, which shows the same
    // texts.
    const IParamValueToText* current = &description->GetValueToText();
    const IParamValueToText* enumeration = &m_enumeration;
    if (current == enumeration || (m_fallBack != nullptr && current == m_fallBack))
        description->SetValueToText(current->Clone(), true);
}

int32_t CParamTextEnumValueBuilderString::FirstValueOf(double minimum)
{
    if (minimum != minimum)
        return 0;
    const double rounded = minimum >= 0.0 ? minimum + 0.5 : minimum - 0.5;
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

void CParamTextEnumValueBuilderString::ApplyValue(const char* text)
{
    CCaptureString::ApplyValue(text);
    if (m_description == nullptr)
        return;

    const char* list = GetValue();
    m_enumeration.SetTexts(list, FirstValueOf(m_description->GetMin()));
    if (list[0] == '\0' && m_fallBack != nullptr)
        m_description->SetValueToText(m_fallBack, false);
    else
        m_description->SetValueToText(&m_enumeration, false);
}

void CParamTextEnumValueBuilderString::OnDescriptionChanged()
{
    if (m_description == nullptr)
        return;
    const int32_t first = FirstValueOf(m_description->GetMin());
    if (first != m_enumeration.GetFirstValue())
        m_enumeration.SetTexts(GetValue(), first);
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
