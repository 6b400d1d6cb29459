#include "editor/PresetCommands.h"

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/FilePaths.h"
#include "audio/plugin/MIDIController.h"
#include "audio/plugin/Presets.h"
#include "editor/AudioPluginSkinGUI.h"
#include "foundation/system/FilePath.h"
#include "gui/macos/FileDialogs.h"
#include "serialization/Clipboard.h"
#include "serialization/ObjectClipboard.h"

#include <cstring>
#include <memory>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

const char* const kPresetFilter = "Presets Files (*.preset)";
const char* const kPresetPattern = "*.preset";
const char* const kSaveErrorTitle = "Save Preset Error";
const char* const kSaveErrorText = "Could not save preset file.";

// A new[] text of the presets manager, freed when it goes; never null.
class CTakenText
{
public:
    explicit CTakenText(char* text) : m_text(text) {}
    const char* Get() const { return m_text != nullptr ? m_text.get() : ""; }

private:
    std::unique_ptr<char[]> m_text;
};

// Whether the file lies inside the folder. On this system folders that
// differ only in letter case are different folders, and a folder does not
// hold the files of another whose name begins with its own ("/a/Presets"
// does not hold "/a/presets/x" nor "/a/Presets2/x"). A folder that is not
// known (empty) holds nothing.
bool LiesInFolder(const char* path, const char* folder)
{
    if (path == nullptr || folder == nullptr || folder[0] == '\0')
        return false;
    System::CFilePath relative(path);
    return relative.MakeRelativeTo(folder, false);
}

// Where a preset file dialog starts: at the current preset file, or, when
// there is none, in the user presets folder with the given file name.
// Without a data-path object the dialog keeps the platform's start.
void SetDialogStart(GUI::Dialogs::CFileDialog& dialog, const IAudioPluginDataPath* paths, const char* currentFile,
                    const char* fileName)
{
    if (paths == nullptr)
        return;
    if (currentFile[0] != '\0')
    {
        dialog.SetFileName(currentFile);
        return;
    }
    dialog.SetFolder(paths->GetUserPresetsPath());
    dialog.SetFileName(fileName);
}

} // namespace

const CGUIConnections& CEditorPresetCommands::Connections() const { return m_editor.GetConnections(); }

template <class Save>
void CEditorPresetCommands::SaveWithFlagDown(Save save)
{
    // The flag's event fires only after a save that succeeded; a failed one
    // puts the flag back silently.
    const bool wasModified = m_changedSincePresetLoaded;
    m_changedSincePresetLoaded = false;
    if (!save())
    {
        m_changedSincePresetLoaded = wasModified;
        m_editor.ShowAlert(kSaveErrorTitle, kSaveErrorText, true);
    }
    else if (wasModified)
    {
        m_changedSincePresetLoadedEvent.Notify();
    }
}

void CEditorPresetCommands::SetChangedSincePresetLoaded(bool changed)
{
    if (changed == m_changedSincePresetLoaded)
        return;
    m_changedSincePresetLoaded = changed;
    m_changedSincePresetLoadedEvent.Notify();
}

// ---------------------------------------------------------------------------
// Preset files

void CEditorPresetCommands::LoadPreset()
{
    IPresetsManager* presets = Connections().GetPresetsManager();
    if (presets == nullptr)
        return;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Load Preset");
    SetDialogStart(dialog, Connections().GetDataPath(), m_currentPresetFile.GetString(), "Preset File");
    dialog.AddFilter(kPresetFilter, kPresetPattern);
    char* chosen = nullptr;
    if (!dialog.Show(GUI::GetWindowFromNativeWindow(m_editor.GetSkinWidget().GetNativeWindow()), &chosen))
        return;
    const CTakenText path(chosen);
    if (presets->LoadPreset(path.Get()))
        SetChangedSincePresetLoaded(false);
    else
        m_editor.ShowAlert("Load Preset Error", "Could not load preset file. Invalid preset file.", true);
    m_editor.SaveUndoStateLater();
}

void CEditorPresetCommands::SaveCurrentPreset()
{
    IPresetsManager* presets = Connections().GetPresetsManager();
    if (presets == nullptr || m_currentPresetFile.GetLength() == 0)
        return;
    // A copy: the save announces a preset change, and the file may be
    // followed again meanwhile.
    const Core::CCharString path(m_currentPresetFile);
    SaveWithFlagDown([&] { return presets->SavePreset(path.GetString()); });
}

void CEditorPresetCommands::SavePreset()
{
    IPresetsManager* presets = Connections().GetPresetsManager();
    if (presets == nullptr)
        return;
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset As");
    SetDialogStart(dialog, Connections().GetDataPath(), m_currentPresetFile.GetString(),
                   m_currentPresetName.GetString());
    dialog.AddFilter(kPresetFilter, kPresetPattern);
    dialog.SetDefaultExtension("preset");
    char* chosen = nullptr;
    if (!dialog.Show(GUI::GetWindowFromNativeWindow(m_editor.GetSkinWidget().GetNativeWindow()), &chosen))
        return;
    const CTakenText path(chosen);
    SaveWithFlagDown([&] { return presets->SavePreset(path.Get()); });
    m_editor.SaveUndoStateLater();
}

void CEditorPresetCommands::SaveAsDefaultPreset()
{
    IPresetsManager* presets = Connections().GetPresetsManager();
    if (presets == nullptr)
        return;
    SaveWithFlagDown([&] { return presets->SaveUserDefault(); });
    m_editor.SaveUndoStateLater();
}

void CEditorPresetCommands::ClearUserDefault()
{
    IPresetsManager* presets = Connections().GetPresetsManager();
    if (presets != nullptr)
        presets->ClearUserDefault();
}

// ---------------------------------------------------------------------------
// Stepping through the presets

void CEditorPresetCommands::StepThroughPresets(void (IPresetsManager::*select)())
{
    IPresetsManager* presets = Connections().GetPresetsManager();
    if (presets == nullptr)
        return;
    (presets->*select)();
    SetChangedSincePresetLoaded(false);
    m_editor.SaveUndoStateLater();
}

void CEditorPresetCommands::NextPreset()
{
    StepThroughPresets(&IPresetsManager::SelectNextPreset);
}

void CEditorPresetCommands::PreviousPreset()
{
    StepThroughPresets(&IPresetsManager::SelectPreviousPreset);
}

// ---------------------------------------------------------------------------
// MIDI control settings

void CEditorPresetCommands::ResetPresetMIDISettings()
{
    IMIDIController* midi = Connections().GetMIDIController();
    const IAudioPluginDefaultSettings* defaults = Connections().GetDefaultSettings();
    Core::TIValue<bool>* inputsFollow = Connections().GetMIDIInputDefault();
    Core::TIValue<bool>* outputsFollow = Connections().GetMIDIOutputDefault();
    if (midi == nullptr || defaults == nullptr || inputsFollow == nullptr || outputsFollow == nullptr)
        return;
    defaults->GetInputCCSettings(midi->GetInputCCSettings());
    defaults->GetOutputCCSettings(midi->GetOutputCCSettings());
    inputsFollow->SetValue(true);
    outputsFollow->SetValue(true);
    // At once: this command is no edit gesture that would take a snapshot.
    m_editor.SaveUndoState();
}

// ---------------------------------------------------------------------------
// The clipboard

Core::CCharString CEditorPresetCommands::GetPresetClipboardType() const
{
    Core::CCharString type("Preset_");
    if (const IPackageInfo* package = Connections().GetPackageInfo())
    {
        type.Append(package->GetVendor());
        type.Append("_");
        type.Append(package->GetProductName());
        type.Append("_");
        type.Append(package->GetVariantName());
    }
    else if (const DSP::IConstFilterProductInfo* product = Connections().GetProductInfo())
    {
        type.Append(product->GetVendor());
        type.Append("_");
        type.Append(product->GetName());
        type.Append("_");
    }
    return type;
}

void CEditorPresetCommands::CopyPreset()
{
    const Serialization::ISerializable* state = Connections().GetPluginState();
    if (state == nullptr)
        return;
    // No application key: a preset of this product pastes into any instance
    // of it, and into nothing else.
    Serialization::CObjectClipboard clipboard(System::GetClipboard());
    clipboard.Clear();
    if (!clipboard.CopyObject(*state, GetPresetClipboardType().GetString(), nullptr))
        m_editor.ShowAlert("Copy Preset Error", "Failed to copy preset to clipboard.", true);
}

void CEditorPresetCommands::PastePreset()
{
    Serialization::ISerializable* state = Connections().GetPluginState();
    if (state == nullptr)
        return;
    const Serialization::CObjectClipboard clipboard(System::GetClipboard());
    if (!clipboard.Paste(*state, GetPresetClipboardType().GetString(), nullptr))
        m_editor.ShowAlert("Paste Preset Error", "Could not paste preset from clipboard.", true);
    m_editor.SaveUndoStateLater();
}

bool CEditorPresetCommands::CanPastePreset() const
{
    if (Connections().GetPluginState() == nullptr)
        return false;
    const Serialization::CObjectClipboard clipboard(System::GetClipboard());
    return clipboard.CanPaste(GetPresetClipboardType().GetString(), nullptr);
}

// ---------------------------------------------------------------------------
// The current preset

void CEditorPresetCommands::UpdateCurrentPresetInfo()
{
    IPresetsManager* presets = Connections().GetPresetsManager();
    if (presets == nullptr)
        return;
    // A factory preset has no file of the user's: "Save" does not apply.
    m_currentPresetFile.Assign("");
    const CTakenText path(presets->GetCurrentPresetFilePath());
    const IAudioPluginDataPath* paths = Connections().GetDataPath();
    if (path.Get()[0] != '\0' && (paths == nullptr || !LiesInFolder(path.Get(), paths->GetFactoryPresetsPath())))
        m_currentPresetFile.Assign(path.Get());

    // The action fires its enabled-changed event only when the flag changes.
    m_saveAction.SetEnabled(Connections().GetOptions().stateSaving && m_currentPresetFile.GetLength() > 0);

    const CTakenText name(presets->GetCurrentPresetName());
    if (std::strcmp(name.Get(), m_currentPresetName.GetString()) != 0)
    {
        m_currentPresetName.Assign(name.Get());
        m_presetNameEvent.Notify();
    }
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
