#pragma once

// The system's own plug-in behind the face every host reaches plug-ins
// through: a plug-in core (PluginInternals.h), an audio processor that
// carries the host-side parameters and runs the per-block sequence, and an
// editor over the core's plug-in GUI when there is one.
//
// Per block (Process, on the host's audio thread): the block's MIDI input
// moves the parameters mapped to it and is recorded as the last control
// change; the "Bypass" parameter drives the bypass manager; a block whose
// inputs are silent takes the filter's silent-input path; the values changed
// since the last block reach the filter as ramps over the block; outputs are
// published (and output control changes sent to the block's MIDI output)
// when the output-data sync says they are due.
//
// The host-side parameters are thread-safe captured parameters: the host
// writes them on its own thread and MIDI control on the audio thread, and
// the audio thread reads them once per block.
//
// Threads: Process on the audio thread; Init, Reinit, Activate, Deactivate
// and the state operations on the host's main thread. After Init a block
// allocates nothing, with MIDI and automation running.

#include "audio/dsp/AudioProcessor.h"
#include "audio/dsp/MIDIEvent.h"
#include "audio/plugin/AudioPlugin.h"
#include "audio/plugin/HostSideParams.h"
#include "audio/plugin/PluginInternals.h"
#include "foundation/core/Command.h"
#include "foundation/core/Ownership.h"

#include <atomic>
#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace Plugin {

// The editor face over a plug-in GUI, which the core owns.
class CPluginEditor : public virtual IPluginEditor
{
public:
    explicit CPluginEditor(IPluginGUI& gui) : m_gui(&gui) {}
    ~CPluginEditor() override = default;
    CPluginEditor(const CPluginEditor&) = delete;
    CPluginEditor& operator=(const CPluginEditor&) = delete;

    Core::C2DSize GetSize() const override { return m_gui->GetSize(); }
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_gui->GetSizeChangedEvent(); }
    // Opens the GUI and shows it; the answer is the GUI's.
    bool Open(void* parent) override;
    void Close() override { m_gui->Close(); }
    // The GUI tells its size changes itself.
    void RefreshSize() override {}

private:
    IPluginGUI* m_gui;
};

class CAudioPluginFromCore : public virtual IAudioPlugin
{
public:
    class CAudioProcessor : public virtual IAudioProcessor
    {
    public:
        // Host-side parameters for every input ("Bypass" first) and output
        // parameter of the core at their defaults, connected to the core,
        // whose default settings are then loaded.
        explicit CAudioProcessor(CAudioPluginInternalsBase& core);
        CAudioProcessor(const CAudioProcessor&) = delete;
        CAudioProcessor& operator=(const CAudioProcessor&) = delete;
        // Shuts the core down.
        ~CAudioProcessor() override;

        const DSP::IProcessInfo& GetProcessInfo() const override;
        const DSP::IIOConfiguration& GetIOConfiguration() const override;
        int GetTailSize() const override;
        int GetLatency() const override;
        // Keeps the setup (without its defaults request) for Reinit, then
        // initialises processing with the caller's setup as it stands, so
        // that a request for the defaults acts once.
        void Init(double sampleRate, const DSP::CAudioInitSettings& settings) override;
        void Reinit() override;
        void Process(const DSP::CProcessingBlock& block) override;
        // The filter's Reset and Terminate.
        void Activate() override;
        void Deactivate() override;
        // One complete edit gesture on "Bypass"; a gesture already open is
        // left open.
        void SetBypass(bool bypass) override;
        bool IsBypassed() const override;
        IParams& GetParams() override { return m_params.GetAll(); }
        const IParams& GetParams() const override { return m_params.GetAll(); }
        // Without an edit gesture; clamped to the parameter's range.
        void SetParamValue(int index, double value) override;

        // Blocks (and initialisations) that published the outputs so far.
        std::int64_t GetPublicationsCount() const { return m_publications.load(); }
        CAudioPluginInternalsBase& GetCore() const { return *m_core; }

    private:
        void OnParamChanged() {}
        // The core's host output command: the filter's output parameter
        // values to the host side.
        void PublishOutputParams();
        void ProcessMIDIInput(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events);
        void PublishOutputs(MIDI::IMIDITarget* target);

        CAudioPluginInternalsBase* m_core;
        CHostSideParams m_params;
        Core::TCommand<CAudioProcessor> m_notifier;
        double m_sampleRate;
        Core::TCommand<CAudioProcessor> m_outputCommand;
        DSP::CAudioInitSettings m_setup;
        // The block's last control change, and the output control change
        // being sent: made once, reused by every block.
        CMIDICCMessage m_scratch;
        MIDI::CMIDIEvent m_outputEvent;
        std::atomic<std::int64_t> m_publications;
    };

    // Over `core`, which the plug-in owns from now on. Without a core, one
    // is built from the definition over the configuration every core of the
    // same plug-in id shares (CSharedAudioPluginInternals); the id is used
    // only then.
    CAudioPluginFromCore(const char* pluginId, const CAudioPluginDefinition& definition,
                         CAudioPluginInternalsBase* core);
    CAudioPluginFromCore(const CAudioPluginFromCore&) = delete;
    CAudioPluginFromCore& operator=(const CAudioPluginFromCore&) = delete;
    // The editor, then the processor (which shuts the core down), then the
    // core.
    ~CAudioPluginFromCore() override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const DSP::IConstFilterProductInfo& GetProductInfo() const override;
    IAudioProcessor& GetAudioProcessor() override { return m_processor; }
    IPluginEditor* GetEditor() override { return m_editor; }
    Containers::IVector<IPreset>* GetPrograms() override;

    CAudioProcessor& GetProcessor() { return m_processor; }
    CAudioPluginInternalsBase& GetCore() const { return *m_core.Get(); }

private:
    Core::TOwnership<CAudioPluginInternalsBase> m_core;
    CAudioProcessor m_processor;
    CPluginEditor* m_editor;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
