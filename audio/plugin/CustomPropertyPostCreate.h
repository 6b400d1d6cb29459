#pragma once

// The callback through which the state reader prepares every input
// custom-property value it creates: the value gets the plug-in's
// environment (ConnectCustomPropertyValue) with the plug-in model's global
// model as its preferences and the plug-in's audio initialisation record.
// It lives on the reader's stack for one reading.

#include "audio/dsp/AudioInit.h"
#include "audio/plugin/CustomPropertyConnect.h"
#include "audio/plugin/PluginModel.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/DynamicPropertyValue.h"

class CCustomPropertyValuePostCreateCallback : public virtual Tavrel::DataModel::Objects::CCustomPropertyPostCreateCallBack
{
public:
    // Neither is owned; both must outlive the callback's use.
    CCustomPropertyValuePostCreateCallback(Tavrel::Audio::Plugin::CAudioPluginModel* model,
                                           const Tavrel::Audio::DSP::CAudioInitConfig* audioInit);

    // A null value does nothing.
    void Execute(Tavrel::DataModel::Objects::IDynamicPropertyValue* value) override;
    // Remembers the description of the property being read.
    void Connect(const Tavrel::DataModel::Objects::IConstCustomPropertyInfo& info) override;
    CCustomPropertyValuePostCreateCallback* Duplicate() const override;

    const Tavrel::DataModel::Objects::IConstCustomPropertyInfo* GetInfo() const { return m_info; }

private:
    Tavrel::Audio::Plugin::CAudioPluginModel* m_model;
    const Tavrel::Audio::DSP::CAudioInitConfig* m_audioInit;
    const Tavrel::DataModel::Objects::IConstCustomPropertyInfo* m_info;
};
