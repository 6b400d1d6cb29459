// The editor's preset commands against the core's presets manager: loading
// and saving preset files, the user default, stepping through the presets,
// the whole plug-in state through the clipboard, and the preset's MIDI
// control settings back to the global defaults. Also what the editor shows
// of the current preset: its name, its file and whether "Save" applies.
//
// The modified flag ("changed since the preset was loaded") is part of the
// editor's state, and so of every preset file: a save writes it down, and
// only a save or a load that succeeded leaves it down. A failed one keeps
// the flag as it was, since the preset on disk and the state in the plug-in
// still differ.

#include "editor/AudioPluginSkinGUI.h"

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/FilePaths.h"
#include "audio/plugin/MIDIController.h"
#include "audio/plugin/Presets.h"
#include "foundation/system/CriticalSection.h"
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

// A save with the modified flag down while the state is written, so that
// the file holds the state as it is once saved. The flag's event fires only
// after a save that succeeded; a failed one puts the flag back silently.
template <class Save>
bool SaveWithFlagDown(bool& flag, Core::CEventProvider& flagEvent, Save save)
{
    const bool wasModified = flag;
    flag = false;
    const bool saved = save();
    if (!saved)
        flag = wasModified;
    else if (wasModified)
        flagEvent.Notify();
    return saved;
}

// One step through the presets: the preset stepped to is loaded as it
// stands.
void StepThroughPresets(CAudioPluginSkinGUI& editor, IPresetsManager* presets, void (IPresetsManager::*select)())
{
    if (presets == nullptr)
        return;
    (presets->*select)();
    editor.SetChangedSincePresetLoaded(false);
    editor.SaveUndoStateLater();
}

} // namespace

// ---------------------------------------------------------------------------
// Preset files

void CAudioPluginSkinGUI::LoadPreset()
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr)
        return;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Load Preset");
    SetDialogStart(dialog, m_connections.GetDataPath(), m_currentPresetFile.GetString(), "Preset File");
    dialog.AddFilter(kPresetFilter, kPresetPattern);
    char* chosen = nullptr;
    if (!dialog.Show(GUI::GetWindowFromNativeWindow(m_skinWidget.GetNativeWindow()), &chosen))
        return;
    const CTakenText path(chosen);
    if (presets->LoadPreset(path.Get()))
        SetChangedSincePresetLoaded(false);
    else
        ShowAlert("Load Preset Error", "Could not load preset file. Invalid preset file.", true);
    SaveUndoStateLater();
}

void CAudioPluginSkinGUI::SaveCurrentPreset()
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr || m_currentPresetFile.GetLength() == 0)
        return;
    // A copy: the save announces a preset change, and the file may be
    // followed again meanwhile.
    const Core::CCharString path(m_currentPresetFile);
    if (!SaveWithFlagDown(m_changedSincePresetLoaded, m_changedSincePresetLoadedEvent,
                          [&] { return presets->SavePreset(path.GetString()); }))
        ShowAlert(kSaveErrorTitle, kSaveErrorText, true);
}

void CAudioPluginSkinGUI::SavePreset()
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr)
        return;
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset As");
    SetDialogStart(dialog, m_connections.GetDataPath(), m_currentPresetFile.GetString(),
                   m_currentPresetName.GetString());
    dialog.AddFilter(kPresetFilter, kPresetPattern);
    dialog.SetDefaultExtension("preset");
    char* chosen = nullptr;
    if (!dialog.Show(GUI::GetWindowFromNativeWindow(m_skinWidget.GetNativeWindow()), &chosen))
        return;
    const CTakenText path(chosen);
    if (!SaveWithFlagDown(m_changedSincePresetLoaded, m_changedSincePresetLoadedEvent,
                          [&] { return presets->SavePreset(path.Get()); }))
        ShowAlert(kSaveErrorTitle, kSaveErrorText, true);
    SaveUndoStateLater();
}

void CAudioPluginSkinGUI::SaveAsDefaultPreset()
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr)
        return;
    if (!SaveWithFlagDown(m_changedSincePresetLoaded, m_changedSincePresetLoadedEvent,
                          [&] { return presets->SaveUserDefault(); }))
        ShowAlert(kSaveErrorTitle, kSaveErrorText, true);
    SaveUndoStateLater();
}

void CAudioPluginSkinGUI::ClearUserDefault()
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets != nullptr)
        presets->ClearUserDefault();
}

// ---------------------------------------------------------------------------
// Stepping through the presets

void CAudioPluginSkinGUI::NextPreset()
{
    StepThroughPresets(*this, m_connections.GetPresetsManager(), &IPresetsManager::SelectNextPreset);
}

void CAudioPluginSkinGUI::PreviousPreset()
{
    StepThroughPresets(*this, m_connections.GetPresetsManager(), &IPresetsManager::SelectPreviousPreset);
}

// ---------------------------------------------------------------------------
// MIDI control settings

void CAudioPluginSkinGUI::ResetPresetMIDISettings()
{
    IMIDIController* midi = m_connections.GetMIDIController();
    const IAudioPluginDefaultSettings* defaults = m_connections.GetDefaultSettings();
    Core::TIValue<bool>* inputsFollow = m_connections.GetMIDIInputDefault();
    Core::TIValue<bool>* outputsFollow = m_connections.GetMIDIOutputDefault();
    if (midi == nullptr || defaults == nullptr || inputsFollow == nullptr || outputsFollow == nullptr)
        return;
    defaults->GetInputCCSettings(midi->GetInputCCSettings());
    defaults->GetOutputCCSettings(midi->GetOutputCCSettings());
    inputsFollow->SetValue(true);
    outputsFollow->SetValue(true);
    // At once: this command is no edit gesture that would take a snapshot.
    SaveUndoState();
}

// ---------------------------------------------------------------------------
// The clipboard

Core::CCharString CAudioPluginSkinGUI::GetPresetClipboardType() const
{
    Core::CCharString type("Preset_");
    if (const IPackageInfo* package = m_connections.GetPackageInfo())
    {
        type.Append(package->GetVendor());
        type.Append("_");
        type.Append(package->GetProductName());
        type.Append("_");
        type.Append(package->GetVariantName());
    }
    else if (const DSP::IConstFilterProductInfo* product = m_connections.GetProductInfo())
    {
        type.Append(product->GetVendor());
        type.Append("_");
        type.Append(product->GetName());
        type.Append("_");
    }
    return type;
}

void CAudioPluginSkinGUI::CopyPreset()
{
    const Serialization::ISerializable* state = m_connections.GetPluginState();
    if (state == nullptr)
        return;
    // No application key: a preset of this product pastes into any instance
    // of it, and into nothing else.
    Serialization::CObjectClipboard clipboard(System::GetClipboard());
    clipboard.Clear();
    if (!clipboard.CopyObject(*state, GetPresetClipboardType().GetString(), nullptr))
        ShowAlert("Copy Preset Error", "Failed to copy preset to clipboard.", true);
}

void CAudioPluginSkinGUI::PastePreset()
{
    Serialization::ISerializable* state = m_connections.GetPluginState();
    if (state == nullptr)
        return;
    const Serialization::CObjectClipboard clipboard(System::GetClipboard());
    if (!clipboard.Paste(*state, GetPresetClipboardType().GetString(), nullptr))
        ShowAlert("Paste Preset Error", "Could not paste preset from clipboard.", true);
    SaveUndoStateLater();
}

bool CAudioPluginSkinGUI::CanPastePreset() const
{
    if (m_connections.GetPluginState() == nullptr)
        return false;
    const Serialization::CObjectClipboard clipboard(System::GetClipboard());
    return clipboard.CanPaste(GetPresetClipboardType().GetString(), nullptr);
}

// ---------------------------------------------------------------------------
// Undo snapshots

void CAudioPluginSkinGUI::SaveUndoStateLater()
{
    Core::CAutoLock guard(m_guiLock);
    const Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    if (m_skinWidget.HasSystemObject() && history != nullptr && !history->IsRestoring())
        PostToGUI(&CAudioPluginSkinGUI::SaveUndoState);
}

void CAudioPluginSkinGUI::SaveUndoState()
{
    Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    if (history != nullptr && !history->IsRestoring())
        history->SaveState();
}

// ---------------------------------------------------------------------------
// The current preset

void CAudioPluginSkinGUI::UpdateCurrentPresetInfo()
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr)
        return;
    // A factory preset has no file of the user's: "Save" does not apply.
    m_currentPresetFile.Assign("");
    const CTakenText path(presets->GetCurrentPresetFilePath());
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    if (path.Get()[0] != '\0' && (paths == nullptr || !LiesInFolder(path.Get(), paths->GetFactoryPresetsPath())))
        m_currentPresetFile.Assign(path.Get());

    // The action fires its enabled-changed event only when the flag changes.
    m_saveAction.SetEnabled(m_connections.GetOptions().stateSaving && m_currentPresetFile.GetLength() > 0);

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
