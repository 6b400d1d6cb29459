#pragma once

// A hosted VST3 plug-in as a plug-in of the system: its description, its
// audio processor, its editor (when the controller gives a view for a
// native parent and the editor library is loaded), the programs of its root
// unit as presets, and its saved state.
//
// The state record:
//   "version"          1
//   "bypassed"         the processor's bypass
//   "chunk"            the component's state (getState)
//   "controllerChunk"  the controller's state, when it gives one
// written in that order. A component that refuses its state fails the save
// and writes no "chunk". Reading applies the bypass, hands the chunk to the
// component and to the controller as the component's state, then the
// controller chunk to the controller; it succeeds when "version",
// "bypassed" and "chunk" were there, or when the stream is incremental.
//
// The component and the controller are connected to each other when both
// have connection points and are two objects; one object that is both is
// neither connected to itself nor initialised and terminated twice.
//
// CVST3StateData keeps such a record while its plug-in is not loaded, so
// that it survives unchanged.
//
// Construction and teardown run on the thread that loads plug-ins; the
// state is written and read, and programs are selected, on the thread that
// saves and restores the system's state (or the GUI thread), without a lock
// around the plug-in's calls.

#include "audio/dsp/FilterProductInfo.h"
#include "audio/host/HostedPrograms.h"
#include "audio/host/HostedStateRecord.h"
#include "audio/host/vst3/VST3AudioProcessor.h"
#include "audio/host/vst3/VST3Editor.h"
#include "audio/plugin/AudioPlugin.h"
#include "audio/plugin/Preset.h"
#include "foundation/system/Module.h"

#include <cstdint>
#include <vector>

class CVST3HostApplication;

namespace Tavrel {
namespace Audio {
namespace VST3Host {

class CVST3ComponentHandler;

// One program of the plug-in's root unit: selecting it sets the program
// parameter to the program's normalised value.
class CVST3Preset : public virtual Plugin::IPreset
{
public:
    CVST3Preset() = default;
    CVST3Preset(const CVST3Preset& other) = default;
    CVST3Preset& operator=(const CVST3Preset& other) = default;
    ~CVST3Preset() override = default;

    const char* GetName() const override { return m_name.GetString(); }
    // The controller and, through the component handler, the processor and
    // the parameter's listeners take the value; false (nothing selected)
    // for a program without parameter.
    bool Load() override;

    void Set(Steinberg::Vst::ParamID id, double value, Steinberg::Vst::IEditController* controller,
             CVST3ComponentHandler* handler, const char* name);
    std::int32_t GetParamId() const { return m_paramId; }
    double GetValue() const { return m_value; }

private:
    std::int32_t m_paramId = -1;
    double m_value = 0.0;
    Steinberg::Vst::IEditController* m_controller = nullptr;
    CVST3ComponentHandler* m_handler = nullptr;
    Core::CCharString m_name;
};

typedef PluginHost::THostedPrograms<CVST3Preset> CVST3Programs;

class CVST3PluginAdapter : public virtual Plugin::IAudioPlugin
{
public:
    // The version every record is written with.
    static constexpr std::int32_t kStateVersion = 1;

    // Takes its own references on the interfaces (the controller may be
    // null) and takes over the host application's reference and the
    // bundle reference.
    CVST3PluginAdapter(Steinberg::Vst::IComponent* component, Steinberg::Vst::IAudioProcessor* processor,
                       Steinberg::Vst::IEditController* controller, CVST3HostApplication* hostApplication,
                       System::BundleHandle bundle, const DSP::IConstFilterProductInfo& description,
                       System::ITimerProvider* idleTimers = nullptr);
    CVST3PluginAdapter(const CVST3PluginAdapter&) = delete;
    CVST3PluginAdapter& operator=(const CVST3PluginAdapter&) = delete;
    // Disconnects the plug-in's halves, stops the processor, detaches the
    // editor, clears the component handler, terminates and releases the
    // controller and the component, gives up the bundle and its own
    // references to the handler, the editor and the host application.
    ~CVST3PluginAdapter() override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_description; }
    Plugin::IAudioProcessor& GetAudioProcessor() override { return *m_processor; }
    Plugin::IPluginEditor* GetEditor() override { return m_editor; }
    Containers::IVector<Plugin::IPreset>* GetPrograms() override { return &m_programs; }

    CVST3AudioProcessor& GetProcessor() { return *m_processor; }
    IVST3Editor* GetVST3Editor() const { return m_editor; }
    CVST3ComponentHandler* GetComponentHandler() const { return m_handler; }
    Steinberg::Vst::IComponent* GetComponent() const { return m_component; }
    Steinberg::Vst::IEditController* GetController() const { return m_controller; }
    // Whether the component is its own controller.
    bool IsSingleObject() const { return m_singleObject; }

private:
    // The component's and the controller's connection points, both or
    // neither.
    bool ConnectionPoints(Steinberg::Vst::IConnectionPoint*& component,
                          Steinberg::Vst::IConnectionPoint*& controller) const;
    void BuildPrograms();

    DSP::CFilterProductInfo m_description;
    System::BundleHandle m_bundle;
    Steinberg::Vst::IComponent* m_component;
    Steinberg::Vst::IEditController* m_controller;
    bool m_singleObject;
    CVST3AudioProcessor* m_processor;
    IVST3Editor* m_editor;
    CVST3HostApplication* m_hostApplication;
    CVST3ComponentHandler* m_handler;
    CVST3Programs m_programs;
};

// A saved record kept while its plug-in is not loaded.
class CVST3StateData : public PluginHost::CKeptStateRecord
{
public:
    CVST3StateData() : CKeptStateRecord({"version", "bypassed", "chunk", "controllerChunk"}) {}

    // Copies the record's keys; a key absent from a full stream is removed.
    // True when "version", "bypassed" and "chunk" were there, else the
    // stream's IsIncremental.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
