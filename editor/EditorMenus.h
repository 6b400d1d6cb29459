#pragma once

// The editor's two pop-up menus: the main menu (presets, the skin of the
// current preset, undo and redo, the settings dialogs, the web pages, the
// legal information and the about box) and the presets menu, both built
// anew each time they open and gone when they close. Also the commands made
// for them only: the preset entries, the MIDI program change channel, the
// skin commands, and the export of the factory presets as preset files.
// The editor owns one and forwards these operations here. GUI thread only.
//
// The presets carry the MIDI bank and program numbers under which a program
// change selects them while program change is on: bank 0 is the program
// list, then one bank per sub-folder of the user presets folder in folder
// order, and the presets lying directly in that folder take the bank after
// the last sub-folder.

#include "editor/SkinFolderTree.h"
#include "foundation/containers/Folder.h"
#include "foundation/core/Geometry.h"

#include <string>

namespace Tavrel {
namespace GUI {
class CMenuBase;
}
namespace Audio {
namespace Plugin {

class CAudioPluginSkinGUI;
class IPreset;

class CEditorMenus
{
public:
    explicit CEditorMenus(CAudioPluginSkinGUI& editor) : m_editor(editor) {}
    CEditorMenus(const CEditorMenus&) = delete;
    CEditorMenus& operator=(const CEditorMenus&) = delete;

    // Pop up at the mouse over the skin widget and return when closed.
    void OpenMenu();
    void OpenPresetsMenu();
    // The presets part of both menus: the factory presets as one folder, the
    // user presets, the MIDI program change channel and the preset commands.
    void FillPresetsMenu(GUI::CMenuBase& menu);
    // A preset folder as a sub-menu titled with its name (after the bank,
    // "%.3d - ", when the bank is not -1); the number of presets listed
    // directly in the folder.
    int AddPresetFolderMenu(GUI::CMenuBase& menu, const Containers::IFolder<int>& folder,
                            Containers::IVector<IPreset>& presets, int bank, int program);
    // The folder's sub-folders, then its presets, numbered "%.3d/%.3d - "
    // by bank and program while the bank is not -1 and the program at most
    // 127; with banksPerSubFolder each sub-folder is a bank of its own.
    int AddPresetFolderEntries(GUI::CMenuBase& menu, const Containers::IFolder<int>& folder,
                               Containers::IVector<IPreset>& presets, int bank, int program,
                               bool banksPerSubFolder);
    // The action of a preset entry (null: nothing).
    void LoadPresetFromMenu(IPreset* preset);
    // Stores the channel in the global default settings and saves them.
    void SetProgramChangeChannel(int channel);

    // The scanned skin tree's entries; the number of entries made. The
    // entries point at the tree's paths: it must outlive the menu.
    int AddSkinFolderEntries(GUI::CMenuBase& menu, const Containers::IFolder<SkinFile>& folder);
    // The skin commands of the "Preset Skin" menu.
    void SelectSkinFile(const char* path);
    void ChoosePresetSkin();
    void UseGlobalSkin();
    void SaveAsGlobalSkin();
    // The current preset's skin without loading it.
    void SetSkinFilePath(const char* path);

    // Saves every program as a preset file in "Factory" of the user presets
    // folder, one program per run of the GUI thread's queue.
    void ExportFactoryPresets();
    void ExportNextFactoryPreset();
    // The programs exported so far by the running export.
    int GetExportPosition() const { return m_exportPosition; }
    // The file name the export gives a program: its name, a "/" written
    // "-", and the preset extension.
    static std::string GetExportedPresetFileName(const char* programName);

private:
    // The skin widget's position comes back after a skin command reloaded
    // the skin; the change is flagged and an undo step recorded.
    void SkinChosen(const Core::C2DPoint& position);
    // Flags the state as changed and records an undo step.
    void RecordSkinChange();
    // Saves the current program as the export's next preset file and loads
    // the next program; true while one is left.
    bool SaveExportedProgram();

    CAudioPluginSkinGUI& m_editor;
    int m_exportPosition = 0;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
