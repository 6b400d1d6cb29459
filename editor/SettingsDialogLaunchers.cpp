// The editor's settings dialog launchers: the current preset's form and the
// global form of the plug-in settings dialog. Each run makes copies of what
// the dialog edits, runs the dialog modally over them and applies them to
// the core only after "Ok"; the dialog's own state (its tab) is kept per
// form between runs.

#include "AudioPluginSkinGUI.h"

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/MIDIController.h"
#include "editor/PluginSettingsDialog.h"
#include "gui/NativeFacade.h"

#include <memory>
#include <string>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// A vector of a core's parameters seen as read-only parameters; empty over
// no vector.
template <class Param>
class CConstParamsView : public virtual IConstPluginParams
{
public:
    explicit CConstParamsView(const Containers::IConstVector<Param>* source) : m_source(source) {}

    int GetCount() const override { return m_source != nullptr ? m_source->GetCount() : 0; }
    const IConstPluginParam& GetItem(int index) const override { return m_source->GetItem(index); }

private:
    const Containers::IConstVector<Param>* m_source;
};

// The source's count and values, each element made from the source's.
void CopySettings(const IMIDICCSettings& source, CMIDICCSettings& copy)
{
    copy.SetCount(source.GetCount());
    for (int i = 0; i < source.GetCount(); ++i)
        copy.GetStorage()[i] = CMIDICCSetting(source.GetItem(i));
}


// What one run of the dialog edits.
struct CSettingsRun
{
    CSettingsRun(IMIDIController& midi, System::ITimerProvider& timers, const CGUIConnections& connections)
        : lastMessage(midi.GetLastCCMessage(), timers),
          inputParams(connections.GetInputParams()),
          outputParams(connections.GetOutputParams())
    {
    }

    CConstMIDICCMessageTimerProxy lastMessage;
    CConstParamsView<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>> inputParams;
    CConstParamsView<IConstPluginParam> outputParams;
    CMIDICCSettings inputSettings;
    CMIDICCSettings outputSettings;
    DataModel::CCaptureText skinPath;
};

std::string DialogTitle(const CGUIConnections& connections, const char* form)
{
    std::string title;
    if (const DSP::IConstFilterProductInfo* product = connections.GetProductInfo())
        if (const char* name = product->GetName())
        {
            title = name;
            title += ' ';
        }
    return title + form;
}

// What both forms do with the dialog: the window, its title and place, the kept
// state; true when the dialog was closed by "Ok". The kept state is
// updated whatever the answer.
bool RunDialog(CPluginSettingsDialog& dialog, GUI::NativeWindowHandle owner, const std::string& title,
               Serialization::CMemDataObject& state, int tab)
{
    dialog.SetVisible(false);
    if (!dialog.CreateNative(owner))
        return false;
    dialog.SetTitle(title.c_str());
    GUI::CenterWindow(dialog);
    dialog.DeSerialize(state);
    if (tab >= 0)
        dialog.SelectTab(tab);
    dialog.SetVisible(true);
    const bool confirmed = dialog.DoModal();
    state.Clear();
    dialog.Serialize(state);
    return confirmed;
}

} // namespace

void CAudioPluginSkinGUI::OpenPresetSettings() { ShowPresetSettings(-1); }

void CAudioPluginSkinGUI::ShowPresetSettings(int tab)
{
    IMIDIController* midi = m_connections.GetMIDIController();
    IAudioPluginDefaultSettings* defaults = m_connections.GetDefaultSettings();
    if (midi == nullptr || defaults == nullptr)
        return;
    CSettingsRun run(*midi, *m_skinWidget.GetTimerProvider(), m_connections);
    CopySettings(midi->GetInputCCSettings(), run.inputSettings);
    CopySettings(midi->GetOutputCCSettings(), run.outputSettings);
    run.skinPath.SetValue(m_skinFile.GetString());
    CBoolSettingValue useGlobalSkin(m_useDefault);
    Core::TIValue<bool>* inputDefault = m_connections.GetMIDIInputDefault();
    Core::TIValue<bool>* outputDefault = m_connections.GetMIDIOutputDefault();
    CBoolSettingValue useGlobalInputs(inputDefault != nullptr && inputDefault->GetValue());
    CBoolSettingValue useGlobalOutputs(outputDefault != nullptr && outputDefault->GetValue());

    bool confirmed = false;
    {
        CPluginSettingsDialog dialog(run.lastMessage, run.skinPath, run.inputParams, run.inputSettings,
                                     run.outputParams, run.outputSettings, nullptr, &useGlobalSkin,
                                     inputDefault != nullptr ? &useGlobalInputs : nullptr,
                                     outputDefault != nullptr ? &useGlobalOutputs : nullptr);
        confirmed = RunDialog(dialog, m_skinWidget.GetNativeWindow(),
                              DialogTitle(m_connections, "Current Preset Settings"), m_presetSettingsDialogState,
                              tab);
    }
    if (!confirmed)
        return;

    // The preset's settings follow the global defaults, or take the copies.
    if (useGlobalInputs.GetValue())
        defaults->GetInputCCSettings(midi->GetInputCCSettings());
    else
        CopyMIDICCSettings(run.inputSettings, midi->GetInputCCSettings());
    if (useGlobalOutputs.GetValue())
        defaults->GetOutputCCSettings(midi->GetOutputCCSettings());
    else
        CopyMIDICCSettings(run.outputSettings, midi->GetOutputCCSettings());
    if (inputDefault != nullptr)
        inputDefault->SetValue(useGlobalInputs.GetValue());
    if (outputDefault != nullptr)
        outputDefault->SetValue(useGlobalOutputs.GetValue());

    m_useDefault = useGlobalSkin.GetValue();
    const Core::CCharString skinFile(m_useDefault ? GetGlobalSkinFile() : Core::CCharString(run.skinPath.GetValue()));
    if (skinFile != m_skinFile && m_skinWidget.GetNativeHandle() != nullptr)
    {
        m_skinFile = skinFile;
        LoadSkin();
    }
    // Confirming is an edit of the preset, changed or not.
    SetChangedSincePresetLoaded(true);
    if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
        if (!history->IsRestoring())
            history->SaveState();
    m_stateChangedEvent.Notify();
}

void CAudioPluginSkinGUI::OpenGlobalSettings()
{
    IMIDIController* midi = m_connections.GetMIDIController();
    IAudioPluginDefaultSettings* defaults = m_connections.GetDefaultSettings();
    if (midi == nullptr || defaults == nullptr)
        return;
    CSettingsRun run(*midi, *m_skinWidget.GetTimerProvider(), m_connections);
    run.inputSettings.SetCount(run.inputParams.GetCount());
    defaults->GetInputCCSettings(run.inputSettings);
    run.outputSettings.SetCount(run.outputParams.GetCount());
    defaults->GetOutputCCSettings(run.outputSettings);
    run.skinPath.SetValue(GetGlobalSkinFile().GetString());
    CDoubleSettingValue refreshRate(defaults->GetOutputRefreshRate());

    bool confirmed = false;
    {
        CPluginSettingsDialog dialog(run.lastMessage, run.skinPath, run.inputParams, run.inputSettings,
                                     run.outputParams, run.outputSettings, &refreshRate, nullptr, nullptr, nullptr);
        confirmed = RunDialog(dialog, m_skinWidget.GetNativeWindow(), DialogTitle(m_connections, "Global Settings"),
                              m_globalSettingsDialogState, -1);
    }
    if (!confirmed)
        return;

    defaults->SetInputCCSettings(run.inputSettings);
    defaults->SetOutputCCSettings(run.outputSettings);
    defaults->SetSkinFile(run.skinPath.GetValue());
    defaults->SetOutputRefreshRate(refreshRate.GetValue());
    defaults->Save();

    if (m_useDefault && Core::CCharString(run.skinPath.GetValue()) != m_skinFile &&
        m_skinWidget.GetNativeHandle() != nullptr)
    {
        m_skinFile = run.skinPath.GetValue();
        LoadSkin();
        SetChangedSincePresetLoaded(true);
        if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
            history->SaveState();
    }
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
