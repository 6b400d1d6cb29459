/*
 * Both launchers build a CSettingsRun from the editor's connections, fill its copies from the
 * core, and run CPluginSettingsDialog modally over those copies through RunDialog. The dialog
 * edits the copies, so a cancelled run leaves the core and the skin choice as they were; only the
 * dialog's own state is kept. After "Ok" the preset form writes to the MIDI controller and the
 * editor, while the global form writes to the default settings and saves them. The skin is loaded
 * again only when the confirmed path differs from the shown one. The run must outlive its dialog,
 * which works on the run's members.
 */
#include "editor/SettingsDialogLaunchers.h"

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/MIDIController.h"
#include "editor/AudioPluginSkinGUI.h"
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
    // Keeps the pointer and copies nothing, so the source vector must live as long as the view.
    explicit CConstParamsView(const Containers::IConstVector<Param>* source) : m_source(source) {}

    // A null source counts as zero items. GetItem has no such check, so call it only with an index
    // below this count.
    int GetCount() const override { return m_source != nullptr ? m_source->GetCount() : 0; }
    const IConstPluginParam& GetItem(int index) const override { return m_source->GetItem(index); }

private:
    const Containers::IConstVector<Param>* m_source;
};

// The source's count and values, each element made from the source's.
void CopySettings(const IMIDICCSettings& source, CMIDICCSettings& copy)
{
    // The count comes first: the loop writes straight into the storage, which needs a slot for
    // every index.
    copy.SetCount(source.GetCount());
    for (int i = 0; i < source.GetCount(); ++i)
        copy.GetStorage()[i] = CMIDICCSetting(source.GetItem(i));
}


// What one run of the dialog edits, and the core's parts it edits them for.
struct CSettingsRun
{
    // The references bind to the core's own objects and the run owns none of them. Only the two
    // settings lists and the skin path are its own data, and these are what the dialog may change.
    CSettingsRun(const CGUIConnections& connections, IMIDIController& midi, IAudioPluginDefaultSettings& defaults,
                 System::ITimerProvider& timers)
        : connections(connections),
          midi(midi),
          defaults(defaults),
          lastMessage(midi.GetLastCCMessage(), timers),
          inputParams(connections.GetInputParams()),
          outputParams(connections.GetOutputParams())
    {
    }

    // Null when the editor's core has no MIDI controller or no default
    // settings: there is nothing to edit.
    static std::unique_ptr<CSettingsRun> Make(CAudioPluginSkinGUI& editor)
    {
        const CGUIConnections& connections = editor.GetConnections();
        IMIDIController* midi = connections.GetMIDIController();
        IAudioPluginDefaultSettings* defaults = connections.GetDefaultSettings();
        // Checked before the pointers are turned into references, which the rest of the run uses
        // without further tests.
        if (midi == nullptr || defaults == nullptr)
            return nullptr;
        return std::make_unique<CSettingsRun>(connections, *midi, *defaults,
                                              *editor.GetSkinWidget().GetTimerProvider());
    }

    const CGUIConnections& connections;
    IMIDIController& midi;
    IAudioPluginDefaultSettings& defaults;
    CConstMIDICCMessageTimerProxy lastMessage;
    CConstParamsView<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>> inputParams;
    CConstParamsView<IConstPluginParam> outputParams;
    CMIDICCSettings inputSettings;
    CMIDICCSettings outputSettings;
    DataModel::CCaptureText skinPath;
};

// A product named "Echo" and the form "Global Settings" give "Echo Global Settings". Without a
// product, or with a product that has no name, the form stands alone without a leading space.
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
    // The window stays hidden until its title, place, kept state and tab are set, so the user does
    // not see it change.
    dialog.SetVisible(false);
    // Returning here leaves the kept state untouched, and the callers treat the result like a
    // cancelled dialog.
    if (!dialog.CreateNative(owner))
        return false;
    dialog.SetTitle(title.c_str());
    GUI::CenterWindow(dialog);
    // The kept state is restored first and a requested tab is selected after it, so the request
    // wins. With -1 the restored tab stays.
    dialog.DeSerialize(state);
    if (tab >= 0)
        dialog.SelectTab(tab);
    dialog.SetVisible(true);
    const bool confirmed = dialog.DoModal();
    // Emptied first, so that the state holds this run's values alone.
    state.Clear();
    dialog.Serialize(state);
    return confirmed;
}

} // namespace

void CEditorSettingsLaunchers::ShowPresetSettings(int tab)
{
    const std::unique_ptr<CSettingsRun> made = CSettingsRun::Make(m_editor);
    if (!made)
        return;
    CSettingsRun& run = *made;
    CopySettings(run.midi.GetInputCCSettings(), run.inputSettings);
    CopySettings(run.midi.GetOutputCCSettings(), run.outputSettings);
    run.skinPath.SetValue(m_editor.GetSkinFile());
    CBoolSettingValue useGlobalSkin(m_editor.IsUsingDefaultSkin());
    // Either default may be null. Its local flag then starts false, and the dialog gets null in
    // its place and cannot set it, so the copied settings are applied below.
    Core::TIValue<bool>* inputDefault = run.connections.GetMIDIInputDefault();
    Core::TIValue<bool>* outputDefault = run.connections.GetMIDIOutputDefault();
    CBoolSettingValue useGlobalInputs(inputDefault != nullptr && inputDefault->GetValue());
    CBoolSettingValue useGlobalOutputs(outputDefault != nullptr && outputDefault->GetValue());

    // The inner block destroys the dialog before its results are applied.
    bool confirmed = false;
    {
        CPluginSettingsDialog dialog(run.lastMessage, run.skinPath, run.inputParams, run.inputSettings,
                                     run.outputParams, run.outputSettings, nullptr, &useGlobalSkin,
                                     inputDefault != nullptr ? &useGlobalInputs : nullptr,
                                     outputDefault != nullptr ? &useGlobalOutputs : nullptr);
        confirmed = RunDialog(dialog, m_editor.GetSkinWidget().GetNativeWindow(),
                              DialogTitle(run.connections, "Current Preset Settings"), m_presetSettingsDialogState,
                              tab);
    }
    if (!confirmed)
        return;

    // The preset's settings follow the global defaults, or take the copies.
    if (useGlobalInputs.GetValue())
        run.defaults.GetInputCCSettings(run.midi.GetInputCCSettings());
    else
        CopyMIDICCSettings(run.inputSettings, run.midi.GetInputCCSettings());
    if (useGlobalOutputs.GetValue())
        run.defaults.GetOutputCCSettings(run.midi.GetOutputCCSettings());
    else
        CopyMIDICCSettings(run.outputSettings, run.midi.GetOutputCCSettings());
    if (inputDefault != nullptr)
        inputDefault->SetValue(useGlobalInputs.GetValue());
    if (outputDefault != nullptr)
        outputDefault->SetValue(useGlobalOutputs.GetValue());

    // Set before the path is chosen, because the next statement asks IsUsingDefaultSkin which of
    // the two paths applies.
    m_editor.SetUseDefaultSkin(useGlobalSkin.GetValue());
    const Core::CCharString skinFile(m_editor.IsUsingDefaultSkin() ? m_editor.GetGlobalSkinFile()
                                                                   : Core::CCharString(run.skinPath.GetValue()));
    if (skinFile != m_editor.GetSkinFile() && m_editor.GetSkinWidget().GetNativeHandle() != nullptr)
    {
        m_editor.SetSkinFile(skinFile.GetString());
        m_editor.LoadSkin();
    }
    // Confirming is an edit of the preset, changed or not.
    m_editor.SetChangedSincePresetLoaded(true);
    // Comes after the settings and the skin are applied, so that the saved step holds them. While
    // the history is restoring a step, no new one is added.
    if (Serialization::IHistoryManager* history = run.connections.GetHistoryManager())
        if (!history->IsRestoring())
            history->SaveState();
    m_editor.NotifyStateChanged();
}

void CEditorSettingsLaunchers::OpenGlobalSettings()
{
    const std::unique_ptr<CSettingsRun> made = CSettingsRun::Make(m_editor);
    if (!made)
        return;
    CSettingsRun& run = *made;
    // Sized to one setting per input parameter before the defaults are read into the list; the
    // outputs below follow the same order.
    run.inputSettings.SetCount(run.inputParams.GetCount());
    run.defaults.GetInputCCSettings(run.inputSettings);
    run.outputSettings.SetCount(run.outputParams.GetCount());
    run.defaults.GetOutputCCSettings(run.outputSettings);
    run.skinPath.SetValue(m_editor.GetGlobalSkinFile().GetString());
    CDoubleSettingValue refreshRate(run.defaults.GetOutputRefreshRate());

    bool confirmed = false;
    {
        // The global form passes the refresh rate and no "use global" flags; the preset form does
        // the reverse.
        CPluginSettingsDialog dialog(run.lastMessage, run.skinPath, run.inputParams, run.inputSettings,
                                     run.outputParams, run.outputSettings, &refreshRate, nullptr, nullptr, nullptr);
        confirmed = RunDialog(dialog, m_editor.GetSkinWidget().GetNativeWindow(),
                              DialogTitle(run.connections, "Global Settings"), m_globalSettingsDialogState, -1);
    }
    if (!confirmed)
        return;

    run.defaults.SetInputCCSettings(run.inputSettings);
    run.defaults.SetOutputCCSettings(run.outputSettings);
    run.defaults.SetSkinFile(run.skinPath.GetValue());
    run.defaults.SetOutputRefreshRate(refreshRate.GetValue());
    // Saved once, after all four setters, so that the stored settings include each of them.
    run.defaults.Save();

    // A preset with a skin of its own keeps it. The new global skin is loaded at once only in an
    // editor that follows the global skin, shows another path and has a native skin view.
    if (m_editor.IsUsingDefaultSkin() &&
        Core::CCharString(run.skinPath.GetValue()) != m_editor.GetSkinFile() &&
        m_editor.GetSkinWidget().GetNativeHandle() != nullptr)
    {
        m_editor.SetSkinFile(run.skinPath.GetValue());
        m_editor.LoadSkin();
        m_editor.SetChangedSincePresetLoaded(true);
        if (Serialization::IHistoryManager* history = run.connections.GetHistoryManager())
            history->SaveState();
    }
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
