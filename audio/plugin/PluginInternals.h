#pragma once

// The plug-in core: wraps one DSP filter (the effect) for any host format.
// It owns the filter and the editor object, puts the "Bypass" parameter in
// front of the filter's own parameters (filter parameter i is core
// parameter i + 1), keeps a thread-safe object for every input and output
// text, curve, surface and custom property, the MIDI controller, the
// plug-in model, the undo history and the package description, and runs a
// message-loop thread of its own with three timers:
//
//   release timer, 100 ms   deletes retired input values that nothing but
//                           their factory's list still holds, so that no
//                           value is ever freed on the audio thread (only
//                           when the filter has input objects);
//   program-change, 50 ms   applies a program change the audio thread
//                           handed over (unless the editor does it);
//   idle watchdog, 50 ms    after 30 ticks (1.5 s) without a block, takes
//                           over output publication while the host does
//                           not process (only with a host output command).
//
// Life: construct, ConnectHost once, process, Shutdown (idempotent; the
// teardown calls it again), delete.
//
// Threads: the host's main thread constructs, connects, shuts down and
// deletes; the audio thread processes (PullInputs, UpdateOutputs); the
// core's message-loop thread runs the timers; the editor's thread may run
// the housekeeping command. Locks: the inputs lock guards the hand-over of
// input objects, the outputs lock that of output objects (only tried on the
// audio thread), the processing lock is taken only in locked mode (the
// filter exposes an internal state), the processing-activity lock is held by
// the audio thread for a block and only tried by the idle watchdog. The
// plug-in model runs on the process-wide model thread (PluginModel.h).

#include "audio/dsp/AudioInit.h"
#include "audio/dsp/BypassManager.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/MIDIEvent.h"
#include "audio/dsp/OutputDataSync.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/plugin/GUIConnections.h"
#include "audio/plugin/InputObjectFactories.h"
#include "audio/plugin/MIDIController.h"
#include "audio/plugin/OutputObjectFactories.h"
#include "audio/plugin/PackageInfo.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/PluginDefinition.h"
#include "audio/plugin/PluginGUI.h"
#include "audio/plugin/PluginModel.h"
#include "audio/plugin/Preset.h"
#include "audio/plugin/Presets.h"
#include "datamodel/capture/ThreadSafeParam.h"
#include "datamodel/links/MultipleLinks.h"
#include "datamodel/objects/DescriptionCollections.h"
#include "foundation/containers/VectorMux.h"
#include "foundation/core/Array.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/MTEventProvider.h"
#include "foundation/system/MessageLoop.h"
#include "serialization/DataStream.h"
#include "serialization/UndoHistory.h"

#include <atomic>
#include <string>
#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace Plugin {

struct CAudioPluginInternalsTestPeer;

class CAudioPluginInternalsBase : public virtual Serialization::ISerializable, public virtual IPresetsManager
{
public:
    typedef Plugin::IStaticSettings IStaticSettings;
    typedef Containers::IConstVector<DataModel::Objects::IConstParamInfo> IConstParamInfos;
    typedef CoreUtilities::TDynamicCollection<
        DataModel::Objects::CMTCaptureParam, DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>,
        IPrivateOutputParams, Core::TNCDynamicVector<DataModel::Objects::CMTCaptureParam, Core::CStepGrowthStrategy>>
        CPrivateOutputParams;

    // The idle watchdog's period and the idle time after which it takes over
    // output publication.
    static constexpr int kIdleTimerPeriodMs = 50;
    static constexpr int kIdleTimeoutMs = 1500;
    static constexpr int kReleaseTimerPeriodMs = 100;
    static constexpr int kProgramChangeTimerPeriodMs = 50;

    // Builds the core around the definition's filter (not null; the core
    // owns it from now on, as the editor object) over the static settings,
    // which must outlive it. The first core of the settings loads the global settings file.
    // Starts the message-loop thread and its timers.
    CAudioPluginInternalsBase(const CAudioPluginDefinition& definition, IStaticSettings& settings);
    CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
    CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;
    // Shutdown, then deletes the editor, the filter (when still held) and
    // the product description copy.
    ~CAudioPluginInternalsBase() override;

    // Binds a host: its parameter objects, one per entry of
    // GetInputParamInfos (index 0 "Bypass") and GetOutputParamInfos, a
    // command told of every input object change and a command that copies
    // the output parameter values to the host side (either may be null).
    // Nothing is owned. Fills the GUI connections and hands them to the
    // plug-in model (which loads the models) and to the editor. Called once,
    // before processing.
    void ConnectHost(IHostInputParams* inputs, IHostOutputParams* outputs, Core::ICommand* notifier,
                     Core::ICommand* outputCommand);

    // Stops the timers and the message-loop thread, detaches everything from
    // the core and deletes the filter. Later calls do nothing.
    void Shutdown();
    bool IsShutDown() const { return m_shutDown; }

    // The definition's product description, else the filter's, else (no
    // filter) an empty one of category 13.
    const DSP::IConstFilterProductInfo& GetProductInfo() const;

    // "Bypass" followed by the filter's input parameters.
    const IConstParamInfos& GetInputParamInfos() const { return m_inputParamInfos; }
    const IConstParamInfos& GetOutputParamInfos() const;
    // True when the filter declares at least one input string, curve,
    // surface or custom property.
    bool HasInputObjects() const;
    // The filter exposes an internal state: processing runs under the
    // processing lock.
    bool IsLockedMode() const { return m_lockedMode; }

    DSP::IFilter* GetFilter() const { return m_filter; }
    IPluginGUI* GetGUI() const { return m_gui; }
    const CGUIConnections& GetConnections() const { return m_connections; }
    CAudioPluginModel& GetModel() { return m_model; }
    const CAudioPluginModel& GetModel() const { return m_model; }
    CMIDIController& GetMIDIController() { return m_midiController; }
    Serialization::IHistoryManager& GetHistoryManager() { return m_history; }
    const CPackageInfo& GetPackageInfo() const { return m_packageInfo; }
    const CAudioPluginOptions& GetOptions() const { return m_options; }
    IStaticSettings& GetStaticSettings() { return m_staticSettings; }
    // Fires when an input object, the editor's state or the plug-in model's
    // state changed.
    Core::IEventProvider& GetStateChangedEvent() const { return m_stateChangedEvent; }

    CInputStringFactories& GetInputStrings() { return m_inputStrings; }
    CInputCurveFactories& GetInputCurves() { return m_inputCurves; }
    CInputSurfaceFactories& GetInputSurfaces() { return m_inputSurfaces; }
    CInputCustomPropertyFactories& GetInputCustomProperties() { return m_inputCustomProperties; }
    COutputStringFactories& GetOutputStrings() { return m_outputStrings; }
    COutputCurveFactories& GetOutputCurves() { return m_outputCurves; }
    COutputSurfaceFactories& GetOutputSurfaces() { return m_outputSurfaces; }
    COutputCustomPropertyFactories& GetOutputCustomProperties() { return m_outputCustomProperties; }
    CPrivateOutputParams& GetPrivateOutputParams() { return m_privateOutputParams; }

    // The published values (their events are thread-safe).
    Core::TIConstValue<int>& GetConnectedInputsCount() { return m_connectedInputs; }
    Core::TIConstValue<int>& GetConnectedOutputsCount() { return m_connectedOutputs; }
    Core::TIConstValue<bool>& GetMIDIInputDefault() { return m_midiInputDefault; }
    Core::TIConstValue<bool>& GetMIDIOutputDefault() { return m_midiOutputDefault; }
    Core::TIConstValue<double>& GetSampleRate() { return m_sampleRate; }
    Core::TIConstValue<double>& GetMaxBlockSize() { return m_maxBlockSize; }

    Core::TIConstValue<int>& GetInputBusesCount() { return m_inputBuses; }
    Core::TIConstValue<int>& GetOutputBusesCount() { return m_outputBuses; }

    // The core's output-data sync (the filter's own, when it has one, is
    // reached through the filter).
    DSP::COutputDataSync& GetCoreOutputDataSync() { return m_outputDataSync; }
    DSP::IOutputDataSync& GetOutputDataSync();
    // Counts a block's samples on the core's sync; a filter with a sync of
    // its own counts by itself. A refresh rate changed on another thread is
    // taken over here (and by InitProcessing and the idle refresh), on the
    // thread that uses the sync.
    void AdvanceOutputSync(int samplesCount);

    // The bypass manager that runs the filter (audio thread).
    DSP::CFilterBypassManager& GetBypassManager() { return m_bypassManager; }

    // (Re)initialises processing (host's main thread; reinitialisations run
    // it with the processing-activity lock and the processing lock held):
    // publishes the rate, the largest block, the connected channels and
    // buses, initialises the filter (never asking it for its defaults) and
    // the bypass manager, hands the sample rate and the audio record to the
    // custom-property values that want them, then every input value to the
    // filter, republishes every output and resets the output control
    // changes. With setup.applyDefaults, first LoadDefaultSettings. The input
    // values keep their current values (they are only sized for the filter
    // and the setup's variation points), so a reinitialisation hands the
    // filter the current texts, curves and objects, not their defaults.
    void InitProcessing(double sampleRate, const DSP::CAudioInitSettings& setup);
    bool IsProcessingInitialized() const { return m_processingInitialized.load(); }
    // The filter's Terminate, while no block runs.
    void TerminateProcessing();
    // Every connected host-side input parameter, then every input object, to
    // its description's default.
    void ResetInputsToDefaults();
    void ResetInputObjectsToDefaults();
    // The published values as an audio initialisation record, each count
    // rounded to the nearest integer.
    void GetAudioInitConfig(DSP::CAudioInitConfig& config) const;
    // The main input and output channels of the filter, completed as
    // ResolveDefaultChannelCounts does.
    void GetDefaultChannelCounts(int& inputs, int& outputs) const;
    // The block's inputs (audio thread): PullInputs, then the variations
    // for `samplesCount` samples; null when nothing changed. The caller
    // commits them after the block.
    DSP::CFilterPropertiesVariations* PrepareBlockInputs(int samplesCount);

    // ---------------------------------------------------------------------
    // MIDI control (audio thread)

    // One incoming event: a program change or bank select on the
    // program-change channel of the global settings is handed over for the
    // core to apply; a control change moves every input parameter whose
    // setting follows it, each in an edit gesture of its own unless the
    // parameter is already captured. True for a control change while host
    // parameters are connected; its channel, number and value are then in
    // `scratch` (stored without firing its events). Allocates nothing.
    bool ProcessMIDIEvent(const MIDI::IConstMIDIEvent& event, CMIDICCMessage& scratch);
    // The control change for output parameter `index`, when its setting has
    // MIDI on and its 7-bit value changed since the last one sent: fills the
    // event and answers true; otherwise leaves it alone.
    bool GetOutputCCEvent(int index, MIDI::IMIDIEvent& event);
    // The value control value `value` (0 to 127) gives input parameter
    // `index` through its setting.
    double InputCCToParamValue(int index, int value) const;
    // The 7-bit control value of output parameter `index` at `value`.
    int OutputParamValueToCC(int index, double value) const;

    // The processing lock, taken only in locked mode.
    void LockProcessing();
    void UnlockProcessing();

    // Bracket one block on the audio thread: the processing-activity lock is
    // held in between (BeginProcessing waits while the idle watchdog holds
    // it), and both mark processing as recent and active.
    void BeginProcessing();
    void EndProcessing();

    // Copies what changed since the last pull into the end-of-block set of
    // the input values: host-side parameter i + 1 into filter parameter i
    // when it differs, then the current item of every input object that
    // changed, under the inputs lock. Before the inputs were first applied
    // every value counts as changed. The set, or null when nothing changed.
    // Allocates and frees nothing (audio thread).
    const DSP::IConstFilterProperties* PullInputs();
    // Outside a block: hands what PullInputs gives to the filter (under the
    // processing lock) and commits the input values; from then on the inputs
    // count as applied.
    void ApplyPendingInputs();
    // Publishes the filter's outputs to the output objects: the private
    // output parameters, then, when the filter has output objects, every
    // changed output under the outputs lock (blocking, or only tried: false
    // when the lock was busy, and nothing changed), then their
    // notifications. True otherwise.
    bool UpdateOutputs(bool blocking);
    // One refresh of the idle watchdog: when output data is due, applies
    // pending inputs, brings the output parameters up to date, runs the host
    // output command and publishes; else retries a pending publication.
    void RefreshOutputsWhenIdle();
    bool IsOutputsPublicationPending() const { return m_outputsPublicationPending.load(); }
    void SetOutputsPublicationPending(bool pending) { m_outputsPublicationPending.store(pending); }

    // Makes the program that a MIDI bank and program number address current
    // and loads it (Presets.h: bank 0 is the program list, bank k the k-th
    // user bank); false when they address nothing. A preset that does not
    // load (a file that cannot be read or is no preset) is skipped: the
    // current program stays what it was.
    bool ApplyProgramChange(int bank, int program);
    // What a program change did, for a host that reports it.
    struct CProgramChangeOutcome
    {
        // Program changes applied so far (0: none yet).
        std::int64_t count = 0;
        int bank = -1;
        int program = -1;
        // The entry they addressed (-1: none) and its name.
        int index = -1;
        std::string name;
        // Whether it loaded.
        bool loaded = false;
    };
    CProgramChangeOutcome GetLastProgramChange() const;
    // True from the moment a block hands a program change over until the
    // core has applied it (or dropped it): a host that needs repeatable
    // renders waits for this to clear before its next block.
    bool IsProgramChangePending() const
    {
        return m_programChangePending.load() != 0 || m_applyingProgramChange.load();
    }

    // The outputs lock, for hosts that read the output objects' values in
    // one piece.
    void LockOutputs() { m_outputsLock.Lock(); }
    void UnlockOutputs() { m_outputsLock.Unlock(); }

    // ---------------------------------------------------------------------
    // State (PluginState.cpp)
    //
    // The one record of everything a user or a host can change: version 4,
    // the program name ("currentPresetFilePath" too in undo snapshots), the
    // MIDI CC settings unless they follow the global ones, the host-side
    // parameter values, the filter's input texts, curves, surfaces and custom
    // properties, the filter's internal state (locked mode only), the
    // plug-in model and the editor. The same record serves the host's state
    // chunk, preset files and undo snapshots.
    //
    // Writing: true when every write succeeded (a failed write does not
    // stop the others). Reading never stops early and always answers true:
    // in a full stream an absent value returns to its default, in an
    // incremental one (an undo delta) it stays; each value takes effect as
    // it is read. Both run on the caller's thread, never the audio thread.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    // The host bridge's chunk: Serialize, or nothing (and true) when the
    // definition's options turn state saving off.
    bool SerializeState(Serialization::IWriteDataStream& stream) const;
    // DeSerialize through the virtual table.
    bool DeSerializeState(const Serialization::IReadDataStream& stream);
    // True while DeSerialize runs.
    bool IsReadingState() const { return m_readingState.load(); }
    // The version written, and the oldest that carries the input objects and
    // the filter's internal state.
    static constexpr std::int32_t kStateVersion = 4;

    // ---------------------------------------------------------------------
    // Presets and the program list (PluginPresets.cpp; Presets.h)
    //
    // Every presets datum is guarded by the presets lock (recursive); the
    // preset-changed event fires after the lock is released, unless the
    // caller itself holds it. The operations run on the editor's thread or
    // the core's message-loop thread, never on the audio thread.

    Containers::IVector<IPreset>* GetPrograms() override { return m_programs; }
    const Containers::IFolder<int>& GetFactoryPresets() const override { return m_factoryFolder; }
    Containers::IVector<IPreset>& GetPresetFiles() override { return m_userFiles; }
    const Containers::IFolder<int>& GetUserPresets() const override { return m_userFolder; }
    void RefreshPresets() override;
    char* GetCurrentPresetName() const override;
    char* GetCurrentPresetFilePath() const override;
    void SelectPreviousPreset() override;
    void SelectNextPreset() override;
    Core::IEventProvider& GetPresetChangedEvent() override { return m_presetChangedEvent; }
    bool SavePreset(const char* path) override;
    bool LoadPreset(const char* path) override;
    // LoadPreset, with the reason of a refusal in `refusal` (IsStateDocument
    // says how it reads).
    bool LoadPresetFile(const char* path, Core::CCharString& refusal);
    bool SaveUserDefault() override;
    bool LoadDefaultSettings() override;
    void ClearUserDefault() override;

    // Records `index` (at least 0) as the current program: its name becomes
    // the program name and MIDI control's bank the one that holds it.
    void SetCurrentProgram(int index);
    // Brings the current index into the numbering (wrapping) and loads that
    // entry. A preset file is read after the presets lock is released (its
    // state calls into the editor), so callers do not hold the lock.
    // True when the entry loaded.
    bool LoadCurrentProgram();
    // -1 until a program was selected.
    int GetCurrentProgram() const;
    // The bank of MIDI control: the one that holds the current program.
    int GetBank() const { return m_bank.load(); }
    // A copy of the bank starts, under the presets lock.
    Core::Array<int> GetBankStarts() const;
    // The preset LoadDefaultSettings loads; null when there is none.
    const IPreset* GetDefaultPreset() const;

    // Adds the preset files of `folder` and of its sub-folders to `files`
    // (each with `owner` and its index: its position in `files` plus
    // `indexOffset`) and to the tree under `target`: each sub-folder, in name
    // order, becomes a sub-folder of the tree holding its own presets, then
    // the folder's own ".preset" files follow in name order. With bank
    // starts, appends the index of the first preset of every sub-folder and,
    // when there is one, of the folder's own files. An entry the folder
    // lists as anything but a folder (a link to a folder too) counts as a
    // file. A folder that cannot be read has no entries. The number of
    // preset files found.
    static int ScanPresetFolder(const char* folder, CPresetFolder& target, CXMLPresetFiles& files,
                                CAudioPluginInternalsBase* owner, int indexOffset, Core::Array<int>* bankStarts);

protected:
    // The housekeeping command of the GUI connections: releases retired
    // custom-property values on the calling thread and applies a pending
    // program change, as the options ask.
    void RunGUIHousekeeping();

private:
    friend struct CAudioPluginInternalsTestPeer;

    void NotifyStateChanged() { m_stateChangedEvent.Notify(); }
    void OnInputCCSettingsChanged();
    void OnOutputCCSettingsChanged();
    void OnOutputRefreshRateChanged();
    // Takes over a refresh rate the settings changed, on a thread that may
    // use the sync (a block's, or one holding the processing-activity lock).
    void ApplyPendingRefreshRate();
    // Steps 10 and 11 of an initialisation: the custom-property values that
    // host audio of their own learn the rate and the audio record.
    void InitHostedCustomProperties();
    void ReleaseRetiredValues();
    void OnProgramChangeTimer();
    // Applies a program change handed over by the audio thread, once.
    void TakePendingProgramChange();
    // The presets of construction: the filter's programs, else the factory
    // preset files; then the user's.
    void SetUpPresets();
    // The number of entries in the program list.
    int GetProgramsCount() const { return m_programs != nullptr ? m_programs->GetCount() : 0; }
    // The record serializers of the state (PluginState.cpp).
    class CInputParamsSerializer;
    class CInputStringsSerializer;
    class CInputStringsDeSerializer;
    template <class T, class Factories>
    class TInputObjectsSerializer;
    template <class T, class Factories>
    class TInputObjectsDeSerializer;
    // Reads the host-side parameters from an empty stream: every one to its
    // default in one edit gesture.
    void ResetHostParamsFromEmptyStream();
    void ReadMIDISettings(const Serialization::IReadDataStream& stream, bool output);
    void WriteMIDISettings(Serialization::IWriteDataStream& stream, bool output, bool& result) const;
    void OnIdleRefreshTimer();
    // Stops a timer of the message loop and deletes its command.
    void StopTimer(Core::ICommand*& command);
    template <class Action>
    void ForEachInputObject(Action action);

    // Members in construction order; the teardown runs in reverse.
    DSP::IFilter* m_filter;
    IPluginGUI* m_gui;
    DSP::CFilterBypassManager m_bypassManager;
    DataModel::Objects::CParamInfoCollection m_bypassParamInfo;
    Containers::TConstVectorMux<DataModel::Objects::IConstParamInfo> m_inputParamInfos;
    const IConstParamInfos* m_outputParamInfos;
    CGUIConnections m_connections;
    CAudioPluginModel m_model;
    DSP::CFilterProductInfo* m_productInfo;
    CMIDIController m_midiController;
    Core::TValue<bool, System::CMTEventProvider> m_midiInputDefault;
    Core::TValue<bool, System::CMTEventProvider> m_midiOutputDefault;
    // The processing set-up: set by the host's thread, read by the models'
    // refresh timers on theirs.
    Core::TSharedValue<int, System::CMTEventProvider> m_connectedInputs;
    Core::TSharedValue<int, System::CMTEventProvider> m_connectedOutputs;
    Core::TSharedValue<int, System::CMTEventProvider> m_inputBuses;
    Core::TSharedValue<int, System::CMTEventProvider> m_outputBuses;
    Core::TSharedValue<double, System::CMTEventProvider> m_sampleRate;
    Core::TSharedValue<double, System::CMTEventProvider> m_maxBlockSize;
    // Written by state reads on other threads too.
    Core::Array<std::atomic<int>> m_lastCCSent;
    // Written by the audio thread before it raises the pending flag, read
    // by whoever takes the flag (atomic, as a second program change may
    // arrive while the first is being taken).
    std::atomic<int> m_bank;
    int m_bankMSB;
    int m_bankLSB;
    std::atomic<int> m_program;
    std::atomic<std::int32_t> m_programChangePending;
    std::atomic<std::int32_t> m_bankSelectPending;
    Serialization::CIncrementalHistoryManager m_history;
    IStaticSettings& m_staticSettings;
    DSP::CFilterPropertiesVariations m_inputValues;
    std::atomic<bool> m_outputsPublicationPending;
    CPackageInfo m_packageInfo;
    Core::CCharString m_programName;
    Core::CCharString m_currentPresetFilePath;
    int m_currentProgramIndex;
    // Under the presets lock.
    CProgramChangeOutcome m_lastProgramChange;
    System::CCriticalSection m_inputsLock;
    System::CCriticalSection m_processingLock;
    bool m_lockedMode;
    System::CCriticalSection m_outputsLock;
    mutable System::CCriticalSection m_presetsLock;
    mutable System::CMTEventProvider m_presetChangedEvent;
    CInputCurveFactories m_inputCurves;
    CInputStringFactories m_inputStrings;
    CInputSurfaceFactories m_inputSurfaces;
    CInputCustomPropertyFactories m_inputCustomProperties;
    CPrivateOutputParams m_privateOutputParams;
    COutputCurveFactories m_outputCurves;
    COutputStringFactories m_outputStrings;
    COutputSurfaceFactories m_outputSurfaces;
    COutputCustomPropertyFactories m_outputCustomProperties;
    Core::ICommand* m_inputCCListener;
    Core::ICommand* m_outputCCListener;
    Core::ICommand* m_refreshRateListener;
    Core::ICommand* m_hostNotifier;
    DSP::COutputDataSync m_outputDataSync;
    // The program list (owned): the filter's programs, or the factory preset
    // files, which m_factoryFiles then names.
    Containers::IVector<IPreset>* m_programs;
    CXMLPresetFiles* m_factoryFiles;
    CPresetFolder m_factoryFolder;
    CXMLPresetFiles m_userFiles;
    CPresetFolder m_userFolder;
    Core::Array<int> m_bankStarts;
    IPreset* m_defaultPreset;
    // Set around the application of a handed-over program change.
    std::atomic<bool> m_applyingProgramChange;
    // A refresh rate set on the settings' thread, waiting for the thread
    // that uses the sync.
    std::atomic<double> m_pendingRefreshRate;
    std::atomic<bool> m_refreshRatePending;
    std::atomic<bool> m_inputsApplied;
    CAudioPluginOptions m_options;
    System::CMessageLoop m_messageLoop;
    Core::ICommand* m_releaseTimer;
    Core::ICommand* m_programChangeTimer;
    Core::TCommand<CAudioPluginInternalsBase> m_housekeepingCommand;
    Core::TCommand<CAudioPluginInternalsBase> m_stateChangedCommand;
    mutable System::CMTEventProvider m_stateChangedEvent;
    std::atomic<bool> m_processedRecently;
    System::CLockableBool m_processingActivity;
    std::atomic<bool> m_processingActive;
    Core::ICommand* m_idleTimer;
    int m_idleTicks;
    std::atomic<Core::ICommand*> m_hostOutputCommand;
    IHostInputParams* m_hostInputs;
    bool m_shutDown;
    std::atomic<bool> m_readingState;
    std::atomic<bool> m_processingInitialized;
};

// The core that host bridges create: built over the process-wide static
// configuration (installed file layout and global settings).
class CAudioPluginInternals : public CAudioPluginInternalsBase
{
public:
    typedef TAudioPluginConfig<CAudioPluginDllFilePaths> CProcessConfig;

    explicit CAudioPluginInternals(const CAudioPluginDefinition& definition);

    // The process-wide configuration, built by the first call from its
    // package description (later calls ignore theirs) and kept until the
    // process ends. The global settings file is read by the first core.
    static CProcessConfig& GetProcessConfig(const IPackageInfo* package);
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
