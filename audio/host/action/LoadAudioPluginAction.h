#pragma once

// The skin's way into plug-in hosting: the custom action type
// "load_plugin_action". One action manages one hosted-plug-in slot, a custom
// property of the skin model whose value is the hosted plug-in value, with
// the skin objects that show and drive it (name, error, loaded, bypass,
// editor visibility and position, undo tracking, mapping controls, MIDI port
// names).
//
// Connect resolves the element's ids into skin objects and listens to them;
// whoever changes the slot's property (the context menu, loading, pasting,
// undo, a restored state) only sets a new value, and the action follows: it
// takes the running plug-in out of the value, releases the old one, listens
// to the hosted parameters, publishes the slot's state, drives the hosted
// editor's window and reports hosted edits as changes of the plug-in state.
// Execute opens the slot's context menu.
//
// Threads. CreateAction, Connect and Disconnect run on the thread that loads
// the skin; the handlers of skin objects and the menu run on the thread that
// changes those objects (the GUI thread). Hosted parameters may fire from
// any thread: their handlers touch only the gesture count and the changed
// flag, under the lock, and hand the notification to the skin model's
// thread. A notification posted there holds the action's token, which
// Disconnect clears, so one that is still queued when the action goes runs
// as nothing.

#include "SkinEngine/model/CustomActions.h"
#include "audio/host/AudioPluginPropertyValue.h"
#include "audio/host/HostTables.h"
#include "audio/plugin/AudioPlugin.h"
#include "datamodel/capture/CaptureObject.h"
#include "foundation/core/Capture.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/core/MessageLog.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/ThreadInvoker.h"
#include "gui/Object.h"
#include "gui/Widget.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Tavrel {
namespace AppEngine {
class CSkinModelFactory;
class ISkinModel;
} // namespace AppEngine
namespace GUI {
class IMenu;
} // namespace GUI
namespace DataModel {
namespace GUIWidgets {
class CGUISysStringFineEditDialog;
} // namespace GUIWidgets
} // namespace DataModel

namespace Audio {
namespace PluginHost {

class CPluginEditorWindow;

// The editor shown for a hosted plug-in without an editor of its own: the
// plug-in editor's skin GUI on the hosted plug-in's parameters, in the skin
// of "generic_editor_skin_path". Owned by the action from the first time it
// is needed until the plug-in is released.
class IGenericEditor
{
public:
    virtual Plugin::IPluginEditor* GetEditor() = 0;
    virtual ~IGenericEditor() = default;
};

// Makes the generic editor for a running plug-in and a skin file; null when
// none can be made. The plug-in editor provides it with the registration.
typedef std::function<IGenericEditor*(Plugin::IAudioPlugin& plugin, const char* skinPath)> CGenericEditorMaker;

class CLoadAudioPluginAction;

// Hands every action it makes the three references of the plug-in editor
// (and the maker of generic editors); owns none of them.
class CLoadAudioPluginActionFactory : public virtual AppEngine::ICustomActionFactory
{
public:
    // The type name the factory is registered under.
    static constexpr const char* kTypeName = "load_plugin_action";

    // `skinStateCapture`: the edit gesture of the editor's loaded skin, whose
    // outermost bracket the editor records as one change of the plug-in
    // state. `stateChangedCommand`: tells the editor's skin widget that the
    // persistent state changed. `preferences`: the plug-in model, handed to
    // every new hosted value. Each may be null.
    CLoadAudioPluginActionFactory(Core::ICapture* skinStateCapture, Core::ICommand* stateChangedCommand,
                                  const AppEngine::ISkinModel* preferences,
                                  CGenericEditorMaker genericEditorMaker = CGenericEditorMaker());

    // Keeps nothing; null.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    // Never fails.
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;

    Core::ICapture* GetSkinStateCapture() const { return m_skinStateCapture; }
    Core::ICommand* GetStateChangedCommand() const { return m_stateChangedCommand; }
    const AppEngine::ISkinModel* GetPreferences() const { return m_preferences; }

private:
    Core::ICapture* m_skinStateCapture;
    Core::ICommand* m_stateChangedCommand;
    const AppEngine::ISkinModel* m_preferences;
    CGenericEditorMaker m_genericEditorMaker;
};

// Registers a new factory (owned by the model factory) under
// "load_plugin_action"; false when the name is taken.
bool RegisterLoadAudioPluginAction(AppEngine::CSkinModelFactory& modelFactory, Core::ICapture* skinStateCapture,
                                   Core::ICommand* stateChangedCommand, const AppEngine::ISkinModel* preferences,
                                   CGenericEditorMaker genericEditorMaker = CGenericEditorMaker());

class CLoadAudioPluginAction : public virtual AppEngine::ICustomAction
{
public:
    typedef DataModel::ICaptureParam CParam;
    typedef DataModel::IConstCaptureParam CConstParam;
    typedef DataModel::ICaptureString CString;
    typedef DataModel::ICaptureCustomProperty CProperty;
    // Growable arrays that keep their content when they grow (the lists
    // are built one item at a time).
    typedef Core::TDynamicVector<Core::CCharString, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CIdList;
    template <class T>
    using TPointerList = Core::TDynamicVector<T*, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

    // The editor position that means "not set" (the window is centred).
    static constexpr int kPositionNotSet = 9999999;
    // The word for the build's width in the messages of the file dialogs.
    static constexpr const char* kBuildWidth = sizeof(void*) == 8 ? "64-bit" : "32-bit";

    // The argument of the MIDI input commands: port -1 = every port;
    // channel 1 to 16, 0 = all channels.
    struct MIDIInRoute
    {
        std::int32_t port = -1;
        std::int32_t channel = 0;
    };

    // Listens to one hosted parameter's begin-capture, value-changed and
    // end-capture events; each event's handler runs later on the skin
    // model's thread, whatever thread fired it.
    class CParameterListener
    {
    public:
        CParameterListener(CParam* param, System::IThreadInvoker* invoker);
        CParameterListener(const CParameterListener&) = delete;
        CParameterListener& operator=(const CParameterListener&) = delete;

        // Leaves the parameter's events (the handlers may still be queued).
        virtual void Disconnect();
        virtual ~CParameterListener();
        virtual void OnBeginCapture() {}
        virtual void OnValueChanged() {}
        virtual void OnEndCapture() {}

        CParam* GetParam() const { return m_param; }
        // The invoker its handlers are posted to.
        System::IThreadInvoker* GetInvoker() const { return m_beginCommand.GetInvoker(); }

    protected:
        // Posts its handler to the invoker, not owned, always.
        class CAsyncCommand : public virtual Core::ICommand
        {
        public:
            CAsyncCommand(CParameterListener& listener, void (CParameterListener::*handler)(),
                          System::IThreadInvoker* invoker)
                : m_handler(listener, handler), m_invoker(invoker)
            {
            }
            void Execute() override;
            // The invoker its handler is posted to (the listener's deletion
            // goes there too, after every handler already queued).
            System::IThreadInvoker* GetInvoker() const { return m_invoker; }

        private:
            Core::TCommand<CParameterListener> m_handler;
            System::IThreadInvoker* m_invoker;
        };

        CParam* m_param;
        CAsyncCommand m_beginCommand;
        CAsyncCommand m_valueCommand;
        CAsyncCommand m_endCommand;
    };

    // Learn mode: one per hosted parameter; the first touched one is mapped.
    class CParamLearner : public CParameterListener
    {
    public:
        CParamLearner(CLoadAudioPluginAction& action, std::int32_t paramIndex, CParam* param,
                      System::IThreadInvoker* invoker);
        void OnBeginCapture() override { Learn(); }
        void OnValueChanged() override { Learn(); }
        void OnEndCapture() override { Learn(); }
        void Learn();

        std::int32_t GetParamIndex() const { return m_paramIndex; }
        // Armed: the next touch of its parameter maps it.
        bool IsArmed() const { return m_armed; }
        void SetArmed(bool armed) { m_armed = armed; }
        // Deletes itself (the posted deletion).
        void Delete();

    private:
        CLoadAudioPluginAction& m_action;
        std::int32_t m_paramIndex;
        bool m_armed = false;
    };

    // Drives one mapping control from one hosted parameter (one way).
    class CMappedParameter : public CParameterListener
    {
    public:
        CMappedParameter(CParam* hosted, CParam* control, System::IThreadInvoker* invoker);
        void Disconnect() override;
        void OnBeginCapture() override;
        void OnValueChanged() override;
        void OnEndCapture() override;

        CParam* GetControl() const { return m_control; }
        // True between its own BeginCapture and EndCapture on the control.
        bool IsInGesture() const { return m_inGesture; }
        // Deletes itself (the posted deletion).
        void Delete();

    private:
        CParam* m_control;
        bool m_inGesture = false;
    };

    CLoadAudioPluginAction(Core::ICapture* skinStateCapture, Core::ICommand* stateChangedCommand,
                           const AppEngine::ISkinModel* preferences, CGenericEditorMaker genericEditorMaker);
    CLoadAudioPluginAction(const CLoadAudioPluginAction&) = delete;
    CLoadAudioPluginAction& operator=(const CLoadAudioPluginAction&) = delete;
    // Frees only the action's own storage; Disconnect (which the skin model
    // runs first) releases the plug-in, the window and the bindings.
    ~CLoadAudioPluginAction() override;

    // Reads the element's attributes (once, by the factory).
    void ReadAttributes(const Containers::IConstNamedAttributes& attributes);

    // --- The custom-action interface
    // Returns the previous log.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    // True when the plug-in property, the sample-rate parameter and "alive"
    // were found; what was found stays connected either way.
    bool Connect(AppEngine::IAppModelConnect& model) override;
    // Safe on an action that never connected or already disconnected.
    void Disconnect() override;
    // Opens the context menu.
    void Execute() override;

    // --- The slot's lifecycle
    void OnPluginPropertyChanged();
    void UpdatePluginName();
    void OnTrackUndoChanged();
    void OnAliveChanged();
    void OnBypassChanged();
    void OnShowEditorChanged();
    void PositionEditorWindow();
    void OnSkinWidgetMoved();
    void OnHostedParamBeginCapture();
    void OnHostedParamValueChanged();
    void OnHostedParamEndCapture();
    void NotifyStateChanged();
    void CommitStateChange();
    void OnEditorWindowClosed();
    void OnEditorWindowMoved();
    void ShowEditor(bool show, bool updateShowParameter);
    void DetachPlugin();
    void OpenEditor(GUI::NativeWindowHandle owner);
    Plugin::IPluginEditor* GetPluginEditor(Plugin::IAudioPlugin& plugin);

    // --- The context menu's own operations
    void ToggleEditor();
    void CenterEditor();
    void ToggleBypass();
    void ToggleUndoTracking();
    void RenamePlugin();
    void EditAudioIO();
    void ConnectMIDIInput(MIDIInRoute route);
    void DisconnectMIDIInput(MIDIInRoute route);
    void ConnectMIDIOutput(int port);
    void DisconnectMIDIOutput(int port);

    // --- Loading, relocating and the clipboard
    void LoadVSTPlugin();
    void LoadVST3Plugin();
    void LoadAUPlugin();
    void RelocateVSTPlugin();
    void RelocateVST3Plugin();
    void CopyPlugin();
    void CutPlugin();
    void PastePlugin();
    void PastePluginWithMap();
    void UnloadPlugin();
    void ShowEditorOrReportError(bool show, bool updateShowParameter);
    DSP::CAudioInitConfig GetAudioInitInfo() const;
    bool IsPasteEnabled() const;
    bool IsPasteWithMapEnabled() const;

    // --- Parameter mapping and learn
    bool MapParameterInTable(CParamsMappingTable& table, int paramIndex);
    bool MapParameter(int paramIndex);
    void ToggleParameterMapping(int paramIndex);
    void MapAllParameters();
    void ToggleLearnMode();
    void StartLearning();
    void StopLearning();
    void ConnectMappedParameters();
    void DisconnectMappedParameters();

    // --- What the tests and the other operations read
    // The integer after "dsp.input_property" in the property's id, -1 when
    // none can be read.
    static std::int32_t PluginNumberOf(const char* propertyId);
    std::int32_t GetPluginNumber() const { return m_pluginNumber; }
    const Core::CCharString& GetPluginPropertyId() const { return m_pluginPropertyId; }
    const Core::CCharString& GetSampleRateParamId() const { return m_sampleRateParamId; }
    const Core::CCharString& GetMaxBlockSizeParamId() const { return m_maxBlockSizeParamId; }
    const CIdList& GetMappingParamIds() const { return m_mappingParamIds; }
    const CIdList& GetMidiInputPorts() const { return m_midiInputPorts; }
    const CIdList& GetMidiOutputPorts() const { return m_midiOutputPorts; }
    int GetMappingSlotCount() const { return m_mappingParams.GetSize(); }
    CParam* GetMappingParam(int slot) const { return m_mappingParams[slot]; }
    CPluginEditorWindow* GetEditorWindow() const { return m_editorWindow; }
    IPluginItem* GetPluginItem() const { return m_pluginItem; }
    // The running plug-in, or null.
    Plugin::IAudioPlugin* GetRunningPlugin() const;
    // The slot's value as a hosted plug-in value, or null (empty slot, or no
    // property).
    const IAudioPluginPropertyValue* GetPluginValue() const;
    bool IsTrackingUndo() const { return m_trackUndo; }
    bool IsLearning() const { return m_learnMode; }
    bool HasGenericEditor() const { return m_genericEditor != nullptr; }

private:
    // What a posted notification checks before it runs: the action it
    // belongs to, cleared by Disconnect (both on the model thread).
    typedef Core::TGuardedCommand<CLoadAudioPluginAction>::Token CToken;

    template <class T>
    T* LookUp(AppEngine::IAppModelConnect& model, const char* id);
    // Runs the command at once on the model thread, else posts it there.
    void RunOnModelThread(void (CLoadAudioPluginAction::*operation)());
    // The show-editor parameter set to 0 inside one skin state gesture.
    void ClearShowEditorInGesture();
    // Whether the editor counts as shown for the menu and the toggles.
    bool IsEditorShown() const;
    void DeleteEditorWindow();
    void ConnectHostedParams(bool connect);
    // Notifications still queued run as nothing from now on.
    void ForgetToken();
    // The menu's "Params Map", "MIDI Input" and "MIDI Output" parts.
    void AddParamsMapMenu(GUI::IMenu& menu, Plugin::IAudioPlugin& plugin);
    void AddMIDIMenus(GUI::IMenu& menu);
    // Changes a copy of the routing table and sets it in one edit gesture
    // when the change answered true; false otherwise (nothing set).
    bool ChangeRouting(const std::function<bool(CMIDIRoutingTable&)>& change);
    // Loading: the new value's environment before it loads; a loaded value
    // set into the slot (or the load error reported); the new plug-in's
    // editor, unless its window is open already.
    void PrepareNewValue(IAudioPluginPropertyValue& value) const;
    void InstallLoadedValue(const IAudioPluginPropertyValue& value, bool loaded, const char* lastWords);
    void ShowEditorOfNewPlugin();

    // The attribute texts.
    Core::CCharString m_pluginPropertyId;
    Core::CCharString m_sampleRateParamId;
    Core::CCharString m_maxBlockSizeParamId;
    Core::CCharString m_pluginNameStringId;
    Core::CCharString m_pluginCustomNameStringId;
    Core::CCharString m_pluginErrorParamId;
    Core::CCharString m_pluginBypassParamId;
    Core::CCharString m_pluginLoadedParamId;
    Core::CCharString m_pluginShowEditorParamId;
    Core::CCharString m_pluginEditorHPositionParamId;
    Core::CCharString m_pluginEditorVPositionParamId;
    Core::CCharString m_trackPluginUndoParamId;
    Core::CCharString m_vstPathStringId;
    Core::CCharString m_paramMappingPropertyId;
    Core::CCharString m_midiRoutingPropertyId;
    Core::CCharString m_messageStringId;
    CIdList m_mappingParamIds;
    CIdList m_mappingNameStringIds;
    CIdList m_mappingEnabledParamIds;
    Core::CCharString m_genericEditorSkinPath;
    Core::CCharString m_displayPrefix;
    CIdList m_midiInputPorts;
    CIdList m_midiOutputPorts;

    // The bound commands, one per handler.
    Core::TCommand<CLoadAudioPluginAction> m_pluginCommand;
    Core::TCommand<CLoadAudioPluginAction> m_mappingPropertyCommand;
    Core::TCommand<CLoadAudioPluginAction> m_nameCommand;
    Core::TCommand<CLoadAudioPluginAction> m_trackUndoCommand;
    Core::TCommand<CLoadAudioPluginAction> m_aliveCommand;
    Core::TCommand<CLoadAudioPluginAction> m_bypassCommand;
    Core::TCommand<CLoadAudioPluginAction> m_showEditorCommand;
    Core::TCommand<CLoadAudioPluginAction> m_positionCommand;
    Core::TCommand<CLoadAudioPluginAction> m_hostedBeginCaptureCommand;
    Core::TCommand<CLoadAudioPluginAction> m_hostedValueChangedCommand;
    Core::TCommand<CLoadAudioPluginAction> m_hostedEndCaptureCommand;
    Core::TCommand<CLoadAudioPluginAction> m_notifyStateChangedCommand;
    Core::TCommand<CLoadAudioPluginAction> m_commitStateChangeCommand;
    Core::TCommand<CLoadAudioPluginAction> m_widgetCommand;

    Core::IMessageLog* m_messageLog = nullptr;
    System::IThreadInvoker* m_modelThreadInvoker = nullptr;

    // The looked-up objects.
    CProperty* m_pluginProperty = nullptr;
    CConstParam* m_sampleRateParam = nullptr;
    CConstParam* m_maxBlockSizeParam = nullptr;
    CConstParam* m_connectedInputsParam = nullptr;
    CConstParam* m_connectedOutputsParam = nullptr;
    CConstParam* m_inputBussesParam = nullptr;
    CConstParam* m_outputBussesParam = nullptr;
    CString* m_pluginNameString = nullptr;
    CString* m_pluginCustomNameString = nullptr;
    CParam* m_pluginErrorParam = nullptr;
    CParam* m_pluginLoadedParam = nullptr;
    CParam* m_pluginBypassParam = nullptr;
    CParam* m_pluginShowEditorParam = nullptr;
    CParam* m_pluginEditorHPositionParam = nullptr;
    CParam* m_pluginEditorVPositionParam = nullptr;
    CParam* m_trackPluginUndoParam = nullptr;
    CString* m_vstPathString = nullptr;
    CConstParam* m_aliveParam = nullptr;
    CProperty* m_paramMappingProperty = nullptr;
    CProperty* m_midiRoutingProperty = nullptr;

    TPointerList<CParam> m_mappingParams;
    TPointerList<CParam> m_mappingEnabledParams;
    TPointerList<CString> m_mappingNameStrings;
    CString* m_messageString = nullptr;

    // Owned; indexed by hosted parameter (learners) and by slot (bindings).
    TPointerList<CMappedParameter> m_mappedParameters;
    TPointerList<CParamLearner> m_paramLearners;

    CPluginEditorWindow* m_editorWindow = nullptr; // owned
    Core::TCommand<CLoadAudioPluginAction> m_editorClosedCommand;
    Core::TCommand<CLoadAudioPluginAction> m_editorMovedCommand;

    // With a reference of the action's own.
    IPluginItem* m_pluginItem = nullptr;
    std::unique_ptr<IGenericEditor> m_genericEditor;
    CGenericEditorMaker m_genericEditorMaker;

    GUI::IWidget* m_skinWidget = nullptr;

    Core::ICapture* m_skinStateCapture;
    Core::ICommand* m_stateChangedCommand;
    // Guarded by m_lock.
    std::int32_t m_openGestureCount = 0;
    bool m_stateChanged = false;
    const AppEngine::ISkinModel* m_preferences;
    bool m_trackUndo = true;
    System::CCriticalSection m_lock;
    bool m_followShowEditorParam = true;
    std::int32_t m_pluginNumber = -1;
    bool m_learnMode = false;
    DataModel::GUIWidgets::CGUISysStringFineEditDialog* m_customNameDialog = nullptr; // owned
    std::int32_t m_menuPositionX = 0;
    std::int32_t m_menuPositionY = 0;

    // Shared with the notifications posted to the model thread; a new one
    // at each Connect. Guarded by m_lock (the posting threads copy it), as
    // is m_modelThreadInvoker.
    CToken m_token;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
