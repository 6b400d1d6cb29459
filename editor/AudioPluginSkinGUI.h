#pragma once

// The plug-in's editor: one skin, loaded by a skin widget that sits inside a
// plain container view; the container is what the host's editor view
// receives. The editor reaches the plug-in core only through its copy of the
// core's GUI connections table. On top of the skin it offers a fixed set of
// editor actions (menus, about box, manual, web pages, preset commands, undo
// and redo), publishes the core's objects into the skin model, chooses the
// skin with a fallback chain (preset skin, global skin, factory skin) and
// keeps its own part of the plug-in state (the GUI state). The families of
// editor actions are classes of their own that the editor owns: the menus
// (EditorMenus.h), the about box and documents (AboutBox.h), the preset
// commands with what is shown of the current preset (PresetCommands.h) and
// the settings dialog launchers (SettingsDialogLaunchers.h); the editor's
// operations of the same names forward to them.
//
// Threads: the host's main thread calls the editor; the skin widget and the
// container run on the GUI thread of the container's thread invoker. The
// operations that touch the loaded skin from another thread post their work
// there. Every posted command of the editor holds a token the editor clears
// when it goes, so a command still queued then does nothing.

#include "SkinEngine/model/CustomActions.h"
#include "SkinEngine/model/CustomWidgetBridge.h"
#include "SkinEngine/reader/ModelState.h"
#include "SkinEngine/ui/SkinWidget.h"
#include "audio/plugin/GUIConnections.h"
#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/PluginGUI.h"
#include "datamodel/controls/ActionWrappers.h"
#include "editor/AboutBox.h"
#include "editor/EditorMenus.h"
#include "editor/PresetCommands.h"
#include "editor/SettingsDialogLaunchers.h"
#include "editor/SkinFolderTree.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/TimerCommandAdapter.h"
#include "gui/CustomWidget.h"
#include "serialization/DataStream.h"
#include "serialization/UndoHistory.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace Plugin {

// The editor as a product definition may extend it: skin-level custom
// actions, custom widgets and defines, the editor's own dialogs and menus,
// and the two halves of its state.
class ICustomPluginGUI : public virtual IPluginGUI
{
public:
    // {left, top, right, bottom}: the editor moves to (left, top) and takes
    // the size (right - left, bottom - top).
    virtual void SetBounds(int left, int top, int right, int bottom) = 0;
    // Invalidates the whole editor, children included.
    virtual void Redraw() = 0;
    virtual const char* GetTitle() const = 0;
    // The native view the host shows (the container's).
    virtual void* GetNativeWindow() = 0;
    // A custom action type for the skins; a name already registered keeps
    // its factory (the new one is deleted when owned) and the answer is false.
    virtual bool RegisterCustomAction(const char* name, AppEngine::ICustomActionFactory* factory, bool owned) = 0;
    // A custom widget type for the skins; always true.
    virtual bool RegisterCustomWidget(const char* name, AppEngine::ICustomWidgetFactory* factory, bool owned) = 0;
    // A define every skin gets (a name set twice keeps the last value).
    virtual void DefineVariable(const char* name, const char* value) = 0;

    virtual void DisplayAbout() = 0;
    virtual void OpenSkinsWebPage() = 0;
    virtual void OpenWebsite() = 0;
    virtual void OpenManual() = 0;
    virtual void OpenMenu() = 0;
    virtual void OpenPresetsMenu() = 0;
    virtual void OpenLegalInformation() = 0;
    // The GUI state without the lock.
    virtual void SerializeState(Serialization::IWriteDataStream& stream) const = 0;
    // Reads the GUI state, reloads the skin when needed and restores the
    // skin's own state.
    virtual void RestoreState(const Serialization::IReadDataStream& stream) = 0;
    // The GUI-thread halves of BeginStateChange and EndStateChange.
    virtual void ApplyBeginStateChange() = 0;
    virtual void ApplyEndStateChange() = 0;
};

class CAudioPluginSkinGUI : public virtual ICustomPluginGUI
{
public:
    // A GUI state read on another thread, waiting to be applied on the GUI
    // thread.
    class CTempState
    {
    public:
        // The skin file must be loaded again.
        bool reload = false;
        // The stream carried only changes (an undo step).
        bool incremental = false;
        AppEngine::CModelState snapshot;
    };
    // The command behind a control's setup action (MIDI learn, automation,
    // the control setup dialog).
    class CMIDIAutomSetupCommand;

    CAudioPluginSkinGUI();
    CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
    CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;
    ~CAudioPluginSkinGUI() override;

    // --- IPluginGUI --------------------------------------------------------------
    // The GUI state; always true.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Binds the editor to a core, or releases it for null; always detaches
    // from the previous table first.
    void SetConnections(const IPluginGUIConnections* connections) override;
    // False only for a null parent; a second parent without Close moves the
    // views.
    bool Open(void* parent) override;
    void Close() override;
    void SetVisible(bool visible) override;
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChangedEvent; }
    Core::IEventProvider& GetStateChangedEvent() const override { return m_stateChangedEvent; }
    double GetOpacity() const override;
    Core::IEventProvider& GetOpacityChangedEvent() const override;
    void BeginStateChange() override;
    void EndStateChange() override;
    // Restores the GUI state, on the GUI thread; always true.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // --- ICustomPluginGUI ---------------------------------------------------------
    void SetBounds(int left, int top, int right, int bottom) override;
    void Redraw() override;
    const char* GetTitle() const override { return ""; }
    void* GetNativeWindow() override;
    bool RegisterCustomAction(const char* name, AppEngine::ICustomActionFactory* factory, bool owned) override;
    bool RegisterCustomWidget(const char* name, AppEngine::ICustomWidgetFactory* factory, bool owned) override;
    void DefineVariable(const char* name, const char* value) override;
    void DisplayAbout() override { m_aboutBox.DisplayAbout(); }
    void OpenSkinsWebPage() override { m_aboutBox.OpenSkinsWebPage(); }
    void OpenWebsite() override { m_aboutBox.OpenWebsite(); }
    void OpenManual() override { m_aboutBox.OpenManual(); }
    void OpenMenu() override { m_menus.OpenMenu(); }
    void OpenPresetsMenu() override { m_menus.OpenPresetsMenu(); }
    void OpenLegalInformation() override { m_aboutBox.OpenLegalInformation(); }
    void SerializeState(Serialization::IWriteDataStream& stream) const override;
    void RestoreState(const Serialization::IReadDataStream& stream) override;
    void ApplyBeginStateChange() override;
    void ApplyEndStateChange() override;

    // --- Skin choice and state ----------------------------------------------------
    // Loads the skin that the default flag and the skin file designate, with
    // the fallback chain; true when some skin was built.
    bool LoadSkin();
    // Asks the user for a skin until one builds or the user cancels; true
    // when a chosen skin was built.
    bool ChooseSkin();
    // Reads the editor's keys; true when the skin must be loaded again.
    bool ReadGUIState(const Serialization::IReadDataStream& stream);
    // The GUI-thread half of DeSerialize; deletes the state (null: nothing).
    void ApplyTempState(CTempState* state);
    // Builds the skin file into the skin widget; true when it opened.
    bool BuildSkin();
    // The PLUGIN_* defines, then the editor's variables, into the skin's
    // defines.
    void DefineSkinVariables();

    // --- Preset commands (PresetCommands.h) ----------------------------------------
    void LoadPreset() { m_presetCommands.LoadPreset(); }
    void NextPreset() { m_presetCommands.NextPreset(); }
    void PreviousPreset() { m_presetCommands.PreviousPreset(); }
    void SaveCurrentPreset() { m_presetCommands.SaveCurrentPreset(); }
    void SavePreset() { m_presetCommands.SavePreset(); }
    void SaveAsDefaultPreset() { m_presetCommands.SaveAsDefaultPreset(); }
    void ClearUserDefault() { m_presetCommands.ClearUserDefault(); }
    void ResetPresetMIDISettings() { m_presetCommands.ResetPresetMIDISettings(); }
    void CopyPreset() { m_presetCommands.CopyPreset(); }
    void PastePreset() { m_presetCommands.PastePreset(); }
    bool CanPastePreset() const { return m_presetCommands.CanPastePreset(); }
    void UpdateCurrentPresetInfo() { m_presetCommands.UpdateCurrentPresetInfo(); }
    Core::CCharString GetPresetClipboardType() const { return m_presetCommands.GetPresetClipboardType(); }
    // Posts an undo snapshot to the GUI thread (when open and not restoring).
    void SaveUndoStateLater();
    // An undo snapshot now, unless the history is restoring one.
    void SaveUndoState();

    // --- Menus (EditorMenus.h) --------------------------------------------------------
    void FillPresetsMenu(GUI::CMenuBase& menu) { m_menus.FillPresetsMenu(menu); }
    int AddPresetFolderMenu(GUI::CMenuBase& menu, const Containers::IFolder<int>& folder,
                            Containers::IVector<IPreset>& presets, int bank, int program)
    {
        return m_menus.AddPresetFolderMenu(menu, folder, presets, bank, program);
    }
    int AddPresetFolderEntries(GUI::CMenuBase& menu, const Containers::IFolder<int>& folder,
                               Containers::IVector<IPreset>& presets, int bank, int program,
                               bool banksPerSubFolder)
    {
        return m_menus.AddPresetFolderEntries(menu, folder, presets, bank, program, banksPerSubFolder);
    }
    void LoadPresetFromMenu(IPreset* preset) { m_menus.LoadPresetFromMenu(preset); }
    int AddSkinFolderEntries(GUI::CMenuBase& menu, const Containers::IFolder<SkinFile>& folder)
    {
        return m_menus.AddSkinFolderEntries(menu, folder);
    }
    void SelectSkinFile(const char* path) { m_menus.SelectSkinFile(path); }
    void ChoosePresetSkin() { m_menus.ChoosePresetSkin(); }
    void UseGlobalSkin() { m_menus.UseGlobalSkin(); }
    void SaveAsGlobalSkin() { m_menus.SaveAsGlobalSkin(); }
    void SetSkinFilePath(const char* path) { m_menus.SetSkinFilePath(path); }
    void ExportFactoryPresets() { m_menus.ExportFactoryPresets(); }
    void ExportNextFactoryPreset() { m_menus.ExportNextFactoryPreset(); }
    int GetExportPosition() const { return m_menus.GetExportPosition(); }
    static std::string GetExportedPresetFileName(const char* programName)
    {
        return CEditorMenus::GetExportedPresetFileName(programName);
    }
    void SetProgramChangeChannel(int channel) { m_menus.SetProgramChangeChannel(channel); }

    // --- About box, manual, legal information (AboutBox.h) -----------------------------
    void GetManualPath(Core::CCharString& path) const { m_aboutBox.GetManualPath(path); }
    void GetLegalInformationPath(Core::CCharString& path) const { m_aboutBox.GetLegalInformationPath(path); }

    // --- Settings dialogs (SettingsDialogLaunchers.h) ----------------------------------
    // The settings dialog edits copies; "Ok" applies them to the core. Each
    // runs modally on the GUI thread and returns when the dialog is closed.
    // "Preset Settings...": the current preset's form on its last tab.
    void OpenPresetSettings() { ShowPresetSettings(-1); }
    // The current preset's form on a tab (-1: the tab of the last run,
    // 1: "Control Input", 2: "Control Output").
    void ShowPresetSettings(int tab) { m_settingsLaunchers.ShowPresetSettings(tab); }
    // "Global Settings...": the global default settings.
    void OpenGlobalSettings() { m_settingsLaunchers.OpenGlobalSettings(); }

    // --- What the families use ------------------------------------------------------
    // An alert with one button, owned by the container.
    void ShowAlert(const char* title, const char* text, bool error);
    // Posts a member function to the container's thread invoker, guarded by
    // the editor's token; the posting's result.
    typedef void (CAudioPluginSkinGUI::*Method)();
    bool PostToGUI(Method method);
    // The global skin file, or the current path without global settings.
    Core::CCharString GetGlobalSkinFile() const;
    // Fires the editor's state-changed event.
    void NotifyStateChanged() { m_stateChangedEvent.Notify(); }

    // --- Other operations ---------------------------------------------------------
    void SetPollSources(bool poll) { m_pollSources = poll; }

    // --- Readings -----------------------------------------------------------------
    bool IsUsingDefaultSkin() const { return m_useDefault; }
    void SetUseDefaultSkin(bool useDefault) { m_useDefault = useDefault; }
    const char* GetSkinFile() const { return m_skinFile.GetString(); }
    void SetSkinFile(const char* path) { m_skinFile = path; }
    const char* GetDataFolder() const { return m_dataFolder.GetString(); }
    bool IsChangedSincePresetLoaded() const { return m_presetCommands.IsChangedSincePresetLoaded(); }
    Core::IEventProvider& GetChangedSincePresetLoadedEvent() const
    {
        return m_presetCommands.GetChangedSincePresetLoadedEvent();
    }
    // When the flag changes: stores it and fires its event.
    void SetChangedSincePresetLoaded(bool changed) { m_presetCommands.SetChangedSincePresetLoaded(changed); }
    const char* GetCurrentPresetName() const { return m_presetCommands.GetCurrentPresetName(); }
    Core::IEventProvider& GetPresetNameEvent() const { return m_presetCommands.GetPresetNameEvent(); }
    const char* GetCurrentPresetFile() const { return m_presetCommands.GetCurrentPresetFile(); }
    // An editor action by its skin name ("LoadPreset", "Undo", ...) or, for
    // those without one, by its operation ("ClearUserDefault", "CopyPreset",
    // "PastePreset"); null for an unknown name or a missing undo history.
    DataModel::Objects::IConstAction* GetAction(const char* name);
    AppEngine::CGUISkinWidget& GetSkinWidget() { return m_skinWidget; }
    GUI::CIsolationWidget& GetContainer() { return m_container; }
    const CGUIConnections& GetConnections() const { return m_connections; }
    // The control-setup actions made for the current skin.
    std::size_t GetOwnedObjectsCount() const { return m_ownedObjects.size(); }

private:
    typedef Core::TCommand<CAudioPluginSkinGUI> CCommand;
    typedef DataModel::Objects::TConstAsyncActionWrapper<CAudioPluginSkinGUI> CPostedAction;
    typedef DataModel::Objects::TActionWrapper<CAudioPluginSkinGUI> CDirectAction;
    typedef DataModel::Objects::TConstAsyncActionWrapper<Serialization::IHistoryManager> CHistoryAction;

    void OnPluginStateChanged();
    void OnSkinSizeChanged();
    void ApplySkinSize();
    void OnSkinStateChanged();
    void OnSkinStateModified();
    void OnWakeUp() {}
    void ShowControlInputSettings() { ShowPresetSettings(1); }
    void ShowControlOutputSettings() { ShowPresetSettings(2); }
    void ClearUseDefaultInputCCSettings();
    void ClearUseDefaultOutputCCSettings();
    // The previous table's connections, views and objects go.
    void Detach();
    void DeleteOwnedObjects();
    bool PostTempState(CTempState* state);
    Core::CCharString GetFactorySkinFile() const;
    Core::CCharString GetSettingsSkinFile(bool factory) const;
    // The "skinFile" key's stored form and back.
    Core::CCharString StoreSkinPath(const char* path) const;
    // False when the stored form escapes its folder.
    bool ExpandSkinPath(const char* stored, Core::CCharString& path) const;
    // The control-setup actions a skin requires, for the inputs or outputs.
    void MakeControlSetupActions(const AppEngine::ISkinModelExposure& required, bool outputs,
                                 std::vector<std::pair<Core::CCharString, DataModel::Objects::IConstAction*>>& list);

    CCommand m_skinChangedCommand;
    bool m_useDefault = true;
    Core::CCharString m_skinFile;
    Core::CCharString m_dataFolder;
    CCommand m_sizeHandler;
    CCommand m_resizeCommand;
    mutable Core::CEventProvider m_sizeChangedEvent;
    mutable Core::CEventProvider m_stateChangedEvent;
    CCommand m_skinStateHandler;
    CCommand m_skinModifiedHandler;
    CCommand m_wakeUpCommand;
    bool m_resizePending = false;
    AppEngine::CGUISkinWidget m_skinWidget;
    GUI::CIsolationWidget m_container;
    CGUIConnections m_connections;

    CPostedAction m_openMenuAction;
    CPostedAction m_presetsMenuAction;
    CPostedAction m_loadPresetAction;
    CPostedAction m_nextPresetAction;
    CPostedAction m_previousPresetAction;
    CPostedAction m_aboutAction;
    CDirectAction m_saveAction;
    CDirectAction m_saveAsAction;
    CDirectAction m_saveAsDefaultAction;
    CDirectAction m_clearUserDefaultAction;
    CDirectAction m_manualAction;
    CDirectAction m_websiteAction;
    CDirectAction m_resetMIDIAction;
    CDirectAction m_legalAction;
    CDirectAction m_copyAction;
    CDirectAction m_pasteAction;

    CCommand m_showControlInputsCommand;
    CCommand m_showControlOutputsCommand;
    CCommand m_clearInputDefaultsCommand;
    CCommand m_clearOutputDefaultsCommand;

    std::unique_ptr<CHistoryAction> m_undoAction;
    std::unique_ptr<CHistoryAction> m_redoAction;

    mutable System::CCriticalSection m_guiLock;
    std::vector<std::unique_ptr<DataModel::Objects::IConstAction>> m_ownedObjects;
    std::unique_ptr<CConstMIDICCMessageTimerProxy> m_lastMessageProxy;
    System::CTimerCommandAdapter m_presetInfoUpdater;
    Containers::CNamedAttributes m_variables;
    bool m_pollSources = false;
    // Shared with every posted command; cleared when the editor goes.
    std::shared_ptr<CAudioPluginSkinGUI*> m_postToken;

    // The families of editor actions, each with its own state.
    CEditorPresetCommands m_presetCommands;
    CEditorMenus m_menus;
    CEditorAboutBox m_aboutBox;
    CEditorSettingsLaunchers m_settingsLaunchers;
};

// New editors; the product definition uses the first.
IPluginGUI* CreateAudioPluginSkinGUI();
ICustomPluginGUI* CreateCustomAudioPluginSkinGUI();

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
