#pragma once

// The editor's preset commands against the core's presets manager: loading
// and saving preset files, the user default, stepping through the presets,
// the whole plug-in state through the clipboard, and the preset's MIDI
// control settings back to the global defaults. Also what the editor shows
// of the current preset: its name, its file, whether "Save" applies and the
// modified flag ("changed since the preset was loaded"). The editor owns
// one and forwards its commands here. GUI thread only, but for the readings.
//
// The modified flag is part of the editor's state, and so of every preset
// file: a save writes it down, and only a save or a load that succeeded
// leaves it down. A failed one keeps the flag as it was, since the preset on
// disk and the state in the plug-in still differ.

#include "audio/plugin/GUIConnections.h"
#include "datamodel/controls/Action.h"
#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CAudioPluginSkinGUI;
class IPresetsManager;

class CEditorPresetCommands
{
public:
    // `saveAction` is the editor's "Save", enabled while the current preset
    // has a file of the user's and the state may be saved.
    CEditorPresetCommands(CAudioPluginSkinGUI& editor, DataModel::Objects::IAction& saveAction)
        : m_editor(editor), m_saveAction(saveAction)
    {
    }
    CEditorPresetCommands(const CEditorPresetCommands&) = delete;
    CEditorPresetCommands& operator=(const CEditorPresetCommands&) = delete;

    void LoadPreset();
    void NextPreset();
    void PreviousPreset();
    void SaveCurrentPreset();
    void SavePreset();
    void SaveAsDefaultPreset();
    void ClearUserDefault();
    void ResetPresetMIDISettings();
    void CopyPreset();
    void PastePreset();
    bool CanPastePreset() const;
    // Follows the presets manager: current preset file and name, "Save".
    void UpdateCurrentPresetInfo();
    // "Preset_" and the product's names: the clipboard type of presets.
    Core::CCharString GetPresetClipboardType() const;

    bool IsChangedSincePresetLoaded() const { return m_changedSincePresetLoaded; }
    Core::IEventProvider& GetChangedSincePresetLoadedEvent() const { return m_changedSincePresetLoadedEvent; }
    // When the flag changes: stores it and fires its event.
    void SetChangedSincePresetLoaded(bool changed);
    const char* GetCurrentPresetName() const { return m_currentPresetName.GetString(); }
    Core::IEventProvider& GetPresetNameEvent() const { return m_presetNameEvent; }
    const char* GetCurrentPresetFile() const { return m_currentPresetFile.GetString(); }

private:
    const CGUIConnections& Connections() const;
    // A save with the modified flag down while the state is written, so
    // that the file holds the state as it is once saved; an alert when it
    // failed.
    template <class Save>
    void SaveWithFlagDown(Save save);
    // One step through the presets: the preset stepped to is loaded as it
    // stands.
    void StepThroughPresets(void (IPresetsManager::*select)());

    CAudioPluginSkinGUI& m_editor;
    DataModel::Objects::IAction& m_saveAction;
    mutable Core::CEventProvider m_presetNameEvent;
    Core::CCharString m_currentPresetName;
    Core::CCharString m_currentPresetFile;
    bool m_changedSincePresetLoaded = false;
    mutable Core::CEventProvider m_changedSincePresetLoadedEvent;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
