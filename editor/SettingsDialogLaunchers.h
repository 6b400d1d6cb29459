#pragma once

// The editor's settings dialog launchers: the current preset's form and the
// global form of the plug-in settings dialog. Each run makes copies of what
// the dialog edits, runs the dialog modally over them and applies them to
// the core (and the editor's skin choice) only after "Ok"; the dialog's own
// state (its tab) is kept here per form between runs. The editor owns one.
// GUI thread only.

#include "serialization/MemoryDataObject.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CAudioPluginSkinGUI;

class CEditorSettingsLaunchers
{
public:
    explicit CEditorSettingsLaunchers(CAudioPluginSkinGUI& editor) : m_editor(editor) {}
    CEditorSettingsLaunchers(const CEditorSettingsLaunchers&) = delete;
    CEditorSettingsLaunchers& operator=(const CEditorSettingsLaunchers&) = delete;

    // The current preset's form on a tab (-1: the tab of the last run,
    // 1: "Control Input", 2: "Control Output").
    void ShowPresetSettings(int tab);
    // The global default settings.
    void OpenGlobalSettings();

private:
    CAudioPluginSkinGUI& m_editor;
    Serialization::CMemDataObject m_presetSettingsDialogState;
    Serialization::CMemDataObject m_globalSettingsDialogState;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
