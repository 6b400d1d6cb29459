#include "audio/host/action/LoadAudioPluginAction.h"

#include "audio/host/action/HostedSlot.h"
#include "gui/NativeFacade.h"

#include <algorithm>
#include <string>
#include <vector>

// Parameter mapping and learn. The mapping table is the value of a custom
// property that every slot of a skin may share; a slot only touches the
// entries of its own plug-in number, and never in place: it changes a copy
// and sets it as the property's new value inside the property's gesture.
// The binding runs one way, hosted parameter -> mapping control; nothing
// here listens to the controls, so dragging one never writes the hosted
// parameter.

namespace Tavrel {
namespace Audio {
namespace PluginHost {

namespace {

typedef CLoadAudioPluginAction::CParam CParam;
typedef CLoadAudioPluginAction::CString CString;
typedef CParamsMappingTable::PluginParamIndex CEntry;

constexpr const char* kMappedTo = " mapped to ";
constexpr const char* kNotEnoughControls = "Not enough controls for all parameters.";
constexpr const char* kLearnFailed = "Mapping failed: no control available.";

// The posted deletion of a listener. It deletes the listener when it runs
// and also when the invoker discards it unrun (a skin that closes clears its
// queue), so that no listener outlives the queue it was posted to.
template <class T>
class TDeleteListenerCommand : public Core::TCommand<T>
{
public:
    explicit TDeleteListenerCommand(T* listener) : Core::TCommand<T>(listener, &T::Delete), m_listener(listener) {}
    TDeleteListenerCommand(const TDeleteListenerCommand&) = delete;
    TDeleteListenerCommand& operator=(const TDeleteListenerCommand&) = delete;
    ~TDeleteListenerCommand() override
    {
        if (m_listener != nullptr)
            m_listener->Delete();
    }
    void Execute() override
    {
        T* listener = m_listener;
        m_listener = nullptr;
        if (listener != nullptr)
            listener->Delete();
    }

private:
    T* m_listener;
};

// Disconnects a listener and deletes it after every handler already queued
// for it: through the invoker its handlers are posted to (which may outlive
// the action's own pointer to it), else at once (then none can be queued).
template <class T>
void DropListener(T* listener)
{
    if (listener == nullptr)
        return;
    listener->Disconnect();
    System::IThreadInvoker* invoker = listener->GetInvoker();
    if (invoker != nullptr)
        invoker->InvokeAsync(new TDeleteListenerCommand<T>(listener), true);
    else
        listener->Delete();
}

template <class T>
void DropListeners(CLoadAudioPluginAction::TPointerList<T>& listeners)
{
    for (int i = 0; i < listeners.GetSize(); ++i)
    {
        T* listener = listeners[i];
        listeners[i] = nullptr;
        DropListener(listener);
    }
    listeners.SetSize(0, true);
}

const CParamsMappingTable* CurrentTable(const CLoadAudioPluginAction::CProperty* mapping)
{
    return mapping != nullptr ? CParamsMappingTable::Of(mapping->GetValue()) : nullptr;
}

// Whether slot i names a hosted parameter of some plug-in.
bool IsSlotAssigned(const CParamsMappingTable* table, int slot)
{
    if (table == nullptr || slot >= table->GetEntries().GetSize())
        return false;
    const CEntry& entry = table->GetEntries()[slot];
    return entry.pluginPropIndex >= 0 && entry.paramIndex >= 0;
}

// The control value that shows the hosted parameter's position.
double ControlValueFor(const CParam& hosted, const CParam& control)
{
    const double position = hosted.GetInfo().GetPositionMapper().ValueToPosition(hosted.GetValue());
    return control.GetInfo().GetPositionMapper().PositionToValue(position);
}

} // namespace

// ---------------------------------------------------------------------------
// The table

bool CLoadAudioPluginAction::MapParameterInTable(CParamsMappingTable& table, int paramIndex)
{
    const std::int32_t plugin = m_pluginNumber;
    CParamsMappingTable::CEntries& entries = table.GetEntries();
    if (paramIndex == -1)
    {
        for (int i = 0; i < entries.GetSize(); ++i)
            if (entries[i].pluginPropIndex == plugin)
                entries[i].Reset();
        return true;
    }

    // Every entry is scanned, also those past the controls: the parameter's
    // own entry (wherever it lies) is removed, which makes mapping a toggle.
    int free = -1;
    bool found = false;
    for (int i = 0; i < entries.GetSize(); ++i)
    {
        CEntry& entry = entries[i];
        if (entry.pluginPropIndex == plugin)
        {
            if (entry.paramIndex == paramIndex)
            {
                entry.Reset();
                found = true;
            }
        }
        else if (free == -1 && entry.IsEmpty())
            free = i;
    }
    if (found)
        return true;

    const int controls = m_mappingParams.GetSize();
    int slot = free;
    if (slot == -1)
    {
        if (entries.GetSize() >= controls)
            return false;
        slot = entries.GetSize();
        entries.SetSize(slot + 1);
    }
    entries[slot] = CEntry(plugin, paramIndex);

    Plugin::IAudioProcessor::IParams* params = HostedParamsOf(m_pluginProperty);
    CParam* control = slot < controls ? m_mappingParams[slot] : nullptr;
    if (control != nullptr && params != nullptr && paramIndex < params->GetCount())
    {
        CParam& hosted = params->GetItem(paramIndex);
        SetInGesture(*control, ControlValueFor(hosted, *control));
        if (m_messageString != nullptr)
        {
            const std::string text =
                std::string(hosted.GetInfo().GetName()) + kMappedTo + control->GetInfo().GetName();
            SetInGesture(*m_messageString, text.c_str());
        }
    }
    return true;
}

bool CLoadAudioPluginAction::MapParameter(int paramIndex)
{
    if (m_paramMappingProperty == nullptr)
        return false;
    CProperty& property = *m_paramMappingProperty;
    const CParamsMappingTable* current = CurrentTable(&property);
    property.BeginCapture();
    CParamsMappingTable copy = CopyOfTable(current);
    const bool mapped = MapParameterInTable(copy, paramIndex);
    // Set even when it equals the old table: the property stores and
    // announces it, so an unmapping always leaves a table behind.
    if (mapped)
        property.SetValue(copy);
    property.EndCapture();
    return mapped;
}

void CLoadAudioPluginAction::ToggleParameterMapping(int paramIndex)
{
    if (m_paramMappingProperty == nullptr)
        return;
    if (!MapParameter(paramIndex) && m_skinWidget != nullptr)
        GUI::ShowErrorMessage(m_skinWidget->GetNativeWindow(),
                              "Could not map parameter: all controls are already assigned.",
                              "Parameter Mapping Failed");
}

void CLoadAudioPluginAction::MapAllParameters()
{
    if (m_paramMappingProperty == nullptr)
        return;
    CProperty& property = *m_paramMappingProperty;
    const CParamsMappingTable* current = CurrentTable(&property);
    property.BeginCapture();
    CParamsMappingTable copy = CopyOfTable(current);
    MapParameterInTable(copy, -1);

    if (m_pluginNumber != -1 && GetPluginValue() != nullptr)
    {
        bool mapped = true;
        for (int p = 0; mapped; ++p)
        {
            // Read again at each step: the plug-in may change its list.
            Plugin::IAudioProcessor::IParams* params = HostedParamsOf(m_pluginProperty);
            if (params == nullptr || p >= params->GetCount())
                break;
            mapped = MapParameterInTable(copy, p);
        }
        if (!mapped)
        {
            if (m_messageString != nullptr)
                SetInGesture(*m_messageString, kNotEnoughControls);
            else if (m_skinWidget != nullptr)
                GUI::ShowWarningMessage(m_skinWidget->GetNativeWindow(),
                                        "All parameters could not be mapped: not enough controls available.",
                                        "Not Enough Controls for All Parameters");
        }
    }
    property.SetValue(copy);
    property.EndCapture();
}

// ---------------------------------------------------------------------------
// Learn mode

void CLoadAudioPluginAction::ToggleLearnMode()
{
    m_learnMode = !m_learnMode;
    if (m_learnMode)
        StartLearning();
    else
        StopLearning();
}

void CLoadAudioPluginAction::StartLearning()
{
    if (m_paramLearners.GetSize() != 0 || m_paramMappingProperty == nullptr || m_pluginNumber == -1)
        return;
    Plugin::IAudioProcessor::IParams* params = HostedParamsOf(m_pluginProperty);
    if (params == nullptr)
        return;

    const int count = params->GetCount();
    std::vector<bool> mapped(static_cast<std::size_t>(count), false);
    if (const CParamsMappingTable* table = CurrentTable(m_paramMappingProperty))
    {
        const CParamsMappingTable::CEntries& entries = table->GetEntries();
        for (int i = 0; i < entries.GetSize(); ++i)
            if (entries[i].pluginPropIndex == m_pluginNumber && entries[i].paramIndex >= 0
                && entries[i].paramIndex < count)
                mapped[static_cast<std::size_t>(entries[i].paramIndex)] = true;
    }

    m_paramLearners.SetSize(count, false);
    for (int p = 0; p < count; ++p)
    {
        CParamLearner* learner = new CParamLearner(*this, p, &params->GetItem(p), m_modelThreadInvoker);
        learner->SetArmed(!mapped[static_cast<std::size_t>(p)]);
        m_paramLearners[p] = learner;
    }
}

void CLoadAudioPluginAction::StopLearning()
{
    DropListeners(m_paramLearners);
}

// ---------------------------------------------------------------------------
// Bindings of the mapping controls

void CLoadAudioPluginAction::DisconnectMappedParameters()
{
    for (int i = 0; i < m_paramLearners.GetSize(); ++i)
        if (m_paramLearners[i] != nullptr)
            m_paramLearners[i]->SetArmed(true);
    DropListeners(m_mappedParameters);

    // Slots that no plug-in holds any more go back to their defaults; the
    // slots of every plug-in (this one's or another slot's) are left alone.
    if (m_paramMappingProperty == nullptr)
        return;
    const CParamsMappingTable* table = CurrentTable(m_paramMappingProperty);
    for (int i = 0; i < m_mappingNameStrings.GetSize(); ++i)
        if (CString* name = m_mappingNameStrings[i])
            if (!IsSlotAssigned(table, i))
                SetInGesture(*name, name->GetInfo().GetDefaultValue());
    for (int i = 0; i < m_mappingEnabledParams.GetSize(); ++i)
        if (CParam* enabled = m_mappingEnabledParams[i])
            if (!IsSlotAssigned(table, i))
                SetInGesture(*enabled, 0.0);
}

void CLoadAudioPluginAction::ConnectMappedParameters()
{
    DisconnectMappedParameters();
    if (m_paramMappingProperty == nullptr || m_pluginNumber == -1)
        return;
    Plugin::IAudioProcessor::IParams* params = HostedParamsOf(m_pluginProperty);
    const CParamsMappingTable* table = CurrentTable(m_paramMappingProperty);
    if (params == nullptr || table == nullptr)
        return;

    const CParamsMappingTable::CEntries& entries = table->GetEntries();
    const int slots = std::min(entries.GetSize(), m_mappingParams.GetSize());
    for (int i = 0; i < slots; ++i)
    {
        const CEntry& entry = entries[i];
        CParam* control = m_mappingParams[i];
        if (entry.pluginPropIndex != m_pluginNumber || entry.paramIndex < 0 || entry.paramIndex >= params->GetCount()
            || control == nullptr)
            continue;
        CParam& hosted = params->GetItem(entry.paramIndex);
        CMappedParameter* binding = new CMappedParameter(&hosted, control, m_modelThreadInvoker);
        // A gesture already open in the hosted plug-in is one on the control.
        if (hosted.IsCaptured())
            binding->OnBeginCapture();
        m_mappedParameters.Append() = binding;

        if (entry.paramIndex < m_paramLearners.GetSize() && m_paramLearners[entry.paramIndex] != nullptr)
            m_paramLearners[entry.paramIndex]->SetArmed(false);
        if (i < m_mappingNameStrings.GetSize() && m_mappingNameStrings[i] != nullptr)
            SetInGesture(*m_mappingNameStrings[i], hosted.GetInfo().GetName());
        if (i < m_mappingEnabledParams.GetSize() && m_mappingEnabledParams[i] != nullptr)
            SetInGesture(*m_mappingEnabledParams[i], 1.0);
    }
}

// ---------------------------------------------------------------------------
// Listeners of hosted parameters

void CLoadAudioPluginAction::CParameterListener::CAsyncCommand::Execute()
{
    // Posted, never run here: the event may come from any thread.
    if (m_invoker != nullptr)
        m_invoker->InvokeAsync(&m_handler, false);
}

CLoadAudioPluginAction::CParameterListener::CParameterListener(CParam* param, System::IThreadInvoker* invoker)
    : m_param(param),
      m_beginCommand(*this, &CParameterListener::OnBeginCapture, invoker),
      m_valueCommand(*this, &CParameterListener::OnValueChanged, invoker),
      m_endCommand(*this, &CParameterListener::OnEndCapture, invoker)
{
    if (m_param == nullptr)
        return;
    m_param->GetBeginCaptureEvent().Connect(m_beginCommand);
    m_param->GetValueChangedEvent().Connect(m_valueCommand);
    m_param->GetEndCaptureEvent().Connect(m_endCommand);
}

CLoadAudioPluginAction::CParameterListener::~CParameterListener()
{
    CParameterListener::Disconnect();
}

void CLoadAudioPluginAction::CParameterListener::Disconnect()
{
    if (m_param == nullptr)
        return;
    m_param->GetBeginCaptureEvent().DisconnectAll(&m_beginCommand);
    m_param->GetValueChangedEvent().DisconnectAll(&m_valueCommand);
    m_param->GetEndCaptureEvent().DisconnectAll(&m_endCommand);
    m_param = nullptr;
}

CLoadAudioPluginAction::CParamLearner::CParamLearner(CLoadAudioPluginAction& action, std::int32_t paramIndex,
                                                     CParam* param, System::IThreadInvoker* invoker)
    : CParameterListener(param, invoker), m_action(action), m_paramIndex(paramIndex)
{
}

void CLoadAudioPluginAction::CParamLearner::Learn()
{
    // A learner that was dropped still runs the handlers queued before its
    // deletion; they find it disconnected.
    if (!m_armed || m_param == nullptr)
        return;
    Core::ICapture* gesture = m_action.m_skinStateCapture;
    if (gesture != nullptr)
        gesture->BeginCapture();
    const bool mapped = m_action.MapParameter(m_paramIndex);
    m_armed = !mapped;
    if (!mapped && m_action.m_messageString != nullptr)
        SetInGesture(*m_action.m_messageString, kLearnFailed);
    if (gesture != nullptr)
        gesture->EndCapture();
}

void CLoadAudioPluginAction::CParamLearner::Delete()
{
    delete this;
}

CLoadAudioPluginAction::CMappedParameter::CMappedParameter(CParam* hosted, CParam* control,
                                                           System::IThreadInvoker* invoker)
    : CParameterListener(hosted, invoker), m_control(control)
{
}

void CLoadAudioPluginAction::CMappedParameter::Disconnect()
{
    CParameterListener::Disconnect();
    // Whoever opened the control's gesture, it ends with the binding.
    if (m_control != nullptr && m_control->IsCaptured())
        OnEndCapture();
    m_control = nullptr;
}

void CLoadAudioPluginAction::CMappedParameter::OnBeginCapture()
{
    if (m_control == nullptr)
        return;
    m_inGesture = true;
    m_control->BeginCapture();
}

void CLoadAudioPluginAction::CMappedParameter::OnValueChanged()
{
    // A control that someone else is editing (captured outside our gesture),
    // or whose gesture was ended elsewhere, is left alone.
    if (m_param == nullptr || m_control == nullptr || m_inGesture != m_control->IsCaptured())
        return;
    m_control->SetValue(ControlValueFor(*m_param, *m_control));
}

void CLoadAudioPluginAction::CMappedParameter::OnEndCapture()
{
    if (m_control != nullptr)
        m_control->EndCapture();
    m_inGesture = false;
}

void CLoadAudioPluginAction::CMappedParameter::Delete()
{
    delete this;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
