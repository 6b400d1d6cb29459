/*
 * Runs the plug-in's skinned editor: a container view placed in the host's window, holding a skin
 * widget that shows a skin built from a file. SetConnections ties the editor to the core's
 * objects, Open creates the views, and LoadSkin and BuildSkin choose the skin file and publish
 * actions, preset values and plug-in models to it. The skin choice lives in m_skinFile and
 * m_useDefault, which serialization shares with loading. State may arrive on another thread; its
 * view work is then posted to the GUI thread with m_postToken, which the destructor clears.
 * m_guiLock covers changes of connections, views and state.
 */
#include "editor/AudioPluginSkinGUI.h"
#include "editor/GenericPluginEditor.h"

#include "SkinEngine/model/ModelPublishing.h"
#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/FilePaths.h"
#include "audio/plugin/MIDIController.h"
#include "audio/plugin/PluginModel.h"
#include "audio/plugin/Presets.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "editor/PluginModelBuilder.h"
#include "editor/MIDIAutomSetupCommand.h"
#include "editor/PluginPublication.h"
#include "foundation/system/FilePath.h"
#include "gui/NativeFacade.h"
#include "gui/macos/FileDialogs.h"
#include "gui/macos/ViewHelpers.h"

#include <cstring>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace Plugin {

using DataModel::Objects::IConstAction;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;

namespace {

const char* const kLoadSkinError = "Could not load skin. Please choose a valid skin file or cancel.";
const char* const kLoadingGlobalSkin = "Loading global skin.";
const char* const kGlobalSkinError = "Could not load global skin. Loading factory default skin instead.";
const char* const kFactorySkinError = "Could not load factory default skin. Please reinstall the software.";

// A text the callee made with new[], taken over.
Core::CCharString TakeText(char* text)
{
    Core::CCharString result;
    result.Attach(text);
    return result;
}

// Both placeholders end in "/", while FolderText strips that separator from the folders they stand
// for. Presets store these texts, so changing one would leave paths already stored under it
// unexpanded.
const char* const kFactorySkinsPlaceholder = "%FACTORY_SKINS_PATH%/";
const char* const kUserSkinsPlaceholder = "%USER_SKINS_PATH%/";

// A folder's text without its final separators.
std::string FolderText(const char* folder)
{
    // A null folder becomes an empty text, which ReplaceAll and ResolveInside both turn down, so a
    // folder the core does not name matches nothing.
    System::CFilePath text(folder != nullptr ? folder : "");
    text.RemoveTrailingSlashes();
    return text.GetString();
}

// Replaces every occurrence; false when there was none.
bool ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // An empty search text is found at every position, so the loop below would go on inserting and
    // never reach the end.
    if (what.empty())
        return false;
    bool replaced = false;
    // The search goes on behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    {
        text.replace(at, what.size(), with);
        replaced = true;
    }
    return replaced;
}

// The path with "." and ".." resolved inside the folder (case counts, at a
// component boundary); false when it does not lie inside it or a ".."
// climbs out of it on the way.
bool ResolveInside(std::string& path, const std::string& folder)
{
    // On success rest holds the part below the folder. The path argument is left untouched on each
    // false return, since it is written after the last check.
    System::CFilePath rest(path.c_str());
    if (folder.empty() || !rest.MakeRelativeTo(folder.c_str(), false))
        return false;
    std::vector<std::string> components;
    const std::string text = rest.GetString();
    // Splits at "/" and keeps a stack of components. "a/../b.xml" pushes "a", pops it at "..",
    // then pushes "b.xml", so the result is the folder plus "/b.xml". The "<=" lets a text ending
    // in "/" yield one last empty component, which is skipped.
    for (std::size_t start = 0; start <= text.size();)
    {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string component = text.substr(start, end - start);
        if (component == "..")
        {
            // Nothing is left to pop, so this ".." would leave the folder. That counts as a
            // failure even if later components led back in, as in "../folder/a.xml".
            if (components.empty())
                return false;
            components.pop_back();
        }
        else if (!component.empty() && component != ".")
        {
            components.push_back(component);
        }
        start = end + 1;
    }
    // What remains is the folder itself, which names no file in it.
    if (components.empty())
        return false;
    path = folder;
    for (const std::string& component : components)
        path += "/" + component;
    return true;
}

// Carries the shared token and a method of the editor. PostToGUI and Open queue these, so a queued
// call reaches the editor through the token and not through a plain pointer.
typedef Core::TGuardedCommand<CAudioPluginSkinGUI> CGuardedCommand;

// Applies a state read on another thread, or deletes it unapplied once the
// editor is gone.
class CGuardedTempState : public Core::ICommand
{
public:
    // Takes over the state: from here on it is deleted by this command or by ApplyTempState.
    CGuardedTempState(std::shared_ptr<CAudioPluginSkinGUI*> token, CAudioPluginSkinGUI::CTempState* state)
        : m_token(std::move(token)), m_state(state)
    {
    }
    // Two copies would both delete the same state.
    CGuardedTempState(const CGuardedTempState&) = delete;
    CGuardedTempState& operator=(const CGuardedTempState&) = delete;
    // Frees the state when the command is dropped without having run. After Execute the pointer is
    // null and this does nothing.
    ~CGuardedTempState() override { delete m_state; }
    void Execute() override
    {
        CAudioPluginSkinGUI::CTempState* state = m_state;
        // Cleared before the state is handed on, because ApplyTempState deletes it and the
        // destructor would otherwise delete it a second time.
        m_state = nullptr;
        // The token holds the editor's address until the editor's destructor sets it to null.
        if (CAudioPluginSkinGUI* editor = *m_token)
            editor->ApplyTempState(state);
        else
            delete state;
    }

private:
    // Shared ownership keeps the token itself alive for as long as a command is queued, even when
    // the editor has been deleted.
    std::shared_ptr<CAudioPluginSkinGUI*> m_token;
    CAudioPluginSkinGUI::CTempState* m_state;
};

// Reads the skin widget's share of a stream into a snapshot, unapplied.
class CReadSkinState : public Serialization::IDeSerialize
{
public:
    CReadSkinState(const AppEngine::CGUISkinWidget& widget, AppEngine::CModelState& snapshot)
        : m_widget(widget), m_snapshot(snapshot)
    {
    }
    // Passed to ReadObject in place of the widget, so that reading the "skin" object fills the
    // snapshot and leaves the widget as it is. DeSerialize needs this off the GUI thread, where
    // the widget must not be changed.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        return m_widget.ReadState(stream, m_snapshot);
    }

private:
    const AppEngine::CGUISkinWidget& m_widget;
    AppEngine::CModelState& m_snapshot;
};

// The editor's modified flag as a read-only parameter that a skin can bind to: it takes its value
// from a getter of the editor and its changes from an event. BuildSkin makes one when the skin
// asks for it.
typedef DataModel::TConstCaptureValueWrapper<CAudioPluginSkinGUI, IConstParamInfo, DataModel::Objects::CParamInfo,
                                             bool>
    CModifiedValue;
typedef DataModel::TConstCaptureValueWrapper<CAudioPluginSkinGUI, IConstStringInfo, DataModel::Objects::CStringInfo,
                                             const char*>
    CPresetNameValue;

} // namespace

// Members are initialised in the order of their declaration, so m_container must be declared
// before the actions and the updater that take its thread invoker or timer provider here. The
// token is given this editor's address, which every queued command looks up when it runs.
CAudioPluginSkinGUI::CAudioPluginSkinGUI()
    : m_skinChangedCommand(this, &CAudioPluginSkinGUI::OnPluginStateChanged),
      m_sizeHandler(this, &CAudioPluginSkinGUI::OnSkinSizeChanged),
      m_resizeCommand(this, &CAudioPluginSkinGUI::ApplySkinSize),
      m_skinStateHandler(this, &CAudioPluginSkinGUI::OnSkinStateChanged),
      m_skinModifiedHandler(this, &CAudioPluginSkinGUI::OnSkinStateModified),
      m_wakeUpCommand(this, &CAudioPluginSkinGUI::OnWakeUp),
      m_openMenuAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::OpenMenu),
      m_presetsMenuAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::OpenPresetsMenu),
      m_loadPresetAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::LoadPreset),
      m_nextPresetAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::NextPreset),
      m_previousPresetAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::PreviousPreset),
      m_aboutAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::DisplayAbout),
      m_saveAction(this, &CAudioPluginSkinGUI::SaveCurrentPreset),
      m_saveAsAction(this, &CAudioPluginSkinGUI::SavePreset),
      m_saveAsDefaultAction(this, &CAudioPluginSkinGUI::SaveAsDefaultPreset),
      m_clearUserDefaultAction(this, &CAudioPluginSkinGUI::ClearUserDefault),
      m_manualAction(this, &CAudioPluginSkinGUI::OpenManual),
      m_websiteAction(this, &CAudioPluginSkinGUI::OpenWebsite),
      m_resetMIDIAction(this, &CAudioPluginSkinGUI::ResetPresetMIDISettings),
      m_legalAction(this, &CAudioPluginSkinGUI::OpenLegalInformation),
      m_copyAction(this, &CAudioPluginSkinGUI::CopyPreset),
      m_pasteAction(this, &CAudioPluginSkinGUI::PastePreset, &CAudioPluginSkinGUI::CanPastePreset),
      m_showControlInputsCommand(this, &CAudioPluginSkinGUI::ShowControlInputSettings),
      m_showControlOutputsCommand(this, &CAudioPluginSkinGUI::ShowControlOutputSettings),
      m_clearInputDefaultsCommand(this, &CAudioPluginSkinGUI::ClearUseDefaultInputCCSettings),
      m_clearOutputDefaultsCommand(this, &CAudioPluginSkinGUI::ClearUseDefaultOutputCCSettings),
      m_presetInfoUpdater(m_container.GetTimerProvider(),
                          new CCommand(this, &CAudioPluginSkinGUI::UpdateCurrentPresetInfo), true),
      m_postToken(std::make_shared<CAudioPluginSkinGUI*>(this)),
      m_presetCommands(*this, m_saveAction),
      m_menus(*this),
      m_aboutBox(m_connections, m_skinWidget),
      m_settingsLaunchers(*this)
{
    // A first value for the data folder, so that relative skin paths can be resolved before there
    // are connections. SetConnections replaces it when the core names a folder of its own.
    char* dataFolder = nullptr;
    GetPluginDataPath(&dataFolder);
    m_dataFolder = FolderText(TakeText(dataFolder).GetString()).c_str();

    // These two handlers stay connected for the editor's whole life, through every reconnect. The
    // size handler is different: Open connects it and Close takes it off.
    m_skinWidget.GetStateChangedEvent().Connect(m_skinStateHandler);
    m_skinWidget.GetStateModifiedEvent().Connect(m_skinModifiedHandler);
    m_skinWidget.SetDefaultRightClickAction(&m_openMenuAction);

    m_presetsMenuAction.GetInfo().SetName("Presets");
    m_loadPresetAction.GetInfo().SetName("Load...");
    m_nextPresetAction.GetInfo().SetName("Next Preset");
    m_previousPresetAction.GetInfo().SetName("Previous Preset");
    m_aboutAction.GetInfo().SetName("About");
    m_saveAction.GetInfo().SetName("Save");
    m_saveAsAction.GetInfo().SetName("Save As...");
    m_saveAsDefaultAction.GetInfo().SetName("Save As User Default");
    m_clearUserDefaultAction.GetInfo().SetName("Clear User Default");
    m_manualAction.GetInfo().SetName("User Manual");
    m_websiteAction.GetInfo().SetName("Check for Updates");
    m_legalAction.GetInfo().SetName("Legal Information");
    m_copyAction.GetInfo().SetName("Copy");
    m_pasteAction.GetInfo().SetName("Paste");
}

// The order matters. Queued commands are cut off first, then the widget's events, so that closing
// the views does not call back into an editor that is going away. The core is let go after the
// views are closed.
CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
    // Whatever is still queued for the editor now does nothing.
    *m_postToken = nullptr;
    m_skinWidget.GetStateChangedEvent().DisconnectAll(&m_skinStateHandler);
    m_skinWidget.GetStateModifiedEvent().DisconnectAll(&m_skinModifiedHandler);
    m_skinWidget.GetSizeChangedEventProvider().DisconnectAll(&m_sizeHandler);
    m_container.DestroySystemObject();
    m_skinWidget.DestroySystemObject();
    // Runs Detach against the present connections, which takes the editor's commands off the
    // core's events and stops the housekeeping timer. The core may outlive the editor and would
    // otherwise keep pointers to its members.
    SetConnections(nullptr);
    DeleteOwnedObjects();
    // The widget was given the address of a member action, so it is told to drop it before the
    // members are destroyed.
    m_skinWidget.SetDefaultRightClickAction(nullptr);
}

// ---------------------------------------------------------------------------
// Connections

void CAudioPluginSkinGUI::Detach()
{
    // Detach finds the objects to disconnect from through m_connections, so it has to run while
    // the old connections are still assigned.
    if (IPresetsManager* presets = m_connections.GetPresetsManager())
        presets->GetPresetChangedEvent().DisconnectAll(&m_presetInfoUpdater);
    if (IAudioPluginModel* model = m_connections.GetModel())
    {
        model->GetStateChangedEvent().DisconnectAll(&m_skinWidget.announceChangeCommand);
        model->GetValueChangedEvent().DisconnectAll(&m_skinWidget.modifiedFlagCommand);
    }
    // The views close before the actions, setup commands and message proxy below are deleted,
    // because the open skin uses them.
    m_container.DestroySystemObject();
    m_skinWidget.DestroySystemObject();
    // The factory was built with the old core's global model, so it is removed here and
    // SetConnections registers a new one.
    m_skinWidget.GetUIFactory().GetHandler().GetModelFactory().UnregisterCustomActionFactory(
        PluginHost::CLoadAudioPluginActionFactory::kTypeName);
    m_redoAction.reset();
    m_undoAction.reset();
    // The MIDI setup commands owned here were given the last message proxy, so they are deleted
    // before it.
    DeleteOwnedObjects();
    m_lastMessageProxy.reset();
    if (Core::ICommand* idle = m_connections.GetHousekeepingCommand())
        m_container.GetTimerProvider()->StopTimer(idle, false);
}

// May be called again with other connections, or with null to let go of the core. Either way the
// old connections are fully detached first. Views that were open are closed by that, and Open has
// to be called to show the editor again.
void CAudioPluginSkinGUI::SetConnections(const IPluginGUIConnections* connections)
{
    Core::CAutoLock lock(m_guiLock);
    Detach();
    m_connections.Assign(connections);
    m_skinWidget.SetUndoHistory(m_connections.GetHistoryManager());
    if (connections != nullptr)
    {
        if (IAudioPluginModel* model = m_connections.GetModel())
        {
            // The widget's own commands listen to the model, so a change made in the core is
            // announced like one made in the skin. Detach must disconnect the same pairs.
            model->GetStateChangedEvent().Connect(m_skinWidget.announceChangeCommand);
            model->GetValueChangedEvent().Connect(m_skinWidget.modifiedFlagCommand);
        }
        if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
        {
            // Undo and redo belong to one history manager, so they are made per connection.
            // Without a history they stay null, and GetAction and BuildSkin both allow for that.
            m_undoAction = std::make_unique<CHistoryAction>(
                m_container.GetThreadInvoker(), history, &Serialization::IHistoryManager::Undo,
                &Serialization::IHistoryManager::CanUndo, &history->GetUndoStateChangedEvent());
            m_undoAction->GetInfo().SetName("Undo");
            m_redoAction = std::make_unique<CHistoryAction>(
                m_container.GetThreadInvoker(), history, &Serialization::IHistoryManager::Redo,
                &Serialization::IHistoryManager::CanRedo, &history->GetRedoStateChangedEvent());
            m_redoAction->GetInfo().SetName("Redo");
        }
        // Exists just while there is a MIDI controller. BuildSkin tests the pointer before it
        // makes control setup actions, which dereference it.
        if (IMIDIController* midi = m_connections.GetMIDIController())
            m_lastMessageProxy = std::make_unique<CConstMIDICCMessageTimerProxy>(
                midi->GetLastCCMessage(), *m_skinWidget.GetTimerProvider());
        if (IPresetsManager* presets = m_connections.GetPresetsManager())
        {
            presets->GetPresetChangedEvent().Connect(m_presetInfoUpdater);
            // The event reports later preset changes, so the preset that is already loaded is read
            // once by hand.
            UpdateCurrentPresetInfo();
        }
        // Skins may host other plug-ins in their slots.
        const IAudioPluginModel* pluginModel = m_connections.GetModel();
        // The factory is passed as owned, so the editor keeps no pointer to it and Detach removes
        // it by its type name. The plug-in model may be null, and the global model is then passed
        // as null too.
        RegisterCustomAction(PluginHost::CLoadAudioPluginActionFactory::kTypeName,
                             new PluginHost::CLoadAudioPluginActionFactory(
                                 m_skinWidget.GetSkinUI(), &m_skinChangedCommand,
                                 pluginModel != nullptr ? pluginModel->GetGlobalModel() : nullptr,
                                 &CreateGenericPluginEditor),
                             true);
        const bool savingAllowed = m_connections.GetOptions().stateSaving;
        m_saveAsAction.SetEnabled(savingAllowed);
        m_saveAsDefaultAction.SetEnabled(savingAllowed);
        // Saving in place needs a file to write to, so it also depends on the current preset
        // having one. An empty path leaves "Save" disabled while "Save As..." stays available.
        m_saveAction.SetEnabled(savingAllowed && GetCurrentPresetFile()[0] != '\0');
        // The core's housekeeping runs on the container's timer until Detach stops it with the
        // same command.
        if (Core::ICommand* idle = m_connections.GetHousekeepingCommand())
            m_container.GetTimerProvider()->StartTimer(100, idle);
        // The plug-in's data folder as the core knows it, when it does.
        if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
        {
            const std::string folder = FolderText(paths->GetDataFolderPath());
            if (!folder.empty())
                m_dataFolder = folder.c_str();
        }
    }
    // Connecting starts from the global skin. Without default settings GetGlobalSkinFile would
    // just return m_skinFile, so there is nothing to fetch.
    if (m_connections.GetDefaultSettings() != nullptr)
        m_skinFile = GetGlobalSkinFile();
}

// ---------------------------------------------------------------------------
// Views

bool CAudioPluginSkinGUI::Open(void* parent)
{
    Core::CAutoLock lock(m_guiLock);
    if (parent == nullptr)
        return false;
    // Both views still exist, so the host is only moving the editor to another parent. The skin
    // stays loaded and keeps its state; the container takes the widget's size again.
    if (m_container.GetNativeHandle() != nullptr && m_skinWidget.GetNativeHandle() != nullptr)
    {
        GUI::SetNativeViewParent(m_container.GetNativeHandle(), parent);
        m_container.SetSize(m_skinWidget.GetSize());
        m_skinWidget.ReapplyOpacity();
    }
    else
    {
        m_container.SetPosition(Core::C2DPoint(0, 0));
        // The container is created hidden, and the host shows it through SetVisible. The widget
        // inside is opened visible, so it appears along with the container.
        m_container.SetVisible(false);
        m_container.CreateInNativeView(parent);
        m_skinWidget.GetSizeChangedEventProvider().Connect(m_sizeHandler);
        LoadSkin();
        // Gives the container its first size at once, without waiting for the resize that the size
        // handler may have posted during the load. If no skin could be loaded the container still
        // stays open and Open returns true.
        m_container.SetSize(m_skinWidget.GetSize());
        m_container.BringToFront();
        if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
            history->UpdateCurrentState();
    }
    // OnWakeUp is queued and not called, so it runs after Open has returned and the lock is free.
    // The token covers an editor that is deleted before then.
    if (m_skinWidget.GetNativeHandle() != nullptr)
        m_skinWidget.GetThreadInvoker()->InvokeAsync(new CGuardedCommand(m_postToken, &CAudioPluginSkinGUI::OnWakeUp),
                                                     true);
    return true;
}

// Closes the views but keeps the connections, the undo actions and the skin choice, so a later
// Open can build the same skin again. Detach is the fuller form, which lets go of the core as
// well.
void CAudioPluginSkinGUI::Close()
{
    Core::CAutoLock lock(m_guiLock);
    m_skinWidget.GetSizeChangedEventProvider().DisconnectAll(&m_sizeHandler);
    m_container.DestroySystemObject();
    m_skinWidget.DestroySystemObject();
    DeleteOwnedObjects();
    // A resize may still be queued for the closed views. With the flag left set, OnSkinSizeChanged
    // would post nothing after the next Open until that command had run.
    m_resizePending = false;
}

// The skin widget stays visible inside the container (it is opened so), so
// what the host shows or hides is the container.
void CAudioPluginSkinGUI::SetVisible(bool visible)
{
    if (m_container.IsVisible() != visible)
        m_container.SetVisible(visible);
}

void CAudioPluginSkinGUI::SetBounds(int left, int top, int right, int bottom)
{
    // The host passes edges, not a size: left 10 and right 410 give a width of 400.
    const Core::C2DSize size(right - left, bottom - top);
    m_container.SetPosition(Core::C2DPoint(left, top));
    m_container.SetSize(size);
    m_skinWidget.SetSize(size);
}

void CAudioPluginSkinGUI::Redraw() { m_container.Invalidate(); }

Core::C2DSize CAudioPluginSkinGUI::GetSize() const { return m_skinWidget.GetSize(); }

void* CAudioPluginSkinGUI::GetNativeWindow() { return m_container.GetNativeHandle(); }

double CAudioPluginSkinGUI::GetOpacity() const { return m_skinWidget.GetWindowOpacity(); }

Core::IEventProvider& CAudioPluginSkinGUI::GetOpacityChangedEvent() const
{
    // The widget hands out this event through a non-const method, while the editor's getter is
    // const. The cast serves to return the event and changes nothing in the widget.
    return const_cast<AppEngine::CGUISkinWidget&>(m_skinWidget).GetOpacityChangedEvent();
}

// Queues a method of the editor for the GUI thread. The result tells whether the invoker took the
// command, and OnSkinSizeChanged relies on it.
bool CAudioPluginSkinGUI::PostToGUI(Method method)
{
    return m_container.GetThreadInvoker()->InvokeAsync(new CGuardedCommand(m_postToken, method), true);
}

bool CAudioPluginSkinGUI::PostTempState(CTempState* state)
{
    // The command owns the state from its construction on, so the caller must not touch the state
    // after this call.
    return m_container.GetThreadInvoker()->InvokeAsync(new CGuardedTempState(m_postToken, state), true);
}

void CAudioPluginSkinGUI::OnSkinSizeChanged()
{
    // Several size changes in a row share one queued resize. ApplySkinSize reads the size when it
    // runs, so three changes before that still end with the last size.
    if (m_skinWidget.GetNativeHandle() == nullptr || m_resizePending)
        return;
    // Keeps the result of the post: if the command was not accepted, the flag stays false and the
    // next size change tries again.
    m_resizePending = PostToGUI(&CAudioPluginSkinGUI::ApplySkinSize);
}

void CAudioPluginSkinGUI::ApplySkinSize()
{
    // The container is resized before listeners hear of it, and the flag is cleared before Notify,
    // so a listener that changes the skin's size again gets a new resize posted.
    m_container.SetSize(m_skinWidget.GetSize());
    m_resizePending = false;
    m_sizeChangedEvent.Notify();
}

// ---------------------------------------------------------------------------
// State notifications

void CAudioPluginSkinGUI::OnSkinStateChanged()
{
    // A change counts as an edit of the preset while the skin is captured, that is, while a
    // control is being held. Other changes leave the flag alone but are still passed on to the
    // listeners. A flag that is already set is not set again.
    const AppEngine::ISkinUI* skin = m_skinWidget.GetSkinUI();
    if (skin != nullptr && skin->IsCaptured() && !IsChangedSincePresetLoaded())
        SetChangedSincePresetLoaded(true);
    m_stateChangedEvent.Notify();
}

void CAudioPluginSkinGUI::OnSkinStateModified() { SetChangedSincePresetLoaded(true); }

// Runs the same two widget commands that SetConnections connects to the model's events, for
// sources that are not the model: MIDI settings, their default flags and plug-ins hosted in the
// skin's slots.
void CAudioPluginSkinGUI::OnPluginStateChanged()
{
    m_skinWidget.announceChangeCommand.Execute();
    m_skinWidget.modifiedFlagCommand.Execute();
}

// Given to PublishPluginObjects when the skin is built. Without a flag in the connections there is
// nothing to clear.
void CAudioPluginSkinGUI::ClearUseDefaultInputCCSettings()
{
    if (Core::TIValue<bool>* flag = m_connections.GetMIDIInputDefault())
        flag->SetValue(false);
}

void CAudioPluginSkinGUI::ClearUseDefaultOutputCCSettings()
{
    if (Core::TIValue<bool>* flag = m_connections.GetMIDIOutputDefault())
        flag->SetValue(false);
}

// Brackets a state change together with EndStateChange: the skin's model is disabled in between.
// From another thread the work is split, with the proxies stopped at once and the rest done on the
// GUI thread.
void CAudioPluginSkinGUI::BeginStateChange()
{
    Core::CAutoLock lock(m_guiLock);
    if (m_skinWidget.GetNativeHandle() != nullptr && !m_skinWidget.GetThreadInvoker()->IsInvokerThread())
    {
        // Done right here on the calling thread, because the posted command may run well after the
        // state has begun to change.
        m_skinWidget.GetSkinUI()->GetSkinModel().EnableProxiesUpdate(false);
        PostToGUI(&CAudioPluginSkinGUI::ApplyBeginStateChange);
    }
    else
    {
        ApplyBeginStateChange();
    }
}

void CAudioPluginSkinGUI::ApplyBeginStateChange()
{
    // Called directly by BeginStateChange, this takes the lock a second time on the same thread,
    // so m_guiLock has to be re-entrant. The same holds for ApplyEndStateChange.
    Core::CAutoLock lock(m_guiLock);
    AppEngine::ISkinModel& model = m_skinWidget.GetSkinUI()->GetSkinModel();
    // The model is disabled before proxy updates come back on, so there is no moment in which
    // updates pass through to an enabled model.
    model.SetEnabled(false);
    model.EnableProxiesUpdate(true);
}

// Goes through the same queue as BeginStateChange and the state posted by DeSerialize. It relies
// on commands running in the order they were posted; otherwise the model would be enabled before
// the new state is in.
void CAudioPluginSkinGUI::EndStateChange()
{
    Core::CAutoLock lock(m_guiLock);
    if (m_skinWidget.GetNativeHandle() != nullptr && !m_skinWidget.GetThreadInvoker()->IsInvokerThread())
        PostToGUI(&CAudioPluginSkinGUI::ApplyEndStateChange);
    else
        ApplyEndStateChange();
}

void CAudioPluginSkinGUI::ApplyEndStateChange()
{
    Core::CAutoLock lock(m_guiLock);
    m_skinWidget.GetSkinUI()->GetSkinModel().SetEnabled(true);
}

// ---------------------------------------------------------------------------
// Extensions

bool CAudioPluginSkinGUI::RegisterCustomAction(const char* name, AppEngine::ICustomActionFactory* factory,
                                               bool owned)
{
    return m_skinWidget.GetUIFactory().GetHandler().GetModelFactory().RegisterCustomActionFactory(name, factory,
                                                                                                  owned);
}

bool CAudioPluginSkinGUI::RegisterCustomWidget(const char* name, AppEngine::ICustomWidgetFactory* factory, bool owned)
{
    m_skinWidget.GetUIFactory().RegisterCustomWidget(name, factory, owned);
    return true;
}

// Only stores the variable. A skin sees it after the next BuildSkin, when DefineSkinVariables
// copies it to the model factory.
void CAudioPluginSkinGUI::DefineVariable(const char* name, const char* value) { m_variables.SetValue(name, value); }

// Returns null for an unknown or null name, and for "Undo" and "Redo" without a history. The
// caller does not own the action, and the undo and redo pointers end with the next SetConnections.
DataModel::Objects::IConstAction* CAudioPluginSkinGUI::GetAction(const char* name)
{
    // Built anew on each call, because the undo and redo actions are replaced along with the
    // connections.
    const struct
    {
        const char* name;
        IConstAction* action;
    } actions[] = {
        {"OpenMenu", &m_openMenuAction},
        {"OpenPresetsMenu", &m_presetsMenuAction},
        {"DisplayAbout", &m_aboutAction},
        {"OpenManual", &m_manualAction},
        {"OpenWebsite", &m_websiteAction},
        {"Undo", m_undoAction.get()},
        {"Redo", m_redoAction.get()},
        {"LoadPreset", &m_loadPresetAction},
        {"SavePreset", &m_saveAsAction},
        {"SaveCurrentPreset", &m_saveAction},
        {"SaveAsDefaultPreset", &m_saveAsDefaultAction},
        {"NextPreset", &m_nextPresetAction},
        {"PreviousPreset", &m_previousPresetAction},
        {"ResetPresetMIDISettings", &m_resetMIDIAction},
        {"ClearUserDefault", &m_clearUserDefaultAction},
        {"OpenLegalInformation", &m_legalAction},
        {"CopyPreset", &m_copyAction},
        {"PastePreset", &m_pasteAction},
    };
    for (const auto& entry : actions)
        if (name != nullptr && std::strcmp(entry.name, name) == 0)
            return entry.action;
    return nullptr;
}

// Deletes the control setup actions of the last built skin. The skin's model refers to them
// without owning them, so each caller closes the widget's view first.
void CAudioPluginSkinGUI::DeleteOwnedObjects() { m_ownedObjects.clear(); }

// ---------------------------------------------------------------------------
// Undo snapshots

void CAudioPluginSkinGUI::SaveUndoStateLater()
{
    Core::CAutoLock guard(m_guiLock);
    const Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    // While the history restores a state, the changes it causes must not be saved as new steps.
    // Without a view nothing is posted.
    if (m_skinWidget.HasSystemObject() && history != nullptr && !history->IsRestoring())
        PostToGUI(&CAudioPluginSkinGUI::SaveUndoState);
}

void CAudioPluginSkinGUI::SaveUndoState()
{
    Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    // Tested again, because the history may have begun restoring, or been disconnected, between
    // the post and this call.
    if (history != nullptr && !history->IsRestoring())
        history->SaveState();
}

// ---------------------------------------------------------------------------
// Skin choice

Core::CCharString CAudioPluginSkinGUI::GetGlobalSkinFile() const { return GetSettingsSkinFile(false); }

Core::CCharString CAudioPluginSkinGUI::GetFactorySkinFile() const { return GetSettingsSkinFile(true); }

Core::CCharString CAudioPluginSkinGUI::GetSettingsSkinFile(bool factory) const
{
    const IAudioPluginDefaultSettings* defaults = m_connections.GetDefaultSettings();
    // Without settings the present file is the answer for both the global and the factory skin, so
    // callers that assign the result to m_skinFile change nothing.
    if (defaults == nullptr)
        return m_skinFile;
    char* path = nullptr;
    if (factory)
        defaults->GetDefaultSkinFile(&path);
    else
        defaults->GetSkinFile(&path);
    return TakeText(path);
}

void CAudioPluginSkinGUI::ShowAlert(const char* title, const char* text, bool error)
{
    void* owner = m_container.GetNativeHandle();
    if (error)
        GUI::OSX::ShowErrorAlert(owner, text, title);
    else
        GUI::OSX::ShowInformationAlert(owner, text, title);
}

// Tries the skin files in turn until one builds: the chosen or global skin, one the user picks in
// a dialog, the global skin if it was not the one that failed, then the factory skin. It returns
// false when all of them fail. m_skinFile ends up naming the file that was built.
bool CAudioPluginSkinGUI::LoadSkin()
{
    // An empty file name counts as a wish for the global skin. The path is fetched again each
    // time, since the settings may have changed since the last load.
    if (m_skinFile.GetLength() == 0 || m_useDefault)
    {
        m_skinFile = GetGlobalSkinFile();
        m_useDefault = true;
    }
    if (BuildSkin())
        return true;
    ShowAlert("Error", kLoadSkinError, true);
    bool built = ChooseSkin();
    if (!built)
    {
        // The global skin is tried here just when a preset's own skin failed. With m_useDefault
        // set it was the first one tried, so the factory skin comes next.
        if (!m_useDefault)
        {
            m_useDefault = true;
            ShowAlert("Information", kLoadingGlobalSkin, false);
            m_skinFile = GetGlobalSkinFile();
            built = BuildSkin();
            if (!built)
                ShowAlert("Error", kGlobalSkinError, true);
        }
        if (!built)
        {
            m_skinFile = GetFactorySkinFile();
            built = BuildSkin();
            if (!built)
            {
                ShowAlert("Error", kFactorySkinError, true);
                return false;
            }
        }
    }
    IAudioPluginDefaultSettings* defaults = m_connections.GetDefaultSettings();
    // A different file was built in place of the global skin, so it becomes the global skin. If
    // the settings name "a.xml" and the user picked "b.xml", "b.xml" is saved. A skin picked for
    // the current preset leaves m_useDefault false and the settings unchanged.
    if (m_useDefault && defaults != nullptr && m_skinFile != GetGlobalSkinFile())
    {
        defaults->SetSkinFile(m_skinFile.GetString());
        defaults->Save();
    }
    return true;
}

bool CAudioPluginSkinGUI::ChooseSkin()
{
    // m_skinFile is overwritten by every choice, so the first file is kept and each new dialog
    // starts from it.
    const Core::CCharString start = m_skinFile;
    for (;;)
    {
        GUI::Dialogs::CFileOpenDialog dialog;
        dialog.SetTitle(m_useDefault ? "Choose global skin" : "Choose skin for current preset");
        dialog.AddFilter("Skin Files (*.xml)", "*.xml");
        if (start.GetLength() != 0 && System::CFilePath::Exists(start.GetString()))
            dialog.SetFileName(start.GetString());
        char* chosen = nullptr;
        // Cancelling ends the loop and may leave m_skinFile naming a file that failed. LoadSkin
        // then sets it to the global or factory skin.
        if (!dialog.Show(nullptr, &chosen))
            return false;
        m_skinFile = TakeText(chosen);
        if (BuildSkin())
            return true;
        ShowAlert("Error", kLoadSkinError, true);
    }
}

// ---------------------------------------------------------------------------
// GUI state

Core::CCharString CAudioPluginSkinGUI::StoreSkinPath(const char* path) const
{
    // Makes a path that can be stored in a preset and still be found where the skin folders lie
    // elsewhere. ExpandSkinPath is its counterpart, and the two must change together.
    System::CFilePath normalised(path);
    normalised.Normalize();
    std::string stored = normalised.GetString();
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
    {
        // The user folder is tried when the factory folder did not occur. With a user folder of
        // "/U", "/U/a.xml" becomes "%USER_SKINS_PATH%//a.xml": the folder text has no final "/",
        // so the path's own separator stays behind the placeholder's.
        if (!ReplaceAll(stored, FolderText(paths->GetFactorySkinsPath()), kFactorySkinsPlaceholder))
            ReplaceAll(stored, FolderText(paths->GetUserSkinsPath()), kUserSkinsPlaceholder);
    }
    else
    {
        // Without the core's folders the path is stored relative to the data folder, and
        // ExpandSkinPath makes it absolute from the same folder.
        normalised.MakeRelativeTo(m_dataFolder.GetString(), false);
        stored = normalised.GetString();
    }
    return stored.c_str();
}

// Writes path on success alone. With a user folder of "/U", "%USER_SKINS_PATH%//a/../b.xml"
// expands to "/U//a/../b.xml" and ends as "/U/b.xml", while "%USER_SKINS_PATH%/../c.xml" leaves
// the folder and gives false.
bool CAudioPluginSkinGUI::ExpandSkinPath(const char* stored, Core::CCharString& path) const
{
    std::string expanded = stored;
    std::string folder;
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
    {
        // The placeholder's own "/" stays a separator, so "%USER_SKINS_PATH%/a.xml"
        // and the written "%USER_SKINS_PATH%//a.xml" name the same file.
        const std::string factory = FolderText(paths->GetFactorySkinsPath());
        const std::string user = FolderText(paths->GetUserSkinsPath());
        if (ReplaceAll(expanded, kFactorySkinsPlaceholder, factory + "/"))
            folder = factory;
        else if (ReplaceAll(expanded, kUserSkinsPlaceholder, user + "/"))
            folder = user;
    }
    System::CFilePath normalised(expanded.c_str());
    normalised.Normalize();
    // No placeholder was replaced, so the text is taken as relative to the data folder, which then
    // becomes the folder the file has to lie in.
    if (folder.empty() && normalised.MakeAbsolute(m_dataFolder.GetString()))
        folder = m_dataFolder.GetString();
    expanded = normalised.GetString();
    // A stored path names a file of its folder: ".." never leads out of it.
    if (!folder.empty())
    {
        // The folder is normalised like the path, since ResolveInside compares them as text and a
        // different spelling of the same folder would not match.
        System::CFilePath base(folder.c_str());
        base.Normalize();
        if (!ResolveInside(expanded, FolderText(base.GetString())))
            return false;
    }
    path = expanded.c_str();
    return true;
}

void CAudioPluginSkinGUI::SerializeState(Serialization::IWriteDataStream& stream) const
{
    stream.WriteInt32("version", 1);
    stream.WriteBool("useDefault", m_useDefault);
    // The file is written for a preset's own skin alone. With the global skin the reader takes the
    // path from its own settings, so the preset follows whatever is chosen there.
    if (!m_useDefault)
        stream.WriteString("skinFile", StoreSkinPath(m_skinFile.GetString()).GetString());
    stream.WriteBool("changedSincePresetLoaded", IsChangedSincePresetLoaded());
    stream.WriteObject("skin", m_skinWidget);
}

bool CAudioPluginSkinGUI::Serialize(Serialization::IWriteDataStream& stream) const
{
    Core::CAutoLock lock(m_guiLock);
    SerializeState(stream);
    return true;
}

// Reads the editor's own values, all but the "skin" object, and returns whether the shown skin
// must be loaded again. It loads nothing itself, so DeSerialize can call it off the GUI thread and
// leave the load to ApplyTempState.
bool CAudioPluginSkinGUI::ReadGUIState(const Serialization::IReadDataStream& stream)
{
    const Core::CCharString previousFile = m_skinFile;
    const bool previousDefault = m_useDefault;
    std::int32_t version = 0;
    // A stream without a version counts as version 0, whose modified flag is not read unless the
    // stream is incremental.
    if (!stream.ReadInt32("version", version))
        version = 0;
    bool useDefault = m_useDefault;
    const bool read = stream.ReadBool("useDefault", useDefault);
    // An incremental stream may bring "skinFile" without "useDefault", so the present choice
    // stands in for the missing value. A full stream without "useDefault" leaves the skin choice
    // alone.
    if (read || stream.IsIncremental())
    {
        m_useDefault = useDefault;
        if (!m_useDefault)
        {
            char* stored = nullptr;
            if (stream.ReadString("skinFile", stored))
            {
                const Core::CCharString text = TakeText(stored);
                Core::CCharString expanded;
                if (ExpandSkinPath(text.GetString(), expanded))
                {
                    m_skinFile = expanded;
                }
                else
                {
                    // The skin shown stays, with the choice that named it.
                    m_useDefault = previousDefault;
                    m_skinFile = previousFile;
                }
            }
            else
            {
                // The read failed, but a text may have been allocated before that. Deleting a null
                // pointer does nothing.
                delete[] stored;
            }
        }
    }
    // Fetched again even if m_useDefault did not change. If the global skin went from "a.xml" to
    // "b.xml" in the meantime, the comparison at the end sees it and asks for a reload.
    if (m_useDefault)
        m_skinFile = GetGlobalSkinFile();
    if (version >= 1 || stream.IsIncremental())
    {
        bool changed = IsChangedSincePresetLoaded();
        if (stream.ReadBool("changedSincePresetLoaded", changed))
            SetChangedSincePresetLoaded(changed);
    }
    // Without a view there is nothing to reload. The new choice is kept in m_skinFile and
    // m_useDefault, and Open loads it.
    if (m_skinWidget.GetNativeHandle() == nullptr)
        return false;
    return m_useDefault != previousDefault || m_skinFile != previousFile;
}

void CAudioPluginSkinGUI::RestoreState(const Serialization::IReadDataStream& stream)
{
    // The right skin has to be loaded before the widget reads its state, because the stored values
    // belong to that skin's objects.
    if (ReadGUIState(stream))
        LoadSkin();
    stream.ReadObject("skin", m_skinWidget);
}

bool CAudioPluginSkinGUI::DeSerialize(const Serialization::IReadDataStream& stream)
{
    Core::CAutoLock lock(m_guiLock);
    // With a view and a call from another thread, the stream is read now and the result applied
    // later on the GUI thread. The stream belongs to the caller and need not outlive this call, so
    // everything required from it goes into the CTempState.
    if (m_skinWidget.GetNativeHandle() != nullptr && !m_skinWidget.GetThreadInvoker()->IsInvokerThread())
    {
        CTempState* state = new CTempState;
        state->reload = ReadGUIState(stream);
        state->incremental = stream.IsIncremental();
        CReadSkinState reader(m_skinWidget, state->snapshot);
        stream.ReadObject("skin", reader);
        // Comes last, because the queued command owns the state and may apply and delete it on the
        // GUI thread straight away.
        PostTempState(state);
    }
    else
    {
        RestoreState(stream);
    }
    return true;
}

// The second half of DeSerialize, on the GUI thread. It takes over the state and deletes it; a
// null state is ignored.
void CAudioPluginSkinGUI::ApplyTempState(CTempState* state)
{
    if (state == nullptr)
        return;
    {
        Core::CAutoLock lock(m_guiLock);
        // The view may have been closed since the state was read, so it is tested again. The
        // snapshot is applied after the load, in the same order as in RestoreState.
        if (m_skinWidget.GetNativeHandle() != nullptr && state->reload)
            LoadSkin();
        m_skinWidget.ApplyState(state->snapshot, state->incremental);
    }
    delete state;
}

// ---------------------------------------------------------------------------
// Building a skin

void CAudioPluginSkinGUI::DefineSkinVariables()
{
    Containers::INamedAttributes& defines = m_skinWidget.GetUIFactory().GetHandler().GetModelFactory().GetDefines();
    // The plug-in's constants go in first, so a variable given to DefineVariable under the same
    // name sets the value last. All this has to happen before PreParseSkin reads the skin.
    DefinePluginConstants(m_connections, defines);
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_variables.CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(m_variables.CreateValuesIterator());
    // Names and values come from two iterators that must advance together, or a name would be
    // paired with another variable's value.
    for (names->GoFirst(), values->GoFirst(); !names->IsEnd() && !values->IsEnd(); names->GoNext(), values->GoNext())
        defines.SetValue(names->GetValue(), values->GetValue());
}

// Makes an action for each MIDI control setup the skin asks for and appends it to the list. The
// MIDI controller and m_lastMessageProxy must both exist, which BuildSkin checks before calling.
// The list only borrows the actions; m_ownedObjects keeps them.
void CAudioPluginSkinGUI::MakeControlSetupActions(const AppEngine::ISkinModelExposure& required, bool outputs,
                                                  std::vector<std::pair<Core::CCharString, IConstAction*>>& list)
{
    IMIDIController* midi = m_connections.GetMIDIController();
    IMIDICCSettings& settings = outputs ? midi->GetOutputCCSettings() : midi->GetInputCCSettings();
    // Each setting belongs to the parameter of its index.
    const Containers::IVector<DataModel::TICaptureObject<double, IConstParamInfo>>* inputs = m_connections.GetInputParams();
    const Containers::IVector<DataModel::TIConstCaptureObject<double, IConstParamInfo>>* outputParams =
        m_connections.GetOutputParams();
    // A missing parameter list counts as no parameters, so the loop below does not run and the
    // null pointer is not used.
    const int params = outputs ? (outputParams != nullptr ? outputParams->GetCount() : 0)
                               : (inputs != nullptr ? inputs->GetCount() : 0);
    Core::TIValue<bool>* useDefaults = outputs ? m_connections.GetMIDIOutputDefault() : m_connections.GetMIDIInputDefault();
    // Stops at the shorter of the two lists: with 8 settings and 3 parameters, indices 0 to 2 get
    // an action.
    for (int i = 0; i < settings.GetCount() && i < params; ++i)
    {
        // The name a skin has to use, for example "Show_dsp.input0_ControlSetup" for the first
        // input.
        const std::string name = std::string("Show_dsp.") + (outputs ? "output" : "input") + std::to_string(i) +
                                 "_ControlSetup";
        if (!required.Contains(name.c_str()))
            continue;
        IMIDICCSetting& setting = settings.GetItem(i);
        const IConstParamInfo& info = outputs ? outputParams->GetItem(i).GetInfo() : inputs->GetItem(i).GetInfo();
        Core::ICommand* stateCommand = &m_skinChangedCommand;
        Core::ICommand* allSettings = &m_showControlInputsCommand;
        if (outputs)
            allSettings = &m_showControlOutputsCommand;
        auto* command = new CMIDIAutomSetupCommand(m_skinWidget, setting, *m_lastMessageProxy, info,
                                                   *m_skinWidget.GetSkinUI(), useDefaults, outputs, stateCommand,
                                                   allSettings);
        // A changed setting runs OnPluginStateChanged, so it marks the state as changed just like
        // a parameter does. The default flag, where there is one, is connected the same way.
        setting.GetChangedEvent().Connect(stateCommand);
        if (useDefaults != nullptr)
            useDefaults->GetValueChangedEvent().Connect(stateCommand);
        // The action is created as the owner of the command, and m_ownedObjects owns the action,
        // so DeleteOwnedObjects frees both.
        auto* action = new DataModel::Objects::CAction(command, true);
        m_ownedObjects.emplace_back(action);
        list.emplace_back(name.c_str(), action);
    }
}

// Closes the present skin and builds the one in m_skinFile. On false no skin is open, since the
// old one is gone before the new file is read; LoadSkin then tries another file.
bool CAudioPluginSkinGUI::BuildSkin()
{
    m_skinWidget.DestroySystemObject();
    DeleteOwnedObjects();
    DefineSkinVariables();
    // Gives the names the skin refers to, so that just the objects it uses are made and published.
    // Null means that the file could not be read as a skin.
    AppEngine::CSkinModelExposure* required = m_skinWidget.PreParseSkin(m_skinFile.GetString());
    if (required == nullptr)
        return false;

    // Any of the three models may be null, so the list holds those that exist.
    std::vector<AppEngine::ISkinModel*> pluginModels;
    if (IAudioPluginModel* model = m_connections.GetModel())
    {
        for (AppEngine::ISkinModel* skinModel : {model->GetModel(), model->GetSharedModel(), model->GetGlobalModel()})
            if (skinModel != nullptr)
                pluginModels.push_back(skinModel);
    }

    const bool withPresets = m_connections.GetPresetsManager() != nullptr;
    // Fewer actions than GetAction knows: clearing the user default, legal information, copy and
    // paste are not offered to skins. The condition keeps out actions whose core object is
    // missing, such as undo without a history.
    const struct
    {
        const char* name;
        IConstAction* action;
        bool condition;
    } candidates[] = {
        {"OpenMenu", &m_openMenuAction, true},
        {"OpenPresetsMenu", &m_presetsMenuAction, true},
        {"DisplayAbout", &m_aboutAction, true},
        {"OpenManual", &m_manualAction, true},
        {"OpenWebsite", &m_websiteAction, true},
        {"Undo", m_undoAction.get(), m_undoAction != nullptr},
        {"Redo", m_redoAction.get(), m_redoAction != nullptr},
        {"LoadPreset", &m_loadPresetAction, withPresets},
        {"SavePreset", &m_saveAsAction, withPresets},
        {"SaveCurrentPreset", &m_saveAction, withPresets},
        {"SaveAsDefaultPreset", &m_saveAsDefaultAction, withPresets},
        {"NextPreset", &m_nextPresetAction, withPresets},
        {"PreviousPreset", &m_previousPresetAction, withPresets},
        {"ResetPresetMIDISettings", &m_resetMIDIAction, true},
    };
    std::vector<std::pair<Core::CCharString, IConstAction*>> actions;
    for (const auto& candidate : candidates)
        if (candidate.condition && required->Contains(candidate.name))
            actions.emplace_back(candidate.name, candidate.action);
    if (m_connections.GetMIDIController() != nullptr && m_lastMessageProxy != nullptr)
    {
        MakeControlSetupActions(*required, false, actions);
        MakeControlSetupActions(*required, true, actions);
    }

    AppEngine::ISkinModel& skinModel = m_skinWidget.GetSkinUI()->GetSkinModel();
    if (required->Contains("current_preset.name"))
    {
        // The wrapper reads the name from the editor and follows its change event. It is new here
        // and no pointer to it is kept, so it is passed on with true, unlike the actions below.
        auto* name = new CPresetNameValue(this, &CAudioPluginSkinGUI::GetCurrentPresetName, &GetPresetNameEvent(),
                                          nullptr, nullptr);
        name->GetWritableInfo().SetName("Preset Name");
        name->GetWritableInfo().SetDefaultValue("No Name");
        skinModel.AddDisconnectableConstString("current_preset.name", name, required, true);
    }
    if (required->Contains("current_preset.modified"))
    {
        auto* modified = new CModifiedValue(this, &CAudioPluginSkinGUI::IsChangedSincePresetLoaded,
                                            &GetChangedSincePresetLoadedEvent(), nullptr, nullptr);
        DataModel::Objects::CParamInfo& info = modified->GetWritableInfo();
        info.SetName("Preset Modified");
        info.SetType(DataModel::Objects::kParamTypeBoolean);
        info.SetMin(0.0);
        // Both states of the flag, so that a skin's control shows it.
        info.SetMax(1.0);
        info.SetDefault(0.0);
        skinModel.AddDisconnectableConstParam("current_preset.modified", modified, required, true);
    }

    PublishPluginObjects(m_connections, skinModel, required, &m_skinWidget.announceChangeCommand,
                         &m_skinWidget.modifiedFlagCommand, &m_clearInputDefaultsCommand, &m_clearOutputDefaultsCommand,
                         m_pollSources);
    // The actions are passed with false because they belong to the editor, as members or in
    // m_ownedObjects, and are used again for the next skin or deleted there.
    for (const auto& entry : actions)
        skinModel.AddAction(entry.first.GetString(), entry.second, required, false);
    for (AppEngine::ISkinModel* pluginModel : pluginModels)
        AppEngine::PublishModelObjectsMT(skinModel, *pluginModel, required);

    // Opens the skin last, from the same file that was parsed above, because its controls look up
    // the published objects by name.
    return m_skinWidget.Open(m_container, m_skinFile.GetString(), true);
}

// Both functions create the same class and differ in the interface they return. The caller owns
// the new editor.
IPluginGUI* CreateAudioPluginSkinGUI() { return new CAudioPluginSkinGUI(); }
ICustomPluginGUI* CreateCustomAudioPluginSkinGUI() { return new CAudioPluginSkinGUI(); }

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
