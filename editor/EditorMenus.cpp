/*
 * Builds the editor's pop-up menus from its present state and carries out the commands behind
 * their entries. FillPresetsMenu and AddSkinFolderEntries walk folder trees and bind presets and
 * skins to entry commands, which call back into this class when chosen. The handlers change state
 * held by the editor, and those that swap the skin reload it and record an undo step through
 * RecordSkinChange. The export is a chain of steps: ExportFactoryPresets loads the first program,
 * then SaveExportedProgram saves the loaded program and loads the next. Besides the editor
 * reference, m_exportPosition is the only state kept here between calls.
 */
#include "editor/EditorMenus.h"

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/FilePaths.h"
#include "audio/plugin/Presets.h"
#include "datamodel/controls/Action.h"
#include "datamodel/controls/ActionWrappers.h"
#include "editor/AudioPluginSkinGUI.h"
#include "foundation/core/Command.h"
#include "foundation/system/FilePath.h"
#include "gui/NativeFacade.h"
#include "gui/macos/Menu.h"

#include <string>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// Commands of these three kinds carry their argument from the moment the entry is made, so one
// handler serves many entries: those for channel 5 and channel 6 differ only in the stored number.
typedef Core::TArgCommandWrapper<Core::TArgCommand<CEditorMenus, int>> CChannelCommand;
typedef Core::TArgCommandWrapper<Core::TArgCommand<CEditorMenus, IPreset*>> CPresetCommand;
typedef Core::TArgCommandWrapper<Core::TArgCommand<CEditorMenus, const char*>> CSkinCommand;
typedef DataModel::Objects::TActionWrapper<CEditorMenus> CMenuAction;
typedef DataModel::Objects::TActionWrapper<CAudioPluginSkinGUI> CEditorAction;

// The highest program number a program change reaches.
const int kLastProgram = 127;
// Channels are counted from 1, as the menu shows them. In the stored setting 0 stands for all
// channels and -1 for program change switched off.
const int kMIDIChannels = 16;
const char* const kFactoryExportFolder = "Factory";

// A menu entry named `name` that runs the command, owned by the menu.
int AddCommandItem(GUI::CMenuBase& menu, const char* name, Core::ICommand* command)
{
    // The true arguments hand over ownership, of the command to the action and of the action to
    // the menu. The actions on OpenMenu's stack are added with false instead.
    auto* action = new DataModel::Objects::CAction(command, true);
    action->GetInfo().SetName(name);
    return menu.AddActionItem(action, true, "");
}

// The folder the factory presets are exported to.
System::CFilePath FactoryExportFolder(const IAudioPluginDataPath& paths)
{
    // The folder lies inside the user presets folder and is only named here; ExportFactoryPresets
    // creates it before the first file is saved.
    System::CFilePath folder(paths.GetUserPresetsPath());
    folder.Append(kFactoryExportFolder);
    return folder;
}

} // namespace

// ---------------------------------------------------------------------------
// The main menu and the presets menu

void CEditorMenus::OpenMenu()
{
    // The menu's own actions, made for this run only.
    CEditorAction moreSkins(&m_editor, &CAudioPluginSkinGUI::OpenSkinsWebPage);
    CMenuAction loadSkin(this, &CEditorMenus::ChoosePresetSkin);
    CMenuAction saveGlobalSkin(this, &CEditorMenus::SaveAsGlobalSkin);
    CMenuAction useGlobalSkin(this, &CEditorMenus::UseGlobalSkin);
    CEditorAction presetSettings(&m_editor, &CAudioPluginSkinGUI::OpenPresetSettings);
    CEditorAction globalSettings(&m_editor, &CAudioPluginSkinGUI::OpenGlobalSettings);
    moreSkins.GetInfo().SetName("Get More Skins");
    loadSkin.GetInfo().SetName("Load...");
    saveGlobalSkin.GetInfo().SetName("Save As Global Skin");
    useGlobalSkin.GetInfo().SetName("Use Global Skin");
    presetSettings.GetInfo().SetName("Preset Settings...");
    globalSettings.GetInfo().SetName("Global Settings...");
    // Setting these once is enough, because the actions are made afresh for each opening. While
    // the global skin is in use the preset has no skin of its own to drop or to promote, so both
    // are disabled.
    useGlobalSkin.SetEnabled(!m_editor.IsUsingDefaultSkin());
    saveGlobalSkin.SetEnabled(!m_editor.IsUsingDefaultSkin());

    // The skin entries point at the trees' paths, so the trees outlive the
    // menus, and the sub-menus outlive the pop-up that shows them.
    CSkinFolder factorySkins;
    CSkinFolder userSkins;
    GUI::CMenu presetsMenu("Presets");
    GUI::CMenu skinMenu("Preset Skin");
    GUI::CPopupMenu popup;
    // Read before the skin folders are scanned, so the menu opens where the pointer was at that
    // moment, however long the scan takes.
    const Core::C2DPoint mouse = GUI::GetMouseScreenPosition();

    if (m_editor.GetConnections().GetPresetsManager() != nullptr)
    {
        FillPresetsMenu(presetsMenu);
        popup.AddSubMenu(&presetsMenu, false);
        popup.AddSeparator();
    }

    if (const IAudioPluginDataPath* paths = m_editor.GetConnections().GetDataPath())
    {
        // Both folders are scanned before the test, so skins in either one are enough. With no
        // factory skins and 3 user skins, found is 3 and only the user group is followed by a
        // separator.
        const int found = ScanSkinFolder(paths->GetFactorySkinsPath(), factorySkins, false) +
                          ScanSkinFolder(paths->GetUserSkinsPath(), userSkins, true);
        if (found > 0)
        {
            if (AddSkinFolderEntries(skinMenu, factorySkins) > 0)
                skinMenu.AddSeparator();
            if (AddSkinFolderEntries(skinMenu, userSkins) > 0)
                skinMenu.AddSeparator();
        }
    }
    // The number of skin entries above varies, so the check mark uses the index returned here and
    // not a fixed position.
    const int useGlobal = skinMenu.AddActionItem(&useGlobalSkin, false, "");
    skinMenu.SetItemChecked(useGlobal, m_editor.IsUsingDefaultSkin());
    skinMenu.AddActionItem(&loadSkin, false, "");
    skinMenu.AddSeparator();
    skinMenu.AddActionItem(&saveGlobalSkin, false, "");
    popup.AddSubMenu(&skinMenu, false);
    popup.AddSeparator();

    // An editor that has no such action gets a menu without the entry.
    for (const char* history : {"Undo", "Redo"})
        if (DataModel::Objects::IConstAction* action = m_editor.GetAction(history))
            popup.AddActionItem(action, false, "");
    popup.AddSeparator();
    popup.AddActionItem(&presetSettings, false, "");
    popup.AddActionItem(&globalSettings, false, "");
    popup.AddSeparator();

    Core::CCharString manual;
    m_editor.GetManualPath(manual);
    // The file is looked up at each opening, so the entry is there only while the manual exists on
    // disk. The legal information below is treated the same way.
    if (System::CFilePath::Exists(manual.GetString()))
        popup.AddActionItem(m_editor.GetAction("OpenManual"), false, "");
    popup.AddActionItem(m_editor.GetAction("OpenWebsite"), false, "");
    popup.AddActionItem(&moreSkins, false, "");
    popup.AddSeparator();
    Core::CCharString legal;
    m_editor.GetLegalInformationPath(legal);
    if (System::CFilePath::Exists(legal.GetString()))
        popup.AddActionItem(m_editor.GetAction("OpenLegalInformation"), false, "");
    popup.AddActionItem(m_editor.GetAction("DisplayAbout"), false, "");

    popup.Popup(m_editor.GetSkinWidget(), mouse);
    // The menus stop following the actions before the actions go.
    popup.DisconnectItems(true);
}

void CEditorMenus::OpenPresetsMenu()
{
    GUI::CPopupMenu popup;
    FillPresetsMenu(popup);
    popup.Popup(m_editor.GetSkinWidget(), GUI::GetMouseScreenPosition());
    popup.DisconnectItems(true);
}

// ---------------------------------------------------------------------------
// The presets part

void CEditorMenus::FillPresetsMenu(GUI::CMenuBase& menu)
{
    IPresetsManager* presets = m_editor.GetConnections().GetPresetsManager();
    if (presets == nullptr)
        return;
    // The default settings may be missing: the presets are then listed without numbers and the
    // channel sub-menu is left out.
    IAudioPluginDefaultSettings* defaults = m_editor.GetConnections().GetDefaultSettings();
    const bool programChange = defaults != nullptr && defaults->GetProgramChangeChannel() >= 0;
    Containers::IVector<IPreset>* programs = presets->GetPrograms();
    const bool withPrograms = programs != nullptr && programs->GetCount() > 0;

    if (!withPrograms && presets->GetPresetFiles().GetCount() == 0)
        menu.SetItemEnabled(menu.AddTextItem("(None)", ""), false);
    // Bank -1 switches the numbering off for the whole folder. With program change on, the factory
    // programs are bank 0, counted from program 0.
    if (withPrograms)
        AddPresetFolderMenu(menu, presets->GetFactoryPresets(), *programs, programChange ? 0 : -1, 0);
    // Only the user's files are scanned again: the factory menu was made from
    // the program list, which stays as it is.
    presets->RefreshPresets();
    // Bank 0 belongs to the factory programs, so the user's banks start at 1. The entries keep
    // pointers to the presets, so the refresh has to come before they are made.
    AddPresetFolderEntries(menu, presets->GetUserPresets(), presets->GetPresetFiles(), programChange ? 1 : -1, 0,
                           true);
    menu.AddSeparator();

    if (defaults != nullptr)
    {
        auto* channels = new GUI::CMenu("MIDI Program Change");
        menu.AddSubMenu(channels, true);
        AddCommandItem(*channels, "Disabled",
                       new CChannelCommand(this, &CEditorMenus::SetProgramChangeChannel, -1));
        AddCommandItem(*channels, "All Channels",
                       new CChannelCommand(this, &CEditorMenus::SetProgramChangeChannel, 0));
        for (int channel = 1; channel <= kMIDIChannels; ++channel)
        {
            Core::CCharString text;
            text.Format("Channel %d", channel);
            AddCommandItem(*channels, text.GetString(),
                           new CChannelCommand(this, &CEditorMenus::SetProgramChangeChannel, channel));
        }
        // The item position follows from the order of adding: "Disabled" (-1) is item 0, "All
        // Channels" (0) is item 1 and channel 16 is item 17. An entry inserted above these would
        // move the check mark to the wrong line.
        channels->SetItemChecked(defaults->GetProgramChangeChannel() + 1, true);
        menu.AddSeparator();
    }

    if (m_editor.GetConnections().GetPluginState() != nullptr)
    {
        // The editor's own preset actions, in groups.
        for (const char* name : {"LoadPreset", "SaveCurrentPreset", "SavePreset", "", "CopyPreset", "PastePreset", "",
                                 "SaveAsDefaultPreset", "ClearUserDefault"})
        {
            if (name[0] == '\0')
                menu.AddSeparator();
            else
                menu.AddActionItem(m_editor.GetAction(name), false, "");
        }
    }
}

int CEditorMenus::AddPresetFolderMenu(GUI::CMenuBase& menu, const Containers::IFolder<int>& folder,
                                             Containers::IVector<IPreset>& presets, int bank, int program)
{
    // Bank 2 and a folder named "Pads" give the title "002 - Pads"; with bank -1 it is just
    // "Pads".
    Core::CCharString title;
    if (bank != -1)
        title.Format("%.3d - ", bank);
    title.Append(folder.GetName());
    auto* subMenu = new GUI::CMenu(title.GetString());
    menu.AddSubMenu(subMenu, true);
    // An empty folder shows one disabled line and returns 0, so the caller's program number does
    // not move on.
    if (folder.GetSubFolders().GetCount() == 0 && folder.GetItems().GetCount() == 0)
    {
        subMenu->SetItemEnabled(subMenu->AddTextItem("(None)", ""), false);
        return 0;
    }
    return AddPresetFolderEntries(*subMenu, folder, presets, bank, program, false);
}

int CEditorMenus::AddPresetFolderEntries(GUI::CMenuBase& menu, const Containers::IFolder<int>& folder,
                                                Containers::IVector<IPreset>& presets, int bank, int program,
                                                bool banksPerSubFolder)
{
    const Containers::IVector<Containers::IFolder<int>>& subFolders = folder.GetSubFolders();
    // Only the top level can give each sub-folder its own bank. AddPresetFolderMenu passes false
    // on, so folders further down stay in the bank of their parent.
    const bool bankPerFolder = banksPerSubFolder && bank != -1;
    for (int i = 0; i < subFolders.GetCount(); ++i)
    {
        // In a shared bank the returned count moves the program number on. Two sub-folders holding
        // just 3 and 2 presets get programs 0 to 2 and 3 to 4, and the folder's own presets start
        // at 5.
        if (bankPerFolder)
            AddPresetFolderMenu(menu, subFolders.GetItem(i), presets, bank + i, i == 0 ? program : 0);
        else
            program += AddPresetFolderMenu(menu, subFolders.GetItem(i), presets, bank, program);
    }
    // The presets directly in the folder take the next free bank. Starting from bank 1 with two
    // sub-folders, these are banks 1 and 2, and the loose presets are numbered from 003/000.
    if (bankPerFolder)
    {
        bank += subFolders.GetCount();
        program = 0;
    }

    int listed = 0;
    const Containers::IVector<int>& items = folder.GetItems();
    for (int i = 0; i < items.GetCount(); ++i)
    {
        const int index = items.GetItem(i);
        // The folder holds indexes into presets. One that is out of range is passed over and uses
        // up no program number.
        if (index < 0 || index >= presets.GetCount())
            continue;
        IPreset& preset = presets.GetItem(index);
        Core::CCharString text;
        // Program 5 of bank 1 is prefixed "001/005 - ". Program 128 is beyond the reach of a
        // program change, so its entry shows the name alone but can still be chosen.
        if (bank != -1 && program <= kLastProgram)
            text.Format("%.3d/%.3d - ", bank, program);
        text.Append(preset.GetName());
        // The command keeps the address of the preset, so the preset must stay in place until the
        // menu has closed.
        AddCommandItem(menu, text.GetString(),
                       new CPresetCommand(this, &CEditorMenus::LoadPresetFromMenu, &preset));
        ++program;
        ++listed;
    }
    return listed;
}

void CEditorMenus::SetProgramChangeChannel(int channel)
{
    if (IAudioPluginDefaultSettings* defaults = m_editor.GetConnections().GetDefaultSettings())
    {
        // The check mark and the numbers in the menus are read from this setting, so they follow
        // the change when a menu is next built.
        defaults->SetProgramChangeChannel(channel);
        defaults->Save();
    }
}

void CEditorMenus::LoadPresetFromMenu(IPreset* preset)
{
    if (preset == nullptr)
        return;
    // The changed flag is cleared after the load, so that whatever the load itself alters does not
    // count as an edit of the preset.
    preset->Load();
    m_editor.SetChangedSincePresetLoaded(false);
    m_editor.SaveUndoStateLater();
}

// ---------------------------------------------------------------------------
// The skin of the current preset

int CEditorMenus::AddSkinFolderEntries(GUI::CMenuBase& menu, const Containers::IFolder<SkinFile>& folder)
{
    // Unlike AddPresetFolderEntries, the result includes the nested folders: sub-folders with 3
    // and 1 skins plus 2 skins here give 6. OpenMenu uses it to decide whether a separator is
    // needed.
    int added = 0;
    const Containers::IVector<Containers::IFolder<SkinFile>>& subFolders = folder.GetSubFolders();
    for (int i = 0; i < subFolders.GetCount(); ++i)
    {
        const Containers::IFolder<SkinFile>& subFolder = subFolders.GetItem(i);
        auto* subMenu = new GUI::CMenu(subFolder.GetName());
        menu.AddSubMenu(subMenu, true);
        added += AddSkinFolderEntries(*subMenu, subFolder);
    }
    const Containers::IVector<SkinFile>& skins = folder.GetItems();
    for (int i = 0; i < skins.GetCount(); ++i)
    {
        const SkinFile& skin = skins.GetItem(i);
        AddCommandItem(menu, skin.name.GetString(),
                       new CSkinCommand(this, &CEditorMenus::SelectSkinFile, skin.path.GetString()));
    }
    return added + skins.GetCount();
}

void CEditorMenus::RecordSkinChange()
{
    // The undo state is taken last, so callers must have put the skin choice and the widget
    // position in place before they call this.
    m_editor.SetChangedSincePresetLoaded(true);
    m_editor.SaveUndoState();
}

void CEditorMenus::SkinChosen(const Core::C2DPoint& position)
{
    // The caller read this position before the reload, and it has to be restored before the undo
    // step is recorded.
    m_editor.GetSkinWidget().SetPosition(position);
    RecordSkinChange();
}

void CEditorMenus::SelectSkinFile(const char* path)
{
    // LoadSkin takes no arguments and works from the editor's settings, so the path and the flag
    // are set first. A load that fails records no undo step.
    const Core::C2DPoint position = m_editor.GetSkinWidget().GetPosition();
    m_editor.SetSkinFile(path);
    m_editor.SetUseDefaultSkin(false);
    if (m_editor.LoadSkin())
        SkinChosen(position);
}

void CEditorMenus::ChoosePresetSkin()
{
    // These values are taken before ChooseSkin can change the editor's file, since a cancelled
    // choice is rolled back from them.
    const Core::CCharString keptFile(m_editor.GetSkinFile());
    const bool keptDefault = m_editor.IsUsingDefaultSkin();
    const Core::C2DPoint position = m_editor.GetSkinWidget().GetPosition();
    m_editor.SetUseDefaultSkin(false);
    if (m_editor.ChooseSkin())
    {
        SkinChosen(position);
        return;
    }
    // Cancelled: the skin shown before comes back, with the choice that named
    // it, and nothing is recorded. A skin that failed to build on the way
    // has taken the previous one down, so it is built again.
    m_editor.SetUseDefaultSkin(keptDefault);
    // An unchanged file means that no other skin was tried, so a plain cancel needs no rebuild.
    if (keptFile != m_editor.GetSkinFile())
    {
        m_editor.SetSkinFile(keptFile.GetString());
        m_editor.LoadSkin();
        m_editor.GetSkinWidget().SetPosition(position);
    }
}

void CEditorMenus::UseGlobalSkin()
{
    if (m_editor.IsUsingDefaultSkin())
        return;
    m_editor.SetUseDefaultSkin(true);
    const Core::CCharString keptFile(m_editor.GetSkinFile());
    if (m_editor.GetConnections().GetDefaultSettings() != nullptr)
        m_editor.SetSkinFile(m_editor.GetGlobalSkinFile().GetString());
    // When the global skin is the file already in use, nothing is rebuilt and no undo step is
    // recorded.
    if (keptFile != m_editor.GetSkinFile())
    {
        m_editor.LoadSkin();
        RecordSkinChange();
    }
}

void CEditorMenus::SaveAsGlobalSkin()
{
    IAudioPluginDefaultSettings* defaults = m_editor.GetConnections().GetDefaultSettings();
    // Without default settings there is nowhere to store a global skin, so this returns before the
    // preset's own choice is touched.
    if (defaults == nullptr)
        return;
    // The preset no longer names a skin of its own.
    if (!m_editor.IsUsingDefaultSkin())
        m_editor.SetChangedSincePresetLoaded(true);
    m_editor.SetUseDefaultSkin(true);
    // The skin on screen stays the same, so nothing is reloaded. The settings are written only
    // when the stored file differs.
    if (m_editor.GetGlobalSkinFile() != m_editor.GetSkinFile())
    {
        defaults->SetSkinFile(m_editor.GetSkinFile());
        defaults->Save();
    }
}

void CEditorMenus::SetSkinFilePath(const char* path)
{
    // A null path counts as an empty one. If the normalised path equals the current file, nothing
    // changes and no undo step is added.
    System::CFilePath normalised(path != nullptr ? path : "");
    normalised.Normalize();
    if (normalised == Core::CCharString(m_editor.GetSkinFile()))
        return;
    m_editor.SetSkinFile(path != nullptr ? path : "");
    m_editor.SetUseDefaultSkin(false);
    RecordSkinChange();
}

// ---------------------------------------------------------------------------
// The factory presets as preset files

void CEditorMenus::ExportFactoryPresets()
{
    IPresetsManager* presets = m_editor.GetConnections().GetPresetsManager();
    const IAudioPluginDataPath* paths = m_editor.GetConnections().GetDataPath();
    Containers::IVector<IPreset>* programs = presets != nullptr ? presets->GetPrograms() : nullptr;
    if (programs == nullptr || programs->GetCount() == 0 || paths == nullptr)
        return;
    System::CFilePath::CreateDirectories(FactoryExportFolder(*paths).GetString());
    // Both lines must come before the first step is posted: a step saves whatever program is
    // loaded, then uses the position to find the next one.
    m_exportPosition = 0;
    programs->GetItem(0).Load();
    // Without a GUI thread (the editor not shown) nothing would run the
    // posted steps: the programs are exported at once.
    if (!m_editor.PostToGUI(&CAudioPluginSkinGUI::ExportNextFactoryPreset))
        while (SaveExportedProgram())
        {
        }
}

void CEditorMenus::ExportNextFactoryPreset()
{
    // Each posted step handles one program and posts its successor. After the last program the
    // save returns false, so nothing more is posted and the chain ends. If posting fails midway,
    // the loop exports the rest at once.
    if (SaveExportedProgram() && !m_editor.PostToGUI(&CAudioPluginSkinGUI::ExportNextFactoryPreset))
        while (SaveExportedProgram())
        {
        }
}

// A "/" in a program name would lead into another folder.
std::string CEditorMenus::GetExportedPresetFileName(const char* programName)
{
    // "Bass/Lead" becomes "Bass-Lead" plus the extension, and a null name leaves the extension
    // alone.
    std::string file = programName != nullptr ? programName : "";
    for (char& c : file)
        if (c == '/')
            c = '-';
    return file + kPresetFileExtension;
}

bool CEditorMenus::SaveExportedProgram()
{
    // Looked up again in each step, because other work can run on the GUI thread between two
    // posted steps. If either is gone, the export ends here.
    IPresetsManager* presets = m_editor.GetConnections().GetPresetsManager();
    const IAudioPluginDataPath* paths = m_editor.GetConnections().GetDataPath();
    if (presets == nullptr || paths == nullptr)
        return false;
    // This has to precede the file name, which is made from the editor's current preset name,
    // while the program was loaded in the step before.
    m_editor.UpdateCurrentPresetInfo();
    System::CFilePath file = FactoryExportFolder(*paths);
    file.Append(GetExportedPresetFileName(m_editor.GetCurrentPresetName()).c_str());
    presets->SavePreset(file.GetString());
    // With 3 programs the first two calls load programs 1 and 2 and return true; the third raises
    // the position to 3 and returns false without loading.
    ++m_exportPosition;
    Containers::IVector<IPreset>* programs = presets->GetPrograms();
    if (programs == nullptr || m_exportPosition >= programs->GetCount())
        return false;
    programs->GetItem(m_exportPosition).Load();
    return true;
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
