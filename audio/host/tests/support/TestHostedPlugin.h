#pragma once

// Hosted plug-ins made in the tests: parameters, bypass, an editor and
// presets set by the test, a plug-in that tells when it is deleted, and the
// smallest hosted value that holds one. Header only: the tests of the
// skin's hosted slots use them too.

#include "audio/host/AudioPluginPropertyValue.h"
#include "audio/host/tests/support/RecordingProcessor.h"
#include "datamodel/capture/CapturedParam.h"
#include "foundation/core/EventProvider.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Testing {

// Hosted parameters from 0 to 1, named by the test.
class CTestParams : public Audio::Plugin::IAudioProcessor::IParams
{
public:
    DataModel::Objects::CCaptureParam& Add(const char* name)
    {
        m_params.push_back(std::make_unique<DataModel::Objects::CCaptureParam>());
        DataModel::Objects::CCaptureParam& param = *m_params.back();
        param.GetInfo().SetMax(1.0);
        param.GetInfo().SetName(name);
        return param;
    }
    int GetCount() const override { return static_cast<int>(m_params.size()); }
    const DataModel::ICaptureParam& GetItem(int index) const override { return *m_params[index]; }
    DataModel::ICaptureParam& GetItem(int index) override { return *m_params[index]; }

private:
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> m_params;
};

class CTestProcessor : public CRecordingProcessor
{
public:
    CTestProcessor(int inputs, int outputs) : CRecordingProcessor(inputs, outputs) {}
    IParams& GetParams() override { return params; }
    const IParams& GetParams() const override { return params; }
    void SetBypass(bool bypass) override { bypassed = bypass; }
    bool IsBypassed() const override { return bypassed; }

    CTestParams params;
    bool bypassed = false;
};

// An editor that opens in any parent view, at a fixed size.
class CTestEditor : public Audio::Plugin::IPluginEditor
{
public:
    Core::C2DSize GetSize() const override { return m_open ? Core::C2DSize(200, 100) : Core::C2DSize(0, 0); }
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChanged; }
    bool Open(void* parent) override
    {
        ++opens;
        m_open = parent != nullptr;
        if (m_open)
            m_sizeChanged.Notify();
        return m_open;
    }
    void Close() override
    {
        if (!m_open)
            return;
        m_open = false;
        m_sizeChanged.Notify();
    }
    void RefreshSize() override {}
    bool IsOpen() const { return m_open; }

    int opens = 0;

private:
    bool m_open = false;
    mutable Core::CEventProvider m_sizeChanged;
};

// Presets that count their loads.
class CTestPresets : public Containers::IVector<Audio::Plugin::IPreset>
{
public:
    class CPreset : public Audio::Plugin::IPreset
    {
    public:
        explicit CPreset(const char* name) : m_name(name) {}
        const char* GetName() const override { return m_name.c_str(); }
        bool Load() override
        {
            ++loads;
            return true;
        }
        int loads = 0;

    private:
        std::string m_name;
    };

    CPreset& Add(const char* name)
    {
        m_presets.push_back(std::make_unique<CPreset>(name));
        return *m_presets.back();
    }
    int GetCount() const override { return static_cast<int>(m_presets.size()); }
    const Audio::Plugin::IPreset& GetItem(int index) const override { return *m_presets[index]; }
    Audio::Plugin::IPreset& GetItem(int index) override { return *m_presets[index]; }

private:
    std::vector<std::unique_ptr<CPreset>> m_presets;
};

// Tells when it is deleted (the last reference to its item went).
class CTestPlugin : public Audio::Plugin::IAudioPlugin
{
public:
    explicit CTestPlugin(const char* name, bool* deleted = nullptr, int inputs = 2, int outputs = 2)
        : processor(inputs, outputs), m_info("Tavrel Tests", name), m_deleted(deleted)
    {
    }
    ~CTestPlugin() override
    {
        if (m_deleted != nullptr)
            *m_deleted = true;
    }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    const Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_info; }
    Audio::Plugin::IAudioProcessor& GetAudioProcessor() override { return processor; }
    Audio::Plugin::IPluginEditor* GetEditor() override { return withEditor ? &editor : nullptr; }
    // None until the test adds one.
    Containers::IVector<Audio::Plugin::IPreset>* GetPrograms() override { return presets.GetCount() > 0 ? &presets : nullptr; }

    CTestProcessor processor;
    CTestPresets presets;
    CTestEditor editor;
    bool withEditor = true;

private:
    Audio::DSP::CFilterProductInfo m_info;
    bool* m_deleted;
};

// The smallest format class: the shared part and nothing of its own; holds
// a plug-in made in the test, or none (a missing plug-in).
class CTestPluginValue : public Audio::PluginHost::CAudioPluginPropertyValue
{
public:
    CTestPluginValue() = default;
    // Holds the plug-in (adopted).
    explicit CTestPluginValue(CTestPlugin* plugin) { InstallPlugin(plugin); }
    CTestPluginValue(const CTestPluginValue& other) : Audio::PluginHost::IAudioPluginPropertyValue(), Audio::PluginHost::CAudioPluginPropertyValue(other) {}

    using Audio::PluginHost::CAudioPluginPropertyValue::InstallPlugin;

    DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CTestPluginValue(*this); }
    bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override { return IsSharedPartEqual(other); }
    Core::CCharString GetPluginName() const override { return Core::CCharString("Test"); }
    void ConnectPreferences(Runtime::INamedObjectsFactory&) override {}
    void DisconnectPreferences() override {}
    const char* GetTypeId() const override { return "{00000000-0000-0000-0000-000000000001}"; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
};

} // namespace Testing
} // namespace Tavrel
