/*
 * Runs one plug-in instance around a filter it owns: host parameters, controller events and input
 * objects go into the filter, and its outputs go back to the host and the GUI. PullInputs gathers
 * changed inputs into a property set, ApplyPendingInputs hands that set to the filter, and
 * UpdateOutputs publishes the results. Audio blocks drive this between BeginProcessing and
 * EndProcessing; when blocks stop, an idle timer takes over, and m_processingActivity keeps the
 * two apart. ConnectHost must come before host values can flow, and InitProcessing before the idle
 * refresh does any work. Shutdown undoes the connections and deletes the filter in a fixed order,
 * and the destructor runs it too.
 */
#include "audio/plugin/PluginInternals.h"

#include "audio/plugin/BypassParam.h"
#include "audio/plugin/ChannelCounts.h"
#include "audio/plugin/HostedValues.h"
#include "audio/plugin/ValueConversions.h"
#include "datamodel/objects/DefaultValues.h"
#include "foundation/runtime/DynamicObject.h"
#include "foundation/runtime/TypeInfo.h"
#include "foundation/system/Thread.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

const char* const kDefaultProgramName = "Default Settings";

// The channels of a configuration's first bus of a side, or of the whole
// side when it declares no bus.
template <class Channels>
int MainChannels(const Channels& channels, const Containers::IVector<DSP::IBusInfo>& busses)
{
    return busses.GetCount() > 0 ? busses.GetItem(0).GetChannelsCount() : channels.GetCount();
}

// Gives null both when the value returns no object for the type id and when the object is not an
// Interface, so callers need a single null check. The const_cast is there because GetObject is
// called on a non-const value.
template <class Interface>
Interface* Query(const DataModel::Objects::IDynamicPropertyValue& value)
{
    Runtime::IDynamicObject* object =
        const_cast<DataModel::Objects::IDynamicPropertyValue&>(value).GetObject(Runtime::TTypeInfo<Interface>::TypeId());
    return dynamic_cast<Interface*>(object);
}

// Forwards the value's own disconnect operations, as the counterparts of
// connecting a custom-property value to the plug-in.
void DisconnectHostedValue(const DataModel::Objects::IDynamicPropertyValue& value, bool metadata)
{
    if (IPreferencesConnect* preferences = Query<IPreferencesConnect>(value))
        preferences->DisconnectPreferences();
    // Shutdown passes true for the input custom properties and false for the filter's outputs, so
    // outputs are disconnected from preferences only.
    if (!metadata)
        return;
    if (IMetadataConnect* connect = Query<IMetadataConnect>(value))
        connect->DisconnectMetadata();
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CAudioPluginInternalsBase::CAudioPluginInternalsBase(const CAudioPluginDefinition& definition,
                                                     IStaticSettings& settings)
    : m_filter(definition.filter),
      m_gui(definition.gui),
      m_bypassParamInfo(1),
      m_inputParamInfos(&m_bypassParamInfo, &definition.filter->GetInputParamInfos()),
      m_outputParamInfos(&definition.filter->GetOutputParamInfos()),
      m_productInfo(nullptr),
      m_midiController(m_inputParamInfos.GetCount(), m_outputParamInfos->GetCount()),
      m_midiInputDefault(true),
      m_midiOutputDefault(true),
      m_connectedInputs(0),
      m_connectedOutputs(0),
      m_inputBuses(0),
      m_outputBuses(0),
      m_sampleRate(0.0),
      m_maxBlockSize(0.0),
      m_lastCCSent(m_outputParamInfos->GetCount()),
      m_bank(0),
      m_bankMSB(-1),
      m_bankLSB(-1),
      m_program(-1),
      m_programChangePending(0),
      m_bankSelectPending(0),
      m_history(static_cast<Serialization::ISerializable*>(this)),
      m_staticSettings(settings),
      m_outputsPublicationPending(false),
      m_programName(kDefaultProgramName),
      m_currentProgramIndex(-1),
      m_lockedMode(false),
      m_inputCurves(definition.filter->GetInputCurveInfos(), m_inputsLock),
      m_inputStrings(definition.filter->GetInputStringInfos(), m_inputsLock),
      m_inputSurfaces(definition.filter->GetInputSurfaceInfos(), m_inputsLock),
      m_inputCustomProperties(definition.filter->GetInputCustomPropertyInfos(), m_inputsLock),
      m_outputCurves(definition.filter->GetOutputCurveInfos(), definition.filter->GetOutputCurves(), m_outputsLock),
      m_outputStrings(definition.filter->GetOutputStringInfos(), definition.filter->GetOutputStrings(),
                      m_outputsLock),
      m_outputSurfaces(definition.filter->GetOutputSurfaceInfos(), definition.filter->GetOutputSurfaces(),
                       m_outputsLock),
      m_outputCustomProperties(definition.filter->GetOutputCustomPropertyInfos(),
                               definition.filter->GetOutputCustomProperties(), m_outputsLock),
      m_inputCCListener(nullptr),
      m_outputCCListener(nullptr),
      m_refreshRateListener(nullptr),
      m_hostNotifier(nullptr),
      m_programs(nullptr),
      m_factoryFiles(nullptr),
      m_factoryFolder("Factory Presets"),
      m_userFolder("User Presets"),
      m_defaultPreset(nullptr),
      m_applyingProgramChange(false),
      m_pendingRefreshRate(0.0),
      m_refreshRatePending(false),
      m_inputsApplied(false),
      m_options(definition.options),
      m_releaseTimer(nullptr),
      m_programChangeTimer(nullptr),
      m_housekeepingCommand(this, &CAudioPluginInternalsBase::RunGUIHousekeeping),
      m_stateChangedCommand(this, &CAudioPluginInternalsBase::NotifyStateChanged),
      m_processedRecently(false),
      m_processingActive(true),
      m_idleTimer(nullptr),
      m_idleTicks(0),
      m_hostOutputCommand(nullptr),
      m_hostInputs(nullptr),
      m_shutDown(false),
      m_readingState(false),
      m_processingInitialized(false)
{
    // The bypass info stands first in the joined input parameter list, so index 0 is bypass and
    // the filter's parameter i is plug-in parameter i + 1. PullInputs and InitProcessing count on
    // this order.
    BuildBypassParamInfo(m_bypassParamInfo.GetStorage()[0]);
    // OutputParamValueToCC returns 0 to 127, so -1 matches no real value and the first query for
    // an enabled output controller yields an event.
    for (int i = 0; i < m_lastCCSent.GetSize(); ++i)
        m_lastCCSent[i] = -1;

    if (definition.packageInfo != nullptr)
    {
        // The connections point at the member copy, so they do not depend on how long the
        // definition's own package info lives.
        m_packageInfo.CopyFrom(*definition.packageInfo);
        m_connections.packageInfo = &m_packageInfo;
    }

    // Private outputs start at their declared defaults, so readers have a value before the first
    // UpdateOutputs copies the filter's.
    const IConstParamInfos& privateInfos = m_filter->GetPrivateOutputParamInfos();
    m_privateOutputParams.GetStorage().SetSize(privateInfos.GetCount(), true);
    for (int i = 0; i < privateInfos.GetCount(); ++i)
    {
        DataModel::Objects::CMTCaptureParam& param = m_privateOutputParams.GetStorage()[i];
        param.GetInfo() = privateInfos.GetItem(i);
        param.SetValue(privateInfos.GetItem(i).GetDefault());
    }

    CAudioPluginDefaultSettings& global = m_staticSettings.GetDefaultSettings();
    m_inputCCListener = new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::OnInputCCSettingsChanged);
    m_outputCCListener =
        new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::OnOutputCCSettingsChanged);
    m_refreshRateListener =
        new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::OnOutputRefreshRateChanged);
    // These three connections to the shared settings outlast Shutdown; the destructor removes
    // them, using the same listener pointers.
    global.GetInputCCSettingsChangedEvent().Connect(m_inputCCListener);
    global.GetOutputCCSettingsChangedEvent().Connect(m_outputCCListener);
    global.GetOutputRefreshRateChangedEvent().Connect(m_refreshRateListener);

    // A product info given in the definition is copied and owned here, and GetProductInfo prefers
    // it to the filter's own.
    if (definition.productInfo != nullptr)
        m_productInfo = new DSP::CFilterProductInfo(*definition.productInfo);

    // Two variation points are only a starting size. InitProcessing resizes the sets to the count
    // its setup asks for.
    m_inputValues.Init(*m_filter, 2);
    m_inputValues.Resize(*m_filter, 2);

    m_history.SetMaxStatesCount(m_options.maxUndoStates);
    m_history.SetIncrementalRestore(true);

    // The definition's rate becomes the default before the settings are initialized and before the
    // effective rate is read below.
    global.SetDefaultOutputRefreshRate(definition.refreshRate);
    m_staticSettings.Initialize(m_inputParamInfos, *m_outputParamInfos);

    // The instance begins with the shared controller settings. As both default flags start true,
    // the change listeners keep following them until a flag is cleared.
    global.GetInputCCSettings(m_midiController.GetInputCCSettings());
    global.GetOutputCCSettings(m_midiController.GetOutputCCSettings());

    // Both syncs get the rate, though GetOutputDataSync hands out the filter's own one whenever it
    // has one.
    m_outputDataSync.SetRefreshRate(global.GetOutputRefreshRate());
    if (DSP::IOutputDataSync* own = m_filter->GetOutputDataSync())
        own->SetRefreshRate(global.GetOutputRefreshRate());

    SetUpPresets();

    // Only a filter with internal state needs its calls serialized; for the others LockProcessing
    // and UnlockProcessing do nothing.
    m_lockedMode = m_filter->GetInternalState() != nullptr;

    m_messageLoop.Start();

    // Without strings, curves, surfaces or custom properties there is nothing to retire, so no
    // release timer is started and m_releaseTimer stays null.
    if (HasInputObjects())
    {
        if (m_options.guiDrivenRelease)
        {
            // The constructing thread stands in as the release thread until RunGUIHousekeeping
            // names the thread the GUI calls from.
            const System::ThreadHandle thread = System::CThread::GetCurrentThreadHandle();
            for (int i = 0; i < m_inputCustomProperties.GetCount(); ++i)
                m_inputCustomProperties.GetFactory(i).SetReleaseThread(thread);
        }
        m_releaseTimer =
            new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::ReleaseRetiredValues);
        m_messageLoop.StartTimer(kReleaseTimerPeriodMs, m_releaseTimer);
    }

    // Channel counts for the time before processing is set up; InitProcessing replaces them with
    // the counts actually in use.
    const DSP::IProcessInfo& process = m_filter->GetProcessInfo();
    m_connectedInputs.SetValue(MainChannels(process.GetInputs(), process.GetInputBusses()));
    m_connectedOutputs.SetValue(MainChannels(process.GetOutputs(), process.GetOutputBusses()));

    // Input objects, GUI and model all report through the same command, so one NotifyStateChanged
    // covers each source. Shutdown has to detach it from all three.
    ForEachInputObject([this](auto& factory) { factory.GetValueChangedEvent().Connect(m_stateChangedCommand); });
    if (m_gui != nullptr)
        m_gui->GetStateChangedEvent().Connect(m_stateChangedCommand);
    m_model.GetStateChangedEvent().Connect(m_stateChangedCommand);

    m_idleTimer = new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::OnIdleRefreshTimer);
    m_messageLoop.StartTimer(kIdleTimerPeriodMs, m_idleTimer);

    // Exactly one side picks up program changes: this timer, or RunGUIHousekeeping when the option
    // leaves them to the GUI.
    if (!m_options.guiDrivenProgramChanges)
    {
        m_programChangeTimer =
            new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::OnProgramChangeTimer);
        m_messageLoop.StartTimer(kProgramChangeTimerPeriodMs, m_programChangeTimer);
    }
}

// Shutdown comes first because it detaches the GUI and the model from the core's objects; only
// then can the GUI be deleted. It also deletes the filter and nulls the pointer, which makes the
// delete of m_filter here a harmless delete of null.
CAudioPluginInternalsBase::~CAudioPluginInternalsBase()
{
    Shutdown();
    delete m_gui;
    m_gui = nullptr;
    delete m_filter;
    m_filter = nullptr;
    delete m_productInfo;
    m_productInfo = nullptr;
    delete m_programs;
    m_programs = nullptr;
    m_factoryFiles = nullptr;
    m_defaultPreset = nullptr;
    CAudioPluginDefaultSettings& global = m_staticSettings.GetDefaultSettings();
    global.GetInputCCSettingsChangedEvent().Disconnect(m_inputCCListener, true);
    global.GetOutputCCSettingsChangedEvent().Disconnect(m_outputCCListener, true);
    global.GetOutputRefreshRateChangedEvent().Disconnect(m_refreshRateListener, true);
}

// The action is called with four different factory types, so it has to be generic, such as a
// lambda taking auto&. Empty lists are simply passed over.
template <class Action>
void CAudioPluginInternalsBase::ForEachInputObject(Action action)
{
    for (int i = 0; i < m_inputStrings.GetCount(); ++i)
        action(m_inputStrings.GetFactory(i));
    for (int i = 0; i < m_inputCurves.GetCount(); ++i)
        action(m_inputCurves.GetFactory(i));
    for (int i = 0; i < m_inputSurfaces.GetCount(); ++i)
        action(m_inputSurfaces.GetFactory(i));
    for (int i = 0; i < m_inputCustomProperties.GetCount(); ++i)
        action(m_inputCustomProperties.GetFactory(i));
}

// Asks the filter's declarations, not the current values, and turns false once Shutdown has
// removed the filter. It decides whether PullInputs takes the inputs lock at all.
bool CAudioPluginInternalsBase::HasInputObjects() const
{
    if (m_filter == nullptr)
        return false;
    return m_filter->GetInputStringInfos().GetCount() > 0 || m_filter->GetInputCurveInfos().GetCount() > 0 ||
           m_filter->GetInputSurfaceInfos().GetCount() > 0 ||
           m_filter->GetInputCustomPropertyInfos().GetCount() > 0;
}

const CAudioPluginInternalsBase::IConstParamInfos& CAudioPluginInternalsBase::GetOutputParamInfos() const
{
    return *m_outputParamInfos;
}

const DSP::IConstFilterProductInfo& CAudioPluginInternalsBase::GetProductInfo() const
{
    // Falls back in steps: the definition's copy, then the filter's info, then an empty one. The
    // empty object is created once and never deleted, so a reference to it stays valid until the
    // process ends, while one into the filter ends with the filter.
    if (m_productInfo != nullptr)
        return *m_productInfo;
    if (m_filter != nullptr)
        return m_filter->GetProductInfo();
    static const DSP::CFilterProductInfo* const empty = new DSP::CFilterProductInfo();
    return *empty;
}

// ---------------------------------------------------------------------------
// Host connection

void CAudioPluginInternalsBase::ConnectHost(IHostInputParams* inputs, IHostOutputParams* outputs,
                                            Core::ICommand* notifier, Core::ICommand* outputCommand)
{
    // The structure holds mostly pointers to members of this object, so the GUI and the model see
    // live values and must be disconnected before those members go. The filter has to exist here,
    // as its process info is read without a check. The package info was already set by the
    // constructor.
    CGUIConnections& c = m_connections;
    c.productInfo = &GetProductInfo();
    c.processInfo = &m_filter->GetProcessInfo();
    c.connectedInputsCount = &m_connectedInputs;
    c.connectedOutputsCount = &m_connectedOutputs;
    c.inputBussesCount = &m_inputBuses;
    c.outputBussesCount = &m_outputBuses;
    c.inputParams = inputs;
    c.inputStrings = &m_inputStrings;
    c.inputCurves = &m_inputCurves;
    c.inputSurfaces = &m_inputSurfaces;
    c.inputCustomProperties = &m_inputCustomProperties;
    c.outputParams = outputs;
    c.privateOutputParams = &m_privateOutputParams;
    c.outputStrings = &m_outputStrings;
    c.outputCurves = &m_outputCurves;
    c.outputSurfaces = &m_outputSurfaces;
    c.outputCustomProperties = &m_outputCustomProperties;
    c.model = &m_model;
    c.pluginState = this;
    c.historyManager = &m_history;
    c.midiController = &m_midiController;
    c.defaultSettings = &m_staticSettings.GetDefaultSettings();
    c.midiInputDefault = &m_midiInputDefault;
    c.midiOutputDefault = &m_midiOutputDefault;
    c.presetsManager = this;
    c.dataPath = &m_staticSettings.GetFilePaths();
    c.sampleRate = &m_sampleRate;
    c.maxBlockSize = &m_maxBlockSize;
    c.options = m_options;
    // The GUI gets a housekeeping command only if at least one of the two tasks is left to it; a
    // null pointer means it has nothing to run.
    c.housekeepingCommand =
        m_options.guiDrivenRelease || m_options.guiDrivenProgramChanges ? &m_housekeepingCommand : nullptr;
    m_hostInputs = inputs;

    // The model is connected before the GUI, and Shutdown lets go in the opposite order.
    m_model.SetConnections(&m_connections);
    if (m_gui != nullptr)
        m_gui->SetConnections(&m_connections);

    // The notifier is optional. When given, it hears value changes of the input objects in
    // addition to the state-changed command connected by the constructor.
    m_hostNotifier = notifier;
    if (m_hostNotifier != nullptr)
        ForEachInputObject([this](auto& factory) { factory.GetValueChangedEvent().Connect(m_hostNotifier); });
    // OnIdleRefreshTimer returns while this pointer is null, so storing it last keeps the timer
    // away from the filter until the connections are filled in.
    m_hostOutputCommand.store(outputCommand);
}

// ---------------------------------------------------------------------------
// Global settings

void CAudioPluginInternalsBase::OnInputCCSettingsChanged()
{
    // An instance with its own controller assignments has the flag cleared and must not have them
    // overwritten by a change of the shared settings.
    if (m_midiInputDefault.GetValue())
        m_staticSettings.GetDefaultSettings().GetInputCCSettings(m_midiController.GetInputCCSettings());
}

void CAudioPluginInternalsBase::OnOutputCCSettingsChanged()
{
    if (m_midiOutputDefault.GetValue())
        m_staticSettings.GetDefaultSettings().GetOutputCCSettings(m_midiController.GetOutputCCSettings());
}

void CAudioPluginInternalsBase::OnOutputRefreshRateChanged()
{
    // The settings change on their own thread while a block may be counting
    // on the sync: the rate waits for the thread that uses the sync.
    m_pendingRefreshRate.store(m_staticSettings.GetDefaultSettings().GetOutputRefreshRate());
    // The flag goes up after the rate is stored, so a thread that sees the flag also reads the new
    // rate.
    m_refreshRatePending.store(true);
}

void CAudioPluginInternalsBase::ApplyPendingRefreshRate()
{
    // The flag is cleared before the rate is read. A change arriving in between raises it again,
    // so at worst the same rate is set twice and none is lost.
    if (m_refreshRatePending.exchange(false))
        GetOutputDataSync().SetRefreshRate(m_pendingRefreshRate.load());
}

// ---------------------------------------------------------------------------
// Timers

void CAudioPluginInternalsBase::ReleaseRetiredValues()
{
    m_inputStrings.ReleaseUnusedItems();
    m_inputCurves.ReleaseUnusedItems();
    m_inputSurfaces.ReleaseUnusedItems();
    // With GUI-driven release these values belong to the GUI's thread and are freed in
    // RunGUIHousekeeping instead. Shutdown switches the option off for a moment to include them in
    // its last call.
    if (!m_options.guiDrivenRelease)
        m_inputCustomProperties.ReleaseUnusedItems();
}

void CAudioPluginInternalsBase::RunGUIHousekeeping()
{
    if (m_options.guiDrivenRelease)
    {
        // The release thread is named again on every call, just before the release, so it follows
        // the GUI if that runs on another thread than the one that constructed the plug-in.
        const System::ThreadHandle thread = System::CThread::GetCurrentThreadHandle();
        for (int i = 0; i < m_inputCustomProperties.GetCount(); ++i)
        {
            m_inputCustomProperties.GetFactory(i).SetReleaseThread(thread);
            m_inputCustomProperties.GetFactory(i).ReleaseUnusedItems();
        }
    }
    if (m_options.guiDrivenProgramChanges)
        TakePendingProgramChange();
}

void CAudioPluginInternalsBase::OnProgramChangeTimer()
{
    if (!m_options.guiDrivenProgramChanges)
        TakePendingProgramChange();
}

void CAudioPluginInternalsBase::TakePendingProgramChange()
{
    // The audio thread writes bank and program before it raises the flag.
    // The applying flag goes up before the flag is taken, so that a waiter
    // never sees neither.
    m_applyingProgramChange.store(true);
    std::int32_t pending = 1;
    // Only the caller that turns 1 into 0 applies the change, so one request is not applied twice.
    // When no request is pending the exchange fails and only the applying flag goes up and down.
    if (m_programChangePending.compare_exchange_strong(pending, 0))
        ApplyProgramChange(m_bank, m_program);
    m_applyingProgramChange.store(false);
}

void CAudioPluginInternalsBase::OnIdleRefreshTimer()
{
    // No refresh before the host is connected or processing was set up, and none while a state is
    // being read, since half-read inputs would reach the filter.
    if (m_hostOutputCommand.load() == nullptr || !m_processingInitialized.load() || m_readingState.load())
        return;

    // BeginProcessing and EndProcessing raise this flag. A tick that finds it set restarts the
    // count, so only an unbroken run of quiet ticks leads to idle.
    if (m_processedRecently.exchange(false))
    {
        m_idleTicks = 0;
    }
    else if (m_processingActive.load())
    {
        ++m_idleTicks;
        // If the lock is taken, a block is still running. The tick count is kept, so the next
        // quiet tick tries again at once.
        if (m_idleTicks * kIdleTimerPeriodMs >= kIdleTimeoutMs && m_processingActivity.TryLock())
        {
            m_idleTicks = 0;
            m_processingActive.store(false);
            m_processingActivity.Unlock();
        }
    }
    else
    {
        m_idleTicks = 0;
    }

    // A tick that has just declared processing inactive goes straight on to the first idle
    // refresh. TryLock keeps the timer from waiting for a block.
    if (!m_processingActive.load() && m_processingActivity.TryLock())
    {
        // Checked again under the lock, because BeginProcessing may have set the flag between the
        // test above and the lock.
        if (!m_processingActive.load())
        {
            ApplyPendingRefreshRate();
            // With no blocks to count, each idle tick moves the sync on by 0.05 seconds of
            // samples, for example 2400 at 48000 Hz. A filter with its own sync is left to advance
            // it itself.
            if (m_filter->GetOutputDataSync() == nullptr)
                m_outputDataSync.Advance(static_cast<std::int32_t>(m_sampleRate.GetValue() * 0.05));
            RefreshOutputsWhenIdle();
        }
        m_processingActivity.Unlock();
    }
}

// Takes the member by reference and nulls it, so a second call does nothing. Timers that were
// never started are null already and are skipped the same way.
void CAudioPluginInternalsBase::StopTimer(Core::ICommand*& command)
{
    if (command == nullptr)
        return;
    m_messageLoop.StopTimer(command, true);
    command = nullptr;
}

// ---------------------------------------------------------------------------
// Processing hand-over

DSP::IOutputDataSync& CAudioPluginInternalsBase::GetOutputDataSync()
{
    // The filter's own sync wins. Without one, or after Shutdown has removed the filter, the
    // member sync is used, so callers always get a valid reference.
    if (m_filter != nullptr)
    {
        if (DSP::IOutputDataSync* own = m_filter->GetOutputDataSync())
            return *own;
    }
    return m_outputDataSync;
}

void CAudioPluginInternalsBase::LockProcessing()
{
    // m_lockedMode must not change between this call and UnlockProcessing, or a lock would be left
    // held or released without being taken.
    if (m_lockedMode)
        m_processingLock.Lock();
}

void CAudioPluginInternalsBase::UnlockProcessing()
{
    if (m_lockedMode)
        m_processingLock.Unlock();
}

void CAudioPluginInternalsBase::BeginProcessing()
{
    // The flag is raised before the lock is taken, so an idle tick at that moment already counts
    // the processing as recent. The lock stays held until EndProcessing; every call needs its
    // partner, or the idle refresh stays shut out.
    m_processedRecently.store(true);
    m_processingActivity.Lock();
    m_processingActive.store(true);
}

void CAudioPluginInternalsBase::EndProcessing()
{
    m_processingActivity.Unlock();
    // Raised again at the end, because a tick during a long block may have cleared the flag set at
    // its start.
    m_processedRecently.store(true);
}

const DSP::IConstFilterProperties* CAudioPluginInternalsBase::PullInputs()
{
    // Writes changes straight into the end set and marks just those items dirty. Returns the set
    // when something has to go to the filter, and null when the filter is up to date.
    DSP::CFilterProperties& set = m_inputValues.GetEndProperties();
    bool changed = false;

    if (m_hostInputs != nullptr)
    {
        Containers::IValueVector<double>& values = set.GetParamValues();
        DSP::IDirtyFlags& flags = set.GetDirtyFlags(DSP::kParamValues);
        // One less than the host's count, as item 0 is the bypass. With 5 host parameters and 4
        // filter values, i runs from 0 to 3 and reads host items 1 to 4. A host list with no items
        // gives -1 and the loop does not run.
        int count = m_hostInputs->GetCount() - 1;
        if (values.GetCount() < count)
            count = values.GetCount();
        for (int i = 0; i < count; ++i)
        {
            const double value = m_hostInputs->GetItem(i + 1).GetValue();
            // Written as two comparisons so that a host value that is not a number compares false
            // both ways and is never taken over.
            if (value < values.GetValue(i) || value > values.GetValue(i))
            {
                values.SetValue(i, value);
                flags.GetItem(i).SetDirty();
                changed = true;
            }
        }
    }

    if (HasInputObjects())
    {
        // The input factories were built with this same lock, so the four pulls form one
        // consistent picture of the input objects.
        Core::CAutoLock guard(m_inputsLock);
        // The pull stands to the left of the ||, so it runs even if an earlier kind has changed.
        // With the operands swapped, short-circuiting would skip it and leave its change unread.
        changed = m_inputStrings.PullChanged(set.GetStrings(), set.GetDirtyFlags(DSP::kStringValues)) || changed;
        changed = m_inputCurves.PullChanged(set.GetCurves(), set.GetDirtyFlags(DSP::kCurveValues)) || changed;
        changed = m_inputSurfaces.PullChanged(set.GetSurfaces(), set.GetDirtyFlags(DSP::kSurfaceValues)) || changed;
        changed = m_inputCustomProperties.PullChanged(set.GetCustomProperties(),
                                                      set.GetDirtyFlags(DSP::kCustomPropertyValues)) ||
                  changed;
    }

    // Until a first hand-over has taken place, every item of every kind is marked dirty and the
    // set is returned even if nothing changed, so the filter receives the full state.
    if (!m_inputsApplied.load())
    {
        for (int kind = 0; kind < DSP::kValueKindsCount; ++kind)
        {
            DSP::IDirtyFlags& flags = set.GetDirtyFlags(kind);
            for (int i = 0; i < flags.GetCount(); ++i)
                flags.GetItem(i).SetDirty();
        }
        return &set;
    }
    return changed ? &set : nullptr;
}

void CAudioPluginInternalsBase::ApplyPendingInputs()
{
    if (const DSP::IConstFilterProperties* set = PullInputs())
    {
        // From here on PullInputs reports differences only. InitProcessing clears the flag to
        // force another full hand-over.
        m_inputsApplied.store(true);
        LockProcessing();
        m_filter->SetProperties(*set);
        UnlockProcessing();
    }
    // Runs whether or not there was anything to hand over.
    m_inputValues.CommitChanges();
}

bool CAudioPluginInternalsBase::UpdateOutputs(bool blocking)
{
    DSP::IFilter& filter = *m_filter;
    // Private parameters are copied first, before any lock is tried, so they are refreshed even
    // when the call then returns false.
    const Containers::IConstValueVector<double>& privateValues = filter.GetPrivateOutputParamValues();
    const int privateCount = privateValues.GetCount() < m_privateOutputParams.GetCount()
                                 ? privateValues.GetCount()
                                 : m_privateOutputParams.GetCount();
    for (int i = 0; i < privateCount; ++i)
        m_privateOutputParams.GetStorage()[i].SetValue(privateValues.GetValue(i));

    // Without output objects there is nothing to publish. This counts as success, so the caller
    // does not schedule a retry.
    if (m_outputStrings.GetCount() == 0 && m_outputCurves.GetCount() == 0 && m_outputSurfaces.GetCount() == 0 &&
        m_outputCustomProperties.GetCount() == 0)
        return true;

    // InitProcessing can afford to wait. The idle refresh passes false and, when the lock is busy,
    // gets false back and tries again on a later tick.
    if (blocking)
        m_outputsLock.Lock();
    else if (!m_outputsLock.TryLock())
        return false;

    // The processing lock is taken inside the outputs lock. Code that needs both must keep this
    // order, or two threads could each wait for the other.
    LockProcessing();
    filter.UpdateOutputData();
    UnlockProcessing();
    m_outputStrings.PublishChanged(filter.GetOutputStrings(), filter.GetOutputStringsDirty());
    m_outputCurves.PublishChanged(filter.GetOutputCurves(), filter.GetOutputCurvesDirty());
    m_outputSurfaces.PublishChanged(filter.GetOutputSurfaces(), filter.GetOutputSurfacesDirty());
    m_outputCustomProperties.PublishChanged(filter.GetOutputCustomProperties(),
                                            filter.GetOutputCustomPropertiesDirty());
    m_outputsLock.Unlock();

    // Listeners are told only after the outputs lock is released, so they do not run while this
    // thread holds it.
    m_outputStrings.NotifyChanged();
    m_outputCurves.NotifyChanged();
    m_outputSurfaces.NotifyChanged();
    m_outputCustomProperties.NotifyChanged();
    return true;
}

void CAudioPluginInternalsBase::RefreshOutputsWhenIdle()
{
    ApplyPendingRefreshRate();
    DSP::IOutputDataSync& sync = GetOutputDataSync();
    // When the sync is due, pending inputs go in first, so that the parameters computed next
    // already reflect them. The host is then told, and the output objects are published last.
    if (sync.IsDue())
    {
        sync.Reset();
        ApplyPendingInputs();
        LockProcessing();
        m_filter->UpdateOutputParams();
        UnlockProcessing();
        if (Core::ICommand* command = m_hostOutputCommand.load())
            command->Execute();
        // UpdateOutputs returns false when the lock was busy, so the negated result means that the
        // publication is still owed.
        m_outputsPublicationPending.store(!UpdateOutputs(false));
    }
    else if (m_outputsPublicationPending.load())
    {
        // Retries only the publication, without waiting for the next due time and without
        // computing the parameters again.
        m_outputsPublicationPending.store(!UpdateOutputs(false));
    }
}

// ---------------------------------------------------------------------------
// Processing set-up

void CAudioPluginInternalsBase::InitProcessing(double sampleRate, const DSP::CAudioInitSettings& setup)
{
    // Enters the same way as BeginProcessing and keeps the activity lock for the whole set-up, so
    // the idle refresh cannot touch the filter halfway through.
    m_processedRecently.store(true);
    m_processingActivity.Lock();
    m_processingActive.store(true);

    // The published values fire only when they change.
    m_sampleRate.SetValue(sampleRate);
    // A block size of zero or below is published as 0.
    m_maxBlockSize.SetValue(setup.maxBlockSize > 0 ? static_cast<double>(setup.maxBlockSize) : 0.0);

    if (m_filter != nullptr)
    {
        // Sized, not reset: the sets keep the values the filter has, so
        // that the full hand-over below sends the current ones.
        m_inputValues.Resize(*m_filter, setup.variationPointsCount);

        ApplyPendingRefreshRate();
        // Set even if the filter has its own sync; this one is then not advanced.
        m_outputDataSync.SetSampleRate(sampleRate);

        // The defaults are loaded here, so that they pass through the plug-in's own inputs. The
        // filter gets a copy of the setup with the flag cleared, so it does not apply them as
        // well.
        if (setup.applyDefaults)
            LoadDefaultSettings();

        DSP::CAudioInitSettings filterSetup = setup;
        filterSetup.applyDefaults = false;
        LockProcessing();
        m_filter->Init(sampleRate, filterSetup);
        UnlockProcessing();

        // Read after Init, as the published counts describe the configuration the filter has once
        // it is initialized.
        const DSP::IIOConfiguration& configuration = m_filter->GetIOConfiguration();
        const int inputs = configuration.GetInputs().GetCount();
        const int outputs = configuration.GetOutputs().GetCount();
        // A count of -1 means that the caller leaves it to the configuration. With a two-channel
        // configuration, -1 publishes 2, while an explicit 1 publishes 1.
        m_connectedInputs.SetValue(setup.inputsCount == -1 ? inputs : setup.inputsCount);
        m_connectedOutputs.SetValue(setup.outputsCount == -1 ? outputs : setup.outputsCount);
        const int inputBuses = configuration.GetInputBusses().GetCount();
        const int outputBuses = configuration.GetOutputBusses().GetCount();
        // Channels without a declared bus count as one bus: 0 buses with 2 channels publishes 1,
        // and 0 buses with 0 channels publishes 0.
        m_inputBuses.SetValue(inputBuses > 0 ? inputBuses : (inputs > 0 ? 1 : 0));
        m_outputBuses.SetValue(outputBuses > 0 ? outputBuses : (outputs > 0 ? 1 : 0));

        m_bypassManager.Init(*m_filter, sampleRate, setup.maxBlockSize);
        m_bypassManager.SetRampTime(10.0);
        // Processing that starts bypassed is bypassed from its first frame,
        // as every other starting value applies without a ramp.
        if (m_hostInputs != nullptr && m_hostInputs->GetCount() > 0)
        {
            // Host item 0 is the bypass parameter, and values above 0.5 count as on.
            m_bypassManager.SetBypass(m_hostInputs->GetItem(0).GetValue() > 0.5);
            m_bypassManager.ResetRamp();
        }

        // The flag is cleared before the hand-over below, which makes it a full one. The custom
        // properties are prepared in between, so that their new values travel in the same pull.
        m_inputsApplied.store(false);
        InitHostedCustomProperties();

        // Every value goes to the filter now (the inputs count as not yet
        // applied), so the first block starts on them without a ramp.
        ApplyPendingInputs();

        LockProcessing();
        m_filter->UpdateOutputParams();
        UnlockProcessing();
        // Waits for the lock if needed, so the first outputs are published before processing
        // counts as initialized.
        UpdateOutputs(true);

        // Forgetting the sent values makes every enabled output controller send its current value
        // again after a set-up.
        for (int i = 0; i < m_lastCCSent.GetSize(); ++i)
            m_lastCCSent[i] = -1;
        // Set last, as it lets the idle timer start working with the filter.
        m_processingInitialized.store(true);
    }

    m_processingActivity.Unlock();
    m_processedRecently.store(true);
}

void CAudioPluginInternalsBase::InitHostedCustomProperties()
{
    Core::CAutoLock guard(m_inputsLock);
    const double sampleRate = m_sampleRate.GetValue();
    for (int i = 0; i < m_inputCustomProperties.GetCount(); ++i)
    {
        CInputCustomPropertyFactories::Factory& factory = m_inputCustomProperties.GetFactory(i);
        const DSP::ICustomPropertyItem* item = factory.GetCurrentItem();
        if (item == nullptr)
            continue;
        const DataModel::Objects::IDynamicPropertyValue& value = item->GetValue();
        // Values that support neither interface are passed over before the clone, so no copy is
        // made for them.
        if (Query<DSP::ISampleRate>(value) == nullptr && Query<DSP::IAudioInit>(value) == nullptr)
            continue;
        // The current value may be in the filter's hands: the change goes
        // through a new value, which reaches the filter with the pull.
        DataModel::Objects::IDynamicPropertyValue* clone = value.Clone();
        if (clone == nullptr)
            continue;
        bool called = false;
        if (DSP::ISampleRate* rate = Query<DSP::ISampleRate>(*clone))
        {
            // A rate that already matches leaves the clone unused, unless the value also takes an
            // audio set-up, which is always called.
            if (rate->GetSampleRate() != sampleRate)
            {
                rate->SetSampleRate(sampleRate);
                called = true;
            }
        }
        if (DSP::IAudioInit* init = Query<DSP::IAudioInit>(*clone))
        {
            DSP::CAudioInitConfig config;
            // Built from the published rate, block size, channel and bus values, so InitProcessing
            // has to set those before it calls this method.
            GetAudioInitConfig(config);
            init->Init(config);
            called = true;
        }
        // An initialized clone goes to the factory as the new current value. One on which nothing
        // was called is still ours and is deleted, for instance when the value only takes a sample
        // rate and already has the right one.
        if (called)
            factory.AttachValue(clone);
        else
            delete clone;
    }
}

void CAudioPluginInternalsBase::TerminateProcessing()
{
    // Takes the activity lock as a block does, so neither a block nor an idle refresh is inside
    // the filter while it terminates.
    m_processedRecently.store(true);
    m_processingActivity.Lock();
    m_processingActive.store(true);
    if (m_filter != nullptr)
    {
        LockProcessing();
        m_filter->Terminate();
        UnlockProcessing();
    }
    m_processingActivity.Unlock();
    m_processedRecently.store(true);
}

void CAudioPluginInternalsBase::ResetInputsToDefaults()
{
    // Before ConnectHost there are no host parameters, and only the input objects are reset.
    // Otherwise the loop starts at index 0, so the bypass goes back to its default too.
    if (m_hostInputs != nullptr)
    {
        int count = m_hostInputs->GetCount();
        if (m_inputParamInfos.GetCount() < count)
            count = m_inputParamInfos.GetCount();
        for (int i = 0; i < count; ++i)
            m_hostInputs->GetItem(i).SetValue(m_inputParamInfos.GetItem(i).GetDefault());
    }
    ResetInputObjectsToDefaults();
}

void CAudioPluginInternalsBase::ResetInputObjectsToDefaults()
{
    ForEachInputObject([](auto& factory) { factory.SetValue(DataModel::Objects::DefaultValueOf(factory.GetInfo())); });
}

void CAudioPluginInternalsBase::GetAudioInitConfig(DSP::CAudioInitConfig& config) const
{
    // Counts are published as doubles. Adding 0.5 before the cast rounds non-negative values to
    // the nearest whole number, so 511.9 becomes 512 where a plain cast would give 511.
    const auto nearest = [](double value) { return static_cast<std::int32_t>(value + 0.5); };
    config.sampleRate = m_sampleRate.GetValue();
    config.maxBlockSize = nearest(m_maxBlockSize.GetValue());
    config.inputChannels = nearest(m_connectedInputs.GetValue());
    config.outputChannels = nearest(m_connectedOutputs.GetValue());
    config.inputBuses = nearest(m_inputBuses.GetValue());
    config.outputBuses = nearest(m_outputBuses.GetValue());
}

void CAudioPluginInternalsBase::GetDefaultChannelCounts(int& inputs, int& outputs) const
{
    // Without a filter, ResolveDefaultChannelCounts starts from 0 and 0.
    inputs = 0;
    outputs = 0;
    if (m_filter != nullptr)
    {
        const DSP::IProcessInfo& process = m_filter->GetProcessInfo();
        inputs = MainChannels(process.GetInputs(), process.GetInputBusses());
        outputs = MainChannels(process.GetOutputs(), process.GetOutputBusses());
    }
    ResolveDefaultChannelCounts(inputs, outputs);
}

DSP::CFilterPropertiesVariations* CAudioPluginInternalsBase::PrepareBlockInputs(int samplesCount)
{
    // Null tells the caller that the inputs stay as they are for this block, so no variations are
    // computed. Otherwise the set is only prepared: unlike ApplyPendingInputs, this method neither
    // hands it to the filter nor commits it.
    if (PullInputs() == nullptr)
        return nullptr;
    m_inputValues.ComputeVariations(samplesCount);
    return &m_inputValues;
}

void CAudioPluginInternalsBase::AdvanceOutputSync(int samplesCount)
{
    // Counterpart of the idle timer's advance while blocks are running. A waiting refresh rate is
    // applied first, on the thread that counts on the sync.
    ApplyPendingRefreshRate();
    if (m_filter != nullptr && m_filter->GetOutputDataSync() == nullptr)
        m_outputDataSync.Advance(samplesCount);
}

// ---------------------------------------------------------------------------
// MIDI control

namespace {

// 1 / 127, as the double a control value is scaled by.
const double kControlScale = 0.007874015748031496;

} // namespace

// Handles an event twice over: first as a program or bank change for the presets, then as a
// controller for parameters. Program changes are only noted here and applied later by
// TakePendingProgramChange. Returns true just for control changes that arrive while host inputs
// are connected.
bool CAudioPluginInternalsBase::ProcessMIDIEvent(const MIDI::IConstMIDIEvent& event, CMIDICCMessage& scratch)
{
    const MIDI::EMIDIEventType type = MIDI::GetEventType(event);
    const int channel = MIDI::GetChannel(event);

    const int programChannel = m_staticSettings.GetDefaultSettings().GetProgramChangeChannel();
    // A setting of -1 turns program changes off, 0 accepts every channel, and any other number
    // accepts only that channel.
    if (programChannel != -1 && (programChannel == 0 || channel == programChannel))
    {
        if (type == MIDI::kProgramChange)
        {
            m_program.store(MIDI::GetProgramNumber(event));
            std::int32_t pending = 1;
            // The bank changes only if a bank select came in since the last program change;
            // otherwise the program is looked up in the bank used before.
            if (m_bankSelectPending.compare_exchange_strong(pending, 0))
            {
                // With both halves the bank is MSB * 128 + LSB, so MSB 1 and LSB 5 give 133. If
                // only one half arrived, its value is the bank number by itself, so MSB 1 alone
                // gives bank 1.
                if (m_bankMSB >= 0 && m_bankLSB >= 0)
                    m_bank.store(m_bankMSB * 128 + m_bankLSB);
                else if (m_bankMSB >= 0)
                    m_bank.store(m_bankMSB);
                else
                    m_bank.store(m_bankLSB);
                // Cleared, so that a half left from this selection is not combined with one from
                // the next.
                m_bankMSB = -1;
                m_bankLSB = -1;
            }
            // Bank and program are written before the flag goes up.
            m_programChangePending.exchange(1);
        }
        else if (type == MIDI::kControlChange)
        {
            // Any control change on the channel drops a program change not
            // applied yet.
            m_programChangePending.exchange(0);
            const int number = MIDI::GetControllerNumber(event);
            // Controllers 0 and 32 are the two halves of a MIDI bank select. Either one alone is
            // enough to mark a bank change as pending.
            if (number == 0)
            {
                m_bankMSB = MIDI::GetControllerValue(event);
                m_bankSelectPending.exchange(1);
            }
            else if (number == 32)
            {
                m_bankLSB = MIDI::GetControllerValue(event);
                m_bankSelectPending.exchange(1);
            }
        }
    }

    if (m_hostInputs == nullptr || type != MIDI::kControlChange)
        return false;

    const int number = MIDI::GetControllerNumber(event);
    const int value = MIDI::GetControllerValue(event);
    // The caller's message object is filled for every control change, even when no parameter is
    // assigned to the controller.
    scratch.StoreQuietly(channel, number, value);
    const double control = value * kControlScale;

    const IMIDICCSettings& settings = m_midiController.GetInputCCSettings();
    // The index has to be valid in the settings, the host parameters and the parameter infos, so
    // the shortest list sets the limit.
    int count = settings.GetCount();
    if (m_hostInputs->GetCount() < count)
        count = m_hostInputs->GetCount();
    if (m_inputParamInfos.GetCount() < count)
        count = m_inputParamInfos.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const IMIDICCSetting& setting = settings.GetItem(i);
        // A setting with channel 0 listens to all channels. The loop does not stop at a match, so
        // one controller can move several parameters.
        if (!setting.IsMIDIEnabled() || setting.GetType() != kMIDICCTypeControlChange ||
            (setting.GetChannel() != 0 && setting.GetChannel() != channel) || setting.GetNumber() != number)
            continue;
        const double target = ControlToParamValue(m_inputParamInfos.GetItem(i), setting, control);
        // One edit gesture, as a user's edit; a gesture already open (the
        // user is editing) takes the value and stays open.
        DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>& param = m_hostInputs->GetItem(i);
        const bool captured = param.IsCaptured();
        param.BeginCapture();
        param.SetValue(target);
        if (!captured)
            param.EndCapture();
    }
    return true;
}

bool CAudioPluginInternalsBase::GetOutputCCEvent(int index, MIDI::IMIDIEvent& event)
{
    const IMIDICCSettings& settings = m_midiController.GetOutputCCSettings();
    // The index is checked against each list used below, and the filter may be gone after
    // Shutdown; in those cases there is simply no event.
    if (m_filter == nullptr || index < 0 || index >= settings.GetCount() || index >= m_lastCCSent.GetSize() ||
        index >= m_outputParamInfos->GetCount())
        return false;
    const IMIDICCSetting& setting = settings.GetItem(index);
    if (!setting.IsMIDIEnabled())
        return false;
    const Containers::IConstValueVector<double>& values = m_filter->GetOutputParamValues();
    if (index >= values.GetCount())
        return false;
    const int value = OutputParamValueToCC(index, values.GetValue(index));
    // Compares the 7-bit value, not the parameter. Controls of 0.5 and 0.502 both become 64, so a
    // move between them sends nothing.
    if (value == m_lastCCSent[index])
        return false;
    m_lastCCSent[index] = value;

    MIDI::SetEventType(event, MIDI::kControlChange);
    MIDI::SetChannel(event, setting.GetChannel());
    MIDI::SetControllerNumber(event, setting.GetNumber());
    MIDI::SetControllerValue(event, value);
    event.SetTime(0.0);
    return true;
}

double CAudioPluginInternalsBase::InputCCToParamValue(int index, int value) const
{
    const IMIDICCSettings& settings = m_midiController.GetInputCCSettings();
    // An index outside either list gives 0.0. Otherwise the value is scaled to 0 to 1 before the
    // mapping, so 127 enters as 1.0.
    if (index < 0 || index >= settings.GetCount() || index >= m_inputParamInfos.GetCount())
        return 0.0;
    return ControlToParamValue(m_inputParamInfos.GetItem(index), settings.GetItem(index), value * kControlScale);
}

int CAudioPluginInternalsBase::OutputParamValueToCC(int index, double value) const
{
    const IMIDICCSettings& settings = m_midiController.GetOutputCCSettings();
    if (index < 0 || index >= settings.GetCount() || index >= m_outputParamInfos->GetCount())
        return 0;
    const double control = ParamValueToControl(m_outputParamInfos->GetItem(index), settings.GetItem(index), value);
    const double scaled = control * 127.0;
    // Tested before the cast, because a double too large for an int must not be converted. Below
    // that, values are rounded: 63.5 gives 64 and 126.4 gives 126.
    if (scaled >= 127.0)
        return 127;
    // Below 0 (a curve that overshoots) and not a number give 0.
    return scaled > 0.0 ? static_cast<int>(scaled + 0.5) : 0;
}

// ---------------------------------------------------------------------------
// Shutdown

void CAudioPluginInternalsBase::Shutdown()
{
    // May be called ahead of the destructor, which calls it again; the second call then returns
    // here.
    if (m_shutDown)
        return;

    // The timers stop first, because OnIdleRefreshTimer uses the filter without a null check and
    // must not run once the filter is deleted.
    StopTimer(m_releaseTimer);
    StopTimer(m_idleTimer);
    StopTimer(m_programChangeTimer);
    m_messageLoop.Stop();

    // The host's notifier and the state command come off every input object before the values are
    // taken apart, so this clean-up reports no changes through them.
    ForEachInputObject([this](auto& factory) {
        if (m_hostNotifier != nullptr)
            factory.GetValueChangedEvent().DisconnectAll(m_hostNotifier);
        factory.GetValueChangedEvent().DisconnectAll(&m_stateChangedCommand);
    });
    {
        Core::CAutoLock guard(m_inputsLock);
        for (int i = 0; i < m_inputCustomProperties.GetCount(); ++i)
        {
            if (const DSP::ICustomPropertyItem* item = m_inputCustomProperties.GetFactory(i).GetCurrentItem())
                DisconnectHostedValue(item->GetValue(), true);
        }
    }
    if (m_filter != nullptr)
    {
        // These values belong to the filter, so they have to be disconnected while it still
        // exists.
        const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>& outputs =
            m_filter->GetOutputCustomProperties();
        for (int i = 0; i < outputs.GetCount(); ++i)
            DisconnectHostedValue(outputs.GetValue(i), false);
    }
    m_hostOutputCommand.store(nullptr);

    if (m_gui != nullptr)
    {
        m_gui->GetStateChangedEvent().DisconnectAll(&m_stateChangedCommand);
        // From here the GUI holds no pointers into the core. The GUI object itself lives on until
        // the destructor deletes it.
        m_gui->SetConnections(nullptr);
    }
    // The plug-in model lets go of the core's objects before the filter
    // goes: its proxies may still copy an output object, which refers to the
    // filter's own value.
    m_model.GetStateChangedEvent().DisconnectAll(&m_stateChangedCommand);
    m_model.SetConnections(nullptr);

    delete m_filter;
    m_filter = nullptr;
    // The input values are let go after the filter that was given them, so it does not outlive
    // values it may still refer to.
    m_inputValues.ReleaseValues();

    // The option is turned off for this one call, so that ReleaseRetiredValues includes the custom
    // properties, and is then restored.
    const bool guiDrivenRelease = m_options.guiDrivenRelease;
    m_options.guiDrivenRelease = false;
    // No GUI call may follow to free these values, so the tie to its thread is removed before they
    // are released from here.
    for (int i = 0; i < m_inputCustomProperties.GetCount(); ++i)
        m_inputCustomProperties.GetFactory(i).ClearReleaseThread();
    ReleaseRetiredValues();
    m_options.guiDrivenRelease = guiDrivenRelease;

    m_shutDown = true;
}

// ---------------------------------------------------------------------------

CAudioPluginInternals::CAudioPluginInternals(const CAudioPluginDefinition& definition)
    : CAudioPluginInternalsBase(definition, GetProcessConfig(definition.packageInfo))
{
}

// The package matters only in the first call of the process. Later instances share the
// configuration built from it, whatever package they pass.
CAudioPluginInternals::CProcessConfig& CAudioPluginInternals::GetProcessConfig(const IPackageInfo* package)
{
    // Built by the first caller (C++ makes that one initialisation safe
    // between threads) and released when the process ends.
    static CProcessConfig config(package);
    return config;
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
