#pragma once

// The host controls of a plug-in instance. Control 1 is the library's own
// on/off control 'bypa', standing for the core's input parameter 0
// ("Bypass"); controls 2 .. n stand for the core's input parameters 1 .. n-1
// and controls n+1 .. n+m for the filter's m output parameters.
//
// CRTASParamAdapter is one parameter as the core sees it (a capture object
// that it reads and writes) tied to one host control: a value set by the
// core goes to the host, which follows and records it; a value set by the
// host comes back as a change, except the host's echo of the value the
// plug-in sent, which changes nothing. CRTASPluginControl is the control
// the library shows the host for an adapter.
//
// Control values are 32-bit: the signed range spans the normalised travel
// 0 .. 1 of the parameter's MIDI and automation setting.
//
// Threads: the core's MIDI control sets input values and gestures on the
// audio thread, output publication sets output values there, the host sets
// values on its main thread. The value and the captured flag are atomic;
// the events are thread-safe providers.

#include "audio/plugin/MIDICCSetting.h"
#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/containers/Collections.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/system/MTEventProvider.h"
#include "platform/rtas/EffectProcess.h"
#include "platform/rtas/PluginControl.h"

#include <atomic>
#include <cstdint>

namespace TavrelExt {
namespace RTASPlugin {

typedef Tavrel::DataModel::Objects::IConstParamInfo IConstParamInfo;
typedef Tavrel::DataModel::TICaptureObject<double, IConstParamInfo> ICaptureParam;
typedef Tavrel::DataModel::TIConstCaptureObject<double, IConstParamInfo> IConstCaptureParam;

// The library's conversions between the normalised travel t (0 .. 1) and a
// 32-bit control value. Out-of-range and NaN travels are clamped (NaN to 0).
int32_t NormalizedToControl(double t);
double ControlToNormalized(int32_t control);

class CRTASParamAdapter : public virtual ICaptureParam
{
public:
    CRTASParamAdapter();
    CRTASParamAdapter(const CRTASParamAdapter&) = delete;
    CRTASParamAdapter& operator=(const CRTASParamAdapter&) = delete;
    ~CRTASParamAdapter() override;

    void SetEffectProcess(CProcess* process) { m_process = process; }
    void SetControlIndex(int index) { m_controlIndex.store(index); }
    int GetControlIndex() const { return m_controlIndex.load(); }
    // Not owned; null converts linearly over the parameter's positions.
    void SetMIDISetting(const Tavrel::Audio::Plugin::IMIDICCSetting* setting) { m_setting = setting; }
    // Copies the description; the value becomes its default.
    void SetInfo(const IConstParamInfo& info);

    int32_t ValueToControl(double value) const;
    double ControlToValue(int32_t control) const;

    Tavrel::Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    double GetValue() const override { return m_value.load(); }
    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetInfo() override { return m_info; }
    // A value from the core or the editor: the host control follows and
    // records it. An equal value does nothing.
    void SetValue(double value) override;
    // A value from the host: taken unless it is the control value of the
    // current value.
    void SetHostValue(int32_t control);
    // An output value: the host control follows without recording it.
    void SetOutputValue(double value);
    // Touches and releases the host control, once each.
    void BeginCapture() override;
    void EndCapture() override;
    bool IsCaptured() const override { return m_captured.load(); }
    Tavrel::Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Tavrel::Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }

    void NotifyValueChanged() { m_valueChangedEvent.Notify(); }

private:
    std::atomic<int> m_controlIndex;
    CProcess* m_process;
    Tavrel::DataModel::Objects::CParamInfo m_info;
    const Tavrel::Audio::Plugin::IMIDICCSetting* m_setting;
    mutable Tavrel::System::CMTEventProvider m_valueChangedEvent;
    mutable Tavrel::System::CMTEventProvider m_beginCaptureEvent;
    mutable Tavrel::System::CMTEventProvider m_endCaptureEvent;
    std::atomic<bool> m_captured;
    std::atomic<double> m_value;
};

typedef Tavrel::Core::TNCDynamicVector<CRTASParamAdapter, Tavrel::Core::CStepGrowthStrategy> CRTASParamAdapterStorage;

template <class Interface>
class TRTASParamsAdapter
    : public Tavrel::CoreUtilities::TDynamicCollection<CRTASParamAdapter, Interface,
                                                      Tavrel::Containers::IVector<Interface>, CRTASParamAdapterStorage>
{
public:
    TRTASParamsAdapter() = default;
    TRTASParamsAdapter(const TRTASParamsAdapter&) = delete;
    TRTASParamsAdapter& operator=(const TRTASParamsAdapter&) = delete;

    // Fresh adapters, one per description: adapter i gets a copy of
    // infos[i] at its default, settings[i] (when there is one), the process
    // and control number first + i.
    void Init(CProcess* process, const Tavrel::Containers::IConstVector<IConstParamInfo>& infos,
              const Tavrel::Audio::Plugin::IMIDICCSettings* settings, int first)
    {
        const int count = infos.GetCount();
        this->m_storage.SetSize(0, true);
        this->m_storage.SetSize(count, true);
        for (int i = 0; i < count; ++i)
        {
            CRTASParamAdapter& adapter = this->m_storage[i];
            adapter.SetInfo(infos.GetItem(i));
            adapter.SetMIDISetting(settings != nullptr && i < settings->GetCount() ? &settings->GetItem(i) : nullptr);
            adapter.SetEffectProcess(process);
            adapter.SetControlIndex(first + i);
        }
    }

    CRTASParamAdapter& GetAdapter(int index) { return this->m_storage[index]; }
    const CRTASParamAdapter& GetAdapter(int index) const { return this->m_storage[index]; }
};

typedef TRTASParamsAdapter<ICaptureParam> CRTASParamsAdapter;
typedef TRTASParamsAdapter<IConstCaptureParam> CConstRTASParamsAdapter;

class CRTASPluginControl : public CPluginControl
{
public:
    // Not owned: the adapter outlives the control's use by the library.
    CRTASPluginControl(CRTASParamAdapter& adapter, bool isOutput);
    ~CRTASPluginControl() override;

    uint32_t GetID() const override { return static_cast<uint32_t>(m_adapter.GetControlIndex()); }
    int32_t GetDefaultValue() const override { return m_adapter.ValueToControl(m_defaultValue); }
    void SetDefaultValue(int32_t control) override { m_defaultValue = m_adapter.ControlToValue(control); }
    // The default in parameter units; the control's value follows.
    void SetDefaultValue(double value);
    int32_t GetStepsCount() const override;
    bool TextToControlValue(const char* text, int32_t* value) const override;
    bool AcceptsCharacter(char) const override { return true; }
    void WriteName(char* name, int32_t length) const override;
    bool IsContinuous() const override;
    void WriteValueText(char* text, int32_t length, int32_t value) const override;
    bool IsAutomatable() const override { return true; }

    bool IsOutput() const { return m_isOutput; }

private:
    CRTASParamAdapter& m_adapter;
    bool m_isOutput;
    double m_defaultValue;
};

} // namespace RTASPlugin
} // namespace TavrelExt
