// The editor's two pop-up menus: the main menu (presets, the skin of the
// current preset, undo and redo, the settings dialogs, the web pages, the
// legal information and the about box) and the presets menu, both built
// anew each time they open and gone when they close. Also the commands made
// for them only: the preset entries, the MIDI program change channel, the
// skin commands, and the export of the factory presets as preset files.
//
// The presets carry the MIDI bank and program numbers under which a program
// change selects them while program change is on: bank 0 is the program
// list, then one bank per sub-folder of the user presets folder in folder
// order, and the presets lying directly in that folder take the bank after
// the last sub-folder.

#include "editor/AudioPluginSkinGUI.h"

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/FilePaths.h"
#include "audio/plugin/Presets.h"
#include "datamodel/controls/Action.h"
#include "foundation/core/Command.h"
#include "foundation/system/FilePath.h"
#include "gui/NativeFacade.h"
#include "gui/macos/Menu.h"

#include <string>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

typedef Core::TArgCommandWrapper<Core::TArgCommand<CAudioPluginSkinGUI, int>> CChannelCommand;
typedef Core::TArgCommandWrapper<Core::TArgCommand<CAudioPluginSkinGUI, IPreset*>> CPresetCommand;
typedef Core::TArgCommandWrapper<Core::TArgCommand<CAudioPluginSkinGUI, const char*>> CSkinCommand;

// The highest program number a program change reaches.
const int kLastProgram = 127;
const int kMIDIChannels = 16;
const char* const kFactoryExportFolder = "Factory";

// A menu entry named `name` that runs the command, owned by the menu.
int AddCommandItem(GUI::CMenuBase& menu, const char* name, Core::ICommand* command)
{
    auto* action = new DataModel::Objects::CAction(command, true);
    action->GetInfo().SetName(name);
    return menu.AddActionItem(action, true, "");
}

// The folder the factory presets are exported to.
System::CFilePath FactoryExportFolder(const IAudioPluginDataPath& paths)
{
    System::CFilePath folder(paths.GetUserPresetsPath());
    folder.Append(kFactoryExportFolder);
    return folder;
}

} // namespace

// ---------------------------------------------------------------------------
// The main menu and the presets menu

void CAudioPluginSkinGUI::OpenMenu()
{
    // The menu's own actions, made for this run only.
    CDirectAction moreSkins(this, &CAudioPluginSkinGUI::OpenSkinsWebPage);
    CDirectAction loadSkin(this, &CAudioPluginSkinGUI::ChoosePresetSkin);
    CDirectAction saveGlobalSkin(this, &CAudioPluginSkinGUI::SaveAsGlobalSkin);
    CDirectAction useGlobalSkin(this, &CAudioPluginSkinGUI::UseGlobalSkin);
    CDirectAction presetSettings(this, &CAudioPluginSkinGUI::OpenPresetSettings);
    CDirectAction globalSettings(this, &CAudioPluginSkinGUI::OpenGlobalSettings);
    moreSkins.GetInfo().SetName("Get More Skins");
    loadSkin.GetInfo().SetName("Load...");
    saveGlobalSkin.GetInfo().SetName("Save As Global Skin");
    useGlobalSkin.GetInfo().SetName("Use Global Skin");
    presetSettings.GetInfo().SetName("Preset Settings...");
    globalSettings.GetInfo().SetName("Global Settings...");
    useGlobalSkin.SetEnabled(!m_useDefault);
    saveGlobalSkin.SetEnabled(!m_useDefault);

    // The skin entries point at the trees' paths, so the trees outlive the
    // menus, and the sub-menus outlive the pop-up that shows them.
    CSkinFolder factorySkins;
    CSkinFolder userSkins;
    GUI::CMenu presetsMenu("Presets");
    GUI::CMenu skinMenu("Preset Skin");
    GUI::CPopupMenu popup;
    const Core::C2DPoint mouse = GUI::GetMouseScreenPosition();

    if (m_connections.GetPresetsManager() != nullptr)
    {
        FillPresetsMenu(presetsMenu);
        popup.AddSubMenu(&presetsMenu, false);
        popup.AddSeparator();
    }

    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
    {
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
    const int useGlobal = skinMenu.AddActionItem(&useGlobalSkin, false, "");
    skinMenu.SetItemChecked(useGlobal, m_useDefault);
    skinMenu.AddActionItem(&loadSkin, false, "");
    skinMenu.AddSeparator();
    skinMenu.AddActionItem(&saveGlobalSkin, false, "");
    popup.AddSubMenu(&skinMenu, false);
    popup.AddSeparator();

    if (m_undoAction != nullptr)
        popup.AddActionItem(m_undoAction.get(), false, "");
    if (m_redoAction != nullptr)
        popup.AddActionItem(m_redoAction.get(), false, "");
    popup.AddSeparator();
    popup.AddActionItem(&presetSettings, false, "");
    popup.AddActionItem(&globalSettings, false, "");
    popup.AddSeparator();

    Core::CCharString manual;
    GetManualPath(manual);
    if (System::CFilePath::Exists(manual.GetString()))
        popup.AddActionItem(&m_manualAction, false, "");
    popup.AddActionItem(&m_websiteAction, false, "");
    popup.AddActionItem(&moreSkins, false, "");
    popup.AddSeparator();
    Core::CCharString legal;
    GetLegalInformationPath(legal);
    if (System::CFilePath::Exists(legal.GetString()))
        popup.AddActionItem(&m_legalAction, false, "");
    popup.AddActionItem(&m_aboutAction, false, "");

    popup.Popup(m_skinWidget, mouse);
    // The menus stop following the actions before the actions go.
    popup.DisconnectItems(true);
}

void CAudioPluginSkinGUI::OpenPresetsMenu()
{
    GUI::CPopupMenu popup;
    FillPresetsMenu(popup);
    popup.Popup(m_skinWidget, GUI::GetMouseScreenPosition());
    popup.DisconnectItems(true);
}

// ---------------------------------------------------------------------------
// The presets part

void CAudioPluginSkinGUI::FillPresetsMenu(GUI::CMenuBase& menu)
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr)
        return;
    IAudioPluginDefaultSettings* defaults = m_connections.GetDefaultSettings();
    const bool programChange = defaults != nullptr && defaults->GetProgramChangeChannel() >= 0;
    Containers::IVector<IPreset>* programs = presets->GetPrograms();
    const bool withPrograms = programs != nullptr && programs->GetCount() > 0;

    if (!withPrograms && presets->GetPresetFiles().GetCount() == 0)
        menu.SetItemEnabled(menu.AddTextItem("(None)", ""), false);
    if (withPrograms)
        AddPresetFolderMenu(menu, presets->GetFactoryPresets(), *programs, programChange ? 0 : -1, 0);
    // Only the user's files are scanned again: the factory menu was made from
    // the program list, which stays as it is.
    presets->RefreshPresets();
    AddPresetFolderEntries(menu, presets->GetUserPresets(), presets->GetPresetFiles(), programChange ? 1 : -1, 0,
                           true);
    menu.AddSeparator();

    if (defaults != nullptr)
    {
        auto* channels = new GUI::CMenu("MIDI Program Change");
        menu.AddSubMenu(channels, true);
        AddCommandItem(*channels, "Disabled",
                       new CChannelCommand(this, &CAudioPluginSkinGUI::SetProgramChangeChannel, -1));
        AddCommandItem(*channels, "All Channels",
                       new CChannelCommand(this, &CAudioPluginSkinGUI::SetProgramChangeChannel, 0));
        for (int channel = 1; channel <= kMIDIChannels; ++channel)
        {
            Core::CCharString text;
            text.Format("Channel %d", channel);
            AddCommandItem(*channels, text.GetString(),
                           new CChannelCommand(this, &CAudioPluginSkinGUI::SetProgramChangeChannel, channel));
        }
        channels->SetItemChecked(defaults->GetProgramChangeChannel() + 1, true);
        menu.AddSeparator();
    }

    if (m_connections.GetPluginState() != nullptr)
    {
        menu.AddActionItem(&m_loadPresetAction, false, "");
        menu.AddActionItem(&m_saveAction, false, "");
        menu.AddActionItem(&m_saveAsAction, false, "");
        menu.AddSeparator();
        menu.AddActionItem(&m_copyAction, false, "");
        menu.AddActionItem(&m_pasteAction, false, "");
        menu.AddSeparator();
        menu.AddActionItem(&m_saveAsDefaultAction, false, "");
        menu.AddActionItem(&m_clearUserDefaultAction, false, "");
    }
}

int CAudioPluginSkinGUI::AddPresetFolderMenu(GUI::CMenuBase& menu, const Containers::IFolder<int>& folder,
                                             Containers::IVector<IPreset>& presets, int bank, int program)
{
    Core::CCharString title;
    if (bank != -1)
        title.Format("%.3d - ", bank);
    title.Append(folder.GetName());
    auto* subMenu = new GUI::CMenu(title.GetString());
    menu.AddSubMenu(subMenu, true);
    if (folder.GetSubFolders().GetCount() == 0 && folder.GetItems().GetCount() == 0)
    {
        subMenu->SetItemEnabled(subMenu->AddTextItem("(None)", ""), false);
        return 0;
    }
    return AddPresetFolderEntries(*subMenu, folder, presets, bank, program, false);
}

int CAudioPluginSkinGUI::AddPresetFolderEntries(GUI::CMenuBase& menu, const Containers::IFolder<int>& folder,
                                                Containers::IVector<IPreset>& presets, int bank, int program,
                                                bool banksPerSubFolder)
{
    const Containers::IVector<Containers::IFolder<int>>& subFolders = folder.GetSubFolders();
    const bool bankPerFolder = banksPerSubFolder && bank != -1;
    for (int i = 0; i < subFolders.GetCount(); ++i)
    {
        if (bankPerFolder)
            AddPresetFolderMenu(menu, subFolders.GetItem(i), presets, bank + i, i == 0 ? program : 0);
        else
            program += AddPresetFolderMenu(menu, subFolders.GetItem(i), presets, bank, program);
    }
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
        if (index < 0 || index >= presets.GetCount())
            continue;
        IPreset& preset = presets.GetItem(index);
        Core::CCharString text;
        if (bank != -1 && program <= kLastProgram)
            text.Format("%.3d/%.3d - ", bank, program);
        text.Append(preset.GetName());
        AddCommandItem(menu, text.GetString(),
                       new CPresetCommand(this, &CAudioPluginSkinGUI::LoadPresetFromMenu, &preset));
        ++program;
        ++listed;
    }
    return listed;
}

void CAudioPluginSkinGUI::LoadPresetFromMenu(IPreset* preset)
{
    if (preset == nullptr)
        return;
    preset->Load();
    SetChangedSincePresetLoaded(false);
    SaveUndoStateLater();
}

// ---------------------------------------------------------------------------
// The skin of the current preset

int CAudioPluginSkinGUI::AddSkinFolderEntries(GUI::CMenuBase& menu, const Containers::IFolder<SkinFile>& folder)
{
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
                       new CSkinCommand(this, &CAudioPluginSkinGUI::SelectSkinFile, skin.path.GetString()));
    }
    return added + skins.GetCount();
}

void CAudioPluginSkinGUI::RecordSkinChange()
{
    SetChangedSincePresetLoaded(true);
    SaveUndoState();
}

void CAudioPluginSkinGUI::SkinChosen(const Core::C2DPoint& position)
{
    m_skinWidget.SetPosition(position);
    RecordSkinChange();
}

void CAudioPluginSkinGUI::SelectSkinFile(const char* path)
{
    const Core::C2DPoint position = m_skinWidget.GetPosition();
    m_skinFile = path;
    m_useDefault = false;
    if (LoadSkin())
        SkinChosen(position);
}

void CAudioPluginSkinGUI::ChoosePresetSkin()
{
    const Core::CCharString keptFile = m_skinFile;
    const bool keptDefault = m_useDefault;
    const Core::C2DPoint position = m_skinWidget.GetPosition();
    m_useDefault = false;
    if (ChooseSkin())
    {
        SkinChosen(position);
        return;
    }
    // Cancelled: the skin shown before comes back, with the choice that named
    // it, and nothing is recorded. A skin that failed to build on the way
    // has taken the previous one down, so it is built again.
    m_useDefault = keptDefault;
    if (m_skinFile != keptFile)
    {
        m_skinFile = keptFile;
        LoadSkin();
        m_skinWidget.SetPosition(position);
    }
}

void CAudioPluginSkinGUI::UseGlobalSkin()
{
    if (m_useDefault)
        return;
    m_useDefault = true;
    const Core::CCharString keptFile = m_skinFile;
    if (m_connections.GetDefaultSettings() != nullptr)
        m_skinFile = GetGlobalSkinFile();
    if (m_skinFile != keptFile)
    {
        LoadSkin();
        RecordSkinChange();
    }
}

void CAudioPluginSkinGUI::SaveAsGlobalSkin()
{
    IAudioPluginDefaultSettings* defaults = m_connections.GetDefaultSettings();
    if (defaults == nullptr)
        return;
    // The preset no longer names a skin of its own.
    if (!m_useDefault)
        SetChangedSincePresetLoaded(true);
    m_useDefault = true;
    if (GetGlobalSkinFile() != m_skinFile)
    {
        defaults->SetSkinFile(m_skinFile.GetString());
        defaults->Save();
    }
}

void CAudioPluginSkinGUI::SetSkinFilePath(const char* path)
{
    System::CFilePath normalised(path != nullptr ? path : "");
    normalised.Normalize();
    if (normalised == m_skinFile)
        return;
    m_skinFile = path != nullptr ? path : "";
    m_useDefault = false;
    RecordSkinChange();
}

// ---------------------------------------------------------------------------
// The factory presets as preset files

void CAudioPluginSkinGUI::ExportFactoryPresets()
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    Containers::IVector<IPreset>* programs = presets != nullptr ? presets->GetPrograms() : nullptr;
    if (programs == nullptr || programs->GetCount() == 0 || paths == nullptr)
        return;
    System::CFilePath::CreateDirectories(FactoryExportFolder(*paths).GetString());
    m_exportPosition = 0;
    programs->GetItem(0).Load();
    // Without a GUI thread (the editor not shown) nothing would run the
    // posted steps: the programs are exported at once.
    if (!PostToGUI(&CAudioPluginSkinGUI::ExportNextFactoryPreset))
        while (SaveExportedProgram())
        {
        }
}

void CAudioPluginSkinGUI::ExportNextFactoryPreset()
{
    if (SaveExportedProgram() && !PostToGUI(&CAudioPluginSkinGUI::ExportNextFactoryPreset))
        while (SaveExportedProgram())
        {
        }
}

// A "/" in a program name would lead into another folder.
std::string CAudioPluginSkinGUI::GetExportedPresetFileName(const char* programName)
{
    std::string file = programName != nullptr ? programName : "";
    for (char& c : file)
        if (c == '/')
            c = '-';
    return file + kPresetFileExtension;
}

bool CAudioPluginSkinGUI::SaveExportedProgram()
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    if (presets == nullptr || paths == nullptr)
        return false;
    UpdateCurrentPresetInfo();
    System::CFilePath file = FactoryExportFolder(*paths);
    file.Append(GetExportedPresetFileName(m_currentPresetName.GetString()).c_str());
    presets->SavePreset(file.GetString());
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
