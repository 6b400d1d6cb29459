/*
 * Remembers which property is being read and, on Execute, passes that description on with the
 * value. Connect has to come before Execute, which returns at once while no description is set.
 */
#include "audio/plugin/CustomPropertyPostCreate.h"

CCustomPropertyValuePostCreateCallback::CCustomPropertyValuePostCreateCallback(
    Tavrel::Audio::Plugin::CAudioPluginModel* model, const Tavrel::Audio::DSP::CAudioInitConfig* audioInit)
    : m_model(model), m_audioInit(audioInit), m_info(nullptr)
{
}

void CCustomPropertyValuePostCreateCallback::Execute(Tavrel::DataModel::Objects::IDynamicPropertyValue* value)
{
    if (value == nullptr || m_info == nullptr)
        return;
    const Tavrel::AppEngine::ISkinModel* preferences = m_model != nullptr ? m_model->GetGlobalModel() : nullptr;
    Tavrel::Audio::Plugin::ConnectCustomPropertyValue(value, m_info, preferences, m_audioInit);
}

void CCustomPropertyValuePostCreateCallback::Connect(const Tavrel::DataModel::Objects::IConstCustomPropertyInfo& info)
{
    // Only the address is kept, so the description must still exist when Execute runs.
    m_info = &info;
}

CCustomPropertyValuePostCreateCallback* CCustomPropertyValuePostCreateCallback::Duplicate() const
{
    CCustomPropertyValuePostCreateCallback* copy = new CCustomPropertyValuePostCreateCallback(m_model, m_audioInit);
    // The constructor clears the description, so it is carried over separately.
    copy->m_info = m_info;
    return copy;
}
