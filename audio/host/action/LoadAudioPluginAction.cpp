/*
 * Builds actions from the attributes of a skin element and ties them to the skin model's objects
 * and back out again. The factory makes an action and has it read its attributes into id texts and
 * lists; nothing is looked up yet. Connect then resolves those ids to pointers, hooks one bound
 * command to each object's change event and runs three handlers by hand to take in the current
 * state. Disconnect undoes this in a fixed order and leaves the ids in place, so the same action
 * can be connected again. Work posted to the model thread is tied to a shared token that
 * ForgetToken clears.
 */
#include "audio/host/action/LoadAudioPluginAction.h"

#include "SkinEngine/model/SkinModelFactory.h"
#include "foundation/core/CharStringTokenizer.h"
#include "audio/host/windows/PluginEditorWindow.h"
#include "gui/widgets/FineEditDialogs.h"

namespace Tavrel {
namespace Audio {
namespace PluginHost {

namespace {

// The word of the wrong-type complaint, whatever the kind looked up.
constexpr const char* kObjectKind = "object";
// PluginNumberOf strips this text from the property's id to reach the slot number behind it.
constexpr const char* kPropertyPrefix = "dsp.input_property";

// Turns an absent attribute into an empty text, so the callers need only one test, the length, for
// both "absent" and "empty".
const char* AttributeValue(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

// Splits an attribute at semicolons and appends the pieces in order: "a;b" adds "a", then "b". The
// list is not cleared first, so reading attributes twice would double its entries. An absent or
// empty attribute adds nothing.
void ReadList(const Containers::IConstNamedAttributes& attributes, const char* name,
              CLoadAudioPluginAction::CIdList& list)
{
    const Core::CCharString text(attributes.GetValue(name));
    if (text.GetLength() == 0)
        return;
    Core::CCharStringTokenizer tokens(text, ';');
    for (tokens.GoFirst(); !tokens.IsAtEnd(); tokens.GoNext())
        list.Append() = tokens.GetToken();
}

// The command follows the object's value, when there is an object.
template <class T>
void Listen(T* object, Core::ICommand& command)
{
    if (object != nullptr)
        object->GetValueChangedEvent().Connect(command);
}

// The counterpart of Listen: takes the command off this one object's event and leaves its
// connections to other objects alone. It needs the pointer that Listen was given, so it has to run
// before that pointer is cleared.
template <class T>
void ForgetEvent(T* object, Core::ICommand& command)
{
    if (object != nullptr)
        object->GetValueChangedEvent().DisconnectAll(&command);
}

} // namespace

// ---------------------------------------------------------------------------
// The factory

CLoadAudioPluginActionFactory::CLoadAudioPluginActionFactory(Core::ICapture* skinStateCapture,
                                                             Core::ICommand* stateChangedCommand,
                                                             const AppEngine::ISkinModel* preferences,
                                                             CGenericEditorMaker genericEditorMaker)
    : m_skinStateCapture(skinStateCapture),
      m_stateChangedCommand(stateChangedCommand),
      m_preferences(preferences),
      m_genericEditorMaker(std::move(genericEditorMaker))
{
}

Core::IMessageLog* CLoadAudioPluginActionFactory::SetMessageLog(Core::IMessageLog*)
{
    return nullptr;
}

AppEngine::ICustomAction* CLoadAudioPluginActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes) const
{
    // Each action gets its own copy of the editor maker, so the factory keeps its own for the next
    // action. The other three are passed on as plain pointers and have to outlive the action.
    auto* action =
        new CLoadAudioPluginAction(m_skinStateCapture, m_stateChangedCommand, m_preferences, m_genericEditorMaker);
    // The ids must be in place before the action is handed out, because Connect looks up whatever
    // they hold at that time.
    action->ReadAttributes(attributes);
    return action;
}

bool RegisterLoadAudioPluginAction(AppEngine::CSkinModelFactory& modelFactory, Core::ICapture* skinStateCapture,
                                   Core::ICommand* stateChangedCommand, const AppEngine::ISkinModel* preferences,
                                   CGenericEditorMaker genericEditorMaker)
{
    return modelFactory.RegisterCustomActionFactory(
        CLoadAudioPluginActionFactory::kTypeName,
        new CLoadAudioPluginActionFactory(skinStateCapture, stateChangedCommand, preferences,
                                          std::move(genericEditorMaker)),
        true);
}

// ---------------------------------------------------------------------------
// The action: attributes and connections

CLoadAudioPluginAction::CLoadAudioPluginAction(Core::ICapture* skinStateCapture, Core::ICommand* stateChangedCommand,
                                               const AppEngine::ISkinModel* preferences,
                                               CGenericEditorMaker genericEditorMaker)
    : m_pluginCommand(this, &CLoadAudioPluginAction::OnPluginPropertyChanged),
      m_mappingPropertyCommand(this, &CLoadAudioPluginAction::ConnectMappedParameters),
      m_nameCommand(this, &CLoadAudioPluginAction::UpdatePluginName),
      m_trackUndoCommand(this, &CLoadAudioPluginAction::OnTrackUndoChanged),
      m_aliveCommand(this, &CLoadAudioPluginAction::OnAliveChanged),
      m_bypassCommand(this, &CLoadAudioPluginAction::OnBypassChanged),
      m_showEditorCommand(this, &CLoadAudioPluginAction::OnShowEditorChanged),
      m_positionCommand(this, &CLoadAudioPluginAction::PositionEditorWindow),
      m_hostedBeginCaptureCommand(this, &CLoadAudioPluginAction::OnHostedParamBeginCapture),
      m_hostedValueChangedCommand(this, &CLoadAudioPluginAction::OnHostedParamValueChanged),
      m_hostedEndCaptureCommand(this, &CLoadAudioPluginAction::OnHostedParamEndCapture),
      m_notifyStateChangedCommand(this, &CLoadAudioPluginAction::NotifyStateChanged),
      m_commitStateChangeCommand(this, &CLoadAudioPluginAction::CommitStateChange),
      m_widgetCommand(this, &CLoadAudioPluginAction::OnSkinWidgetMoved),
      m_editorClosedCommand(this, &CLoadAudioPluginAction::OnEditorWindowClosed),
      m_editorMovedCommand(this, &CLoadAudioPluginAction::OnEditorWindowMoved),
      m_genericEditorMaker(std::move(genericEditorMaker)),
      m_skinStateCapture(skinStateCapture),
      m_stateChangedCommand(stateChangedCommand),
      m_preferences(preferences)
{
}

CLoadAudioPluginAction::~CLoadAudioPluginAction() { ForgetToken(); }

// The token is a shared cell holding the action's address. Queued notifications hold copies of the
// shared pointer, so writing null into the cell reaches all of them, while the reset drops only
// the action's own share. Resetting alone would leave the queued ones with the address of an
// action that may be gone. A second call finds no token and does nothing.
void CLoadAudioPluginAction::ForgetToken()
{
    // Posting threads copy the token under the same lock.
    Core::CAutoLock guard(m_lock);
    if (m_token != nullptr)
        *m_token = nullptr;
    m_token.reset();
}

void CLoadAudioPluginAction::ReadAttributes(const Containers::IConstNamedAttributes& attributes)
{
    m_pluginPropertyId = AttributeValue(attributes, "plugin_property_id");
    m_sampleRateParamId = AttributeValue(attributes, "sample_rate_param_id");
    // Only the sample rate and the maximum block size have a default id. Other ids stay empty when
    // their attribute is absent, and Connect skips the lookup for the optional ones.
    if (m_sampleRateParamId.GetLength() == 0)
        m_sampleRateParamId = "dsp.sample_rate";
    m_maxBlockSizeParamId = AttributeValue(attributes, "max_block_size_param_id");
    if (m_maxBlockSizeParamId.GetLength() == 0)
        m_maxBlockSizeParamId = "dsp.max_block_size";
    m_pluginNameStringId = AttributeValue(attributes, "plugin_name_string_id");
    m_pluginCustomNameStringId = AttributeValue(attributes, "plugin_custom_name_string_id");
    m_pluginErrorParamId = AttributeValue(attributes, "plugin_error_param_id");
    m_pluginBypassParamId = AttributeValue(attributes, "plugin_bypass_param_id");
    m_pluginShowEditorParamId = AttributeValue(attributes, "plugin_show_editor_param_id");
    m_pluginEditorHPositionParamId = AttributeValue(attributes, "plugin_editor_h_position_param_id");
    m_pluginEditorVPositionParamId = AttributeValue(attributes, "plugin_editor_v_position_param_id");
    m_pluginLoadedParamId = AttributeValue(attributes, "plugin_loaded_param_id");
    m_trackPluginUndoParamId = AttributeValue(attributes, "track_plugin_undo_param_id");
    m_vstPathStringId = AttributeValue(attributes, "vst_path_string_id");
    m_messageStringId = AttributeValue(attributes, "message_string_id");
    m_paramMappingPropertyId = AttributeValue(attributes, "param_mapping_property_id");
    m_midiRoutingPropertyId = AttributeValue(attributes, "midi_routing_property_id");
    m_displayPrefix = AttributeValue(attributes, "display_prefix");
    m_genericEditorSkinPath = AttributeValue(attributes, "generic_editor_skin_path");
    ReadList(attributes, "mapping_parameters_ids", m_mappingParamIds);
    ReadList(attributes, "mapping_parameters_names_strings_ids", m_mappingNameStringIds);
    ReadList(attributes, "mapping_enabled_param_ids", m_mappingEnabledParamIds);
    ReadList(attributes, "midi_input_ports", m_midiInputPorts);
    ReadList(attributes, "midi_output_ports", m_midiOutputPorts);
}

// "dsp.input_property3" becomes "3" and gives 3. The prefix is not required: an id of just "12"
// gives 12 as well. Text that does not convert gives -1.
std::int32_t CLoadAudioPluginAction::PluginNumberOf(const char* propertyId)
{
    Core::CCharString rest(propertyId);
    rest.Replace(kPropertyPrefix, "");
    int number = -1;
    if (!rest.ToInteger(number))
        return -1;
    return number;
}

// Only the pointer is kept. Lookups report to the log that is set at the time, so it has to be set
// before Connect for their complaints to reach it.
Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_messageLog;
    m_messageLog = log;
    return previous;
}

// The type argument picks the kind of object wanted; callers must be ready for null.
template <class T>
T* CLoadAudioPluginAction::LookUp(AppEngine::IAppModelConnect& model, const char* id)
{
    return AppEngine::GetDictionaryObject<T>(model, id, m_messageLog, kObjectKind);
}

bool CLoadAudioPluginAction::Connect(AppEngine::IAppModelConnect& model)
{
    // Starting from the disconnected state keeps a repeated Connect from hooking the commands up
    // twice or losing the pointers it needs to unhook the old ones.
    Disconnect();
    {
        // Invoker and token are set together, ahead of the handlers run further down: those may
        // start a plug-in whose parameters fire from other threads, which read both under this
        // lock.
        Core::CAutoLock guard(m_lock);
        m_modelThreadInvoker = model.GetThreadInvoker();
        m_token = std::make_shared<CLoadAudioPluginAction*>(this);
    }

    m_pluginProperty = LookUp<CProperty>(model, m_pluginPropertyId.GetString());
    m_pluginNumber = PluginNumberOf(m_pluginPropertyId.GetString());
    m_sampleRateParam = LookUp<CConstParam>(model, m_sampleRateParamId.GetString());
    m_maxBlockSizeParam = LookUp<CConstParam>(model, m_maxBlockSizeParamId.GetString());
    // The ids from here to the widget are fixed; no attribute of the element can redirect them.
    m_connectedInputsParam = LookUp<CConstParam>(model, "dsp.connected_inputs_count");
    m_connectedOutputsParam = LookUp<CConstParam>(model, "dsp.connected_outputs_count");
    m_inputBussesParam = LookUp<CConstParam>(model, "dsp.input_busses_count");
    m_outputBussesParam = LookUp<CConstParam>(model, "dsp.output_busses_count");
    m_aliveParam = LookUp<CConstParam>(model, "alive");
    m_skinWidget = LookUp<GUI::IWidget>(model, "tavrelUI.widget");

    // Optional objects: an empty attribute is not looked up.
    auto optional = [&](auto*& object, const Core::CCharString& id) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(object)>>;
        // The object's type is deduced from the pointer variable. An empty id also overwrites the
        // pointer with null, without a complaint in the log.
        object = id.GetLength() != 0 ? LookUp<T>(model, id.GetString()) : nullptr;
    };
    optional(m_pluginNameString, m_pluginNameStringId);
    optional(m_pluginCustomNameString, m_pluginCustomNameStringId);
    optional(m_pluginErrorParam, m_pluginErrorParamId);
    optional(m_pluginLoadedParam, m_pluginLoadedParamId);
    optional(m_pluginBypassParam, m_pluginBypassParamId);
    optional(m_pluginShowEditorParam, m_pluginShowEditorParamId);
    optional(m_pluginEditorHPositionParam, m_pluginEditorHPositionParamId);
    optional(m_pluginEditorVPositionParam, m_pluginEditorVPositionParamId);
    optional(m_trackPluginUndoParam, m_trackPluginUndoParamId);
    optional(m_vstPathString, m_vstPathStringId);
    optional(m_paramMappingProperty, m_paramMappingPropertyId);
    optional(m_midiRoutingProperty, m_midiRoutingPropertyId);
    optional(m_messageString, m_messageStringId);

    // The mapping slots: every entry is looked up, empty ones too.
    auto slots = [&](auto& objects, const CIdList& ids) {
        using T = std::remove_pointer_t<typename std::remove_reference_t<decltype(objects)>::ElementType>;
        // Position in the list is the slot number, so a failed lookup keeps its place as null:
        // with ids "a;b;c" and no "b", slot 2 is still "c". Users of a slot must check for null.
        objects.SetSize(ids.GetSize(), false);
        for (int i = 0; i < ids.GetSize(); ++i)
            objects[i] = LookUp<T>(model, ids[i].GetString());
    };
    // The three arrays are sized by their own lists and may differ in length, so a slot that is
    // valid in one need not exist in another.
    slots(m_mappingParams, m_mappingParamIds);
    slots(m_mappingNameStrings, m_mappingNameStringIds);
    slots(m_mappingEnabledParams, m_mappingEnabledParamIds);

    // These three run once at once as well.
    if (m_pluginProperty != nullptr)
    {
        // The property may already hold a plug-in, which a change event alone would not announce.
        // This comes after the lookups because the handler publishes into the optional objects
        // found above.
        Listen(m_pluginProperty, m_pluginCommand);
        OnPluginPropertyChanged();
    }
    if (m_paramMappingProperty != nullptr)
    {
        Listen(m_paramMappingProperty, m_mappingPropertyCommand);
        ConnectMappedParameters();
    }
    if (m_pluginCustomNameString != nullptr)
    {
        Listen(m_pluginCustomNameString, m_nameCommand);
        UpdatePluginName();
    }
    // These are only listened to; their handlers are not run here for the values the objects
    // already have.
    Listen(m_aliveParam, m_aliveCommand);
    Listen(m_trackPluginUndoParam, m_trackUndoCommand);
    Listen(m_pluginBypassParam, m_bypassCommand);
    Listen(m_pluginShowEditorParam, m_showEditorCommand);
    // Both coordinates share one command, so a change of either positions the window anew.
    Listen(m_pluginEditorHPositionParam, m_positionCommand);
    Listen(m_pluginEditorVPositionParam, m_positionCommand);
    if (m_skinWidget != nullptr)
        m_skinWidget->GetWindowChangedEventProvider().Connect(m_widgetCommand);

    // A false result undoes nothing, so Disconnect is still needed after it. A true one promises
    // only these three objects; the block size, for one, may still be null.
    return m_pluginProperty != nullptr && m_sampleRateParam != nullptr && m_aliveParam != nullptr;
}

void CLoadAudioPluginAction::Disconnect()
{
    // Notifications still queued for the model thread run as nothing from
    // here on.
    ForgetToken();

    if (m_skinWidget != nullptr)
        m_skinWidget->GetWindowChangedEventProvider().DisconnectAll(&m_widgetCommand);
    m_skinWidget = nullptr;

    // The events have to be left while the pointers are still set: ForgetEvent skips null, and a
    // command left connected would later call into a deleted action.
    ForgetEvent(m_pluginProperty, m_pluginCommand);
    ForgetEvent(m_paramMappingProperty, m_mappingPropertyCommand);
    ForgetEvent(m_pluginCustomNameString, m_nameCommand);
    ForgetEvent(m_trackPluginUndoParam, m_trackUndoCommand);
    ForgetEvent(m_pluginBypassParam, m_bypassCommand);
    ForgetEvent(m_pluginShowEditorParam, m_showEditorCommand);
    ForgetEvent(m_pluginEditorHPositionParam, m_positionCommand);
    ForgetEvent(m_pluginEditorVPositionParam, m_positionCommand);
    ForgetEvent(m_aliveParam, m_aliveCommand);

    delete m_customNameDialog;
    m_customNameDialog = nullptr;

    // The skin objects are not owned, so they are only forgotten. Clearing these before the window
    // and the plug-in are released means that code run by the release finds null here and must
    // allow for it.
    m_paramMappingProperty = nullptr;
    m_midiRoutingProperty = nullptr;
    m_aliveParam = nullptr;
    m_sampleRateParam = nullptr;
    m_maxBlockSizeParam = nullptr;
    m_connectedInputsParam = nullptr;
    m_connectedOutputsParam = nullptr;
    m_inputBussesParam = nullptr;
    m_outputBussesParam = nullptr;
    m_pluginProperty = nullptr;
    m_pluginLoadedParam = nullptr;
    m_pluginErrorParam = nullptr;
    m_pluginShowEditorParam = nullptr;
    m_pluginBypassParam = nullptr;
    m_pluginEditorHPositionParam = nullptr;
    m_pluginEditorVPositionParam = nullptr;
    m_trackPluginUndoParam = nullptr;

    // The window goes before the plug-in whose editor it shows.
    DeleteEditorWindow();
    {
        // Other threads read the invoker under this lock, so it is cleared under it too, before
        // the plug-in is detached.
        Core::CAutoLock guard(m_lock);
        m_modelThreadInvoker = nullptr;
    }
    DetachPlugin();

    // These strings and the mapping slots are kept until now, so they are still set while
    // DetachPlugin runs.
    m_pluginNameString = nullptr;
    m_pluginCustomNameString = nullptr;
    m_vstPathString = nullptr;
    m_messageString = nullptr;
    m_mappingParams.SetSize(0, true);
    m_mappingNameStrings.SetSize(0, true);
    m_mappingEnabledParams.SetSize(0, true);
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
