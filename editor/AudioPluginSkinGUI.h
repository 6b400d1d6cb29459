#pragma once

// The plug-in's editor: one skin, loaded by a skin widget that sits inside a
// plain container view; the container is what the host's editor view
// receives. The editor reaches the plug-in core only through its copy of the
// core's GUI connections table. On top of the skin it offers a fixed set of
// editor actions (menus, about box, manual, web pages, preset commands, undo
// and redo), publishes the core's objects into the skin model, chooses the
// skin with a fallback chain (preset skin, global skin, factory skin) and
// keeps its own part of the plug-in state (the GUI state).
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
#include "serialization/MemoryDataObject.h"
#include "serialization/UndoHistory.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace GUI {
class CMenuBase;
}
namespace Audio {
namespace Plugin {

class IPreset;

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
    void DisplayAbout() override;
    void OpenSkinsWebPage() override;
    void OpenWebsite() override;
    void OpenManual() override;
    void OpenMenu() override;
    void OpenPresetsMenu() override;
    void OpenLegalInformation() override;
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

    // --- Preset commands ----------------------------------------------------------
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
    // Posts an undo snapshot to the GUI thread (when open and not restoring).
    void SaveUndoStateLater();
    void SaveUndoState();
    // "Preset_" and the product's names: the clipboard type of presets.
    Core::CCharString GetPresetClipboardType() const;

    // --- Menus --------------------------------------------------------------------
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

    // --- About box, manual, legal information ---------------------------------------
    // The paths (unchanged without data folders).
    void GetManualPath(Core::CCharString& path) const;
    void GetLegalInformationPath(Core::CCharString& path) const;

    // --- Settings dialogs -----------------------------------------------------------
    // The settings dialog edits copies; "Ok" applies them to the core. Each
    // runs modally on the GUI thread and returns when the dialog is closed.
    // "Preset Settings...": the current preset's form on its last tab.
    void OpenPresetSettings();
    // The current preset's form on a tab (-1: the tab of the last run,
    // 1: "Control Input", 2: "Control Output").
    void ShowPresetSettings(int tab);
    // "Global Settings...": the global default settings.
    void OpenGlobalSettings();

    // --- Other operations ---------------------------------------------------------
    // Stores the channel in the global default settings and saves them.
    void SetProgramChangeChannel(int channel);
    void SetPollSources(bool poll) { m_pollSources = poll; }

    // --- Readings -----------------------------------------------------------------
    bool IsUsingDefaultSkin() const { return m_useDefault; }
    void SetUseDefaultSkin(bool useDefault) { m_useDefault = useDefault; }
    const char* GetSkinFile() const { return m_skinFile.GetString(); }
    void SetSkinFile(const char* path) { m_skinFile = path; }
    const char* GetDataFolder() const { return m_dataFolder.GetString(); }
    bool IsChangedSincePresetLoaded() const { return m_changedSincePresetLoaded; }
    Core::IEventProvider& GetChangedSincePresetLoadedEvent() const { return m_changedSincePresetLoadedEvent; }
    // When the flag changes: stores it and fires its event.
    void SetChangedSincePresetLoaded(bool changed);
    const char* GetCurrentPresetName() const { return m_currentPresetName.GetString(); }
    Core::IEventProvider& GetPresetNameEvent() const { return m_presetNameEvent; }
    const char* GetCurrentPresetFile() const { return m_currentPresetFile.GetString(); }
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
    typedef void (CAudioPluginSkinGUI::*Method)();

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
    // Posts a member function to the container's thread invoker, guarded by
    // the editor's token; the posting's result.
    bool PostToGUI(Method method);
    bool PostTempState(CTempState* state);
    // The global skin file, or the current path without global settings.
    Core::CCharString GetGlobalSkinFile() const;
    Core::CCharString GetFactorySkinFile() const;
    Core::CCharString GetSettingsSkinFile(bool factory) const;
    // An alert with one button, owned by the container.
    void ShowAlert(const char* title, const char* text, bool error);
    // The skin widget's position comes back after a skin command reloaded
    // the skin; the change is flagged and an undo step recorded.
    void SkinChosen(const Core::C2DPoint& position);
    // Flags the state as changed and records an undo step.
    void RecordSkinChange();
    // The about box's message when there is no about skin to show.
    void ShowAboutMessage();
    // Saves the current program as the export's next preset file and loads
    // the next program; true while one is left.
    bool SaveExportedProgram();
    // The maker's page at the path, for the plug-in ("?plugin").
    void OpenMakerPage(const char* path);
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
    Serialization::CMemDataObject m_presetSettingsDialogState;
    Serialization::CMemDataObject m_globalSettingsDialogState;
    std::vector<std::unique_ptr<DataModel::Objects::IConstAction>> m_ownedObjects;
    std::unique_ptr<CConstMIDICCMessageTimerProxy> m_lastMessageProxy;
    System::CTimerCommandAdapter m_presetInfoUpdater;
    mutable Core::CEventProvider m_presetNameEvent;
    Core::CCharString m_currentPresetName;
    Core::CCharString m_currentPresetFile;
    bool m_changedSincePresetLoaded = false;
    mutable Core::CEventProvider m_changedSincePresetLoadedEvent;
    int m_exportPosition = 0;
    Containers::CNamedAttributes m_variables;
    bool m_pollSources = false;
    // Shared with every posted command; cleared when the editor goes.
    std::shared_ptr<CAudioPluginSkinGUI*> m_postToken;
};

// New editors; the product definition uses the first.
IPluginGUI* CreateAudioPluginSkinGUI();
ICustomPluginGUI* CreateCustomAudioPluginSkinGUI();

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
