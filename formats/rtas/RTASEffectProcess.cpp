/*
 * Bridges the RTAS host's calls to the plug-in core, which owns the filter, parameters and state.
 * The constructor starts the core and numbers the parameters, DefineControls turns them into host
 * controls, and Initialize picks the channel layout and restarts processing at the host's rate.
 * Render then runs once per block: it collects MIDI, points the stream arrays at the host's
 * buffers, processes under the core's lock and publishes output values when they are due. One
 * numbering runs through all of it: controls count from 1, input parameters first, output
 * parameters after them.
 */
#include "formats/rtas/RTASEffectProcess.h"

#include "audio/plugin/ChannelCounts.h"
#include "audio/plugin/ProductHooks.h"
#include "formats/rtas/RTASMIDITarget.h"
#include "formats/rtas/RTASProcessGroup.h"
#include "formats/rtas/RTASTransportInfo.h"
#include "formats/rtas/RTASPluginViewHelper.h"
#include "formats/rtas/RTASViewHelper.h"

#include <algorithm>
#include <cmath>

// A process that hosts the bridge without the product's editor (a renderer)
// lacks the editor hook: the plug-in then has no editor.
#pragma weak CreatePluginGUI
#include <cstring>

namespace TavrelExt {
namespace RTASPlugin {

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStream;
using Tavrel::Audio::DSP::IIOConfiguration;
using Tavrel::Audio::DSP::IProcessInfo;

namespace {

// About -200 dB relative to a full scale of 1.0 (20 * log10(1e-10)); a sample has to exceed it to
// count as signal.
const double kSilenceLevel = 1e-10;
// 'bypa'
const uint32_t kBypassControlId = 0x62797061u;
// Used by Initialize when the host reports a block size of 0 or less.
const int kDefaultHostBlockSize = 32;

Tavrel::Audio::Plugin::CAudioPluginDefinition MakeDefinition()
{
    Tavrel::Audio::Plugin::CAudioPluginDefinition definition;
    definition.filter = TakeModuleFilter();
    // The weak symbol's address is null when the hook was not linked in, so it has to be tested
    // before the call. A null gui later leaves m_viewHelper empty.
    definition.gui = &::CreatePluginGUI != nullptr ? ::CreatePluginGUI() : nullptr;
    definition.productInfo = &GetPluginProductInfo();
    definition.packageInfo = &GetPluginPackageInfo();
    definition.refreshRate = GetDefaultOutputDataRefreshRate();
    definition.options = GetPluginOptions();
    return definition;
}

// Sums the channels of up to count buses from first, stopping at the end of the list. With buses
// of 2, 1 and 2 channels, first 0 and count 2 give 3; an empty list gives 0.
int BusChannels(const Tavrel::Containers::IVector<Tavrel::Audio::DSP::IBusInfo>& buses, int first, int count)
{
    int channels = 0;
    for (int i = first; i < buses.GetCount() && i < first + count; ++i)
        channels += buses.GetItem(i).GetChannelsCount();
    return channels;
}

// Stops at the first sample above the level, so a block with signal is usually settled early. A
// count of 0 gives false, which Render treats as silence.
bool AnyAbove(const float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        if (std::fabs(static_cast<double>(samples[i])) > kSilenceLevel)
            return true;
    return false;
}

} // namespace

void GetStreamArraySizes(const IProcessInfo& info, int& inputs, int& outputs)
{
    // One stream per channel of the widest configuration, so that an
    // alternative wider than the main one never runs past the arrays.
    inputs = info.GetInputs().GetCount();
    // The process info is itself a configuration, so its own counts are the starting point and
    // also the answer when there are no alternatives. Inputs and outputs are widened separately: 2
    // in and 2 out with alternatives of 4/2 and 1/6 give 4 and 6.
    outputs = info.GetOutputs().GetCount();
    for (int i = 0; i < info.GetIOConfigurations().GetCount(); ++i)
    {
        const IIOConfiguration& configuration = info.GetIOConfigurations().GetItem(i);
        inputs = std::max(inputs, configuration.GetInputs().GetCount());
        outputs = std::max(outputs, configuration.GetOutputs().GetCount());
    }
}

// Brings the core up far enough to be described to the host: the filter is initialised at a
// provisional 44100 Hz, then the stream arrays and parameter adapters are sized from what it
// reports. The real rate, block size and layout follow in Initialize.
CRTASEffectProcess::CRTASEffectProcess()
    : m_core(MakeDefinition()),
      m_chunkId(GetManufacturerCode()),
      m_inputStreams(nullptr),
      m_outputStreams(nullptr),
      m_inputStreamsCount(0),
      m_outputStreamsCount(0),
      m_zeroSample(0.0f),
      m_scratchSample(0.0f),
      m_midiInput(nullptr),
      m_midiOutput(nullptr),
      m_transport(nullptr),
      m_midiCreated(false),
      m_controlsDefined(false),
      m_blockEventsView(m_blockEvents),
      m_hostOutputCount(0),
      m_sideChainPresent(false),
      m_pageTable(nullptr),
      m_pageTableCount(0),
      m_stateListener(this, &CRTASEffectProcess::OnStateChanged),
      m_stateListenerConnected(false)
{
    std::memset(m_midiBuffer, 0, sizeof(m_midiBuffer));
    Tavrel::Audio::DSP::IFilter& filter = *m_core.GetFilter();

    CAudioInitSettings init;
    init.applyDefaults = true;
    init.maxBlockSize = -1;
    init.variationPointsCount = 2;
    // Filter calls that touch processing state are bracketed by the core's processing lock, here
    // as in Render and PublishOutputs.
    m_core.LockProcessing();
    filter.Init(44100.0, init);
    m_core.UnlockProcessing();

    // The host shows the saved state under the maker's name.
    Tavrel::Core::CCharString chunkLabel(m_core.GetProductInfo().GetVendor());
    chunkLabel.Append(" Plugin State");
    RegisterChunk(m_chunkId, chunkLabel.GetString(), -152);

    // Sized once for the widest layout and not grown later; Render clamps its stream counts to
    // these sizes. A side without channels keeps its null array and a count of 0.
    int inputs = 0;
    int outputs = 0;
    GetStreamArraySizes(filter.GetProcessInfo(), inputs, outputs);
    if (inputs > 0)
    {
        m_inputStreams = new CAudioStream[inputs];
        m_inputStreamsCount = inputs;
    }
    if (outputs > 0)
    {
        m_outputStreams = new CAudioStream[outputs];
        m_outputStreamsCount = outputs;
    }
    m_inputView.Attach(m_inputStreams);
    m_outputView.Attach(m_outputStreams);

    Tavrel::Audio::Plugin::CMIDIController& midi = m_core.GetMIDIController();
    // The last argument is the first control number. Inputs start at 1 and outputs follow
    // directly: with 5 input parameters the outputs start at 6. DefineControls must add controls
    // in this order, and UpdateControlValue relies on it to find the adapter.
    m_inputAdapters.Init(this, m_core.GetInputParamInfos(), &midi.GetInputCCSettings(), 1);
    m_outputAdapters.Init(this, m_core.GetOutputParamInfos(), &midi.GetOutputCCSettings(),
                          m_core.GetInputParamInfos().GetCount() + 1);
    m_core.ConnectHost(&m_inputAdapters, &m_outputAdapters, nullptr, nullptr);

    m_outputCCEvent.SetLength(3);
    // Grown to the block limit once and then emptied, so the one-by-one growth in ReceiveMIDI
    // stays within a size already reached here.
    m_blockEvents.SetSize(kMaxBlockEvents, false);
    m_blockEvents.SetSize(0, false);

    if (Tavrel::Audio::Plugin::IPluginGUI* gui = m_core.GetGUI())
        m_viewHelper.reset(new CRTASPluginViewHelper(*gui, *this));
}

CRTASEffectProcess::~CRTASEffectProcess()
{
    // The editor's window goes before the core that owns the editor.
    m_viewHelper.reset();
    // TearDownMIDI is called only if DefineControls saw SetupMIDI succeed, and the nodes are
    // deleted only after the teardown has returned 0.
    if (m_midiCreated && TearDownMIDI() == 0)
    {
        delete m_midiInput;
        delete m_midiOutput;
        m_midiInput = nullptr;
        m_midiOutput = nullptr;
    }
    delete m_transport;
    // The core shuts down while the stream arrays still exist, since the views attached to them do
    // not own them.
    m_core.Shutdown();
    delete[] m_inputStreams;
    delete[] m_outputStreams;
    delete[] m_pageTable;
    if (m_stateListenerConnected)
        m_core.GetStateChangedEvent().DisconnectAll(&m_stateListener);
}

// Falls back to the process info, which is itself a configuration, when no alternative matches the
// host. Callers therefore get a usable layout in either case.
const IIOConfiguration& CRTASEffectProcess::GetHostConfiguration() const
{
    const IProcessInfo& info = m_core.GetFilter()->GetProcessInfo();
    const int index = FindHostConfiguration();
    if (index >= 0 && index < info.GetIOConfigurations().GetCount())
        return info.GetIOConfigurations().GetItem(index);
    return info;
}

// Returns the index of the first supported alternative whose main buses match the host's channel
// counts, or -1 if there are no alternatives or none matches. The index goes straight into
// CAudioInitSettings.
int CRTASEffectProcess::FindHostConfiguration() const
{
    const IProcessInfo& info = m_core.GetFilter()->GetProcessInfo();
    if (info.GetIOConfigurations().GetCount() == 0)
        return -1;
    const Tavrel::Core::Array<int> list = Tavrel::Audio::Plugin::GetSupportedChannelConfigurations(info);
    for (int i = 0; i < list.GetSize(); ++i)
    {
        const int index = list[i];
        if (index < 0 || index >= info.GetIOConfigurations().GetCount())
            continue;
        const IIOConfiguration& configuration = info.GetIOConfigurations().GetItem(index);
        int inputs = configuration.GetInputs().GetCount();
        int outputs = configuration.GetOutputs().GetCount();
        // Only the main bus is compared with the host's counts. A layout with a stereo main input
        // and a mono side chain has 3 inputs in total but still matches a host with 2. Without
        // buses the total count stands in.
        if (configuration.GetInputBusses().GetCount() > 0)
            inputs = configuration.GetInputBusses().GetItem(0).GetChannelsCount();
        if (configuration.GetOutputBusses().GetCount() > 0)
            outputs = configuration.GetOutputBusses().GetItem(0).GetChannelsCount();
        Tavrel::Audio::Plugin::ResolveDefaultChannelCounts(inputs, outputs);
        if (inputs == GetInputsCount() && outputs == GetOutputsCount())
            return index;
    }
    return -1;
}

// Declares stems, controls and MIDI nodes to the host. The flag makes a repeated call do nothing,
// so controls are not added twice.
void CRTASEffectProcess::DefineControls()
{
    if (m_controlsDefined)
        return;
    m_controlsDefined = true;

    // Further output buses become auxiliary output stems.
    const IIOConfiguration& configuration = GetHostConfiguration();
    const Tavrel::Containers::IVector<Tavrel::Audio::DSP::IBusInfo>& outputBuses = configuration.GetOutputBusses();
    if (outputBuses.GetCount() >= 2)
    {
        const int firstChannels = outputBuses.GetItem(0).GetChannelsCount();
        // Channel numbers count from 1, so the first auxiliary stem starts right after the main
        // bus. For buses of 2, 2 and 1 channels the stems start at 3 and 5.
        int firstChannel = firstChannels + 1;
        for (int i = 1; i < outputBuses.GetCount(); ++i)
        {
            const Tavrel::Audio::DSP::IBusInfo& bus = outputBuses.GetItem(i);
            const int channels = bus.GetChannelsCount();
            // A bus as wide as the main one takes the main stem's own format; other widths are
            // looked up by channel count.
            const int32_t stem = channels == firstChannels ? GetOutputStemFormat() : GetStemFormat(channels, 0);
            char name[255];
            const char* busName = bus.GetName() != nullptr ? bus.GetName() : "";
            std::strncpy(name, busName, sizeof(name) - 1);
            // strncpy writes no terminator when the name fills the room, so a long bus name is cut
            // at 254 characters and ended here.
            name[sizeof(name) - 1] = '\0';
            AddAuxOutputStem(CAOSInfo(stem, firstChannel, name, 1));
            firstChannel += channels;
        }
    }

    // Controls: 'bypa' first, then the inputs, then the outputs.
    const int inputs = m_inputAdapters.GetCount();
    const int outputs = m_outputAdapters.GetCount();
    // Remembers the controls until Initialize can give them default values. Entry 0 stays null
    // because the bypass control takes the place of the first input adapter.
    m_controlTable.assign(static_cast<std::size_t>(inputs + outputs), nullptr);
    AddControl(new CPluginControl_OnOff(kBypassControlId, "Bypass\nByp", false, true));
    // The bypass control was added first, so its number is 1. UpdateControlValue tests for the
    // same number.
    SetBypassControl(1);
    // Starts at 1 because the bypass control already stands for adapter 0; starting at 0 would
    // shift every later control by one against the adapters' numbers.
    for (int i = 1; i < inputs; ++i)
    {
        CRTASPluginControl* control = new CRTASPluginControl(m_inputAdapters.GetAdapter(i), false);
        AddControl(control);
        m_controlTable[static_cast<std::size_t>(i)] = control;
    }
    for (int j = 0; j < outputs; ++j)
    {
        CRTASPluginControl* control = new CRTASPluginControl(m_outputAdapters.GetAdapter(j), true);
        AddControl(control);
        AddReservedControlId(control->GetID());
        m_controlTable[static_cast<std::size_t>(inputs + j)] = control;
    }

    if (SetupMIDI() == 0)
    {
        m_midiCreated = true;
        const char* product = m_core.GetProductInfo().GetName();
        std::string name(product != nullptr ? product : "");
        // The node is given m_midiBuffer, where ReceiveMIDI finds the records after each fetch.
        m_midiInput = new CEffectMIDIOtherBufferedNode(GetMIDIContext(), name.c_str(), m_midiBuffer,
                                                       kMIDINodeCapacity, 0);
        // A node that fails to open is dropped and its pointer set to null, which ReceiveMIDI,
        // PublishOutputs and Render test for. The plug-in then runs without that direction of
        // MIDI.
        if (m_midiInput->Open(0xffff, 1) != 0)
        {
            delete m_midiInput;
            m_midiInput = nullptr;
        }
        const std::string outputName = name + " Out";
        m_midiOutput = new CEffectMIDIRTASBufferedOutputNode(GetMIDIContext(), outputName.c_str(), kMIDINodeCapacity);
        if (m_midiOutput->Open(0xffff) != 0)
        {
            delete m_midiOutput;
            m_midiOutput = nullptr;
        }
        // Created only when MIDI setup succeeded; otherwise the pointer stays null and Render
        // passes no transport to the filter.
        m_transport = new CTransportAccess(*this);
    }

    m_core.GetStateChangedEvent().Connect(m_stateListener);
    m_stateListenerConnected = true;
}

// Restarts the core with the host's rate, block size and matching layout, then takes the resulting
// parameter values as the controls' defaults.
int32_t CRTASEffectProcess::Initialize()
{
    CEffectProcess::Initialize();

    const int rate = GetSampleRate();
    const int index = FindHostConfiguration();
    const IIOConfiguration& configuration = GetHostConfiguration();
    m_sideChainPresent = Tavrel::Audio::Plugin::HasSideChainInput(configuration);

    int outputs = configuration.GetOutputs().GetCount();
    // Outputs count every bus, since the auxiliary stems carry the further ones. Inputs count at
    // most two buses, the main one and the side chain.
    if (configuration.GetOutputBusses().GetCount() > 0)
        outputs = BusChannels(configuration.GetOutputBusses(), 0, configuration.GetOutputBusses().GetCount());
    int inputs = GetInputsCount();
    if (configuration.GetInputBusses().GetCount() > 0)
        inputs = BusChannels(configuration.GetInputBusses(), 0, 2);

    CAudioInitSettings init;
    init.applyDefaults = true;
    init.maxBlockSize = GetMaxBlockSize() > 0 ? GetMaxBlockSize() : kDefaultHostBlockSize;
    init.variationPointsCount = 1;
    init.ioConfigurationIndex = index;
    init.inputsCount = inputs;
    init.outputsCount = outputs;
    m_core.InitProcessing(rate, init);

    // Includes the auxiliary channels: a stereo track with a 6-channel layout gives 6. Render uses
    // this as the number of output buffers it may touch.
    m_hostOutputCount = std::max(GetOutputsCount(), outputs);

    const int inputAdapters = m_inputAdapters.GetCount();
    // Runs after InitProcessing has applied the defaults, so the adapters' current values are the
    // ones to record. Entries below the input count belong to input adapters, the rest to output
    // adapters.
    for (std::size_t i = 0; i < m_controlTable.size(); ++i)
    {
        CRTASPluginControl* control = static_cast<CRTASPluginControl*>(m_controlTable[i]);
        if (control == nullptr)
            continue;
        const int entry = static_cast<int>(i);
        control->SetDefaultValue(entry < inputAdapters ? m_inputAdapters.GetAdapter(entry).GetValue()
                                                       : m_outputAdapters.GetAdapter(entry - inputAdapters).GetValue());
    }
    // Once cleared, a later Initialize finds no entries and leaves the controls' defaults as they
    // are.
    m_controlTable.clear();
    return 0;
}

int32_t CRTASEffectProcess::SetSampleRate(int32_t sampleRate)
{
    const int32_t previous = GetSampleRate();
    const int32_t result = CEffectProcess::SetSampleRate(sampleRate);
    // The base class may keep the old rate, so the core restarts only if the rate really changed.
    // Defaults are not applied this time, unlike in Initialize.
    if (GetSampleRate() != previous)
    {
        CAudioInitSettings init;
        init.applyDefaults = false;
        init.maxBlockSize = -1;
        init.variationPointsCount = 1;
        init.ioConfigurationIndex = FindHostConfiguration();
        m_core.InitProcessing(GetSampleRate(), init);
    }
    return result;
}

int32_t CRTASEffectProcess::GetLatency(int32_t* samples)
{
    if (samples != nullptr)
        *samples = m_core.GetBypassManager().GetLatency();
    return 0;
}

// Builds the table on the first request that finds any controls and returns the same one
// afterwards; this object owns it until its destructor. Without controls the result is null with a
// count of 0, and the next request tries again.
const int16_t* CRTASEffectProcess::GetControlPageTable(uint32_t type, int32_t* count)
{
    if (type != kPageTableType)
        return CProcess::GetControlPageTable(type, count);
    if (m_pageTable == nullptr)
    {
        const int controls = GetControlsCount();
        if (controls > 0)
        {
            // Eight controls go on a page, rounded up, and each page takes 16 words after a 3-word
            // head. 19 controls give 3 pages and 53 words.
            const int pages = (controls + 7) / 8;
            const int size = 16 * pages + 5;
            // The parentheses zero the array, so the words not filled below stay 0.
            int16_t* table = new int16_t[static_cast<std::size_t>(size)]();
            table[0] = 16;
            table[1] = static_cast<int16_t>(pages);
            table[2] = static_cast<int16_t>(16 * pages);
            for (int control = 1; control <= controls; ++control)
            {
                const int page = (control - 1) / 8;
                // Control 10 falls on page 1 in slot 1 and is written to word 3 + 16 + 1 = 20.
                table[3 + 16 * page + (control - 1) % 8] = static_cast<int16_t>(control);
            }
            m_pageTable = table;
            m_pageTableCount = size;
        }
    }
    if (count != nullptr)
        *count = m_pageTable != nullptr ? m_pageTableCount : 0;
    return m_pageTable;
}

void CRTASEffectProcess::UpdateControlValue(int32_t control, int32_t value)
{
    // With 5 inputs and 2 outputs, control 5 goes to input adapter 4, controls 6 and 7 to output
    // adapters 0 and 1, and 8 to none. Control 1 both switches the bypass and reaches input
    // adapter 0. The base class is told in every case.
    const int inputs = m_inputAdapters.GetCount();
    const int outputs = m_outputAdapters.GetCount();
    if (control == 1)
        SetBypassed(value > 0);
    // Control numbers start at 1: 0 and below belong to no adapter.
    if (control >= 1 && control <= inputs)
        m_inputAdapters.GetAdapter(control - 1).SetHostValue(value);
    else if (control > inputs && static_cast<int64_t>(control) - inputs <= outputs)
        m_outputAdapters.GetAdapter(control - inputs - 1).SetHostValue(value);
    CProcess::UpdateControlValue(control, value);
}

// Moves the block's queued MIDI into m_blockEvents for the filter and lets the core act on it.
// Render calls it before the bypass state and the parameter variations are prepared, so controller
// changes count for the same block.
void CRTASEffectProcess::ReceiveMIDI(int samples)
{
    CMIDIContext* context = GetMIDIContext();
    if (m_midiInput == nullptr || context == nullptr)
        return;
    // The routing may change while running, so the node is brought up to date before anything is
    // fetched.
    if (m_midiInput->GetRouting() != context->GetRouting())
        m_midiInput->UpdateRouting(context->GetRouting());

    bool controlChange = false;
    // Fetch by the buffer's size until the node has nothing left, so no
    // record beyond the buffer is ever read; a block takes at most what the
    // node holds, so a host that keeps queueing cannot hold the block up.
    for (int fetch = 0; fetch < kMIDINodeCapacity / kMIDIBufferRecords; ++fetch)
    {
        const int32_t fetched = m_midiInput->FetchRecords(samples, kMIDIBufferRecords);
        if (fetched <= 0)
            break;
        const int count = std::min<int32_t>(fetched, kMIDIBufferRecords);
        for (int i = 0; i < count; ++i)
        {
            const SMIDIRecord& record = m_midiBuffer[i];
            // A record holds at most four data bytes, whatever its length says.
            const int length = std::max(0, std::min<int32_t>(record.length, 4));
            uint8_t* data = m_inputEvent.GetData();
            for (int b = 0; b < 4; ++b)
                data[b] = record.data[b];
            m_inputEvent.SetLength(length);
            m_inputEvent.SetTime(static_cast<double>(record.time));
            const int stored = m_blockEvents.GetSize();
            // Events past the limit are left out of the filter's list but still reach the core
            // below, so their controller changes are not lost.
            if (stored < kMaxBlockEvents)
            {
                m_blockEvents.SetSize(stored + 1, false);
                m_blockEvents[stored] = m_inputEvent;
            }
            // The call stands left of the || on purpose: the other way round, one controller
            // change would keep the remaining events from being processed.
            controlChange = m_core.ProcessMIDIEvent(m_inputEvent, m_ccMessage) || controlChange;
        }
        // A fetch that did not fill the buffer means the node is empty.
        if (fetched < kMIDIBufferRecords)
            break;
    }
    // Published once after the loop rather than per event, so listeners see the message left by
    // the block's last processed events.
    if (controlChange)
        m_core.GetMIDIController().GetLastCCMessage().Set(m_ccMessage, true);
}

// Has the filter refresh its output parameters and passes them to the host controls, to MIDI and
// to the core's own outputs. It takes the processing lock itself, so Render calls it after
// releasing its own.
void CRTASEffectProcess::PublishOutputs()
{
    Tavrel::Audio::DSP::IFilter& filter = *m_core.GetFilter();
    m_core.LockProcessing();
    filter.UpdateOutputParams();
    m_core.UnlockProcessing();

    const Tavrel::Containers::IConstValueVector<double>& values = filter.GetOutputParamValues();
    const Tavrel::Audio::Plugin::IMIDICCSettings& settings = m_core.GetMIDIController().GetOutputCCSettings();
    int count = filter.GetOutputParamInfos().GetCount();
    // The three lists are sized separately, so only indexes present in all of them are used.
    count = std::min(count, std::min(values.GetCount(), m_outputAdapters.GetCount()));
    for (int i = 0; i < count; ++i)
    {
        const double value = values.GetValue(i);
        CRTASParamAdapter& adapter = m_outputAdapters.GetAdapter(i);
        // The output's setting decides the route: with automation enabled the value is set like an
        // ordinary control value, otherwise through the adapter's output path.
        if (i < settings.GetCount() && settings.GetItem(i).IsAutomationEnabled())
            adapter.SetValue(value);
        else
            adapter.SetOutputValue(value);
        if (m_midiOutput != nullptr && m_core.GetOutputCCEvent(i, m_outputCCEvent))
        {
            SMIDIRecord record;
            // The record is cleared first, so bytes not covered by a shorter event are sent as 0.
            std::memset(&record, 0, sizeof(record));
            record.time = 0;
            record.length = 3;
            const int length = std::min(m_outputCCEvent.GetLength(), 3);
            for (int b = 0; b < length; ++b)
                record.data[b] = m_outputCCEvent.GetData()[b];
            m_midiOutput->SendRecord(record);
        }
    }
    // An update that did not go through stays pending, and Render tries again at the end of each
    // block until it succeeds.
    m_core.SetOutputsPublicationPending(!m_core.UpdateOutputs(false));
}

// Processes one block. Input streams are filled in order from the host's inputs, the side chain
// and a constant zero; outputs beyond the host's buffers go to a scratch sample. A null inputs or
// outputs pointer counts as no channels on that side.
void CRTASEffectProcess::Render(float** inputs, float** outputs, int32_t samples)
{
    const int n = samples > 0 ? samples : 0;
    ReceiveMIDI(n);
    m_core.GetBypassManager().SetBypass(IsBypassed());

    Tavrel::Audio::DSP::IFilter& filter = *m_core.GetFilter();
    const IIOConfiguration& current = filter.GetIOConfiguration();
    // Never more streams than the arrays hold.
    const int nIn = std::min(current.GetInputs().GetCount(), m_inputStreamsCount);
    const int nOut = std::min(current.GetOutputs().GetCount(), m_outputStreamsCount);
    const int sc = current.GetInputBusses().GetCount() >= 2 ? current.GetInputBusses().GetItem(1).GetChannelsCount() : 0;
    const int hostInputs = inputs != nullptr ? GetInputsCount() : 0;

    // With 4 input streams, 2 host inputs and a 2-channel side chain, streams 0 and 1 read the
    // host and 2 and 3 the side chain. If the side chain is not connected, 2 and 3 read zeros.
    const int direct = std::min(nIn, hostInputs);
    int stream = 0;
    for (; stream < direct; ++stream)
        m_inputStreams[stream].SetBuffer(inputs[stream], n, 1);
    const float* sideChain = nullptr;
    if (m_sideChainPresent && inputs != nullptr && IsSideChainConnected())
    {
        // The side chain's input number counts from 1. Its single buffer feeds every channel of
        // the side chain bus.
        sideChain = inputs[GetSideChainInput() - 1];
        for (int i = 0; i < sc && stream < nIn; ++i, ++stream)
            m_inputStreams[stream].SetBuffer(const_cast<float*>(sideChain), n, 1);
    }
    // A step of 0 makes all n reads hit the one zero sample, so a missing input needs no buffer of
    // its own, whatever the block size.
    for (; stream < nIn; ++stream)
        m_inputStreams[stream].SetBuffer(&m_zeroSample, n, 0);

    const int hostOutputs = outputs != nullptr ? m_hostOutputCount : 0;
    // Every output stream gets a valid target, so the filter can write its full layout. Surplus
    // channels overwrite one scratch sample n times.
    for (int i = 0; i < nOut; ++i)
    {
        if (i < hostOutputs)
            m_outputStreams[i].SetBuffer(outputs[i], n, 1);
        else
            m_outputStreams[i].SetBuffer(&m_scratchSample, n, 0);
        m_outputStreams[i].SetSilent(false);
    }

    bool silent = true;
    // Only real host buffers are examined; the zero-filled streams cannot hold signal.
    for (int i = 0; i < direct && silent; ++i)
        silent = !AnyAbove(inputs[i], n);
    if (silent && sideChain != nullptr)
        silent = !AnyAbove(sideChain, n);

    m_inputView.SetCount(nIn);
    m_outputView.SetCount(nOut);
    // Comes after ReceiveMIDI, so parameter changes from this block's MIDI can be included. The
    // returned variations are committed once processing is done.
    Tavrel::Audio::DSP::CFilterPropertiesVariations* variations = m_core.PrepareBlockInputs(n);

    CRTASMIDITarget midiOutput(m_midiOutput, n);
    Tavrel::Audio::DSP::CProcessingBlock block;
    block.inputs = &m_inputView;
    block.outputs = &m_outputView;
    block.samplesCount = n;
    block.propertiesVariations = variations;
    block.midiInput = &m_blockEventsView;
    if (m_midiOutput != nullptr)
        block.midiOutput = &midiOutput;
    CRTASTransportInfo transport(m_transport, m_core.GetSampleRate().GetValue());
    if (m_transport != nullptr)
        block.transport = &transport;

    m_core.LockProcessing();
    // A filter without inputs, such as a generator, would count as silent all the time, so it
    // takes the normal path regardless.
    if (silent && nIn != 0)
        m_core.GetBypassManager().ProcessSilentInput(block);
    else
        m_core.GetBypassManager().Process(block);
    m_core.UnlockProcessing();

    m_core.AdvanceOutputSync(n);
    if (variations != nullptr)
        variations->CommitChanges();

    // A filter without outputs leaves the host's buffers unwritten, so the input is passed through
    // and channels without an input are zeroed.
    if (current.GetOutputs().GetCount() == 0 && outputs != nullptr)
    {
        for (int i = 0; i < m_hostOutputCount; ++i)
        {
            // memmove, because the host may give the same buffer for input and output.
            if (inputs != nullptr && i < GetInputsCount())
                std::memmove(outputs[i], inputs[i], sizeof(float) * static_cast<std::size_t>(n));
            else
                std::fill(outputs[i], outputs[i] + n, 0.0f);
        }
    }

    // AdvanceOutputSync has counted this block's samples; outputs are published only when the
    // refresh interval has passed, not on every block.
    Tavrel::Audio::DSP::IOutputDataSync& sync = m_core.GetOutputDataSync();
    if (sync.IsDue())
    {
        sync.Reset();
        PublishOutputs();
    }
    if (m_core.IsOutputsPublicationPending())
        m_core.SetOutputsPublicationPending(!m_core.UpdateOutputs(false));

    // Emptied last, because the filter reads these events through m_blockEventsView while it
    // processes. The next block starts with an empty list.
    m_blockEvents.SetSize(0, false);
}

} // namespace RTASPlugin
} // namespace TavrelExt
