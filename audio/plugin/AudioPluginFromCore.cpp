/*
 * Puts a plug-in core behind the interface hosts use: the processor works on the core's filter,
 * the plug-in hands state and programs to the core, and the editor wraps the core's GUI. Where
 * both of the core's guards are held, the activity bracket (BeginProcessing, EndProcessing) is
 * outside and the processing lock inside, around the work on the filter. Init, Reinit and a block
 * whose output sync is due all end in PublishOutputs. Host-side parameters form one list, inputs
 * first with "Bypass" at index 0, then the outputs.
 */
#include "audio/plugin/AudioPluginFromCore.h"

#include "audio/plugin/SharedPluginInternals.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/MIDIEventBuffer.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// A sample at or below this magnitude counts as silence.
const float kSilenceThreshold = 1e-10f;

// Runs the bracketed calls while no block (and no idle refresh) runs.
class CProcessingActivityScope
{
public:
    // The destructor ends the bracket, so it closes on every way out of Init and Reinit, and only
    // after their PublishOutputs call has run inside it.
    explicit CProcessingActivityScope(CAudioPluginInternalsBase& core) : m_core(core) { m_core.BeginProcessing(); }
    CProcessingActivityScope(const CProcessingActivityScope&) = delete;
    CProcessingActivityScope& operator=(const CProcessingActivityScope&) = delete;
    ~CProcessingActivityScope() { m_core.EndProcessing(); }

private:
    CAudioPluginInternalsBase& m_core;
};

} // namespace

// ---------------------------------------------------------------------------
// CPluginEditor

bool CPluginEditor::Open(void* parent)
{
    // The answer is kept aside because SetVisible has to follow Open, and it runs whatever Open
    // returned.
    const bool opened = m_gui->Open(parent);
    m_gui->SetVisible(true);
    return opened;
}

// ---------------------------------------------------------------------------
// CAudioProcessor

CAudioPluginFromCore::CAudioProcessor::CAudioProcessor(CAudioPluginInternalsBase& core)
    : m_core(&core),
      m_params(core.GetInputParamInfos(), core.GetOutputParamInfos()),
      m_notifier(this, &CAudioProcessor::OnParamChanged),
      m_sampleRate(0.0),
      m_outputCommand(this, &CAudioProcessor::PublishOutputParams),
      m_publications(0)
{
    // These values hold until the first Init replaces them; a Reinit before that would pass them
    // to the core with a sample rate of 0.0.
    m_setup.applyDefaults = true;
    m_setup.maxBlockSize = -1;
    m_setup.variationPointsCount = 2;
    m_setup.ioConfigurationIndex = -1;
    m_setup.inputsCount = -1;
    m_setup.outputsCount = -1;

    core.ConnectHost(&m_params.GetInputs(), &m_params.GetOutputs(), &m_notifier, &m_outputCommand);
    core.LoadDefaultSettings();
    IHostInputParams& inputs = m_params.GetInputs();
    // Connected after the defaults are loaded, so that loading does not reach m_notifier through
    // these events. Index 0, "Bypass", is left out: Process reads it at every block instead.
    for (int i = 1; i < inputs.GetCount(); ++i)
        inputs.GetItem(i).GetValueChangedEvent().Connect(m_notifier);
}

CAudioPluginFromCore::CAudioProcessor::~CAudioProcessor()
{
    IHostInputParams& inputs = m_params.GetInputs();
    for (int i = 1; i < inputs.GetCount(); ++i)
        inputs.GetItem(i).GetValueChangedEvent().DisconnectAll(&m_notifier);
    // The core was given the addresses of the parameters and commands held here, so it is shut
    // down in the body, before those members are destroyed.
    m_core->Shutdown();
}

const DSP::IProcessInfo& CAudioPluginFromCore::CAudioProcessor::GetProcessInfo() const
{
    return m_core->GetFilter()->GetProcessInfo();
}

const DSP::IIOConfiguration& CAudioPluginFromCore::CAudioProcessor::GetIOConfiguration() const
{
    return m_core->GetFilter()->GetIOConfiguration();
}

int CAudioPluginFromCore::CAudioProcessor::GetTailSize() const { return m_core->GetFilter()->GetTailSize(); }

int CAudioPluginFromCore::CAudioProcessor::GetLatency() const { return m_core->GetFilter()->GetLatency(); }

void CAudioPluginFromCore::CAudioProcessor::Init(double sampleRate, const DSP::CAudioInitSettings& settings)
{
    m_setup = settings;
    m_setup.applyDefaults = false;
    m_sampleRate = sampleRate;
    CProcessingActivityScope activity(*m_core);
    m_core->InitProcessing(sampleRate, settings);
    // There is no MIDI output outside a block, so the values are published without sending control
    // changes.
    PublishOutputs(nullptr);
}

void CAudioPluginFromCore::CAudioProcessor::Reinit()
{
    // The processing-activity lock keeps blocks and the idle refresh out for
    // the whole reinitialisation, which takes the processing lock around
    // each of its filter calls. Holding the processing lock across it as
    // well would take it before the activity lock and the outputs lock,
    // against the order every other thread follows: a deadlock with a block
    // in locked mode.
    CProcessingActivityScope activity(*m_core);
    m_core->InitProcessing(m_sampleRate, m_setup);
    PublishOutputs(nullptr);
}

void CAudioPluginFromCore::CAudioProcessor::Process(const DSP::CProcessingBlock& block)
{
    CAudioPluginInternalsBase& core = *m_core;
    DSP::IFilter& filter = *core.GetFilter();
    // Comes before the rest, so parameters moved by this block's MIDI are already in place when
    // bypass is read and the block's inputs are prepared.
    if (block.midiInput != nullptr && block.midiInput->GetCount() > 0)
        ProcessMIDIInput(*block.midiInput);

    // Ended by hand at the bottom of the method; a return added in between would leave the bracket
    // open.
    core.BeginProcessing();
    DSP::CFilterBypassManager& bypass = core.GetBypassManager();
    bypass.SetBypass(IsBypassed());

    // Stays true for a block without inputs, which therefore takes the silent path. Only channels
    // that both sides have are examined: with 2 filter inputs and 1 block input, just stream 0.
    // The loop stops at the first stream that is not silent.
    bool silent = true;
    if (block.inputs != nullptr)
    {
        int count = filter.GetIOConfiguration().GetInputs().GetCount();
        if (block.inputs->GetCount() < count)
            count = block.inputs->GetCount();
        for (int c = 0; c < count && silent; ++c)
            silent = DSP::IsStreamSilent(block.inputs->GetItem(c), kSilenceThreshold);
    }

    DSP::CFilterPropertiesVariations* variations = core.PrepareBlockInputs(block.samplesCount);
    // The caller's block is const, so the variations go into a copy. Variations supplied by the
    // caller win over the core's.
    DSP::CProcessingBlock copy = block;
    if (copy.propertiesVariations == nullptr)
        copy.propertiesVariations = variations;

    // Held only while the filter runs, and released before PublishOutputs, which takes the same
    // lock itself.
    core.LockProcessing();
    if (silent)
        bypass.ProcessSilentInput(copy);
    else
        bypass.Process(copy);
    core.UnlockProcessing();

    // Advanced before IsDue is asked, so the block that completes the interval is the one that
    // publishes. However long a block is, it publishes at most once.
    core.AdvanceOutputSync(block.samplesCount);
    // Committed only after the filter has run with them; null means there was nothing to commit.
    if (variations != nullptr)
        variations->CommitChanges();
    DSP::IOutputDataSync& sync = core.GetOutputDataSync();
    if (sync.IsDue())
    {
        sync.Reset();
        PublishOutputs(block.midiOutput);
    }
    core.EndProcessing();
}

void CAudioPluginFromCore::CAudioProcessor::ProcessMIDIInput(
    const Containers::IConstVector<MIDI::IConstMIDIEvent>& events)
{
    bool controlChange = false;
    // The call stands to the left of || so that every event is processed. With the operands
    // swapped, events after the first control change would be skipped.
    for (int i = 0; i < events.GetCount(); ++i)
        controlChange = m_core->ProcessMIDIEvent(events.GetItem(i), m_scratch) || controlChange;
    // The block's last control change, told once.
    if (controlChange)
        m_core->GetMIDIController().GetLastCCMessage().Set(m_scratch, true);
}

void CAudioPluginFromCore::CAudioProcessor::PublishOutputs(MIDI::IMIDITarget* target)
{
    CAudioPluginInternalsBase& core = *m_core;
    DSP::IFilter& filter = *core.GetFilter();
    // The lock covers only the filter's own update; copying to the host side follows after it is
    // released.
    core.LockProcessing();
    filter.UpdateOutputParams();
    core.UnlockProcessing();
    PublishOutputParams();
    // A false answer from UpdateOutputs marks the publication as still pending, and a true one
    // clears the mark.
    core.SetOutputsPublicationPending(!core.UpdateOutputs(false));
    if (target != nullptr)
    {
        const int count = core.GetOutputParamInfos().GetCount();
        for (int i = 0; i < count; ++i)
        {
            // Parameters without an event to send are skipped. The one event object is refilled on
            // each pass, so it is sent before the next parameter is looked at.
            if (core.GetOutputCCEvent(i, m_outputEvent))
                target->SendEvent(m_outputEvent);
        }
    }
    m_publications.fetch_add(1);
}

void CAudioPluginFromCore::CAudioProcessor::PublishOutputParams()
{
    const Containers::IConstValueVector<double>& values = m_core->GetFilter()->GetOutputParamValues();
    IHostInputParams& all = m_params.GetAll();
    // The outputs start right after the inputs: with 5 inputs and 2 outputs, `first` is 5, `count`
    // is 7 - 5 = 2, and items 5 and 6 are written. If the filter has fewer values, the remaining
    // items keep what they had.
    const int first = m_params.GetInputsCount();
    int count = all.GetCount() - first;
    if (values.GetCount() < count)
        count = values.GetCount();
    for (int i = 0; i < count; ++i)
        all.GetItem(first + i).SetValue(values.GetValue(i));
}

void CAudioPluginFromCore::CAudioProcessor::Activate()
{
    // Process holds this lock while the filter runs, so a Reset here, or the Terminate in
    // Deactivate, cannot fall in the middle of a block.
    m_core->LockProcessing();
    m_core->GetFilter()->Reset();
    m_core->UnlockProcessing();
}

void CAudioPluginFromCore::CAudioProcessor::Deactivate()
{
    m_core->LockProcessing();
    m_core->GetFilter()->Terminate();
    m_core->UnlockProcessing();
}

void CAudioPluginFromCore::CAudioProcessor::SetBypass(bool bypass)
{
    DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>& param = m_params.GetInputs().GetItem(0);
    // Has to be read before BeginCapture, after which the parameter would count as captured in any
    // case. It decides whether the gesture is ended here or left to whoever opened it.
    const bool captured = param.IsCaptured();
    param.BeginCapture();
    param.SetValue(bypass ? 1.0 : 0.0);
    if (!captured)
        param.EndCapture();
}

bool CAudioPluginFromCore::CAudioProcessor::IsBypassed() const
{
    // A host may write values between 0 and 1: 0.7 counts as bypassed, exactly 0.5 does not.
    return m_params.GetInputs().GetItem(0).GetValue() > 0.5;
}

void CAudioPluginFromCore::CAudioProcessor::SetParamValue(int index, double value)
{
    // Indexes the whole list, so 0 is "Bypass" and the outputs follow the inputs. An index outside
    // it is ignored without notice.
    IHostInputParams& all = m_params.GetAll();
    if (index >= 0 && index < all.GetCount())
        all.GetItem(index).SetValue(value);
}

// ---------------------------------------------------------------------------
// CAudioPluginFromCore

CAudioPluginFromCore::CAudioPluginFromCore(const char* pluginId, const CAudioPluginDefinition& definition,
                                           CAudioPluginInternalsBase* core)
    : m_core(core != nullptr ? core : new CSharedAudioPluginInternals(pluginId, definition), true),
      m_processor(*m_core.Get()),
      m_editor(m_core.Get()->GetGUI() != nullptr ? new CPluginEditor(*m_core.Get()->GetGUI()) : nullptr)
{
}

CAudioPluginFromCore::~CAudioPluginFromCore()
{
    // The editor points at a GUI the core owns, so it goes first. The members follow in reverse
    // order of declaration, the processor before the core it shuts down; m_core must therefore
    // stay declared above m_processor.
    delete m_editor;
    m_editor = nullptr;
}

bool CAudioPluginFromCore::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Nothing is added here, so the stream holds just what the core writes, and DeSerialize hands
    // it back to the core in the same way.
    return m_core.Get()->Serialize(stream);
}

bool CAudioPluginFromCore::DeSerialize(const Serialization::IReadDataStream& stream)
{
    return m_core.Get()->DeSerialize(stream);
}

const DSP::IConstFilterProductInfo& CAudioPluginFromCore::GetProductInfo() const
{
    return m_core.Get()->GetProductInfo();
}

Containers::IVector<IPreset>* CAudioPluginFromCore::GetPrograms() { return m_core.Get()->GetPrograms(); }

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
